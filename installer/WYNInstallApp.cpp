#include "WYNInstallApp.h"

#include "WYNPicture.h"

WYNInstallApp::WYNInstallApp()
{
    app = this;
}

WYNInstallApp::~WYNInstallApp()
{
    delete pLeftPicture;
    if (app == this)
        app = nullptr;
}
