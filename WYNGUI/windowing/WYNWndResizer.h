// A splitter between two adjacent windows: it keeps the first window's share of their
// common extent, lets the user drag the border between them (with inverted feedback and a
// resize cursor) within each window's minimum size, and places both windows again.
#pragma once

#include "WYNPoint.h"
#include "WYNRect.h"
#include "WYNTypes.h"

#include <vector>

class WYNWnd;

enum EResizerType { eResizerLeftRight = 0, eResizerTopBottom = 1 };

class WYNWndResizer {
public:
    // Pixels on each side of the border where the mouse takes the splitter.
    static constexpr int kBand = 4;
    // Cursors while over one splitter of each type, and over several.
    static constexpr int kCursorLeftRight = 10, kCursorTopBottom = 11, kCursorBoth = 12;

    WYNWndResizer(WYNWnd* first, WYNWnd* second, EResizerType type, int tolerance);
    virtual ~WYNWndResizer() = default;

    virtual void DisplayRatio(const std::vector<WYNWndResizer*>&) {}
    virtual void UpdateWindows();
    virtual WYNRect GetResizerRect() const;
    virtual void TrackRatio(WYNWnd* window, WYNPoint point);

    WYNRect GetEnclosingRect() const;
    WYNWnd* GetTopOrLeftWindow() const;
    WYNWnd* GetBottomOrRightWindow() const;
    void ResetRatio();
    float GetRatio() const { return m_fRatio; }
    void SetRatio(float ratio) { m_fRatio = ratio; }
    // The point (in the window's client coordinates) lies on the window's edge that faces
    // the other window.
    bool IsFlyingOver(WYNWnd* window, WYNPoint point) const;

    // 0 when the splitter used the event.
    int OnLButtonDown(WYNWnd* window, UINT flags, WYNPoint point);
    int OnMouseMove(WYNWnd* window, UINT flags, WYNPoint point);
    int OnLButtonUp(WYNWnd* window, UINT flags, WYNPoint point);
    bool IsTracking() const { return m_bTracking != 0; }

    // Inverts the splitter's band; drawn twice, the screen is as before.
    void DrawResizer() const;
    static void UpdateCursor(const std::vector<WYNWndResizer*>& underMouse);

    void Enable(bool enable) { m_bEnabled = enable ? 1 : 0; }
    bool IsEnabled() const { return m_bEnabled != 0; }

private:
    int Extent(const WYNRect& rect) const;
    int Start(const WYNRect& rect) const;
    // The dividing coordinate in the windows' common coordinates.
    int Border() const;

    EResizerType m_eType;
    WYNWnd* m_pFirst;
    WYNWnd* m_pSecond;
    float m_fRatio = 0;
    float m_fRatioAtStart = 0;
    int m_nTolerance;
    int m_bTracking = 0;
    int m_bEnabled = 1;
};

// The splitters on the edges of each window.
class WYNWndResizerList {
public:
    void Add(WYNWnd* window, WYNWndResizer* resizer);
    // Forgets the window's entry (the splitters are their owner's).
    void Remove(WYNWnd* window);
    // The splitters of the window; an empty list when it has none.
    const std::vector<WYNWndResizer*>& GetWndResizers(const WYNWnd* window) const;

private:
    struct Entry {
        const WYNWnd* window;
        std::vector<WYNWndResizer*> resizers;
    };
    std::vector<Entry> m_aEntries;
};
