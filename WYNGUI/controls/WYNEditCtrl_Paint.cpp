/*
 * Paints the edit control: a recessed frame, a fill that depends on the focus, the caret, and the
 * text. Each paint first scrolls so the cursor fits, then picks an alignment offset. The text is
 * drawn as one run, or as prefix, inverted selection and suffix when a selection shows. TextWidth
 * adds up font advances and turns tabs into TabAdvance at the running width;
 * FindFirstMatchingLetter uses the same measure to map clicks back. m_nFirstVisible and
 * m_nAlignOffset are set here and read by the mouse code.
 */
#include "WYNEditCtrl.h"

#include "WYNApplication.h"
#include "WYNDialog.h"
#include "WYNFont.h"
#include "WYNTrueColorDC.h"

namespace {

const CLR kTextColour(45, 47, 62);
const CLR kDimTextColour(90, 95, 125);
const CLR kSelectionColour(110, 110, 150);
const CLR kFocusFill(250, 250, 255);
const CLR kFill(242, 243, 250);
constexpr int kTextFlags = 1;

// With no application object, the application counts as inactive, so no selection or caret is
// drawn.
bool AppActive() { return pWYNApplication && pWYNApplication->m_bActive; }

}  // namespace

int WYNEditCtrl::TextWidth(const WYNString& text, int from, int to) const
{
    if (!m_pFont)
        return 0;
    int w = 0;
    // The range is clamped to [max(0, from), min(to, length)), so an empty or reversed range gives
    // 0.
    for (int i = std::max(0, from); i < std::min(to, text.GetLength()); ++i)
        w += text[i] == u'\t' ? m_pFont->TabAdvance(w) : m_pFont->GetCharWidth(text[i]);
    return w;
}

bool WYNEditCtrl::ShowsSelection() const { return HasFocus() && AppActive() && !IsReadOnly(); }

WYNPoint WYNEditCtrl::GetCursorPosition(WYNRect textRect)
{
    int x = textRect.left + m_nAlignOffset;
    if (m_pFont)
        for (int i = std::max(0, m_nFirstVisible); i < std::min(m_nCursor, m_sText.GetLength()); ++i)
            x += m_pFont->GetCharWidth(m_sText[i]);
    const int height = m_pFont ? m_pFont->height : 0;
    // The caret's x is capped at the right edge of the text box; its top sits one font height,
    // less 2, above the bottom.
    return WYNPoint(std::min(x, textRect.right), textRect.bottom - height + 2);
}

void WYNEditCtrl::DoPaintFullControl(WYNTrueColorDC* dc, WYNRect rect) { dc->DrawRecessedFrame(rect); }

void WYNEditCtrl::PaintFullControl(WYNTrueColorDC* dc)
{
    if (!IsVisible() || IsOutsideDialog(dc))
        return;
    if (m_pDialog)
        m_pDialog->EraseBackground(dc, &m_rect);
    dc->DrawRecessedFrame(m_rect);
    PaintControl(dc);
}

void WYNEditCtrl::PaintControl(WYNTrueColorDC* dc)
{
    if (IsOutsideDialog(dc))
        return;
    WYNControl::PaintControl(dc);
    DoPaintControl(dc, WYNRect(m_rect.left + 2, m_rect.top + 2, m_rect.right - 1, m_rect.bottom - 1));
}

void WYNEditCtrl::DoPaintControl(WYNTrueColorDC* dc, WYNRect r)
{
    const bool readOnly = IsReadOnly();
    const int cursor = readOnly || !IsEnabled() ? kCursorArrow : kCursorIBeam;
    if (GetControlCursor() != cursor)
        SetControlCursor(cursor);
    // A read-only control always shows its text from the start.
    if (readOnly)
        m_nCursor = 0;
    dc->FillRect(&r, !readOnly && HasFocus() ? kFocusFill : kFill);

    m_nCursor = std::max(0, m_nCursor);
    m_nFirstVisible = std::max(0, m_nFirstVisible);
    const WYNString text = DoGetTextToDraw();
    // The drawn text may differ in length from m_sText, so n bounds indexes into both.
    const int n = std::min(m_sText.GetLength(), text.GetLength());
    m_nCursor = std::min(m_nCursor, text.GetLength());

    WYNRect x(r.left + 4, r.top, r.right - 2, r.bottom);
    const int w = x.Width();
    m_nFirstVisible = std::min(m_nFirstVisible, m_nCursor);
    // Scroll right until the text from the first visible character up to the cursor fits the
    // width.
    while (m_nFirstVisible < m_nCursor && TextWidth(text, m_nFirstVisible, m_nCursor) > w)
        ++m_nFirstVisible;
    const int before = m_nCursor > 0 ? m_nCursor - 1 : 0;
    // Then scroll back left while the text up to the end still leaves room for the character
    // before the cursor. With w = 100 and a 10-wide character, it steps back while the tail is
    // under 90 wide.
    const int room = w - TextWidth(text, before, before + 1);
    while (m_nFirstVisible > 0 && TextWidth(text, m_nFirstVisible, n) < room)
        --m_nFirstVisible;

    const int whole = TextWidth(text, 0, text.GetLength());
    // When the text fits and the style is not 1, scrolling is dropped and the offset aligns it.
    // With w = 100 and whole = 60, style 4 gives 40, style 2 gives int(20) - 1 = 19, and other
    // styles give 0.
    if (whole > w || m_nStyle == 1) {
        m_nAlignOffset = 0;
    } else {
        m_nFirstVisible = 0;
        m_nAlignOffset = m_nStyle == 4 ? w - whole : m_nStyle == 2 ? int((w - whole) * 0.5f) - 1 : 0;
    }

    if (m_bCaretShown && ShowsSelection())
        dc->DrawVerticalLine(WYNPoint(GetCursorPosition(x).x, r.top + 2), r.Height() - 2, CLR(0, 0, 0));

    x.left += m_nAlignOffset;
    const int wide = x.Width();
    if (!m_pFont) {
        // Nothing to draw text with; the fill and caret stand.
    } else if (m_nSelLength != 0 && ShowsSelection()) {
        const int selStart = std::clamp(m_nSelStart, 0, n);
        const int selEnd = std::clamp(m_nSelStart + m_nSelLength, selStart, n);
        bool selected = true;
        // Each TextOut returns the width it drew, which moves x.left on. The selected run is
        // skipped when the prefix already overflows the box.
        if (m_nFirstVisible <= selStart) {
            x.left += dc->TextOut(m_pFont, &x, text.Mid(m_nFirstVisible, selStart - m_nFirstVisible), kTextFlags,
                                  kTextColour, 0.0f);
            selected = TextWidth(text, m_nFirstVisible, selStart) <= wide;
        }
        if (selected) {
            const int from = std::max(m_nFirstVisible, selStart);
            x.left += dc->TextOut(m_pFont, &x, text.Mid(from, std::max(0, selEnd - from)), WYNTrueColorDC::kTextInvert,
                                  kSelectionColour, 0.0f);
        }
        // The suffix is drawn if the selection ends before the first visible character, or if the
        // text up to its end still fits.
        if (m_nFirstVisible > selEnd || TextWidth(text, m_nFirstVisible, selEnd) <= wide) {
            const int from = std::max(selEnd, m_nFirstVisible);
            dc->TextOut(m_pFont, &x, text.Mid(from, n - from), kTextFlags, kTextColour, 0.0f);
        }
    } else {
        // Without a selection, the text is dark when read-only, focused, or hovered while enabled,
        // and at 0.4 alpha when disabled.
        const bool dark = readOnly || HasFocus() || (IsHovering() && IsEnabled());
        dc->TextOut(m_pFont, &x, text.Mid(m_nFirstVisible, n - m_nFirstVisible), kTextFlags,
                    dark ? kTextColour : kDimTextColour, IsEnabled() ? 1.0f : 0.4f);
    }
    if (m_pDialog)
        m_pDialog->InvalidateRect(&r);
}
