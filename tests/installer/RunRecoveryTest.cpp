// Setting killed runs right from their records, as the next install does when it takes the
// install lock: what it refuses to read, what it clears first, what stops it and says why,
// and what it leaves to others. Records are planted by hand where a hand-made one shows the
// fault, and left by real runs of a small product where the fault lies between runs.
#include "InstallTestSupport.h"

#include "ConfigReader.h"
#include "FirstDifference.h"
#include "KeptNames.h"
#include "MountTable.h"
#include "MyWYNThread.h"
#include "ProductWriter.h"
#include "RegBaseFile.h"
#include "RunRecord.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using wyntest::HostPath;
using wyntest::ReadFile;
using wyntest::WriteFile;

namespace fs = std::filesystem;

namespace {

const std::string kLog = "/Applications/Demo/.uninstallinfos.log";
const std::string kTag = "AAAAAAAA";
const std::string kRecordName = "run-00000000000000000001-" + kTag + ".record";
// The machine's registry as a killed run left it, one value it set over "before", and as
// that run's undo gives it back.
const std::string kRegistryAfter = "$ROOT$\r\n$MACHINE$\r\n[SOFTWARE] #1\r\n[Demo] #2\r\nName:after\r\n";
const std::string kRegistryBefore = "$ROOT$\r\n$MACHINE$\r\n[SOFTWARE] #1\r\n[Demo] #2\r\nName:before\r\n";
// The record of that run, killed before it was finished.
const std::vector<std::string> kKeysRun = {"run " + kTag, "destination /Applications/Demo",
                                           "scratch /Applications/Demo", "registry -",
                                           "value 1 1 Name before after SOFTWARE\\Demo"};

// Links named by their numbers, holding lines: a record's form.
void WriteLines(const std::string& hostFolder, const std::vector<std::string>& lines)
{
    fs::create_directories(hostFolder);
    for (size_t i = 0; i < lines.size(); ++i) {
        char number[32];
        std::snprintf(number, sizeof number, "%06zu", i + 1);
        EXPECT_EQ(symlink(lines[i].c_str(), (hostFolder + "/" + number).c_str()), 0) << hostFolder;
    }
}

// Drops a record's last line, as a kill just before that line left the record; its text.
std::string DropLastLine(const std::string& record)
{
    std::vector<std::string> lines;
    for (const auto& entry : fs::directory_iterator(record))
        lines.push_back(entry.path().string());
    std::sort(lines.begin(), lines.end());
    if (lines.empty()) {
        ADD_FAILURE() << record << " holds no line";
        return std::string();
    }
    const std::string text = fs::read_symlink(lines.back()).string();
    fs::remove(lines.back());
    return text;
}

bool Exists(const std::string& macPath)
{
    struct stat st;
    return lstat(HostPath(macPath).c_str(), &st) == 0;
}

struct Recovery : InstallerTest {
    WYNString why;
    std::vector<int> held;

    void TearDown() override
    {
        LetGo();
        RegBaseFile::SetLockWaitMs(10000);
        InstallerTest::TearDown();
    }

    // A killed run's record in the records' folder; its host path.
    static std::string PlantRecord(const std::vector<std::string>& lines, const std::string& name = kRecordName)
    {
        const std::string file = RunRecord::Folder(true) + "/" + name;
        WriteLines(file, lines);
        return file;
    }
    // The names in the records' folder, a line each.
    static std::string RecordNames()
    {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(RunRecord::Folder(true)))
            names.insert(entry.path().filename().string());
        std::string out;
        for (const std::string& name : names)
            out += name + "\n";
        return out;
    }
    static void ClearRecords() { fs::remove_all(RunRecord::Folder(true)); }

    int SetRight()
    {
        why.Empty();
        return install.SetKilledRunsRight(why);
    }

    // A folder locked as another process writing in it holds it.
    void Hold(const std::string& macFolder)
    {
        fs::create_directories(HostPath(macFolder));
        const int fd = open(HostPath(macFolder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
        held.push_back(fd);
    }
    void HoldTheRegistry()
    {
        Hold(RegistryFile().substr(0, RegistryFile().rfind('/')));
        RegBaseFile::SetLockWaitMs(50);
    }
    void LetGo()
    {
        for (const int fd : held)
            close(fd);
        held.clear();
    }
};

// Only a real folder at a record's name is read: a link there (to the user's folder, even
// one holding what reads as a record) or a file is renamed out of the records' names and
// said on standard error, the install goes on, and nothing a link leads to is touched.
TEST_F(Recovery, AnythingButARealFolderAtARecordsNameIsSetAsideUntouched)
{
    const struct {
        const char* what;
        const char* name;
        bool link;  // else a file
    } cases[] = {
        {"a half-removed record's name, a link", "gone-00000000000000000001-AAAAAAAA.record", true},
        {"a record's name, a link", "run-00000000000000000002-AAAAAAAA.record", true},
        {"a record's name, a file", "run-00000000000000000003-AAAAAAAA.record", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ClearRecords();
        fs::remove_all(HostPath("/Users"));
        fs::remove_all(HostPath("/Applications"));
        WriteFile("/Users/ann/Documents/Letters/letter.txt", "dear");
        WriteFile(kLog, "the user's log");
        const std::string letters = HostPath("/Users/ann/Documents/Letters");
        WriteLines(letters, {"run " + kTag, "destination /Applications/Demo", "log-new " + kLog});
        const std::string before = wyntest::ListTree(letters);
        const std::string item = RunRecord::Folder(true) + "/" + c.name;
        if (c.link) {
            ASSERT_EQ(symlink(letters.c_str(), item.c_str()), 0);
        } else {
            WriteFile("/Library/Preferences/Wyn installer/" + std::string(c.name), "text");
        }
        ASSERT_TRUE(fs::exists(fs::symlink_status(item)));

        testing::internal::CaptureStderr();
        EXPECT_EQ(SetRight(), 0);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(wyntest::ListTree(letters), before);
        EXPECT_EQ(ReadFile("/Users/ann/Documents/Letters/letter.txt"), "dear");
        EXPECT_EQ(ReadFile(kLog), "the user's log");
        EXPECT_EQ(RecordNames(), "unusable-" + std::string(c.name) + "\n");
        EXPECT_NE(said.find("cannot be used"), std::string::npos) << said;
        EXPECT_NE(said.find("unusable-" + std::string(c.name)), std::string::npos) << said;
    }
}

// A record is acted on only as its writer writes one. A field that decodes to a cut path,
// a registry base that is no name, or a path through ".." makes it one that cannot be used:
// set aside, said, and nothing it names is touched. A destination that has since become a
// link, or is reached through one, leads elsewhere: its log is not the run's to remove.
TEST_F(Recovery, ARecordIsActedOnOnlyAsItsWriterWritesOne)
{
    // The other install's folder, its file and log, and the machine's registry.
    const std::string kFile = "/Applications/Other/Demo/file";
    const std::string kOtherLog = "/Applications/Other/Demo/.uninstallinfos.log";
    enum class Link { kNone, kDestination, kAbove };
    const struct {
        const char* what;
        std::vector<std::string> lines;
        Link link;
        bool setAside;
    } cases[] = {
        {"%00 in the destination",
         {"run " + kTag, "destination /Applications/Other/Demo/file%00",
          "log-new /Applications/Other/Demo/file%00/.uninstallinfos.log"},
         Link::kNone, true},
        {"%zz in the destination",
         {"run " + kTag, "destination /Applications/Other/Demo/file%zz",
          "log-new /Applications/Other/Demo/file%zz/.uninstallinfos.log"},
         Link::kNone, true},
        {"a registry base that is not UTF-8",
         {"run " + kTag, "destination /Applications/Demo", "registry Demo\xff.reg",
          "value 1 1 Name before after SOFTWARE\\Demo"},
         Link::kNone, true},
        {"a log through ..",
         {"run " + kTag, "destination /Applications/Demo/../Other/Demo",
          "log-new /Applications/Demo/../Other/Demo/.uninstallinfos.log"},
         Link::kNone, true},
        {"a destination now a link",
         {"run " + kTag, "destination /Applications/Demo", "log-new /Applications/Demo/.uninstallinfos.log"},
         Link::kDestination, false},
        {"a destination now reached through a link",
         {"run " + kTag, "destination /Applications/Via/Demo", "log-new /Applications/Via/Demo/.uninstallinfos.log"},
         Link::kAbove, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ClearRecords();
        fs::remove_all(HostPath("/Applications"));
        WriteFile(kFile, "the user's file");
        WriteFile(kOtherLog, "the other install's log");
        WriteFile(RegistryFile(), kRegistryAfter);
        if (c.link == Link::kDestination) {
            ASSERT_EQ(symlink("Other/Demo", HostPath("/Applications/Demo").c_str()), 0);
        } else {
            fs::create_directories(HostPath("/Applications/Demo"));
        }
        if (c.link == Link::kAbove) {
            ASSERT_EQ(symlink("Other", HostPath("/Applications/Via").c_str()), 0);
        }
        PlantRecord(c.lines);

        testing::internal::CaptureStderr();
        EXPECT_EQ(SetRight(), 0);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(ReadFile(kFile), "the user's file");
        EXPECT_EQ(ReadFile(kOtherLog), "the other install's log");
        EXPECT_EQ(ReadFile(RegistryFile()), kRegistryAfter);
        if (c.setAside) {
            EXPECT_EQ(RecordNames(), "unusable-" + kRecordName + "\n");
            EXPECT_NE(said.find("cannot be used"), std::string::npos) << said;
        }
    }
}

// The killed run's scratch files go before its keys are given back, as the room they hold
// may be what the keys need. What still stops the install is said as the start-up says it:
// the room missing on the volume, or the registry another program holds; the record stays
// for the next install. Any other failure of the registry stops no install: the record
// stays, and standard error says so.
TEST_F(Recovery, TheRunsScratchFilesGoFirstAndWhatStillStopsTheInstallIsSaid)
{
    const std::string kLogScratch = kLog + ".unsaved-Ab12Cd";
    const std::string kCopyScratch = "/Applications/Demo/.wynpart-" + kTag + "Xy12Zz";
    const std::string kNoRoom = " Nothing was installed. Please try again once there is room.";
    const size_t kSmall = 10;
    enum class Registry { kFree, kHeld, kFolder };
    const struct {
        const char* what;
        std::string scratch;  // a scratch file of the run's, or none
        size_t scratchBytes;
        bool room;
        Registry registry;
        int status;
        std::string why;
    } cases[] = {
        {"the log's scratch file holds the room", kLogScratch, 4096, false, Registry::kFree, 0, ""},
        {"a copy's scratch file holds the room", kCopyScratch, 4096, false, Registry::kFree, 0, ""},
        {"the scratch files hold too little", kLogScratch, kSmall, false, Registry::kFree, ENOSPC,
         "Disk Startup Disk is full: " + std::to_string(kRegistryBefore.size() - kSmall) + " bytes more needed." +
             kNoRoom},
        {"no room and no scratch file", "", 0, false, Registry::kFree, ENOSPC,
         "Disk Startup Disk is full: " + std::to_string(kRegistryBefore.size()) + " bytes more needed." + kNoRoom},
        {"another program holds the registry", kLogScratch, 4096, true, Registry::kHeld, EWOULDBLOCK,
         "The registry is busy."},
        {"the registry cannot be read", kLogScratch, 4096, true, Registry::kFolder, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ClearRecords();
        LetGo();
        fs::remove_all(HostPath("/Applications"));
        fs::remove_all(HostPath(RegistryFile()));
        fs::create_directories(HostPath("/Applications/Demo"));
        if (c.registry == Registry::kFolder)
            fs::create_directories(HostPath(RegistryFile()));
        else
            WriteFile(RegistryFile(), kRegistryAfter);
        if (!c.scratch.empty())
            WriteFile(c.scratch, std::string(c.scratchBytes, 's'));
        PlantRecord(kKeysRun);
        ASSERT_EQ(macsim::MountTable::SetCapacity("/", 1ull << 40), 0);
        ASSERT_EQ(macsim::MountTable::SetFreeSpace("/", c.room ? 1ull << 30 : 0, 1), 0);
        if (c.registry == Registry::kHeld)
            HoldTheRegistry();

        testing::internal::CaptureStderr();
        EXPECT_EQ(SetRight(), c.status);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(why.ToString(), c.why);
        EXPECT_FALSE(!c.scratch.empty() && Exists(c.scratch)) << "the scratch file stays";
        const bool restored = c.status == 0 && c.registry == Registry::kFree;
        if (c.registry != Registry::kFolder) {
            EXPECT_EQ(ReadFile(RegistryFile()), restored ? kRegistryBefore : kRegistryAfter);
        } else {
            EXPECT_NE(said.find("could not be restored"), std::string::npos) << said;
        }
        EXPECT_EQ(RunRecord::Left().size(), restored ? 0u : 1u);
    }
}

// A later run that finished over the same destination ends an older one's record, even one
// that never heard of it: the older run's earlier file goes, never back over the finished
// install's. A later run of no destination (one that wrote keys only) ends nothing.
TEST_F(Recovery, OnlyALaterRunFinishedOverItsDestinationEndsARecord)
{
    const std::string kHome = "/Applications/Demo/.wynkept-Ab12Cd";
    for (const char* later : {"%", "/Applications/Demo"}) {
        SCOPED_TRACE(later);
        ClearRecords();
        fs::remove_all(HostPath("/Applications/Demo"));
        WriteFile("/Applications/Demo/readme.txt", "the finished install's");
        WriteFile(kHome + "/readme.txt", "the earlier install's");
        ASSERT_EQ(symlink(kept::kMark, HostPath(kHome + "/" + kept::kReplacedFiles + kept::kMarkSuffix).c_str()), 0);
        PlantRecord({"run " + kTag, "destination /Applications/Demo", "home .wynkept- " + kHome});
        PlantRecord({"run BBBBBBBB", std::string("destination ") + later, "state finished"},
                    "run-00000000000000000002-BBBBBBBB.record");

        EXPECT_EQ(SetRight(), 0);
        EXPECT_EQ(ReadFile("/Applications/Demo/readme.txt"),
                  std::string(later) == "%" ? "the earlier install's" : "the finished install's");
        EXPECT_FALSE(Exists(kHome));
        EXPECT_TRUE(RunRecord::Left().empty());
    }
}

// The other writer holding the uninstall log's folder owns what is in it: its scratch file
// stays, and what two killed runs left of their logs there with it (one typed the folder
// through a link, and kept the earlier log aside), until an install finds the folder free.
// The recovery waits for such a folder once, not once for each record.
TEST_F(Recovery, ALogFolderAnotherWriterHoldsIsLeftToIt)
{
    const std::string kScratch = kLog + ".unsaved-Ab12Cd";
    const std::string kKept = "/Applications/Demo/.uninstallinfos.log.kept-Ab12Cd";
    WriteFile(kLog, "the killed run's log");
    WriteFile(kScratch, "another writer's log, half written");
    WriteFile(kKept + "/.uninstallinfos.log", "the earlier log");
    ASSERT_EQ(symlink(kept::kMark, HostPath(kKept + "/" + kept::kReplacedLog + kept::kMarkSuffix).c_str()), 0);
    ASSERT_EQ(symlink("Demo", HostPath("/Applications/Link to Demo").c_str()), 0);
    PlantRecord({"run " + kTag, "destination /Applications/Demo", "log-new " + kLog});
    PlantRecord({"run BBBBBBBB", "destination /Applications/Link%20to%20Demo",
                 "home " + std::string(kept::kReplacedLog) + " " + kKept},
                "run-00000000000000000002-BBBBBBBB.record");
    Hold("/Applications/Demo");

    EXPECT_EQ(SetRight(), 0);
    EXPECT_EQ(ReadFile(kScratch), "another writer's log, half written");
    EXPECT_EQ(ReadFile(kLog), "the killed run's log");
    EXPECT_EQ(ReadFile(kKept + "/.uninstallinfos.log"), "the earlier log");
    EXPECT_EQ(RunRecord::Left().size(), 2u);

    // Once found held, the folder is not waited for again in that recovery, nor taken even
    // if the other writer lets it go meanwhile: the next record's log is left with it.
    std::vector<std::string> held;
    RunRecord::Read first, second;
    ASSERT_TRUE(RunRecord::Load(RunRecord::Left().at(0), first));
    ASSERT_TRUE(RunRecord::Load(RunRecord::Left().at(1), second));
    {
        WYNInstallApp::KilledRunsLog log;
        ASSERT_TRUE(WYNInstallApp::OpenKilledRunsLog(first, log, held));
        EXPECT_FALSE(log.lock.Held());
    }
    LetGo();
    {
        WYNInstallApp::KilledRunsLog log;
        ASSERT_TRUE(WYNInstallApp::OpenKilledRunsLog(second, log, held));
        EXPECT_FALSE(log.lock.Held()) << "taken again once found held";
        EXPECT_EQ(ReadFile(kScratch), "another writer's log, half written");
    }

    EXPECT_EQ(SetRight(), 0);
    EXPECT_FALSE(Exists(kScratch));
    EXPECT_EQ(ReadFile(kLog), "the earlier log");
    EXPECT_FALSE(Exists(kKept));
    EXPECT_TRUE(RunRecord::Left().empty());
}

// The copy of a link is made under a scratch name of the run's and renamed into place: a
// kill between leaves that link, which the next install removes with the run's other
// scratch files; another run's, or a folder of such a name, is not the run's.
TEST_F(Recovery, AKilledLinkCopysScratchLinkGoesWithTheRunsScratchFiles)
{
    const std::string extras = HostPath("/Applications/Demo/Extras");
    fs::create_directories(extras);
    ASSERT_EQ(symlink("../Elsewhere", (extras + "/.wyncopy-" + kTag + "Xy12Zz").c_str()), 0);
    ASSERT_EQ(symlink("../Elsewhere", (extras + "/.wyncopy-BBBBBBBBXy12Zz").c_str()), 0);
    fs::create_directories(extras + "/.wyncopy-" + kTag + "Fo1der");
    PlantRecord({"run " + kTag, "destination /Applications/Demo", "scratch /Applications/Demo/Extras"});

    EXPECT_EQ(SetRight(), 0);
    EXPECT_EQ(wyntest::ListTree(extras), ".wyncopy-AAAAAAAAFo1der/\n.wyncopy-BBBBBBBBXy12Zz\n");
    EXPECT_TRUE(RunRecord::Left().empty());
}

// Giving back keys that another program has changed since changes nothing, yet the writer
// holds the registry's lock: the scratch file a killed writer left beside it goes.
TEST_F(Recovery, AWriterThatChangesNothingClearsTheRegistrysLeftScratch)
{
    const std::string changed = "$ROOT$\r\n$MACHINE$\r\n[SOFTWARE] #1\r\n[Demo] #2\r\nName:changed since\r\n";
    const std::string scratch = RegistryFile() + ".unsaved-Ab12Cd";
    WriteFile(RegistryFile(), changed);
    WriteFile(scratch, "half a registry");
    PlantRecord(kKeysRun);

    EXPECT_EQ(SetRight(), 0);
    EXPECT_EQ(ReadFile(RegistryFile()), changed);
    EXPECT_FALSE(Exists(scratch));
    EXPECT_TRUE(RunRecord::Left().empty());
}

// Runs of a one-folder product into /Applications/Demo, as the worker makes them.
struct Reinstall : Recovery {
    void SetUp() override
    {
        Recovery::SetUp();
        WriteFile("/Payload/App/readme.txt", "readme\n");
        OpenDemoProduct(install,
                        "product base=Demo name=\"Demo Product\" exe=Demo version=1.0 folder=Demo\n"
                        "folder App payload=App dest=App\n"
                        "group Main folders=0\n"
                        "setup Typical groups=0\n");
        ASSERT_EQ(LoadFile(&install.config), 1);
        AddKey(install.config, "HKEY_LOCAL_MACHINE\\SOFTWARE\\<LONGAPPNAME>", {{"Path", "<INSTALLDST>"}});
        SetDemoInstallFields(install);
    }

    // A run of the worker to its end; its error.
    int RunWorker()
    {
        install.bInstallDone = 0;
        MyWYNThread thread(install);
        EXPECT_TRUE(thread.Start());
        while (!install.bInstallDone.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        thread.WaitForExit();
        return install.nInstallError;
    }
    // What this process knew of its run, gone as with the process.
    void ForgetTheRun()
    {
        install.aInstalledFiles.RemoveAll();
        install.aInstalledFolders.RemoveAll();
        install.aRegChanges.clear();
    }
    // An install to its end, the readme then changed by the user, and a reinstall over it
    // killed once its files and keys were written (its log step fails: the earlier log is
    // too large to be read). The earlier log's text.
    std::string KillAReinstallAfterItsKeys(const std::string& readme, const std::string& log)
    {
        EXPECT_EQ(RunWorker(), kInstallOk);
        install.FinishUninstallLog();
        ForgetTheRun();
        WriteFile(readme, "the earlier readme");
        const std::string earlierLog = ReadFile(log) + std::string(17 << 20, '\n');
        WriteFile(log, earlierLog);
        EXPECT_EQ(RunWorker(), kInstallCopyFailed);
        RunRecord::Current().End(true);  // the process is gone; its record stays
        ForgetTheRun();
        return earlierLog;
    }
};

// A killed reinstall keeps its record while the earlier file it kept cannot go back (the
// user moved its folder away). A later install into the same folder that finishes ends
// that record: what it keeps is no longer the install in place, and goes, never back over
// the finished install's file; so too where a kill came after the later install finished
// but before it could end the older record. The folder is the same however either run
// typed it: through a link to it, or in other letters.
TEST_F(Reinstall, AFinishedInstallEndsTheOlderRecordsOfItsDestination)
{
    const std::string kReadme = "/Applications/Demo/App/readme.txt";
    const struct {
        const char* killed;    // the destination as the killed run was given it
        const char* finished;  // and as the later one was
    } typings[] = {
        {"/Applications/Demo", "/Applications/Demo"},
        {"/Applications/Demo", "/Applications/Link to Demo"},
        {"/Applications/Link to Demo", "/Applications/Demo"},
        {"/applications/DEMO", "/Applications/Demo"},
    };
    for (const auto& typed : typings) {
        for (const bool killedBeforeItEnds : {false, true}) {
            SCOPED_TRACE(std::string(typed.killed) + ", then " + typed.finished +
                         (killedBeforeItEnds ? ", killed once finished, before it ended the older record" : ""));
            fs::remove_all(HostPath("/Applications"));
            fs::create_directories(HostPath("/Applications/Demo"));
            ASSERT_EQ(symlink("Demo", HostPath("/Applications/Link to Demo").c_str()), 0);
            install.strDestination = typed.killed;
            KillAReinstallAfterItsKeys(kReadme, kLog);

            fs::rename(HostPath("/Applications/Demo/App"), HostPath("/Applications/App moved"));
            ASSERT_EQ(SetRight(), 0);
            ASSERT_EQ(RunRecord::Left().size(), 1u);
            const std::string older = RunRecord::Left()[0];
            ASSERT_NE(wyntest::ItemsNamed(".wynkept-"), "");

            fs::remove(HostPath(kLog));
            install.strDestination = typed.finished;
            ASSERT_EQ(RunWorker(), kInstallOk);
            if (killedBeforeItEnds) {
                // Its record stays, finished; the older one's last line, which ended it, was
                // never made.
                RunRecord::Current().End(true);
                ASSERT_EQ(DropLastLine(older), "state finished");
            } else {
                install.FinishUninstallLog();
            }
            ForgetTheRun();
            ASSERT_EQ(ReadFile(kReadme), "readme\n");

            EXPECT_EQ(SetRight(), 0);
            EXPECT_EQ(ReadFile(kReadme), "readme\n");
            EXPECT_EQ(ReadFile("/Applications/App moved/readme.txt"), "readme\n");
            EXPECT_EQ(wyntest::ItemsNamed(".wynkept-"), "");
            EXPECT_TRUE(RunRecord::Left().empty());
        }
    }
}

// A first install given its folder through a link, killed at its point of no cancel: the
// log it put where none stood goes, as the folder the link names is the one it wrote in.
// One whose folder has since become a link to another is not: that folder's log stays.
TEST_F(Reinstall, AKilledFirstInstallsLogGoesWhereverItsFolderWasTyped)
{
    const std::string kOtherLog = "/Applications/Other/.uninstallinfos.log";
    for (const bool replacedByALink : {false, true}) {
        SCOPED_TRACE(replacedByALink ? "its folder since made a link to another" : "typed through a link");
        fs::remove_all(HostPath("/Applications"));
        ClearRecords();
        fs::create_directories(HostPath("/Applications/Demo"));
        WriteFile(kOtherLog, "the other install's log");
        ASSERT_EQ(symlink("Demo", HostPath("/Applications/Link to Demo").c_str()), 0);
        install.strDestination = "/Applications/Link to Demo";
        ASSERT_EQ(RunWorker(), kInstallOk);
        RunRecord::Current().End(true);
        ASSERT_EQ(DropLastLine(RunRecord::Left().at(0)), "state finished");
        ForgetTheRun();
        ASSERT_TRUE(Exists(kLog));
        if (replacedByALink) {
            fs::rename(HostPath("/Applications/Demo"), HostPath("/Applications/Demo moved"));
            ASSERT_EQ(symlink("Other", HostPath("/Applications/Demo").c_str()), 0);
        }

        EXPECT_EQ(SetRight(), 0);
        EXPECT_EQ(ReadFile(kOtherLog), "the other install's log");
        EXPECT_EQ(Exists(replacedByALink ? "/Applications/Demo moved/.uninstallinfos.log" : kLog), replacedByALink);
        EXPECT_EQ(ReadFile(RegistryFile()).find("Demo Product"), std::string::npos);
        EXPECT_EQ(RunRecord::Left().size(), replacedByALink ? 1u : 0u);
    }
}

// A killed reinstall's destination moved away, or a link to it put at its name: its record
// stays with what it kept there, and once the folder is back the next install gives the
// earlier files and log back.
TEST_F(Reinstall, ARecordStaysWhileItsDestinationIsAway)
{
    const std::string kReadme = "/Applications/Demo/App/readme.txt";
    for (const bool link : {false, true}) {
        SCOPED_TRACE(link ? "a link at its name" : "moved away");
        fs::remove_all(HostPath("/Applications"));
        ClearRecords();
        const std::string earlierLog = KillAReinstallAfterItsKeys(kReadme, kLog);
        ASSERT_EQ(ReadFile(kReadme), "readme\n");

        fs::rename(HostPath("/Applications/Demo"), HostPath("/Applications/Away"));
        if (link) {
            ASSERT_EQ(symlink("Away", HostPath("/Applications/Demo").c_str()), 0);
        }
        EXPECT_EQ(SetRight(), 0);
        EXPECT_EQ(RunRecord::Left().size(), 1u);
        EXPECT_EQ(ReadFile("/Applications/Away/App/readme.txt"), "readme\n");

        fs::remove(HostPath("/Applications/Demo"));
        fs::rename(HostPath("/Applications/Away"), HostPath("/Applications/Demo"));
        EXPECT_EQ(SetRight(), 0);
        EXPECT_EQ(ReadFile(kReadme), "the earlier readme");
        EXPECT_EQ(wyntest::FirstDifference(ReadFile(kLog), earlierLog), "");
        EXPECT_EQ(wyntest::ItemsNamed(".wynkept-"), "");
        EXPECT_TRUE(RunRecord::Left().empty());
    }
}

// Every record the installer writes reads back whole, field for field, whatever the folder
// and the registry file it was given, and whatever the values its keys replaced held: it is
// acted on, and gives the earlier install back. A first install killed at its point of no
// cancel takes its log and key back; a reinstall killed after its keys gives back the
// earlier files, log and values, byte for byte.
TEST_F(Reinstall, EveryRecordARunWritesReadsBackWhole)
{
    AddKey(install.config, "HKEY_LOCAL_MACHINE\\SOFTWARE\\Demo Payload", {{"Payload", "x"}});
    std::string bytes;  // every byte a value can hold, but the line ends
    for (int c = 1; c < 256; ++c)
        if (c != '\r' && c != '\n')
            bytes += char(c);
    const struct {
        const char* what;
        std::string destination;
        bool ownFile;
        const char* base;  // the product's registry file (option 7), when it uses one
        std::string earlier;
    } cases[] = {
        {"the volume's root", "/", false, "", ""},
        {"spaces, %, tabs and letters outside ASCII", "/Applications/My 100% Demo\t\xc3\xa9\xe6\x97\xa5", false, "",
         bytes + bytes},
        {"a file of its own without a name", "/Applications/Demo", true, "", std::string(7167, '%')},
        {"a file of its own named -", "/Applications/Demo", true, "-", std::string(100000, ' ') + "e"},
        {"a file of its own", "/Applications/Demo", true, "Demo.reg", std::string(1 << 20, 'e')},
    };
    const std::string kPayloadKey = "[SOFTWARE] #1\r\n[Demo Payload] #2\r\nPayload:";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string log = (c.destination == "/" ? "" : c.destination) + "/.uninstallinfos.log";
        const std::string readme = (c.destination == "/" ? "" : c.destination) + "/App/readme.txt";
        fs::remove_all(HostPath("/Applications"));
        fs::remove_all(HostPath("/App"));
        fs::remove(HostPath("/.uninstallinfos.log"));
        ClearRecords();
        install.config.useRegistryFile = c.ownFile;
        install.config.deleteRegistryFile = 0;  // the file's keys changed, not the file
        install.strRegFile = c.base;
        install.strDestination = c.destination.c_str();
        const std::string registry = RegistryFile(*c.base ? c.base : "WYN.reg");
        const std::string before = "$ROOT$\r\n$MACHINE$\r\n" + kPayloadKey + c.earlier + "\r\n";
        WriteFile(registry, before);

        // A first install, killed as it was about to say it was finished.
        ASSERT_EQ(RunWorker(), kInstallOk);
        RunRecord::Current().End(true);
        ASSERT_EQ(RunRecord::Left().size(), 1u);
        RunRecord::Read read;
        std::string why;
        ASSERT_TRUE(RunRecord::Load(RunRecord::Left()[0], read, &why)) << why;
        EXPECT_EQ(read.destination, c.destination);
        EXPECT_EQ(read.state, RunRecord::State::kFinished);
        EXPECT_EQ(read.newLogs, std::vector<std::string>{log});
        EXPECT_TRUE(read.hasRegistry);
        EXPECT_EQ(read.registryBase, c.ownFile ? c.base : "");
        ASSERT_EQ(read.keys.size(), install.aRegChanges.size());
        for (size_t i = 0; i < read.keys.size(); ++i) {
            const RunRecord::KeyChange& key = read.keys[i];
            const auto& change = install.aRegChanges[i];
            EXPECT_TRUE(key.root == change.root && key.path == change.path && key.name == change.name &&
                        key.existed == change.existed && key.after == change.after)
                << key.path << " " << key.name;
            EXPECT_EQ(wyntest::FirstDifference(key.before, change.before), "");
        }
        EXPECT_EQ(wyntest::FirstDifference(read.keys.back().before, c.earlier), "");
        EXPECT_EQ(DropLastLine(RunRecord::Left()[0]), "state finished");
        ForgetTheRun();
        EXPECT_EQ(SetRight(), 0);
        EXPECT_FALSE(Exists(log));
        EXPECT_EQ(wyntest::FirstDifference(ReadFile(registry), before), "");
        EXPECT_TRUE(RunRecord::Left().empty());

        // Installed to its end, then a reinstall killed once its keys were written.
        const std::string earlierLog = KillAReinstallAfterItsKeys(readme, log);
        const std::string installed = ReadFile(registry);  // the reinstall's keys are the install's
        ASSERT_EQ(RunRecord::Left().size(), 1u);
        ASSERT_TRUE(RunRecord::Load(RunRecord::Left()[0], read, &why)) << why;
        EXPECT_EQ(read.destination, c.destination);
        EXPECT_EQ(read.state, RunRecord::State::kCopying);
        EXPECT_EQ(read.registryBase, c.ownFile ? c.base : "");
        EXPECT_EQ(SetRight(), 0);
        EXPECT_EQ(ReadFile(readme), "the earlier readme");
        EXPECT_EQ(wyntest::FirstDifference(ReadFile(log), earlierLog), "");
        EXPECT_EQ(wyntest::FirstDifference(ReadFile(registry), installed), "");
        EXPECT_EQ(wyntest::ItemsNamed(".wynkept-"), "");
        EXPECT_TRUE(RunRecord::Left().empty());
        fs::remove(HostPath(registry));
    }
}

// An install whose completion page passes at once: what its install step does before it is
// under test.
struct PagedInstall : WYNInstallApp {
    using WYNInstallApp::WYNInstallApp;
    int RunPage(int) override { return kPageNext; }
};

struct KeysAlone : ::testing::Test {
    PagedInstall install{wyntest::InstallerBundle()};

    void SetUp() override
    {
        WYNString::SetResourceLoader(wyntest::TestStrings);
        wyntest::RecordMessages();
        std::remove(HostPath(InstallerTest::RegistryFile()).c_str());
    }
    void TearDown() override
    {
        WYNString::SetResourceLoader(nullptr);
        SetInstallMessageBox(nullptr);
        macsim::SetOwnExecutablePath("");
        macsim::SetExitHandler(nullptr);
    }
};

// A run that copies no files but writes keys into a registry file of the product's own,
// started afresh, takes the install lock and sets a killed run right first, and keeps a
// record: finished, the earlier file it kept aside goes; failed, it comes back byte for
// byte. Either way nothing of it stays aside, and no record is left.
TEST_F(KeysAlone, ARunThatCopiesNoFilesLeavesNothingAside)
{
    const std::string kOwn = InstallerTest::RegistryFile("Demo.reg");
    const std::string kEarlier = "$ROOT$\r\n$MACHINE$\r\n[SOFTWARE] #1\r\n[Demo Product] #2\r\n"
                                 "Path:/Applications/Demo\r\nOwn:the user's\r\n";
    install.config.copyFiles = 0;
    install.config.userInfoPage = 1;
    install.config.useRegistryFile = 1;
    install.config.deleteRegistryFile = 1;
    install.strRegFile = "Demo.reg";
    install.strDestination = "/Applications/Demo";
    install.strLongAppName = "Demo Product";
    AddKey(install.config, "HKEY_LOCAL_MACHINE\\SOFTWARE\\<LONGAPPNAME>", {{"Path", "<INSTALLDST>"}});
    // A key the registry refuses, unless left to the other platform.
    AddKey(install.config, "HKEY_USERS\\Demo", {{"a", "b"}});
    Registre* refusedKey = install.config.registryKeys[install.config.registryKeys.GetSize() - 1];
    const struct {
        const char* what;
        bool refused;
        int status;
    } cases[] = {
        {"its keys refused", true, kExitFailed},
        {"its keys written", false, kExitSuccess},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(RunRecord::Folder(true));
        WriteFile(kOwn, kEarlier);
        WriteFile(InstallerTest::RegistryFile(), kRegistryAfter);
        WriteLines(RunRecord::Folder(true) + "/" + kRecordName, kKeysRun);
        refusedKey->windowsOnly = !c.refused;

        EXPECT_EQ(install.RunInstallStep(), c.status);
        EXPECT_EQ(ReadFile(InstallerTest::RegistryFile()), kRegistryBefore);
        if (c.refused) {
            EXPECT_EQ(ReadFile(kOwn), kEarlier);
        } else {
            EXPECT_EQ(ReadFile(kOwn).find("Own:"), std::string::npos);
            EXPECT_NE(ReadFile(kOwn).find("Path:/Applications/Demo"), std::string::npos);
        }
        EXPECT_EQ(wyntest::ItemsNamed(".wynkept-"), "");
        EXPECT_TRUE(RunRecord::Left().empty());
        install.UnlockInstall();
    }
}

}  // namespace
