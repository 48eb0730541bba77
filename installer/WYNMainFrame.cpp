/*
 * Keeps an off-screen pixel buffer, four bytes per pixel, matching the window's client area, and
 * copies rectangles of it onto the window. The constructor's surface holds no pixels, and Create
 * replaces it with one over m_pixels, so drawing must wait until Create succeeds. Every update
 * path goes through CopyToWindow, which clips the rectangle to both the client area and the
 * surface.
 */
#include "WYNMainFrame.h"

#include "WYNApplication.h"
#include "WYNTrueColorDC.h"

#include <algorithm>

WYNMainFrame::WYNMainFrame() : WYNFrameWnd(WYNSize(30, 20)), m_pDC(new WYNTrueColorDC(nullptr, false)) {}

WYNMainFrame::~WYNMainFrame()
{
    DestroyWindow();
    delete m_pDC;
}

bool WYNMainFrame::Create(const char* title, int style, const WYNRect& rect)
{
    if (!WYNFrameWnd::Create(title, style, rect))
        return false;
    // Made here, once, at the size the window system gave the client area, in large pages:
    // a screen-sized buffer's first touch is a good part of a start-up.
    WYNRect client;
    GetClientRect(&client);
    const int width = std::max(client.Width(), 0), height = std::max(client.Height(), 0);
    // Nulling the pointer keeps the destructor from freeing the old surface a second time if
    // assign throws.
    delete m_pDC;
    m_pDC = nullptr;
    // For example, an 800 by 600 client area gives 800 × 600 × 4 = 1,920,000 bytes.
    m_pixels.assign(size_t(width) * size_t(height) * 4, 0);
    m_pDC = new WYNTrueColorDC(m_pixels.data(), width, height);
    return true;
}

void WYNMainFrame::CopyToWindow(const WYNRect& rect)
{
    if (!m_hWnd)
        return;
    WYNRect client;
    GetClientRect(&client);
    WYNRect area = WYNRect::Intersection(WYNRect::Intersection(rect, client), m_pDC->Bounds());
    if (!area.IsEmpty())
        m_pDC->SetToDevice(GetWindowPort(m_hWnd), &area, 0, 0);
}

void WYNMainFrame::UpdateWindow()
{
    WYNRect area;
    if (GetUpdateRect(&area))
        CopyToWindow(area);
    WYNFrameWnd::UpdateWindow();
}

void WYNMainFrame::FullUpdateWindow()
{
    WYNRect client;
    GetClientRect(&client);
    CopyToWindow(client);
}

void WYNMainFrame::UpdateWindow(WYNRect* rect)
{
    if (rect)
        CopyToWindow(*rect);
    WYNFrameWnd::UpdateWindow();
    if (pWYNApplication)
        pWYNApplication->PumpWaitingUpdateMessages();
}

void WYNMainFrame::DrawWindow(WYNRect* rect)
{
    if (rect)
        CopyToWindow(*rect);
}

void WYNMainFrame::UpWin() { WYNFrameWnd::UpdateWindow(); }
