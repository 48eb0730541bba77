// The text of macsim's own windows (the folder chooser, the controls of a dialog): one
// plain sans-serif face of the host, drawn anti-aliased into the current port. Nothing of
// the application's font state is touched. Without a usable host font nothing is drawn
// and every width is 0, so a machine without fonts still runs the dialogs.
#pragma once

#include "QuickDraw.h"

#include <string>

namespace macsim {

constexpr int kSystemTextSize = 13;  // pixels

// Draws UTF-8 text on the current port with its left end at h and its baseline at v,
// clipped to clip (local coordinates).
void DrawSystemText(SInt16 h, SInt16 v, const std::string& text, const RGBColor& color, const Rect& clip);
// The advance width of the text in pixels.
int SystemTextWidth(const std::string& text);

}  // namespace macsim
