// The list box's mouse, wheel, timer and key handling: input on its own bars goes to them,
// input on a line goes to the line first; a press moves the caret and the release applies
// the selection.
#include "AppServices.h"
#include "WYNDialog.h"
#include "WYNListBoxCtrl.h"
#include "WYNMessageMapHelper.h"
#include "WYNSystemInfo.h"
#include "WYNTrueColorDC.h"

#include <algorithm>

// Moving past an end of the list by key beeps; a derived list may override this.
void WYNListBoxCtrl::OverShoot() { SysBeep(0); }

// The modifier state is read at the event (mouse flags) or from the keyboard itself, never
// from remembered key events, which miss a Shift released while another control had focus.
bool WYNListBoxCtrl::ShiftHeld(UINT flags) const { return (flags & 4) || GetAsyncKeyState(16) < 0; }
bool WYNListBoxCtrl::ControlHeld(UINT flags) const { return (flags & 8) || GetAsyncKeyState(17) < 0; }

namespace {
template <class Bar>
bool Takes(const Bar* bar, const WYNPoint& p, const WYNRect& rect)
{
    // A visible bar takes a pointer event when its pointer-inside flag is set or p lies in its
    // rect, so a drag keeps going to the bar after the pointer leaves it.
    return bar && bar->IsVisible() && (bar->m_bPointerInside || rect.PtInRect(p));
}
}  // namespace

WYNBaseScrollCtrl* WYNListBoxCtrl::ScrollBarAt(const WYNPoint& p) const
{
    // The vertical bar is tested first, so it wins where both bars would take p.
    if (Takes(m_pVScroll, p, GetVScrollRect()))
        return m_pVScroll;
    if (Takes(m_pHScroll, p, GetHScrollRect()))
        return m_pHScroll;
    return nullptr;
}

bool WYNListBoxCtrl::PressScrollBar(UINT flags, const WYNPoint& p, int& answer)
{
    WYNBaseScrollCtrl* bar = ScrollBarAt(p);
    if (!bar)
        return false;
    // The focus is read before the press, since the press can change it.
    const bool hadFocus = HasFocus();
    answer = bar->OnLButtonDown(flags, p);
    if (!hadFocus)
        RepaintAllLines();
    MarkForRedraw();
    return true;
}

int WYNListBoxCtrl::OnLButtonDown(UINT flags, const WYNPoint& p)
{
    int answer = 0;
    if (PressScrollBar(flags, p, answer))
        return answer;
    if (!HasFocus())
        SetFocus();
    // The line under the pointer gets the press first, with x moved by the horizontal scroll into
    // line coordinates; any answer but 1 means the line took it.
    const int i = ItemFromPoint(p);
    if (IsItemValid(i) && m_aLines[size_t(i)]->OnLButtonDown(flags, WYNPoint(p.x + m_nFirstTextPixel, p.y)) != 1)
        return 0;
    m_bShiftKeyDown = ShiftHeld(flags);
    m_bControlKeyDown = ControlHeld(flags);
    // The caret stays put when the list does not handle selection, when an empty-space press keeps
    // the selection, or when a modifier is held in a multiple-selection list, where the caret is
    // the anchor of a Shift range.
    if (m_bHandlesSelection && !((m_nFlags & kKeepOnEmptyClick) && i == -1) &&
        !(IsMultipleSelection() && (m_bShiftKeyDown || m_bControlKeyDown)))
        m_nCaretItem = i;
    m_bClickPending = 1;
    m_bButtonDown = 1;
    MarkForRedraw();
    // The answer is 1 when the list leaves selection to others.
    return m_bHandlesSelection ? 0 : 1;
}

int WYNListBoxCtrl::OnLButtonUp(UINT flags, const WYNPoint& p)
{
    ReleaseCapture();
    m_bButtonDown = 0;
    if (WYNBaseScrollCtrl* bar = ScrollBarAt(p)) {
        const int answer = bar->OnLButtonUp(flags, p);
        MarkForRedraw();
        return answer;
    }
    const int i = ItemFromPoint(p);
    if (IsItemValid(i) && m_aLines[size_t(i)]->OnLButtonUp(flags, WYNPoint(p.x + m_nFirstTextPixel, p.y)) != 1)
        return 0;
    // A release with no matching press on the list changes no selection.
    if (!m_bClickPending)
        return 0;
    m_bClickPending = 0;
    if (!m_bHandlesSelection || ((m_nFlags & kKeepOnEmptyClick) && i == -1)) {
        MarkForRedraw();
        return 0;
    }
    m_bShiftKeyDown = ShiftHeld(flags);
    m_bControlKeyDown = ControlHeld(flags);
    if (!IsMultipleSelection()) {
        SetUserSelection(i, true);
    } else {
        // A plain click clears a multiple selection first, so the toggle below selects just one
        // line; Control toggles a line, and Shift selects from the anchor caret to the line.
        if (!m_bControlKeyDown && !m_bShiftKeyDown && GetSelCount() > 0)
            SetSel(-1, false);
        if (m_bShiftKeyDown && m_nCaretItem != -1 && i != -1) {
            SelItemRange(m_nCaretItem, i, true);
            m_nCaretItem = i;
        } else if (i != -1) {
            SetUserSelection(i, !IsSelectedIndex(i));
        }
    }
    MarkForRedraw();
    return 0;
}

int WYNListBoxCtrl::OnLButtonDblClk(UINT flags, const WYNPoint& p)
{
    // Double-clicks test the bars' own rects only, not their pointer-inside flags.
    for (WYNBaseScrollCtrl* bar : {static_cast<WYNBaseScrollCtrl*>(m_pVScroll), static_cast<WYNBaseScrollCtrl*>(m_pHScroll)}) {
        if (bar && bar->IsVisible() && bar->GetControlRect().PtInRect(p)) {
            const int answer = bar->OnLButtonDblClk(flags, p);
            MarkForRedraw();
            return answer;
        }
    }
    WYNListBoxLine* line = GetLineFromPoint(p);
    // The answer is 1 when no line is under the pointer.
    return line ? line->OnLButtonDblClk(flags, WYNPoint(p.x + m_nFirstTextPixel, p.y)) : 1;
}

int WYNListBoxCtrl::OnRButtonDown(UINT flags, const WYNPoint& p)
{
    WYNListBoxLine* line = GetLineFromPoint(p);
    return line ? line->OnRButtonDown(flags, WYNPoint(p.x + m_nFirstTextPixel, p.y)) : 1;
}

int WYNListBoxCtrl::OnRButtonUp(UINT flags, const WYNPoint& p)
{
    WYNListBoxLine* line = GetLineFromPoint(p);
    return line ? line->OnRButtonUp(flags, WYNPoint(p.x + m_nFirstTextPixel, p.y)) : 1;
}

int WYNListBoxCtrl::OnMouseMove(UINT flags, const WYNPoint& p)
{
    const WYNRect vr = GetVScrollRect(), hr = GetHScrollRect();
    WYNBaseScrollCtrl* bar = nullptr;
    bool stillInside = false;
    if (Takes(m_pVScroll, p, vr)) {
        bar = m_pVScroll;
    } else if (Takes(m_pHScroll, p, hr)) {
        bar = m_pHScroll;
    }
    if (bar) {
        // No line is hot while the pointer is over a bar.
        m_nHotItem = -1;
        const int answer = bar->OnMouseMove(flags, p);
        stillInside = bar == m_pVScroll ? m_pVScroll->m_bPointerInside != 0 : m_pHScroll->m_bPointerInside != 0;
        if (stillInside && !bar->GetControlRect().PtInRect(p))
            SetCapture();  // a grab drag goes on outside the bar
        MarkForRedraw();
        return answer;
    }
    m_nHotItem = ItemFromPoint(p);
    // With bit 0 of flags set, the caret follows the pointer across lines.
    if (flags & 1)
        m_nCaretItem = m_nHotItem;
    if (IsItemValid(m_nHotItem))
        m_aLines[size_t(m_nHotItem)]->OnMouseMove(flags, p);
    MarkForRedraw();
    return 0;
}

int WYNListBoxCtrl::OnMouseWheel(UINT flags, short delta, const WYNPoint& p)
{
    if (!m_pVScroll || !m_pVScroll->IsVisible())
        return 0;
    if (delta == 0)
        return 1;
    if (IsItemValid(m_nHotItem))
        m_aLines[size_t(m_nHotItem)]->OnMouseWheel(flags, delta, p);
    SetTopIndex(delta > 0 ? std::max(FirstVisibleItem() - 1, 0) : FirstVisibleItem() + 1);
    Notify(eMsgTracking, nullptr);
    return 0;
}

void WYNListBoxCtrl::OnTimer()
{
    // Timer ticks go to the bar holding the pointer, the vertical bar first.
    if (m_pVScroll && m_pVScroll->m_bPointerInside)
        m_pVScroll->OnTimer();
    else if (m_pHScroll && m_pHScroll->m_bPointerInside)
        m_pHScroll->OnTimer();
}

// Selecting a line by key: in a multiple-selection list without Shift the line becomes the
// only selected one.
void WYNListBoxCtrl::SelectByKey(int n)
{
    if (!IsMultipleSelection()) {
        SetCurSel(n);
        return;
    }
    SetSel(-1, false);
    SetUserSelection(n, true);
}

int WYNListBoxCtrl::OnKeyDown(UINT key, UINT repeat, UINT flags)
{
    if (!m_bHandlesSelection)
        return 1;
    // The caret line gets the key first; an answer of 0 means it used the key.
    if (IsItemValid(m_nCaretItem) && m_aLines[size_t(m_nCaretItem)]->OnKeyDown(key, repeat, flags) == 0)
        return 0;
    // Keys 16 and 17 only set the remembered modifier flags.
    if (key == 16 || key == 17) {
        (key == 16 ? m_bShiftKeyDown : m_bControlKeyDown) = 1;
        return 0;
    }
    m_bShiftKeyDown = ShiftHeld(0);
    m_bControlKeyDown = ControlHeld(0);
    // d is at least 1, so a page moves at least one line. t is the keyboard's top line; it
    // persists between keys and the view follows it.
    const int N = GetCount(), d = std::max(GetDisplayedItems(), 1), c = m_nCaretItem;
    int& t = m_nKeyboardTopItem;
    const bool multi = IsMultipleSelection();
    const bool shiftRange = multi && m_bShiftKeyDown;
    // Page Up, Page Down, End and Home with Shift in a multiple-selection list: a range from
    // the caret, or, onto a selected line, the run shrinks back to it.
    auto rangeTo = [&](int n) {
        const bool wasSelected = IsSelectedIndex(n);
        SetSel(-1, false);
        if (!wasSelected) {
            SelItemRange(c, n, true);
        } else {
            SetSel(n, true);
            SelItemRange(c, n < c ? n + 1 : n - 1, false);
        }
    };
    // A range is used only in a multiple-selection list with Shift held and a caret present.
    auto select = [&](int n) { (shiftRange && c != -1) ? rangeTo(n) : SelectByKey(n); };
    switch (key) {
    case 3:
        // A caret of -1 passes this test. Example: c=25, d=10 gives a new caret and top of 15, and
        // c=-1 gives 0.
        if (c <= 0 && c != -1) {
            OverShoot();
            break;
        }
        t = std::max(c - d, 0);
        select(std::max(c - d, 0));
        break;
    case 4: {
        if (c == N - 1) {
            OverShoot();
            break;
        }
        // Example: N=30, d=10, c=5 gives n=15 and t=6; in a multiple-selection list a t of 19 or
        // more becomes 20.
        const int n = std::min(c + d, N - 1);
        t = c + 1;
        if (multi && t >= N - d - 1)
            t = N - d;
        select(n);
        break;
    }
    case 5:
        if (c == N - 1) {
            OverShoot();
            break;
        }
        // Example: N=30, d=10 puts the top at 20 and the caret on 29.
        t = N - d;
        select(N - 1);
        break;
    case 6:
        if (c == 0) {
            OverShoot();
            break;
        }
        t = 0;
        select(0);
        if (shiftRange)
            m_nCaretItem = 0;
        break;
    case 10:
        // With no caret, the last line is selected and the view goes to the end.
        if (c == -1) {
            t = N - d;
            multi ? (void)SetUserSelection(N - 1, true) : (void)SetCurSel(N - 1);
        } else if (c == 0) {
            OverShoot();
        } else if (shiftRange) {
            const int n = c - 1;
            // An unselected line above is added to the run; if it is already selected, the current
            // line is dropped, which shrinks the run. Either way the caret moves up, and the top
            // follows it above the view.
            if (!IsSelectedIndex(n)) {
                if (n < t)
                    --t;
                SetUserSelection(n, true);
            } else {
                if (c < t)
                    --t;
                SetUserSelection(c, false);
            }
            m_nCaretItem = n;
        } else {
            const int n = c - 1;
            if (n < t)
                --t;
            SelectByKey(n);
        }
        break;
    case 12:
        // With no caret, the first line is selected and the view goes to the top.
        if (c == -1) {
            t = 0;
            multi ? (void)SetUserSelection(0, true) : (void)SetCurSel(0);
        } else if (c == N - 1) {
            OverShoot();
        } else if (shiftRange) {
            const int n = c + 1;
            if (!IsSelectedIndex(n)) {
                // n past t+d-1 lies below the last shown line: with t=0 and d=10, n=10 makes t=1.
                if (n > t + d - 1)
                    ++t;
                SetUserSelection(n, true);
            } else {
                if (n > t + d)
                    ++t;
                SetUserSelection(c, false);
            }
            m_nCaretItem = n;
        } else {
            const int n = c + 1;
            if (t + d - 1 < n)
                ++t;
            SelectByKey(n);
        }
        break;
    case 7:
        // The view scrolls 8 pixels toward the left edge, stopping at 0; returning here skips the
        // vertical follow below.
        if (m_nFirstTextPixel < 1) {
            OverShoot();
            return 0;
        }
        m_nFirstTextPixel = std::max(m_nFirstTextPixel - 8, 0);
        if (m_pHScroll)
            m_pHScroll->SetPosition(float(m_nFirstTextPixel), true);
        RepaintAllLines();
        MarkForRedraw();
        return 0;
    case 11: {
        const int limit = m_nMaxItemWidth - GetListRect().Width();
        if (limit <= m_nFirstTextPixel) {
            OverShoot();
            return 0;
        }
        m_nFirstTextPixel = std::min(m_nFirstTextPixel + 8, limit);
        if (m_pHScroll)
            m_pHScroll->SetPosition(float(m_nFirstTextPixel), true);
        RepaintAllLines();
        MarkForRedraw();
        return 0;
    }
    case 32:
        // Only a single-selection list acts, selecting the caret line with a notice; the key
        // counts as used either way.
        if (!multi) {
            SetCurSel(m_nCaretItem);
            RepaintAllLines();
            MarkForRedraw();
        }
        return 0;
    // Other keys answer 1: not handled.
    default: return 1;
    }
    // A vertical key: the view follows the keyboard's top line.
    if (m_pVScroll)
        m_pVScroll->SetPosition(float(ContentTop(t)), true);
    // Several lines may have changed their look, so all of them repaint.
    RepaintAllLines();
    MarkForRedraw();
    return 0;
}

int WYNListBoxCtrl::OnKeyUp(UINT key, UINT repeat, UINT flags)
{
    // The caret line gets the key release first.
    if (IsItemValid(m_nCaretItem) && m_aLines[size_t(m_nCaretItem)]->OnKeyUp(key, repeat, flags) == 0)
        return 0;
    if (key == 16) {
        m_bShiftKeyDown = 0;
        return 0;
    }
    if (key == 17) {
        m_bControlKeyDown = 0;
        return 0;
    }
    // Other keys answer 1.
    return 1;
}
