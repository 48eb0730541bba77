// Shared set-up of the installer's tests: one application object per test, the texts of
// the string resources the installer formats, and small builders of configuration records.
#pragma once

#include "AppServices.h"
#include "ProcessInfo.h"
#include "ProductWriter.h"
#include "RunRecord.h"
#include "TestRoot.h"
#include "WYNDialogInstalling.h"
#include "WYNInstallApp.h"
#include "WYNSystemFolders.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace wyntest {

// The installer's bundle in the test's root, as a product disc lays it out: the program
// "/Installer/Setup.app/Contents/MacOS/Setup" with the framework's test resource set as
// the English language of its data folder. Answers the resource base the application
// object takes. An exit asked for while a test runs is a failure, never the end of it.
inline const char* InstallerBundle()
{
    static const char* const kBase = "Setup.app/Contents/Resources/Setup files/Languages/English/Setup";
    const std::string bundle = "/Installer/Setup.app";
    macsim::SetOwnExecutablePath(bundle + "/Contents/MacOS/Setup");
    macsim::SetExitHandler([] { ADD_FAILURE() << "the process would end here"; });
    if (!ReadFile(bundle + "/Contents/MacOS/Setup").empty())
        return kBase;
    WriteFile(bundle + "/Contents/MacOS/Setup", "program");
    for (const char* ext : {".erf", ".erb", ".erd", ".erm", ".era", ".ers"})
        LayHostFile(FixturePath(std::string("resources/Test") + ext), "/Installer/" + std::string(kBase) + ext);
    return kBase;
}

inline WYNString TestStrings(UINT id)
{
    switch (id) {
    case 103: return WYNString("The application cannot be started.");
    case 104: return WYNString("Cannot extract %s.");
    case 105: return WYNString("Cannot copy %s.");
    case 114: return WYNString("bytes");
    case 115: return WYNString("KB");
    case 116: return WYNString("MB");
    case 117: return WYNString("Gigaoctets and a name far longer than its field");
    case 118: return WYNString("The registry cannot be written.");
    case 126: return WYNString("The downloaded archive cannot be opened.");
    case 151: return WYNString("Please insert the disc %s.");
    case 154: return WYNString("No %s found (%s, %s).");
    case 155: return WYNString("The folder %s is not valid.");
    case 160: return WYNString("Disk %s is full: %s more needed.");
    case 162: return WYNString("byte");
    case 163: return WYNString("The registry is busy.");
    default: return WYNString();
    }
}

// The installer's messages as a run with nobody at the screen meets them: the texts of the
// boxes captioned with the installer's name, in order. A question is answered Yes, any
// other box OK.
inline std::vector<std::string>& ShownMessages()
{
    static std::vector<std::string> shown;
    return shown;
}
inline int RecordMessage(WYNWnd*, const WCHAR* text, const WCHAR* caption, UINT flags, int)
{
    if (WYNString(caption).ToString() == "Wyn installer")
        ShownMessages().push_back(WYNString(text).ToString());
    return (flags & 0xFFFF) == 0x0C ? 6 : 1;
}
inline void RecordMessages()
{
    ShownMessages().clear();
    SetInstallMessageBox(RecordMessage);
}

// A test's process goes on after the runs it made, as an installer's never does: the record
// a run left open (a run that was not quit) is closed as the process's end would leave it, in
// the test's root, so that no later test's run writes into it.
inline void EndTheProcessRun() { RunRecord::Current().End(true); }

}  // namespace wyntest

struct InstallerTest : ::testing::Test {
    WYNInstallApp install{wyntest::InstallerBundle()};

    void SetUp() override
    {
        WYNString::SetResourceLoader(wyntest::TestStrings);
        wyntest::RecordMessages();
        // The application object records its language in the registry; the tests start
        // from a registry the install alone writes.
        std::remove(wyntest::HostPath(RegistryFile()).c_str());
    }
    void TearDown() override
    {
        wyntest::EndTheProcessRun();
        WYNString::SetResourceLoader(nullptr);
        SetInstallMessageBox(nullptr);
        macsim::SetOwnExecutablePath("");
        macsim::SetExitHandler(nullptr);
    }

    // The simulated path of a registry file of that name.
    static std::string RegistryFile(const char* name = "WYN.reg")
    {
        WCHAR folder[1040] = {};
        WYNGetOSDirectory(folder, 1040);
        std::string path = WYNString(folder).ToString();
        for (char& c : path)
            c = c == '\\' ? '/' : c;
        return path + "/" + name;
    }

    // The entries of a list, each followed by '|'.
    static std::string Lines(const InstalledFiles& list)
    {
        std::string out;
        for (int i = 0; i < list.GetSize(); ++i)
            out += std::string(list[i]) + "|";
        return out;
    }
};

// wyntest::ListTree without the hidden companions that hold forks and Finder information.
inline std::string Tree(const std::string& hostFolder)
{
    std::string out, line;
    for (char c : wyntest::ListTree(hostFolder)) {
        line += c;
        if (c != '\n')
            continue;
        if (line.find(".~side~") == std::string::npos)
            out += line;
        line.clear();
    }
    return out;
}

// Packs a product of the description, its payload under /Payload, as /Installer/Demo.zwyn,
// opens it and extracts its installer files, as the installer does as it starts; the
// configuration is then the caller's to load (install.config.path is set).
inline void OpenDemoProduct(WYNInstallApp& install, const std::string& description)
{
    wynpack::ProductDescription d;
    wynpack::ProductFiles product;
    std::string error;
    ASSERT_TRUE(wynpack::ParseProductDescription(description, wyntest::HostPath("/Payload"), d, error)) << error;
    ASSERT_TRUE(wynpack::BuildProduct(d, product, error)) << error;
    wyntest::WriteFile("/Installer/Demo.zwyn", product["Demo.zwyn"]);
    ASSERT_EQ(install.archive.OpenR(u"/Installer", u"/Installer", u"Demo", 0), 0);
    std::u16string files = u"/Tmp/InstallFiles";
    ASSERT_EQ(install.archive.ExtractFolder(files.data(), install.archive.GetPreInstallOffset(), nullptr, nullptr,
                                            nullptr, nullptr, nullptr, 0),
              0);
    install.config.path = "/Tmp/InstallFiles/config.ini";
}

// The fields a two-disc demo product's install reads once its configuration is loaded:
// the first setup type, English, the destination, the first disc as the source.
inline void SetDemoInstallFields(WYNInstallApp& app)
{
    CDInfo disc1, disc2;
    disc1.name = "Demo CD 1";
    disc2.name = "Demo CD 2";
    app.config.discs.RemoveAll();
    app.config.discs.Add(disc1);
    app.config.discs.Add(disc2);
    app.pInstallType = app.config.setupTypes[0];
    app.nLanguage = 1;
    app.strDestination = "/Applications/Demo";
    app.strInstallSource = "/Volumes/CD1";
    app.strTempFiles = "/Tmp/TemporaryFiles";
    app.strLongAppName = "Demo Product";
    app.strVersion = "1.0";
}

// Appends a key of text values to the registry script.
inline void AddKey(LoadFileParams& config, const char* path,
                   std::initializer_list<std::pair<const char*, const char*>> values,
                   bool keep = false, bool windowsOnly = false)
{
    Registre* key = new Registre;
    key->keyPath = path;
    key->keepAtUninstall = keep;
    key->windowsOnly = windowsOnly;
    for (const auto& [name, text] : values) {
        RegData* value = new RegData;
        value->name = name;
        value->type = kRegDataText;
        value->text = text;
        key->values.Add(value);
    }
    config.registryKeys.Add(key);
}
