// A thin groove filled one pixel column at a time for a value from 0 to 1 (pictures
// 154-160). It repaints only when the value leaves the one-column step it shows, and then
// only the columns that changed, through the dialog's paint pass.
#pragma once

#include "WYNControl.h"

#include <memory>

class WYNGaugeCtrl : public WYNControl {
public:
    WYNGaugeCtrl(WYNDialog* dialog, const ControlRecord& record);
    WYNGaugeCtrl(WYNDialog* dialog, int id, const WYNRect& rect, int fontId, int style, int flags);
    ~WYNGaugeCtrl() override;

    // Height from picture 155; the step is one column of the groove.
    void Init();
    // Called off the main thread, the move is handed to the main thread.
    void SetPosition(float position);

    void PaintFullControl(WYNTrueColorDC* dc) override;
    void PaintControl(WYNTrueColorDC* dc) override;
    bool SetItemPosition(float position) override;
    bool GetItemPosition(float* position) const override;

    float GetLow() const { return m_fLow; }
    float GetHigh() const { return m_fHigh; }
    int GetColumnsDrawn() const { return m_nColumnsDrawn; }

private:
    struct Anchor {
        WYNGaugeCtrl* gauge;
    };
    int Columns() const { return m_rect.Width() > 14 ? m_rect.Width() - 14 : 0; }
    int ShownColumns() const;
    WYNRect ChangedArea(int columns) const;

    float m_fStep = 1.0f;
    float m_fLow = 0.0f;
    float m_fHigh = 1.0f;
    int m_nColumnsDrawn = 0;
    std::shared_ptr<Anchor> m_pAnchor;
};
