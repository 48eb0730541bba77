// The windowless list box: an ordered array of owned lines, a single or multiple selection,
// a caret and a hot line, two scroll bars of its own (not dialog controls; they share the
// list's id) and painting that draws only the lines that changed, each through an
// off-screen surface of one line's size. The drop-down list of the combo box, the column
// list and the tree list derive from it and rely on its protected members.
#pragma once

#include "CLR.h"
#include "WYNControl.h"
#include "WYNHScrollBarCtrl.h"
#include "WYNListBoxLine.h"
#include "WYNVScrollBarCtrl.h"

#include <vector>

class WYNListBoxCtrl : public WYNControl {
public:
    enum EAddLineSelectMode { eAddOnly = 0, eAddAndSelect = 1, eAddAndExtend = 2 };
    enum : int {
        kSorted = 0x100,
        kMultipleSelection = 0x200,
        kCheckBoxLines = 0x800000,
        kKeepOnEmptyClick = 0x2000000,
    };
    // The least height of a dialog that holds a list box.
    static constexpr int kLeastDialogHeight = 10;

    // The list's own bars: they move the list before they move, and hand the focus to it.
    class TListBoxVScroll : public WYNVScrollBarCtrl {
    public:
        TListBoxVScroll(WYNListBoxCtrl* owner, const WYNRect& rect);
        void SetFocus() override;
        int OnLButtonDblClk(UINT flags, const WYNPoint& p) override { return OnLButtonDown(flags, p); }
        int OnMouseMove(UINT flags, const WYNPoint& p) override;
        int SetPosition(float value, bool clamp) override;
        int m_bPointerInside = 0;
        WYNListBoxCtrl* m_pOwner;
    };
    class TListBoxHScroll : public WYNHScrollBarCtrl {
    public:
        TListBoxHScroll(WYNListBoxCtrl* owner, const WYNRect& rect);
        void SetFocus() override;
        int OnLButtonDblClk(UINT flags, const WYNPoint& p) override { return OnLButtonDown(flags, p); }
        int OnMouseMove(UINT flags, const WYNPoint& p) override;
        int SetPosition(float value, bool clamp) override;
        int m_bPointerInside = 0;
        WYNListBoxCtrl* m_pOwner;
    };

    WYNListBoxCtrl(WYNDialog* dialog, int id, const WYNRect& rect, int fontId, int style, int flags);
    WYNListBoxCtrl(WYNDialog* dialog, const ControlRecord& record);
    uint32_t WriteControl(ControlRecord& record) const override;
    explicit WYNListBoxCtrl(WYNControl* templateControl);
    ~WYNListBoxCtrl() override;

    // Control overrides.
    void SetupControl() override { CreateScrollBars(); }
    void SetParentDialog(WYNDialog* dialog) override;
    WYNRedrawState ShouldRedraw() const override;
    void MarkForRedraw() override;
    void SetControlPos(int x, int y, int width, int height, int flags) override;
    void FlipControl() override { SetControlPos(0, 0, 0, 0, kKeepPosition | kKeepSize); }
    void Show(bool show) override;
    void SetFocus() override;
    void LoseFocus(bool advance) override;
    void OnKillFocus() override;
    int OnLButtonDown(UINT flags, const WYNPoint& p) override;
    int OnLButtonUp(UINT flags, const WYNPoint& p) override;
    int OnLButtonDblClk(UINT flags, const WYNPoint& p) override;
    int OnRButtonDown(UINT flags, const WYNPoint& p) override;
    int OnRButtonUp(UINT flags, const WYNPoint& p) override;
    int OnMouseMove(UINT flags, const WYNPoint& p) override;
    int OnMouseWheel(UINT flags, short delta, const WYNPoint& p) override;
    int OnKeyDown(UINT key, UINT repeat, UINT flags) override;
    int OnKeyUp(UINT key, UINT repeat, UINT flags) override;
    void OnTimer() override;
    void PaintFullControl(WYNTrueColorDC* dc) override;
    void PaintControl(WYNTrueColorDC* dc) override;
    bool HandlesFocus() const override { return IsVisible() && IsEnabled(); }
    bool IsCommandControl() const override { return true; }

    // Own virtual operations.
    virtual void OverShoot();
    virtual int SortLine(const WCHAR* text);
    virtual int SortLine(const WYNListBoxLine* line);
    virtual int AddItem(WYNListBoxLine* line, int mode);
    virtual int InsertItem(int index, WYNListBoxLine* line, int mode);
    virtual void ResetContent();
    virtual void SelItemRange(int first, int last, bool select);
    virtual int GetDisplayedItems() const;
    virtual WYNRect GetListRect() const;
    virtual WYNRect GetItemRect() const;
    virtual void SetListRect(WYNRect rect, bool resize);
    virtual int GetItemTop(int index) const;
    virtual int GetMaxItemWidth() const { return m_nMaxItemWidth; }
    virtual int ComputeMaxItemWidth();
    virtual void CreateScrollBars();
    virtual void DrawItemBox(WYNTrueColorDC* dc);
    // The list closed to one line: a box at its top showing the selected lines' texts,
    // which also become the control's text.
    void DrawSelectedItemBox(WYNTrueColorDC* dc);
    void DrawSelectedItem(WYNTrueColorDC* dc, const WYNRect* rect);
    virtual int SetUserSelection(int index, bool select, WYNDialog* dialog = nullptr);
    virtual void SetColors(int index, CLR* text, CLR* background) const;
    virtual WYNRect GetVScrollRect() const;
    virtual WYNRect GetHScrollRect() const;
    virtual WYNRect GetUnrolledListRect() const;
    virtual void RoundRcList(WYNRect* rect, bool fromTop) const;
    virtual int ItemFromPoint(const WYNPoint& p) const;
    virtual WYNListBoxLine* GetLineFromPoint(const WYNPoint& p) const;

    // Items.
    int AddItem(const WCHAR* text, int mode = eAddOnly);
    int InsertItem(int index, const WCHAR* text, int mode = eAddOnly);
    int DeleteItem(int index);
    int AddItemListFromResource(int stringId);
    int FindItem(int start, const WCHAR* text) const;
    int SelectItem(int start, const WCHAR* text);
    bool IsItemValid(int index) const { return index >= 0 && index < GetCount(); }
    int GetCount() const { return int(m_aLines.size()); }
    WYNListBoxLine* GetLine(int index) const { return IsItemValid(index) ? m_aLines[size_t(index)] : nullptr; }
    int GetLineIndex(const WYNListBoxLine* line) const;
    void SetItemHeight(int pixels);
    int GetItemHeight() const { return m_nItemHeight; }
    virtual void ItemHeightChanged() {}
    void DoSort();

    // Selection.
    int SetSel(int index, bool select, WYNDialog* dialog = nullptr);
    int SetCurSel(int index);
    int GetCurSel() const { return m_aSelection.empty() ? -1 : m_aSelection[0]; }
    int GetSelCount();
    int GetSelItems(std::vector<int>& out);
    int GetSelItems(std::vector<WYNString>& out);
    bool IsSelectedIndex(int index) const;
    void HandlesSelection(bool handles) { m_bHandlesSelection = handles; }
    bool HandlesSelection() const { return m_bHandlesSelection != 0; }
    int GetCaretIndex() const { return m_nCaretItem; }
    int GetHotItem() const { return m_nHotItem; }
    bool IsMultipleSelection() const { return (m_nFlags & kMultipleSelection) != 0; }

    // Scrolling.
    void ScrollTo(WYNPoint offset);
    void SetTopIndex(int index);
    void MakeItemVisible(int index);
    int SetFirstTextPixel(int pixels);
    int GetFirstTextPixel() const { return m_nFirstTextPixel; }
    bool VerifyHScrollBarValues();
    bool VerifyVScrollBarValues(int topIndex);
    void AdjustScrollBars();
    WYNPoint Offset() const { return m_ptScrollOffset; }
    int TotalHeight() const;
    int FirstVisibleItem() const { return m_nFirstVisibleItem; }
    int LastVisibleItem(int* endsAbove = nullptr) const;
    bool IsOverEmptySpace(const WYNPoint& p) const;
    // A line of the list changed its height by delta.
    void LineHeightChanged(int delta)
    {
        if (m_nTotalHeight >= 0)
            m_nTotalHeight += delta;
    }
    // The paint-every-line request.
    void RepaintAllLines() { m_nPaintedLineCount = -1; }
    TListBoxVScroll* GetVScroll() const { return m_pVScroll; }
    TListBoxHScroll* GetHScroll() const { return m_pHScroll; }

protected:
    // The scroll bar a pointer event at p goes to (the one holding the pointer, else the one
    // under it); null for none.
    WYNBaseScrollCtrl* ScrollBarAt(const WYNPoint& p) const;
    // A press the scroll bar at p takes: true with its answer. Taking the focus that way
    // repaints the lines in their focused colours.
    bool PressScrollBar(UINT flags, const WYNPoint& p, int& answer);
    void Init();
    void AddItemToList(int index, WYNListBoxLine* line, int mode);
    void RemoveItemFromList(int index);
    void UpdateSelected();
    // Keeps the selection free of repeated indices and of indices past the end.
    void TidySelection();
    void ShiftIndices(int from, int by);
    void DrawItem(WYNTrueColorDC* dc, int index);
    // The top of a line in the dialog, counted from the first visible line.
    int LineTop(int index) const;
    // The top of a line in the content (0 for line 0; the total for an index past the end),
    // counted from the first visible line so that the work follows the distance.
    int ContentTop(int index) const;
    void DrawLineOffscreenAndBlit(int index, WYNTrueColorDC* dc, WYNTrueColorDC* offscreen, const WYNRect& list,
                                  WYNRect dst, WYNRect src);
    void PaintBars(WYNTrueColorDC* dc);
    // Line i changed its hot, selected or caret look since the last paint.
    bool LineStateChanged(int i) const;
    // Keeps what a paint showed, for the next one to compare with.
    void RememberPainted();
    void SelectByKey(int n);
    bool ShiftHeld(UINT flags) const;
    bool ControlHeld(UINT flags) const;

    int m_bHandlesSelection = 1;
    int m_nKeyboardTopItem = 0;
    int m_nFirstTextPixel = 0;
    int m_nMaxItemWidth = 0;
    std::vector<int> m_aSelection;
    int m_nCaretItem = -1;
    int m_nHotItem = -1;
    int m_nItemHeight = 0;
    int m_bControlKeyDown = 0;
    int m_bShiftKeyDown = 0;
    int m_bButtonDown = 0;
    int m_bClickPending = 0;
    WYNPoint m_ptScrollOffset;
    WYNPoint m_ptPaintedScrollOffset;
    int m_nFirstVisibleHidden = 0;
    int m_nFirstVisibleItem = 0;
    std::vector<int> m_aLinesToRepaint;
    int m_nPaintedLineCount = -1;
    int m_nPaintedFirstTextPixel = 0;
    std::vector<int> m_aPaintedSelection;
    int m_nPaintedCaretItem = -1;
    int m_nPaintedHotItem = -1;
    std::vector<WYNListBoxLine*> m_aLines;
    TListBoxVScroll* m_pVScroll = nullptr;
    TListBoxHScroll* m_pHScroll = nullptr;
    // The sum of the line heights, kept as lines come and go (-1: to be measured), so that
    // scrolling a long list does not walk all of it.
    mutable int m_nTotalHeight = -1;
};
