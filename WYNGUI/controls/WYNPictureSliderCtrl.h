// A slider shown as a strip of pictures in a recessed frame: the position picks one part
// of a picture resource and blends it with the next. A drag anywhere moves the value by
// the pointer's displacement, the control's width standing for the whole range.
#pragma once

#include "WYNSliderCtrl.h"

class WYNPicture;

class WYNPictureSliderCtrl : public WYNSliderCtrl {
public:
    WYNPictureSliderCtrl(WYNDialog* dialog, int id, const WYNRect& rect, unsigned picture);
    WYNPictureSliderCtrl(WYNDialog* dialog, const ControlRecord& record);

    void GetSliderRect(WYNRect* rect) const override;
    void PaintFullControl(WYNTrueColorDC* dc) override;
    void PaintControl(WYNTrueColorDC* dc) override;
    float GetPositionFromPoint(const WYNPoint& p) const override;
    int OnLButtonDown(UINT flags, const WYNPoint& p) override;
    uint32_t WriteControl(ControlRecord& record) const override;
    void PaintFrame(WYNTrueColorDC* dc);

    // The part shown for the position, and the weight of the next part mixed into it.
    void PartShown(int* part, float* weight) const;
    int GetPartCount() const { return m_nPartCount; }
    unsigned GetPicture() const { return m_nPicture; }

private:
    void ReadPartCount();

    unsigned m_nPicture = 0;
    int m_nPartCount = 1;
    int m_nDragOrigin = 0;
};
