// The installer's full-screen backdrop: a frame window that shows a drawing surface of its
// own (the striped gradient), behind every page of the install.
#pragma once

#include "LargePages.h"
#include "WYNFrameWnd.h"

#include <vector>

class WYNTrueColorDC;

class WYNMainFrame : public WYNFrameWnd {
public:
    // The surface is empty until Create gives it the size of the client area.
    WYNMainFrame();
    ~WYNMainFrame() override;

    // The frame window, and the surface at the size of its client area (the window system
    // may have moved its top below the menu bar).
    bool Create(const char* title, int style, const WYNRect& rect) override;

    // Copies the window's update area from the surface, then updates the children.
    void UpdateWindow() override;
    // Copies the whole client area.
    void FullUpdateWindow() override;
    // Copies rect (client coordinates), updates the children, and lets the pending window
    // updates run.
    void UpdateWindow(WYNRect* rect);
    // Copies rect only.
    void DrawWindow(WYNRect* rect);
    // Updates the children only.
    void UpWin();

    WYNTrueColorDC* GetDC() const { return m_pDC; }

private:
    // Copies the part of rect that both the surface and the client area hold.
    void CopyToWindow(const WYNRect& rect);

    std::vector<unsigned char, macsim::LargePageAllocator<unsigned char>> m_pixels;  // the surface's
    WYNTrueColorDC* m_pDC = nullptr;
};
