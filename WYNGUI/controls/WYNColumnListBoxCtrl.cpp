/*
 * Lays lines out in columns below a title bar and handles the mouse on that bar. Each line keeps
 * one text per column and draws its cells left to right at the column widths, with a 2-pixel gap.
 * The list moves its line and scroll bar rectangles below the title bar. It turns presses near a
 * column edge into width drags and presses on a title into a sort by that column.
 * m_nSeparatorColumn, m_nPressedTitle and m_bResizingColumn carry state from press to move to
 * release. SortLine finds where a text belongs by binary search on the sort column, honouring that
 * column's direction.
 */
#include "WYNColumnListBoxCtrl.h"

#include "WYNCursor.h"
#include "WYNDialog.h"
#include "WYNFont.h"
#include "WYNPicture.h"
#include "WYNSystemInfo.h"
#include "WYNTrueColorDC.h"

#include <algorithm>

// ---- Lines ----

WYNColumnListBoxLine::WYNColumnListBoxLine(WYNListBoxCtrl* list, const WCHAR* text, bool showCheckBox)
    : WYNListBoxLine(list, text, showCheckBox), m_pColumnList(dynamic_cast<WYNColumnListBoxCtrl*>(list))
{
}

// A line built without text starts with an empty main text.
WYNColumnListBoxLine::WYNColumnListBoxLine(WYNListBoxCtrl* list, bool showCheckBox)
    : WYNColumnListBoxLine(list, u"", showCheckBox)
{
}

// Null when the owning list is not a column list.
const std::vector<std::unique_ptr<Column>>* WYNColumnListBoxLine::GetListColumns() const
{
    return m_pColumnList ? &m_pColumnList->Columns() : nullptr;
}

void WYNColumnListBoxLine::GetColumnListRect(WYNRect* rect) const
{
    if (m_pList)
        *rect = m_pList->GetListRect();
}

// Out-of-range columns are ignored. The text vector grows on demand, so it may be shorter than the
// column count, and a null text is stored as empty.
void WYNColumnListBoxLine::SetColumnText(int column, const WCHAR* text)
{
    if (!m_pColumnList || column < 0 || column >= m_pColumnList->GetColumnCount())
        return;
    if (int(m_aColumnTexts.size()) <= column)
        m_aColumnTexts.resize(size_t(column) + 1);
    m_aColumnTexts[size_t(column)] = text ? text : u"";
    m_pColumnList->RepaintAllLines();
    m_pColumnList->MarkForRedraw();
}

WYNString WYNColumnListBoxLine::GetColumnText(int column) const
{
    return column >= 0 && column < int(m_aColumnTexts.size()) ? m_aColumnTexts[size_t(column)] : WYNString(u"");
}

// A line is as wide as all columns together; with no columns it falls back to the plain list
// width.
int WYNColumnListBoxLine::GetItemWidth() const
{
    if (!m_pColumnList || m_pColumnList->Columns().empty())
        return WYNListBoxLine::GetItemWidth();
    int width = 0;
    for (const auto& c : m_pColumnList->Columns())
        width += c->GetWidth();
    return width;
}

// The background fill runs 2 pixels past the item's right edge, and a line in a list that is not a
// column list shows only that fill.
void WYNColumnListBoxLine::DrawItem(WYNTrueColorDC* dc, const CLR& text, const CLR& background, const WYNRect*)
{
    const WYNRect item = m_pList->GetItemRect();
    const WYNRect fill(item.left, item.top, item.right + 2, item.bottom);
    dc->FillRect(&fill, background);
    if (!m_pColumnList)
        return;
    WYNRect cell = item;
    const auto& columns = m_pColumnList->Columns();
    for (size_t k = 0; k < columns.size(); ++k) {
        // With a check box, the first cell starts 2 pixels after it and ends at the column's width
        // measured from the item's origin.
        if (k == 0 && m_bShowCheckBox) {
            cell.left = PaintCheckBox(dc, text) + 2;
            cell.right = columns[k]->GetWidth();
        } else {
            cell.right = cell.left + columns[k]->GetWidth() - 2;
        }
        dc->TextOut(m_pList->GetFont(), &cell, GetColumnText(int(k)), columns[k]->GetContentAlignment(), text, 0.0f);
        cell.left = cell.right + 2;
    }
}

// ---- The list ----

WYNColumnListBoxCtrl::WYNColumnListBoxCtrl(WYNDialog* dialog, int id, const WYNRect& rect, int fontId, int style,
                                           int flags, bool resizable)
    : WYNListBoxCtrl(dialog, id, rect, fontId, style, flags)
{
    Setup(resizable);
}

WYNColumnListBoxCtrl::WYNColumnListBoxCtrl(WYNDialog* dialog, const ControlRecord& record, bool resizable)
    : WYNListBoxCtrl(dialog, record)
{
    Setup(resizable);
}

WYNColumnListBoxCtrl::WYNColumnListBoxCtrl(WYNControl* templateControl, bool resizable)
    : WYNListBoxCtrl(templateControl)
{
    Setup(resizable);
}

// Multiple selection is always forced on, and the resizable bit is set or cleared to match the
// argument.
void WYNColumnListBoxCtrl::Setup(bool resizable)
{
    m_nFlags |= kMultipleSelection;
    m_nFlags = resizable ? (m_nFlags | kResizableColumns) : (m_nFlags & ~kResizableColumns);
    AdjustScrollBars();  // the bars move below the title bar
}

// Lines begin below the title bar, kTitleHeight pixels under the base list top.
WYNRect WYNColumnListBoxCtrl::GetListRect() const
{
    WYNRect r = BaseListRect();
    r.top += kTitleHeight;
    return r;
}

// The vertical bar is 14 pixels wide, to the right of the list, starting under the title bar.
WYNRect WYNColumnListBoxCtrl::GetVScrollRect() const
{
    const WYNRect r = BaseListRect();
    return WYNRect(r.right, r.top + kTitleHeight, r.right + 14, r.bottom);
}

WYNRect WYNColumnListBoxCtrl::GetHScrollRect() const
{
    const WYNRect r = BaseListRect();
    return WYNRect(r.left, r.bottom, r.right, r.bottom + 14);
}

// The bar starts 2 pixels left of the list and stretches to the widest line plus 16 when that
// exceeds the list. This lets titles scrolled into view still be hit-tested.
WYNRect WYNColumnListBoxCtrl::TitleBarRect()
{
    const WYNRect r = BaseListRect();
    const int left = r.left - 2;
    return WYNRect(left, r.top, std::max(r.right + 1, left + ComputeMaxItemWidth() + 16), r.top + kTitleHeight);
}

// Each new column resets every width to an equal share; for example, a 300-pixel list with a third
// column gives each 100.
void WYNColumnListBoxCtrl::AddColumn(const WCHAR* title, int contentAlignment, int titleAlignment)
{
    m_aColumns.push_back(std::make_unique<Column>(title, titleAlignment, contentAlignment));
    const int width = BaseListRect().Width() / GetColumnCount();
    for (auto& c : m_aColumns)
        c->SetWidth(width);
    ComputeMaxItemWidth();
    RepaintAllLines();
    MarkForRedraw();
}

int WYNColumnListBoxCtrl::GetColumnWidth(int index) const
{
    return index >= 0 && index < GetColumnCount() ? m_aColumns[size_t(index)]->GetWidth() : -1;
}

// Returns false for a bad index or an unchanged width, so a true result always means a redraw was
// requested.
bool WYNColumnListBoxCtrl::SetColumnWidth(int index, int width)
{
    if (index < 0 || index >= GetColumnCount() || m_aColumns[size_t(index)]->GetWidth() == width)
        return false;
    m_aColumns[size_t(index)]->SetWidth(width);
    ComputeMaxItemWidth();
    MarkForRedraw();
    return true;
}

bool WYNColumnListBoxCtrl::GetColumnAlignment(int index, int* content, int* title) const
{
    if (index < 0 || index >= GetColumnCount())
        return false;
    if (content)
        *content = m_aColumns[size_t(index)]->GetContentAlignment();
    if (title)
        *title = m_aColumns[size_t(index)]->GetTitleAlignment();
    return true;
}

// Both alignments are stored for any valid index, and true is returned even when nothing changed;
// only a real change triggers a redraw.
bool WYNColumnListBoxCtrl::SetColumnAlignment(int index, int content, int title)
{
    if (index < 0 || index >= GetColumnCount())
        return false;
    Column& c = *m_aColumns[size_t(index)];
    const bool changed = c.GetContentAlignment() != content || c.GetTitleAlignment() != title;
    c.SetContentAlignment(content);
    c.SetTitleAlignment(title);
    if (changed)
        MarkForRedraw();
    return true;
}

// The range is how far the widest line exceeds the list, at least 1; for example, a 500-pixel line
// in a 300-pixel list gives 0..200.
void WYNColumnListBoxCtrl::UpdateHRange()
{
    if (m_pHScroll)
        m_pHScroll->SetRange(0, float(std::max(1, ComputeMaxItemWidth() - BaseListRect().Width())));
}

void WYNColumnListBoxCtrl::SetControlPos(int x, int y, int width, int height, int flags)
{
    WYNListBoxCtrl::SetControlPos(x, y, width, height, flags);
    // With kKeepSize the width is unchanged, so the range need not be recomputed.
    if (!(flags & kKeepSize))
        UpdateHRange();
}

// Walks the column right edges from the control's left less the horizontal offset, accepting 5
// pixels either side. For example, a left of 10 and widths 100 and 80 put the edges at 110 and
// 190, so x from 105 to 115 hits column 0. It records the hit in m_nSeparatorColumn for the drag.
bool WYNColumnListBoxCtrl::IsOnColumnSeparator(const WYNPoint& p)
{
    if (!m_bEnabled || GetVScrollRect().PtInRect(p) || GetHScrollRect().PtInRect(p))
        return false;
    int x = m_rect.left - m_nFirstTextPixel;
    for (int k = 0; k < GetColumnCount(); ++k) {
        x += m_aColumns[size_t(k)]->GetWidth();
        if (x - 5 <= p.x && p.x <= x + 5) {
            m_nSeparatorColumn = k;
            return true;
        }
    }
    return false;
}

int WYNColumnListBoxCtrl::TitleFromPoint(const WYNPoint& p)
{
    const WYNRect bar = TitleBarRect();
    if (!bar.PtInRect(p))
        return -1;
    // The pointer is shifted by the scroll position, while the cells are laid from the bar's left.
    // Each cell is its column's width less the 2-pixel gap, and the gap hits no title.
    const int x = p.x + (m_pHScroll ? int(m_pHScroll->GetPosition()) : 0);
    int left = bar.left;
    for (int k = 0; k < GetColumnCount() && left <= bar.right; ++k) {
        const int right = left + m_aColumns[size_t(k)]->GetWidth() - 2;
        if (x >= left && x < right)
            return k;
        left = right + 2;
    }
    return -1;
}

int WYNColumnListBoxCtrl::OnLButtonDown(UINT flags, const WYNPoint& p)
{
    // A separator takes priority over a title press; both capture the mouse so the release arrives
    // here.
    m_bResizingColumn = (m_nFlags & kResizableColumns) && IsOnColumnSeparator(p);
    if (m_bResizingColumn) {
        SetCapture();
        return 0;
    }
    if (m_nFlags & kSorted) {
        m_nPressedTitle = TitleFromPoint(p);
        if (m_nPressedTitle != -1) {
            SetCapture();
            return 0;
        }
    }
    return WYNListBoxCtrl::OnLButtonDown(flags, p);
}

int WYNColumnListBoxCtrl::OnLButtonUp(UINT flags, const WYNPoint& p)
{
    if (m_bResizingColumn) {
        ReleaseCapture();
        m_bResizingColumn = 0;
        return 0;
    }
    if (m_nPressedTitle == -1)
        return WYNListBoxCtrl::OnLButtonUp(flags, p);
    // Releasing away from the pressed title cancels the sort. A second click on the sort column
    // flips its direction; a click on another title makes it the sort column and keeps that
    // column's stored direction.
    if (TitleFromPoint(p) == m_nPressedTitle) {
        if (m_nPressedTitle == m_nSortColumn)
            m_aColumns[size_t(m_nSortColumn)]->m_bDescending ^= 1;
        else
            m_nSortColumn = m_nPressedTitle;
        DoSort();
        MarkForFullRedraw();
    }
    ReleaseCapture();
    m_nPressedTitle = -1;
    return 0;
}

int WYNColumnListBoxCtrl::OnLButtonDblClk(UINT flags, const WYNPoint& p)
{
    // The second click of a double click on the title bar counts as a fresh press, so rapid clicks
    // still sort.
    if ((m_nFlags & kSorted) && TitleBarRect().PtInRect(p))
        return OnLButtonDown(flags, p);
    return WYNListBoxCtrl::OnLButtonDblClk(flags, p);
}

int WYNColumnListBoxCtrl::OnMouseMove(UINT flags, const WYNPoint& p)
{
    if (!m_bEnabled)
        return WYNListBoxCtrl::OnMouseMove(flags, p);
    if (m_bResizingColumn) {
        Column& c = *m_aColumns[size_t(m_nSeparatorColumn)];
        // edge is the dragged column's current right edge on screen. For example, with a width of
        // 100 at edge 110 and the pointer at 130, the width becomes 120; widths of 10 or less are
        // refused.
        int edge = m_rect.left - m_nFirstTextPixel;
        for (int k = 0; k <= m_nSeparatorColumn; ++k)
            edge += m_aColumns[size_t(k)]->GetWidth();
        const int old = c.GetWidth(), width = old + (p.x - edge);
        if (width > 10) {
            c.SetWidth(width);
            MarkForFullRedraw();
        }
        UpdateHRange();
        // When the column shrank, the scroll position is pulled back by the same amount, never
        // below 0.
        if (c.GetWidth() < old && m_pHScroll)
            m_pHScroll->SetPosition(std::max(0.0f, m_pHScroll->GetPosition() - float(old - c.GetWidth())), true);
        return 1;
    }
    if ((m_nFlags & kResizableColumns) && IsOnColumnSeparator(p)) {
        WYNSetCursor(10);
        // Over a separator no title is hot, so any highlighted title is cleared.
        if (m_nHotTitle != -1) {
            m_nHotTitle = -1;
            RedrawTitles();
        }
    } else {
        WYNSetCursor(1);
        const int hot = (m_nFlags & kSorted) ? TitleFromPoint(p) : -1;
        if (hot != m_nHotTitle) {
            m_nHotTitle = hot;
            RedrawTitles();
        }
    }
    return WYNListBoxCtrl::OnMouseMove(flags, p);
}

// A column line sorts by its text in the sort column, and any other line by its main text.
int WYNColumnListBoxCtrl::SortLine(const WYNListBoxLine* line)
{
    if (!(m_nFlags & kSorted) || m_aLines.empty())
        return -1;
    const auto* columnLine = dynamic_cast<const WYNColumnListBoxLine*>(line);
    return SortLine(columnLine ? columnLine->GetColumnText(m_nSortColumn) : line->m_sText);
}

int WYNColumnListBoxCtrl::SortLine(const WCHAR* text)
{
    if (!(m_nFlags & kSorted) || m_aLines.empty())
        return -1;
    const WYNString t(text ? text : u"");
    auto c = [&](int k) {
        const auto* line = dynamic_cast<const WYNColumnListBoxLine*>(m_aLines[size_t(k)]);
        return t.CompareNoCase(line ? line->GetColumnText(m_nSortColumn) : m_aLines[size_t(k)]->m_sText);
    };
    // The direction comes from the sort column, and an empty column list counts as ascending.
    const bool descending = !m_aColumns.empty() && m_aColumns[size_t(m_nSortColumn)]->m_bDescending;
    const int last = GetCount() - 1;
    int lo = 0, hi = GetCount(), mid = 0;
    // Ascending: lo always has a line the text sorts at or after and hi one it sorts before. For
    // example, inserting "d" into "a","c","e" probes 1, then 2, and returns 2, before "e". A text
    // after the last line gives -1.
    if (!descending) {
        if (c(0) <= 0)
            return 0;
        if (c(last) >= 0)
            return -1;
        while (hi - lo > 1) {
            mid = (lo + hi) >> 1;
            (c(mid) >= 0 ? lo : hi) = mid;
        }
        return c(mid) <= 0 ? mid : mid + 1;
    }
    if (c(last) > 0 && c(0) < 0) {
        while (hi - lo > 1) {
            mid = (lo + hi) >> 1;
            (c(mid) > 0 ? hi : lo) = mid;
        }
        return c(mid) >= 0 ? mid : mid + 1;
    }
    return c(0) >= 0 ? 0 : -1;
}
