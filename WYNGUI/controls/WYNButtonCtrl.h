// The base of every button: hover, press and toggle state, the mouse and the space bar,
// and the action that runs when a press is released over the button.
//
// States: normal -> over (the pointer enters and the button takes the capture) ->
// pressed (button down inside) -> over (released inside: the action runs) or normal (the
// pointer left: the press is cancelled). A toggle button shows toggled between actions.
#pragma once

#include "WYNControl.h"
#include "WYNMouseHoverHelper.h"

// The hover helper is shared (virtual), so that a button that also carries a cursor helper
// keeps one hover state.
class WYNButtonCtrl : public WYNControl, public virtual WYNMouseHoverHelper {
public:
    enum EButtonState { eNormal = 0, eOver = 1, ePressed = 2, eToggled = 3 };
    static constexpr UINT kKeySpace = 0x20;

    WYNButtonCtrl(WYNDialog* dialog, int id, const WYNRect& rect, int fontId, int style, bool toggle);
    // Toggle by the record's flag 0x4.
    WYNButtonCtrl(WYNDialog* dialog, const ControlRecord& record);
    explicit WYNButtonCtrl(WYNControl* templateControl);

    void SetText(const WCHAR* text) override;
    void OnKillFocus() override;
    int OnLButtonDown(UINT flags, const WYNPoint& p) override;
    int OnLButtonUp(UINT flags, const WYNPoint& p) override;
    int OnLButtonDblClk(UINT flags, const WYNPoint& p) override { return OnLButtonDown(flags, p); }
    int OnMouseMove(UINT flags, const WYNPoint& p) override { return OnHelperMouseMove(this, flags, p); }
    // The space bar presses on its first key-down; the repeats that follow while it is
    // held change nothing, and the release runs the action once.
    int OnKeyDown(UINT key, UINT repeat, UINT flags) override;
    int OnKeyUp(UINT key, UINT repeat, UINT flags) override;
    void PaintControl(WYNTrueColorDC* dc) override;
    using WYNControl::PaintControl;
    bool HandlesFocus() const override { return IsVisible() && IsEnabled(); }
    bool IsCommandControl() const override { return true; }
    int VirtualGetDefaultTextAlign() const override { return 2; }
    bool IsToggle() const override { return m_bToggle != 0; }
    void SetToggleDown(bool down) override;
    int IsToggleDown() const override { return m_bToggleDown; }

    virtual bool IsDown() const { return m_bToggle ? m_bToggleDown != 0 : m_bPressed != 0; }
    virtual void SetToggle(bool toggle) { m_bToggle = toggle; }
    virtual void PaintButtonState(WYNTrueColorDC* dc, EButtonState state) = 0;
    // Flips the toggle state and queues the click for the dialog; a second click before
    // the queue is served is dropped there.
    virtual void ButtonAction();
    void OnMouseEnter(WYNPoint p) override;
    void OnMouseLeave(WYNPoint p) override;

    bool IsPressed() const { return m_bPressed != 0; }
    EButtonState GetButtonState() const;

protected:
    int m_bPressed = 0;
    int m_bToggle = 0;
    int m_bToggleDown = 0;
};
