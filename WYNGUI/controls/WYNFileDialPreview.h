// A picture well in a file dialog's custom area, showing what the subclass draws of the
// selected file.
#pragma once

#include "WYNFileDialControl.h"

class WYNTrueColorDC;

class WYNFileDialPreview : public WYNFileDialControl {
public:
    WYNFileDialPreview(int id, const WYNRect& rect, BordAdjust first = eNone, int firstOffset = 0,
                       BordAdjust second = eNone, int secondOffset = 0)
        : WYNFileDialControl(id, rect, serarien, first, firstOffset, second, secondOffset)
    {
    }
    ~WYNFileDialPreview() override;
    ControlRef MakeControl(NavCBRec* rec) override;
    // Shows the dc's pixels, centred when smaller than the well; null shows white.
    void SetBitmap(WYNTrueColorDC* dc, bool, bool);
    void GetRectResized(WYNRect& out);

private:
    void Show(PicHandle picture);
    PicHandle m_picture = nullptr;
};
