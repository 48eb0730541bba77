// Where the installer runs from and in which language: its own bundle and data folder, a
// redirect to the product disc, the install source of a relaunched copy, and the language
// folders the product ships.
//
// The installer is "Name.app/Contents/MacOS/Exe"; its data folder is
// "Name.app/Contents/Resources/Exe files" with one folder a language under "Languages".
#pragma once

#include "WYNString.h"

#include <string>

// Fills the start-up globals (InstallerGlobals.h) from the running program's path, the
// data folder's "archivelocalurl.ini" and "InstallPathFile.txt" beside the bundle. False,
// with the reason, when the program does not run from inside an application bundle, or
// runs from outside MACSIM_ROOT, where it has no place on the simulated Mac.
bool Initialize(std::string* error);

// Points strLangPath at the folder of a language bit (1 English, 2 French, 4 German,
// 8 Japanese; any other value: the data folder's resources folder itself) and answers in
// rel the resource base relative to the bundle's resources ("Exe files/Languages/English/Exe").
void SetLanguage(int language, WYNString& rel);
// Non-zero when the current language folder holds its accelerator file, the one a
// language's set must have.
int TestCurLanguageFolder();

// The language bit of the user's locale: exactly "fr", "de" or "ja", else English.
int LanguageOfLocale();
// The language the installer runs in: the locale's when its folder is complete, else
// English; 0 when neither is. rel receives its resource base.
int ChooseLanguage(WYNString& rel);
// The resource base the application object takes for rel: relative to the folder holding
// the bundle, slashes only, at most 259 bytes.
std::string ResourceBaseOf(const WYNString& rel);
