/*
 * Paints a frame from eight pictures, four corners and four edges, placed on the control's
 * rectangle and clipped to both the given rectangle and the dialog's client area. A frame built
 * from a record registers itself with the dialog's background. The one-argument paint erases the
 * frame's rectangle and draws the pictures only when the control is not part of the background, so
 * a background frame is drawn solely through the two-argument paint.
 */
#include "WYNBumpFrameCtrl.h"

#include "ControlRecord.h"
#include "WYNDialog.h"
#include "WYNPicture.h"
#include "WYNTrueColorDC.h"

WYNBumpFrameCtrl::WYNBumpFrameCtrl(WYNDialog* dialog, const ControlRecord& record) : WYNControl(dialog, record)
{
    // Only a record-built frame joins the background; the constructor taking an explicit rectangle
    // does not register.
    if (m_pDialog)
        m_pDialog->AddControlToBackground(this);
}

WYNBumpFrameCtrl::WYNBumpFrameCtrl(WYNDialog* dialog, int id, const WYNRect& rect, int fontId, int style)
    : WYNControl(dialog, id, rect, fontId, style, 0)
{
}

void WYNBumpFrameCtrl::FlipControl() { WYNControl::SetControlPos(m_rect.top, m_rect.left, m_rect.Width(), m_rect.Height(), 0); }

void WYNBumpFrameCtrl::PaintControl(WYNTrueColorDC* dc)
{
    WYNControl::PaintControl(dc);
    if (!m_pDialog || IsOutsideDialog(dc))
        return;
    m_pDialog->EraseBackground(dc, &m_rect);
    if (!IsBackground())
        PaintControl(dc, m_rect);
}

void WYNBumpFrameCtrl::PaintControl(WYNTrueColorDC* dc, const WYNRect& clip)
{
    if (!m_pDialog || IsOutsideDialog(dc))
        return;
    WYNRect client;
    m_pDialog->GetClientRect(&client);
    const WYNRect c = WYNRect::Intersection(clip, client);
    if (c.IsEmpty())
        return;
    // Edges stretch between the corners: with top corners 8 pixels wide, a frame with left 0 and
    // right 100 gets a top edge from 8 to 92, 84 pixels long.
    const WYNPicture tl(84, 0), tr(85, 0), bl(79, 0), br(80, 0), top(83, 0), bottom(78, 0), left(81, 0), right(82, 0);
    const WYNRect& r = m_rect;
    const struct {
        const WYNPicture* picture;
        WYNRect at;
    } pieces[] = {
        {&tl, WYNRect(r.left, r.top, r.left + tl.width, r.top + tl.height)},
        {&tr, WYNRect(r.right - tr.width, r.top, r.right, r.top + tr.height)},
        {&bl, WYNRect(r.left, r.bottom - bl.height, r.left + bl.width, r.bottom)},
        {&br, WYNRect(r.right - br.width, r.bottom - br.height, r.right, r.bottom)},
        {&top, WYNRect(r.left + tl.width, r.top, r.right - tr.width, r.top + top.height)},
        {&bottom, WYNRect(r.left + bl.width, r.bottom - bottom.height, r.right - br.width, r.bottom)},
        {&left, WYNRect(r.left, r.top + tl.height, r.left + left.width, r.bottom - bl.height)},
        {&right, WYNRect(r.right - right.width, r.top + tr.height, r.right, r.bottom - br.height)},
    };
    for (const auto& piece : pieces) {
        // A piece comes out empty when the frame is smaller than its corners, and is then skipped
        // rather than drawn inverted.
        if (piece.at.IsEmpty() || !piece.at.Overlaps(c))
            continue;
        const WYNRect whole(0, 0, piece.picture->width, piece.picture->height);
        // The whole picture is scaled into the piece's rectangle, and the clip keeps the drawing
        // inside both the requested area and the client area.
        dc->DrawPicture(*piece.picture, piece.at, whole, c, WYNTrueColorDC::kNormal, 1.0f);
    }
}

uint32_t WYNBumpFrameCtrl::WriteControl(ControlRecord& record) const
{
    WYNControl::WriteControl(record);
    record.kind = 4;
    record.extra = ControlFields::For(record.Spec()->fields);
    return record.kind;
}
