// The list box's geometry, its own scroll bars, pixel scrolling and incremental painting.
#include "WYNDialog.h"
#include "WYNListBoxCtrl.h"
#include "WYNTrueColorDC.h"

#include <algorithm>

namespace {
// Line backgrounds: kFocusedBack and kUnfocusedBack fill the list depending on focus, and
// kSelectedBack marks selected lines (see SetColors, DrawItemBox and DrawSelectedItemBox).
const CLR kFocusedBack(250, 250, 255), kUnfocusedBack(242, 243, 250), kSelectedBack(212, 215, 230);
// kDarkText is used for the caret, hot and selected lines. WYNListBoxLine::PaintCheckBox compares
// against the same values written out literally, so changing kDarkText here also turns off the
// check box hover look.
const CLR kText(90, 95, 125), kDarkText(45, 47, 62), kDisabledText(181, 183, 200);
}  // namespace

// ---- The list's own bars ----

WYNListBoxCtrl::TListBoxVScroll::TListBoxVScroll(WYNListBoxCtrl* owner, const WYNRect& rect)
    : WYNVScrollBarCtrl(owner->GetParentDialog(), owner->GetControlID(), rect, nullptr, 0), m_pOwner(owner)
{
}

// Clicking the bar gives focus to the list, not to the bar.
void WYNListBoxCtrl::TListBoxVScroll::SetFocus() { m_pOwner->SetFocus(); }

int WYNListBoxCtrl::TListBoxVScroll::SetPosition(float value, bool clamp)
{
    // The list scrolls first, and ScrollTo clamps the offset. ScrollTo then moves the thumb
    // through the qualified base call, which avoids coming back into this override.
    m_pOwner->ScrollTo(WYNPoint(m_pOwner->Offset().x, int(value)));
    return WYNVScrollBarCtrl::SetPosition(value, clamp);
}

int WYNListBoxCtrl::TListBoxVScroll::OnMouseMove(UINT, const WYNPoint& p)
{
    if (m_bTracking) {
        // While dragging, moving the pointer more than 20 px to the left of the bar snaps the
        // thumb back to where the press started.
        const float value = p.x > m_rect.left - 20 ? GetPositionFromPoint(p) : m_fPressPosition;
        SetPosition(value, true);
        Notify(eMsgTracking, nullptr);
        return 0;
    }
    // The first move only marks the pointer as inside. A later move outside the rect clears both
    // inside and hovering.
    if (!m_bPointerInside)
        m_bPointerInside = 1;
    else if (!m_rect.PtInRect(p))
        m_bPointerInside = m_bHovering = 0;
    WYNRect bar;
    GetBarRect(&bar);
    // An arrow is hot when the pointer is inside the bar and above the thumb (near) or below it
    // (far).
    m_bNearArrowHot = m_bPointerInside && p.y < bar.top;
    m_bFarArrowHot = m_bPointerInside && p.y >= bar.bottom;
    MarkForFullRedraw();
    return 0;
}

WYNListBoxCtrl::TListBoxHScroll::TListBoxHScroll(WYNListBoxCtrl* owner, const WYNRect& rect)
    : WYNHScrollBarCtrl(owner->GetParentDialog(), owner->GetControlID(), rect, nullptr, 0), m_pOwner(owner)
{
}

void WYNListBoxCtrl::TListBoxHScroll::SetFocus() { m_pOwner->SetFocus(); }

int WYNListBoxCtrl::TListBoxHScroll::SetPosition(float value, bool clamp)
{
    // The float is rounded to the nearest pixel, so 7.6 becomes 8. If the list reports -1, the
    // thumb stays where it is.
    if (m_pOwner->SetFirstTextPixel(int(value + 0.5f)) == -1)
        return 0;
    return WYNHScrollBarCtrl::SetPosition(value, clamp);
}

int WYNListBoxCtrl::TListBoxHScroll::OnMouseMove(UINT flags, const WYNPoint& p)
{
    if (m_bTracking) {
        // Unlike the vertical bar, the drag snaps back when the pointer goes more than 20 px below
        // the bar.
        const float value = p.y < m_rect.bottom + 20 ? GetPositionFromPoint(p) : m_fPressPosition;
        SetPosition(value, true);
        Notify(eMsgTracking, nullptr);
        return 0;
    }
    (void)flags;
    if (!m_bPointerInside)
        m_bPointerInside = 1;
    else if (!m_rect.PtInRect(p))
        m_bPointerInside = m_bHovering = 0;
    WYNRect bar;
    GetBarRect(&bar);
    m_bNearArrowHot = m_bPointerInside && p.x < bar.left;
    m_bFarArrowHot = m_bPointerInside && p.x >= bar.right;
    MarkForFullRedraw();
    return 0;
}

// Creates the bars lazily, hidden and at position 0. PaintFullControl calls this on every full
// paint, and the null checks keep it from creating a second pair.
void WYNListBoxCtrl::CreateScrollBars()
{
    if (!m_pHScroll) {
        m_pHScroll = new TListBoxHScroll(this, GetHScrollRect());
        m_pHScroll->WYNControl::Show(false);
        m_pHScroll->SetPosition(0, true);
        // One arrow click scrolls 8 px sideways, while a vertical click scrolls one item height.
        m_pHScroll->SetLineMagnitude(8);
    }
    if (!m_pVScroll) {
        m_pVScroll = new TListBoxVScroll(this, GetVScrollRect());
        m_pVScroll->WYNControl::Show(false);
        m_pVScroll->SetPosition(0, true);
        m_pVScroll->SetLineMagnitude(float(m_nItemHeight));
    }
    AdjustScrollBars();
}

void WYNListBoxCtrl::AdjustScrollBars()
{
    // Nothing is laid out while the list is hidden or before CreateScrollBars has run.
    if (!m_bVisible || !m_pVScroll || !m_pHScroll)
        return;
    const WYNRect r = GetListRect();
    const int total = TotalHeight();
    // For example, a list 100 px high with lines totalling 250 px shows the bar with range 0..150
    // and a page of 100.
    const bool needV = r.Height() < total;
    m_pVScroll->WYNControl::Show(needV);
    if (needV) {
        // The range ends where ScrollTo stops, so the bar reaches the last line.
        m_pVScroll->SetRange(0, float(total - r.Height()));
        m_pVScroll->SetPageMagnitude(float(r.Height()));
    } else if (m_pVScroll->GetPosition() != 0) {
        m_pVScroll->SetPosition(0, true);
    }
    const int widest = m_nMaxItemWidth;  // kept by every change of the lines
    const bool needH = r.Width() < widest;
    m_pHScroll->WYNControl::Show(needH);
    if (needH) {
        m_pHScroll->SetRange(0, float(widest - r.Width()));
        m_pHScroll->SetPageMagnitude(float(r.Width()));
    } else if (m_pHScroll->GetPosition() != 0 || m_nFirstTextPixel != 0) {
        m_pHScroll->SetPosition(0, true);
    }
    // The bar rects depend on GetListRect, which depends on the visibility just set, so they must
    // be computed after the Show calls.
    const WYNRect vr = GetVScrollRect(), hr = GetHScrollRect();
    if (!(m_pVScroll->GetControlRect() == vr))
        m_pVScroll->SetControlPos(vr.left, vr.top, vr.Width(), vr.Height(), kNoErase);
    if (!(m_pHScroll->GetControlRect() == hr))
        m_pHScroll->SetControlPos(hr.left, hr.top, hr.Width(), hr.Height(), kNoErase);
}

// ---- Geometry ----

WYNRect WYNListBoxCtrl::GetListRect() const
{
    // The insets of 2 px at the top and left and 1 px at the bottom and right leave room for the
    // recessed frame. Each visible bar takes 14 px.
    WYNRect r(m_rect.left + 2, m_rect.top + 2, m_rect.right - 1, m_rect.bottom - 1);
    if (m_pVScroll && m_pVScroll->IsVisible())
        r.right -= 14;
    if (m_pHScroll && m_pHScroll->IsVisible())
        r.bottom -= 14;
    return r;
}

WYNRect WYNListBoxCtrl::GetVScrollRect() const
{
    const WYNRect r = GetListRect();
    return WYNRect(r.right, r.top, r.right + 14, r.bottom);
}

WYNRect WYNListBoxCtrl::GetHScrollRect() const
{
    const WYNRect r = GetListRect();
    // The horizontal bar starts 1 px above the list's bottom edge.
    return WYNRect(r.left, r.bottom - 1, r.right, r.bottom + 14);
}

// When the lines are wider than the view, the width grows by the horizontal shift: a 200 px view
// shifted by 30 gives 230. The offscreen line buffers are this wide.
WYNRect WYNListBoxCtrl::GetUnrolledListRect() const
{
    WYNRect r = GetListRect();
    if (m_nMaxItemWidth > r.Width())
        r.right = r.left + m_nFirstTextPixel + r.Width();
    return r;
}

WYNRect WYNListBoxCtrl::GetItemRect() const { return WYNRect(0, 0, GetUnrolledListRect().Width(), m_nItemHeight); }

// Cuts the height down to whole lines: a 105 px rect with 20 px items becomes 100. If no line fits
// it becomes 2 px. fromTop keeps the top edge, otherwise the bottom edge is kept.
void WYNListBoxCtrl::RoundRcList(WYNRect* rect, bool fromTop) const
{
    const int k = m_nItemHeight > 0 ? rect->Height() / m_nItemHeight : 0;
    const int height = k > 0 ? k * m_nItemHeight : 2;
    if (fromTop)
        rect->bottom = rect->top + height;
    else
        rect->top = rect->bottom - height;
}

void WYNListBoxCtrl::SetListRect(WYNRect rect, bool resize)
{
    // Reverses the GetListRect insets, so the caller gives the area the lines should fill. With
    // resize the position is kept and only the size changes.
    rect = WYNRect(rect.left - 2, rect.top - 2, rect.right + 1, rect.bottom + 1);
    if (resize)
        SetControlPos(0, 0, rect.Width() - 2, rect.Height(), kKeepPosition | kNoErase);
    AdjustScrollBars();
}

int WYNListBoxCtrl::TotalHeight() const
{
    // A negative value marks the cached total as stale. Any change to the lines or their heights
    // must reset it, or the scroll range and clamping will use old numbers.
    if (m_nTotalHeight < 0) {
        int total = 0;
        for (const WYNListBoxLine* line : m_aLines)
            total += line->Height();
        m_nTotalHeight = total;
    }
    return m_nTotalHeight;
}

int WYNListBoxCtrl::GetItemTop(int index) const
{
    const WYNListBoxLine* line = GetLine(index);
    // Origin is already relative to the scroll offset, and an invalid index gives 0.
    return line ? line->Origin().y : 0;
}

int WYNListBoxCtrl::ComputeMaxItemWidth()
{
    int widest = 0;
    for (const WYNListBoxLine* line : m_aLines)
        widest = std::max(widest, line->GetItemWidth());
    // Stores the widest line as well as returning it, because AdjustScrollBars and the horizontal
    // clamps read m_nMaxItemWidth directly.
    return m_nMaxItemWidth = widest;
}

// Returns the last line that is at least partly in view, or -1 when the list is empty. endsAbove
// becomes 0 only when every line was walked and the last one reaches the bottom edge or goes past
// it.
int WYNListBoxCtrl::LastVisibleItem(int* endsAbove) const
{
    const WYNRect r = GetListRect();
    if (m_aLines.empty()) {
        if (endsAbove)
            *endsAbove = 1;
        return -1;
    }
    // Start from the first visible line: the walk stays proportional to the view.
    int i = std::min(m_nFirstVisibleItem, GetCount() - 1);
    int y = r.top - m_nFirstVisibleHidden;
    for (; i < GetCount(); ++i) {
        if (y >= r.bottom) {
            if (endsAbove)
                *endsAbove = 1;
            // Line i starts at or below the bottom, so the previous line is the last one that
            // shows.
            return i > 0 ? i - 1 : 0;
        }
        y += m_aLines[size_t(i)]->Height();
    }
    if (endsAbove)
        *endsAbove = y < r.bottom;
    return GetCount() - 1;
}

int WYNListBoxCtrl::GetDisplayedItems() const { return LastVisibleItem() - FirstVisibleItem() + 1; }

int WYNListBoxCtrl::ItemFromPoint(const WYNPoint& p) const
{
    const WYNRect r = GetListRect();
    // The test allows 2 px on each side so that clicks on the frame still count, but the vertical
    // test is strict.
    if (p.x < r.left - 2 || p.x >= r.right + 2 || p.y < r.top || p.y >= r.bottom)
        return -1;
    int y = r.top - m_nFirstVisibleHidden;
    for (int i = m_nFirstVisibleItem; i < GetCount(); ++i) {
        const int h = m_aLines[size_t(i)]->Height();
        if (p.y >= y && p.y < y + h)
            return i;
        y += h;
        // Stops once the walk passes the bottom, so hidden lines further down are never matched.
        if (y > r.bottom)
            break;
    }
    return -1;
}

// True only inside the list rect and below the last line, or in a gap that no line covers.
bool WYNListBoxCtrl::IsOverEmptySpace(const WYNPoint& p) const
{
    const WYNRect r = GetListRect();
    if (p.x < r.left - 2 || p.x >= r.right + 2 || p.y < r.top || p.y >= r.bottom)
        return false;
    return ItemFromPoint(p) == -1;
}

WYNListBoxLine* WYNListBoxCtrl::GetLineFromPoint(const WYNPoint& p) const { return GetLine(ItemFromPoint(p)); }

// ---- Scrolling ----

void WYNListBoxCtrl::ScrollTo(WYNPoint offset)
{
    WYNRect r = GetListRect();
    // The area shifted in the back buffer is the list widened by 4 px on the left (not below 0)
    // and 3 px on the right.
    r.left = std::max(r.left - 4, 0);
    r.right += 3;
    const WYNRect list = GetListRect();
    // Clamps to 0..TotalHeight-height. For total 250 and height 100, a request of 180 becomes 150.
    // If everything fits, the result is 0.
    offset.y = std::max(std::min(offset.y, TotalHeight() - list.Height()), 0);
    if (offset == m_ptScrollOffset)
        return;
    const WYNPoint delta(offset.x - m_ptScrollOffset.x, offset.y - m_ptScrollOffset.y);
    m_ptScrollOffset = offset;
    // Pixels already drawn are moved by delta, so only the uncovered band needs fresh lines.
    if (m_pDialog && m_pDialog->HasBackBuffer()) {
        WYNTrueColorDC back(m_pDialog);
        back.ScrollArea(delta, r);
        m_pDialog->InvalidateRect(&r);
    }
    // The uncovered band: its lines are the only ones the next paint must draw.
    WYNRect band = list;
    // With list.top 10 and list.bottom 110, scrolling down by 30 gives the band 80..110 and
    // scrolling up by 30 gives 10..40. A jump larger than the view is clamped to the whole list,
    // and a purely horizontal change gives an empty band.
    if (delta.y > 0)
        band.top = std::max(list.bottom - delta.y, list.top);
    else if (delta.y < 0)
        band.bottom = std::min(list.top - delta.y, list.bottom);
    else
        band.bottom = band.top;
    // Walk from the old first visible line, so that the work follows the distance scrolled
    // and the lines in view, not the length of the list.
    const int n = GetCount();
    int i = std::min(m_nFirstVisibleItem, std::max(n - 1, 0));
    int top = (m_ptScrollOffset.y - delta.y) - m_nFirstVisibleHidden;  // content top of line i
    // Walks back until line i starts at or above the new offset, then forward until it ends below
    // it. Line i is then the new first visible line.
    while (i > 0 && top > offset.y)
        top -= m_aLines[size_t(--i)]->Height();
    while (i < n - 1 && top + m_aLines[size_t(i)]->Height() <= offset.y)
        top += m_aLines[size_t(i++)]->Height();
    m_nFirstVisibleItem = n ? i : 0;
    // The number of pixels of the first line hidden above the list top.
    m_nFirstVisibleHidden = n ? offset.y - top : 0;
    // y is the screen top of line i. Only lines overlapping the band are queued for PaintControl.
    for (int y = list.top - offset.y + top; i < n && y < list.bottom; ++i) {
        const int h = m_aLines[size_t(i)]->Height();
        if (y < band.bottom && y + h > band.top)
            m_aLinesToRepaint.push_back(i);
        y += h;
    }
    // The qualified base call moves only the thumb. The override would call ScrollTo again.
    if (m_pVScroll && m_pVScroll->GetPosition() != float(offset.y))
        m_pVScroll->WYNVScrollBarCtrl::SetPosition(float(offset.y), true);
    AdjustScrollBars();
    MarkForRedraw();
}

void WYNListBoxCtrl::SetTopIndex(int index)
{
    if (m_aLines.empty())
        return;
    index = std::max(0, std::min(index, GetCount() - 1));
    int y = ContentTop(index);
    const int total = TotalHeight(), height = GetListRect().Height();
    // Scrolls so the line is at the top, or as far as the clamp allows: with total 250 and view
    // 100, a line at 200 gives offset 150.
    y = total > height ? std::min(y, total - height) : 0;
    ScrollTo(WYNPoint(m_ptScrollOffset.x, y));
}

void WYNListBoxCtrl::MakeItemVisible(int index)
{
    // A line that is only partly shown at either edge also counts as visible and does not scroll.
    if (!IsItemValid(index) || (index >= FirstVisibleItem() && index <= LastVisibleItem()))
        return;
    // Scrolling goes through the bar's override, so the list and the thumb move together. Without
    // a vertical bar nothing happens.
    if (m_pVScroll)
        m_pVScroll->SetPosition(float(ContentTop(index)), true);
}

// Stores the value, lets VerifyHScrollBarValues clamp it, and returns the clamped value to the
// horizontal bar.
int WYNListBoxCtrl::SetFirstTextPixel(int pixels)
{
    const int before = m_nFirstTextPixel;
    m_nFirstTextPixel = pixels;
    VerifyHScrollBarValues();
    if (m_nFirstTextPixel != before)
        MarkForRedraw();
    return m_nFirstTextPixel;
}

bool WYNListBoxCtrl::VerifyHScrollBarValues()
{
    // Zero is left alone. Any other value is limited to 0..m_nMaxItemWidth-width+2.
    if (m_nFirstTextPixel != 0) {
        m_nFirstTextPixel = std::max(m_nFirstTextPixel, 0);
        m_nFirstTextPixel = std::min(m_nFirstTextPixel, m_nMaxItemWidth - GetListRect().Width() + 2);
    }
    return true;
}

bool WYNListBoxCtrl::VerifyVScrollBarValues(int topIndex)
{
    // last is the top index that fills the view with the final lines. A top index past it (other
    // than 0) is pulled back, and a negative one goes to 0.
    const int last = GetCount() - GetDisplayedItems();
    if (topIndex > last && topIndex != 0)
        SetTopIndex(last);
    else if (topIndex < 0)
        SetTopIndex(0);
    return true;
}

// ---- Layout, visibility, focus ----

void WYNListBoxCtrl::SetControlPos(int x, int y, int width, int height, int flags)
{
    // All lines are queued before the move, and ScrollTo then clamps the offset again for the new
    // height.
    RepaintAllLines();
    WYNControl::SetControlPos(x, y, width, height, flags);
    ScrollTo(m_ptScrollOffset);
    AdjustScrollBars();
}

void WYNListBoxCtrl::Show(bool show)
{
    if (!show) {
        // Base Show is called directly, so hiding a bar runs none of the list's own Show logic.
        if (m_pVScroll)
            m_pVScroll->WYNControl::Show(false);
        if (m_pHScroll)
            m_pHScroll->WYNControl::Show(false);
        WYNControl::Show(false);
        return;
    }
    const int displayed = GetDisplayedItems();
    if (GetCount() > displayed) {
        if (GetCount() - m_nFirstVisibleItem < displayed)
            SetTopIndex(GetCount() - displayed);
    } else {
        SetTopIndex(0);
    }
    const int width = GetListRect().Width();
    // Keeps the horizontal shift within the overflow width, or 0 when nothing overflows.
    m_nFirstTextPixel = m_nMaxItemWidth > width ? std::min(m_nFirstTextPixel, m_nMaxItemWidth - width) : 0;
    RepaintAllLines();
    WYNControl::Show(true);
    AdjustScrollBars();
}

void WYNListBoxCtrl::SetFocus()
{
    WYNControl::SetFocus();
    // Focus changes the background of every line, so all of them are queued.
    RepaintAllLines();
    MarkForRedraw();
}

void WYNListBoxCtrl::LoseFocus(bool advance)
{
    RepaintAllLines();
    MarkForRedraw();
    WYNControl::LoseFocus(advance);
}

void WYNListBoxCtrl::OnKillFocus()
{
    RepaintAllLines();
    MarkForRedraw();
    WYNControl::OnKillFocus();
}

WYNRedrawState WYNListBoxCtrl::ShouldRedraw() const
{
    // The list's own state comes first. Otherwise a bar that needs more than an erase makes the
    // list report that bar's state, so PaintControl runs and repaints it.
    const WYNRedrawState own = WYNControl::ShouldRedraw();
    if (own != kRedrawClean)
        return own;
    for (const WYNControl* bar : {static_cast<const WYNControl*>(m_pVScroll), static_cast<const WYNControl*>(m_pHScroll)})
        if (bar && bar->ShouldRedraw() != kRedrawClean && bar->ShouldRedraw() != kRedrawErase)
            return bar->ShouldRedraw();
    return kRedrawClean;
}

void WYNListBoxCtrl::MarkForRedraw()
{
    WYNControl::MarkForRedraw();
    if (m_pVScroll && m_pVScroll->IsVisible())
        m_pVScroll->MarkForRedraw();
    if (m_pHScroll && m_pHScroll->IsVisible())
        m_pHScroll->MarkForRedraw();
}

// ---- Painting ----

void WYNListBoxCtrl::PaintFullControl(WYNTrueColorDC* dc)
{
    // A full paint queues every line and erases the background before drawing the frame.
    // PaintControl then draws every visible line.
    if (IsOutsideDialog(dc) || !m_pDialog)
        return;
    CreateScrollBars();
    RepaintAllLines();
    MarkForRedraw();
    m_pDialog->EraseBackground(dc, &m_rect);
    dc->DrawRecessedFrame(m_rect);
    PaintControl(dc);
}

void WYNListBoxCtrl::DrawItemBox(WYNTrueColorDC* dc)
{
    // Same insets as GetListRect but without bar space, so it also covers the area behind the
    // bars.
    WYNRect box(m_rect.left + 2, m_rect.top + 2, m_rect.right - 1, m_rect.bottom - 1);
    dc->FillRect(&box, HasFocus() ? kFocusedBack : kUnfocusedBack);
    if (m_pDialog)
        m_pDialog->InvalidateRect(&box);
}

void WYNListBoxCtrl::DrawSelectedItemBox(WYNTrueColorDC* dc)
{
    // A strip one item high at the top, showing the selected text.
    const WYNRect box(m_rect.left + 2, m_rect.top + 2, m_rect.right - 3, m_rect.top + 2 + m_nItemHeight);
    dc->FillRect(&box, HasFocus() ? kFocusedBack : kUnfocusedBack);
    DrawSelectedItem(dc, &box);
    if (m_pDialog)
        m_pDialog->InvalidateRect(&box);
}

void WYNListBoxCtrl::DrawSelectedItem(WYNTrueColorDC* dc, const WYNRect* rect)
{
    // In multiple selection, "; " follows each text, including the last one.
    WYNString joined;
    for (int index : m_aSelection) {
        const WYNListBoxLine* line = GetLine(index);
        if (!line)
            continue;
        joined += line->m_sText;
        if (IsMultipleSelection())
            joined += u"; ";
    }
    // The joined text replaces the control's text before it is drawn.
    SetText(joined);
    dc->TextOut(m_pFont, rect, m_sText, m_nStyle, CLR(0, 0, 0), 0.7f);
}

void WYNListBoxCtrl::SetColors(int index, CLR* text, CLR* background) const
{
    // Being disabled overrides both colors. Otherwise, the caret, hot or selected state picks the
    // dark text.
    const bool selected = IsSelectedIndex(index);
    *background = selected ? kSelectedBack : (HasFocus() ? kFocusedBack : kUnfocusedBack);
    if (!m_bEnabled) {
        *text = kDisabledText;
        *background = kUnfocusedBack;
    } else if (index == m_nCaretItem || index == m_nHotItem || selected) {
        *text = kDarkText;
    } else {
        *text = kText;
    }
}

void WYNListBoxCtrl::PaintControl(WYNTrueColorDC* dc)
{
    if (IsOutsideDialog(dc))
        return;
    const bool sameLayout = m_nPaintedLineCount == GetCount() && m_nPaintedFirstTextPixel == m_nFirstTextPixel;
    // If nothing has changed since the last paint, only the bars may need drawing.
    if (sameLayout && m_nPaintedHotItem == m_nHotItem && m_nPaintedCaretItem == m_nCaretItem &&
        m_aPaintedSelection == m_aSelection && m_aLinesToRepaint.empty()) {
        PaintBars(dc);
        return;
    }
    if (!m_pVScroll || !m_pHScroll)
        return;
    // A change in line count or horizontal shift clears the box and redraws every visible line.
    if (!sameLayout)
        DrawItemBox(dc);
    if (m_nRedraw == kRedrawChanged || m_nRedraw == kRedrawFull || m_nRedraw == kRedrawNever) {
        auto changed = [&](int i) {
            return LineStateChanged(i) ||
                   std::find(m_aLinesToRepaint.begin(), m_aLinesToRepaint.end(), i) != m_aLinesToRepaint.end();
        };
        // Only the lines in view can be drawn; the walk starts at the first of them.
        const int last = LastVisibleItem();
        // In the same layout, only lines whose state changed or that ScrollTo queued are drawn.
        for (int i = m_nFirstVisibleItem; i <= last && i < GetCount(); ++i)
            if (!sameLayout || changed(i))
                DrawItem(dc, i);
        // The queue is cleared only when lines were actually drawn for one of these redraw states.
        m_aLinesToRepaint.clear();
    }
    WYNControl::PaintControl(dc);
    PaintBars(dc);
    // Saves the state that the next PaintControl and LineStateChanged compare against.
    RememberPainted();
}

void WYNListBoxCtrl::RememberPainted()
{
    m_nPaintedLineCount = GetCount();
    m_nPaintedFirstTextPixel = m_nFirstTextPixel;
    m_aPaintedSelection = m_aSelection;
    m_nPaintedCaretItem = m_nCaretItem;
    m_nPaintedHotItem = m_nHotItem;
    m_ptPaintedScrollOffset = m_ptScrollOffset;
}

bool WYNListBoxCtrl::LineStateChanged(int i) const
{
    // A line needs redrawing when it gains or loses hot, selection or caret status since the last
    // paint.
    if ((m_nPaintedHotItem != m_nHotItem) && (i == m_nPaintedHotItem || i == m_nHotItem))
        return true;
    const bool was = std::find(m_aPaintedSelection.begin(), m_aPaintedSelection.end(), i) != m_aPaintedSelection.end();
    if (was != IsSelectedIndex(i))
        return true;
    return m_nPaintedCaretItem != m_nCaretItem && (i == m_nPaintedCaretItem || i == m_nCaretItem);
}

void WYNListBoxCtrl::PaintBars(WYNTrueColorDC* dc)
{
    for (WYNControl* bar : {static_cast<WYNControl*>(m_pVScroll), static_cast<WYNControl*>(m_pHScroll)}) {
        if (!bar || !bar->IsVisible() || !m_pDialog)
            continue;
        const WYNRedrawState s = bar->GetRedrawStatus();
        // Each bar redraws only for these states, with its background erased first so the thumb
        // leaves no trail.
        if (s == kRedrawChanged || s == kRedrawFull || s == kRedrawNever) {
            const WYNRect r = bar->GetControlRect();
            m_pDialog->EraseBackground(dc, &r);
            bar->PaintControl(dc);
        }
    }
}

int WYNListBoxCtrl::ContentTop(int index) const
{
    // Returns the content y of the top of the line. The index is clamped to 0..count, and count
    // gives TotalHeight.
    index = std::max(0, std::min(index, GetCount()));
    if (index == GetCount())
        return TotalHeight();
    const int anchor = std::min(m_nFirstVisibleItem, GetCount());
    int y = m_ptScrollOffset.y - m_nFirstVisibleHidden;  // content top of the anchor line
    // The walk starts from the first visible line, whose content top is known, unless the index is
    // below half of it. With the anchor at 100 and index 30, it sums 30 lines from 0 instead of
    // walking back 70.
    if (anchor >= GetCount() || index < anchor / 2) {
        y = 0;
        for (int i = 0; i < index; ++i)
            y += m_aLines[size_t(i)]->Height();
        return y;
    }
    for (int i = anchor; i < index; ++i)
        y += m_aLines[size_t(i)]->Height();
    for (int i = index; i < anchor; ++i)
        y -= m_aLines[size_t(i)]->Height();
    return y;
}

int WYNListBoxCtrl::LineTop(int index) const
{
    const WYNRect list = GetListRect();
    // Screen y: relative to the first visible line, so lines above it give values above list.top.
    int y = list.top - m_nFirstVisibleHidden;
    if (index >= m_nFirstVisibleItem) {
        for (int i = m_nFirstVisibleItem; i < index; ++i)
            y += m_aLines[size_t(i)]->Height();
    } else {
        for (int i = index; i < m_nFirstVisibleItem; ++i)
            y -= m_aLines[size_t(i)]->Height();
    }
    return y;
}

void WYNListBoxCtrl::DrawItem(WYNTrueColorDC* dc, int index)
{
    if (!m_bVisible || !IsItemValid(index))
        return;
    const WYNRect list = GetListRect();
    const int height = m_aLines[size_t(index)]->Height();
    const int y = LineTop(index);
    // Lines entirely outside the view are skipped.
    if (y + height < list.top || y >= list.bottom)
        return;
    const WYNRect dst(list.left, y, list.right, y + height);
    WYNRect src = GetItemRect();
    // The buffer is made 3 px wider to hold WYNListBoxLine::DrawItem's fill, which runs to
    // right+3. Its height is this line's height.
    src.right += 3;
    src.bottom = src.top + height;
    WYNTrueColorDC offscreen(&src, false);
    // The source is shifted after the buffer is created, so the buffer keeps its full width and
    // the blit shows the horizontally scrolled part.
    if (m_nFirstTextPixel > 0)
        src.left += m_nFirstTextPixel;
    DrawLineOffscreenAndBlit(index, dc, &offscreen, list, dst, src);
}

void WYNListBoxCtrl::DrawLineOffscreenAndBlit(int index, WYNTrueColorDC* dc, WYNTrueColorDC* offscreen,
                                              const WYNRect& list, WYNRect dst, WYNRect src)
{
    CLR text, background;
    SetColors(index, &text, &background);
    m_aLines[size_t(index)]->DrawItem(offscreen, text, background, &dst);
    // Clips at the list edges. If dst.top is 5 and list.top is 10, the first 5 rows of the source
    // are skipped.
    if (dst.top < list.top) {
        src.top += list.top - dst.top;
        dst.top = list.top;
    }
    if (dst.bottom >= list.bottom) {
        src.bottom -= dst.bottom - list.bottom;
        dst.bottom = list.bottom;
    }
    offscreen->BlitToTrueColor(dc, &dst, &src, WYNTrueColorDC::kNormal);
    if (m_pDialog)
        m_pDialog->InvalidateRect(&dst);
}
