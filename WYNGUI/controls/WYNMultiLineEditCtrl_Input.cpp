/*
 * Keyboard, mouse and painting for the text area. Vertical moves, Home, End and Return are handled
 * here from line starts, other keys go to the base edit, and each key that gets past the Option
 * check ends with FollowCaret. Mouse events over the visible bar go to the bar, and m_bBarPressed
 * routes its timer ticks until the release.
 */
#include "WYNMultiLineEditCtrl.h"

#include "WYNCursor.h"
#include "WYNDialog.h"
#include "WYNFont.h"
#include "WYNTrueColorDC.h"

#include <algorithm>

namespace {

enum : UINT {
    kKeyPageUp = 3,
    kKeyPageDown = 4,
    kKeyEnd = 5,
    kKeyHome = 6,
    kKeyUp = 10,
    kKeyDown = 12,
    kKeyReturn = 13,
};

}  // namespace

// ---- Keyboard ----

int WYNMultiLineEditCtrl::OnKeyDown(UINT key, UINT repeat, UINT flags)
{
    RestartBlink();
    const bool vertical = key == kKeyPageUp || key == kKeyPageDown || key == kKeyUp || key == kKeyDown;
    // With Option held the vertical keys are swallowed and change nothing.
    if (m_bOptionDown && vertical)
        return 0;
    if (!vertical && key != kKeyHome && key != kKeyEnd && key != kKeyReturn) {
        const int result = WYNEditCtrl::OnKeyDown(key, repeat, flags);
        FollowCaret();
        return result;
    }
    if (key == kKeyReturn) {
        // Returning 1 leaves Return to the dialog.
        if (!m_bShiftDown && !(m_nFlags & kReturnInserts))
            return 1;
        if (!IsReadOnly()) {
            Sauvegarde(false);
            DeleteSelection();
            // Clamped so the insert position lies within the text.
            m_nCursor = std::clamp(m_nCursor, 0, m_sText.GetLength());
            m_sText.Insert(m_nCursor++, u'\n');
            OnTextModified();
        }
        MarkForRedraw();
        FollowCaret();
        return 0;
    }
    // A read-only area moves no caret; only the view is brought back to it.
    if (IsReadOnly()) {
        FollowCaret();
        return 0;
    }
    const int length = m_sText.GetLength();
    const int p = std::clamp(m_nCursor, 0, length);
    // line is the caret's 1-based line, s its start, count the total and shown how many fit.
    const int line = GetNbLines(p), count = GetNbLines(-1), shown = GetNbDisplayedLines();
    const int s = GetFirstPositionInLine(line);
    // The caret at the same column of line t, kept inside that line.
    auto atColumn = [&](int t) {
        // Same column as the caret, kept on line t: caret 14 on a line starting at 10, with t
        // starting at 30 and t+1 at 33, gives min(34, 32) = 32.
        const int c = GetFirstPositionInLine(t) + (p - s);
        return t < count ? std::min(c, GetFirstPositionInLine(t + 1) - 1) : std::min(c, length);
    };
    int caret = p;
    switch (key) {
    case kKeyUp:
        if (line > 1)
            caret = std::min(GetFirstPositionInLine(line - 1) + (p - s), s - 1);
        break;
    case kKeyDown:
        if (line < count)
            caret = atColumn(line + 1);
        break;
    case kKeyPageUp: caret = atColumn(std::max(line - shown, 1)); break;
    case kKeyPageDown: caret = atColumn(std::min(line + shown, count)); break;
    case kKeyHome: caret = m_bOptionDown ? 0 : s; break;
    // Option+End goes to the text's end; plain End stops just before the next line's start.
    case kKeyEnd: caret = m_bOptionDown ? length : line < count ? GetFirstPositionInLine(line + 1) - 1 : length; break;
    default: break;
    }
    if (m_bShiftDown) {
        // Shift with Home, End or a page key anchors a new selection at the old caret; Up and Down
        // keep the stored anchor.
        if (key != kKeyUp && key != kKeyDown && m_nSelLength == 0)
            m_nAnchor = p;
        m_nCursor = caret;
        SelectToAnchor();
    } else {
        m_nCursor = m_nAnchor = caret;
        m_nSelLength = 0;
    }
    MarkForRedraw();
    FollowCaret();
    return 0;
}

void WYNMultiLineEditCtrl::FollowCaret()
{
    const int line = GetNbLines(std::clamp(m_nCursor, 0, m_sText.GetLength())) - 1;
    const int shown = std::max(1, GetNbDisplayedLines());
    // Each pass moves the bar one line; a bar that no longer moves ends the walk.
    for (int guard = GetNbLines(-1) + 1; guard > 0; --guard) {
        const int top = m_nTopLine;
        if (line < top)
            m_pScrollBar->SetPosition(float(top - 1), true);
        else if (line >= top + shown)
            m_pScrollBar->SetPosition(float(top + 1), true);
        else
            break;
        if (m_nTopLine == top)
            break;
    }
}

void WYNMultiLineEditCtrl::OnTimer()
{
    // The bar carries this edit's identifier, so its repeat ticks arrive here.
    if (m_bBarPressed && m_pScrollBar->IsVisible()) {
        m_pScrollBar->OnTimer();
        MarkForRedraw();
        return;
    }
    WYNEditCtrl::OnTimer();
}

// ---- Mouse ----

bool WYNMultiLineEditCtrl::BarEvent(const WYNPoint& p) const
{
    if (!m_pScrollBar->IsVisible())
        return false;
    WYNRect bar;
    GetVScrollRect(&bar);
    return m_pScrollBar->IsPointerInside() || bar.PtInRect(p);
}

int WYNMultiLineEditCtrl::OnLButtonDown(UINT flags, const WYNPoint& p)
{
    if (!BarEvent(p))
        return WYNEditCtrl::OnLButtonDown(flags, p);
    // Later ticks and the release go to the bar until OnLButtonUp clears this.
    m_bBarPressed = 1;
    const int result = m_pScrollBar->OnLButtonDown(flags, p);
    MarkForRedraw();
    return result;
}

int WYNMultiLineEditCtrl::OnLButtonUp(UINT flags, const WYNPoint& p)
{
    const bool barPressed = m_bBarPressed != 0;
    // Cleared first so a release always ends the bar's ownership, even when the bar has since been
    // hidden.
    m_bBarPressed = 0;
    if (barPressed && m_pScrollBar->IsVisible()) {
        const int result = m_pScrollBar->OnLButtonUp(flags, p);
        if (!IsReadOnly()) {
            m_bCaretShown = 1;
            SetTimer(kBlinkMs);
        }
        MarkForRedraw();
        return result;
    }
    // A release over the bar without a press there still goes to the bar.
    if (!BarEvent(p))
        return WYNEditCtrl::OnLButtonUp(flags, p);
    const int result = m_pScrollBar->OnLButtonUp(flags, p);
    if (!IsReadOnly()) {
        m_bCaretShown = 1;
        SetTimer(kBlinkMs);
    }
    MarkForRedraw();
    return result;
}

int WYNMultiLineEditCtrl::OnLButtonDblClk(UINT flags, const WYNPoint& p)
{
    if (!BarEvent(p))
        return WYNEditCtrl::OnLButtonDblClk(flags, p);
    const int result = m_pScrollBar->OnLButtonDblClk(flags, p);
    MarkForRedraw();
    return result;
}

int WYNMultiLineEditCtrl::OnMouseMove(UINT flags, const WYNPoint& p)
{
    if (!BarEvent(p)) {
        WYNSetCursor(GetControlCursor());
        return WYNEditCtrl::OnMouseMove(flags, p);
    }
    WYNSetCursor(kCursorArrow);
    const int result = m_pScrollBar->OnMouseMove(flags, p);
    MarkForRedraw();
    return result;
}

int WYNMultiLineEditCtrl::OnMouseWheel(UINT, short delta, const WYNPoint&)
{
    if (!m_pScrollBar->IsVisible())
        return 0;
    if (delta == 0)
        return 1;
    // Last top line: 20 lines with 5 shown give 15; each wheel event moves one line whatever the
    // delta's size, down for a negative delta.
    const int last = std::max(0, GetNbLines(-1) - GetNbDisplayedLines());
    m_nTopLine = delta < 0 ? std::min(m_nTopLine + 1, last) : std::max(m_nTopLine - 1, 0);
    m_pScrollBar->SetPosition(float(m_nTopLine), true);
    MarkForRedraw();
    return 0;
}

// ---- Painting ----

void WYNMultiLineEditCtrl::DrawLine(WYNTrueColorDC* dc, WYNRect r, int s, int e, bool selection)
{
    const WYNString line = m_sText.Mid(s, e - s);
    if (!selection) {
        // The text is dimmed when the editable area has neither the focus nor the pointer.
        const bool dim = !IsReadOnly() && !HasFocus() && !IsHovering();
        dc->TextOut(m_pFont, &r, line, 1, dim ? CLR(90, 95, 125) : CLR(45, 47, 62), IsEnabled() ? 1.0f : 0.4f);
        return;
    }
    // The selection clipped to this line's range, so a line outside it draws its whole text as one
    // unselected piece.
    const int a = std::clamp(m_nSelStart, s, e), b = std::clamp(m_nSelStart + m_nSelLength, s, e);
    // Up to three pieces: before, inside and after the selection, tabs counted from the
    // line's start so they line up as in one piece.
    const struct {
        int from, to, flags;
        CLR colour;
    } pieces[] = {{s, a, 1, CLR(45, 47, 62)}, {a, b, WYNTrueColorDC::kTextInvert, CLR(110, 110, 150)},
                  {b, e, 1, CLR(45, 47, 62)}};
    // drawn is both the x offset and the tab origin passed on, so later pieces continue where
    // earlier ones ended.
    int drawn = 0;
    for (const auto& piece : pieces) {
        if (piece.from >= piece.to)
            continue;
        WYNRect at = r;
        at.left += drawn;
        drawn += dc->TextOut(m_pFont, &at, m_sText.Mid(piece.from, piece.to - piece.from), piece.flags, piece.colour,
                             0.0f, drawn);
    }
}

void WYNMultiLineEditCtrl::DoPaintControl(WYNTrueColorDC* dc, WYNRect r)
{
    const bool readOnly = IsReadOnly();
    const int cursor = readOnly || !IsEnabled() ? kCursorArrow : kCursorIBeam;
    if (GetControlCursor() != cursor)
        SetControlCursor(cursor);
    // A read-only area keeps its caret at 0.
    if (readOnly)
        m_nCursor = 0;
    // Recomputed each paint so the bar and the wrapping follow the current text.
    CalcRcToWrite(0);
    dc->FillRect(&r, !readOnly && HasFocus() ? CLR(250, 250, 255) : CLR(242, 243, 250));
    if (!m_pFont) {
        // Without a font nothing is drawn and the rectangle is invalidated again.
        if (m_pDialog)
            m_pDialog->InvalidateRect(&m_rect);
        return;
    }
    const int fh = m_pFont->height;
    if (m_bCaretShown && HasFocus() && !readOnly) {
        const WYNPoint p = GetCursorPosition(m_rcText);
        // The caret shows only when its whole height lies inside the text rectangle.
        if (m_rcText.top <= p.y && p.y + fh <= m_rcText.bottom)
            dc->DrawVerticalLine(p, fh, CLR(0, 0, 0));
    }
    const bool selection = m_nSelLength != 0 && HasFocus() && !readOnly;
    const std::vector<int> starts = Lines();
    const int shown = GetNbDisplayedLines();
    WYNRect line(m_rcText.left, m_rcText.top, m_rcText.right, m_rcText.top + fh);
    for (int k = 1; k <= int(starts.size()); ++k) {
        // k is 1-based; only lines m_nTopLine+1 to m_nTopLine+shown are drawn, each fh + 1 below
        // the last, matching LineHeight.
        if (k <= m_nTopLine || k > m_nTopLine + shown)
            continue;
        const int s = starts[size_t(k - 1)];
        const int e = k < int(starts.size()) ? starts[size_t(k)] : m_sText.GetLength();
        DrawLine(dc, line, s, e, selection);
        line.top += fh + 1;
        line.bottom += fh + 1;
    }
    // The bar is no control of the dialog, so it is painted here inside the edit's pass.
    if (m_pScrollBar->IsVisible() && m_pScrollBar->ShouldRedraw() != kRedrawClean)
        m_pScrollBar->PaintControl(dc);
    if (m_pDialog)
        m_pDialog->InvalidateRect(&m_rect);
}
