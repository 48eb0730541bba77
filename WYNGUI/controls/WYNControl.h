// The base of every windowless control: a rectangle of its dialog that paints itself into
// the dialog's back buffer, takes the input the dialog hands it and reports through
// notifications.
//
// Flag word (bits other Parts do not name are zero):
//   0x1        hidden when built              0x2        disabled when built
//   0x4        toggle button                  0x8, 0x10  spin edit options; 0x10 radio as push
//   0x100      list and combo option          0x200      multiple selection
//   0x800      edit and colour option         0x2000     check box option
//   0xC000     horizontal anchor: 0x4000 keeps the distance to the right edge, 0x8000 stays
//              centred, 0xC000 stretches
//   0x30000    vertical anchor: 0x10000 bottom, 0x20000 centred, 0x30000 stretches
//   0x3C0000   an icon button's place in its button group
//   0x400000   background control (set by the dialog's AddControlToBackground)
//   0x1000000  locked     0x2000000 list option     0x4000000 column list option
//   0x8000000  picture scaled to its rectangle; frameless user display, icon buttons, swatch
//
// Redraw protocol: a control never paints on its own outside a paint pass; it sets its
// redraw state and invalidates its rectangle, and the dialog's PaintControls does the work
// (erase pass for state 3, then PaintControl for 1 and PaintFullControl for 2 and 0xFF).
// Every painting override ends with the base PaintControl, which makes the state 0.
#pragma once

#include "WYNRedrawState.h"

#include "WYNPoint.h"
#include "WYNRect.h"
#include "WYNString.h"
#include "WYNTypes.h"

#include <vector>

struct ControlRecord;
class WYNDialog;
class WYNFont;
class WYNTrueColorDC;

class WYNControl {
public:
    enum : int {
        kHidden = 0x1,
        kDisabled = 0x2,
        kHorizontalMask = 0xC000,
        kVerticalMask = 0x30000,
        kConstraintMask = 0x3C000,
        kBackground = 0x400000,
        kLocked = 0x1000000,
        kScaled = 0x8000000,
    };
    // SetControlPos flags.
    enum : int { kKeepPosition = 1, kKeepSize = 2, kNoErase = 4 };

    // Not yet in a dialog: the creator hands it to the dialog's AddControl.
    WYNControl(WYNDialog* dialog, int id, const WYNRect& rect, int fontId, int style, int flags);
    // From a dialog resource record, already checked by its reader; joins the dialog.
    WYNControl(WYNDialog* dialog, const ControlRecord& record);
    // Takes the template's place in its dialog, then destroys and deletes the template.
    explicit WYNControl(WYNControl* templateControl);
    virtual ~WYNControl();
    WYNControl(const WYNControl&) = delete;
    WYNControl& operator=(const WYNControl&) = delete;

    virtual void SetupControl() {}
    virtual void DestroyControl() {}
    virtual void SetParentDialog(WYNDialog* dialog) { m_pDialog = dialog; }
    virtual WYNDialog* GetParentDialog() const { return m_pDialog; }
    virtual void SetParentControl(WYNControl* parent) { m_pParentControl = parent; }
    virtual WYNControl* GetParentControl() const { return m_pParentControl; }
    virtual int Notify(int code, void* param);
    virtual bool PostDelayedNotification(int code, void* param);
    virtual void SetTextAlign(int style);
    virtual int GetTextAlign() const { return m_nStyle; }
    virtual bool IsPointInControl(const WYNPoint& p) const;
    virtual void GetControlRect(WYNRect* rect) const { *rect = m_rect; }
    virtual WYNRect GetControlRect() const { return m_rect; }
    virtual bool Overlapps(const WYNRect& rect) const { return m_rect.Overlaps(rect); }
    virtual WYNRedrawState ShouldRedraw() const;
    virtual void MarkForRedraw();
    virtual void MarkForFullRedraw();
    virtual void Invalidate();
    virtual void SetText(const WCHAR* text);
    virtual void GetText(WCHAR* buffer, int size) const;
    virtual WYNString GetText() const { return m_sText; }
    virtual void SetControlPos(int x, int y, int width, int height, int flags);
    virtual void FlipControl();
    // Fills the record a dialog resource would hold for the control (kind, base fields and
    // the kind's own fields) and answers the kind.
    virtual uint32_t WriteControl(ControlRecord& record) const;
    virtual void Show(bool show);
    virtual bool IsVisible() const { return m_bVisible != 0; }
    virtual void Enable(bool enable);
    virtual int IsEnabled() const { return m_bEnabled; }
    virtual bool HasFocus() const;
    virtual void SetFocus();
    virtual void LoseFocus(bool advance);
    virtual void OnKillFocus() {}
    virtual bool SetTimer(int milliseconds);
    virtual bool KillTimer();
    virtual int OnLButtonDown(UINT flags, const WYNPoint& p);
    virtual int OnLButtonUp(UINT, const WYNPoint&) { return 1; }
    virtual int OnLButtonDblClk(UINT, const WYNPoint&) { return 1; }
    virtual int OnRButtonDown(UINT flags, const WYNPoint& p) { return OnLButtonDown(flags, p); }
    virtual int OnRButtonUp(UINT, const WYNPoint&) { return 1; }
    virtual int OnMouseMove(UINT, const WYNPoint&) { return 1; }
    virtual int OnMouseWheel(UINT, short, const WYNPoint&) { return 1; }
    virtual int OnSysKeyDown(UINT, UINT, UINT) { return 1; }
    virtual int OnKeyDown(UINT, UINT, UINT) { return 1; }
    virtual int OnKeyUp(UINT, UINT, UINT) { return 1; }
    virtual int OnChar(UINT, UINT, UINT) { return 1; }
    virtual void OnTimer() {}
    virtual void OnActivate(bool) {}
    virtual void PaintFullControl(WYNTrueColorDC* dc);
    virtual void PaintControl(WYNTrueColorDC*) { m_nRedraw = kRedrawClean; }
    virtual void PaintControl(WYNTrueColorDC* dc, const WYNRect&) { PaintControl(dc); }
    virtual bool IsOutsideDialog(const WYNTrueColorDC* dc) const;
    virtual void EraseControl(WYNTrueColorDC* dc);
    virtual bool HasTooltip() const { return !m_sTooltip.IsEmpty(); }
    virtual int GetTooltip(WCHAR* buffer, int size, const WYNPoint& p) const;
    virtual WYNString GetTooltip() const { return m_sTooltip; }
    virtual void SetTooltip(const WCHAR* text) { m_sTooltip = text ? text : u""; }
    virtual bool HandlesFocus() const { return false; }
    virtual bool IsCommandControl() const { return false; }
    // Whether the control takes typed text, so an input method composes over it.
    virtual bool TakesTypedText() const { return false; }
    virtual int VirtualGetDefaultTextAlign() const { return GetDefaultTextAlign(); }

    // Containers (group, tab, frame check box) hold members that the dialog owns; the
    // dialog reaches them only through these, so it needs no knowledge of their classes.
    virtual bool IsContainer() const { return false; }
    virtual bool IsChangingShowState() const { return false; }
    virtual void ShowControl(WYNControl*, bool) {}
    virtual void EnableControl(WYNControl*, bool) {}
    virtual void RemoveControlIfExists(WYNControl*) {}
    virtual void ReplaceControlIfExists(WYNControl*, WYNControl*) {}
    // A member's show or enable wish is kept by its container while the container hides
    // or disables it; true when the container took the wish.
    virtual bool KeepsShowWish(WYNControl*) const { return false; }
    virtual bool KeepsEnableWish(WYNControl*) const { return false; }

    // Item access by the dialog: toggles, and the value of sliders, gauges and bars.
    virtual bool IsToggle() const { return false; }
    virtual void SetToggleDown(bool) {}
    virtual int IsToggleDown() const { return 0; }
    virtual bool SetItemPosition(float) { return false; }
    virtual bool GetItemPosition(float*) const { return false; }

    // Remembered state of tab controls.
    virtual bool IsTabControl() const { return false; }
    virtual int GetSelectedTab() const { return -1; }
    virtual int GetTabCount() const { return 0; }
    virtual int GetVisibleTabCount() const { return 0; }
    virtual void ShowTab(int, bool) {}
    virtual void SelectTab(int) {}

    // Remembered state of tree lists (WYNListState.h): false for controls without lines.
    virtual bool GetListState(std::vector<int>&) const { return false; }
    virtual bool SetListState(const std::vector<int>&) { return false; }

    static int GetDefaultTextAlign() { return 1; }
    WYNFont* GetFont() const { return m_pFont; }
    void SetFont(int fontId);
    int GetFlags() const { return m_nFlags; }
    void SetFlags(int flags)
    {
        m_nFlags = flags;
        MarkForRedraw();
    }
    WYNRedrawState GetRedrawStatus() const { return m_nRedraw; }
    void SetRedrawStatus(WYNRedrawState state) { m_nRedraw = state; }
    void MoveOf(int dx, int dy, int flags) { SetControlPos(m_rect.left + dx, m_rect.top + dy, 0, 0, flags | kKeepSize); }
    void MoveTo(int x, int y, int flags) { SetControlPos(x, y, 0, 0, flags | kKeepSize); }
    bool IsConstrained() const { return (m_nFlags & kConstraintMask) != 0; }
    int GetHorizontalConstraint() const { return m_nFlags & kHorizontalMask; }
    int GetVerticalConstraint() const { return m_nFlags & kVerticalMask; }
    bool IsLocked() const { return (m_nFlags & kLocked) != 0; }
    bool IsBackground() const { return (m_nFlags & kBackground) != 0; }
    int GetControlID() const { return m_nID; }
    bool SetCapture();
    bool ReleaseCapture();
    bool IsCapture() const;

protected:
    WYNRedrawState m_nRedraw = kRedrawNever;
    WYNRect m_rect;
    WYNDialog* m_pDialog = nullptr;
    int m_bVisible = 1;
    int m_bEnabled = 1;
    WYNString m_sText;
    WYNString m_sTooltip;
    int m_nID = 0;
    int m_nFlags = 0;
    WYNFont* m_pFont = nullptr;
    int m_nStyle = 1;
    WYNControl* m_pParentControl = nullptr;
};
