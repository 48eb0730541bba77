// The installer's process-wide state: where the installer runs from, the install source,
// the bound plug-in functions and the progress dialogs the worker callbacks reach.
// Main thread only, except where a field says otherwise.
#pragma once

#include "WYNString.h"

class WYNDialogInstalling;
class WYNDialogDownload;

extern WYNString strAppName;               // the bundle's executable name
extern WYNString strModuleName;            // the bundle's name without ".app"
extern WYNString strInstallerPath;         // the folder holding the bundle
extern WYNString strInstallerPathSpecial;  // where a second archive copy and shipped parts lie
extern WYNString strAppFolderPath;         // the data folder inside the bundle
extern WYNString strInstallSrc;            // the install source folder
extern WYNString strLangPath;              // the current language folder
extern int bLoadedFromTemp;                // this process is the temporary copy of a multi-disc install
extern int bFffuuu;                        // the install sequence has not run yet

extern const char* TarvikSymbol;
extern const char* TGDSymbol;

typedef int (*SearchInstallPathProc)(const char* text, char* out, int size);
typedef int (*VersionSeekProc)(char16_t* out, const char* folder, const char* exe, int* found);
typedef int (*TestGoodDirProc)(const char16_t* dir, const char* folder, const char* exe);
extern SearchInstallPathProc SearchInstallPath;
extern VersionSeekProc VersionSeek;
extern TestGoodDirProc TestGoodDir;

extern WYNDialogInstalling* installing;
extern WYNDialogDownload* pDownloadDlg;
