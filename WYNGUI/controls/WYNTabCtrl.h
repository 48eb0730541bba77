// A horizontal strip of named tabs with one selected tab, and a container: each tab holds
// controls of the same dialog, and only those of the selected tab are shown. A strip of a
// child dialog that reaches past the child's edges gets a tab-less filler strip in the
// parent dialog, so that the strip's background runs across the whole parent.
#pragma once

#include "WYNArray.h"
#include "WYNControl.h"
#include "WYNMouseHoverHelper.h"

class WYNTabCtrl : public WYNControl, public WYNMouseHoverHelper {
public:
    // How ArrangeTabs sets the widths of the visible tabs: 0 the active area shared evenly;
    // 1 name + 40; 2 the fixed width; 3 name + 20 plus an even share of what is left over
    // (negative when the names do not fit); other values leave the widths alone.
    enum ETabAlignmentMode : int32_t { eEvenWidths = 0, eNameWidths = 1, eFixedWidth = 2, eNamePlusShare = 3 };

    struct STab {
        struct STabControlInfo {
            WYNControl* control;  // the dialog's
            int show;             // visible when its tab is displayed
        };
        int width = 0;  // written by ArrangeTabs for visible tabs only
        int visible = 1;
        WYNString name;
        WYNArray<STabControlInfo> controls;

        // Searched from the end; -1 when absent.
        int FindControl(const WYNControl* control) const;
    };

    // Tab-less: only the filler is built this way.
    WYNTabCtrl(WYNDialog* dialog, int id, const WYNRect& rect, int fontId, int style);
    // Builds every tab's nested records through the factory; tab 0 is displayed.
    WYNTabCtrl(WYNDialog* dialog, const ControlRecord& record);
    // Takes the template's place, tabs and members; the filler is not taken over.
    explicit WYNTabCtrl(WYNTabCtrl* templateControl);
    ~WYNTabCtrl() override;

    virtual bool GetTabRect(int index, WYNRect* rect) const;
    virtual int GetTabFromPoint(const WYNPoint& p) const;
    virtual void ArrangeTabs();
    virtual void SetTabAlignmentMode(ETabAlignmentMode mode);
    virtual ETabAlignmentMode GetTabAlignmentMode() const { return m_eMode; }
    void SelectTab(int index) override;
    int GetSelectedTab() const override { return m_nSelected; }
    int GetTabCount() const override { return m_aTabs.GetSize(); }
    int GetVisibleTabCount() const override;
    virtual void InsertTab(const WCHAR* name, int index);
    virtual bool DeleteTab(int index);
    virtual bool DisplayTab(int index, bool show);
    void ShowTab(int index, bool show) override;
    void ShowControl(WYNControl* control, bool show) override;
    virtual bool SetTabName(int index, const WCHAR* name);
    // Copies at most size - 1 units and the terminator; false for an invalid index.
    virtual bool GetTabName(int index, WCHAR* buffer, int size) const;
    virtual bool SetTabWidth(int index, int width);
    virtual int GetTabWidth(int index) const;
    virtual bool AddControlToTab(int index, WYNControl* control);
    virtual bool RemoveControlFromTab(int index, WYNControl* control);
    void OnMouseLeave(WYNPoint p) override;

    bool IsControlInVisibleTab(const WYNControl* control) const;
    int GetOwnerTabIndex(const WYNControl* control) const;
    WYNTabCtrl* GetFiller() const { return m_pFiller; }
    int GetFixedWidth() const { return m_nFixedWidth; }
    int GetHoveredTab() const { return m_nHovered; }
    const STab& GetTab(int index) const { return m_aTabs[index]; }

    bool IsTabControl() const override { return true; }
    bool IsContainer() const override { return true; }
    bool IsChangingShowState() const override;
    bool KeepsShowWish(WYNControl* control) const override
    {
        return !IsChangingShowState() && !IsControlInVisibleTab(control);
    }
    void RemoveControlIfExists(WYNControl* control) override;
    void ReplaceControlIfExists(WYNControl* newControl, WYNControl* oldControl) override;

    void DestroyControl() override;
    bool IsPointInControl(const WYNPoint& p) const override;
    void FlipControl() override;
    uint32_t WriteControl(ControlRecord& record) const override;
    void Show(bool show) override;
    int OnLButtonDown(UINT flags, const WYNPoint& p) override;
    int OnLButtonUp(UINT, const WYNPoint&) override { return 0; }
    int OnMouseMove(UINT flags, const WYNPoint& p) override;
    int OnKeyDown(UINT key, UINT repeat, UINT flags) override;
    int OnKeyUp(UINT, UINT, UINT) override { return 1; }
    void PaintFullControl(WYNTrueColorDC* dc) override;
    void PaintControl(WYNTrueColorDC* dc) override;
    using WYNControl::PaintControl;
    bool HandlesFocus() const override { return IsVisible() && IsEnabled(); }
    bool IsCommandControl() const override { return true; }

    // The strip's part between its end caps (and the dialog frame's insets at its edges).
    WYNRect GetActiveControlArea() const;

private:
    int DialogWidth() const;
    int TextWidth(const WYNString& text) const;
    void AddFillerToParent();
    void PaintTabControlBackground(WYNTrueColorDC* dc, bool full);
    void PaintTab(WYNTrueColorDC* dc, int index);
    int NextVisible(int from, int step) const;

    WYNTabCtrl* m_pFiller = nullptr;
    int m_bChanging = 0;
    ETabAlignmentMode m_eMode = eEvenWidths;
    int m_nFixedWidth = 100;
    int m_nSelected = 0;
    int m_nHovered = -1;
    WYNArray<STab> m_aTabs;
};

// A tab owns its name and its list through plain heap pointers.
WYN_DECLARE_RELOCATABLE(WYNTabCtrl::STab);
