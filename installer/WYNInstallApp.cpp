#include "WYNInstallApp.h"

#include "BackdropGradient.h"
#include "InstallerGlobals.h"
#include "WYNDialogInstalling.h"
#include "WYNMainFrame.h"
#include "WYNPicture.h"
#include "WYNSystemInfo.h"
#include "WYNTrueColorDC.h"
#include "Windows.h"

#include <cstdio>

WYNInstallApp::WYNInstallApp(const char* resourceBase)
    : WYNApplication("Wyn installer", "1.0", resourceBase, nullptr, false)
{
    app = this;
}

WYNInstallApp::~WYNInstallApp()
{
    if (m_pFrameWnd == pMainFrame)
        m_pFrameWnd = nullptr;
    delete pMainFrame;
    delete pLeftPicture;
    delete pPageRect;
    if (app == this)
        app = nullptr;
}

bool WYNInstallApp::InitWYNInstance()
{
    // The system has no Dock tile port to leave room for.
    nScreenWidth = GetSystemMetrics(1);
    nScreenHeight = GetSystemMetrics(2);
    // Two pixels beyond the screen on every side, so no edge of the window shows. The
    // surface is as large as the window, so every part of it is painted.
    const WYNRect rect(-2, -2, nScreenWidth + 4, nScreenHeight + 4);
    pMainFrame = new WYNMainFrame();
    if (!pMainFrame->Create("Setup", WYNWnd::kStyleGrouped, rect))
        return false;
    m_pFrameWnd = pMainFrame;
    ChangeWindowAttributes(pMainFrame->GetHWND(), 0, kWindowResizableAttribute | kWindowLiveResizeAttribute);
    return true;
}

void WYNInstallApp::PaintBackdrop()
{
    if (!pMainFrame)
        return;
    MakeOSXDeg(pMainFrame->GetDC(), CLR(0xEB, 0xEB, 0xF4), CLR(0xF7, 0xF7, 0xF7));
    // Shown once it has something to show.
    if (!pMainFrame->IsWindowVisible())
        pMainFrame->ShowWindow(5);
    WYNRect all = pMainFrame->GetDC()->Bounds();
    pMainFrame->UpdateWindow(&all);
}

void WYNInstallApp::RepaintBackdrop()
{
    if (pMainFrame)
        pMainFrame->FullUpdateWindow();
}

bool WYNInstallApp::OnIdle(int count)
{
    if (count == 0 || !bFffuuu)
        return WYNApplication::OnIdle(count);
    bFffuuu = 0;
    Quit(RunInstallSequence());
}

void WYNInstallApp::ShowMessage(const WYNString& text, int style, WYNWnd* parent)
{
    // The line on standard error stays for whoever runs the installer from a shell or a log.
    std::fprintf(stderr, "%s: %s\n", m_szAppName, text.ToString().c_str());
    InstallMessageBox(parent, text, WYNString(m_szAppName), UINT(style), -1);
}
