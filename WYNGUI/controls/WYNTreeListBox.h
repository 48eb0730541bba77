// A list box whose lines form a tree. The real data lives in the lines' own lists; the
// list box's line array only borrows the lines of the expanded branches, in tree order,
// and is rebuilt before every paint. On top of the list box: a selection that propagates
// up and down with a partially selected state, a selection level that moves clicks up to
// the ancestors at a chosen depth, a column title bar with draggable separators, drag and
// drop of the selected lines with an insertion line, a replaceable look, delayed label
// editing and batched selection notifications (at most one eMsgSelChanged per batch).
//
// Adding and removing lines: InsertLine and RemoveLine below, which keep the lists' parent
// links and last flags and rebuild the displayed lines. Lines are built with the tree they
// go into.
#pragma once

#include "WYNListBoxCtrl.h"
#include "WYNTreeListBoxLine.h"
#include "WYNTreeListLook.h"

#include <memory>

class WYNTreeListBox : public WYNListBoxCtrl {
public:
    typedef WYNTreeListBoxLine::LineList LineList;
    static constexpr int kTitleBarHeight = 16;
    static constexpr int kNoDropCursor = 13;

    struct Column {
        int width = 10;
        WYNString title = u"column";
    };
    class ColumnList : public std::vector<Column> {
    public:
        void AddColumn(const WYNString& title, int width) { push_back(Column{width, title}); }
        void RemoveColumn(int index) { erase(begin() + index); }
        void SetColumnName(int index, const WYNString& title) { (*this)[size_t(index)].title = title; }
        void SetColumnWidth(int index, int width) { (*this)[size_t(index)].width = width; }
        int ColumnCount() const { return int(size()); }
        WYNString ColumnName(int index) const { return (*this)[size_t(index)].title; }
        int ColumnWidth(int index) const { return (*this)[size_t(index)].width; }
    };

    // Opens a selection batch for its scope; the outermost batch, when it closes after a
    // change, sends the notification if it was opened with one (also when an exception
    // leaves the scope).
    class SelectionBatch {
    public:
        SelectionBatch(WYNTreeListBox* tree, bool notify);
        ~SelectionBatch();
        SelectionBatch(const SelectionBatch&) = delete;
        SelectionBatch& operator=(const SelectionBatch&) = delete;

    private:
        WYNTreeListBox* m_pTree;
        bool m_bNotify;
        int m_nUncaught;
    };

    WYNTreeListBox(WYNDialog* dialog, int id, const WYNRect& rect, int fontId, int style, int flags);
    WYNTreeListBox(WYNDialog* dialog, const ControlRecord& record);
    explicit WYNTreeListBox(WYNControl* templateControl);
    ~WYNTreeListBox() override;

    // Control and list box overrides.
    void DestroyControl() override;
    int OnLButtonDown(UINT flags, const WYNPoint& p) override;
    int OnLButtonUp(UINT flags, const WYNPoint& p) override;
    int OnMouseMove(UINT flags, const WYNPoint& p) override;
    void OnTimer() override;
    void PaintControl(WYNTrueColorDC* dc) override;
    using WYNListBoxCtrl::PaintControl;
    void ResetContent() override;
    WYNRect GetListRect() const override;
    void DrawItemBox(WYNTrueColorDC* dc) override;
    WYNRect GetVScrollRect() const override;
    bool GetListState(std::vector<int>& state) const override;
    bool SetListState(const std::vector<int>& state) override;

    // Own virtual operations.
    // Where an insertion line goes for a drop over `line`; sets the indent of that line.
    virtual WYNTreeListBoxLine* GetCorrectedOverLine(WYNTreeListBoxLine* line, int dropOffset, int& indent);
    // Whether a drop on the empty space below the lines is taken, and that drop.
    virtual bool AcceptsDrop() { return false; }
    virtual void Dropped(bool) {}
    // 1 when a drop goes below the line under the pointer, 0 above it or over no line.
    virtual int DropOffset() const;
    virtual void OnSelectionChange() {}

    // Lines.
    // Takes the line into the children of parent (null: the top level) at the index (-1:
    // at the end).
    void InsertLine(WYNTreeListBoxLine* parent, WYNTreeListBoxLine* line, int index = -1);
    // Takes the line and its subtree out of the tree and gives them to the caller.
    WYNTreeListBoxLine* RemoveLine(WYNTreeListBoxLine* line);
    // The displayed line at the index; not checked.
    WYNTreeListBoxLine* GetItem(int index) const { return static_cast<WYNTreeListBoxLine*>(m_aLines[size_t(index)]); }
    LineList* Lines() { return &m_Lines; }
    const LineList* Lines() const { return &m_Lines; }
    WYNTreeListBoxLine* LineFromPoint(const WYNPoint& p) const;
    int DisplayedIndex(const WYNTreeListBoxLine* line) const { return GetLineIndex(line); }
    void UpdateItemList();

    // Look, layout and columns.
    void Look(std::unique_ptr<const WYNTreeListLook> look);
    const WYNTreeListLook* Look() const { return m_pLook.get(); }
    void Indent(int indent) { m_nIndent = indent; }
    int Indent() const { return m_nIndent; }
    void HasColumnTitleBar(bool has);
    bool HasColumnTitleBar() const { return m_bColumnTitleBar != 0; }
    ColumnList& Columns() { return m_Columns; }
    const ColumnList& Columns() const { return m_Columns; }
    bool IsOnColumnSeparator(const WYNPoint& p);
    void PaintColumnTitleBar(WYNTrueColorDC* dc);

    // Selection.
    void TreeSelectionLevel(int level);
    int TreeSelectionLevel() const { return m_nTreeSelectionLevel; }
    void LastSelectedLine(const WYNTreeListBoxLine* line);
    int LastSelectedLine() const { return m_nAnchor; }
    int CountSelectedItems(int level) const { return CountSelectedItems(m_Lines, level); }
    static int CountSelectedItems(const LineList& lines, int level);
    int CountSelectedLeaves() const { return CountSelectedLeaves(m_Lines); }
    static int CountSelectedLeaves(const LineList& lines);
    void UserSelectable(bool selectable);
    bool UserSelectable() const { return m_bUserSelectable != 0; }
    void SelectNone(bool byUser, bool notify);
    void SelectAll(bool byUser);
    void SelectionChanged();
    void SelectSubTrees(LineList& lines, int level);
    int& SelNotificationDepth() { return m_nSelBatchDepth; }
    int& SelChanged() { return m_bSelChanged; }

    // Drag and drop and delayed work.
    void EnableDragNDrop(int moveCursor, int copyCursor, int noDropCursor);
    bool DragNDropEnabled() const { return m_nMoveCursor != 0; }
    bool IsDragging() const { return m_bDragging != 0; }
    int CopyCursor() const { return m_nCopyCursor; }
    int NoDropCursor() const { return m_nNoDropCursor; }
    // The line's TimeElapsed runs at the next tick after the delay; a null line cancels.
    void CallMeLater(WYNTreeListBoxLine* line, int milliseconds);
    WYNTreeListBoxLine* CallMeLaterLine() const { return m_pCallMeLater; }
    int& PendingClickOnSelection() { return m_bPendingClickOnSelection; }

protected:
    void Init();
    void UpdateItemListImpl(const LineList& lines);
    // The cursor a drag shows over the point, and whether the point takes the drop.
    int DragCursor(const WYNPoint& p, WYNTreeListBoxLine* line) const;
    bool TakesDrop(const WYNPoint& p, WYNTreeListBoxLine* line) const;
    int ResizeColumn(const WYNPoint& p);
    void TrackColumnTitle(const WYNPoint& p);
    void RepaintTitleBarNow();
    void DrawInsertionLine(WYNTrueColorDC* dc);
    // Forgets a pending label edit of the line or of a line below it.
    void DropCallMeLaterIn(const WYNTreeListBoxLine* line);

    int m_bPendingClickOnSelection = 0;
    int m_nMoveCursor = 0;
    int m_nCopyCursor = 0;
    int m_nNoDropCursor = 0;
    int m_bDragging = 0;
    WYNPoint m_ptLastDrag;
    int m_nSelBatchDepth = 0;
    int m_bSelChanged = 0;
    int m_bTreeButtonDown = 0;
    LineList m_Lines;
    int m_nTreeSelectionLevel = -1;
    int m_nIndent = 16;
    std::unique_ptr<const WYNTreeListLook> m_pLook;
    WYNTreeListBoxLine* m_pCallMeLater = nullptr;
    int m_nAnchor = 0;
    int m_bUserSelectable = 1;
    int m_bResizingColumn = 0;
    int m_nResizedColumn = 0;
    int m_nHoveredColumnTitle = -1;
    int m_bColumnTitleBar = 0;
    ColumnList m_Columns;
};
