#include "WYNMainFrame.h"

#include "WYNApplication.h"
#include "WYNTrueColorDC.h"

#include <algorithm>

WYNMainFrame::WYNMainFrame(int width, int height) : WYNFrameWnd(WYNSize(30, 20))
{
    const WYNRect size(0, 0, width > 0 ? width : 0, height > 0 ? height : 0);
    m_pDC = new WYNTrueColorDC(&size, false);
}

WYNMainFrame::~WYNMainFrame()
{
    DestroyWindow();
    delete m_pDC;
}

bool WYNMainFrame::Create(const char* title, int style, const WYNRect& rect)
{
    if (!WYNFrameWnd::Create(title, style, rect))
        return false;
    WYNRect client;
    GetClientRect(&client);
    if (client.Width() != m_pDC->width || client.Height() != m_pDC->height) {
        const WYNRect size(0, 0, std::max(client.Width(), 0), std::max(client.Height(), 0));
        delete m_pDC;
        m_pDC = new WYNTrueColorDC(&size, false);
    }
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
