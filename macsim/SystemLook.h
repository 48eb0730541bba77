// The colours and strokes of macsim's own windows (the alert, the folder chooser, the file
// dialogs, the controls of a dialog), drawn into the current port, so they look like one
// system.
#pragma once

#include "QuickDraw.h"

namespace macsim::look {

inline const RGBColor kFace{0xECEC, 0xECEC, 0xECEC};
inline const RGBColor kWhite{0xFFFF, 0xFFFF, 0xFFFF};
inline const RGBColor kBlack{0, 0, 0};
inline const RGBColor kGrey{0x8080, 0x8080, 0x8080};
// The selected row, the default button.
inline const RGBColor kSelection{0x3A3A, 0x6E6E, 0xA5A5};

inline void Fill(const Rect& r, const RGBColor& color)
{
    RGBForeColor(&color);
    PaintRect(&r);
}

inline void Frame(const Rect& r, const RGBColor& color = kGrey)
{
    RGBForeColor(&color);
    FrameRect(&r);
}

}  // namespace macsim::look
