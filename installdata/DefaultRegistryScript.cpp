#include "ConfigReader.h"

// Placeholders in angle brackets are filled in when the installer writes the keys. The
// last line has no line end.
const char kDefaultRegistryScript[] =
    "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Wyn software\\<LONGAPPNAME>\\<VERSION>]\n"
    "\"Company\" 1 \"<COMPANY>\"\n"
    "\"Name\" 1 \"<USERNAME>\"\n"
    "\"InstallSrc\" 1 \"<INSTALLSRC>\"\n"
    "\"Language\" 1 \"<LANGUAGE>\"\n"
    "[HKEY_CLASSES_ROOT\\\\.qix]\n"
    "\"<DEFAULT>\" 1 \"Qix Scene\"\n"
    "[HKEY_CLASSES_ROOT\\Qix Scene\\DefaultIcon]\n"
    "\"<DEFAULT>\" 1 \"<INSTALLDST>\\\\<EXENAME>.exe\"\n"
    "[HKEY_CLASSES_ROOT\\Qix Scene\\shell\\open\\command]\n"
    "\"<DEFAULT>\" 1 \"<INSTALLDST>\\\\<EXENAME>.exe %1\"\n"
    "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\<LONGAPPNAME>]\n"
    "\"DisplayName\" 1 \"<LONGAPPNAME>\"\n"
    "\"DisplayVersion\" 1 \"<VERSION>\"\n"
    "\"DisplayIcon\" 1 \"<INSTALLDST>\\\\<EXENAME>.exe,-O\"\n"
    "\"UninstallString\" 1 \"<INSTALLDST>\\Uninstall.exe\"\n"
    "\"InstallSource\" 1 \"<INSTALLDST>\"\n"
    "\"Publisher\" 1 \"Wyn software\"\n"
    "\"HelpLink\" 1 \"https://www.wyn-software.example/support/\"\n"
    "\"URLInfoAbout\" 1 \"https://www.wyn-software.example/about/\"\n"
    "\"URLUpdateInfo\" 1 \"https://www.wyn-software.example/updates/\"\n"
    "[ENDREGBASE]";
