// The tree's mouse handling: presses go to the scroll bars, the column separators or the
// line under the pointer; a move with the button down over a draggable line starts a drag
// of the selection, and the release drops it on the line (or the empty space) under it.
#include "WYNCursor.h"
#include "WYNDialog.h"
#include "WYNSystemInfo.h"
#include "WYNTreeListBox.h"

#include <algorithm>

namespace {
const int kArrowCursor = 1, kResizeCursor = 10;
const int kAutoScrollStep = 10;
// Shift and Control (the Command key) in the key flags of a press.
const UINT kShiftFlag = 0x4, kControlFlag = 0x8;

bool CommandKeyDown() { return GetAsyncKeyState(17) < 0; }
}  // namespace

int WYNTreeListBox::OnLButtonDown(UINT flags, const WYNPoint& p)
{
    int answer = 0;
    if (PressScrollBar(flags, p, answer))
        return answer;
    if (!HasFocus())
        SetFocus();
    if (IsOnColumnSeparator(p)) {
        m_bResizingColumn = 1;
        SetCapture();
        WYNSetCursor(kResizeCursor);
        return 0;
    }
    const int index = ItemFromPoint(p);
    if (index != -1 && index < GetCount() &&
        GetItem(index)->LButtonDown(flags, WYNPoint(p.x + m_nFirstTextPixel, p.y)) != 1)
        return 0;
    if ((flags & (kShiftFlag | kControlFlag)) || ScrollBarAt(p) || LineFromPoint(p)) {
        m_bTreeButtonDown = 1;
        return 0;
    }
    {
        SelectionBatch batch(this, true);
        for (int i = 0; i < m_Lines.CountLines(); ++i)
            m_Lines.LineAt(i)->UserSelected(false, true);
        RepaintAllLines();
        MarkForRedraw();
    }
    m_bTreeButtonDown = 1;
    return 0;
}

bool WYNTreeListBox::TakesDrop(const WYNPoint& p, WYNTreeListBoxLine* line) const
{
    if (line)
        return !line->Selected() && line->AcceptsDrop();
    return IsOverEmptySpace(p) && const_cast<WYNTreeListBox*>(this)->AcceptsDrop();
}

int WYNTreeListBox::DragCursor(const WYNPoint& p, WYNTreeListBoxLine* line) const
{
    if (!TakesDrop(p, line))
        return m_nNoDropCursor;
    return CommandKeyDown() ? m_nCopyCursor : m_nMoveCursor;
}

int WYNTreeListBox::OnMouseMove(UINT flags, const WYNPoint& p)
{
    if (m_bEnabled && m_bColumnTitleBar) {
        if (m_bResizingColumn)
            return ResizeColumn(p);
        TrackColumnTitle(p);
    }
    WYNTreeListBoxLine* line = LineFromPoint(p);
    const int cursor = DragCursor(p, line);
    if (m_bDragging) {
        WYNSetCursor(cursor);
        if (p.y >= m_rect.bottom)
            ScrollTo(WYNPoint(Offset().x, Offset().y + kAutoScrollStep));
        else if (p.y < m_rect.top)
            ScrollTo(WYNPoint(Offset().x, Offset().y - kAutoScrollStep));
        m_ptLastDrag = p;
        // The insertion line moves with the pointer: the lines are drawn again over the old.
        RepaintAllLines();
        MarkForRedraw();
    } else {
        bool anySelected = false;
        for (int i = 0; i < m_Lines.CountLines() && !anySelected; ++i)
            anySelected = m_Lines.LineAt(i)->Selected() || m_Lines.LineAt(i)->PartiallySelected();
        const bool starts = m_bTreeButtonDown && DragNDropEnabled() && line && line->Draggable() && anySelected;
        if (starts) {
            m_bDragging = 1;
            WYNSetCursor(cursor);
            SetCapture();
            CallMeLater(nullptr, 0);  // a pending label edit is dropped
        }
        m_bPendingClickOnSelection = 0;
        if (starts) {
            m_ptLastDrag = p;
            RepaintAllLines();
            MarkForRedraw();
        }
    }
    return WYNListBoxCtrl::OnMouseMove(flags, p);
}

int WYNTreeListBox::OnLButtonUp(UINT flags, const WYNPoint& p)
{
    if (m_bColumnTitleBar && m_bResizingColumn) {
        ReleaseCapture();
        m_bResizingColumn = 0;
        return 0;
    }
    m_bTreeButtonDown = 0;
    if (m_bDragging) {
        m_bDragging = 0;
        ReleaseCapture();
        WYNSetCursor(kArrowCursor);
        RepaintAllLines();
        MarkForRedraw();
        const bool copy = CommandKeyDown();
        WYNTreeListBoxLine* line = LineFromPoint(p);
        if (TakesDrop(p, line)) {
            if (line)
                line->Dropped(copy);
            else
                Dropped(copy);
        }
    }
    return WYNListBoxCtrl::OnLButtonUp(flags, p);
}

void WYNTreeListBox::EnableDragNDrop(int moveCursor, int copyCursor, int noDropCursor)
{
    if (moveCursor == 0) {
        m_nMoveCursor = m_nCopyCursor = m_nNoDropCursor = 0;
        return;
    }
    m_nMoveCursor = moveCursor;
    m_nCopyCursor = copyCursor ? copyCursor : moveCursor;
    m_nNoDropCursor = noDropCursor ? noDropCursor : kNoDropCursor;
}
