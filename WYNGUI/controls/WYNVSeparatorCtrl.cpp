/*
 * Paints a vertical line by erasing the inner area, leaving 6 pixels at each end, and then
 * stretching the line picture over the whole rect. It writes its record as kind 5, with extras
 * built from the spec's field list.
 */
#include "WYNVSeparatorCtrl.h"

#include "ControlRecord.h"
#include "WYNDialog.h"
#include "WYNPicture.h"
#include "WYNTrueColorDC.h"

void WYNVSeparatorCtrl::PaintControl(WYNTrueColorDC* dc)
{
    WYNControl::PaintControl(dc);
    // The line is drawn only with a dialog and inside it.
    if (m_pDialog && !IsOutsideDialog(dc))
        DrawVLineCtrl(dc);
}

void WYNVSeparatorCtrl::DrawVLineCtrl(WYNTrueColorDC* dc)
{
    const WYNPicture line(119, 0);
    const WYNRect inner(m_rect.left, m_rect.top + 6, m_rect.right, m_rect.bottom - 6);
    m_pDialog->EraseBackground(dc, &inner);
    dc->ExtrudePictureVertically(&line, &m_rect);
}

uint32_t WYNVSeparatorCtrl::WriteControl(ControlRecord& record) const
{
    WYNControl::WriteControl(record);
    record.kind = 5;
    record.extra = ControlFields::For(record.Spec()->fields);
    return record.kind;
}
