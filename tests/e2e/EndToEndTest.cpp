// The installer program run whole, headless, as a user would drive it: each case lays a
// product disc in its own root, runs the program with a script that answers its pages, and
// looks at what the run left behind.
#include "DownloadTestServer.h"
#include "HostProcesses.h"
#include "LoginItems.h"
#include "PrivateXServer.h"
#include "ProductDisc.h"
#include "TestRoot.h"
#include "WizardScript.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <functional>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using wyntest::HostPath;
using wyntest::ReadFile;
using wyntest::WriteFile;
using namespace wyne2e;

namespace {

const char kKalmoPlugins[] = "/Applications/Kalmo 3D/Plugins";

struct Outcome {
    ProgramRun run;
    std::string archive;  // the product's archive bytes
};

struct Case {
    const char* name;
    ProductShape shape;
    std::function<void(const std::string& archive)> arrange;  // after the disc is laid
    std::function<std::string()> script;
    int status;
    std::function<void(const Outcome&)> check;
    // What holds once start-up is over, whatever the wizard does after it.
    std::function<void(const Outcome&)> early = nullptr;
    const char* program = Places::kProgram;  // another when the case moves the disc
    RootNamed root = RootNamed::Absolute;
    bool stalledDownload = false;  // the server goes silent half way through the archive
};

// How long a stalled download waits half way.
constexpr int kStallMs = 3000;

std::string Dest(const std::string& below = "") { return std::string(Places::kDestination) + below; }

// Every ".ini" left on the startup volume (the discs, mounted or ejected, are not looked at).
std::string IniFilesLeft()
{
    std::string out;
    for (auto it = fs::recursive_directory_iterator(wyntest::Root()); it != fs::recursive_directory_iterator(); ++it) {
        const std::string path = fs::relative(it->path(), wyntest::Root()).string();
        if (path.rfind("Volumes/", 0) == 0 || path.rfind("Build/", 0) == 0 || path.rfind(".macsim-discs/", 0) == 0)
            it.disable_recursion_pending();
        else if (it->path().extension() == ".ini")
            out += path + "\n";
    }
    return out;
}

// A journal line whose first fields are these and whose later fields (any) hold contains.
bool Journaled(const ProgramRun& run, const std::vector<std::string>& first, const std::string& contains = "")
{
    for (const auto& fields : run.journal) {
        if (fields.size() < first.size() || !std::equal(first.begin(), first.end(), fields.begin()))
            continue;
        if (contains.empty())
            return true;
        for (size_t i = first.size(); i < fields.size(); ++i)
            if (fields[i].find(contains) != std::string::npos)
                return true;
    }
    return false;
}

// The registry file against its expected copy; WYN_UPDATE_REFERENCE=1 rewrites the copy.
void ExpectRegistry(const std::string& expectedName)
{
    const std::string written = ReadFile("/Library/Preferences/WYN.reg");
    const std::string fixture = wyntest::FixturePath("e2e/" + expectedName);
    if (std::getenv("WYN_UPDATE_REFERENCE")) {
        std::ofstream(fixture, std::ios::binary) << written;
        return;
    }
    std::ifstream in(fixture, std::ios::binary);
    std::ostringstream expected;
    expected << in.rdbuf();
    EXPECT_EQ(written, expected.str());
}

// Another product's keys in the shared registry file, as an earlier install left them.
const char kOtherProductsRoot[] = "$ROOT$\r\n[.other]\r\nKind:other\r\n$MACHINE$\r\n";
const char* const kOtherProductsKeys[] = {
    "[Other Product]\r\n[1.0]\r\nName:Other\r\n",
    "[Other Tool 2.0]\r\nName:Tool\r\nDestination:/Applications/Other Tool\r\n",
};

// Each of those keys stands in the file byte for byte, with no value added after it.
void ExpectOtherProductsKept()
{
    const std::string file = ReadFile("/Library/Preferences/WYN.reg");
    EXPECT_EQ(file.find(kOtherProductsRoot), 0u) << file;
    for (const char* key : kOtherProductsKeys) {
        const size_t at = file.find(key), end = at + std::strlen(key);
        EXPECT_TRUE(at != std::string::npos && (end == file.size() || file[end] == '[' || file[end] == '$'))
            << key << "\n" << file;
    }
}

// What every finished install leaves: its run's temporary files, script and ".ini" gone.
void ExpectCleanedUp()
{
    EXPECT_EQ(wyntest::ListTree(HostPath("/private/tmp/TemporaryItems")), "");
    EXPECT_EQ(IniFilesLeft(), "");
}

void ExpectNothingInstalled()
{
    EXPECT_FALSE(fs::exists(HostPath(Dest())));
    EXPECT_FALSE(ReadUninstallLog(Dest()).present);
    ExpectCleanedUp();
}

// The disc as a drive may name it, with the characters a shell reads as syntax.
const char kNamedDisc[] = "/Volumes/Wyn Sample (Disc 1)";
const char kNamedProgram[] = "/Volumes/Wyn Sample (Disc 1)/Setup.app/Contents/MacOS/Setup";
const char kAmpersandDestination[] = "/Applications/A&B";
const char kBrowse[] = "449 287";

void MoveDiscTo(const std::string& place)
{
    fs::rename(HostPath(Places::kDisc), HostPath(place));
    WriteFile("/.macsim-mounts", "/dev/disk0\t/\tfixed\n/dev/disk1\t" + place + "\tremovable\n");
}

// The installer's own messages on standard error name simulated paths, never the host's.
void ExpectNoHostPathShown(const Outcome& o)
{
    std::istringstream lines(o.run.errors);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("Wyn installer: ", 0) == 0) {
            EXPECT_EQ(line.find(wyntest::Root()), std::string::npos) << line;
        }
    }
}

// The shell command's record of the places it was handed, each one word.
void ExpectCommandRan(const std::string& disc, const std::string& destination)
{
    EXPECT_EQ(ReadFile(disc + "/command.log"), "src=" + HostPath(disc) + " dst=" + HostPath(destination) + "\n");
}

void ExpectMainInstall(const Outcome& o, std::initializer_list<const char*> folders)
{
    ExpectInstalled(Dest(), folders);
    EXPECT_FALSE(fs::exists(HostPath(Dest("/PcOnly"))));
    ExpectCleanedUp();

    const UninstallLog log = ReadUninstallLog(Dest());
    ASSERT_TRUE(log.present);
    // Every file installed (the billboards' too) and the extra; every folder made.
    std::set<std::string> files{Dest("\\E2E App.log")}, madeFolders{Dest()};
    for (const auto& entry : FilesBelow(Dest()))
        if (entry.first != ".uninstallinfos.log")
            files.insert(Dest("/" + entry.first));
    for (auto it = fs::recursive_directory_iterator(HostPath(Dest())); it != fs::recursive_directory_iterator(); ++it)
        if (it->is_directory())
            madeFolders.insert(Dest("/" + fs::relative(it->path(), HostPath(Dest())).string()));
    EXPECT_EQ(log.files, files);
    EXPECT_EQ(log.folders, madeFolders);
    EXPECT_EQ(log.keys, std::set<std::string>{"HKEY_LOCAL_MACHINE\\SOFTWARE\\Wyn Tests\\E2E Product 1.0"});
    EXPECT_EQ(log.name, "E2E Product");

    // The shell command ran once with both places.
    EXPECT_EQ(ReadFile(Places::kCommandLog),
              "src=" + HostPath(Places::kDisc) + " dst=" + HostPath(Dest()) + "\n");
    // The Finder opened the destination; the installer sent its quit event on the way out.
    EXPECT_TRUE(Journaled(o.run, {"apple-event", "aevtodoc", "MACS"}, Dest())) << ReadFile("/run-journal.txt");
    EXPECT_TRUE(Journaled(o.run, {"apple-event", "aevtquit"})) << ReadFile("/run-journal.txt");
}

std::string Archive() { return std::string(Places::kData) + "/archive.zwyn"; }

// The archive with a run of its bytes inverted a third of the way in.
std::string Damaged(const std::string& archive)
{
    std::string damaged = archive;
    for (size_t i = damaged.size() / 3; i < damaged.size() / 3 + 64; ++i)
        damaged[i] = char(~damaged[i]);
    return damaged;
}

// The run showed one box, which said this, and wrote it to standard error as well.
void ExpectSaid(const Outcome& o, const std::string& text)
{
    EXPECT_EQ(TextsRead(o.run), std::vector<std::string>{text}) << o.run.errors;
    EXPECT_NE(o.run.errors.find(text), std::string::npos) << o.run.errors;
}

// The current user's login items, one path a line.
std::string LoginItems()
{
    std::vector<macsim::LoginItem> items;
    std::string out;
    if (macsim::ReadLoginItems(kCFPreferencesCurrentUser, items))
        for (const macsim::LoginItem& item : items)
            out += item.path + "\n";
    return out;
}

const Case kCases[] = {
    {"Typical", {}, nullptr, TypicalInstall, 0,
     [](const Outcome& o) {
         ExpectMainInstall(o, {"MacOnly", "Shared", "FromDisc", "Application"});
         EXPECT_FALSE(fs::exists(HostPath(Dest("/Extras"))));
         ExpectRegistry("WYN.reg");
         EXPECT_EQ(LoginItems(), "");
         EXPECT_FALSE(Journaled(o.run, {"launch"}, Dest())) << ReadFile("/run-journal.txt");
     }},
    {"AnotherProductsKeysKept", {},
     [](const std::string&) {
         WriteFile("/Library/Preferences/WYN.reg", std::string(kOtherProductsRoot) +
                                                       "[SOFTWARE]\r\n[Wyn software]\r\n" + kOtherProductsKeys[0] +
                                                       "[Wyn Tests]\r\n" + kOtherProductsKeys[1]);
     },
     TypicalInstall, 0,
     [](const Outcome&) {
         ExpectInstalled(Dest(), {"MacOnly", "Shared", "FromDisc", "Application"});
         ExpectOtherProductsKept();
         EXPECT_NE(ReadFile("/Library/Preferences/WYN.reg").find("Name:Ada Tester\r\n"), std::string::npos);
     }},
    {"CancelOnSetupType", {}, nullptr,
     [] { return UpToSetupType() + On(kSetupType, {CancelOn(kSetupType)}); }, 1,
     [](const Outcome&) { ExpectNothingInstalled(); }},
    {"LicenceDeclined", {}, nullptr,
     [] {
         // Next on a declined licence ends the installer there.
         return On(kWelcome, {Click(kWelcome, kNext)}) +
                On(kLicence, {Click(kLicence, kDecline), Click(kLicence, kNext)});
     },
     1, [](const Outcome&) { ExpectNothingInstalled(); }},
    {"CustomWithExtras", {}, nullptr,
     [] {
         return UpToSetupType() + On(kSetupType, {Click(kSetupType, kCustomType), Click(kSetupType, kNext)}) +
                On(kCustom, {Click(kCustom, kExtrasBox), Click(kCustom, kNext)}) +
                On(kComplete, {Click(kComplete, kLaunchBox), Click(kComplete, kFinish)});
     },
     0,
     [](const Outcome& o) {
         ExpectMainInstall(o, {"MacOnly", "Shared", "FromDisc", "Application", "Extras"});
         const auto program = fs::status(HostPath(Dest("/E2E App.app/Contents/MacOS/E2E App"))).permissions();
         EXPECT_NE(program & fs::perms::owner_exec, fs::perms::none) << "the installed program cannot be started";
         // The application was opened, and the login item left ticked was added.
         EXPECT_TRUE(Journaled(o.run, {"launch"}, Dest("/E2E App.app"))) << ReadFile("/run-journal.txt");
         EXPECT_NE(o.run.output.find("Wyn Sample 1.0"), std::string::npos) << o.run.errors;
         EXPECT_EQ(LoginItems(), Dest("/E2E App.app\n"));
     }},
    {"DamagedArchiveRepairedFromTheDisc", {},
     [](const std::string& archive) {
         WriteFile(Archive(), Damaged(archive));
         WriteFile(std::string(Places::kDisc) + "/archive.zwyn", archive);
     },
     TypicalInstall, 0,
     [](const Outcome&) { ExpectInstalled(Dest(), {"MacOnly", "Shared", "FromDisc", "Application"}); },
     [](const Outcome& o) {
         EXPECT_TRUE(ReadFile(std::string(Places::kData) + "/archive.zwyn") == o.archive) << "not repaired";
     }},
    // Failures before the wizard and after it: each is said on screen, in the installer's own
    // box, and nothing is left behind.
    {"NoArchive", {true, false, false, ""}, nullptr, [] { return ReadAndAnswer(); }, 2,
     [](const Outcome& o) {
         ExpectSaid(o, "Can't open an archive file.");
         ExpectNothingInstalled();
     }},
    {"DamagedArchiveWithoutADiscCopy", {}, [](const std::string& archive) { WriteFile(Archive(), Damaged(archive)); },
     [] { return ReadAndAnswer(); }, 2,
     [](const Outcome& o) {
         ExpectSaid(o, "Can't open an archive file.");
         ExpectNothingInstalled();
         // Set aside under its own name, not lost.
         EXPECT_FALSE(fs::exists(HostPath(Archive())));
         EXPECT_TRUE(ReadFile(Archive() + ".damaged") == Damaged(o.archive)) << "the damaged archive was lost";
     }},
    {"NoRoomForTheInstallersOwnFiles", {},
     [](const std::string&) {
         WriteFile("/.macsim-mounts", "/dev/disk0\t/\tfixed\t-\t1\t3000\n/dev/disk1\t/Volumes/CD1\tremovable\n");
     },
     [] { return ReadAndAnswer(); }, 2,
     [](const Outcome& o) {
         // The box keeps its short text; standard error adds what stopped it.
         ExpectSaid(o, "Can't extract install files.");
         EXPECT_NE(o.run.errors.find("InstallFiles failed: the disk is full\n"), std::string::npos) << o.run.errors;
         ExpectNothingInstalled();
     }},
    {"FailingInstallCommand", {true, false, true, "", false, "echo ran > \"<INSTALLSRC>/command.log\"; exit 3"}, nullptr,
     [] { return UpToSetupType() + On(kSetupType, {Click(kSetupType, kNext)}) + ReadAndAnswer(); }, 2,
     [](const Outcome& o) {
         ExpectSaid(o, "The install command failed (status 3).");
         EXPECT_EQ(ReadFile(Places::kCommandLog), "ran\n");
         ExpectNothingInstalled();
         ExpectNoHostPathShown(o);
     }},
    // The command's input is empty, whatever the installer's is: a question reads an empty
    // answer. A command stopped all the same is ended, as a failure.
    {"InstallCommandReadsItsInput",
     {true, false, true, "", false, "set answer = $<; echo \"[$answer]\" > \"<INSTALLSRC>/command.log\""}, nullptr,
     TypicalInstall, 0,
     [](const Outcome&) {
         ExpectInstalled(Dest(), {"MacOnly", "Shared", "FromDisc", "Application"});
         EXPECT_EQ(ReadFile(Places::kCommandLog), "[]\n");
     }},
    {"StoppedInstallCommand", {true, false, true, "", false, "echo ran > \"<INSTALLSRC>/command.log\"; kill -STOP $$"},
     nullptr, [] { return UpToSetupType() + On(kSetupType, {Click(kSetupType, kNext)}) + ReadAndAnswer(); }, 2,
     [](const Outcome& o) {
         ExpectSaid(o, "The install command failed: it was stopped by SIGSTOP, and was ended.");
         EXPECT_EQ(ReadFile(Places::kCommandLog), "ran\n");
         ExpectNothingInstalled();
     }},
    {"UnknownSetupType", {true, false, true, "", false, "", "Standard"}, nullptr,
     [] { return UpToSetupType() + On(kSetupType, {Click(kSetupType, kNext)}) + ReadAndAnswer(); }, 2,
     [](const Outcome& o) {
         ExpectSaid(o, "The setup type chosen is not part of this product, so nothing was installed.");
         ExpectNothingInstalled();
         EXPECT_FALSE(fs::exists(HostPath(Places::kCommandLog))) << "the install command ran";
     }},
    {"ArchiveDownloaded", {true, false, false, "served by the test"}, nullptr,
     [] { return ReadAndAnswer() + TypicalInstall(); }, 0,
     [](const Outcome& o) {
         ExpectInstalled(Dest(), {"MacOnly", "Shared", "FromDisc", "Application"});
         // The user was told first where from and how much.
         ASSERT_EQ(TextsRead(o.run).size(), 1u) << o.run.errors;
         EXPECT_NE(TextsRead(o.run)[0].find("download the files it needs from 127.0.0.1"), std::string::npos)
             << TextsRead(o.run)[0];
     }},
    {"ArchiveDownloadCancelled", {true, false, false, "served by the test"}, nullptr,
     [] {
         // The download's own dialog, with its progress bar and Cancel button, while the
         // server is silent; Cancel asks first.
         return ReadAndAnswer() + "wait-dialog 16 60\nclick-in-dialog 16 370 123\n" +
                ReadAndAnswer("Stop the installation");
     },
     1,
     [](const Outcome& o) {
         ExpectNothingInstalled();
         ASSERT_EQ(TextsRead(o.run).size(), 2u) << o.run.errors;
         EXPECT_EQ(TextsRead(o.run)[1], "Do you really want to stop the installation?");
     },
     nullptr, Places::kProgram, RootNamed::Absolute, true},
    {"ReadOnlySupportAndPreferences", {},
     [](const std::string&) {
         for (const char* folder : {"/Library/Application Support", "/Library/Preferences"}) {
             fs::create_directories(HostPath(folder));
             chmod(HostPath(folder).c_str(), 0555);
             // Folder modes do not bind the superuser: a file where the folder should be
             // refuses writes to everyone.
             if (geteuid() == 0) {
                 fs::remove(HostPath(folder));
                 WriteFile(folder, "");
             }
         }
     },
     [] { return ReadAndAnswer(); }, 2,
     [](const Outcome& o) {
         ASSERT_EQ(TextsRead(o.run).size(), 1u) << o.run.errors;
         EXPECT_EQ(TextsRead(o.run)[0].rfind("The installer cannot save its settings.", 0), 0u) << TextsRead(o.run)[0];
         EXPECT_FALSE(fs::exists(HostPath(Dest())));
         for (const char* folder : {"/Library/Application Support", "/Library/Preferences"})
             chmod(HostPath(folder).c_str(), 0755);
     }},
    {"DiskFullAfterYesToTheSpaceQuestion", {}, nullptr,
     [] {
         // The startup volume keeps room for a few kilobytes only: the install is larger,
         // the user goes on anyway, and the disk fills while the files are copied.
         return UpToSetupType() + On(kSetupType, {"room \"/\" 6000", Click(kSetupType, kNext),
                                                  "wait-window \"Wyn installer\" 60", "key Return",
                                                  "wait-gone \"Wyn installer\" 60"}) +
                ReadAndAnswer();
     },
     2,
     [](const Outcome& o) {
         const char full[] = "The disk \"Startup Disk\" is full. The installation needs ";
         ASSERT_EQ(TextsRead(o.run).size(), 1u) << o.run.errors;
         EXPECT_EQ(TextsRead(o.run)[0].rfind(full, 0), 0u) << TextsRead(o.run)[0];
         EXPECT_NE(o.run.errors.find(full), std::string::npos) << o.run.errors;
         EXPECT_EQ(o.run.errors.find("could not be"), std::string::npos) << o.run.errors;
         ExpectNothingInstalled();
         EXPECT_EQ(ReadFile("/Library/Preferences/WYN.reg").find("E2E Product"), std::string::npos);
     }},
    {"TwoDiscsRelaunchedFromATemporaryCopy", {true, true, true, ""}, nullptr,
     [] {
         return UpToSetupType() + On(kSetupType, {Click(kSetupType, kNext)}) +
                // The first disc comes out; the second goes into the same drive, and the
                // dialog goes on by itself once it finds it.
                On(kNextDisc, {std::string("mount \"/dev/disk1\" \"") + Places::kSecondDisc + "\" removable \"" +
                               Places::kSecondDiscShelf + "\""}) +
                Finish();
     },
     // The program started from the disc ends when its copy has, with the copy's status.
     0,
     [](const Outcome& o) {
         EXPECT_FALSE(o.run.outlived) << "the relaunched copy ran on after the program its caller started";
         ExpectInstalled(Dest(), {"MacOnly", "Shared", "FromDisc", "Application", "Second"});
         ExpectCleanedUp();  // the relaunched copy and its folders too
     },
     [](const Outcome& o) {
         EXPECT_TRUE(Journaled(o.run, {"launch"}, "/TemporaryItems/")) << ReadFile("/run-journal.txt");
     }},
    {"DiscNamedWithParentheses", {}, [](const std::string&) { MoveDiscTo(kNamedDisc); }, TypicalInstall, 0,
     [](const Outcome& o) {
         ExpectInstalled(Dest(), {"MacOnly", "Shared", "FromDisc", "Application"});
         ExpectCommandRan(kNamedDisc, Dest());
         ExpectCleanedUp();
         ExpectNoHostPathShown(o);
     },
     nullptr, kNamedProgram},
    {"RootNamedRelativeToTheStartingFolder", {}, nullptr, TypicalInstall, 0,
     [](const Outcome& o) {
         ExpectInstalled(Dest(), {"MacOnly", "Shared", "FromDisc", "Application"});
         ExpectCommandRan(Places::kDisc, Dest());
         EXPECT_NE(ReadFile("/Library/Preferences/WYN.reg").find("E2E Product"), std::string::npos);
         ExpectCleanedUp();
         EXPECT_FALSE(fs::exists(Dest())) << "installed into the host's own folders";
         ExpectNoHostPathShown(o);
     },
     nullptr, Places::kProgram, RootNamed::Relative},
    {"DestinationWithAnAmpersand", {},
     [](const std::string&) { fs::create_directories(HostPath(kAmpersandDestination)); },
     [] {
         return "choose-folder \"" + std::string(kAmpersandDestination) + "\"\n" + UpToSetupType() +
                On(kSetupType, {Click(kSetupType, kBrowse), Click(kSetupType, kNext)}) +
                On(kComplete, {Click(kComplete, kLoginBox), Click(kComplete, kFinish)});
     },
     0,
     [](const Outcome& o) {
         ExpectInstalled(kAmpersandDestination, {"MacOnly", "Shared", "FromDisc", "Application"});
         // The chooser gave the folder in the backslash form: the log is written all the same.
         EXPECT_TRUE(ReadUninstallLog(kAmpersandDestination).present);
         ExpectCommandRan(Places::kDisc, kAmpersandDestination);
         EXPECT_FALSE(fs::exists(HostPath(Dest())));
         ExpectCleanedUp();
         ExpectNoHostPathShown(o);
     }},
    {"TarvikChoosesTheFolderWithoutTheUserPage", {false, false, true, "", true},
     [](const std::string&) { fs::create_directories(HostPath(kKalmoPlugins)); },
     [] {
         // The plug-in asks for the folder as the setup-type page opens.
         return "choose-folder \"" + std::string(kKalmoPlugins) + "\"\n" + UpToSetupType(false) +
                On(kSetupType, {Click(kSetupType, kNext)}) + Finish();
     },
     0,
     [](const Outcome&) {
         ExpectInstalled(std::string(kKalmoPlugins) + "/Nimbo 2.0 Demo", {"MacOnly", "Shared", "FromDisc", "Application"});
         EXPECT_FALSE(fs::exists(HostPath(Dest())));
         // The keys name the folder the plug-in gave.
         EXPECT_NE(ReadFile("/Library/Preferences/WYN.reg")
                       .find(std::string("Destination:") + kKalmoPlugins + "/Nimbo 2.0 Demo\r\n"),
                   std::string::npos)
             << ReadFile("/Library/Preferences/WYN.reg");
     }},
};

// Lays the case's disc; an archive the product downloads is served by the test's server,
// which goes silent half way through it for a stalled download.
::testing::AssertionResult LayServedDisc(ProductShape shape, bool stalled, wyntest::DownloadTestServer& server,
                                         Outcome& o)
{
    const bool download = !shape.archiveUrl.empty();
    if (download)
        shape.archiveUrl = server.Url("/archive.zwyn");
    std::string error;
    if (!LayProductDisc(shape, o.archive, error))
        return ::testing::AssertionFailure() << error;
    if (download)
        server.Serve("/archive.zwyn",
                     {200, o.archive, stalled ? o.archive.size() / 2 : std::string::npos, stalled ? kStallMs : 0});
    return ::testing::AssertionSuccess();
}

// CTest names the cases by their names alone.
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class Install : public ::testing::TestWithParam<Case> {};

TEST_P(Install, Runs)
{
    const Case& c = GetParam();
    wyntest::DownloadTestServer server;
    Outcome o;
    ASSERT_TRUE(LayServedDisc(c.shape, c.stalledDownload, server, o));
    if (c.arrange)
        c.arrange(o.archive);
    const std::string script = c.script();
    o.run = RunInstaller(script, HostPath("/Shots"), 240, c.program, c.root);
    if (c.early)
        c.early(o);
    // Each page came when the script waited for it, and the run ended by itself.
    EXPECT_EQ(o.run.errors.find(kScriptFailed), std::string::npos) << o.run.errors;
    ASSERT_TRUE(o.run.finished) << "the run did not end\n" << o.run.errors;
    EXPECT_EQ(o.run.status, c.status) << o.run.errors;
    c.check(o);
    if (!c.shape.archiveUrl.empty()) {
        EXPECT_GT(server.Requests(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(EndToEnd, Install, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// Runs that nothing can answer any more end by themselves, say why, and leave no half
// install; work that takes longer than the quiet time is never ended for it. A run stopped
// by SIGTERM, SIGINT or SIGHUP ends as its user's cancel of what is on screen: an install
// under way is undone, the completion page quits as its Finish does, and the program the
// caller started passes the signal on to a relaunched copy.
struct EndCase {
    const char* name;
    ProductShape shape;
    std::function<std::string()> script;  // null: the run is given no script
    std::vector<std::string> says;        // lines (or parts of them) on standard error
    int status;
    std::function<void(const Outcome&)> check;
    bool stalledDownload = false;  // the archive is downloaded, the server silent for a while
    SignalWhen stop = {};          // signals sent to the program started
    std::function<void()> arrange = nullptr;  // after the disc is laid
    int seconds = 120;                        // the run ends within them
};

constexpr int kQuietSeconds = 2;  // shorter than a stall

const char kAFile[] = "/Applications/A file";

// Some file of the product is on the destination already (the destination page's write
// test makes the folder itself).
bool CopyingBegun()
{
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(HostPath(Dest()), ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        if (it->is_regular_file())
            return true;
    return false;
}

// The question Cancel asks above the installing dialog is up, the install paused under it.
bool CancelAsked()
{
    return ReadFile("/run-journal.txt").find("Do you really want to stop the installation?") != std::string::npos;
}

constexpr char kWelcomeTitle[] = "Wyn Sample Setup";

// The script read the welcome page into the journal, and went on to its next step.
bool WelcomeRead() { return ReadFile("/run-journal.txt").find(kWelcomeTitle) != std::string::npos; }

bool KeysWritten() { return ReadFile("/Library/Preferences/WYN.reg").find("E2E Product") != std::string::npos; }

bool AtOnce() { return true; }

// The framework's alert about a resource file is up (read by the script into the journal).
bool FatalAlertUp() { return ReadFile("/run-journal.txt").find("A vital file is damaged") != std::string::npos; }

// The two-disc program copies itself into the temporary folder and has not launched the copy.
bool RelaunchCopying()
{
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(HostPath("/private/tmp/TemporaryItems"), ec))
        if (entry.path().filename().string().rfind("WYNTempSetup", 0) == 0)
            return ReadFile("/run-journal.txt").find("launch\t") == std::string::npos;
    return false;
}

bool CopyLaunched() { return ReadFile("/run-journal.txt").find("launch\t") != std::string::npos; }

// The installer's message box saying this is up (read by the script into the journal).
std::function<bool()> BoxSays(const char* text)
{
    return [text] { return ReadFile("/run-journal.txt").find(text) != std::string::npos; };
}

// The line of a run stopped while a box reported a failure that came first.
std::string StoppedAfterAFailure(const char* signal)
{
    return std::string("Wyn installer: stopped by ") + signal + ": the install failed, and nothing of it is installed\n";
}

// A run stopped before it made anything: not even the registry file, its scratch files or
// the framework's folder beside the bundle.
void ExpectNothingMade()
{
    ExpectNothingInstalled();
    EXPECT_EQ(wyntest::ListTree(HostPath("/Library/Preferences")), "");
    EXPECT_FALSE(fs::exists(HostPath(std::string(Places::kDisc) + "/Temp")));
}

// An install command that takes a while, saying on the disc when it starts and when it ends.
const char kSlowCommand[] =
    "touch \"<INSTALLSRC>/command.started\"; sleep 5; touch \"<INSTALLSRC>/command.ended\"";

bool CommandRuns() { return fs::exists(HostPath(std::string(Places::kDisc) + "/command.started")); }

// Stopped with the run, not left to go on to its end.
void ExpectCommandStopped() { EXPECT_FALSE(fs::exists(HostPath(std::string(Places::kDisc) + "/command.ended"))); }

// A process of the install command runs on: one with the destination in its environment,
// as the installer gives it to the command (a zombie runs nothing).
bool CommandProcessRuns()
{
    const std::string mark = "WYN_INSTALLDST=" + HostPath(Dest()) + '\0';
    for (const wyntest::HostProcess& process : wyntest::LiveProcesses()) {
        const std::string environment = wyntest::ReadHostFile("/proc/" + std::to_string(process.pid) + "/environ");
        if (environment.find(mark) != std::string::npos)
            return true;
    }
    return false;
}

// An install command that starts a job in the background (a group of its own in tcsh) and
// runs on meanwhile.
const char kCommandWithAJob[] =
    "sleep 30 >& /dev/null & touch \"<INSTALLSRC>/command.started\"; sleep 6; touch \"<INSTALLSRC>/command.ended\"";

// An install command that waits until the test opens its gate, a pipe it makes on the disc.
const char kGatedCommand[] = "mkfifo \"<INSTALLSRC>/gate\"; cat \"<INSTALLSRC>/gate\"";

// The registry file's lock (on its folder), as another program changing the registry holds
// it; it goes when the run has ended, if not before.
int gRegistryHold = -1;

void HoldTheRegistry()
{
    const std::string folder = HostPath("/Library/Preferences");
    fs::create_directories(folder);
    gRegistryHold = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    flock(gRegistryHold, LOCK_EX);
}

// The destination's lock, which the uninstall log's writer waits for.
int gDestinationHold = -1;

void LetTheDestinationGo()
{
    if (gDestinationHold >= 0)
        close(gDestinationHold);
    gDestinationHold = -1;
}

void LetTheRegistryGo()
{
    if (gRegistryHold >= 0)
        close(gRegistryHold);
    gRegistryHold = -1;
    LetTheDestinationGo();
}

// A writer waiting for the lock holds the folder open while it tries again and again: a
// process of the run with a descriptor on it. Not this one, nor a copy of it forked to
// start the run, which holds this one's descriptor until it runs the installer.
bool WaitsForTheRegistry()
{
    const std::string folder = HostPath("/Library/Preferences");
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    // Processes come and go meanwhile: every step takes its error instead of throwing.
    for (fs::directory_iterator process("/proc", ec), end; !ec && process != end; process.increment(ec)) {
        const std::string pid = process->path().filename().string();
        std::error_code exeError;
        if (pid.find_first_not_of("0123456789") != std::string::npos ||
            fs::read_symlink(process->path() / "exe", exeError) == self)
            continue;
        std::error_code fdError;
        for (fs::directory_iterator fd(process->path() / "fd", fdError); !fdError && fd != end; fd.increment(fdError)) {
            std::error_code linkError;
            if (fs::read_symlink(fd->path(), linkError) == folder)
                return true;
        }
    }
    return false;
}

// The registry held from before the gated command ends, so that the install then waits in
// its registry step.
bool WaitsInTheRegistryStep()
{
    if (gRegistryHold < 0) {
        // Opens only once the command reads the gate; closing it ends the command.
        const int gate = open(HostPath(std::string(Places::kDisc) + "/gate").c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (gate < 0)
            return false;
        HoldTheRegistry();
        close(gate);
        return false;
    }
    return WaitsForTheRegistry();
}

// The registry let go to the install waiting for it, and taken back once its keys are
// written, while the uninstall log's writer waits for the destination the test holds (the
// install's next step, which never races the test for the registry): let go then, the log
// fails, and the undo of that failure waits for the registry.
int gKeysStep = 0;
ino_t gRegistryBeforeTheKeys = 0;

ino_t RegistryFile()
{
    struct stat st;
    return ::stat(HostPath(Places::kRegistry).c_str(), &st) == 0 ? st.st_ino : 0;
}

bool TheUndoWaitsForTheRegistry()
{
    if (gKeysStep == 0) {
        if (!WaitsInTheRegistryStep())
            return false;
        gRegistryBeforeTheKeys = RegistryFile();
        gDestinationHold = open(HostPath(Dest()).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        flock(gDestinationHold, LOCK_EX);
        close(gRegistryHold);
        gRegistryHold = -1;
        gKeysStep = 1;
        return false;
    }
    if (gKeysStep == 1) {
        const int folder = open(HostPath("/Library/Preferences").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        // Taken at once: the keys were written meanwhile (the file replaced), however short
        // the install held it, or the install has not taken it yet.
        if (flock(folder, LOCK_EX | LOCK_NB) == 0 && RegistryFile() == gRegistryBeforeTheKeys) {
            close(folder);
            return false;
        }
        flock(folder, LOCK_EX);  // next in turn, after the keys
        gRegistryHold = folder;
        LetTheDestinationGo();
        gKeysStep = 2;
        return false;
    }
    return WaitsForTheRegistry();
}

// When the undo was first seen waiting for the registry.
std::chrono::steady_clock::time_point gUndoWaitSeen;

void NoteTheUndoWaits() { gUndoWaitSeen = std::chrono::steady_clock::now(); }

// The undo waited for the registry once, not past its 10 seconds and a grace, and said once
// that the keys stay, as they do.
void ExpectTheKeysWaitedForOnce(const Outcome& o)
{
    const auto waited = std::chrono::steady_clock::now() - gUndoWaitSeen;
    EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(waited).count(), 17000);
    const std::string line = "the keys this install wrote in /Library/Preferences could not be removed.\n";
    size_t times = 0;
    for (size_t at = o.run.errors.find(line); at != std::string::npos; at = o.run.errors.find(line, at + 1))
        ++times;
    EXPECT_EQ(times, 1u);
    EXPECT_TRUE(KeysWritten());
}

// The uninstall log cannot be written (a folder has its name), and a large registry file
// makes the keys take a while to write, so that the undo of that failure finds the registry
// taken back (TheUndoWaitsForTheRegistry).
void TheLogFailsAfterTheKeys()
{
    fs::create_directories(HostPath(Dest("/.uninstallinfos.log")));
    std::string other = "$ROOT$\r\n$MACHINE$\r\n[Other product] #1\r\n";
    for (int i = 0; i < 200000; ++i)
        other += "Value" + std::to_string(i) + ":some data of another product\r\n";
    WriteFile(Places::kRegistry, other);
}

// The script's last step: it holds the run, so that the script never ends it and a signal
// alone does. A sleep, as a wait for a window would give up behind a box.
const char kHold[] = "sleep 600000\n";

// Up to the setup type's Next and the steps given, then the hold.
std::string InstallAndHold(const std::string& steps = "")
{
    return UpToSetupType() + On(kSetupType, {Click(kSetupType, kNext)}) + steps + kHold;
}

const EndCase kEndCases[] = {
    {"NobodyAnswersTheWelcomePage", {}, nullptr,
     {"macsim: nothing answered the window ", "(dialog 10) for 2 seconds", "(none was given); the run ends (status 3)"},
     3, [](const Outcome&) { ExpectNothingInstalled(); }},
    {"NobodyAnswersTheSpaceQuestion", {},
     [] {
         return UpToSetupType() + On(kSetupType, {"room \"/\" 6000", Click(kSetupType, kNext),
                                                  "wait-window \"Wyn installer\" 60"});
     },
     // The framework's own box has no resource id to name.
     {"nothing answered the window \"Wyn installer\" for 2 seconds, and no script is left to answer it "
      "(the script ended)",
      "macsim: the window \"Wyn installer\" said: \"The destination volume has 4.00 KB free, but the installation needs "},
     3, [](const Outcome&) { ExpectNothingInstalled(); }},
    // The welcome page waited for first, however long a loaded machine takes to show it.
    {"AStepFailsOnAPage", {}, [] { return On(kWelcome, {}) + "wait-dialog 17 1\n"; },
     {"macsim: script line 2: no dialog 17 appeared; on screen is the window \"Wyn Sample Setup\" (dialog 10)\n",
      "macsim: the script could not drive the run; the run ends (status 3)\n"},
     3, [](const Outcome&) { ExpectNothingInstalled(); }},
    {"TheScriptEndsBeforeTheLastPage", {},
     [] { return UpToSetupType() + On(kSetupType, {Click(kSetupType, kNext)}); },
     {"(dialog 15) for 2 seconds, and no script is left to answer it (the script ended)"}, 3,
     [](const Outcome&) {
         // The install went through before the last page: it stays whole.
         ExpectInstalled(Dest(), {"MacOnly", "Shared", "FromDisc", "Application"});
         ExpectCleanedUp();
     }},
    {"AStepFailsWhileTheFilesAreCopied", {true, false, true, "", false, "", "Typical", 48 << 20},
     [] {
         return UpToSetupType() + On(kSetupType, {Click(kSetupType, kNext)}) +
                "wait-dialog 16 60\nclick-in \"No such window\" 1 1\n";
     },
     {": no window \"No such window\"; on screen is the window \"Installing\" (dialog 16)\n", "the run ends (status 3)"}, 3,
     [](const Outcome&) {
         // Undone as the user's cancel undoes it.
         ExpectNothingInstalled();
         EXPECT_EQ(ReadFile("/Library/Preferences/WYN.reg").find("E2E Product"), std::string::npos);
     }},
    {"AFolderAnswerThatIsAFile", {},
     [] { return "choose-folder \"" + std::string(kAFile) + "\"\n" + TypicalInstall(); },
     {"macsim: script line 1: /Applications/A file is a file, not a folder\n", "the run ends (status 3)"}, 3,
     [](const Outcome&) { ExpectNothingInstalled(); }},
    {"AFolderAnswerInTheBackslashForm", {}, [] { return std::string("choose-folder \"\\Applications\\X\"\n"); },
     {"line 1: choose-folder takes cancel or a folder's path from the top"}, 3,
     [](const Outcome&) {
         // Refused before the program started its work: not even its temporary folder.
         EXPECT_FALSE(fs::exists(HostPath("/private/tmp/TemporaryItems")));
         ExpectNothingInstalled();
     }},
    // Waiting for the user's answer is not work under way, whichever thread waits.
    {"NobodyAnswersTheCancelQuestion", {true, false, true, "", false, "", "Typical", 48 << 20},
     [] {
         return UpToSetupType() + On(kSetupType, {Click(kSetupType, kNext)}) +
                "wait-dialog 16 60\nclick-in-dialog 16 370 123\nwait-window \"Stop the installation\" 60\n";
     },
     {"nothing answered the window \"Stop the installation\" for 2 seconds",
      "macsim: the window \"Stop the installation\" said: \"Do you really want to stop the installation?\"\n"},
     3,
     [](const Outcome&) {
         ExpectNothingInstalled();
         EXPECT_EQ(ReadFile("/Library/Preferences/WYN.reg").find("E2E Product"), std::string::npos);
     }},
    {"NobodyAnswersTheNextDiscPrompt", {true, true, true, ""},
     [] { return UpToSetupType() + On(kSetupType, {Click(kSetupType, kNext)}) + "wait-dialog 18 60\n"; },
     {"(dialog 18) for 2 seconds, and no script is left to answer it (the script ended)"}, 3,
     [](const Outcome&) { ExpectNothingInstalled(); }},
    {"ACommandLongerThanTheQuietTime", {true, false, true, "", false, "sleep 3"}, TypicalInstall, {}, 0,
     [](const Outcome&) { ExpectInstalled(Dest(), {"MacOnly", "Shared", "FromDisc", "Application"}); }},
    {"ADownloadThatStallsLongerThanTheQuietTime", {true, false, false, "served by the test"},
     [] { return ReadAndAnswer() + TypicalInstall(); }, {}, 0,
     [](const Outcome&) { ExpectInstalled(Dest(), {"MacOnly", "Shared", "FromDisc", "Application"}); }, true},
    // A second signal while the first is served does not cut the undo short.
    {"TermThenIntWhileTheInstallAsksToStop", {true, false, true, "", false, "", "Typical", 48 << 20},
     [] {
         return InstallAndHold("wait-dialog 16 60\nclick-in-dialog 16 370 123\nread-text \"Stop the installation\" 60\n");
     },
     {"macsim: stopped by SIGTERM"}, 1,
     [](const Outcome&) {
         ExpectNothingInstalled();
         EXPECT_EQ(ReadFile("/Library/Preferences/WYN.reg").find("E2E Product"), std::string::npos);
     },
     false, {CancelAsked, {SIGTERM, SIGINT}}},
    // The install command is stopped with the run, and the stop is the run's cancel, never
    // the command's failure, whether the signal came to the program alone or, as Ctrl-C in a
    // terminal sends it, to its whole process group.
    {"TermDuringTheInstallCommand", {true, false, true, "", false, kSlowCommand}, [] { return InstallAndHold(); },
     {"Wyn installer: stopped by SIGTERM: the install was cancelled, and nothing of it is installed\n"}, 1,
     [](const Outcome&) {
         ExpectNothingInstalled();
         ExpectCommandStopped();
         EXPECT_FALSE(KeysWritten());
     },
     false, {CommandRuns, {SIGTERM}}},
    {"CtrlCDuringTheInstallCommand", {true, false, true, "", false, kSlowCommand}, [] { return InstallAndHold(); },
     {"Wyn installer: stopped by SIGINT: the install was cancelled, and nothing of it is installed\n"}, 1,
     [](const Outcome& o) {
         EXPECT_EQ(o.run.errors.find("failed"), std::string::npos);
         ExpectNothingInstalled();
         ExpectCommandStopped();
         EXPECT_FALSE(KeysWritten());
     },
     false, {CommandRuns, {SIGINT}, false, true}},
    // Killed outright, the program can pass nothing on: the command's group, which the kill
    // of the program's group does not reach, ends with it all the same.
    {"KillDuringTheInstallCommand", {true, false, true, "", false, "touch \"<INSTALLSRC>/command.started\"; sleep 300"},
     [] { return InstallAndHold(); }, {}, -1, [](const Outcome&) {}, false, {CommandRuns, {SIGKILL}, false, true}},
    // However the command runs on, its whole session ends with the run: a job in a group of
    // its own, one that ignores the stop (sh's jobs in the background ignore SIGINT), a
    // command that ignores SIGTERM itself, and whatever is left when the run is killed. What
    // ignores the stop is killed after a short grace, before the run says that nothing is
    // installed: nothing of the command writes after that.
    {"TermDuringAJobOfTheInstallCommand", {true, false, true, "", false, kCommandWithAJob},
     [] { return InstallAndHold(); },
     {"Wyn installer: stopped by SIGTERM: the install was cancelled, and nothing of it is installed\n"}, 1,
     [](const Outcome&) {
         ExpectNothingInstalled();
         ExpectCommandStopped();
         EXPECT_FALSE(CommandProcessRuns());
     },
     false, {CommandRuns, {SIGTERM}}},
    {"CtrlCDuringAJobThatIgnoresIt",
     {true, false, true, "", false,
      "sh -c 'sleep 30 > /dev/null 2>&1 & touch \"$1/command.started\"; sleep 6; touch \"$1/command.ended\"' sh "
      "\"<INSTALLSRC>\""},
     [] { return InstallAndHold(); },
     {"Wyn installer: stopped by SIGINT: the install was cancelled, and nothing of it is installed\n"}, 1,
     [](const Outcome&) {
         ExpectNothingInstalled();
         ExpectCommandStopped();
         EXPECT_FALSE(CommandProcessRuns());
     },
     false, {CommandRuns, {SIGINT}, false, true}},
    {"TermToAnInstallCommandThatIgnoresIt",
     {true, false, true, "", false,
      "exec sh -c 'trap \"\" TERM; touch \"$1/command.started\"; while :; do sleep 1; done' sh \"<INSTALLSRC>\""},
     [] { return InstallAndHold(); },
     {"Wyn installer: stopped by SIGTERM: the install was cancelled, and nothing of it is installed\n"}, 1,
     [](const Outcome&) {
         ExpectNothingInstalled();
         EXPECT_FALSE(CommandProcessRuns());
     },
     false, {CommandRuns, {SIGTERM}}},
    // The command the installer started is ended even when it left the session, and even
    // when only its main thread ended, others running on: the run is not held until it ends.
    {"TermToAnInstallCommandThatLeftItsSession",
     {true, false, true, "", false,
      "exec setsid sh -c 'touch \"$1/command.started\"; exec sleep 40' sh \"<INSTALLSRC>\""},
     [] { return InstallAndHold(); },
     {"Wyn installer: stopped by SIGTERM: the install was cancelled, and nothing of it is installed\n"}, 1,
     [](const Outcome&) {
         ExpectNothingInstalled();
         EXPECT_FALSE(CommandProcessRuns());
     },
     false, {CommandRuns, {SIGTERM}}, nullptr, 15},
    {"TermToAnInstallCommandWhoseMainThreadEnded",
     {true, false, true, "", false, "'" WYN_MAIN_THREAD_ENDS "' \"<INSTALLSRC>/command.started\""},
     [] { return InstallAndHold(); },
     {"Wyn installer: stopped by SIGTERM: the install was cancelled, and nothing of it is installed\n"}, 1,
     [](const Outcome&) {
         ExpectNothingInstalled();
         EXPECT_FALSE(CommandProcessRuns());
     },
     false, {CommandRuns, {SIGTERM}}, nullptr, 15},
    {"NothingOfTheCommandWritesAfterTheCancel",
     {true, false, true, "", false,
      "sh -c 'trap \"\" TERM; touch \"$2/command.started\"; sleep 6; mkdir -p \"$1\"; touch \"$1/late.txt\"' sh "
      "\"<INSTALLDST>\" \"<INSTALLSRC>\" & sleep 30"},
     [] { return InstallAndHold(); },
     {"Wyn installer: stopped by SIGTERM: the install was cancelled, and nothing of it is installed\n"}, 1,
     [](const Outcome&) {
         // The run's standard output waited for the writer, had it lived.
         ExpectNothingInstalled();
         EXPECT_FALSE(fs::exists(HostPath(Dest("/late.txt"))));
         EXPECT_FALSE(CommandProcessRuns());
     },
     false, {CommandRuns, {SIGTERM}}},
    {"KillDuringAJobOfTheInstallCommand",
     {true, false, true, "", false, "sleep 300 >& /dev/null & touch \"<INSTALLSRC>/command.started\"; sleep 300"},
     [] { return InstallAndHold(); }, {}, -1, [](const Outcome&) { EXPECT_FALSE(CommandProcessRuns()); }, false,
     {CommandRuns, {SIGKILL}, false, true}},
    // Killed by its name (killall -9 Setup), which the guard does not answer to.
    {"KillByNameDuringAJobOfTheInstallCommand",
     {true, false, true, "", false, "sleep 300 >& /dev/null & touch \"<INSTALLSRC>/command.started\"; sleep 300"},
     [] { return InstallAndHold(); }, {}, -1, [](const Outcome&) { EXPECT_FALSE(CommandProcessRuns()); }, false,
     {CommandRuns, {}, false, false, KillTheRunsProgramsByName}},
    // A script that gives up while the command runs ends the run then, not when the command
    // would have ended.
    {"AStepFailsDuringTheInstallCommand",
     {true, false, true, "", false,
      "touch \"<INSTALLSRC>/command.started\"; sleep 20; touch \"<INSTALLSRC>/command.ended\""},
     [] { return InstallAndHold("wait-dialog 16 1\n"); },
     {"no dialog 16 appeared", "the script could not drive the run; the run ends (status 3)\n"}, 3,
     [](const Outcome&) {
         ExpectNothingInstalled();
         ExpectCommandStopped();
         EXPECT_FALSE(CommandProcessRuns());
     }},
    // Another program holds the registry as the install comes to write its keys: a stop
    // meanwhile is served at once, as a cancel, though the registry stays held.
    {"TermWhileTheRegistryIsHeld", {true, false, true, "", false, kGatedCommand}, [] { return InstallAndHold(); },
     {"Wyn installer: stopped by SIGTERM: the install was cancelled, and nothing of it is installed\n"}, 1,
     [](const Outcome&) {
         ExpectNothingInstalled();
         EXPECT_FALSE(KeysWritten());
     },
     false, {WaitsInTheRegistryStep, {SIGTERM}}},
    // So is one while the installer waits at its start to store its settings.
    {"TermWhileTheSettingsAreHeldAtTheStart", {}, TypicalInstall,
     {"Wyn installer: stopped by SIGTERM: the install was cancelled, and nothing of it is installed\n"}, 1,
     [](const Outcome&) { ExpectNothingInstalled(); }, false, {WaitsForTheRegistry, {SIGTERM}}, HoldTheRegistry, 8},
    // Held past the wait at the start, the settings are waited for once, and the box says
    // what holds them.
    {"TheSettingsHeldAtTheStart", {}, [] { return ReadAndAnswer() + kHold; }, {}, 2,
     [](const Outcome& o) {
         ASSERT_EQ(TextsRead(o.run).size(), 1u);
         EXPECT_EQ(TextsRead(o.run)[0], "The installer's settings are in use by another program, so nothing was "
                                        "installed. Please try again when it has finished.");
         ExpectNothingInstalled();
     },
     false, {}, HoldTheRegistry, 25},
    // The log fails after the keys, and the undo cannot take them back from the registry
    // another program holds past the wait, stop or no stop: the undo waits once, and the
    // installer says, in its box and its last line, that they stay.
    {"TermWhileTheUndoWaitsForTheRegistry", {true, false, true, "", false, kGatedCommand},
     [] { return InstallAndHold(); },
     {"Wyn installer: The uninstall log could not be written. Nothing of it is installed but its registry keys, "
      "which could not be removed.\n",
      "Wyn installer: stopped by SIGTERM: the install failed, and nothing of it is installed but its keys, which "
      "could not be removed\n"},
     2,
     [](const Outcome& o) {
         EXPECT_EQ(wyntest::ListTree(HostPath(Dest())), ".uninstallinfos.log/\n");
         ExpectTheKeysWaitedForOnce(o);
         ExpectCleanedUp();
     },
     false, {TheUndoWaitsForTheRegistry, {SIGTERM}, false, false, NoteTheUndoWaits}, TheLogFailsAfterTheKeys},
    // The undo waits for the registry through the stop, as long as it would without it: let
    // go 300 ms later, the keys go too.
    {"TheUndoWaitsForTheRegistryThroughATerm", {true, false, true, "", false, kGatedCommand},
     [] { return InstallAndHold(); },
     {"Wyn installer: The uninstall log could not be written. Nothing was installed.\n",
      "Wyn installer: stopped by SIGTERM: the install failed, and nothing of it is installed\n"},
     2,
     [](const Outcome&) {
         EXPECT_EQ(wyntest::ListTree(HostPath(Dest())), ".uninstallinfos.log/\n");
         EXPECT_FALSE(KeysWritten());
         ExpectCleanedUp();
     },
     false,
     {TheUndoWaitsForTheRegistry, {SIGTERM}, false, false,
      [] {
          std::this_thread::sleep_for(std::chrono::milliseconds(300));
          LetTheRegistryGo();
      }},
     TheLogFailsAfterTheKeys},
    {"IntOnTheCompletionPage", {}, [] { return InstallAndHold(); },
     {"macsim: stopped by SIGINT", "Wyn installer: stopped by SIGINT: the install could no longer be cancelled"}, 0,
     [](const Outcome&) {
         ExpectInstalled(Dest(), {"MacOnly", "Shared", "FromDisc", "Application"});
         EXPECT_TRUE(ReadUninstallLog(Dest()).present);
         ExpectCleanedUp();
     },
     false, {KeysWritten, {SIGINT}}},
    {"HupToTheProgramOfATwoDiscProduct", {true, true, true, ""}, [] { return InstallAndHold(); },
     // The copy may end before its watch has said the signal: its own line names it.
     {"Wyn installer: stopped by SIGHUP: the install was cancelled, and nothing of it is installed\n"}, 1,
     [](const Outcome&) { ExpectNothingInstalled(); }, false,
     {CopyingBegun, {SIGHUP}}},
    // Taken at the first moment it may be: nothing is there to cancel yet.
    {"TermBeforeTheProgramStarts", {}, TypicalInstall,
     {"macsim: stopped by SIGTERM", "Wyn installer: stopped by SIGTERM: the install was cancelled, and nothing of it is installed\n"}, 1,
     [](const Outcome&) { ExpectNothingMade(); }, false, {AtOnce, {SIGTERM}, true}},
    // Answered as its OK would be: the start fails as it does then, and says why.
    {"TermOnTheFatalAlert", {}, [] { return std::string("read-text \"Fatal\" 60\n") + kHold; },
     {"macsim: stopped by SIGTERM", "Wyn installer: the resource files of the language cannot be used",
      StoppedAfterAFailure("SIGTERM")},
     2,
     [](const Outcome&) {
         ExpectNothingInstalled();
         // The framework's folder beside the bundle goes with the failed start.
         EXPECT_FALSE(fs::exists(HostPath(std::string(Places::kDisc) + "/Temp")));
     },
     false, {FatalAlertUp, {SIGTERM}},
     [] { fs::remove(HostPath(std::string(Places::kData) + "/Languages/English/Setup.erm")); }},
    // A stop while a box reports a failure: the failure came first and stands, and the
    // installer says what became of the install.
    {"TermOnTheDiskFullBox", {},
     [] {
         return UpToSetupType() + On(kSetupType, {"room \"/\" 6000", Click(kSetupType, kNext),
                                                  "wait-window \"Wyn installer\" 60", "key Return",
                                                  "wait-gone \"Wyn installer\" 60", "read-text \"Wyn installer\" 60"}) +
                kHold;
     },
     {StoppedAfterAFailure("SIGTERM")}, 2,
     [](const Outcome&) {
         ExpectNothingInstalled();
         EXPECT_FALSE(KeysWritten());
     },
     false, {BoxSays("is full. The installation needs"), {SIGTERM}}},
    {"IntOnTheCommandFailedBox", {true, false, true, "", false, "exit 3"},
     [] { return InstallAndHold("read-text \"Wyn installer\" 60\n"); }, {StoppedAfterAFailure("SIGINT")}, 2,
     [](const Outcome&) {
         ExpectNothingInstalled();
         EXPECT_FALSE(KeysWritten());
     },
     false, {BoxSays("The install command failed (status 3)."), {SIGINT}}},
    {"HupOnTheDamagedArchiveBox", {}, [] { return std::string("read-text \"Wyn installer\" 60\n") + kHold; },
     {StoppedAfterAFailure("SIGHUP")}, 2, [](const Outcome&) { ExpectNothingInstalled(); }, false,
     {BoxSays("Can't open an archive file."), {SIGHUP}}, [] { WriteFile(Archive(), Damaged(ReadFile(Archive()))); }},
    // The relaunch stops, and its partial copy goes.
    {"TermWhileATwoDiscProgramCopiesItself", {true, true, true, "", false, "", "Typical", 48 << 20, false, 128 << 20},
     [] { return InstallAndHold(); }, {"macsim: stopped by SIGTERM"}, 1,
     [](const Outcome& o) {
         ExpectNothingInstalled();
         for (const auto& fields : o.run.journal)
             EXPECT_NE(fields.at(0), "launch");
     },
     false, {RelaunchCopying, {SIGTERM}}},
    // Passed on to the copy, which takes it once its handlers are in place.
    {"IntAsTheTwoDiscCopyIsLaunched", {true, true, true, ""}, [] { return InstallAndHold(); },
     {"macsim: stopped by SIGINT"}, 1, [](const Outcome&) { ExpectNothingInstalled(); }, false,
     {CopyLaunched, {SIGINT}}},
    // The script's sleep is cut short: the run ends long before it would have ended.
    {"TermWhileTheScriptSleeps", {},
     [] { return "read-text \"" + std::string(kWelcomeTitle) + "\" 60\nsleep 600000\n"; },
     {"macsim: stopped by SIGTERM"}, 1,
     [](const Outcome&) {
         ExpectNothingInstalled();
         ExpectCleanedUp();
     },
     false, {WelcomeRead, {SIGTERM}}},
    // Only the script could answer the failure's box: its wait for the last page gives up at
    // once, saying what the box says.
    {"AWaitBehindTheCommandFailedBox", {true, false, true, "", false, "exit 3"},
     [] { return UpToSetupType() + On(kSetupType, {Click(kSetupType, kNext)}) + "wait-dialog 15 60\n"; },
     {": no dialog 15 can appear before the box in front is answered; on screen is the window \"Wyn installer\", "
      "which says: \"The install command failed (status 3).",
      "macsim: the script could not drive the run; the run ends (status 3)\n"},
     3,
     [](const Outcome&) {
         ExpectNothingInstalled();
         EXPECT_FALSE(KeysWritten());
     }},
    // A failed step says what is on screen instead of what it waited for.
    {"AStepFailsUnderTheSpaceQuestion", {},
     [] {
         return UpToSetupType() + On(kSetupType, {"room \"/\" 6000", Click(kSetupType, kNext),
                                                  "wait-window \"Wyn installer\" 60", "wait-dialog 15 0"});
     },
     {"script line ", ": no dialog 15 appeared; on screen is the window \"Wyn installer\", which says: \"The "
      "destination volume has 4.00 KB free, but the installation needs "},
     3, [](const Outcome&) { ExpectNothingInstalled(); }},
};

void PrintTo(const EndCase& c, std::ostream* out) { *out << c.name; }

class RunEnds : public ::testing::TestWithParam<EndCase> {};

TEST_P(RunEnds, SayingWhy)
{
    const EndCase& c = GetParam();
    wyntest::DownloadTestServer server;
    Outcome o;
    ASSERT_TRUE(LayServedDisc(c.shape, c.stalledDownload, server, o));
    if (c.arrange)
        c.arrange();
    WriteFile(kAFile, "not a folder");
    std::map<std::string, std::string> settings{{"MACSIM_QUIET_SECONDS", std::to_string(kQuietSeconds)}};
    if (!c.script)
        settings["MACSIM_SCRIPT"] = "";
    o.run = RunInstaller(c.script ? c.script() : "", "", c.seconds, Places::kProgram, RootNamed::Absolute, settings,
                         c.stop);
    LetTheRegistryGo();
    gKeysStep = 0;
    ASSERT_TRUE(o.run.finished) << "the run did not end within " << c.seconds << " seconds\n" << o.run.errors;
    EXPECT_EQ(o.run.status, c.status) << o.run.errors;
    EXPECT_FALSE(o.run.outlived) << "a program of the run ran on after the one its caller started";
    for (const std::string& said : c.says)
        EXPECT_NE(o.run.errors.find(said), std::string::npos) << said << "\n---\n" << o.run.errors;
    if (c.says.empty()) {
        EXPECT_EQ(o.run.errors.find("macsim:"), std::string::npos) << o.run.errors;
    }
    SCOPED_TRACE("the run's standard error:\n" + o.run.errors);
    c.check(o);
}

INSTANTIATE_TEST_SUITE_P(EndToEnd, RunEnds, ::testing::ValuesIn(kEndCases),
                         [](const ::testing::TestParamInfo<EndCase>& info) { return std::string(info.param.name); });

// The X server of the run's display goes away, while the welcome page is up or while the
// install command runs: the run cannot go on, which is a failure, not the user's cancel; it
// ends the program's way (the command with it), says so and what became of the install, and
// leaves no temporary folder behind.
TEST(EndToEnd, ALostDisplayEndsTheRunAsAFailure)
{
    const struct {
        const char* moment;
        ProductShape shape;
        std::function<std::string()> script;
        std::function<bool()> when;
    } cases[] = {
        {"the welcome page", {}, [] { return "read-text \"" + std::string(kWelcomeTitle) + "\" 60\n"; }, WelcomeRead},
        {"the install command",
         {true, false, true, "", false, "touch \"<INSTALLSRC>/command.started\"; sleep 300; touch \"<INSTALLSRC>/command.ended\""},
         [] { return InstallAndHold(); }, CommandRuns},
        // Killed after a short grace, long before the run would be cut short for not ending.
        {"an install command that ignores SIGTERM",
         {true, false, true, "", false,
          "exec sh -c 'trap \"\" TERM; touch \"$1/command.started\"; while :; do sleep 1; done' sh \"<INSTALLSRC>\""},
         [] { return InstallAndHold(); }, CommandRuns},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.moment);
        for (const auto& entry : fs::directory_iterator(wyntest::Root()))
            fs::remove_all(entry.path());
        macsimtest::PrivateXServer x;
        if (x.Name().empty())
            GTEST_SKIP() << "no X server could be started";
        std::string archive, error;
        ASSERT_TRUE(LayProductDisc(c.shape, archive, error)) << error;
        const ProgramRun run = RunInstaller(c.script(), "", 60, Places::kProgram, RootNamed::Absolute,
                                           {{"MACSIM_DISPLAY", "x11"}, {"DISPLAY", x.Name()}},
                                           {c.when, {}, false, false, [&x] { x.Kill(); }});
        ASSERT_TRUE(run.finished) << run.errors;
        EXPECT_EQ(run.status, 2) << run.errors;
        const std::string lost = "the X server of the display \"" + x.Name() + "\" went away";
        for (const std::string& said :
             {"macsim: " + lost + "\n",
              "Wyn installer: " + lost + ": the install failed, and nothing of it is installed\n"})
            EXPECT_NE(run.errors.find(said), std::string::npos) << said << "\n---\n" << run.errors;
        ExpectNothingInstalled();
        ExpectCommandStopped();
        EXPECT_FALSE(KeysWritten());
        EXPECT_FALSE(fs::exists(HostPath(std::string(Places::kDisc) + "/Temp")));
    }
}

}  // namespace
