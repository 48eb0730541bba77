// A text label: its text in its colour and opacity, wrapped at words when the label is at
// least two lines tall.
#pragma once

#include "CLR.h"
#include "WYNControl.h"

#include <string>
#include <vector>

class WYNLabelCtrl : public WYNControl {
public:
    // Units one drawn line holds at most; a longer line is cut there.
    static constexpr int kLineUnits = 5000;

    WYNLabelCtrl(WYNDialog* dialog, const ControlRecord& record);
    uint32_t WriteControl(ControlRecord& record) const override;
    // A label in the place of a template control, with the default look.
    explicit WYNLabelCtrl(WYNControl* templateControl);

    void SetText(const WCHAR* text) override;
    void FlipControl() override;
    void PaintControl(WYNTrueColorDC* dc) override;
    using WYNControl::PaintControl;
    virtual void SetColor(const CLR& colour) { m_clr = colour; }
    virtual void SetOpacity(float opacity) { m_fOpacity = opacity; }

    float GetOpacity() const { return m_fOpacity; }
    const CLR& GetColor() const { return m_clr; }
    static float GetDefaultOpacity() { return 0.0f; }
    static CLR GetDefaultColor() { return CLR(45, 47, 62); }

    // The lines text breaks into in a label width pixels wide: each ends after a line feed
    // or at the last break that fits; blanks and tabs after a break are skipped. A unit
    // wider than the label alone makes a line of its own.
    static std::vector<std::u16string> WrapLines(const WYNFont& font, int width, const WCHAR* text);

private:
    float m_fOpacity = 0.0f;
    CLR m_clr = GetDefaultColor();
};
