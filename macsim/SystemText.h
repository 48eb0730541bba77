// The text of macsim's own windows (the folder chooser, the controls of a dialog): one
// plain sans-serif face of the host, drawn anti-aliased into the current port. Nothing of
// the application's font state is touched. Without a usable host font nothing is drawn
// and every width is 0, so a machine without fonts still runs the dialogs.
#pragma once

#include "QuickDraw.h"

#include <string>
#include <vector>

namespace macsim {

constexpr int kSystemTextSize = 13;  // pixels

// Draws UTF-8 text on the current port with its left end at h and its baseline at v,
// clipped to clip (local coordinates).
void DrawSystemText(SInt16 h, SInt16 v, const std::string& text, const RGBColor& color, const Rect& clip);
// The advance width of the text in pixels.
int SystemTextWidth(const std::string& text);

// Text rendered away from any port, for the screen's own bars: coverage 0..255 per pixel,
// rows top-down, with the baseline `ascent` rows below the top and the pen starting at
// column 0. Bold is the same face drawn twice a pixel apart, one pixel wider.
struct SystemTextImage {
    int width = 0;
    int height = 0;
    int ascent = 0;
    std::vector<UInt8> coverage;
    UInt8 At(int h, int v) const { return coverage[size_t(v) * size_t(width) + size_t(h)]; }
};
SystemTextImage RenderSystemText(const std::string& text, bool bold);
int SystemTextWidth(const std::string& text, bool bold);
// The text as it fits in width pixels: whole, else cut between characters with "…" after
// it, else "" when not even "…" fits.
std::string FitSystemText(const std::string& text, int width, bool bold = false);

}  // namespace macsim
