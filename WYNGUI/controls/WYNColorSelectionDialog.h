// The dialog that edits a colour swatch's colour (dialog resource 2): hue, lightness and
// saturation and red, green and blue as values 0..255, and a preview swatch. Every change
// goes at once to the swatch (eMsgTracking); OK keeps it (eMsgChanged), Cancel puts the
// starting colour back.
//
// Values are written as component x 255.999 and read back as position x (1 / 255.99), so a
// value written and read back gives the same component.
#pragma once

#include "CLR.h"
#include "WYNDialog.h"
#include "WYNUserDisplayCtrl.h"

class WYNColorCtrl;

class WYNColorSelectionDialog : public WYNDialog {
public:
    enum : int {
        kResourceID = 2,
        kHueSatField = 100, kPreview = 101, kLumStrip = 102, kLumPointer = 103,
        kHue = 106, kLum = 108, kSat = 110, kRed = 112, kGreen = 114, kBlue = 116,
    };
    static constexpr float kWriteFactor = 255.999f;
    static constexpr float kReadFactor = 1.0f / 255.99f;

    // The hue (across) and saturation (down) field.
    class WYNColorSelectionCtrl : public WYNUserDisplayCtrl {
    public:
        WYNColorSelectionCtrl(WYNColorSelectionDialog* dialog, WYNControl* templateControl);
        void SetupControl() override;
        int OnLButtonDown(UINT flags, const WYNPoint& p) override;
        int OnLButtonUp(UINT flags, const WYNPoint& p) override;
        int OnMouseMove(UINT flags, const WYNPoint& p) override;
        void PaintControl(WYNTrueColorDC* dc) override;
        void GetHueSatFromPoint(const WYNPoint& p, float& hue, float& sat) const;
        WYNPoint GetPointFromHueSat(float hue, float sat) const;

    private:
        WYNColorSelectionDialog* m_pOwner;
        int m_bDragging = 0;
    };

    // The lightness strip, top light, bottom dark.
    class WYNLumSelectionCtrl : public WYNUserDisplayCtrl {
    public:
        WYNLumSelectionCtrl(WYNColorSelectionDialog* dialog, WYNControl* templateControl);
        int OnLButtonDown(UINT flags, const WYNPoint& p) override;
        int OnLButtonUp(UINT flags, const WYNPoint& p) override;
        int OnMouseMove(UINT flags, const WYNPoint& p) override;
        void PaintControl(WYNTrueColorDC* dc) override;
        float GetLumFromPoint(const WYNPoint& p) const;
        int GetPointFromLum(float lum) const;

    private:
        WYNColorSelectionDialog* m_pOwner;
        int m_bDragging = 0;
    };

    // The pointer beside the strip at the current lightness.
    class WYNLumRegleCtrl : public WYNControl {
    public:
        WYNLumRegleCtrl(WYNColorSelectionDialog* dialog, WYNControl* templateControl);
        int OnLButtonDown(UINT flags, const WYNPoint& p) override;
        int OnLButtonUp(UINT flags, const WYNPoint& p) override;
        int OnMouseMove(UINT flags, const WYNPoint& p) override;
        void PaintControl(WYNTrueColorDC* dc) override;
        bool HandlesFocus() const override { return IsVisible() && IsEnabled(); }
        int GetLastPosition() const { return m_nLast; }

    private:
        WYNColorSelectionDialog* m_pOwner;
        int m_nLast;
        int m_bDragging = 0;
    };

    WYNColorSelectionDialog(WYNColorCtrl* owner, CLR* colour);
    ~WYNColorSelectionDialog() override = default;

    void SetupWindow() override;
    int OnWYNCommand(int message, int id, void* param) override;
    void OnOK() override;
    void OnCancel() override;

    // Refresh after hue, lightness or saturation changed.
    void ReactualiserElement();
    void Modified();
    // Keeps the pointer within a field's display for a drag that starts at p; false when p
    // is outside the display.
    bool ConfineDrag(const WYNUserDisplayCtrl& field, const WYNPoint& p);

    float GetHue() const { return m_fHue; }
    float GetLum() const { return m_fLum; }
    float GetSat() const { return m_fSat; }
    void SetHueSat(float hue, float sat) { m_fHue = hue, m_fSat = sat; }
    void SetLum(float lum) { m_fLum = lum; }
    const CLR& GetEditedColor() const { return *m_pColor; }
    WYNColorSelectionCtrl* GetHueSatField() const { return m_pHueSat; }
    WYNLumSelectionCtrl* GetLumStrip() const { return m_pLum; }
    WYNLumRegleCtrl* GetLumPointer() const { return m_pPointer; }

private:
    void WriteHLS();
    void WriteRGB();
    void MarkFieldsForRedraw();

    template <class C> C* ReplacePlaceholder(int id);

    WYNColorSelectionCtrl* m_pHueSat = nullptr;
    WYNLumSelectionCtrl* m_pLum = nullptr;
    WYNLumRegleCtrl* m_pPointer = nullptr;
    WYNColorCtrl* m_pPreview = nullptr;
    WYNColorCtrl* m_pOwner;
    float m_fHue = 0, m_fLum = 0, m_fSat = 0;
    CLR m_clrStart;
    CLR* m_pColor;
};
