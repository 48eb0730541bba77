// The shell command, the login item and the programs of the run-after folders.
#include "InstallTestSupport.h"

#include "AppleEvents.h"
#include "Files.h"
#include "InstallLock.h"
#include "InstallerGlobals.h"
#include "LoginItems.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sys/stat.h>

using wyntest::HostPath;
using wyntest::ReadFile;
using wyntest::WriteFile;

namespace {

struct PostInstall : InstallerTest {
    void SetUp() override
    {
        InstallerTest::SetUp();
        macsim::ResetAppleEvents();
        WriteFile("/Volumes/My CD/Extras/a.txt", "from the disc\n");
        WriteFile("/Applications/My Demo/keep.txt", "");
        WriteFile("/private/tmp/x", "");
        strInstallSrc = "/Volumes/My CD";
        install.strDestination = "/Applications/My Demo";
        install.strTempPath = "/private/tmp/";
        install.strExeName = "Demo";
    }
    void TearDown() override
    {
        strInstallSrc.Empty();
        InstallerTest::TearDown();
    }

    bool Run(const std::string& command, WYNString* error)
    {
        install.config.shellCommand = command.c_str();
        return install.ExecuteCommand(error);
    }
};

TEST_F(PostInstall, ExecuteCommand)
{
    const std::string copy = "cp \"<INSTALLSRC>/Extras/a.txt\" \"<INSTALLDST>/a.txt\"";
    const struct {
        const char* what;
        std::string command;
        bool ran;
        const char* error;  // start of the message
    } cases[] = {
        {"quoted placeholders with blanks", copy, true, ""},
        {"bare placeholders stay one word", "cp <INSTALLSRC>/Extras/a.txt <INSTALLDST>/b.txt", true, ""},
        {"a failing command", "exit 3", false, "The install command failed (status 3)."},
        {"a command too long", "echo <INSTALLDST>" + std::string(1980, 'x'), false,
         "The install command was not run: it is longer"},
        {"no command", "", true, ""},
    };
    for (const auto& c : cases) {
        WYNString error;
        EXPECT_EQ(Run(c.command, &error), c.ran) << c.what;
        EXPECT_EQ(error.ToString().rfind(c.error, 0), 0u) << c.what << ": " << error.ToString();
        EXPECT_EQ(Tree(HostPath("/private/tmp")), "x\n") << c.what;  // the script is gone
    }
    EXPECT_EQ(ReadFile("/Applications/My Demo/a.txt"), "from the disc\n");
    EXPECT_EQ(ReadFile("/Applications/My Demo/b.txt"), "from the disc\n");
}

// Whatever a folder name holds, the command receives it as one word, byte for byte, and
// nothing of it runs: "X" would appear in the simulated root, where the command runs.
TEST_F(PostInstall, ExecuteCommandHandsOverAnyFolderName)
{
    const char* names[] = {"$(touch X)", "`touch X`", "a;touch X", "a'b", "a\"b", "a\\b", "A&B",
                           "Wyn Sample (Disc 1)", "a|touch X", "a>X", "a\ntouch X", "*", "~",
                           "${HOME}", "!touch", "Démo été"};
    // Bare, in double quotes and in single quotes.
    const std::string command = "printf '%s|' <INSTALLSRC> \"<INSTALLDST>/sub\" '<INSTALLDST>' > got";
    const std::string before = Tree(HostPath("/"));
    for (const char* name : names) {
        strInstallSrc = ("/Volumes/" + std::string(name)).c_str();
        install.strDestination = ("/Applications/" + std::string(name)).c_str();
        WYNString error;
        EXPECT_TRUE(Run(command, &error)) << name << ": " << error.ToString();
        // A backslash separates folders in this system's paths, wherever the path is used.
        std::string folder = name;
        std::replace(folder.begin(), folder.end(), '\\', '/');
        const std::string destination = HostPath("/Applications/" + folder);
        EXPECT_EQ(ReadFile("/got"), HostPath("/Volumes/" + folder) + "|" + destination + "/sub|" +
                                        destination + "|")
            << name;
        std::remove(HostPath("/got").c_str());
        EXPECT_EQ(Tree(HostPath("/")), before) << name;
    }
}

TEST_F(PostInstall, CreateStartupShortCut)
{
    install.strDestination = "/Applications/Demo";
    EXPECT_EQ(install.CreateStartupShortCut(), 1);
    std::vector<macsim::LoginItem> items;
    ASSERT_TRUE(macsim::ReadLoginItems(kCFPreferencesCurrentUser, items));
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].path, "/Applications/Demo/Demo.app");
    EXPECT_TRUE(items[0].hide);
}

// A bundle whose program notes in its folder that it ran.
void MakeBundle(const std::string& folder, const std::string& name, const std::string& exe)
{
    const std::string program = folder + "/" + name + "/Contents/MacOS/" + exe;
    WriteFile(program, "#!/bin/sh\necho ran >> \"$(dirname \"$0\")/../../../" + name + ".ran\"\n");
    chmod(HostPath(program).c_str(), 0755);
}

void SetFinderType(const std::string& path, const char* type)
{
    FSRef ref;
    ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr), noErr);
    FSCatalogInfo info{};
    std::memcpy(info.finderInfo, type, 4);
    ASSERT_EQ(FSSetCatalogInfo(&ref, kFSCatInfoFinderInfo, &info), noErr);
}

TEST_F(PostInstall, LaunchOtherExes)
{
    const std::string tools = "/Applications/Demo/Tools";
    MakeBundle(tools, "Helper.app", "Helper");
    MakeBundle(tools, "Other.APP", "Other");
    WriteFile(tools + "/ReadMe.sit", "archive");
    WriteFile(tools + "/Folder.sit/inside.txt", "");
    WriteFile(tools + "/Plain/inside.txt", "");
    WriteFile(tools + "/tool", "");
    SetFinderType(tools + "/tool", "APPL");
    // A folder of temporary files, and a folder run from the disc it was not copied from.
    const std::string temporary = "/Tmp/TemporaryFiles/Setup";
    MakeBundle(temporary, "Setup.app", "Setup");
    MakeBundle("/Volumes/My CD/Drivers", "Driver.app", "Driver");

    Dossier archived, inTemporary, fromDisc;
    archived.inArchive = inTemporary.inArchive = 1;
    fromDisc.inArchive = 0;
    fromDisc.noCopy = 1;
    fromDisc.sourceSubPath = "Drivers";
    install.aRunAfter = {{&archived, WYNString(tools.c_str())},
                         {&inTemporary, WYNString(temporary.c_str())},
                         {&fromDisc, WYNString()}};
    install.strTempFiles = "/Tmp/TemporaryFiles";
    install.strDestination = "/Applications/Demo";

    // The helper is the product's next installer, which must find the machine free.
    const std::string lock = HostPath(InstallLock::LockFile());
    WriteFile(tools + "/Helper.app/Contents/MacOS/Helper",
              "#!/bin/sh\nflock -n \"" + lock + "\" true && echo ran >> \"$(dirname \"$0\")/../../../Helper.app.ran\"\n");
    WYNString busy;
    ASSERT_TRUE(install.LockInstall(&busy));

    install.LaunchOtherExes();
    EXPECT_EQ(ReadFile(tools + "/Helper.app.ran"), "ran\n");  // started, waited for, and could install
    EXPECT_EQ(ReadFile("/Volumes/My CD/Drivers/Driver.app.ran"), "ran\n");
    EXPECT_FALSE(WYNDirectoryExists(u"/Tmp/TemporaryFiles"));  // removed after its program ran

    const auto events = macsim::SentAppleEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].eventID, kAEOpenDocuments);
    EXPECT_EQ(events[0].target, "MACS");
    ASSERT_EQ(events[0].documents.size(), 2u);  // ".APP" is a bundle, never the Finder's
    EXPECT_NE(events[0].documents[0].find("ReadMe.sit"), std::string::npos) << events[0].documents[0];
    EXPECT_NE(events[0].documents[1].find("/tool"), std::string::npos) << events[0].documents[1];
}

}  // namespace
