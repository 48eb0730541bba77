// What the install data layer needs of the installer application object. The installer's
// application class derives from this and points app at itself for its lifetime; the copy
// engine records every file it copies in the installed-file list through app.
#pragma once

#include "InstalledFiles.h"

class InstallAppServices {
public:
    virtual ~InstallAppServices() = default;

    InstalledFiles aInstalledFiles;
};

// The one installer application object; null while there is none (nothing is recorded).
extern InstallAppServices* app;
