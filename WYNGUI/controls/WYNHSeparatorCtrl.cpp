/*
 * Paints a skinned horizontal line across the control. With no text or no font, it draws a bare
 * line one picture-height tall, starting 3 pixels in. With both, it places a title where a frame
 * control would. The line then runs at half the font height: a 3-pixel lead, a piece just after
 * the title, and the rest to the right edge. A disabled control draws its lines at half opacity.
 */
#include "WYNHSeparatorCtrl.h"

#include "ControlRecord.h"
#include "WYNDialog.h"
#include "WYNFont.h"
#include "WYNFrameCtrl.h"
#include "WYNPicture.h"
#include "WYNTrueColorDC.h"

void WYNHSeparatorCtrl::PaintControl(WYNTrueColorDC* dc)
{
    if (m_pDialog && !IsOutsideDialog(dc))
        DrawHLineCtrl(dc);
    // The base paint runs after the line, whether or not the line was drawn.
    WYNControl::PaintControl(dc);
}

void WYNHSeparatorCtrl::DrawHLineCtrl(WYNTrueColorDC* dc)
{
    const WYNPicture line(120, 0), piece(122, 0);
    const float opacity = m_bEnabled ? 1.0f : 0.5f;
    const WYNRect& r = m_rect;
    if (m_sText.IsEmpty() || !m_pFont) {
        const WYNRect strip(r.left, r.top, r.right, r.top + line.height);
        m_pDialog->EraseBackground(dc, &strip);
        const WYNRect span(r.left + 3, r.top, r.right, r.top + line.height);
        // Skips drawing when the control is 3 pixels wide or less.
        if (!span.IsEmpty())
            dc->ExtrudePictureHorizontallyAlpha(&line, &span, opacity);
        return;
    }
    // Puts the line at the vertical middle of one text line.
    const int y = r.top + m_pFont->height / 2;
    const WYNRect area(r.left + 6, r.top, r.right - 6, r.bottom);
    // Erases 6 pixels in from each side, so the edges keep what is beneath.
    m_pDialog->EraseBackground(dc, &area);
    const WYNRect title = WYNFrameCtrl::TitleRect(*m_pFont, m_sText, m_nStyle, r.left, r.top, r.right);
    const WYNRect band(title.left, title.top, r.right, title.bottom);
    m_pDialog->EraseBackground(dc, &title);
    // Draws the text into a band running from the title's left edge to the control's right edge,
    // with style 1 rather than m_nStyle.
    dc->TextOut(m_pFont, &band, m_sText, 1, WYNFrameCtrl::TitleColour(), m_bEnabled ? 0.0f : 0.4f);
    const WYNRect lead(r.left, y, r.left + 3, y + line.height);
    dc->ExtrudePictureHorizontallyAlpha(&line, &lead, opacity);
    const WYNRect after(title.right, y, title.right + piece.width, y + piece.height);
    dc->CopyPictureAlpha(&piece, &after, opacity);
    const WYNRect rest(after.right, y, r.right, y + line.height);
    if (!rest.IsEmpty())
        dc->ExtrudePictureHorizontallyAlpha(&line, &rest, opacity);
}

uint32_t WYNHSeparatorCtrl::WriteControl(ControlRecord& record) const
{
    WYNControl::WriteControl(record);
    // Writes kind 6 with the spec's default fields and nothing of its own.
    record.kind = 6;
    record.extra = ControlFields::For(record.Spec()->fields);
    return record.kind;
}
