// A multiple-selection list box with a 16-pixel title bar of columns above its lines: the
// column separators can be dragged, and in a sorted list a click on a title sorts by that
// column, a second click reversing the order.
#pragma once

#include "WYNListBoxCtrl.h"

#include <memory>
#include <vector>

// One column's title, alignments, width and sort direction, owned by the list's m_aColumns.
class Column {
public:
    Column(const WCHAR* title, int titleAlignment, int contentAlignment)
        : m_sTitle(title ? title : u""), m_nTitleAlignment(titleAlignment), m_nContentAlignment(contentAlignment)
    {
    }
    int GetWidth() const { return m_nWidth; }
    void SetWidth(int w) { m_nWidth = w; }
    const WYNString& GetString() const { return m_sTitle; }
    int GetTitleAlignment() const { return m_nTitleAlignment; }
    void SetTitleAlignment(int a) { m_nTitleAlignment = a; }
    int GetContentAlignment() const { return m_nContentAlignment; }
    void SetContentAlignment(int a) { m_nContentAlignment = a; }

    // The width stays at 10 until AddColumn shares out the list width or a drag or SetColumnWidth
    // changes it.
    int m_nWidth = 10;
    WYNString m_sTitle;
    int m_nTitleAlignment;
    int m_nContentAlignment;
    // Toggled by a second click on this column's title; it decides the search in SortLine and the
    // arrow painted on the title.
    int m_bDescending = 0;
};

class WYNColumnListBoxCtrl;

class WYNColumnListBoxLine : public WYNListBoxLine {
public:
    WYNColumnListBoxLine(WYNListBoxCtrl* list, const WCHAR* text, bool showCheckBox);
    WYNColumnListBoxLine(WYNListBoxCtrl* list, bool showCheckBox);
    void DrawItem(WYNTrueColorDC* dc, const CLR& text, const CLR& background, const WYNRect* rect) override;
    int GetItemWidth() const override;
    void SetColumnText(int column, const WCHAR* text);
    // The text of a column; a missing one is empty.
    WYNString GetColumnText(int column) const;
    const std::vector<std::unique_ptr<Column>>* GetListColumns() const;
    void GetColumnListRect(WYNRect* rect) const;

protected:
    // Indexed by column and filled on demand, so it can be shorter than the column count; missing
    // entries read as empty.
    std::vector<WYNString> m_aColumnTexts;
    // Set from a dynamic cast of the owning list, so it is null for any other list type.
    WYNColumnListBoxCtrl* m_pColumnList = nullptr;
};

class WYNColumnListBoxCtrl : public WYNListBoxCtrl {
public:
    // kResizableColumns is a bit of m_nFlags, set or cleared by Setup from the constructor's
    // argument.
    enum : int { kTitleHeight = 16, kResizableColumns = 0x4000000 };

    WYNColumnListBoxCtrl(WYNDialog* dialog, int id, const WYNRect& rect, int fontId, int style, int flags,
                         bool resizable);
    WYNColumnListBoxCtrl(WYNDialog* dialog, const ControlRecord& record, bool resizable);
    WYNColumnListBoxCtrl(WYNControl* templateControl, bool resizable);

    // Also records the hit column in m_nSeparatorColumn, which a later drag in OnMouseMove reads.
    virtual bool IsOnColumnSeparator(const WYNPoint& p);
    virtual void DrawColumnsTitle(WYNTrueColorDC* dc);
    virtual void AddColumn(const WCHAR* title, int contentAlignment, int titleAlignment);

    void SetControlPos(int x, int y, int width, int height, int flags) override;
    int OnLButtonDown(UINT flags, const WYNPoint& p) override;
    int OnLButtonUp(UINT flags, const WYNPoint& p) override;
    int OnLButtonDblClk(UINT flags, const WYNPoint& p) override;
    int OnMouseMove(UINT flags, const WYNPoint& p) override;
    void PaintControl(WYNTrueColorDC* dc) override;
    using WYNControl::PaintControl;
    void DrawItemBox(WYNTrueColorDC* dc) override;
    WYNRect GetListRect() const override;
    WYNRect GetVScrollRect() const override;
    WYNRect GetHScrollRect() const override;
    int SortLine(const WCHAR* text) override;
    int SortLine(const WYNListBoxLine* line) override;

    int GetColumnCount() const { return int(m_aColumns.size()); }
    int GetColumnWidth(int index) const;
    bool SetColumnWidth(int index, int width);
    bool GetColumnAlignment(int index, int* content, int* title) const;
    bool SetColumnAlignment(int index, int content, int title);
    int GetSortColumn() const { return m_nSortColumn; }
    // Reads the direction stored on the sort column; with no columns the list counts as ascending.
    bool IsSortDescending() const { return m_aColumns.empty() ? false : m_aColumns[size_t(m_nSortColumn)]->m_bDescending; }
    const std::vector<std::unique_ptr<Column>>& Columns() const { return m_aColumns; }

protected:
    // The base list rectangle, title bar included, from which the title bar, scroll bars and line
    // area are derived.
    WYNRect BaseListRect() const { return WYNListBoxCtrl::GetListRect(); }
    WYNRect TitleBarRect();
    int TitleFromPoint(const WYNPoint& p);
    void UpdateHRange();
    void RedrawTitles();
    void DecideBars();
    void MoveBars();
    // Paints the bars that are marked, over what lies there (the bars cover their area).
    void PaintOwnBars(WYNTrueColorDC* dc);
    void Setup(bool resizable);

    // Nonzero from a press on a separator until release; while set, mouse moves resize
    // m_nSeparatorColumn.
    int m_bResizingColumn = 0;
    int m_nSeparatorColumn = -1;
    // The title pressed and still awaiting release, or -1.
    int m_nPressedTitle = -1;
    // Indexes m_aColumns, so callers check for columns before reading through it.
    int m_nSortColumn = 0;
    // The title under the pointer in a sorted list, or -1; it is painted unshaded.
    int m_nHotTitle = -1;
    std::vector<std::unique_ptr<Column>> m_aColumns;
};
