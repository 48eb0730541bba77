/*
 * Implements one line of the tree. The line owns its children list and an optional label editor,
 * and reaches its tree through the list pointer. Depth comes from the parent and is recomputed
 * down the subtree on every reparenting. Horizontal positions are sums of the look's per-depth
 * indents. Drawing lays the background by selection state, the ancestors' connecting lines, the
 * expander or leaf element, then the column cells. Clicks toggle expansion on the expander;
 * otherwise they map to the ancestor at the tree's selection level and select inside one batch. A
 * click on an already selected editable label asks the tree for a delayed TimeElapsed, which opens
 * the label editor.
 */
#include "WYNTreeListBoxLine.h"

#include "TreeLabelEditor.h"
#include "WYNApplication.h"
#include "WYNDialog.h"
#include "WYNFont.h"
#include "WYNMenu.h"
#include "WYNTreeListBox.h"

#include <algorithm>

namespace {
const CLR kFocusedBack(250, 250, 255), kUnfocusedBack(242, 243, 250);
const CLR kSelectedFill(212, 215, 230), kPartialOutline(169, 175, 205);
const CLR kText(90, 95, 125), kDarkText(45, 47, 62);
// Tab stop spacing, in pixels, used when measuring a label for the tooltip.
const int kTabStep = 50;
// Delay between a click on a selected label and the opening of its editor.
const int kEditDelayMs = 300;
const uint32_t kTooltipRestMs = 500;
enum { kCmdExpandAll = 1, kCmdContractAll = 2 };
}  // namespace

// Every line gets its own children list at construction, so m_pChildren is never null while the
// line lives.
WYNTreeListBoxLine::WYNTreeListBoxLine(WYNTreeListBox* tree)
    : WYNListBoxLine(tree, false), m_pChildren(std::make_unique<LineList>(this))
{
}

WYNTreeListBoxLine::~WYNTreeListBoxLine()
{
    m_pChildren.reset();
    m_pLabelEditor.reset();
    // The tooltip must not tell a deleted line that it closed.
    if (pWYNApplication && pWYNApplication->m_Tooltip.Client() == this)
        pWYNApplication->m_Tooltip.ReplaceClient(nullptr);
}

WYNTreeListBox* WYNTreeListBoxLine::TreeList() { return static_cast<WYNTreeListBox*>(m_pList); }
const WYNTreeListBox* WYNTreeListBoxLine::TreeList() const { return static_cast<const WYNTreeListBox*>(m_pList); }

// ---- Layout ----

int WYNTreeListBoxLine::ExpanderLeft() const
{
    const WYNTreeListLook* look = TreeList()->Look();
    // Adds the look's indent for each level above this line. Example: depth 2 with indents 16 and
    // 20 gives 36.
    int x = 0;
    for (int l = 0; l < m_nDepth; ++l)
        x += look->Indent(l);
    return x;
}

int WYNTreeListBoxLine::Indentation() const { return ExpanderLeft() + TreeList()->Look()->ExpanderWidth(m_nDepth); }

bool WYNTreeListBoxLine::IsOnExpander(const WYNPoint& p) const
{
    // The point is measured from the control's left edge plus 2 pixels. Both ends of the
    // expander's span count as on it.
    const int x = p.x - TreeList()->GetControlRect().left - 2;
    const int left = ExpanderLeft();
    return x >= left && x <= left + TreeList()->Look()->ExpanderWidth(m_nDepth);
}

WYNRect WYNTreeListBoxLine::LabelRect() const
{
    WYNRect r = TreeList()->GetItemRect();
    r.left += Indentation();
    return r;
}

int WYNTreeListBoxLine::GetItemWidth() const
{
    const WYNTreeListBox::ColumnList& columns = TreeList()->Columns();
    const int n = columns.ColumnCount();
    int width = 0;
    // Every column but the last takes the shared width; the last takes this line's own
    // ColumnWidth. Example: shared widths 100 and 80 with this line's last column at 150 give 330.
    for (int i = 0; i + 1 < n; ++i)
        width += columns.ColumnWidth(i);
    return width + (n > 0 ? ColumnWidth(n - 1) : 0);
}

void WYNTreeListBoxLine::CalcDepth()
{
    // A top-level line has depth 0. The recursion keeps each descendant one deeper than its parent
    // after a move.
    m_nDepth = Parent() ? Parent()->Depth() + 1 : 0;
    for (int i = 0; i < m_pChildren->CountLines(); ++i)
        m_pChildren->LineAt(i)->CalcDepth();
}

void WYNTreeListBoxLine::SetParent(WYNTreeListBoxLine* parent)
{
    WYNLineListElement<WYNTreeListBoxLine>::SetParent(parent);
    CalcDepth();
    if (parent) {
        // The parent's selection is recomputed from its children in a batch that does not notify,
        // so an enclosing batch such as InsertLine's sends the notification.
        WYNTreeListBox::SelectionBatch batch(TreeList(), false);
        parent->UpdateSelection(false);
    }
}

bool WYNTreeListBoxLine::IsLineDescendant(const WYNTreeListBoxLine* line) const
{
    // Searches every child recursively, collapsed or not. A line is not its own descendant.
    for (int i = 0; i < m_pChildren->CountLines(); ++i) {
        const WYNTreeListBoxLine* child = m_pChildren->LineAt(i);
        if (child == line || child->IsLineDescendant(line))
            return true;
    }
    return false;
}

// ---- Expansion ----

void WYNTreeListBoxLine::Expanded(bool expanded)
{
    // An unchanged state returns early, so ExpandAll and ContractAll can call this on every line.
    if (int(expanded) == m_bExpanded)
        return;
    m_bExpanded = expanded;
    WYNTreeListBox* tree = TreeList();
    // The displayed array is rebuilt before measuring, so the newly shown children sit right after
    // this line's index.
    tree->UpdateItemList();
    const int index = tree->DisplayedIndex(this);
    if (expanded && index >= 0) {
        // The opened branch comes into view: a tall one from the view's top, a short one
        // ending at its bottom.
        int block = Height();
        // block is this line's height plus the heights of its descendants now shown below it.
        for (int i = index + 1; i < tree->GetCount() && IsLineDescendant(tree->GetItem(i)); ++i)
            block += tree->GetItem(i)->Height();
        int y = 0;
        for (int i = 0; i < index; ++i)
            y += tree->GetItem(i)->Height();
        const int view = tree->GetListRect().Height();
        const WYNPoint offset = tree->Offset();
        // Scrolls only when the block ends below the view. Example: with view 200, offset 0, line
        // at y 150 and block 100, 200 < 250, so the view scrolls to 150 + min(0, -100) = 50 and
        // the block ends at the view's bottom. A block of 300 scrolls to 150 instead, with its top
        // at the view's top.
        if (view + offset.y < y + block)
            tree->ScrollTo(WYNPoint(offset.x, y + std::min(0, block - view)));
    }
    OnExpand(expanded);
    tree->RepaintAllLines();
    tree->MarkForRedraw();
}

void WYNTreeListBoxLine::ExpandAll()
{
    // This line is expanded before its children, and each line whose state changes rebuilds the
    // displayed lines once.
    Expanded(true);
    for (int i = 0; i < m_pChildren->CountLines(); ++i)
        m_pChildren->LineAt(i)->ExpandAll();
}

void WYNTreeListBoxLine::ContractAll()
{
    Expanded(false);
    for (int i = 0; i < m_pChildren->CountLines(); ++i)
        m_pChildren->LineAt(i)->ContractAll();
}

// ---- Drawing ----

void WYNTreeListBoxLine::DrawItem(WYNTrueColorDC* dc, const CLR&, const CLR&, const WYNRect*)
{
    WYNTreeListBox* tree = TreeList();
    const WYNTreeListLook* look = tree->Look();
    WYNRect rect = Rect();
    rect.right += 2;
    // A full selection wins over a partial one.
    const LineState state = m_bSelected ? eSelected : m_bPartiallySelected ? ePartiallySelected : eNormal;
    DrawBackground(dc, rect, state, tree->HasFocus());
    const int copyType = tree->IsEnabled() ? WYNTrueColorDC::kNormal : WYNTrueColorDC::kDisabled;
    WYNRect cell(rect.left + ExpanderLeft(), rect.top, 0, rect.bottom);
    cell.right = cell.left + look->ExpanderWidth(m_nDepth);
    const int contentLeft = cell.right;

    // The vertical lines of the ancestors that have later siblings, each in its own cell.
    WYNRect ancestorCell = cell;
    const WYNTreeListBoxLine* ancestor = Parent();
    // Climbs one ancestor per level, moving the cell left by that level's indent. A vertical line
    // is drawn where that ancestor has a later sibling.
    for (int l = m_nDepth - 1; l >= 0 && ancestor; --l, ancestor = ancestor->Parent()) {
        ancestorCell.Offset(-look->Indent(l), 0);
        if (!ancestor->Last())
            look->DrawElement(dc, WYNTreeListLook::eVerticalLine, ancestorCell, m_nDepth, copyType);
    }
    int element = IsLeaf() ? WYNTreeListLook::eLeaf : m_bExpanded ? WYNTreeListLook::eExpanded : WYNTreeListLook::eCollapsed;
    // Last lines use the matching element shifted by the gap between eLastLeaf and eLeaf, so the
    // look's last variants must follow the plain ones in the same order.
    if (Last())
        element += WYNTreeListLook::eLastLeaf - WYNTreeListLook::eLeaf;
    look->DrawElement(dc, WYNTreeListLook::TreeElement(element), cell, m_nDepth, copyType);
    DrawItem(dc, contentLeft);
}

void WYNTreeListBoxLine::DrawItem(WYNTrueColorDC* dc, int)
{
    const WYNTreeListBox* tree = TreeList();
    const WYNRect item = tree->GetItemRect();
    const WYNTreeListBox::ColumnList& columns = tree->Columns();
    int x = 0;
    // Cells are laid from x 0, each clipped to the item's right edge, and columns starting at or
    // past that edge are not drawn. Example: widths 100, 100, 100 in a 250-wide item give cells
    // 0–100, 100–200 and 200–250.
    for (int i = 0; i < columns.ColumnCount() && x < item.right; ++i) {
        const WYNRect cell(x, item.top, std::min(x + columns.ColumnWidth(i), item.right), item.bottom);
        DrawColumn(dc, i, cell);
        x = cell.right;
    }
}

void WYNTreeListBoxLine::DrawBackground(WYNTrueColorDC* dc, WYNRect rect, LineState state, bool focus)
{
    dc->FillRect(&rect, focus ? kFocusedBack : kUnfocusedBack);
    const WYNRect selection = SelectionRect();
    // A selected line is filled; a partly selected one only gets an outline.
    if (state == eSelected)
        dc->FillRect(&selection, kSelectedFill);
    else if (state == ePartiallySelected)
        dc->DrawRect(selection, kPartialOutline);
}

void WYNTreeListBoxLine::DrawLineText(WYNTrueColorDC* dc, const WCHAR* text, const WYNRect* rect, float scale,
                                      int align, const CLR* colour, int x, int dx, int dy)
{
    const WYNTreeListBox* tree = TreeList();
    // An explicit colour wins. Otherwise, in an enabled tree, the anchor line, the hot line and
    // selected lines use the dark text colour, and all other lines the default.
    CLR c = kText;
    if (colour) {
        c = *colour;
    } else if (tree->IsEnabled()) {
        const int index = tree->DisplayedIndex(this);
        if ((index >= 0 && (index == tree->LastSelectedLine() || index == tree->GetHotItem())) || m_bSelected)
            c = kDarkText;
    }
    WYNRect r;
    // Without a rectangle, the text goes in the item rectangle, starting at x + dx and shifted by
    // dx and dy.
    if (rect) {
        r = *rect;
    } else {
        r = tree->GetItemRect();
        r.left = x + dx;
        r.right += dx;
        r.top += dy;
        r.bottom += dy;
    }
    dc->TextOut(tree->GetFont(), &r, text, align, c, scale, 0);
}

// ---- Mouse ----

WYNTreeListBoxLine* WYNTreeListBoxLine::AtSelectionLevel()
{
    const int level = TreeList()->TreeSelectionLevel();
    WYNTreeListBoxLine* line = this;
    // Climbs to the ancestor at the tree's selection level. A negative level, or a line already at
    // or above that depth, gives the line itself.
    while (level >= 0 && line->Depth() > level && line->Parent())
        line = line->Parent();
    return line;
}

int WYNTreeListBoxLine::LButtonDown(UINT flags, WYNPoint p)
{
    WYNTreeListBox* tree = TreeList();
    if (pWYNApplication) {
        // The next tooltip waits its full delay.
        pWYNApplication->m_Tooltip.HideTooltip(&kTooltipRestMs);
        pWYNApplication->m_Tooltip.PreventFastTooltipPopup();
    }
    // The expander toggles expansion and consumes the click before any selection happens.
    if (!IsLeaf() && UserExpandable() && IsOnExpander(p)) {
        Expanded(!m_bExpanded);
        return 0;
    }
    // Only a click that the base line reports as 1 goes on to selection.
    if (WYNListBoxLine::OnLButtonDown(flags, p) != 1)
        return 0;
    if (!tree->UserSelectable())
        return 0;
    WYNTreeListBox::SelectionBatch batch(tree, true);
    const int anchor = tree->LastSelectedLine();
    const bool shift = (flags & 0x4) != 0, control = (flags & 0x8) != 0;
    if (m_bSelected && !shift && !control && EditableLabel()) {
        const int leaves = tree->CountSelectedLeaves();
        // Editing is requested only when the selection is this line's alone: this line is the
        // single selected leaf, or every selected leaf lies below it.
        if (leaves == 1 || leaves == WYNTreeListBox::CountSelectedLeaves(*m_pChildren))
            tree->CallMeLater(this, kEditDelayMs);
        if (tree->DragNDropEnabled()) {
            // The selection stays whole until the release, so all of it can be dragged.
            tree->PendingClickOnSelection() = 1;
            return 1;
        }
    }
    WYNTreeListBoxLine* target = AtSelectionLevel();
    tree->RepaintAllLines();
    tree->MarkForRedraw();
    if (control) {
        target->Select(!target->Selected(), true, true);
        tree->LastSelectedLine(target);
    } else if (!shift) {
        tree->SelectNone(true, true);
        target->Select(true, true, true);
        tree->LastSelectedLine(target);
    } else {
        // Shift selects from the anchor to the clicked target. The anchor is clamped to the last
        // displayed line and lifted to the selection level, and the anchor itself stays on its
        // clamped line.
        WYNTreeListBoxLine* other = tree->GetItem(std::min(anchor, tree->GetCount() - 1))->AtSelectionLevel();
        tree->SelectNone(true, true);
        SelectRange(target, other);
        tree->LastSelectedLine(tree->GetItem(std::min(anchor, tree->GetCount() - 1)));
    }
    return 1;
}

int WYNTreeListBoxLine::OnLButtonUp(UINT, const WYNPoint&)
{
    WYNTreeListBox* tree = TreeList();
    // Only a press that deferred its click on the selection acts on release. The selection then
    // narrows to this line's target, as a plain click would have done.
    if (!tree->PendingClickOnSelection())
        return 0;
    tree->PendingClickOnSelection() = 0;
    WYNTreeListBox::SelectionBatch batch(tree, true);
    WYNTreeListBoxLine* target = AtSelectionLevel();
    tree->SelectNone(true, true);
    target->Select(true, true, true);
    tree->LastSelectedLine(target);
    return 0;
}

int WYNTreeListBoxLine::OnLButtonDblClk(UINT, const WYNPoint&)
{
    TreeList()->CallMeLater(nullptr, 0);  // a double click is no request to edit
    return 1;
}

int WYNTreeListBoxLine::OnRButtonDown(UINT, const WYNPoint& p)
{
    WYNTreeListBox* tree = TreeList();
    // A right click on an unselected line first makes it the only selection, using this line
    // itself rather than its selection-level ancestor.
    if (!m_bSelected) {
        WYNTreeListBox::SelectionBatch batch(tree, true);
        tree->SelectNone(true, true);
        Select(true, true, true);
        tree->LastSelectedLine(this);
    }
    // The menu opens only for an expandable branch clicked on its expander. Elsewhere the click is
    // reported as 1.
    if (!UserExpandable() || IsLeaf() || !IsOnExpander(p))
        return 1;
    WYNDialog* dialog = tree->GetParentDialog();
    if (!dialog)
        return 0;
    WYNMenu menu(nullptr, false);
    menu.AddItem(kCmdExpandAll, u"Expand all", 0);
    menu.AddItem(kCmdContractAll, u"Contract all", 0);
    const WYNPoint at = dialog->PointToScreen(WYNPoint(p.x - tree->GetFirstTextPixel(), p.y));
    // The menu point is given y first, with each coordinate narrowed to 16 bits.
    switch (menu.TrackPopupMenuNoNotify(dialog, Point{SInt16(at.y), SInt16(at.x)})) {
    case kCmdExpandAll:
        // Expand all opens this line and every line below it; contract all closes them the same
        // way.
        Expanded(true);
        for (int i = 0; i < m_pChildren->CountLines(); ++i)
            m_pChildren->LineAt(i)->ExpandAll();
        break;
    case kCmdContractAll:
        Expanded(false);
        for (int i = 0; i < m_pChildren->CountLines(); ++i)
            m_pChildren->LineAt(i)->ContractAll();
        break;
    default: break;
    }
    return 0;
}

int WYNTreeListBoxLine::OnMouseMove(UINT flags, const WYNPoint& p)
{
    WYNTreeListBox* tree = TreeList();
    WYNDialog* dialog = tree->GetParentDialog();
    if (ShowTooltipIfTruncated() && pWYNApplication && dialog) {
        WYNTooltip& tooltip = pWYNApplication->m_Tooltip;
        const bool visible = tooltip.IsWindowVisible();
        const WYNString label = LabelToEdit();
        const WYNFont* font = tree->GetFont();
        int width = 0;
        if (font) {
            const int blank = font->GetCharWidth(u' ');
            // Measures the label as the font draws it: a tab jumps to the next 50-pixel stop, or
            // the one after if less than a blank's width is left. Example: at width 45 with a
            // 6-pixel blank, stop 50 is only 5 away, so the width becomes 100; at width 30 it
            // becomes 50.
            for (int i = 0; i < label.GetLength(); ++i) {
                if (label[i] != u'\t') {
                    width += font->GetCharWidth(label[i]);
                    continue;
                }
                const int next = (width / kTabStep + 1) * kTabStep;
                width = next - width < blank ? next + kTabStep : next;
            }
        }
        WYNRect labelRect = LabelRect();
        // A label that fits hides any visible tooltip. One that does not fit is shown once, and
        // m_bTooltipShown stops it from being shown again on each move.
        if (width < labelRect.Width()) {
            if (visible)
                tooltip.HideTooltip(nullptr);
        } else if (!m_bTooltipShown) {
            if (visible)
                tooltip.HideTooltip(nullptr);
            const WYNRect list = tree->GetListRect();
            labelRect.Offset(list.left, Origin().y + list.top - 2);
            const WYNPoint at = dialog->PointToScreen(labelRect.TopLeft());
            tooltip.ShowTooltip(dialog, WYNPoint(at.x - 10, at.y - 20), label, this);
            m_bTooltipShown = 1;
            dialog->SetTimer(0, 600);
        }
    }
    return WYNListBoxLine::OnMouseMove(flags, p);
}

// ---- Label editing ----

void WYNTreeListBoxLine::TimeElapsed()
{
    WYNTreeListBox* tree = TreeList();
    WYNDialog* dialog = tree->GetParentDialog();
    if (!dialog)
        return;
    // The editor gets the label's rectangle moved 6 pixels left and 2 pixels taller, placed in
    // list coordinates and then on screen. The second Offset moves the corner to the screen point
    // and keeps the size.
    WYNRect rect = LabelRect();
    rect.left -= 6;
    rect.right -= 6;
    rect.bottom += 2;
    const WYNRect list = tree->GetListRect();
    rect.Offset(list.left + Origin().x, Origin().y + list.top - 2);
    const WYNPoint topLeft = dialog->PointToScreen(rect.TopLeft());
    rect.Offset(topLeft.x - rect.left, topLeft.y - rect.top);
    // Any earlier editor is destroyed before the new one is made, so a line has at most one.
    m_pLabelEditor.reset();
    m_pLabelEditor = std::make_unique<TreeLabelEditor>(dialog, LabelToEdit(), rect, this);
    m_pLabelEditor->Create(int(0x80000000u));
}
