// The column title bar: 16 pixels above the lines, its titles scrolling with them, and the
// separators the user drags to resize a column.
#include "WYNCursor.h"
#include "WYNDialog.h"
#include "WYNPicture.h"
#include "WYNTreeListBox.h"

#include <algorithm>

namespace {
const int kResizeCursor = 10, kArrowCursor = 1;
// A press counts as on a separator within 5 pixels either side of a column's right edge, and
// ResizeColumn ignores any drag that would leave a column 10 pixels wide or less.
const int kSeparatorReach = 5, kMinColumnWidth = 10;
const CLR kTitleTop(235, 235, 244), kTitleBottom(179, 185, 208), kTitleText(45, 47, 62);
const unsigned kSeparatorPicture = 23;
}  // namespace

// Walks the columns left to right from the list's left edge minus the scroll offset, so the
// separators move with the scrolled titles; the first hit wins and is kept in m_nResizedColumn for
// ResizeColumn. For example, with left 0, offset 20 and widths 100 and 80, the separators sit at
// 80 and 160, so a press at x 163 picks column 1.
bool WYNTreeListBox::IsOnColumnSeparator(const WYNPoint& p)
{
    if (!m_bEnabled || !m_bColumnTitleBar)
        return false;
    if ((m_pVScroll && m_pVScroll->IsVisible() && GetVScrollRect().PtInRect(p)) ||
        (m_pHScroll && m_pHScroll->IsVisible() && GetHScrollRect().PtInRect(p)))
        return false;
    // Only the title band, kTitleBarHeight rows from the top of the control, can hold a separator.
    if (p.y < m_rect.top || p.y >= m_rect.top + kTitleBarHeight)
        return false;
    int x = m_rect.left - m_nFirstTextPixel;
    for (int i = 0; i < m_Columns.ColumnCount(); ++i) {
        x += m_Columns.ColumnWidth(i);
        if (p.x >= x - kSeparatorReach && p.x <= x + kSeparatorReach) {
            m_nResizedColumn = i;
            return true;
        }
    }
    return false;
}

void WYNTreeListBox::PaintColumnTitleBar(WYNTrueColorDC* dc)
{
    const WYNRect list = WYNListBoxCtrl::GetListRect();
    // The surface spans the wider of the list and the widest item plus 16, so titles of columns
    // scrolled out of view are drawn too.
    WYNRect title(list.left, list.top, std::max(list.right, list.left + ComputeMaxItemWidth() + 16),
                  list.top + kTitleBarHeight);
    const WYNRect surfaceRect(0, 0, title.Width(), title.Height());
    WYNTrueColorDC surface(&surfaceRect, false);
    surface.FillRectHorizontalGradation(&surfaceRect, &surfaceRect, kTitleTop, kTitleBottom);
    const WYNPicture separator(kSeparatorPicture, 0u);
    int x = 0;
    // Drawing stops once x passes the surface width; a column that runs past the edge gets its
    // title but no separator.
    for (int i = 0; i < m_Columns.ColumnCount() && x <= surface.width; ++i) {
        // Each title ends 2 pixels before the next column, and its text starts 5 pixels in.
        const int right = x + m_Columns.ColumnWidth(i) - 2;
        const WYNRect text(x + 5, 0, right, surface.height - 1);
        surface.TextOut(m_pFont, &text, m_Columns.ColumnName(i), 1, kTitleText, 0.0f, 0);
        x = right + 2;
        if (x > surface.width)
            break;
        const WYNRect sep(right - 1, 0, right + 3, surface.height - 1);
        surface.CopyPicture(&separator, &sep, WYNTrueColorDC::kNormal);
    }
    const WYNRect band(list.left, list.top, list.right, list.top + kTitleBarHeight);
    const int from = std::max(m_nFirstTextPixel, 0);
    // Only a band-wide window of the surface is copied, starting at the scroll offset (never below
    // 0) and cut at the surface's right edge, so a surface 500 wide with offset 420 and a 200-wide
    // band gives 80 pixels.
    const WYNRect src(from, 0, std::min(from + band.Width(), surface.width), kTitleBarHeight);
    const WYNRect dst(band.left, band.top, band.left + src.Width(), band.bottom);
    surface.BlitToTrueColor(dc, &dst, &src, WYNTrueColorDC::kNormal);
    if (m_pDialog)
        m_pDialog->InvalidateRect(&band);
}

void WYNTreeListBox::RepaintTitleBarNow()
{
    // It paints at once only through a dialog back buffer; MarkForRedraw runs in every case.
    if (m_pDialog && m_pDialog->HasBackBuffer()) {
        WYNTrueColorDC dc(m_pDialog);
        PaintColumnTitleBar(&dc);
    }
    MarkForRedraw();
}

int WYNTreeListBox::ResizeColumn(const WYNPoint& p)
{
    // Relies on m_nResizedColumn set by IsOnColumnSeparator when the drag began.
    const int k = m_nResizedColumn;
    int x = m_rect.left - m_nFirstTextPixel;
    for (int i = 0; i <= k; ++i)
        x += m_Columns.ColumnWidth(i);
    const int before = m_Columns.ColumnWidth(k);
    // x is the column's right edge; for example, edge 180, width 80 and pointer at 170 give 70.
    const int width = before - (x - p.x);  // the pointer's distance from the column's left edge
    if (width > kMinColumnWidth) {
        m_Columns.SetColumnWidth(k, width);
        MarkForFullRedraw();
    }
    if (m_pHScroll) {
        const float widest = float(ComputeMaxItemWidth());
        // The scroll range is recomputed even when the width was refused, and it is never below 1.
        m_pHScroll->SetRange(0.0f, std::max(widest - float(GetListRect().Width()), 1.0f));
        // A narrower column pulls the scroll position back by the width it lost, stopping at 0.
        if (width < before)
            m_pHScroll->SetPosition(std::max(m_pHScroll->GetPosition() - float(before - width), 0.0f), true);
    }
    return 1;
}

void WYNTreeListBox::TrackColumnTitle(const WYNPoint& p)
{
    if (IsOnColumnSeparator(p)) {
        WYNSetCursor(kResizeCursor);
        // Over a separator no title counts as hovered.
        if (m_nHoveredColumnTitle != -1) {
            m_nHoveredColumnTitle = -1;
            RepaintTitleBarNow();
        }
        return;
    }
    WYNSetCursor(kArrowCursor);
    if (!(m_nFlags & 0x100))
        return;
    const WYNRect list = GetListRect();
    const int left = list.left - 2;
    const int right = std::max(list.right + 1, left + m_nMaxItemWidth + 16);
    // The hover band is taken as the kTitleBarHeight rows just above the list rect.
    const int top = list.top - kTitleBarHeight;
    int hovered = -1;
    if (p.x >= left && p.x < right && p.y >= top && p.y < top + kTitleBarHeight) {
        // The pointer is shifted by the scroll position, and the last 2 pixels of each column
        // belong to no title.
        const int px = p.x + (m_pHScroll ? int(m_pHScroll->GetPosition()) : 0);
        int x = left;
        for (int i = 0; i < m_Columns.ColumnCount() && x <= right; ++i) {
            if (px >= x && px < x + m_Columns.ColumnWidth(i) - 2) {
                hovered = i;
                break;
            }
            x += m_Columns.ColumnWidth(i);
        }
    }
    // The bar is repainted only when the hovered title changes.
    if (hovered != m_nHoveredColumnTitle) {
        m_nHoveredColumnTitle = hovered;
        RepaintTitleBarNow();
    }
}
