// One line of a tree list: a list box line that owns its children, carries a selected and
// a partially selected state that propagate up and down the tree, expands and collapses,
// draws its connectors and expander through the tree's look, and can open an editor over
// its label. Programs derive their own lines for text, columns, drops and editable labels.
#pragma once

#include "WYNLineList.h"
#include "WYNLineListElement.h"
#include "WYNListBoxLine.h"
#include "WYNTooltipClient.h"

#include <memory>

class WYNTreeListBox;

class WYNTreeListBoxLine : public WYNListBoxLine,
                           public WYNLineListElement<WYNTreeListBoxLine>,
                           public WYNTooltipClient {
public:
    class TreeLabelEditor;
    typedef WYNLineList<WYNTreeListBoxLine> LineList;
    enum LineState { eNormal = 0, eSelected = 1, ePartiallySelected = 2 };
    // Why a selection hook runs: the line itself was set, its state was recomputed from its
    // children, or it came down from its parent.
    enum EOrigin { eOriginSelf = 0, eOriginChildren = 1, eOriginParent = 2 };

    explicit WYNTreeListBoxLine(WYNTreeListBox* tree);
    ~WYNTreeListBoxLine() override;

    // List box line overrides.
    void DrawItem(WYNTrueColorDC* dc, const CLR& text, const CLR& background, const WYNRect* clip) override;
    int GetItemWidth() const override;
    int OnLButtonUp(UINT flags, const WYNPoint& p) override;
    int OnLButtonDblClk(UINT flags, const WYNPoint& p) override;
    int OnRButtonDown(UINT flags, const WYNPoint& p) override;
    int OnMouseMove(UINT flags, const WYNPoint& p) override;

    // Own virtual operations.
    virtual void Expanded(bool expanded);
    virtual bool Draggable() { return true; }
    virtual bool AcceptsDrop() { return true; }
    // A drop over the upper half goes above the line, over the lower half below it.
    virtual bool IsDualDropLine() { return true; }
    void NotifyCloseTooltip() override { m_bTooltipShown = 0; }
    virtual void DrawBackground(WYNTrueColorDC* dc, WYNRect rect, LineState state, bool focus);
    void SetParent(WYNTreeListBoxLine* parent) override;
    // Lays the tree's columns across the item and draws each through DrawColumn.
    virtual void DrawItem(WYNTrueColorDC* dc, int contentLeft);
    // Text drawing for DrawColumn overrides; a null rect is the item's from x + dx, a null
    // colour the tree's colour for this line.
    virtual void DrawLineText(WYNTrueColorDC* dc, const WCHAR* text, const WYNRect* rect, float scale, int align,
                              const CLR* colour, int x, int dx, int dy);
    virtual bool ShowTooltipIfTruncated() const { return true; }
    virtual WYNString LabelToEdit() const { return WYNString(); }
    virtual bool UserExpandable() { return true; }
    virtual void OnSelect(bool, EOrigin, bool) {}
    virtual void OnPartialSelect(bool, EOrigin, bool) {}
    virtual void OnExpand(bool) {}
    virtual bool EditableLabel() const { return false; }
    virtual WYNRect LabelRect() const;
    virtual void DrawColumn(WYNTrueColorDC*, int, WYNRect) {}
    virtual int ColumnWidth(int) const { return 10; }
    virtual WYNRect SelectionRect() const { return Rect(); }
    virtual void LabelChanged(WYNString) {}
    virtual void Dropped(bool) {}
    virtual void DoUpdateSelection(bool selected, bool partial, EOrigin origin, bool byUser)
    {
        SetSelection(selected, partial, origin, byUser);
    }

    WYNTreeListBox* TreeList();
    const WYNTreeListBox* TreeList() const;
    bool Expanded() const { return m_bExpanded != 0; }
    void ExpandAll();
    void ContractAll();
    bool IsLeaf() const { return m_pChildren->CountLines() == 0; }
    void Selected(bool selected, bool notify, bool subtree);
    bool Selected() const { return m_bSelected != 0; }
    void UserSelected(bool selected, bool subtree);
    bool PartiallySelected() const { return m_bPartiallySelected != 0; }
    void SelectRange(const WYNTreeListBoxLine* from, const WYNTreeListBoxLine* to);
    bool IsLineDescendant(const WYNTreeListBoxLine* line) const;
    int Depth() const { return m_nDepth; }
    // Where the label starts: the indents of the levels above and this level's expander.
    int Indentation() const;
    LineList& Lines() { return *m_pChildren; }
    const LineList& Lines() const { return *m_pChildren; }
    // Opens the label editor (the tree's timer runs it after CallMeLater).
    void TimeElapsed();
    // A press the tree hands to the line, x in content coordinates; 1 lets the tree go on.
    int LButtonDown(UINT flags, WYNPoint p);
    int MouseMove(UINT flags, WYNPoint p) { return OnMouseMove(flags, p); }
    void Select(bool selected, bool byUser, bool subtree);
    void SelectSubTree(bool selected, bool byUser);
    void CalcDepth();
    void UpdateSelection(bool byUser);
    void SetSelection(bool selected, bool partial, EOrigin origin, bool byUser);
    TreeLabelEditor* GetLabelEditor() const { return m_pLabelEditor.get(); }

protected:
    // The left edge of the expander cell of this line, in item coordinates.
    int ExpanderLeft() const;
    bool IsOnExpander(const WYNPoint& p) const;
    // This line, or its ancestor at the tree's selection level when it lies deeper.
    WYNTreeListBoxLine* AtSelectionLevel();

    std::unique_ptr<LineList> m_pChildren;
    std::unique_ptr<TreeLabelEditor> m_pLabelEditor;
    int m_nDepth = 0;
    int m_bExpanded = 0;
    int m_bSelected = 0;
    int m_bPartiallySelected = 0;
    int m_bTooltipShown = 0;
};
