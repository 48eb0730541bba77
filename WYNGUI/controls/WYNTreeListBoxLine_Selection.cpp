// Selection of tree lines: a line's state goes down to its subtree and comes up to its
// ancestors, which are selected when all their children are, and partially selected when
// only some are. Every change runs in a selection batch of the tree, so a whole click sends
// one notification at most.
#include "WYNTreeListBox.h"
#include "WYNTreeListBoxLine.h"

#include <functional>
#include <vector>

void WYNTreeListBoxLine::SetSelection(bool selected, bool partial, EOrigin origin, bool byUser)
{
    WYNTreeListBox* tree = TreeList();
    if (int(selected) != m_bSelected) {
        m_bSelected = selected;
        if (tree)
            tree->SelChanged() = 1;
        OnSelect(selected, origin, byUser);
    }
    if (int(partial) != m_bPartiallySelected) {
        m_bPartiallySelected = partial;
        if (tree)
            tree->SelChanged() = 1;
        OnPartialSelect(partial, origin, byUser);
    }
}

void WYNTreeListBoxLine::Select(bool selected, bool byUser, bool subtree)
{
    WYNTreeListBox::SelectionBatch batch(TreeList(), true);
    if (int(selected) != m_bSelected || m_bPartiallySelected)
        SetSelection(selected, false, eOriginSelf, byUser);
    if (subtree)
        SelectSubTree(selected, byUser);
    if (Parent())
        Parent()->UpdateSelection(byUser);
}

void WYNTreeListBoxLine::SelectSubTree(bool selected, bool byUser)
{
    for (int i = 0; i < m_pChildren->CountLines(); ++i) {
        WYNTreeListBoxLine* child = m_pChildren->LineAt(i);
        child->SetSelection(selected, false, eOriginParent, byUser);
        child->SelectSubTree(selected, byUser);
    }
}

void WYNTreeListBoxLine::UpdateSelection(bool byUser)
{
    // A line without children has nothing to follow.
    if (IsLeaf())
        return;
    int all = 1, some = 0;
    bool ranToEnd = true;
    for (int i = 0; i < m_pChildren->CountLines(); ++i) {
        const WYNTreeListBoxLine* child = m_pChildren->LineAt(i);
        if (!child->m_bSelected) {
            all = 0;
            if (some) {
                ranToEnd = false;
                break;
            }
        }
        if (child->m_bSelected != child->m_bPartiallySelected) {
            some = 1;
            if (!all) {
                ranToEnd = false;
                break;
            }
        }
    }
    if (ranToEnd && all)
        some = 0;
    if (all == m_bSelected && some == m_bPartiallySelected)
        return;
    DoUpdateSelection(all != 0, some != 0, eOriginChildren, byUser);
    if (Parent())
        Parent()->UpdateSelection(byUser);
}

void WYNTreeListBoxLine::Selected(bool selected, bool notify, bool subtree)
{
    WYNTreeListBox* tree = TreeList();
    WYNTreeListBox::SelectionBatch batch(tree, notify);
    Select(selected, false, subtree);
    if (selected && tree && tree->DisplayedIndex(this) >= 0)
        tree->LastSelectedLine(this);
}

void WYNTreeListBoxLine::UserSelected(bool selected, bool subtree)
{
    WYNTreeListBox::SelectionBatch batch(TreeList(), true);
    Select(selected, true, subtree);
}

void WYNTreeListBoxLine::SelectRange(const WYNTreeListBoxLine* from, const WYNTreeListBoxLine* to)
{
    WYNTreeListBox* tree = TreeList();
    WYNTreeListBox::SelectionBatch batch(tree, true);
    // Every line in tree order, expanded or not.
    std::vector<WYNTreeListBoxLine*> order;
    const std::function<void(const LineList&)> walk = [&](const LineList& lines) {
        for (int i = 0; i < lines.CountLines(); ++i) {
            order.push_back(lines.LineAt(i));
            walk(lines.LineAt(i)->Lines());
        }
    };
    walk(*tree->Lines());
    size_t k = 0;
    while (k < order.size() && order[k] != from && order[k] != to)
        ++k;
    if (k == order.size())
        return;
    const WYNTreeListBoxLine* other = order[k] == from ? to : from;
    for (; k < order.size(); ++k) {
        WYNTreeListBoxLine* line = order[k];
        if (line == other) {
            line->Selected(true, true, true);
            break;
        }
        // A line with children on the way follows its leaves.
        if (line->IsLeaf())
            line->Selected(true, true, true);
    }
}
