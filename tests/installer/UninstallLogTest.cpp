// The uninstall log: its sections, merging with an earlier log, when it is not written,
// and the work before quitting done once.
#include "InstallTestSupport.h"

#include "InstallerGlobals.h"
#include "KeptNames.h"
#include "MountTable.h"
#include "Posix.h"
#include "WYNFolderOps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using wyntest::HostPath;
using wyntest::ReadFile;
using wyntest::WriteFile;

namespace {

const char kLog[] = "/Applications/Demo/.uninstallinfos.log";

// The room left on the startup volume, in bytes.
UInt64 Room()
{
    macsim::VolumeSpace space;
    EXPECT_EQ(macsim::MountTable::Space(macsim::MountTable::VolumeOfPath("/"), space), 0);
    return space.freeBlocks * space.blockSize;
}

struct UninstallLog : InstallerTest {
    void SetUp() override
    {
        InstallerTest::SetUp();
        WriteFile("/Applications/Demo/App/a.txt", "a");
        install.strDestination = "/Applications/Demo";
        install.config.defaultFolderName = "Demo";
        install.config.longAppName = "Demo Product";
        install.bWorkerRan = true;
        for (const char* file : {"/Applications/Demo/App/a.txt", "/Applications/Demo/App/b.txt",
                                 "/Applications/Demo/App/c.txt"})
            install.aInstalledFiles.Add(file);
        for (const char* extra : {"Prefs\\demo.prefs", "Logs"})
            install.config.uninstallExtras.Add(FilePath(extra));
        install.aInstalledFolders.Add("/Applications/Demo/App");
        install.aUninstallKeys.Add("HKEY_LOCAL_MACHINE\\SOFTWARE\\Demo");
    }
};

TEST_F(UninstallLog, FreshLogListsEverySection)
{
    ASSERT_TRUE(install.CreateUninstallLog());
    EXPECT_EQ(ReadFile(kLog),
              "files 5\n"
              "/Applications/Demo/App/a.txt\n"
              "/Applications/Demo/App/b.txt\n"
              "/Applications/Demo/App/c.txt\n"
              "/Applications/Demo\\Prefs\\demo.prefs\n"
              "/Applications/Demo\\Logs\n"
              "folders 1\n"
              "/Applications/Demo/App\n"
              "regkeys 1\n"
              "HKEY_LOCAL_MACHINE\\SOFTWARE\\Demo\n"
              "longappname\n"
              "Demo\n");
    struct stat st;
    ASSERT_EQ(stat(HostPath(kLog).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u & ~macsim::ProcessUmask());
}

TEST_F(UninstallLog, MergesWithAnEarlierLog)
{
    WriteFile(kLog,
              "files 2\n/Applications/Demo/Old/z.txt\n/Applications/Demo/App/a.txt\n"
              "folders 1\n/Applications/Demo/Old\n"
              "regkeys 0\n"
              "longappname\nDemo\n");
    install.config.uninstallExtras.RemoveAll();
    ASSERT_TRUE(install.CreateUninstallLog());
    EXPECT_EQ(ReadFile(kLog),
              "files 4\n"
              "/Applications/Demo/Old/z.txt\n"
              "/Applications/Demo/App/a.txt\n"
              "/Applications/Demo/App/b.txt\n"
              "/Applications/Demo/App/c.txt\n"
              "folders 2\n/Applications/Demo/Old\n/Applications/Demo/App\n"
              "regkeys 1\nHKEY_LOCAL_MACHINE\\SOFTWARE\\Demo\n"
              "longappname\nDemo\n");
    EXPECT_EQ(wyntest::ListTree(HostPath("/Applications/Demo")),
              ".uninstallinfos.log\nApp/\nApp/a.txt\n");  // no temporary file left
}

TEST_F(UninstallLog, DamagedEarlierLogKeepsWhatWasWhole)
{
    WriteFile(kLog, "files 1\n/Applications/Demo/Old/z.txt\nfolders 9\n/x\n");
    install.config.uninstallExtras.RemoveAll();
    ASSERT_TRUE(install.CreateUninstallLog());
    EXPECT_EQ(ReadFile(kLog).substr(0, 40), "files 4\n/Applications/Demo/Old/z.txt\n/Ap");
    EXPECT_NE(ReadFile(kLog).find("folders 1\n/Applications/Demo/App\n"), std::string::npos);
}

TEST_F(UninstallLog, DamagedEarlierLogsReplay)
{
    install.config.uninstallExtras.RemoveAll();
    const struct {
        const char* name;
        std::string bytes;
        std::string kept;  // an earlier entry that survives whole, or empty
    } corpus[] = {
        {"huge-count", "files 999999999\n/a\n", ""},
        {"negative-count", "files -3\n/a\n", ""},
        {"count-not-a-number", "files 2x\n/a\n/b\n", ""},
        {"no-sections", "garbage\n\x01\x02\xff\n", ""},
        {"binary", std::string("files 1\n\0\0\0\n", 12), ""},
        {"no-final-line-end", "files 1\n/Applications/Demo/Old/z.txt", "/Applications/Demo/Old/z.txt"},
        {"long-line", "files 1\n/" + std::string(10000, 'p') + "\nfolders 0\n",
         "\n/" + std::string(10000, 'p') + "\n"},
        {"stray-line-ends", "files 1\n\r\r\n", ""},
        {"crlf", "files 1\r\n/Applications/Demo/Old/w.txt\r\nfolders 0\r\n", "/Applications/Demo/Old/w.txt\n"},
        {"name-missing", "files 0\nfolders 0\nregkeys 0\nlongappname\n", ""},
        {"blank-lines", "\nfiles 1\n\n\n/Applications/Demo/Old/z.txt\n\nfolders 0\n", "/Applications/Demo/Old/z.txt\n"},
        {"crlf-twice", "\r\r\nfiles 1\r\r\n/Applications/Demo/Old/v.txt\r\r\n\r\r\nfolders 0\r\r\n",
         "/Applications/Demo/Old/v.txt\n"},
    };
    for (const auto& c : corpus) {
        WriteFile(kLog, c.bytes);
        ASSERT_TRUE(install.CreateUninstallLog()) << c.name;
        const std::string log = ReadFile(kLog);
        EXPECT_NE(log.find("/Applications/Demo/App/c.txt\nfolders "), std::string::npos) << c.name;
        EXPECT_NE(log.find("\nlongappname\nDemo\n"), std::string::npos) << c.name;
        if (!c.kept.empty()) {
            EXPECT_NE(log.find(c.kept), std::string::npos) << c.name;
        }
    }
}

// 64 MB of line feeds, each line once an entry of its own: an earlier log that large is
// refused, and left as it was.
TEST_F(UninstallLog, OversizedEarlierLogIsRefusedAndKept)
{
    const std::string feeds(64 << 20, '\n');
    WriteFile(kLog, feeds);
    EXPECT_FALSE(install.CreateUninstallLog());
    struct stat st;
    ASSERT_EQ(stat(HostPath(kLog).c_str(), &st), 0);
    EXPECT_EQ(size_t(st.st_size), feeds.size());
}

TEST_F(UninstallLog, ExtrasLeavingTheDestinationAreNotListed)
{
    install.config.uninstallExtras.RemoveAll();
    for (const char* extra : {"../Other", "/etc/passwd", "a\\..\\..\\b", "", "Fine"})
        install.config.uninstallExtras.Add(FilePath(extra));
    ASSERT_TRUE(install.CreateUninstallLog());
    const std::string log = ReadFile(kLog);
    EXPECT_EQ(log.substr(0, 8), "files 4\n");
    EXPECT_NE(log.find("/Applications/Demo\\Fine\nfolders"), std::string::npos);
}

TEST_F(UninstallLog, NotWrittenWithoutAnInstall)
{
    const struct {
        const char* what;
        bool workerRan;
        const char* destination;
    } cases[] = {
        {"no worker ran", false, "/Applications/Demo"},
        {"no destination yet", true, ""},
    };
    for (const auto& c : cases) {
        install.bWorkerRan = c.workerRan;
        install.strDestination = c.destination;
        EXPECT_TRUE(install.CreateUninstallLog()) << c.what;
        EXPECT_EQ(ReadFile(kLog), "") << c.what;
        EXPECT_EQ(ReadFile("/.uninstallinfos.log"), "") << c.what;
    }
}

TEST_F(UninstallLog, BeforeQuitRunsOnce)
{
    install.strTempFiles = "/private/tmp/TemporaryFiles";
    WriteFile("/private/tmp/TemporaryFiles/InstallFiles/config.ini", "x");
    install.BeforeQuit(false);  // programs still to run: the temporary files stay
    EXPECT_NE(ReadFile(kLog), "");
    EXPECT_EQ(ReadFile("/private/tmp/TemporaryFiles/InstallFiles/config.ini"), "x");

    install.aInstalledFiles.Add("/Applications/Demo/late.txt");
    install.BeforeQuit();
    EXPECT_EQ(ReadFile(kLog).find("late.txt"), std::string::npos);
    EXPECT_FALSE(WYNDirectoryExists(u"/private/tmp/TemporaryFiles"));
}

// The install's last step writes the log, telling the size of its text when the disk has
// no room for it; quitting then writes no second one.
TEST_F(UninstallLog, TheInstallsLastStepWritesIt)
{
    ASSERT_EQ(macsim::MountTable::SetCapacity("/", 1 << 20), 0);
    ASSERT_EQ(macsim::MountTable::SetFreeSpace("/", 16), 0);
    errno = 0;
    int64_t failedBytes = 0;
    EXPECT_FALSE(install.WriteUninstallLog(&failedBytes));
    EXPECT_EQ(errno, ENOSPC);
    EXPECT_EQ(ReadFile(kLog), "");
    EXPECT_EQ(Tree(HostPath("/Applications/Demo")), "App/\nApp/a.txt\n");

    ASSERT_EQ(macsim::MountTable::SetFreeSpace("/", 1 << 20), 0);
    ASSERT_TRUE(install.WriteUninstallLog());
    const std::string log = ReadFile(kLog);
    EXPECT_EQ(failedBytes, int64_t(log.size()));
    EXPECT_NE(log.find("App/c.txt"), std::string::npos);
    install.aInstalledFiles.Add("/Applications/Demo/late.txt");
    install.BeforeQuit();
    EXPECT_EQ(ReadFile(kLog), log);
}

// A log this installer wrote reads back as it was written: an entry that ends in a carriage
// return (as a Mac folder's custom icon file "Icon\r" does), or is one, keeps it, so the log
// written again over it is the same. An entry that cannot be a line of its own is left out.
TEST_F(UninstallLog, ALogReadAndWrittenAgainIsTheSame)
{
    install.config.uninstallExtras.RemoveAll();
    WriteFile(kLog, "files 2\n/Applications/Demo/Old/z.txt\n\r\nfolders 1\n/Applications/Demo/Old\n"
                    "regkeys 1\nHKEY_LOCAL_MACHINE\\SOFTWARE\\Old\nlongappname\nDemo\n");
    install.aInstalledFiles.Add("/Applications/Demo/App/Icon\r");
    install.aInstalledFiles.Add("/Applications/Demo/App/two\nlines");
    ASSERT_TRUE(install.CreateUninstallLog());
    const std::string once = ReadFile(kLog);
    EXPECT_EQ(once, "files 6\n/Applications/Demo/Old/z.txt\n\r\n/Applications/Demo/App/a.txt\n"
                    "/Applications/Demo/App/b.txt\n/Applications/Demo/App/c.txt\n/Applications/Demo/App/Icon\r\n"
                    "folders 2\n/Applications/Demo/Old\n/Applications/Demo/App\n"
                    "regkeys 2\nHKEY_LOCAL_MACHINE\\SOFTWARE\\Old\nHKEY_LOCAL_MACHINE\\SOFTWARE\\Demo\n"
                    "longappname\nDemo\n");
    ASSERT_TRUE(install.CreateUninstallLog());
    EXPECT_EQ(ReadFile(kLog), once);
}

// Every writer of the log holds its folder's lock until its log is in place. A scratch file
// is a writer's at work while another holds the lock, and stays; the next writer to have the
// lock finds it the leftover of one killed, and takes it away. The user's own files stay.
TEST_F(UninstallLog, TheNextLogTakesAwayTheScratchFileOfAWriterKilled)
{
    const std::string scratch = std::string(kLog) + ".unsaved-Ab3xYz";
    WriteFile(scratch, "half a log");
    WriteFile(std::string(kLog) + ".backup", "the user's own");
    const int working = open(HostPath("/Applications/Demo").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(working, 0);
    ASSERT_EQ(flock(working, LOCK_EX | LOCK_NB), 0);
    std::thread next([this] { EXPECT_TRUE(install.WriteUninstallLog()); });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(ReadFile(scratch), "half a log");
    EXPECT_EQ(ReadFile(kLog), "");
    close(working);  // the writer at work is killed
    next.join();
    EXPECT_EQ(Tree(HostPath("/Applications/Demo")),
              ".uninstallinfos.log\n.uninstallinfos.log.backup\nApp/\nApp/a.txt\n");
    EXPECT_EQ(ReadFile(kLog).find("unsaved"), std::string::npos);
}

// Installers writing logs over one destination at once, each its own files: none fails, and
// the log holds every entry of every one.
TEST_F(UninstallLog, WritersAtOnceLoseNoEntry)
{
    constexpr int kWriters = 3, kLogs = 150;
    install.config.uninstallExtras.RemoveAll();
    auto entry = [](int writer, int log) {
        return "/Applications/Demo/W" + std::to_string(writer) + "/" + std::to_string(log);
    };
    std::vector<pid_t> writers;
    for (int w = 0; w < kWriters; ++w) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            int failed = 0;
            for (int i = 0; i < kLogs; ++i) {
                install.aInstalledFiles.RemoveAll();
                install.aInstalledFiles.Add(entry(w, i).c_str());
                failed += !install.WriteUninstallLog();
                install.FinishUninstallLog();
            }
            _exit(std::min(failed, 100));
        }
        writers.push_back(pid);
    }
    for (const pid_t pid : writers) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "failed writes: " << WEXITSTATUS(status);
    }
    const std::string log = ReadFile(kLog);
    EXPECT_EQ(log.substr(0, log.find('\n')), "files " + std::to_string(kWriters * kLogs));
    for (int w = 0; w < kWriters; ++w)
        for (int i = 0; i < kLogs; ++i)
            EXPECT_NE(log.find(entry(w, i) + "\n"), std::string::npos) << entry(w, i);
    EXPECT_EQ(Tree(HostPath("/Applications/Demo")), ".uninstallinfos.log\nApp/\nApp/a.txt\n");
}

// The install's log moves the earlier one aside, into a folder of its own beside it, where
// it holds its room until the install ends.
TEST_F(UninstallLog, TheEarlierLogHoldsItsRoomUntilTheInstallEnds)
{
    const std::string earlier = "files 1\n/Applications/Demo/Old/z.txt\nfolders 0\nregkeys 0\nlongappname\nDemo\n";
    WriteFile(kLog, earlier);
    ASSERT_EQ(macsim::MountTable::SetCapacity("/", 1 << 30), 0);
    ASSERT_EQ(macsim::MountTable::SetFreeSpace("/", 1 << 20, 1), 0);
    ASSERT_TRUE(install.WriteUninstallLog());
    const UInt64 log = ReadFile(kLog).size();
    EXPECT_EQ(Room(), (1u << 20) - log);
    const std::string tree = Tree(HostPath("/Applications/Demo"));
    EXPECT_EQ(tree.substr(0, 45), ".uninstallinfos.log\n.uninstallinfos.log.kept-") << tree;
    install.FinishUninstallLog();
    EXPECT_EQ(Room(), (1u << 20) - log + earlier.size());
    EXPECT_EQ(Tree(HostPath("/Applications/Demo")), ".uninstallinfos.log\nApp/\nApp/a.txt\n");
}

// A run killed while it kept the earlier log aside left the folder it kept it in: the next
// log takes that folder away, and the earlier log is the log again when the killed run had
// not put its own in place. The folder of a run still at work (its lock held) stays.
TEST_F(UninstallLog, TheNextLogClearsWhatAKilledRunKeptAside)
{
    const std::string kept = std::string(kLog) + ".kept-Ab3xYz";
    const struct {
        const char* what;
        bool logInPlace, running;
    } cases[] = {
        {"killed before its log was in place", false, false},
        {"killed once its log was in place", true, false},
        {"still at work", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(HostPath("/Applications/Demo"));
        WriteFile("/Applications/Demo/App/a.txt", "a");
        WriteFile(kept + "/.uninstallinfos.log", "files 1\n/Applications/Demo/Earlier.txt\nfolders 0\n");
        const std::string mark = kept + "/" + kept::kReplacedLog + kept::kMarkSuffix;
        std::filesystem::create_symlink(kept::kMark, HostPath(mark));
        // A writer keeps the earlier log aside once the install's keys are written.
        std::filesystem::create_symlink(kept::kNoteFinished,
                                        HostPath(kept + "/" + kept::kReplacedLog + kept::kNoteSuffix + "0"));
        if (c.logInPlace)
            WriteFile(kLog, "files 1\n/Applications/Demo/Killed.txt\nfolders 0\n");
        const int owner = c.running ? open(HostPath(kept).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
        if (c.running) {
            ASSERT_EQ(flock(owner, LOCK_EX | LOCK_NB), 0);
        }
        ASSERT_TRUE(install.WriteUninstallLog());
        install.FinishUninstallLog();
        EXPECT_EQ(ReadFile(kLog).find("Earlier.txt") != std::string::npos, !c.logInPlace);
        EXPECT_EQ(Tree(HostPath("/Applications/Demo")),
                  c.running ? ".uninstallinfos.log\n.uninstallinfos.log.kept-Ab3xYz/\n"
                              ".uninstallinfos.log.kept-Ab3xYz/.uninstallinfos.log\n"
                              ".uninstallinfos.log.kept-Ab3xYz/.uninstallinfos.log.kept-note0\n"
                              ".uninstallinfos.log.kept-Ab3xYz/.uninstallinfos.log.kept-run\nApp/\nApp/a.txt\n"
                            : ".uninstallinfos.log\nApp/\nApp/a.txt\n");
        if (owner >= 0)
            close(owner);
    }
}

// A writer killed once its log is in place, the earlier one still kept aside for an undo:
// the install's keys were written before it kept anything, so the next writer keeps the
// killed one's log, which lists the earlier entries and its own, and removes the earlier.
TEST_F(UninstallLog, AWriterKilledOnceItsLogIsInPlaceLeavesItToTheNext)
{
    WriteFile(kLog, "files 1\n/Applications/Demo/Earlier.txt\nfolders 0\nregkeys 0\nlongappname\nDemo\n");
    const pid_t killed = fork();
    ASSERT_GE(killed, 0);
    if (killed == 0) {
        install.aInstalledFiles.Add("/Applications/Demo/Killed.txt");
        _exit(install.WriteUninstallLog() ? 0 : 1);  // ended as a kill would: nothing cleared
    }
    int status = 0;
    ASSERT_EQ(waitpid(killed, &status, 0), killed);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_TRUE(install.WriteUninstallLog());
    install.FinishUninstallLog();
    const std::string log = ReadFile(kLog);
    for (const char* entry : {"Earlier.txt", "Killed.txt", "App/a.txt"})
        EXPECT_NE(log.find(entry), std::string::npos) << entry << " in\n" << log;
    EXPECT_EQ(Tree(HostPath("/Applications/Demo")), ".uninstallinfos.log\nApp/\nApp/a.txt\n");
}

// A log that cannot be written when the run quits is said, and the run does not end 0.
TEST_F(UninstallLog, QuitWithoutTheLogIsNoSuccess)
{
    install.strDestination = "/Applications/Demo/App/a.txt";  // no folder to hold it
    EXPECT_EXIT(install.Quit(kExitSuccess), ::testing::ExitedWithCode(kExitFailed),
                "the uninstall log could not be written into /Applications/Demo/App/a.txt");
}

TEST_F(UninstallLog, UpdateModeWritesNoLog)
{
    install.config.updateMode = 1;
    install.BeforeQuit();
    EXPECT_EQ(ReadFile(kLog), "");
}

TEST_F(UninstallLog, QuitEndsWithTheStatusAndKeepsOthersTemporaryFolders)
{
    WriteFile("/private/tmp/Shared/keep.txt", "k");
    WriteFile("/private/tmp/Run1/mine.txt", "m");
    install.strRunTempFolder = "/private/tmp/Run1";
    EXPECT_EXIT(install.Quit(1), ::testing::ExitedWithCode(1), "");
    EXPECT_EQ(ReadFile("/private/tmp/Shared/keep.txt"), "k");
    EXPECT_FALSE(WYNDirectoryExists(u"/private/tmp/Run1"));
    EXPECT_NE(ReadFile(kLog), "");
}

// The relaunched copy of a multi-disc install removes the folder it runs from and its own
// temporary files, and makes no folder for a cleaner the product does not ship.
TEST_F(UninstallLog, TheRelaunchedCopyLeavesNothingInTheTemporaryFolder)
{
    WriteFile("/private/tmp/Shared/keep.txt", "k");
    WriteFile("/private/tmp/WYNTempSetupAb12Cd/Setup.app/Contents/MacOS/Setup", "program");
    WriteFile("/private/tmp/WYNTempSetupAb12Cd/InstallPathFile.txt", "/Volumes/CD1");
    WriteFile("/private/tmp/WYNSetupXy34Zw/TemporaryFiles/InstallFiles/config.ini", "");
    install.strTempPath = "/private/tmp/";
    install.strRunTempFolder = "/private/tmp/WYNSetupXy34Zw";
    strInstallerPath = "/private/tmp/WYNTempSetupAb12Cd";
    strAppFolderPath = "/private/tmp/WYNTempSetupAb12Cd/Setup.app/Contents/Resources/Setup files";
    bLoadedFromTemp = 1;
    EXPECT_EXIT(install.Quit(0), ::testing::ExitedWithCode(0), "");
    bLoadedFromTemp = 0;
    strInstallerPath.Empty();
    strAppFolderPath.Empty();
    EXPECT_EQ(Tree(HostPath("/private/tmp")), "Shared/\nShared/keep.txt\n");
}

}  // namespace
