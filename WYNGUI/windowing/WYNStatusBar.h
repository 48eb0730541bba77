// The bar at the bottom of the frame whose controls are panes: pane 0 shows the hint of
// what the pointer is over, or its own text when there is none; the other panes keep
// their widths as the bar is sized.
#pragma once

#include "WYNControlBar.h"

#include <vector>

class WYNStatusBar : public WYNControlBar {
public:
    static constexpr int kHintSize = 2000;
    // What GetFormat answers for a status bar and no other bar.
    static constexpr int kFormat = 2;

    WYNStatusBar(WYNFrameWnd* frame, int resourceId, const WCHAR* ownFile = nullptr);

    int GetFormat() const override { return kFormat; }
    // Records every control's rectangle as a pane.
    void InitDone() override;
    // Pane 0 takes what the other panes leave of the width.
    int SetWindowPos(const WYNWnd* after, int x, int y, int cx, int cy, int flags, bool noPrevious = false) override;

    void GetPaneText(int index, WCHAR* buffer, int size) const;
    void SetPaneText(int index, const WCHAR* text);
    // Null shows pane 0's own text again. Virtual so that the application's hints reach
    // it without a program that shows none taking in the bars.
    virtual void SetHintText(const WCHAR* text);
    const WCHAR* GetHintText() const { return m_szHint; }
    // Whether a progress bar holds pane 0; hints wait until it is gone.
    bool IsProgressVisible() const;

protected:
    WCHAR m_szHint[kHintSize] = {};
    std::vector<WYNRect> m_aPaneRects;
    WYNControl* m_pProgress = nullptr;
    WYNString m_sPane0Text;
};
