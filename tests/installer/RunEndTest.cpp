// The end of a run that goes through: its programs to run after start last, when the run has
// made every change it makes outside its own temporary folders and let the install lock go,
// since one of them may be the product's next installer.
#include "InstallTestSupport.h"

#include "InstallLock.h"
#include "InstallerGlobals.h"
#include "LoginItems.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

using wyntest::HostPath;
using wyntest::ReadFile;
using wyntest::WriteFile;

namespace {

struct RunEnd : InstallerTest {};

TEST_F(RunEnd, TheProgramsToRunAfterFindTheRunFinishedAndTheLockFree)
{
    const std::string destination = "/Applications/Demo";
    const std::string ini = "/Library/Application Support/Demo.ini";
    const std::string made = "/Volumes/Spare/Made";
    const std::string temp = "/Installer/Temp";
    WriteFile(ini, "earlier settings\n");
    std::filesystem::create_directories(HostPath(made));
    std::filesystem::create_directories(HostPath(destination));
    ASSERT_TRUE(std::filesystem::is_directory(HostPath(temp))) << "the framework's folder beside the bundle";

    // The next installer notes what it finds as it starts.
    const std::string next = destination + "/Next/Next.app/Contents/MacOS/Next";
    auto there = [](const std::string& mac, const char* yes, const char* no) {
        return "if [ -e \"" + HostPath(mac) + "\" ]; then echo '" + yes + "'; else echo '" + no + "'; fi\n";
    };
    const std::string lock = HostPath(InstallLock::LockFile());
    WriteFile(next, "#!/bin/sh\nexec >\"" + HostPath(destination + "/found.txt") + "\"\n" + "flock -n \"" + lock +
                        "\" true && echo 'the lock free' || echo 'the lock held'\n" +
                        there(ini, "the settings file", "no settings file") +
                        there(macsim::LoginItemsPath(kCFPreferencesCurrentUser), "the login item", "no login item") +
                        there(destination + "/.uninstallinfos.log", "the uninstall log", "no uninstall log") +
                        there(made, "the folder made", "no folder made") + there(temp, "Temp", "no Temp"));
    chmod(HostPath(next).c_str(), 0755);
    Dossier folder;
    folder.inArchive = 1;
    install.aRunAfter = {{&folder, WYNString((destination + "/Next").c_str())}};
    install.strDestination = destination.c_str();
    install.strExeName = "Demo";
    install.aMadeFolders = {made};
    install.bLoginItem = install.bRunOthers = 1;
    install.bWorkerRan = true;  // a run that installed, whose log goes in the destination
    WYNString error;
    ASSERT_TRUE(install.LockInstall(&error));

    EXPECT_EQ(install.FinishRun(kExitSuccess), kExitSuccess);
    EXPECT_EQ(ReadFile(destination + "/found.txt"), "the lock free\nno settings file\nthe login item\n"
                                                    "the uninstall log\nno folder made\nno Temp\n");
}

}  // namespace
