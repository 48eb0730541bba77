/*
 * Defines the installer's process-wide globals: the bound plug-in functions and both dialogs start
 * null, bLoadedFromTemp starts at 0 and bFffuuu at 1 until start-up sets them.
 */
#include "InstallerGlobals.h"

WYNString strAppName;
WYNString strModuleName;
WYNString strInstallerPath;
WYNString strInstallerPathSpecial;
WYNString strAppFolderPath;
WYNString strInstallSrc;
WYNString strLangPath;
int bLoadedFromTemp = 0;
int bFffuuu = 1;

const char* TarvikSymbol = "SearchInstallPath";
const char* TGDSymbol = "TestGoodDir";

SearchInstallPathProc SearchInstallPath = nullptr;
VersionSeekProc VersionSeek = nullptr;
TestGoodDirProc TestGoodDir = nullptr;

WYNDialogInstalling* installing = nullptr;
WYNDialogDownload* pDownloadDlg = nullptr;
