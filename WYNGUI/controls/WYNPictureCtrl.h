// Shows a picture resource (loaded at each paint) or a picture object of its creator. A
// picture built from a record is part of the dialog's background. Flag 0x8000000 scales
// the picture into the rectangle it is drawn in.
#pragma once

#include "WYNControl.h"

class WYNPicture;

class WYNPictureCtrl : public WYNControl {
public:
    WYNPictureCtrl(WYNDialog* dialog, const ControlRecord& record);
    uint32_t WriteControl(ControlRecord& record) const override;
    WYNPictureCtrl(WYNDialog* dialog, int id, const WYNRect& rect, int pictureId);
    // The picture stays its creator's.
    WYNPictureCtrl(WYNDialog* dialog, int id, const WYNRect& rect, WYNPicture* picture);

    void FlipControl() override;
    // Reports the click at once and lets it reach the controls below.
    int OnLButtonDown(UINT flags, const WYNPoint& p) override;
    void PaintControl(WYNTrueColorDC* dc) override;
    void PaintControl(WYNTrueColorDC* dc, const WYNRect& clip) override;

    int GetPictureID() const { return m_nPictureID; }

private:
    int m_nPictureID = 0;
    WYNPicture* m_pPicture = nullptr;
};
