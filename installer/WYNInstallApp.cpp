#include "WYNInstallApp.h"

#include "InstallerGlobals.h"
#include "WYNPicture.h"
#include "WYNSystemInfo.h"

#include <cstdio>

WYNInstallApp::WYNInstallApp(const char* resourceBase)
    : WYNApplication("Wyn installer", "1.0", resourceBase, nullptr, false)
{
    app = this;
}

WYNInstallApp::~WYNInstallApp()
{
    delete pLeftPicture;
    if (app == this)
        app = nullptr;
}

bool WYNInstallApp::InitWYNInstance()
{
    // The system has no Dock tile port to leave room for.
    nScreenWidth = GetSystemMetrics(1);
    nScreenHeight = GetSystemMetrics(2);
    return true;
}

bool WYNInstallApp::OnIdle(int count)
{
    if (count == 0 || !bFffuuu)
        return WYNApplication::OnIdle(count);
    bFffuuu = 0;
    Quit(RunInstallSequence());
}

void WYNInstallApp::ShowMessage(const WYNString& text, int style)
{
    std::fprintf(stderr, "%s: %s\n", m_szAppName, text.ToString().c_str());
    MessageBox(nullptr, text, WYNString(m_szAppName), UINT(style));
}
