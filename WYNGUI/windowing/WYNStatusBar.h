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

    // Ids of the progress control and its time label while a progress runs in pane 0.
    static constexpr int kProgressID = 98;
    static constexpr int kTimeLabelID = 99;
    // Seconds a progress runs before its time estimate shows.
    static constexpr int kEstimateDelay = 30;

    WYNStatusBar(WYNFrameWnd* frame, int resourceId, const WCHAR* ownFile = nullptr);
    ~WYNStatusBar() override;

    int GetFormat() const override { return kFormat; }
    // Records every control's rectangle as a pane; the labels after the first take the
    // status-bar look.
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

    // Starts a progress bar in pane 0 showing the text, suspending the one running. The
    // variants take the text from a string resource, formatted with the given texts.
    void IniQIXProgressBar(float range, const WCHAR* text);
    void IniQIXProgressBar(float range, UINT textId);
    void IniQIXProgressBar(float range, UINT formatId, const WCHAR* text);
    void IniQIXProgressBar(float range, UINT formatId, const WCHAR* text1, const WCHAR* text2);
    // Moves the running progress; a text replaces pane 0's. After a while the time label
    // shows the share done and an estimate of the time left.
    void UpdateProgressBar(float position, const WCHAR* text = nullptr);
    // Ends the running progress and resumes the one it suspended, if any.
    void EndProgressBar();
    WYNControl* GetProgressControl() const { return m_pProgress; }
    WYNControl* GetTimeLabel() const { return m_pProgressLabel; }
    int GetSuspendedProgressCount() const { return int(m_aProgressStack.size()); }

protected:
    struct ProgressRecord {
        WYNControl* progress;
        WYNControl* label;
        double start;
        float range;
        float nextUpdate;
        // Pane 0's text from before the suspended progress, given back when it ends.
        WYNString savedText;
    };
    // A running progress's controls are left out of the bar file: a bar read back would
    // show them frozen.
    bool IsSavedControl(const WYNControl* control) const override;
    // Pane 0's text width as a progress's label: tabs at multiples of 50 pixels, and 50
    // more when it is narrower than a blank.
    int LabelWidth(const WCHAR* text) const;
    void ShowEstimate(float position, int elapsed);
    void DeleteProgressControls(WYNControl* progress, WYNControl* label);

    WCHAR m_szHint[kHintSize] = {};
    std::vector<WYNRect> m_aPaneRects;
    WYNControl* m_pProgress = nullptr;
    WYNControl* m_pProgressLabel = nullptr;
    // On the event clock, which tests drive; seconds like the wall clock.
    double m_fStartTime = 0;
    float m_fRange = 0;
    float m_fNextUpdate = 0;
    WYNString m_sPane0Text;
    WYNString m_sSavedPane0Text;
    std::vector<ProgressRecord> m_aProgressStack;
};
