// A bar of equal segments drawn from pictures 128-135. The install and download workers
// move it thousands of times a second while the main thread paints the same dialog, so the
// worker side only records the value under a short lock and asks the main thread, with at
// most one pending delayed call, to paint the bar and copy it to the window. The worker
// never waits for painting and never touches the back buffer.
#pragma once

#include "WYNControl.h"

#include <atomic>
#include <memory>
#include <mutex>

class WYNProgressBarCtrl : public WYNControl {
public:
    WYNProgressBarCtrl(WYNDialog* dialog, const ControlRecord& record);
    // The height becomes that of picture 129.
    WYNProgressBarCtrl(WYNDialog* dialog, int id, const WYNRect& rect, int fontId, int style, int flags);
    ~WYNProgressBarCtrl() override;

    void PaintFullControl(WYNTrueColorDC* dc) override;
    void PaintControl(WYNTrueColorDC* dc) override;
    bool SetItemPosition(float position) override;
    bool GetItemPosition(float* position) const override;

    // From any thread. A range of 0 counts as 1.
    void SetRange(float range);
    // From any thread; below the next segment's threshold nothing happens at all.
    void SetPosition(float position);
    // From any thread: back to empty, repainted whole.
    void Reset();

    int GetSegmentCount() const { return m_nSegments; }
    int GetSegmentsDrawn() const { return m_nSegmentsDrawn; }
    float GetNextThreshold() const;
    float GetPosition() const;

private:
    struct Anchor {
        WYNProgressBarCtrl* bar;
    };
    void LayOutSegments();
    int FilledSegments(float position, float scale) const;
    float ThresholdAfter(int filled, float scale) const;
    void RequestRepaint();
    void Repaint();
    void DrawSegment(WYNTrueColorDC* dc, int index) const;

    // Guarded by m_lock: what both threads read and write. Held only around reads and
    // stores, never while painting.
    mutable std::mutex m_lock;
    float m_fScale = 0.01f;
    float m_fPosition = 0.0f;
    float m_fNextThreshold = -1.0f;
    unsigned m_nGeneration = 0;  // bumped by SetRange and Reset
    bool m_bResetPending = false;

    // Main thread only.
    int m_nSegments = 0;
    int m_nSegmentsDrawn = 0;
    int m_nCapWidth = 0;
    int m_nSlotWidth = 0;
    int m_nEndWidth = 0;

    std::atomic<bool> m_bRepaintPending{false};
    // Shared with the pending delayed call, which finds the bar gone once it is deleted.
    std::shared_ptr<Anchor> m_pAnchor;
};
