// The whole install sequence in this process, over a small product laid in the installer's
// data folder and the sample product's own dialogs: the pages answered as a user would,
// the installing and download dialogs run for real, and the status the run ends with.
#include "PageTestSupport.h"

#include "DownloadTestServer.h"
#include "InstallTestSupport.h"
#include "InstallerGlobals.h"
#include "LoginItems.h"
#include "ProductWriter.h"
#include "RegBaseFile.h"
#include "WYNDialogInstall.h"
#include "WYNDialogInstalling.h"
#include "WYNDialogSetupComplete.h"
#include "WizardPages.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <map>
#include <sys/file.h>
#include <unistd.h>
#include <utility>

using wyntest::HostPath;
using wyntest::ReadFile;
using wyntest::WriteFile;

namespace {

using namespace pagetest;
using Welcome = Driven<WYNDialogInstall>;
using Complete = Driven<WYNDialogSetupComplete>;

const std::string kData = "/Installer/Setup.app/Contents/Resources/Setup files";

// The run's pages: the welcome and completion pages are clicked through; any other page
// answers as `answers` says (Next when not listed).
class AnsweredInstall : public WYNInstallApp {
public:
    using WYNInstallApp::WYNInstallApp;

    int RunPage(int step) override
    {
        pages.push_back(step);
        // Each page stands in for the destination page, whose write test makes the folder.
        TestDestination(strDestination);
        if (answers.count(step))
            return answers[step];
        if (step == kStepWelcome) {
            Welcome page;
            page.script = {ClickOn<Welcome>(1101)};
            return page.DoModal(0, 0);
        }
        if (step == kStepComplete) {
            Complete page;
            page.script = {ClickOn<Complete>(1100)};  // Finish, the boxes as they come
            return page.DoModal(0, 0);
        }
        return kPageNext;
    }

    // The Cancel button, once the worker has written something.
    struct CancelledInstalling : WYNDialogInstalling {
        using WYNDialogInstalling::WYNDialogInstalling;
        int OnModalDialogIdle() override
        {
            if (!asked && BytesCopied() > 0) {
                asked = true;
                Notify(eMsgCommand, 1102, nullptr);
            }
            return WYNDialogInstalling::OnModalDialogIdle();
        }
        bool asked = false;
    };
    // atWorkerEnd, the moment the worker is done, before the dialog sees it.
    struct WatchedInstalling : WYNDialogInstalling {
        explicit WatchedInstalling(AnsweredInstall& app) : WYNDialogInstalling(nullptr), app(app) {}
        int OnModalDialogIdle() override
        {
            if (app.atWorkerEnd && app.bInstallDone.load())
                std::exchange(app.atWorkerEnd, nullptr)();
            return WYNDialogInstalling::OnModalDialogIdle();
        }
        AnsweredInstall& app;
    };
    int RunInstalling() override
    {
        if (atWorkerEnd) {
            WatchedInstalling dialog(*this);
            return dialog.DoModal(int(0x80000000), 0);
        }
        if (!cancelInstall)
            return WYNInstallApp::RunInstalling();
        CancelledInstalling dialog(nullptr);
        return dialog.DoModal(int(0x80000000), 0);
    }

    std::map<int, int> answers;
    std::vector<int> pages;
    bool cancelInstall = false;
    std::function<void()> atWorkerEnd;
};

struct SequenceRun : ::testing::Test {
    std::unique_ptr<AnsweredInstall> install;
    std::string products;

    void SetUp() override
    {
        const char* base = SampleBundle();
        InstallControlFactory();
        wyntest::RecordMessages();
        macsim::TestApi::MouseMove(Point{0, 0});
        macsim::TestApi::DispatchPending();
        // The registry lives in Application Support when there is one, as on every system.
        std::filesystem::create_directories(HostPath("/Library/Application Support"));
        std::remove(HostPath(InstallerTest::RegistryFile()).c_str());
        strAppName = "Setup";
        strModuleName = "Setup";
        strInstallerPath = "/Installer";
        strInstallerPathSpecial = "/Installer";
        strInstallSrc = "/Installer";
        strAppFolderPath = kData.c_str();
        bLoadedFromTemp = 0;
        install = std::make_unique<AnsweredInstall>(base);
        install->nLanguage = kLangEnglish;
        install->nScreenWidth = 1024;
        install->nScreenHeight = 768;
    }
    void TearDown() override
    {
        install.reset();
        wyntest::EndTheProcessRun();
        SetInstallMessageBox(nullptr);
        for (WYNString* global : {&strAppName, &strModuleName, &strInstallerPath, &strInstallerPathSpecial,
                                  &strInstallSrc, &strAppFolderPath})
            global->Empty();
        macsim::SetOwnExecutablePath("");
        macsim::SetExitHandler(nullptr);
    }

    // The product's archive as wynpack builds it from the description's lines after the
    // product line; answers the archive's bytes and lays it in the data folder unless told.
    // `setupName` renames the setup types after parsing, for a name wynpack refuses to write.
    std::string LayProduct(const std::string& lines, bool inDataFolder = true, const std::string& setupName = "")
    {
        wynpack::ProductDescription d;
        wynpack::ProductFiles product;
        std::string error;
        EXPECT_TRUE(wynpack::ParseProductDescription(
            "product base=archive name=\"Demo Product\" exe=Demo version=1.0 folder=Demo\n" + lines,
            HostPath("/Payload"), d, error))
            << error;
        for (auto& type : d.setupTypes)
            type.name = setupName.empty() ? type.name : setupName;
        EXPECT_TRUE(wynpack::BuildProduct(d, product, error)) << error;
        if (inDataFolder)
            WriteFile(kData + "/archive.zwyn", product["archive.zwyn"]);
        return product["archive.zwyn"];
    }

    std::vector<std::string> Messages() const { return wyntest::ShownMessages(); }
};

// Pages the run asks for: the welcome page alone before the install.
const char kOnlyWelcome[] = "option 22 no\noption 9 no\noption 19 no\n";

TEST_F(SequenceRun, InstallsAndCompletesWithTheUsersChoices)
{
    WriteFile("/Payload/App/readme.txt", "readme\n");
    char support[1040] = "";
    ASSERT_TRUE(GetAPath(MacFourCC("asup"), sizeof support, support));
    WriteFile(std::string(support) + "/Demo.ini", "settings of an earlier run");
    WriteFile("/Payload/command.txt", "echo ran > \"<INSTALLSRC>/command-ran.txt\"");
    LayProduct(std::string(kOnlyWelcome) +
               "option 8 yes\n"
               "option 35 file=command.txt\n"
               "folder App payload=App dest=App\n"
               "group Main folders=0\n"
               "setup Typical groups=0\n");

    EXPECT_EQ(install->RunInstallSequence(), kExitSuccess) << testing::PrintToString(Messages());
    EXPECT_EQ(install->pages, (std::vector<int>{kStepWelcome, kStepComplete}));
    EXPECT_EQ(ReadFile("/Applications/Demo/App/readme.txt"), "readme\n");
    EXPECT_EQ(ReadFile("/Installer/command-ran.txt"), "ran\n");
    EXPECT_TRUE(Messages().empty()) << testing::PrintToString(Messages());
    // The login box comes ticked: Finish kept it, so the application starts at login.
    std::vector<macsim::LoginItem> items;
    ASSERT_TRUE(macsim::ReadLoginItems(kCFPreferencesCurrentUser, items));
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].path, "/Applications/Demo/Demo.app");
    // The settings of an earlier run go once the install went through.
    EXPECT_FALSE(std::filesystem::exists(HostPath(std::string(support) + "/Demo.ini")));
    install->BeforeQuit();
    EXPECT_NE(ReadFile("/Applications/Demo/.uninstallinfos.log").find("App/readme.txt"), std::string::npos);
}

TEST_F(SequenceRun, EndsWithoutInstallingOnACancelOrAFailureBeforeTheCopy)
{
    WriteFile("/Payload/App/readme.txt", "readme\n");
    char support[1040] = "";
    ASSERT_TRUE(GetAPath(MacFourCC("asup"), sizeof support, support));
    const struct {
        const char* what;
        std::string options;
        const char* setup;  // the product's one setup type
        std::map<int, int> answers;
        int status;
        const char* message;  // part of the one message shown; empty: none
        bool existed = false;  // the destination was there, empty, before the run
        bool held = false;  // another run, into another folder, holds the install lock
    } cases[] = {
        {"Cancel confirmed on a page", "", "Typical", {{kStepLicence, kPageCancel}}, kExitCancelled, ""},
        {"a licence page this build cannot show", "", "Typical", {{kStepLicence, kPageMissing}}, kExitFailed,
         "cannot show the licence agreement page"},
        {"a user information page it cannot show", "option 22 no\n", "Typical", {{kStepUserInfo, kPageMissing}},
         kExitFailed, "cannot show the user information page"},
        {"a setup type the product lacks", "option 22 no\noption 9 no\n", "Other", {{kStepSetupType, kPageNext}},
         kExitFailed, "setup type chosen is not part of this product"},
        {"a failing shell command", std::string(kOnlyWelcome) + "option 35 file=fail.txt\n", "Typical", {}, kExitFailed,
         "The install command failed (status 3)."},
        {"a page that ended the run for its failure", "", "Typical", {{kStepSetupType, kPageFailed}}, kExitFailed,
         ""},
        // Without a destination page, the install step itself finds the lock taken.
        {"another run installing elsewhere", std::string(kOnlyWelcome) + "option 35 file=fail.txt\n", "Typical", {},
         kExitFailed, "Another installation is under way.", false, true},
        {"a failing shell command in the user's own folder", std::string(kOnlyWelcome) + "option 35 file=fail.txt\n",
         "Typical", {}, kExitFailed, "The install command failed (status 3).", true},
    };
    WriteFile("/Payload/fail.txt", "exit 3");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        wyntest::ShownMessages().clear();
        if (c.existed)
            std::filesystem::create_directories(HostPath("/Applications/Demo"));
        WriteFile(std::string(support) + "/Demo.ini", "settings");
        LayProduct(c.options + "folder App payload=App dest=App\ngroup Main folders=0\nsetup Typical groups=0\n",
                   true, c.setup);
        install.reset();  // one application object at a time
        install = std::make_unique<AnsweredInstall>(SampleBundle());
        install->nLanguage = kLangEnglish;
        install->answers = c.answers;
        InstallLock otherRun;
        ASSERT_TRUE(!c.held || otherRun.Take());
        EXPECT_EQ(install->RunInstallSequence(), c.status);
        const auto messages = Messages();
        ASSERT_EQ(messages.size(), *c.message ? 1u : 0u) << testing::PrintToString(messages);
        if (*c.message) {
            EXPECT_NE(messages[0].find(c.message), std::string::npos) << messages[0];
        }
        EXPECT_EQ(Tree(HostPath("/Applications")), c.existed ? "Demo/\n" : "");
        EXPECT_EQ(std::count(install->pages.begin(), install->pages.end(), kStepComplete), 0);
        EXPECT_EQ(ReadFile(std::string(support) + "/Demo.ini"), "settings");
    }
}

TEST_F(SequenceRun, CancelInTheInstallingDialogLeavesNothing)
{
    // Enough bytes that the cancel, asked on the main thread once the first bytes show, comes
    // while files are still being written, however fast the extraction.
    for (int f = 0; f < 20; ++f)
        for (int i = 0; i < 50; ++i)
            WriteFile("/Payload/App/F" + std::to_string(f) + "/" + std::to_string(i) + ".txt",
                      std::string(100000 + i, char('a' + f)));
    LayProduct(std::string(kOnlyWelcome) +
               "folder App payload=App dest=App\ngroup Main folders=0\nsetup Typical groups=0\n");
    install->cancelInstall = true;

    EXPECT_EQ(install->RunInstallSequence(), kExitCancelled);
    EXPECT_EQ(install->nInstallError.load(), kInstallCancelled);
    EXPECT_TRUE(Messages().empty()) << testing::PrintToString(Messages());
    EXPECT_EQ(install->pages, std::vector<int>{kStepWelcome});  // no completion page
    EXPECT_EQ(Tree(HostPath("/Applications")), "");
    install->BeforeQuit();
    EXPECT_FALSE(std::filesystem::exists(HostPath("/Applications/Demo/.uninstallinfos.log")));
}

TEST_F(SequenceRun, AFailingWorkerIsShownAndEndsTheRunAsAFailure)
{
    WriteFile("/Payload/App/readme.txt", "readme\n");
    LayProduct(std::string(kOnlyWelcome) +
               "folder App payload=App dest=App\ngroup Main folders=0\nsetup Typical groups=0\n");
    // Something in the way of the folder the archive unpacks into.
    WriteFile("/Applications/Demo/App", "a file");

    EXPECT_EQ(install->RunInstallSequence(), kExitFailed);
    const auto messages = Messages();
    ASSERT_EQ(messages.size(), 1u) << testing::PrintToString(messages);
    EXPECT_EQ(messages[0], "The folder \"App\" could not be extracted from the archive.");
    EXPECT_EQ(install->pages, std::vector<int>{kStepWelcome});
}

// The uninstall log fails after the keys were written, and another program may take the
// registry as the undo begins: the undo runs once, so the registry is waited for once, and
// the box and the lines say what became of the keys as they are at the end.
TEST_F(SequenceRun, AFailureAfterTheKeysIsUndoneOnceAndSaysWhatBecameOfThem)
{
    WriteFile("/Payload/App/readme.txt", "readme\n");
    WriteFile("/Payload/registry.txt", "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Demo]\n\"Owner\" 1 \"<USERNAME>\"\n[ENDREGBASE]\n");
    const struct {
        const char* what;
        bool held;
        const char* box;
        bool moved = false;  // the folder of a file it replaced is moved and a link put in its place
    } cases[] = {
        {"the registry free", false, "The uninstall log could not be written. Nothing was installed."},
        {"the registry held past the wait", true,
         "The uninstall log could not be written. Nothing of it is installed but its registry keys, which could "
         "not be removed."},
        {"a replaced file's folder moved", false,
         "The uninstall log could not be written. Nothing was installed. Some of the files it replaced could not be "
         "put back: the next installation puts them back.",
         true},
    };
    const std::string registry = InstallerTest::RegistryFile();
    const std::string registryFolder = HostPath(registry.substr(0, registry.rfind('/')));
    struct ShortWait {
        ShortWait() { RegBaseFile::SetLockWaitMs(50); }
        ~ShortWait() { RegBaseFile::SetLockWaitMs(10000); }
    } shortWait;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        wyntest::ShownMessages().clear();
        std::filesystem::remove_all(HostPath("/Applications"));
        std::remove(HostPath(registry).c_str());
        std::filesystem::create_directories(HostPath("/Applications/Demo/.uninstallinfos.log"));
        LayProduct(std::string(kOnlyWelcome) +
                   "registry registry.txt\nfolder App payload=App dest=App\ngroup Main folders=0\n"
                   "setup Typical groups=0\n");
        install.reset();
        install = std::make_unique<AnsweredInstall>(SampleBundle());
        install->nLanguage = kLangEnglish;
        int hold = -1;
        if (c.moved) {
            WriteFile("/Applications/Demo/App/readme.txt", "earlier\n");
            install->atWorkerEnd = [&] {
                std::filesystem::rename(HostPath("/Applications/Demo/App"), HostPath("/Applications/Moved"));
                std::filesystem::create_directory_symlink(HostPath("/Applications/Moved"),
                                                          HostPath("/Applications/Demo/App"));
            };
        }
        if (c.held) {
            install->atWorkerEnd = [&] {
                hold = open(registryFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
                EXPECT_EQ(flock(hold, LOCK_EX | LOCK_NB), 0);
            };
        }
        testing::internal::CaptureStderr();
        const int status = install->RunInstallSequence();
        const std::string said = testing::internal::GetCapturedStderr();
        if (hold >= 0)
            close(hold);
        EXPECT_EQ(status, kExitFailed);
        size_t lines = 0;
        for (size_t at = said.find("keys this install wrote"); at != std::string::npos;
             at = said.find("keys this install wrote", at + 1))
            ++lines;
        EXPECT_EQ(lines, c.held ? 1u : 0u) << said;
        EXPECT_EQ(Messages(), std::vector<std::string>{c.box});
        EXPECT_EQ(ReadFile(registry).find("Owner:") != std::string::npos, c.held);
        if (!c.moved) {
            EXPECT_EQ(Tree(HostPath("/Applications/Demo")), ".uninstallinfos.log/\n");
        } else {
            const std::string undoLine = "replaced in /Applications/Demo could not be put back.";
            ASSERT_NE(said.find(undoLine), std::string::npos) << said;
            EXPECT_EQ(said.find(undoLine), said.rfind(undoLine)) << said;
            EXPECT_NE(ReadFile("/Applications/Moved/readme.txt"), "earlier\n") << "put back through the link";
        }
    }
}

TEST_F(SequenceRun, DownloadsTheArchiveAfterSayingFromWhereAndHowMuch)
{
    wyntest::DownloadTestServer server;
    std::string data;
    for (uint32_t x = 1; data.size() < 30000; x = x * 1103515245u + 12345u)
        data += char('a' + (x >> 16) % 26);
    WriteFile("/Payload/App/data.txt", data);
    const std::string archive = LayProduct(
        std::string(kOnlyWelcome) + "folder App payload=App dest=App\ngroup Main folders=0\nsetup Typical groups=0\n",
        false);
    server.Serve("/demo/archive.zwyn", {200, archive});
    WriteFile(kData + "/archiveurl.ini", server.Url("/demo/archive.zwyn") + "\n");

    EXPECT_EQ(install->RunInstallSequence(), kExitSuccess) << testing::PrintToString(Messages());
    EXPECT_EQ(ReadFile("/Applications/Demo/App/data.txt"), data);
    EXPECT_EQ(ReadFile(kData + "/archive.zwyn"), archive);
    const auto messages = Messages();
    ASSERT_EQ(messages.size(), 1u) << testing::PrintToString(messages);
    char size[64];
    std::snprintf(size, sizeof size, "%.2f KB", double(archive.size()) / 1024);
    const std::string host = server.Url("").substr(7);
    EXPECT_NE(messages[0].find("from " + host + " (about " + size + ")"), std::string::npos) << messages[0];

    // A download that fails is said and ends the run as a failure.
    wyntest::ShownMessages().clear();
    std::filesystem::remove(HostPath(kData + "/archive.zwyn"));
    WriteFile(kData + "/archiveurl.ini", server.Url("/gone.zwyn"));
    install.reset();
    install = std::make_unique<AnsweredInstall>(SampleBundle());
    EXPECT_EQ(install->RunInstallSequence(), kExitFailed);
    ASSERT_EQ(Messages().size(), 2u) << testing::PrintToString(Messages());
    EXPECT_EQ(Messages()[1], "The product archive could not be opened or downloaded.");
}


TEST_F(SequenceRun, WithoutCopyingTheKeysAreWrittenAfterTheWizard)
{
    WriteFile("/Payload/App/readme.txt", "readme\n");
    WriteFile("/Payload/registry.txt", "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Demo]\n\"Owner\" 1 \"<USERNAME>\"\n[ENDREGBASE]\n");
    WriteFile("/Payload/command.txt", "echo ran > \"<INSTALLSRC>/command-ran.txt\"");
    const struct {
        const char* what;
        const char* options;
    } cases[] = {
        {"files not copied", "option 23 no\n"},
        {"update mode with the found version at the threshold", "option 12 yes\noption 14 0\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::remove(HostPath(InstallerTest::RegistryFile()).c_str());
        LayProduct(std::string(c.options) +
                   "option 22 no\noption 19 no\nregistry registry.txt\noption 35 file=command.txt\n"
                   "folder App payload=App dest=App\ngroup Main folders=0\nsetup Typical groups=0\n");
        install.reset();
        install = std::make_unique<AnsweredInstall>(SampleBundle());
        install->nLanguage = kLangEnglish;
        install->answers[kStepUserInfo] = kPageNext;

        EXPECT_EQ(install->RunInstallSequence(), kExitSuccess) << testing::PrintToString(Messages());
        EXPECT_EQ(install->pages, (std::vector<int>{kStepWelcome, kStepUserInfo, kStepComplete}));
        EXPECT_FALSE(std::filesystem::exists(HostPath("/Applications/Demo/App")));
        EXPECT_FALSE(std::filesystem::exists(HostPath("/Installer/command-ran.txt")));
        EXPECT_NE(ReadFile(InstallerTest::RegistryFile()).find("Owner:"), std::string::npos);
    }
}

TEST_F(SequenceRun, AChosenLanguageSwitchesTheResourcesOrKeepsTheOldOnes)
{
    for (const char* ext : {".erf", ".erb", ".erd", ".erm", ".era", ".ers"})
        wyntest::LayHostFile(std::string(WYN_SAMPLE_DATA "/Languages/French/Setup") + ext,
                             kData + "/Languages/French/Setup" + ext);
    auto text = [] {
        WYNString s;
        s.LoadString(113);
        return s.ToString();
    };
    const std::string english = text();
    install->nLanguage = kLangFrench;
    install->SwitchLanguage(kLangEnglish);
    EXPECT_EQ(install->nLanguage, kLangFrench);
    const std::string french = text();
    EXPECT_NE(french, english);
    EXPECT_STRNE(install->szSizeUnits[0], "");

    // A language whose folder is not there: the French set stays.
    install->nLanguage = kLangGerman;
    install->SwitchLanguage(kLangFrench);
    EXPECT_EQ(install->nLanguage, kLangFrench);
    EXPECT_EQ(text(), french);
}

TEST_F(SequenceRun, DownloadsTheArchivePartsTheChosenComponentsNeed)
{
    wyntest::DownloadTestServer server;
    // A part must be larger than an error page: text that hardly compresses.
    std::string data;
    for (uint32_t x = 7; data.size() < 30000; x = x * 1103515245u + 12345u)
        data += char('a' + (x >> 16) % 26);
    WriteFile("/Payload/App/readme.txt", "readme\n");
    WriteFile("/Payload/Data/data.txt", data);
    wynpack::ProductDescription d;
    wynpack::ProductFiles product;
    std::string error;
    ASSERT_TRUE(wynpack::ParseProductDescription(
        "product base=archive name=\"Demo Product\" exe=Demo version=1.0 folder=Demo\n" + std::string(kOnlyWelcome) +
            "folder App payload=App dest=App part=1\n"
            "folder Data payload=Data dest=Data part=2\n"
            "group Main folders=0,1\n"
            "setup Typical groups=0\n"
            "download 2 url=" + server.Url("/parts/archive1.zwyn") + "\n",
        HostPath("/Payload"), d, error)) << error;
    ASSERT_TRUE(wynpack::BuildProduct(d, product, error)) << error;
    WriteFile(kData + "/archive.zwyn", product["archive.zwyn"]);
    server.Serve("/parts/archive1.zwyn", {200, product["archive1.zwyn"]});

    EXPECT_EQ(install->RunInstallSequence(), kExitSuccess) << testing::PrintToString(Messages());
    EXPECT_EQ(ReadFile("/Applications/Demo/Data/data.txt"), data);
    EXPECT_EQ(ReadFile("/Applications/Demo/App/readme.txt"), "readme\n");
    const auto messages = Messages();
    ASSERT_EQ(messages.size(), 1u) << testing::PrintToString(messages);
    char size[64];
    std::snprintf(size, sizeof size, "(about %.2f KB)", double(product["archive1.zwyn"].size()) / 1024);
    EXPECT_NE(messages[0].find(size), std::string::npos) << messages[0];
}

TEST_F(SequenceRun, TheDownloadNoticeNamesTheSiteAndSizeOncePerRun)
{
    const struct {
        const char* url;
        int64_t bytes;
        const char* says;
    } cases[] = {
        {"http://files.example/demo/archive.zwyn", 3 * 1048576 + 524288, "from files.example (about 3.50 MB)"},
        {"https://ann:secret@files.example:8080/a.zwyn", 0, "from files.example:8080 (about ?)"},
    };
    for (const auto& c : cases) {
        wyntest::ShownMessages().clear();
        install.reset();
        install = std::make_unique<AnsweredInstall>(SampleBundle());
        install->MessageInternet(c.url, c.bytes);
        install->MessageInternet(c.url, c.bytes);
        const auto messages = Messages();
        ASSERT_EQ(messages.size(), 1u) << c.url;
        EXPECT_NE(messages[0].find(c.says), std::string::npos) << messages[0];
        EXPECT_EQ(messages[0].find("secret"), std::string::npos) << messages[0];
    }
}

}  // namespace
