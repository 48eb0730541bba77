/*
 * A picture control draws either a picture object handed in or, lacking one, a resource loaded by
 * id at each paint and freed after it. The one-argument paint erases the dialog background under
 * the rectangle first and draws the picture itself only when the control is not part of the
 * background.
 */
#include "WYNPictureCtrl.h"

#include "ControlRecord.h"
#include "WYNDialog.h"
#include "WYNMessageMapHelper.h"
#include "WYNPicture.h"
#include "WYNTrueColorDC.h"

#include <memory>

WYNPictureCtrl::WYNPictureCtrl(WYNDialog* dialog, const ControlRecord& record)
    : WYNControl(dialog, record), m_nPictureID(int(record.extra.Unsigned("picture")))
{
    // Only a control built from a record joins the background.
    if (m_pDialog)
        m_pDialog->AddControlToBackground(this);
}

WYNPictureCtrl::WYNPictureCtrl(WYNDialog* dialog, int id, const WYNRect& rect, int pictureId)
    : WYNControl(dialog, id, rect, 0, 1, 0), m_nPictureID(pictureId)
{
}

WYNPictureCtrl::WYNPictureCtrl(WYNDialog* dialog, int id, const WYNRect& rect, WYNPicture* picture)
    : WYNControl(dialog, id, rect, 0, 1, 0), m_pPicture(picture)
{
}

// Swaps x and y, mirroring the position across the diagonal while keeping the size.
void WYNPictureCtrl::FlipControl() { WYNControl::SetControlPos(m_rect.top, m_rect.left, m_rect.Width(), m_rect.Height(), 0); }

int WYNPictureCtrl::OnLButtonDown(UINT flags, const WYNPoint& p)
{
    Notify(eMsgCommand, nullptr);
    return WYNControl::OnLButtonDown(flags, p);
}

void WYNPictureCtrl::PaintControl(WYNTrueColorDC* dc)
{
    WYNControl::PaintControl(dc);
    if (!m_bVisible || !m_pDialog || IsOutsideDialog(dc))
        return;
    m_pDialog->EraseBackground(dc, &m_rect);
    if (!IsBackground())
        PaintControl(dc, m_rect);  // a background picture was redrawn by the erase itself
}

void WYNPictureCtrl::PaintControl(WYNTrueColorDC* dc, const WYNRect& clip)
{
    if (IsOutsideDialog(dc))
        return;
    std::unique_ptr<WYNPicture> loaded;
    const WYNPicture* picture = m_pPicture;
    if (!picture) {
        loaded = std::make_unique<WYNPicture>(unsigned(m_nPictureID), 0u);
        picture = loaded.get();
    }
    const WYNRect whole(0, 0, picture->width, picture->height);
    // Scaled: the whole picture is stretched into the clip rectangle.
    if (m_nFlags & kScaled) {
        dc->DrawPicture(*picture, clip, whole, clip, WYNTrueColorDC::kNormal, m_bEnabled ? 1.0f : 0.4f);
        return;
    }
    // Unscaled: drawn at natural size from the control's top-left and cut to the clip; a disabled
    // control uses the disabled mode at 0.4.
    const WYNRect at(m_rect.left, m_rect.top, m_rect.left + picture->width, m_rect.top + picture->height);
    if (m_bEnabled)
        dc->DrawPicture(*picture, at, whole, clip, WYNTrueColorDC::kNormal, 1.0f);
    else
        dc->DrawPicture(*picture, at, whole, clip, WYNTrueColorDC::kDisabled, 0.4f);
}

uint32_t WYNPictureCtrl::WriteControl(ControlRecord& record) const
{
    WYNControl::WriteControl(record);
    record.kind = 7;
    record.extra = ControlFields::For(record.Spec()->fields);
    // The picture id is the only extra field written, under kind 7.
    record.extra.Find("picture")->word = uint32_t(m_nPictureID);
    return record.kind;
}
