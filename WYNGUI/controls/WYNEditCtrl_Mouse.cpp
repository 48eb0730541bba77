/*
 * Turns mouse presses, drags, releases and double clicks on the edit control into cursor and
 * selection changes. FindFirstMatchingLetter maps a pointer x to a character index by adding up
 * font advances from the first visible character. A press places the cursor, empties the selection
 * and sets m_nAnchor there. A drag with bit 0x1 of flags set moves the cursor and selects back to
 * that anchor. A double click selects a word bounded by IsBreak characters and sets
 * m_bDblClickPending, so the release that follows leaves the selection alone.
 */
#include "WYNEditCtrl.h"

#include "WYNDialog.h"
#include "WYNFont.h"
#include "WYNMessageMapHelper.h"

int WYNEditCtrl::OnLButtonDown(UINT, const WYNPoint& p)
{
    // A press on an unfocused control only takes the focus and notifies the dialog; the cursor
    // does not move until the next press.
    if (!HasFocus()) {
        SetFocus();
        Notify(eMsgCommand, nullptr);
        MarkForRedraw();
        return 1;
    }
    RestartBlink();
    FindFirstMatchingLetter(p);
    m_nSelStart = m_nCursor;
    m_nSelLength = 0;
    m_nAnchor = m_nCursor;
    MarkForRedraw();
    return 1;
}

int WYNEditCtrl::OnMouseMove(UINT flags, const WYNPoint& p)
{
    // Without bit 0x1 in flags, the move goes to the shared helper and the selection is untouched.
    if (!(flags & 0x1))
        return OnHelperMouseMove(this, flags, p);
    FindFirstMatchingLetter(p);
    if (m_bFocusClickPending) {
        // The press that gave the focus selected everything; dragging on keeps that.
        m_nCursor = m_sText.GetLength();
        return 1;
    }
    SelectToAnchor();
    // Near the left edge, each move steps the cursor one more character left; painting then lowers
    // m_nFirstVisible to the cursor, so earlier text scrolls into view.
    if (p.x < m_rect.left + 2 && m_nCursor > 0)
        --m_nCursor;
    return 0;
}

int WYNEditCtrl::OnLButtonUp(UINT, const WYNPoint& p)
{
    // This is the release that ends a double click, so the word selection stays as it is.
    if (m_bDblClickPending) {
        m_bDblClickPending = 0;
        return 1;
    }
    if (m_bFocusClickPending)
        m_bFocusClickPending = 0;
    else
        FindFirstMatchingLetter(p);
    MarkForRedraw();
    return 1;
}

int WYNEditCtrl::OnLButtonDblClk(UINT, const WYNPoint&)
{
    const int length = m_sText.GetLength();
    // With IsBreak true for ' ' and text "ab cd": cursor 1 gives start 0, the scan stops at the
    // space and sets end 3, so "ab " is selected with its trailing break. Cursor 4 gives start 3,
    // and since 4 is not below length - 1 the end is 5, so "cd" is selected.
    m_nCursor = std::clamp(m_nCursor, 0, length);
    int start = 0;
    if (m_nCursor > 0) {
        int before = m_nCursor;
        if (!IsBreak(m_sText[before - 1]))
            --before;
        for (int i = before - 1; i >= 0; --i)
            if (IsBreak(m_sText[i])) {
                start = i + 1;
                break;
            }
    }
    if (m_nCursor < length - 1) {
        int end = length;
        for (int i = IsBreak(m_sText[m_nCursor]) ? m_nCursor : m_nCursor + 1; i < length; ++i)
            if (IsBreak(m_sText[i])) {
                end = i + 1;
                break;
            }
        m_nCursor = end;
    } else {
        m_nCursor = length;
    }
    SelectRange(start, m_nCursor);
    m_bDblClickPending = 1;
    MarkForRedraw();
    return 1;
}

int WYNEditCtrl::FindFirstMatchingLetter(WYNPoint p)
{
    // The pointer x is made relative to the text: minus the control's left edge, the alignment
    // offset and a fixed margin.
    const int x = p.x - m_rect.left - m_nAlignOffset - 6;
    const int length = m_sText.GetLength();
    int w = 0;
    for (int i = std::max(0, m_nFirstVisible); i < length; ++i) {
        const WCHAR c = m_sText[i];
        const int unit = m_pFont ? (c == u'\t' ? m_pFont->TabAdvance(w) : m_pFont->GetCharWidth(c)) : 0;
        w += unit;
        // This is x < w - unit / 2 in whole numbers, i.e. the pointer is left of character i's
        // midpoint. With 8-wide letters and x = 5, i = 0 fails (10 < 8) and i = 1 passes (10 <
        // 24), so the cursor goes to 1.
        if (2 * x < 2 * w - unit) {
            m_nCursor = i;
            return 1;
        }
    }
    // A pointer past every character puts the cursor at the end and returns 0.
    m_nCursor = length;
    return 0;
}
