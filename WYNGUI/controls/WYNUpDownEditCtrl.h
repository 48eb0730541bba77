// The numeric spin edit: an edit whose text shows a value through a format, stepped by
// keys, the wheel, and a small up-down button that steps on a click and by vertical drags
// with the pointer held still at the press point. Up to two buddies follow its value.
//
// Flags: 0x8 the step follows the value's magnitude, 0x10 the button is shown.
#pragma once

#include "WYNEditCtrl.h"
#include "WYNKbdUpDownHelper.h"

class WYNUpDownEditCtrl : public WYNEditCtrl, public WYNKbdUpDownHelper {
public:
    enum : int { kVariableIncrement = 0x8, kHasButton = 0x10 };
    // The button's picture: normal, hot and pressed parts.
    static constexpr unsigned kButtonPicture = 31;

    WYNUpDownEditCtrl(WYNDialog* dialog, int id, const WYNRect& rect, const WCHAR* format, bool hasButton,
                      bool variableIncrement, int fontId, int style);
    WYNUpDownEditCtrl(WYNDialog* dialog, const ControlRecord& record);

    virtual void SetFormatSpecifier(const WCHAR* format);
    virtual WYNString GetFormatSpecifier() const { return m_sFormat; }
    virtual void GetFormatSpecifier(WCHAR* buffer, int size) const;
    virtual void SetVariableIncrement(bool on) { m_bVariableIncrement = on; }
    virtual bool IsVariableIncrement() const { return m_bVariableIncrement != 0; }
    void OverShoot() override {}
    virtual float GetBaseIncrement(float value, bool up) const;
    void IncrementLine() override;
    void DecrementLine() override;
    void IncrementPage() override;
    void DecrementPage() override;
    virtual void SetBuddyPosition(float value, bool clamp);
    int UpdatePosition(WYNControl* from, float value, bool clamp) override;
    int SetPosition(float value, bool clamp) override;
    virtual void SetBuddyControlID1(int id) { m_nBuddy1 = id; }
    virtual void SetBuddyControlID2(int id) { m_nBuddy2 = id; }
    virtual void GetEditRect(WYNRect* rect) const;
    virtual void GetButtonRect(WYNRect* rect) const;
    virtual bool IsPointInUpDownButton(const WYNPoint& p) const;
    void NotifyPositionChange() override;

    int OnLButtonDown(UINT flags, const WYNPoint& p) override;
    int OnLButtonUp(UINT flags, const WYNPoint& p) override;
    int OnLButtonDblClk(UINT flags, const WYNPoint& p) override;
    int OnMouseMove(UINT flags, const WYNPoint& p) override;
    int OnMouseWheel(UINT flags, short delta, const WYNPoint& p) override;
    int OnKeyDown(UINT key, UINT repeat, UINT flags) override;
    void PaintFullControl(WYNTrueColorDC* dc) override;
    void PaintControl(WYNTrueColorDC* dc) override;
    using WYNEditCtrl::PaintControl;
    int VirtualGetDefaultTextAlign() const override { return 1; }
    void OnTextModified() override;
    bool SetItemPosition(float value) override { return SetPosition(value, true), true; }
    bool GetItemPosition(float* value) const override { return *value = GetPosition(), true; }

    int GetBuddyControlID1() const { return m_nBuddy1; }
    int GetBuddyControlID2() const { return m_nBuddy2; }
    bool IsPressed() const { return m_bPressed != 0; }
    bool IsDragged() const { return m_bDragged != 0; }

private:
    void SetDefaults();
    // Puts the hidden pointer back on the press point, so each move measures afresh.
    void WarpToPressPoint();

    int m_nBuddy1 = -1;
    int m_nBuddy2 = -1;
    WYNString m_sFormat;
    int m_bVariableIncrement = 0;
    float m_fMinIncrement = 1.0f;
    int m_bHasButton = 0;
    int m_bButtonHot = 0;
    int m_bPressed = 0;
    int m_bDragged = 0;
    int m_nLastKey = 0;
    WYNPoint m_ptPress;
};
