// The install worker over a product built by wynpack: order by disc, targets by kind, the
// mailbox for the next disc, pause and cancel, and each error it reports.
#include "InstallTestSupport.h"

#include "ConfigReader.h"
#include "FirstDifference.h"
#include "KeptNames.h"
#include "MountTable.h"
#include "MyWYNThread.h"
#include "Posix.h"
#include "ProductWriter.h"
#include "RegBaseFile.h"
#include "WYNRegistry.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <filesystem>
#include <functional>
#include <thread>

using wyntest::HostPath;
using wyntest::ReadFile;
using wyntest::WriteFile;

namespace {

WYNInstallApp* gInstall = nullptr;
int gChunks = 0;
void CancelAtFirstChunk(SInt64)
{
    if (++gChunks == 1)
        gInstall->bCancel = true;
}

struct Worker : InstallerTest {
    // Folders by index: 0 App (archived), 1 Data (archived), 2 Extras (copied from the
    // source), 3 PC only (archived).
    Dossier* folder[4] = {};
    int requests = 0;
    // Serves a request of the mailbox; the default inserts the disc at once.
    std::function<void()> serve = [this] { install.AnswerRequest(1); };

    void SetUp() override
    {
        InstallerTest::SetUp();
        gInstall = &install;
        gChunks = 0;
        WriteFile("/Payload/App/readme.txt", "readme\n");
        WriteFile("/Payload/App/tool.bin", std::string(70000, 't'));
        WriteFile("/Payload/Data/data.txt", "data\n");
        WriteFile("/Payload/Pc/setup.exe", "pc\n");
        WriteFile("/Volumes/CD1/Extras/extra.txt", "extra\n");
        OpenDemoProduct(install,
                        "product base=Demo name=\"Demo Product\" exe=Demo version=1.0 folder=Demo\n"
                        "folder App payload=App dest=App\n"
                        "folder Data payload=Data dest=Data\n"
                        "copyfolder Extras source=Extras dest=Extras\n"
                        "folder Pc payload=Pc dest=Pc platform=pc\n"
                        "group Main folders=0,1,2,3\n"
                        "setup Typical groups=0\n");
        install.config.windowsGroupSwitch = 1;
        ASSERT_EQ(LoadFile(&install.config), 1);
        ASSERT_EQ(install.config.folders.GetSize(), 4);
        for (int i = 0; i < 4; ++i)
            folder[i] = install.config.folders[i];
        AddKey(install.config, "HKEY_LOCAL_MACHINE\\SOFTWARE\\<LONGAPPNAME>",
               {{"Path", "<INSTALLDST>"}});
        SetDemoInstallFields(install);
        std::u16string documents = u"/Users/ann/Documents/Wyn software/Demo Product/";
        std::u16string pictures = u"/Users/ann/Pictures/Wyn software/Demo Product/";
        std::copy(documents.begin(), documents.end(), install.szMyDocumentsFolder);
        std::copy(pictures.begin(), pictures.end(), install.szMyPicturesFolder);
    }

    // Runs the worker to its end, serving the mailbox as the installing dialog does.
    void RunWorker(CopyProgressProc progress = nullptr)
    {
        MyWYNThread thread(install, progress);
        ASSERT_TRUE(thread.Start());
        while (!install.bInstallDone.load()) {
            if (install.bRequest.load()) {
                ++requests;
                serve();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        thread.WaitForExit();
    }

    std::string ErrorText() const { return WYNString(install.szErrorText).ToString(); }

    // What this process knew of its run, gone as with the process.
    void ForgetTheRun()
    {
        install.aInstalledFiles.RemoveAll();
        install.aInstalledFolders.RemoveAll();
        install.aRegChanges.clear();
    }

    // The registry's folder, locked as another program changing the registry holds it.
    int heldRegistry = -1;
    void HoldTheRegistry()
    {
        const std::string folder = RegistryFile().substr(0, RegistryFile().rfind('/'));
        std::filesystem::create_directories(HostPath(folder));
        heldRegistry = open(HostPath(folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_EQ(flock(heldRegistry, LOCK_EX | LOCK_NB), 0);
        RegBaseFile::SetLockWaitMs(50);
    }
    void LetTheRegistryGo()
    {
        if (heldRegistry >= 0)
            close(heldRegistry);
        heldRegistry = -1;
    }
    void TearDown() override
    {
        LetTheRegistryGo();
        RegBaseFile::SetLockWaitMs(10000);
        InstallerTest::TearDown();
    }
};

TEST_F(Worker, InstallsTheSetupTypeAndWritesTheKeys)
{
    RunWorker();
    EXPECT_EQ(install.nInstallError, kInstallOk);
    EXPECT_EQ(Tree(HostPath("/Applications/Demo")),
              ".uninstallinfos.log\nApp/\nApp/readme.txt\nApp/tool.bin\nData/\nData/data.txt\n"
              "Extras/\nExtras/extra.txt\n");
    EXPECT_EQ(ReadFile("/Applications/Demo/App/tool.bin"), std::string(70000, 't'));
    for (const char* file : {"/Applications/Demo/App/tool.bin", "/Applications/Demo/Extras/extra.txt"}) {
        struct stat st;
        ASSERT_EQ(stat(HostPath(file).c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 022, 0u) << file;  // nobody else may write what was installed
    }
    EXPECT_EQ(Lines(install.aInstalledFolders),
              "/Applications/Demo/App|/Applications/Demo/Data|/Applications/Demo/Extras|");
    EXPECT_EQ(install.aInstalledFiles.GetSize(), 4);
    EXPECT_EQ(requests, 0);
    EXPECT_NE(ReadFile(RegistryFile()).find("[Demo Product]"), std::string::npos);
    EXPECT_GT(install.aUninstallKeys.GetSize(), 0);
}

TEST_F(Worker, OrdersByDiscInstallsSharedFoldersOnceAndAsksForTheDisc)
{
    folder[0]->disc = 2;
    folder[1]->disc = 1;
    folder[2]->disc = 2;
    Groupe* second = new Groupe;
    second->folders.Add(folder[1]);
    install.config.groups.Add(second);
    install.pInstallType->groups.Add(second);
    WriteFile("/Volumes/CD2/Extras/extra.txt", "from disc 2\n");
    std::filesystem::remove_all(HostPath("/Volumes/CD1/Extras"));
    // The first answer does not change the source: the worker asks again.
    serve = [this] {
        EXPECT_EQ(install.nRequestKind, kRequestDisc);
        EXPECT_EQ(install.nRequestStyle, 3);
        EXPECT_EQ(install.strRequestDisc.ToString(), "Demo CD 2");
        EXPECT_EQ(install.strRequestText.ToString(), "Please insert the disc Demo CD 2.");
        if (requests == 2)
            install.strInstallSource = "/Volumes/CD2";
        install.AnswerRequest(1);
    };
    RunWorker();
    EXPECT_EQ(install.nInstallError, kInstallOk);
    EXPECT_EQ(requests, 2);
    EXPECT_EQ(install.nCurrentDisc, 2);
    EXPECT_EQ(Lines(install.aInstalledFolders),
              "/Applications/Demo/Data|/Applications/Demo/App|/Applications/Demo/Extras|");
    EXPECT_EQ(ReadFile("/Applications/Demo/Extras/extra.txt"), "from disc 2\n");
}

TEST_F(Worker, RefusedDiscCancels)
{
    folder[2]->disc = 2;
    serve = [this] { install.AnswerRequest(kRequestRefused); };
    RunWorker();
    EXPECT_EQ(install.nInstallError, kInstallCancelled);
    EXPECT_EQ(requests, 1);
    EXPECT_EQ(Lines(install.aInstalledFolders), "/Applications/Demo/App|/Applications/Demo/Data|");
    EXPECT_EQ(ReadFile(RegistryFile()), "");  // keys only after a whole install
}

TEST_F(Worker, CancelWhileTheDiscIsAskedForStopsAsking)
{
    folder[2]->disc = 2;
    serve = [this] {
        install.bCancel = true;
        install.AnswerRequest(1);
    };
    RunWorker();
    EXPECT_EQ(install.nInstallError, kInstallCancelled);
    EXPECT_EQ(requests, 1);
}

TEST_F(Worker, PausedWorkerWaitsAndACancelStopsIt)
{
    install.bPause = true;
    MyWYNThread thread(install);
    ASSERT_TRUE(thread.Start());
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    EXPECT_EQ(install.bInstallDone, 0);
    EXPECT_EQ(Tree(HostPath("/Applications")), "");
    install.bCancel = true;
    install.bPause = false;
    thread.WaitForExit();
    EXPECT_EQ(install.bInstallDone, 1);
    EXPECT_EQ(install.nInstallError, kInstallCancelled);
    EXPECT_EQ(install.aInstalledFolders.GetSize(), 0);
}

TEST_F(Worker, CancelDuringAnExtractionKeepsTheFolderAndStops)
{
    RunWorker(CancelAtFirstChunk);
    EXPECT_EQ(install.nInstallError, kInstallCancelled);
    EXPECT_EQ(Lines(install.aInstalledFolders), "/Applications/Demo/App|");
    for (int i = 0; i < install.aInstalledFiles.GetSize(); ++i)
        EXPECT_NE(ReadFile(install.aInstalledFiles[i]), "") << install.aInstalledFiles[i];

    // The uninstall log lists what the cancelled install left, and no keys.
    ASSERT_TRUE(install.CreateUninstallLog());
    const std::string log = ReadFile("/Applications/Demo/.uninstallinfos.log");
    EXPECT_EQ(log.substr(0, 8), "files " + std::to_string(install.aInstalledFiles.GetSize()) + "\n");
    EXPECT_NE(log.find("folders 1\n/Applications/Demo/App\nregkeys 0\nlongappname\nDemo\n"),
              std::string::npos) << log;
}

TEST_F(Worker, UndoAfterACancelLeavesNothingOfTheRun)
{
    WriteFile("/Applications/Demo/Earlier/kept.txt", "an earlier install");
    WriteFile("/Applications/Demo/.uninstallinfos.log", "files 1\n/Applications/Demo/Earlier/kept.txt\n"
                                                         "folders 0\nregkeys 0\nlongappname\nDemo\n");
    const std::string earlierLog = ReadFile("/Applications/Demo/.uninstallinfos.log");
    folder[0]->destSubPath = "Deep\\Er\\App";
    folder[2]->disc = 2;  // the disc is refused after two folders went in
    serve = [this] { install.AnswerRequest(kRequestRefused); };
    RunWorker();
    ASSERT_EQ(install.nInstallError, kInstallCancelled);
    ASSERT_EQ(install.aInstalledFolders.GetSize(), 2);

    install.UndoInstall();
    EXPECT_EQ(wyntest::ListTree(HostPath("/Applications/Demo")),
              ".uninstallinfos.log\nEarlier/\nEarlier/kept.txt\n");
    EXPECT_EQ(install.aInstalledFiles.GetSize(), 0);
    EXPECT_TRUE(install.aRunAfter.empty());
    install.BeforeQuit();
    EXPECT_EQ(ReadFile("/Applications/Demo/.uninstallinfos.log"), earlierLog);
}

// A run killed while it kept the earlier uninstall log aside, its keys written: the next
// install clears that as it starts, so a cancel of it leaves the earlier log where the
// killed run had put none of its own, and the killed run's where it had.
struct KilledLogWriter : Worker, ::testing::WithParamInterface<bool> {};

TEST_P(KilledLogWriter, ACancelledRunLeavesNoLogItKeptAside)
{
    const bool logInPlace = GetParam();
    const std::string log = "/Applications/Demo/.uninstallinfos.log";
    const std::string kept = log + ".kept-Ab3xYz";
    const std::string earlier = "files 1\n/Applications/Demo/Earlier.txt\nfolders 0\nregkeys 0\nlongappname\nDemo\n";
    const std::string killed = "files 1\n/Applications/Demo/Killed.txt\nfolders 0\nregkeys 0\nlongappname\nDemo\n";
    WriteFile(kept + "/.uninstallinfos.log", earlier);
    std::filesystem::create_symlink(kept::kMark, HostPath(kept + "/" + kept::kReplacedLog + kept::kMarkSuffix));
    std::filesystem::create_symlink(kept::kNoteFinished,
                                    HostPath(kept + "/" + kept::kReplacedLog + kept::kNoteSuffix + "0"));
    if (logInPlace)
        WriteFile(log, killed);
    folder[2]->disc = 2;
    serve = [this] { install.AnswerRequest(kRequestRefused); };
    RunWorker();
    ASSERT_EQ(install.nInstallError, kInstallCancelled);
    install.UndoInstall();
    EXPECT_EQ(wyntest::ListTree(HostPath("/Applications/Demo")), ".uninstallinfos.log\n");
    EXPECT_EQ(ReadFile(log), logInPlace ? killed : earlier);
}

INSTANTIATE_TEST_SUITE_P(Worker, KilledLogWriter, ::testing::Bool(), [](const auto& info) {
    return std::string(info.param ? "OnceItsLogWasInPlace" : "BeforeItsLogWasInPlace");
});

// An install undone after its last step takes its uninstall log with it: none stays, or
// the one an earlier install left there comes back as it was, byte for byte, and a link as
// that link. Put back by a rename, it needs no room: it comes back on a disk that has
// filled since the log was written.
TEST_F(Worker, UndoAfterTheLastStepTakesTheLogBack)
{
    const std::string kLog = "/Applications/Demo/.uninstallinfos.log";
    const std::string kEarlier = "files 1\r\n/Applications/Demo/Earlier.txt\r\n\r\nfolders 0\nregkeys 0\n";
    const struct {
        const char* what;
        const char* earlier;  // the earlier log's bytes, or where the earlier log links to
        bool link, fill;
    } cases[] = {
        {"no earlier log", "", false, false},
        {"an earlier log", kEarlier.c_str(), false, false},
        {"an earlier log that is a link", "../../Library/Logs/demo.log", true, false},
        {"an earlier log, the disk full since", kEarlier.c_str(), false, true},
    };
    ASSERT_EQ(macsim::MountTable::SetCapacity("/", 1ull << 40), 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(HostPath("/Applications/Demo"));
        ASSERT_EQ(macsim::MountTable::SetFreeSpace("/", 1ull << 30, 1), 0);
        if (c.link) {
            WriteFile("/Library/Logs/demo.log", kEarlier);
            std::filesystem::create_directories(HostPath("/Applications/Demo"));
            std::filesystem::create_symlink(c.earlier, HostPath(kLog));
        } else if (*c.earlier) {
            WriteFile(kLog, c.earlier);
        }
        install.bInstallDone = 0;
        RunWorker();
        ASSERT_EQ(install.nInstallError, kInstallOk);
        ASSERT_NE(ReadFile(kLog).find("App/tool.bin"), std::string::npos);
        if (c.fill) {
            ASSERT_EQ(macsim::MountTable::SetFreeSpace("/", 0), 0);
        }

        install.UndoInstall();
        std::string names;  // the destination's items, a link not followed
        for (const auto& item : std::filesystem::directory_iterator(HostPath("/Applications/Demo")))
            names += item.path().filename().string() + "\n";
        EXPECT_EQ(names, *c.earlier ? ".uninstallinfos.log\n" : "");
        EXPECT_EQ(std::filesystem::is_symlink(HostPath(kLog)), c.link);
        if (c.link) {
            std::error_code none;
            EXPECT_EQ(std::filesystem::read_symlink(HostPath(kLog), none), c.earlier);
        }
        EXPECT_EQ(ReadFile(kLog), *c.earlier ? kEarlier : "");
        EXPECT_EQ(ReadFile(RegistryFile()).find("[Demo Product]"), std::string::npos);
    }
    install.BeforeQuit();  // nothing of the undone install is logged at quit either
    EXPECT_EQ(Tree(HostPath("/Applications/Demo")), ".uninstallinfos.log\n");
}

// A folder installed at the destination itself empties on undo, and the destination stays:
// the user may have chosen it as it was (an empty folder, a volume).
TEST_F(Worker, UndoKeepsTheDestinationItself)
{
    WriteFile("/Applications/Demo/run.txt", "the run's");
    install.aInstalledFiles.Add("/Applications/Demo/run.txt");
    install.aInstalledFolders.Add("/Applications/Demo");
    install.UndoInstall();
    EXPECT_TRUE(std::filesystem::is_directory(HostPath("/Applications/Demo")));
    EXPECT_EQ(Tree(HostPath("/Applications/Demo")), "");
}

// Enough files that several threads remove them: every listed file goes (one listed twice
// too), what the run did not write stays, and the volume gets back exactly the room the
// files took.
TEST_F(Worker, UndoOfManyFilesRemovesEachOnceAndGivesTheRoomBack)
{
    auto freeBlocks = [] {
        macsim::VolumeSpace space;
        EXPECT_EQ(macsim::MountTable::Space(macsim::MountTable::VolumeOfPath("/"), space), 0);
        return space.freeBlocks;
    };
    ASSERT_EQ(macsim::MountTable::SetCapacity("/", 1ull << 40), 0);
    ASSERT_EQ(macsim::MountTable::SetFreeSpace("/", 1ull << 30, 1), 0);
    const auto before = freeBlocks();
    WriteFile("/Applications/Demo/A/kept.txt", "not the run's");
    for (const char* folder : {"/Applications/Demo/B", "/Applications/Demo/C"})
        ASSERT_EQ(macsim::mkdir(folder), 0);
    for (int i = 0; i < 600; ++i) {
        const std::string path = "/Applications/Demo/" + std::string(1, char('A' + i % 3)) + "/f" + std::to_string(i);
        const int fd = macsim::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC);
        ASSERT_GE(fd, 0) << path;
        ASSERT_EQ(macsim::write(fd, path.data(), path.size()), ssize_t(path.size()));
        close(fd);
        install.aInstalledFiles.Add(path.c_str());
    }
    install.aInstalledFiles.Add("/Applications/Demo/B/f1");
    for (const char* folder : {"/Applications/Demo/A", "/Applications/Demo/B", "/Applications/Demo/C"})
        install.aInstalledFolders.Add(folder);
    ASSERT_LT(freeBlocks(), before);

    install.UndoInstall();
    EXPECT_EQ(Tree(HostPath("/Applications/Demo")), "A/\nA/kept.txt\n");
    EXPECT_EQ(freeBlocks(), before);
    EXPECT_EQ(install.aInstalledFiles.GetSize(), 0);
}

// The startup volume fills while a folder is written, archived or copied from the disc: the
// worker says so (not that the folder was damaged), and undoing leaves nothing of the run,
// the folder that failed half-way included.
TEST_F(Worker, AFullDiskIsReportedAsSuchAndUndoneWhole)
{
    const struct {
        const char* what;
        void (*arrange)(Worker&);
        int error;
    } cases[] = {
        {"extracting", [](Worker&) {}, kInstallExtractFailed},
        {"copying",
         [](Worker& w) {
             w.folder[0]->noCopy = 1;
             WriteFile("/Volumes/CD1/Extras/extra.txt", std::string(5000, 'x'));
         },
         kInstallCopyFailed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(HostPath("/Applications"));
        WriteFile("/Applications/Earlier.txt", "there before");
        install.aInstalledFiles.RemoveAll();
        install.aInstalledFolders.RemoveAll();
        install.bInstallDone = 0;
        c.arrange(*this);
        ASSERT_EQ(macsim::MountTable::SetCapacity("/", 1ull << 40), 0);
        ASSERT_EQ(macsim::MountTable::SetFreeSpace("/", 100, 1), 0);
        install.nInstallSize = 80000;
        RunWorker();
        EXPECT_EQ(install.nInstallError, c.error);
        EXPECT_EQ(ErrorText().rfind("Disk Startup Disk is full: ", 0), 0u) << ErrorText();
        EXPECT_NE(ErrorText().find("KB more needed."), std::string::npos) << ErrorText();

        install.UndoInstall();
        EXPECT_EQ(Tree(HostPath("/Applications")), "Demo/\nEarlier.txt\n");
        // The room comes back whole, the file that did not fit included.
        macsim::VolumeSpace space;
        ASSERT_EQ(macsim::MountTable::Space(macsim::MountTable::VolumeOfPath("/"), space), 0);
        EXPECT_EQ(space.freeBlocks * space.blockSize, 100u);
        EXPECT_EQ(ReadFile("/Applications/Earlier.txt"), "there before");
        EXPECT_EQ(ReadFile(RegistryFile()), "");
        ASSERT_EQ(macsim::MountTable::SetFreeSpace("/", 1ull << 30, 1), 0);
        folder[0]->noCopy = 0;
    }
}

// The volume fills at the registry step or at the uninstall log's: the box asks for what
// that step writes beyond the room left, in whole blocks where the room is counted in them,
// never for the rest of the product.
TEST_F(Worker, AFullDiskAtTheLastStepsAsksForWhatTheStepNeeds)
{
    const char* const kLog = "/Applications/Demo/.uninstallinfos.log";
    auto room = [] {
        macsim::VolumeSpace space;
        EXPECT_EQ(macsim::MountTable::Space(macsim::MountTable::VolumeOfPath("/"), space), 0);
        return SInt64(space.freeBlocks * space.blockSize);
    };
    auto undo = [&] {
        install.UndoInstall();
        WYNDeleteRegBase();
        macsim::unlink(kLog);
        install.bInstallDone = 0;
    };
    ASSERT_EQ(macsim::MountTable::SetCapacity("/", 1ull << 40), 0);
    ASSERT_EQ(macsim::MountTable::SetFreeSpace("/", 1ull << 30, 1), 0);
    const SInt64 before = room();
    RunWorker();
    ASSERT_EQ(install.nInstallError, kInstallOk);
    const SInt64 keys = SInt64(ReadFile(RegistryFile()).size()), log = SInt64(ReadFile(kLog).size());
    const SInt64 files = before - room() - keys - log;
    undo();
    ASSERT_EQ(room(), before);

    const struct {
        const char* what;
        SInt64 left;  // beyond the files
        UInt32 block;
        int error;
        SInt64 needed;
    } cases[] = {
        {"keys short of one byte", keys - 1, 1, kInstallRegistryFailed, 1},
        {"no room for the keys", 0, 1, kInstallRegistryFailed, keys},
        {"keys in a block of 512", keys - 1, 512, kInstallRegistryFailed, 512},
        {"log short of one byte", keys + log - 1, 1, kInstallCopyFailed, 1},
        {"no room for the log", keys, 1, kInstallCopyFailed, log},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(macsim::MountTable::SetFreeSpace("/", UInt64(files + c.left), c.block), 0);
        RunWorker();
        EXPECT_EQ(install.nInstallError, c.error);
        const std::string figure = std::to_string(c.needed) + (c.needed == 1 ? " byte" : " bytes");
        EXPECT_EQ(ErrorText(), "Disk Startup Disk is full: " + figure + " more needed.");
        undo();
    }
}

struct ErrorCase {
    const char* what;
    void (*arrange)(Worker&);
    int error;
    const char* text;
};

void PrintTo(const ErrorCase& c, std::ostream* out) { *out << c.what; }

struct WorkerErrors : Worker, ::testing::WithParamInterface<ErrorCase> {};

TEST_P(WorkerErrors, ReportsTheError)
{
    const ErrorCase& c = GetParam();
    c.arrange(*this);
    RunWorker();
    EXPECT_EQ(install.bInstallDone, 1);
    EXPECT_EQ(install.nInstallError, c.error);
    EXPECT_EQ(ErrorText(), c.text);
    EXPECT_EQ(Tree(HostPath("/Library")).find("App"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WorkerErrors,
    ::testing::Values(
        ErrorCase{"CopyFails", [](Worker&) { WriteFile("/Applications/Demo/Extras", "a file"); },
                  kInstallCopyFailed, "Cannot copy Extras."},
        ErrorCase{"CopySourceOutsideTheDisc",
                  [](Worker& w) { w.folder[2]->sourceSubPath = "..\\CD2\\Extras"; },
                  kInstallCopyFailed, "Cannot copy Extras."},
        ErrorCase{"DamagedFolderBlock", [](Worker& w) { w.folder[1]->archiveOffset += 3; },
                  kInstallExtractFailed, "Cannot extract Data."},
        ErrorCase{"PartOutOfRange", [](Worker& w) { w.folder[1]->part = 0; },
                  kInstallExtractFailed, "Cannot extract Data."},
        ErrorCase{"TargetClimbingOut",
                  [](Worker& w) { w.folder[0]->destSubPath = "..\\..\\Library"; },
                  kInstallExtractFailed, "Cannot extract ..\\..\\Library."},
        ErrorCase{"KeyTheRegistryRefuses",
                  [](Worker& w) { AddKey(w.install.config, "HKEY_USERS\\Demo", {{"a", "b"}}); },
                  kInstallRegistryFailed, "The registry cannot be written."},
        ErrorCase{"RegistryKeptByAnotherProgram", [](Worker& w) { w.HoldTheRegistry(); },
                  kInstallRegistryFailed, "The registry is busy."},
        ErrorCase{"CancelBeforeTheFirstFolder", [](Worker& w) { w.install.bCancel = true; },
                  kInstallCancelled, ""}),
    [](const ::testing::TestParamInfo<ErrorCase>& info) { return std::string(info.param.what); });

TEST_F(Worker, TargetsByKindAndFoldersToRunAfter)
{
    folder[0]->destArea = kDestTemporaryFiles;
    folder[0]->runAfter = 1;
    folder[1]->destArea = kDestDocuments;
    folder[2]->destArea = kDestPictures;
    folder[2]->runAfter = 1;
    folder[2]->noCopy = 1;
    RunWorker();
    EXPECT_EQ(install.nInstallError, kInstallOk);
    EXPECT_EQ(Lines(install.aInstalledFolders),
              "/Tmp/TemporaryFiles/App|/Users/ann/Documents/Wyn software/Demo Product/Data|");
    EXPECT_EQ(ReadFile("/Tmp/TemporaryFiles/App/readme.txt"), "readme\n");
    ASSERT_EQ(install.aRunAfter.size(), 2u);
    EXPECT_EQ(install.aRunAfter[0].folder, folder[0]);
    EXPECT_EQ(install.aRunAfter[0].target.ToString(), "/Tmp/TemporaryFiles/App");
    EXPECT_EQ(install.aRunAfter[1].folder, folder[2]);  // not copied, still to run
    EXPECT_EQ(ReadFile("/Users/ann/Pictures/Wyn software/Demo Product/Extras/extra.txt"), "");
}

TEST_F(Worker, UnchosenGroupsInstallNothingButTheKeys)
{
    Groupe* group = install.pInstallType->groups[0];
    for (auto change : {+[](Groupe* g) { g->selected = 0; }, +[](Groupe* g) { g->enabled = 0; },
                        +[](Groupe* g) { g->languageMask = kLangFrench; }}) {
        group->selected = group->enabled = 1;
        group->languageMask = kLangAll;
        change(group);
        install.bInstallDone = 0;
        RunWorker();
        EXPECT_EQ(install.nInstallError, kInstallOk);
        EXPECT_EQ(install.aInstalledFolders.GetSize(), 0);
    }
    EXPECT_NE(ReadFile(RegistryFile()).find("[Demo Product]"), std::string::npos);
    install.pInstallType = nullptr;
    install.bInstallDone = 0;
    RunWorker();
    EXPECT_EQ(install.nInstallError, kInstallOk);
}

}  // namespace

// A run killed at any moment of a reinstall is set right by the next install from its
// record, before anything else: until the run was finished, the earlier install comes back
// whole (its files with the user's Finder information, its uninstall log, its keys), even
// when the kill cut the undo of a failure in two; once finished, the new install stands,
// and nothing either run kept aside is left.
TEST_F(Worker, TheNextInstallSetsAKilledReinstallRightFromItsRecord)
{
    const std::string kLog = "/Applications/Demo/.uninstallinfos.log";
    const std::string kReadme = "/Applications/Demo/App/readme.txt";
    AddKey(install.config, "HKEY_LOCAL_MACHINE\\SOFTWARE\\Demo Payload", {{"Payload", "x"}});
    RegData* payload = install.config.registryKeys[install.config.registryKeys.GetSize() - 1]->values[0];
    auto payloadValue = [&] {
        // The key's section, up to the next one.
        const std::string text = ReadFile(RegistryFile());
        const size_t at = text.find("Demo Payload]");
        return at == std::string::npos ? std::string() : text.substr(at, text.find("\n[", at) - at);
    };
    auto withoutKept = [](std::map<std::string, std::string> files) {
        for (auto file = files.begin(); file != files.end();)
            file = file->first.find(".wynkept-") != std::string::npos ||
                           file->first.find(".uninstallinfos.log.kept-") != std::string::npos
                       ? files.erase(file)
                       : std::next(file);
        return files;
    };
    enum class Kill { kAfterTheKeys, kInTheUndo, kOnceFinished };
    const struct {
        const char* what;
        Kill kill;
        bool earlierBack;
    } cases[] = {
        {"killed after its keys, before it was finished", Kill::kAfterTheKeys, true},
        {"killed in the undo of a failure after its keys", Kill::kInTheUndo, true},
        {"killed once finished", Kill::kOnceFinished, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(HostPath("/Applications/Demo"));
        std::remove(HostPath(RegistryFile()).c_str());
        payload->text = "x";
        install.bInstallDone = 0;
        RunWorker();
        ASSERT_EQ(install.nInstallError, kInstallOk);
        install.FinishUninstallLog();
        ForgetTheRun();
        // The earlier install as the user has it: x's bytes, Finder information set, and a
        // log that fails the reinstall's log step (too large to be read) where asked.
        WriteFile(kReadme, "x readme");
        UInt8 info[16] = {'T', 'E', 'X', 'T', 'u', 's', 'e', 'r'};
        ASSERT_EQ(macsim::WriteSidecarInfo(HostPath(kReadme), info, nullptr), 0);
        if (c.kill != Kill::kOnceFinished)
            WriteFile(kLog, "files 0\n" + std::string(17 << 20, '\n'));
        const auto earlier = wyntest::FilesBelow("/Applications/Demo");
        const std::string earlierValue = payloadValue();

        payload->text = "y";
        install.bInstallDone = 0;
        RunWorker();
        ASSERT_EQ(install.nInstallError, c.kill == Kill::kOnceFinished ? kInstallOk : kInstallCopyFailed);
        const auto reinstalled = withoutKept(wyntest::FilesBelow("/Applications/Demo"));
        ASSERT_NE(payloadValue(), earlierValue);
        if (c.kill == Kill::kInTheUndo) {
            // Cut once the keys and some of the new files went (the new readme.txt, over the
            // earlier one the user decorated, still stands), before the earlier files came
            // back.
            ASSERT_TRUE(RunRecord::Current().SetState(RunRecord::State::kUndoing));
            ASSERT_TRUE(install.RemoveRegKeys());
            for (int i = 1; i < install.aInstalledFiles.GetSize(); i += 2)
                macsim::unlink(install.aInstalledFiles[i]);
        }
        RunRecord::Current().End(true);  // the process is gone; its record stays
        ForgetTheRun();

        WYNString why;
        EXPECT_EQ(install.SetKilledRunsRight(why), 0);
        if (c.earlierBack) {
            EXPECT_EQ(wyntest::FirstDifference(wyntest::FilesBelow("/Applications/Demo"), earlier), "");
            EXPECT_EQ(payloadValue(), earlierValue);
        } else {
            EXPECT_EQ(wyntest::FirstDifference(wyntest::FilesBelow("/Applications/Demo"), reinstalled), "");
            EXPECT_NE(payloadValue(), earlierValue);
        }
        EXPECT_EQ(wyntest::ItemsNamed(".wynkept-"), "");
        EXPECT_EQ(wyntest::ItemsNamed(".uninstallinfos.log.kept-"), "");
        EXPECT_EQ(RunRecord::Left().size(), 0u);
        install.FinishUninstallLog();
    }
}

// An earlier value of any length goes into the run's record: a reinstall over it writes its
// keys, and the undo of a reinstall that failed after them, or a kill before its point of no
// cancel, gives the value back whole.
TEST_F(Worker, AnEarlierValueOfAnyLengthComesBackWhole)
{
    AddKey(install.config, "HKEY_LOCAL_MACHINE\\SOFTWARE\\Demo Payload", {{"Payload", "x"}});
    const struct {
        std::string earlier;
        bool killed;  // else undone
    } cases[] = {
        {std::string(5000, 'e'), true},
        {std::string(1400, ' ') + "e", true},
        {std::string(100000, 'e'), false},
        {std::string(1 << 20, 'e') + "!", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.earlier.size()) + (c.killed ? ", killed" : ", undone"));
        std::filesystem::remove_all(HostPath("/Applications/Demo"));
        std::remove(HostPath(RegistryFile()).c_str());
        install.bInstallDone = 0;
        RunWorker();
        ASSERT_EQ(install.nInstallError, kInstallOk);
        install.FinishUninstallLog();
        ForgetTheRun();
        std::string text = ReadFile(RegistryFile());
        const size_t at = text.find("Payload:x");
        ASSERT_NE(at, std::string::npos);
        WriteFile(RegistryFile(), text.replace(at + 8, 1, c.earlier));
        const std::string before = ReadFile(RegistryFile());
        // Fails at its log, after its keys (too large to be read).
        WriteFile("/Applications/Demo/.uninstallinfos.log", "files 0\n" + std::string(17 << 20, '\n'));

        install.bInstallDone = 0;
        RunWorker();
        ASSERT_EQ(install.nInstallError, kInstallCopyFailed) << WYNString(install.szErrorText).ToString();
        ASSERT_NE(ReadFile(RegistryFile()), before);
        if (c.killed) {
            RunRecord::Current().End(true);
            ForgetTheRun();
            WYNString why;
            EXPECT_EQ(install.SetKilledRunsRight(why), 0);
        } else {
            install.UndoInstall();
            ForgetTheRun();
        }
        EXPECT_EQ(wyntest::FirstDifference(ReadFile(RegistryFile()), before), "");
        EXPECT_TRUE(RunRecord::Left().empty());
    }
}

// A product that starts its own registry file afresh: the earlier file, its other keys and
// all, comes back byte for byte when a reinstall that failed after its keys is undone, or
// killed and set right by the next install; a finished one leaves the new file alone.
TEST_F(Worker, AnOwnRegistryFileStartedAfreshComesBackWhole)
{
    const std::string kLog = "/Applications/Demo/.uninstallinfos.log";
    const std::string kEarlier = "$ROOT$\r\n$MACHINE$\r\n[SOFTWARE] #1\r\n[Demo Product] #2\r\n"
                                 "Path:/Applications/Demo\r\nOwn:the user's\r\n";
    install.config.useRegistryFile = 1;
    install.config.deleteRegistryFile = 1;
    install.strRegFile = "Demo.reg";
    enum class End { kUndone, kUndoneRegistryHeld, kKilled, kFinished };
    const struct {
        const char* what;
        End end;
    } cases[] = {
        {"failed after its keys, undone", End::kUndone},
        // The earlier file coming back takes the keys with it: the undo needs no turn at the
        // registry, and no key is said to stay.
        {"failed after its keys, undone while another program holds the registry", End::kUndoneRegistryHeld},
        {"failed after its keys, killed", End::kKilled},
        {"finished", End::kFinished},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(HostPath("/Applications/Demo"));
        WriteFile(RegistryFile("Demo.reg"), kEarlier);
        if (c.end != End::kFinished)  // too large to be read: the log step fails
            WriteFile(kLog, "files 0\n" + std::string(17 << 20, '\n'));
        install.bInstallDone = 0;
        RunWorker();
        ASSERT_EQ(install.nInstallError, c.end == End::kFinished ? kInstallOk : kInstallCopyFailed);
        const std::string fresh = ReadFile(RegistryFile("Demo.reg"));
        ASSERT_EQ(fresh.find("Own:"), std::string::npos);
        ASSERT_NE(fresh.find("Path:/Applications/Demo"), std::string::npos);
        WYNString why;
        switch (c.end) {
        case End::kUndone:
            install.UndoInstall();
            break;
        case End::kUndoneRegistryHeld:
            HoldTheRegistry();
            install.UndoInstall();
            EXPECT_TRUE(install.aRegChanges.empty());
            LetTheRegistryGo();
            break;
        case End::kKilled:
            RunRecord::Current().End(true);  // the process is gone; its record stays
            ForgetTheRun();
            EXPECT_EQ(install.SetKilledRunsRight(why), 0);
            break;
        case End::kFinished:
            install.FinishUninstallLog();
            break;
        }
        EXPECT_EQ(ReadFile(RegistryFile("Demo.reg")), c.end == End::kFinished ? fresh : kEarlier);
        EXPECT_EQ(wyntest::ItemsNamed(".wynkept-"), "");
        EXPECT_EQ(RunRecord::Left().size(), 0u);
        ForgetTheRun();
    }
}

// The point of no cancel is one line of the run's record, and a run that cannot write it
// cannot say it passed it: a kill just after would have the next install undo a whole
// install. So the reinstall fails, and its undo gives the earlier install back whole.
TEST_F(Worker, AReinstallThatCannotRecordItsPointOfNoCancelIsUndone)
{
    AddKey(install.config, "HKEY_LOCAL_MACHINE\\SOFTWARE\\Demo Payload", {{"Payload", "x"}});
    RegData* payload = install.config.registryKeys[install.config.registryKeys.GetSize() - 1]->values[0];
    auto reinstall = [&](const char* value) {
        payload->text = value;
        install.bInstallDone = 0;
        RunWorker();
        ASSERT_EQ(install.nInstallError, kInstallOk) << ErrorText();
    };
    // The lines of the record left, by number (RunRecord.h).
    auto lines = [] {
        std::map<std::string, std::string> read;
        const std::vector<std::string> left = RunRecord::Left();
        std::error_code none;
        for (const auto& line : std::filesystem::directory_iterator(left.empty() ? "" : left[0], none))
            read[line.path().filename().string()] = std::filesystem::read_symlink(line.path(), none).string();
        return read;
    };
    reinstall("x");
    install.FinishUninstallLog();
    ForgetTheRun();
    // A reinstall like the one below, to learn the number of its line.
    reinstall("y");
    std::string finished;
    for (const auto& [number, line] : lines())
        if (line == "state finished")
            finished = number;
    ASSERT_NE(finished, "");
    install.FinishUninstallLog();
    ForgetTheRun();
    WriteFile("/Applications/Demo/App/readme.txt", "the user's readme");
    const auto earlier = wyntest::FilesBelow("/Applications/Demo");
    const std::string earlierKeys = ReadFile(RegistryFile());

    // The worker waits at its first folder, its record begun: something stands at that
    // line's name before the run comes to it.
    payload->text = "z";
    install.bInstallDone = 0;
    install.bPause = true;
    MyWYNThread thread(install);
    ASSERT_TRUE(thread.Start());
    while (RunRecord::Left().empty() && !install.bInstallDone.load())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const std::vector<std::string> records = RunRecord::Left();
    const bool inTheWay = records.size() == 1 && ::symlink("in the way", (records[0] + "/" + finished).c_str()) == 0;
    install.bPause = false;
    thread.WaitForExit();
    ASSERT_TRUE(inTheWay);
    EXPECT_EQ(install.nInstallError, kInstallCopyFailed);
    EXPECT_NE(ErrorText().find("could not record that the installation was complete"), std::string::npos)
        << ErrorText();

    install.UndoInstall();
    EXPECT_EQ(wyntest::FirstDifference(wyntest::FilesBelow("/Applications/Demo"), earlier), "");
    EXPECT_EQ(ReadFile(RegistryFile()), earlierKeys);
    EXPECT_EQ(wyntest::ItemsNamed(".wynkept-"), "");
    EXPECT_EQ(wyntest::ItemsNamed(".uninstallinfos.log.kept-"), "");
    EXPECT_TRUE(RunRecord::Left().empty());
}
