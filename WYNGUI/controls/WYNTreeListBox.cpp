/*
 * Keeps a tree of lines in nested line lists and shows the expanded part through the list box's
 * flat line array. UpdateItemList rebuilds that array depth-first after insertions, removals and
 * state restores, and before each paint. Selection changes are gathered by SelectionBatch: the
 * tree's depth counter counts open batches and m_bSelChanged records a change. Only the outermost
 * batch turns a change into one SelectionChanged call, which recomputes the selected indices and
 * notifies the dialog. Delayed work is one pending line pointer plus the control's timer, shared
 * with the scroll bars. Geometry moves down when the column title bar is shown.
 */
#include "WYNTreeListBox.h"

#include "WYNDialog.h"
#include "WYNListState.h"
#include "WYNMessageMapHelper.h"
#include "WYNSystemInfo.h"
#include "WYNTrueColorDC.h"

#include <algorithm>
#include <exception>
#include <functional>

namespace {
// Colour of the two-row drop marker drawn by DrawInsertionLine.
const CLR kInsertionLine(182, 187, 207);
}

// ---- Selection batches ----

WYNTreeListBox::SelectionBatch::SelectionBatch(WYNTreeListBox* tree, bool notify)
    : m_pTree(tree), m_bNotify(notify), m_nUncaught(std::uncaught_exceptions())
{
    // With a null tree, the batch does nothing in either its constructor or its destructor.
    if (m_pTree)
        ++m_pTree->m_nSelBatchDepth;
}

WYNTreeListBox::SelectionBatch::~SelectionBatch()
{
    // Only the outermost batch acts, and only after a recorded change. The flag is cleared even
    // when the batch was opened without notification, so a silent batch swallows the change.
    if (!m_pTree || --m_pTree->m_nSelBatchDepth != 0 || !m_pTree->m_bSelChanged)
        return;
    m_pTree->m_bSelChanged = 0;
    if (!m_bNotify)
        return;
    // The count of exceptions in flight, compared with the count at construction, tells whether
    // this scope is being unwound. If not, an exception from SelectionChanged propagates. If so,
    // it is caught, because throwing out of a destructor during unwinding would terminate the
    // program.
    if (std::uncaught_exceptions() == m_nUncaught) {
        m_pTree->SelectionChanged();
        return;
    }
    try {
        m_pTree->SelectionChanged();
    } catch (...) {
        // The exception already leaving the operation is the one to report.
    }
}

// ---- Construction ----

WYNTreeListBox::WYNTreeListBox(WYNDialog* dialog, int id, const WYNRect& rect, int fontId, int style, int flags)
    : WYNListBoxCtrl(dialog, id, rect, fontId, style, flags)
{
    Init();
}

WYNTreeListBox::WYNTreeListBox(WYNDialog* dialog, const ControlRecord& record) : WYNListBoxCtrl(dialog, record)
{
    Init();
}

WYNTreeListBox::WYNTreeListBox(WYNControl* templateControl) : WYNListBoxCtrl(templateControl) { Init(); }

WYNTreeListBox::~WYNTreeListBox()
{
    m_aLines.clear();  // borrowed: the line lists own the lines
    m_Columns.clear();
    m_pLook.reset();
    m_pCallMeLater = nullptr;
    m_Lines.Clear();
}

void WYNTreeListBox::Init()
{
    // Shared by all three constructors. A negative selection level means clicks select the clicked
    // line itself, and a hovered title of -1 means none.
    m_bPendingClickOnSelection = m_nMoveCursor = m_nCopyCursor = m_nNoDropCursor = m_bDragging = 0;
    m_nSelBatchDepth = m_bSelChanged = m_bTreeButtonDown = 0;
    m_pCallMeLater = nullptr;
    m_nAnchor = m_bResizingColumn = m_bColumnTitleBar = 0;
    m_nTreeSelectionLevel = m_nHoveredColumnTitle = -1;
    m_nIndent = 16;
    m_bUserSelectable = 1;
    m_pLook.reset(new WYNTreeListLook);
    HandlesSelection(false);  // the tree selects through its lines
}

void WYNTreeListBox::DestroyControl()
{
    m_aLines.clear();
    m_pCallMeLater = nullptr;
    m_Lines.Clear();
    WYNControl::DestroyControl();
}

void WYNTreeListBox::ResetContent()
{
    m_aLines.clear();
    m_pCallMeLater = nullptr;
    m_Lines.Clear();
    m_nTotalHeight = -1;
    // An empty selection is stored as the single entry -1, the same form SelectionChanged
    // produces.
    m_aSelection.assign(1, -1);
    m_nHotItem = m_nCaretItem = -1;
    m_nAnchor = 0;
    RepaintAllLines();
    MarkForRedraw();
}

// ---- Lines and the displayed array ----

void WYNTreeListBox::InsertLine(WYNTreeListBoxLine* parent, WYNTreeListBoxLine* line, int index)
{
    // The line must know its tree before the list takes it, because the line's own methods reach
    // the tree through m_pList.
    line->m_pList = this;
    // SetParent recomputes the parent's selection inside a silent batch nested in this one, so any
    // change still ends in one notification here.
    SelectionBatch batch(this, true);
    (parent ? parent->Lines() : m_Lines).InsertLine(index, line);
    // Lines going into a hidden branch leave the displayed ones as they are.
    if (!parent || (parent->Expanded() && GetLineIndex(parent) >= 0))
        UpdateItemList();
    RepaintAllLines();
    MarkForRedraw();
}

WYNTreeListBoxLine* WYNTreeListBox::RemoveLine(WYNTreeListBoxLine* line)
{
    // A top-level line has no parent and sits in m_Lines. A line not found in its list gives null
    // and leaves the tree untouched.
    LineList& list = line->Parent() ? line->Parent()->Lines() : m_Lines;
    const int index = list.IndexOf(line);
    if (index < 0)
        return nullptr;
    SelectionBatch batch(this, true);
    // A pending delayed call into the removed subtree is cancelled first, so the timer cannot
    // later reach a line that is out of the tree.
    DropCallMeLaterIn(line);
    // Checks the whole subtree recursively. If any removed line was selected or partly selected,
    // the displayed selection shrinks, so a change is recorded for the batch to notify.
    const std::function<bool(const WYNTreeListBoxLine*)> anySelected = [&](const WYNTreeListBoxLine* l) {
        if (l->Selected() || l->PartiallySelected())
            return true;
        for (int i = 0; i < l->Lines().CountLines(); ++i)
            if (anySelected(l->Lines().LineAt(i)))
                return true;
        return false;
    };
    if (anySelected(line))
        m_bSelChanged = 1;
    list.RemoveLine(index);
    UpdateItemList();
    RepaintAllLines();
    MarkForRedraw();
    return line;
}

void WYNTreeListBox::DropCallMeLaterIn(const WYNTreeListBoxLine* line)
{
    if (m_pCallMeLater && (m_pCallMeLater == line || line->IsLineDescendant(m_pCallMeLater)))
        CallMeLater(nullptr, 0);
}

void WYNTreeListBox::UpdateItemList()
{
    // The caret stays on its line while that line is shown.
    const WYNListBoxLine* caret = IsItemValid(m_nCaretItem) ? m_aLines[size_t(m_nCaretItem)] : nullptr;
    // m_bInList is cleared on the old lines and set on the new ones, so a line that drops out of
    // view, collapsed or removed, ends with 0.
    for (WYNListBoxLine* line : m_aLines)
        line->m_bInList = 0;
    while (!m_aLines.empty())
        m_aLines.pop_back();
    UpdateItemListImpl(m_Lines);
    // The cached total height is reset, as ResetContent does, because the set of shown lines
    // changed.
    m_nTotalHeight = -1;
    for (WYNListBoxLine* line : m_aLines)
        line->m_bInList = 1;
    ComputeMaxItemWidth();

    // The scroll offset is kept, clamped to the new content, and the first visible line
    // found again: the lines above it may have come or gone.
    const WYNPoint before = m_ptScrollOffset;
    WYNPoint offset = before;
    // Example: total height 400, list 300 high, old offset 250 gives a clamped offset of 100. When
    // the content is shorter than the view, the upper bound is negative and the max gives 0.
    offset.y = std::max(std::min(offset.y, TotalHeight() - GetListRect().Height()), 0);
    m_ptScrollOffset = offset;
    int top = 0, i = 0;
    while (i < GetCount() - 1 && top + m_aLines[size_t(i)]->Height() <= offset.y)
        top += m_aLines[size_t(i++)]->Height();
    m_nFirstVisibleItem = GetCount() ? i : 0;
    m_nFirstVisibleHidden = GetCount() ? offset.y - top : 0;
    if (!(offset == before))
        RepaintAllLines();
    // The bar's own SetPosition is called by qualified name, so no override of it runs.
    if (m_pVScroll && m_pVScroll->GetPosition() != float(offset.y))
        m_pVScroll->WYNVScrollBarCtrl::SetPosition(float(offset.y), true);
    AdjustScrollBars();

    // The caret follows its line to the line's new index. If the line is no longer shown, the old
    // index stays, clamped to the last line (-1 when the list is empty).
    const int caretIndex = caret ? GetLineIndex(caret) : -1;
    if (caretIndex >= 0)
        m_nCaretItem = caretIndex;
    else if (m_nCaretItem >= GetCount())
        m_nCaretItem = GetCount() - 1;
    if (m_nHotItem >= GetCount())
        m_nHotItem = -1;
}

void WYNTreeListBox::UpdateItemListImpl(const LineList& lines)
{
    // Pre-order walk: each line is followed by its children only when it is expanded, so a
    // collapsed line hides every descendant whatever their own expansion.
    for (int i = 0; i < lines.CountLines(); ++i) {
        WYNTreeListBoxLine* line = lines.LineAt(i);
        m_aLines.push_back(line);
        if (line->Expanded())
            UpdateItemListImpl(line->Lines());
    }
}

WYNTreeListBoxLine* WYNTreeListBox::LineFromPoint(const WYNPoint& p) const
{
    const int index = ItemFromPoint(p);
    // Both -1 and an index past the end give null.
    return index == -1 || index >= GetCount() ? nullptr : GetItem(index);
}

bool WYNTreeListBox::GetListState(std::vector<int>& state) const
{
    ::GetListState(m_Lines, state);
    return true;
}

bool WYNTreeListBox::SetListState(const std::vector<int>& state)
{
    // index is the read position in state, advanced as the tree is walked. The result says whether
    // the vector matched the tree. The displayed lines are rebuilt in either case.
    size_t index = 0;
    const bool fits = ::SetListState(m_Lines, state, index);
    UpdateItemList();
    RepaintAllLines();
    MarkForRedraw();
    return fits;
}

// ---- Look ----

void WYNTreeListBox::Look(std::unique_ptr<const WYNTreeListLook> look)
{
    // Move-assigning a pointer to the object already held would delete that object while still
    // keeping the pointer to it.
    if (look.get() != m_pLook.get())
        m_pLook = std::move(look);
    else
        look.release();  // the same object: it stays owned once
    RepaintAllLines();
    MarkForRedraw();
}

void WYNTreeListBox::HasColumnTitleBar(bool has)
{
    // The bar moves the list and scroll bar rectangles, so the scroll bars are readjusted.
    m_bColumnTitleBar = has ? 1 : 0;
    RepaintAllLines();
    AdjustScrollBars();
    MarkForRedraw();
}

// ---- Selection ----

void WYNTreeListBox::TreeSelectionLevel(int level)
{
    // A non-negative level also turns partial selections at that depth into full ones. A negative
    // level only stops clicks from climbing to ancestors.
    m_nTreeSelectionLevel = level;
    if (level >= 0)
        SelectSubTrees(m_Lines, level);
}

void WYNTreeListBox::SelectSubTrees(LineList& lines, int level)
{
    // Example with level 1: the top lines are passed over, and each of their children that is
    // partly selected becomes wholly selected. Deeper lines are not visited.
    for (int i = 0; i < lines.CountLines(); ++i) {
        WYNTreeListBoxLine* line = lines.LineAt(i);
        if (level > 0)
            SelectSubTrees(line->Lines(), level - 1);
        else if (line->PartiallySelected())
            line->Selected(true, true, true);
    }
}

void WYNTreeListBox::LastSelectedLine(const WYNTreeListBoxLine* line)
{
    // The anchor is a displayed index. A line that is not shown (index -1) gives 0.
    m_nAnchor = std::max(GetLineIndex(line), 0);
}

int WYNTreeListBox::CountSelectedItems(const LineList& lines, int level)
{
    int n = 0;
    // Counts selected lines exactly level steps down. Level 0 counts the given lines themselves.
    for (int i = 0; i < lines.CountLines(); ++i)
        n += level == 0 ? int(lines.LineAt(i)->Selected()) : CountSelectedItems(lines.LineAt(i)->Lines(), level - 1);
    return n;
}

int WYNTreeListBox::CountSelectedLeaves(const LineList& lines)
{
    int n = 0;
    for (int i = 0; i < lines.CountLines(); ++i) {
        const WYNTreeListBoxLine* line = lines.LineAt(i);
        // Only leaves count. A selected line with children is counted through its leaves, not
        // itself.
        n += line->IsLeaf() ? int(line->Selected()) : CountSelectedLeaves(line->Lines());
    }
    return n;
}

void WYNTreeListBox::UserSelectable(bool selectable)
{
    m_bUserSelectable = selectable ? 1 : 0;
    // Turning selection off clears it as a non-user change, with notification.
    if (!selectable)
        SelectNone(false, true);
}

void WYNTreeListBox::SelectNone(bool byUser, bool notify)
{
    // Only the top-level lines are called here. Reaching their descendants is left to the line
    // methods.
    SelectionBatch batch(this, notify);
    for (int i = 0; i < m_Lines.CountLines(); ++i) {
        if (byUser)
            m_Lines.LineAt(i)->UserSelected(false, true);
        else
            m_Lines.LineAt(i)->Selected(false, true, true);
    }
    RepaintAllLines();
    MarkForRedraw();
}

void WYNTreeListBox::SelectAll(bool byUser)
{
    SelectionBatch batch(this, true);
    for (int i = 0; i < m_Lines.CountLines(); ++i) {
        if (byUser)
            m_Lines.LineAt(i)->UserSelected(true, true);
        else
            m_Lines.LineAt(i)->Selected(true, true, true);
    }
    RepaintAllLines();
    MarkForRedraw();
}

void WYNTreeListBox::SelectionChanged()
{
    // Lines inside collapsed branches keep their states but are not in the array.
    m_aSelection.clear();
    // Indices are positions in the displayed array, rebuilt from scratch on every call.
    for (int i = 0; i < GetCount(); ++i)
        if (GetItem(i)->Selected())
            m_aSelection.push_back(i);
    if (m_aSelection.empty())
        m_aSelection.push_back(-1);
    // The subclass hook runs before the dialog hears of the change.
    OnSelectionChange();
    if (m_pDialog)
        m_pDialog->Notify(eMsgSelChanged, m_nID, nullptr);
}

// ---- Delayed work ----

void WYNTreeListBox::CallMeLater(WYNTreeListBoxLine* line, int milliseconds)
{
    // Only one request can be pending: a new one replaces the old and restarts the timer, and null
    // stops the timer.
    m_pCallMeLater = line;
    if (!line)
        KillTimer();
    else
        SetTimer(milliseconds);
}

void WYNTreeListBox::OnTimer()
{
    // Ticks with no pending line go to the list box's own handler.
    if (!m_pCallMeLater) {
        WYNListBoxCtrl::OnTimer();
        return;
    }
    WYNTreeListBoxLine* line = m_pCallMeLater;
    // Cleared before TimeElapsed runs, so that the line may ask for a new delay without it being
    // erased.
    m_pCallMeLater = nullptr;
    // One tick is all the line asked for; a bar's own repeat keeps the timer it shares.
    if (!(m_pVScroll && m_pVScroll->m_bPointerInside) && !(m_pHScroll && m_pHScroll->m_bPointerInside))
        KillTimer();
    line->TimeElapsed();
}

// ---- Geometry and painting ----

WYNRect WYNTreeListBox::GetListRect() const
{
    WYNRect r = WYNListBoxCtrl::GetListRect();
    // With the bar shown, the lines start kTitleBarHeight (16) pixels lower.
    if (m_bColumnTitleBar)
        r.top += kTitleBarHeight;
    return r;
}

WYNRect WYNTreeListBox::GetVScrollRect() const
{
    WYNRect r = WYNListBoxCtrl::GetVScrollRect();
    if (m_bColumnTitleBar)
        r.top -= kTitleBarHeight;  // the bar spans the title bar's height too
    return r;
}

void WYNTreeListBox::DrawItemBox(WYNTrueColorDC* dc)
{
    WYNListBoxCtrl::DrawItemBox(dc);
    if (m_bColumnTitleBar)
        PaintColumnTitleBar(dc);
}

void WYNTreeListBox::PaintControl(WYNTrueColorDC* dc)
{
    if (IsOutsideDialog(dc))
        return;
    if (m_bColumnTitleBar)
        PaintColumnTitleBar(dc);
    // Rebuilding before the base draws means expansions and moves since the last paint show even
    // without an explicit update.
    UpdateItemList();
    WYNListBoxCtrl::PaintControl(dc);
    // Drawn over the lines each paint while dragging; the pointer's moves ask for the next
    // paint, so a still drag costs nothing.
    if (m_bDragging && GetAsyncKeyState(17) >= 0)
        DrawInsertionLine(dc);
}

void WYNTreeListBox::DrawInsertionLine(WYNTrueColorDC* dc)
{
    WYNTreeListBoxLine* line = LineFromPoint(m_ptLastDrag);
    if (!line)
        return;
    // The marker runs along the line's bottom edge when the offset is 1, and along its top edge
    // when it is 0.
    const int offset = DropOffset();
    int indent = 0;
    WYNTreeListBoxLine* over = GetCorrectedOverLine(line, offset, indent);
    if (!over)
        return;
    const WYNRect list = GetListRect();
    int y = list.top + over->Origin().y + (offset == 1 ? over->Height() : 0);
    // Example: a 200-wide line with indent 32 gives a marker starting at indent + 4 (36) that is
    // 160 long, so it ends 4 pixels before the line's right edge.
    const int x = m_rect.left + over->Origin().x + indent + 4;
    const int length = over->Rect().Width() - indent - 8;
    if (length <= 0)
        return;
    // Two rows, y and y + 1. Rows on or outside the list's top and bottom are skipped, and each
    // drawn row is invalidated in the dialog.
    for (int k = 0; k < 2; ++k, ++y) {
        if (y <= list.top || y >= list.bottom)
            continue;
        dc->DrawHorizontalLine(WYNPoint(x, y), length, kInsertionLine);
        if (m_pDialog) {
            const WYNRect drawn(x, y, x + length, y + 1);
            m_pDialog->InvalidateRect(&drawn);
        }
    }
}

// The default puts the marker on the pointed line, at its own indentation. The drop offset is not
// used.
WYNTreeListBoxLine* WYNTreeListBox::GetCorrectedOverLine(WYNTreeListBoxLine* line, int, int& indent)
{
    indent = line->Indentation();
    return line;
}

int WYNTreeListBox::DropOffset() const
{
    WYNTreeListBoxLine* line = LineFromPoint(m_ptLastDrag);
    if (!line)
        return 0;
    // A line that is not a dual drop line always takes drops below it.
    if (!line->IsDualDropLine())
        return 1;
    const WYNRect r = line->Rect();
    const int top = r.top + line->Origin().y + GetListRect().top;
    const int bottom = r.bottom + line->Origin().y + GetListRect().top;
    // Compares against the line's vertical middle in list coordinates. Example: for a line
    // spanning y 100 to 120, the pointer at 110 or below gives 1 and at 109 gives 0.
    return m_ptLastDrag.y >= top + (bottom - top) * 0.5 ? 1 : 0;
}
