/*
 * Paints a skinned border from nine pictures, with an optional title set into its top edge. The
 * border strips are erased to the dialog background before drawing, and the inside is never
 * touched. TitleRect and TitleColour are static so other titled controls can share the same
 * placement and colour. WriteControl stores kind 3 with freshly built extra fields.
 */
#include "WYNFrameCtrl.h"

#include "CLR.h"
#include "ControlRecord.h"
#include "WYNDialog.h"
#include "WYNFont.h"
#include "WYNPicture.h"
#include "WYNTrueColorDC.h"

namespace {

// Sums the glyph widths of text, with each tab advancing from the width so far; null or empty text
// gives 0.
int MeasuredWidth(const WYNFont& font, const WCHAR* text)
{
    int w = 0;
    for (const WCHAR* p = text; p && *p; ++p)
        w += *p == u'\t' ? font.TabAdvance(w) : font.GetCharWidth(*p);
    return w;
}

}  // namespace

const CLR& WYNFrameCtrl::TitleColour()
{
    // Built once on first call and returned by reference, so callers may keep the reference.
    static const CLR dark(45, 47, 62);
    return dark;
}

WYNRect WYNFrameCtrl::TitleRect(const WYNFont& font, const WCHAR* title, int style, int left, int top, int right)
{
    // For example, with left 0, right 200 and a text width of 50: style 1 gives x 5, style 2 gives
    // x 75, and style 4 gives x 145. Any other value of style & 7, including 0, 3 and 7, leaves x
    // at 0.
    const int w = MeasuredWidth(font, title), width = right - left;
    int x = left;
    switch (style & 7) {
    case 1: x = left + 5; break;
    case 2: x = left + (width - w) / 2; break;
    case 4: x = left + width - w - 5; break;
    default: break;
    }
    return WYNRect(x, top, x + w, top + font.height);
}

// Passes top as the new x and left as the new y, keeping the width and height as they were.
void WYNFrameCtrl::FlipControl() { WYNControl::SetControlPos(m_rect.top, m_rect.left, m_rect.Width(), m_rect.Height(), 0); }

void WYNFrameCtrl::PaintControl(WYNTrueColorDC* dc)
{
    // The base paints first; the border is skipped when there is no dialog or the control lies
    // outside the area being painted.
    WYNControl::PaintControl(dc);
    if (m_pDialog && !IsOutsideDialog(dc))
        DrawFrameCtrl(dc);
}

void WYNFrameCtrl::DrawFrameCtrl(WYNTrueColorDC* dc)
{
    const WYNPicture tl(114, 0), tr(115, 0), bl(116, 0), br(117, 0), left(118, 0), right(119, 0), topEdge(120, 0),
        bottomEdge(121, 0), piece(122, 0);
    const WYNRect& r = m_rect;
    // The top strip, the two sides and the bottom strip, each as thick as the matching corner
    // picture.
    const WYNRect strips[] = {
        WYNRect(r.left, r.top, r.right, r.top + tl.height),
        WYNRect(r.left, r.top + tl.height, r.left + tl.width, r.bottom - bl.height),
        WYNRect(r.right - tr.width, r.top + tr.height, r.right, r.bottom - br.height),
        WYNRect(r.left, r.bottom - br.height, r.right, r.bottom),
    };
    for (const WYNRect& s : strips)
        m_pDialog->EraseBackground(dc, &s);

    const float opacity = m_bEnabled ? 1.0f : 0.5f;
    int top = r.top;
    int edgeFrom = r.left + 4;
    // With a title, the top edge moves down half a font height and the title rectangle is erased
    // before the text is drawn. Picture 122 follows the text, and the top edge then starts after
    // it, but never past the top-right corner. Without a title, the edge starts 4 pixels in from
    // the left.
    if (!m_sText.IsEmpty() && m_pFont) {
        top += m_pFont->height / 2;
        const WYNRect title = TitleRect(*m_pFont, m_sText, m_nStyle, r.left, r.top, r.right);
        const WYNRect band(title.left, title.top, r.right, title.bottom);
        m_pDialog->EraseBackground(dc, &title);
        dc->TextOut(m_pFont, &band, m_sText, 1, TitleColour(), m_bEnabled ? 0.0f : 0.4f);
        const WYNRect after(title.right, top, title.right + piece.width, top + piece.height);
        dc->CopyPictureAlpha(&piece, &after, opacity);
        edgeFrom = std::min(int(after.right), int(r.right - tr.width));
    }
    const WYNRect corner(r.left, top, r.left + tl.width, top + tl.height);
    dc->CopyPictureAlpha(&tl, &corner, opacity);
    // When the title reaches the top-right corner this span is empty and is not drawn.
    const WYNRect topSpan(edgeFrom, top, r.right - tr.width, top + topEdge.height);
    if (!topSpan.IsEmpty())
        dc->ExtrudePictureHorizontallyAlpha(&topEdge, &topSpan, opacity);
    const WYNRect trAt(r.right - tr.width, top, r.right, top + tr.height);
    dc->CopyPictureAlpha(&tr, &trAt, opacity);
    const WYNRect rightSpan(r.right - right.width, top + tr.height, r.right, r.bottom - br.height);
    if (!rightSpan.IsEmpty())
        dc->ExtrudePictureVerticallyAlpha(&right, &rightSpan, opacity);
    const WYNRect brAt(r.right - br.width, r.bottom - br.height, r.right, r.bottom);
    dc->CopyPictureAlpha(&br, &brAt, opacity);
    const WYNRect bottomSpan(r.left + bl.width, r.bottom - bottomEdge.height, r.right - br.width, r.bottom);
    if (!bottomSpan.IsEmpty())
        dc->ExtrudePictureHorizontallyAlpha(&bottomEdge, &bottomSpan, opacity);
    const WYNRect blAt(r.left, r.bottom - bl.height, r.left + bl.width, r.bottom);
    dc->CopyPictureAlpha(&bl, &blAt, opacity);
    const WYNRect leftSpan(r.left, top + tl.height, r.left + left.width, r.bottom - bl.height);
    if (!leftSpan.IsEmpty())
        dc->ExtrudePictureVerticallyAlpha(&left, &leftSpan, opacity);
}

uint32_t WYNFrameCtrl::WriteControl(ControlRecord& record) const
{
    WYNControl::WriteControl(record);
    // Record kind 3; a frame writes no members, only fields rebuilt from the record's spec.
    record.kind = 3;
    record.extra = ControlFields::For(record.Spec()->fields);
    return record.kind;
}
