// The steps of the install sequence that need no window, over a product built by wynpack.
#include "InstallTestSupport.h"

#include "InstallerGlobals.h"
#include "ProductWriter.h"
#include "WYNRegistry.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using wyntest::HostPath;
using wyntest::ReadFile;
using wyntest::WriteFile;

namespace {

// The data folder beside the installer on the simulated first disc; SetUp creates it and points
// strAppFolderPath at it, and the archive tests write archive.zwyn and archiveurl.ini into it.
const char kData[] = "/Volumes/CD1/Demo.app/Contents/Resources/Demo files";

// Builds a one-folder demo product for each test and keeps its archive bytes, sets the installer
// globals that describe a run from the first disc, then prepares the run's temporary folders, so
// every test starts with strTempFiles in place.
struct Sequence : InstallerTest {
    // The bytes of archive.zwyn as wynpack built it; tests write them, or a damaged copy, wherever
    // the installer looks.
    std::string archiveBytes;

    void SetUp() override
    {
        InstallerTest::SetUp();
        WriteFile("/Payload/App/readme.txt", "readme\n");
        wynpack::ProductDescription d;
        wynpack::ProductFiles product;
        std::string error;
        // One folder App carrying readme.txt, one group and one setup type; base=archive names the
        // archive, so BuildProduct's output holds the key "archive.zwyn".
        ASSERT_TRUE(wynpack::ParseProductDescription(
            "product base=archive name=\"Demo Product\" exe=Demo version=1.0 folder=Demo\n"
            "folder App payload=App dest=App\n"
            "group Main folders=0\n"
            "setup Typical groups=0\n",
            HostPath("/Payload"), d, error)) << error;
        ASSERT_TRUE(wynpack::BuildProduct(d, product, error)) << error;
        archiveBytes = product["archive.zwyn"];
        // These are process-wide globals, so TearDown empties them again; otherwise a later test
        // would inherit the first disc's paths.
        strAppFolderPath = kData;
        strInstallerPathSpecial = "/Volumes/CD1";
        strInstallSrc = "/Volumes/CD1";
        strModuleName = "Demo";
        // 0 says this process is not the temporary copy, which RelaunchFromTemporaryCopy checks.
        bLoadedFromTemp = 0;
        std::filesystem::create_directories(HostPath(kData));
        // Must come after the globals are set and the data folder exists; Temp() depends on the
        // strTempFiles this sets.
        ASSERT_TRUE(install.PrepareTemporaryFolders(nullptr));
    }
    void TearDown() override
    {
        // Clears the string globals set in SetUp and the two function pointers some tests install,
        // so none of them carries into a later test.
        for (WYNString* global : {&strAppFolderPath, &strInstallerPathSpecial, &strInstallSrc, &strModuleName})
            global->Empty();
        VersionSeek = nullptr;
        TestGoodDir = nullptr;
        InstallerTest::TearDown();
    }
    // Simulated path of a file in the data folder, e.g. Data("archive.zwyn") is kData followed by
    // "/archive.zwyn".
    std::string Data(const std::string& name) const { return std::string(kData) + "/" + name; }
    // Simulated path under this run's TemporaryFiles folder, usable only after
    // PrepareTemporaryFolders succeeded.
    std::string Temp(const std::string& name) const { return install.strTempFiles.ToString() + "/" + name; }
};

// Two application objects in one process get distinct run folders, each readable by its owner
// alone (0700), with TemporaryFiles, InstallFiles and Archives nested inside and everything under
// strTempPath.
TEST_F(Sequence, TemporaryFoldersArePrivateToTheRun)
{
    WYNInstallApp other(wyntest::InstallerBundle());
    ASSERT_TRUE(other.PrepareTemporaryFolders(nullptr));
    EXPECT_NE(other.strRunTempFolder, install.strRunTempFolder);
    struct stat st;
    ASSERT_EQ(stat(HostPath(install.strRunTempFolder.ToString()).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(install.strTempFiles, install.strRunTempFolder + u"/TemporaryFiles");
    EXPECT_EQ(install.strInstallFiles, install.strTempFiles + u"/InstallFiles");
    EXPECT_TRUE(WYNDirectoryExists(install.strTempFiles + u"/Archives"));
    // Find answers 0 when the run folder's path begins with the temp path, that is, when the run
    // folder lies inside it.
    EXPECT_EQ(install.strRunTempFolder.Find(install.strTempPath), 0);
}

// The next run's PrepareTemporaryFolders sweeps the folders that crashed runs left; names outside
// the expected patterns, plain files and a folder whose lock is held survive.
TEST_F(Sequence, ARunRemovesTheTemporaryFoldersOfRunsThatEnded)
{
    const std::string temp = install.strTempPath.ToString();
    // The folders of runs that crashed.
    const char* gone[] = {"WYNTempSetupAb12Cd", "WYNSetupXy34Zw", "WYNCleanerQq56Rr", "WYNScriptZz78Yy"};
    WriteFile(temp + gone[0] + "/Demo.app/Contents/MacOS/Demo", "program");
    WriteFile(temp + gone[1] + "/TemporaryFiles/InstallFiles/config.ini", "");
    WriteFile(temp + gone[2] + "/.tempcleaner.app/Contents/MacOS/x", "");
    WriteFile(temp + gone[3] + "/script.sh", "echo");
    // WYNSetupOfSomeoneElse shares the prefix yet stays, and the plain file WYNSetup123456 keeps
    // its contents.
    const char* kept[] = {"WYNSetupOfSomeoneElse", "WYNTempSetupLive00"};
    WriteFile(temp + kept[0] + "/keep.txt", "");
    WriteFile(temp + "WYNSetup123456", "a file");
    // The copy of a multi-disc install still running holds its folder's lock.
    WriteFile(temp + kept[1] + "/Demo.app/Contents/MacOS/Demo", "program");
    // An exclusive flock on the directory marks a live run; the descriptor stays open until the
    // end of the test, so the lock lasts through the second PrepareTemporaryFolders.
    const int live = open(HostPath(temp + kept[1]).c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_EQ(flock(live, LOCK_EX), 0);

    WYNInstallApp later(wyntest::InstallerBundle());
    ASSERT_TRUE(later.PrepareTemporaryFolders(nullptr));
    for (const char* name : gone)
        EXPECT_FALSE(std::filesystem::exists(HostPath(temp + name))) << name;
    for (const char* name : kept)
        EXPECT_TRUE(std::filesystem::exists(HostPath(temp + name))) << name;
    EXPECT_EQ(ReadFile(temp + "WYNSetup123456"), "a file");
    EXPECT_TRUE(WYNDirectoryExists(install.strTempFiles));  // this test's own run goes on
    close(live);
}

// Each case rebuilds the disc and checks OpenArchive's order: the data folder's archive, then the
// copy beside the installer, which lands in the data folder, then a URL from archiveurl.ini with
// result 1, and otherwise -1 with an error.
TEST_F(Sequence, ArchiveRecoveryChain)
{
    // Same length as the good archive with its last five bytes overwritten, so only a check of the
    // content tells it apart.
    const std::string damaged = archiveBytes.substr(0, archiveBytes.size() - 5) + "xxxxx";
    const struct {
        const char* what;
        const char* local;   // null: none
        const char* beside;  // the copy beside the installer; null: none
        // Content of archiveurl.ini in the data folder; null: no such file.
        const char* urlFile;
        // OpenArchive's expected return: 0 opened, 1 a download is needed and url is set, -1
        // failure.
        int result;
        const char* url;
    } cases[] = {
        {"the data folder's archive", "good", nullptr, nullptr, 0, ""},
        {"a damaged one replaced by the copy beside", "damaged", "good", nullptr, 0, ""},
        {"a missing one replaced by the copy beside", nullptr, "good", nullptr, 0, ""},
        {"both damaged, a download", "damaged", "damaged", "http://h/archive.zwyn\n", 1,
         "http://h/archive.zwyn"},
        {"one line feed removed, a CR kept", nullptr, nullptr, "http://h/a.zwyn\r\n", 1,
         "http://h/a.zwyn\r"},
        {"nothing at all", nullptr, nullptr, nullptr, -1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Closes the archive the previous case opened before its file is removed.
        install.archive.CloseR();
        // Wipes the whole simulated disc so that no file of the previous case survives, then
        // recreates the empty data folder.
        std::filesystem::remove_all(HostPath("/Volumes/CD1"));
        std::filesystem::create_directories(HostPath(kData));
        // Any kind other than "good" gives the damaged bytes.
        auto bytes = [&](const char* kind) { return std::string(kind) == "good" ? archiveBytes : damaged; };
        if (c.local)
            WriteFile(Data("archive.zwyn"), bytes(c.local));
        if (c.beside)
            WriteFile("/Volumes/CD1/archive.zwyn", bytes(c.beside));
        if (c.urlFile)
            WriteFile(Data("archiveurl.ini"), c.urlFile);
        std::string url;
        WYNString error;
        EXPECT_EQ(install.OpenArchive(url, &error), c.result);
        EXPECT_EQ(url, c.url);
        // Only the failing case leaves an error text; every other case must leave it empty.
        EXPECT_EQ(error.ToString(), c.result < 0 ? "Can't open an archive file." : "");
        if (c.result == 0) {
            EXPECT_EQ(ReadFile(Data("archive.zwyn")), archiveBytes);
            // A non-zero pre-install offset shows the archive was really opened and its header
            // read.
            EXPECT_NE(install.archive.GetPreInstallOffset(), 0u);
        }
    }
}

// OpenDownloadedArchive takes Archives/archive.zwyn from the run's temporary files and copies it
// into the data folder when it can; otherwise it opens it in place, and a file that is no archive
// fails with message 126.
TEST_F(Sequence, DownloadedArchiveIsOpened)
{
    WriteFile(Temp("Archives/archive.zwyn"), archiveBytes);
    ASSERT_TRUE(install.OpenDownloadedArchive(nullptr));
    EXPECT_EQ(ReadFile(Data("archive.zwyn")), archiveBytes);

    // A data folder that cannot take the copy: opened where it was downloaded.
    install.archive.CloseR();
    std::filesystem::remove_all(HostPath(kData));
    // A folder named archive.zwyn, kept non-empty by a file, stands where the copy would go.
    WriteFile(Data("archive.zwyn/blocker"), "");
    ASSERT_TRUE(install.OpenDownloadedArchive(nullptr));

    install.archive.CloseR();
    // The copy is still blocked, so the file opened in place is now this text and opening fails.
    WriteFile(Temp("Archives/archive.zwyn"), "not an archive");
    WYNString error;
    EXPECT_FALSE(install.OpenDownloadedArchive(&error));
    EXPECT_EQ(error.ToString(), "The downloaded archive cannot be opened.");
}

// Walks the startup steps in their order: open the archive, extract the installer files into
// strInstallFiles, load config.ini, take its texts, write the registry; each step needs the one
// before.
TEST_F(Sequence, InstallerFilesConfigurationAndRegistry)
{
    WriteFile(Data("archive.zwyn"), archiveBytes);
    std::string url;
    ASSERT_EQ(install.OpenArchive(url, nullptr), 0);
    ASSERT_TRUE(install.ExtractInstallerFiles(nullptr));
    EXPECT_NE(ReadFile(install.strInstallFiles.ToString() + "/config.ini"), "");
    ASSERT_TRUE(install.LoadConfiguration(nullptr));
    EXPECT_EQ(install.config.languagePage, 0);
    const std::string documents = WYNString(install.szMyDocumentsFolder).ToString();
    // The last 26 characters of the documents folder: the product's name under "Wyn software".
    EXPECT_EQ(documents.substr(documents.size() - 26), "Wyn software/Demo Product/");
    install.TakeConfigurationTexts();
    EXPECT_EQ(install.strLongAppName.ToString(), "Demo Product");
    EXPECT_EQ(install.strFolderName.ToString(), "Demo");
    EXPECT_EQ(install.strExeName.ToString(), "Demo");
    ASSERT_TRUE(install.CheckRegistry(nullptr));
    // CheckRegistry must have written the registry file with a [SOFTWARE] section.
    EXPECT_NE(ReadFile(RegistryFile()).find("[SOFTWARE]"), std::string::npos);

    // Without config.ini loading fails; only the first 30 characters are compared, the message's
    // first sentence.
    std::filesystem::remove(HostPath(install.strInstallFiles.ToString() + "/config.ini"));
    WYNString error;
    EXPECT_FALSE(install.LoadConfiguration(&error));
    EXPECT_EQ(error.ToString().substr(0, 30), "Can't load configuration file.");
}

// RelaunchFromTemporaryCopy answers 0 when no relaunch is needed, 1 after copying the disc's
// application into a private WYNTempSetup folder, and -1 with an error when the source is missing.
TEST_F(Sequence, MultiDiscProductsRelaunchFromAPrivateCopy)
{
    WriteFile("/Volumes/CD1/Demo.app/Contents/MacOS/Demo", "#!/bin/sh\nexit 0\n");
    // Makes the script executable so the copy can be launched.
    chmod(HostPath("/Volumes/CD1/Demo.app/Contents/MacOS/Demo").c_str(), 0755);
    install.config.discs.RemoveAll();
    install.config.discs.Add(CDInfo());
    // One disc: no relaunch.
    EXPECT_EQ(install.RelaunchFromTemporaryCopy(nullptr), 0);  // one disc
    install.config.discs.Add(CDInfo());
    bLoadedFromTemp = 1;
    EXPECT_EQ(install.RelaunchFromTemporaryCopy(nullptr), 0);  // already the copy
    bLoadedFromTemp = 0;

    // Two discs, and this process is not the copy: the copy is made and launched.
    ASSERT_EQ(install.RelaunchFromTemporaryCopy(nullptr), 1);
    const std::string tree = Tree(HostPath(install.strTempPath.ToString()));
    // The new folder's name is unknown, so it is found by its prefix in the listing.
    const size_t at = tree.find("WYNTempSetup");
    ASSERT_NE(at, std::string::npos) << tree;
    // 18 characters: "WYNTempSetup" is 12, plus the 6 that follow, as in WYNTempSetupAb12Cd above.
    const std::string folder = install.strTempPath.ToString() + tree.substr(at, 18);
    // The copy records the source it came from, the disc's root.
    EXPECT_EQ(ReadFile(folder + "/InstallPathFile.txt"), "/Volumes/CD1");
    EXPECT_EQ(ReadFile(folder + "/Demo.app/Contents/MacOS/Demo"), "#!/bin/sh\nexit 0\n");
    struct stat st;
    ASSERT_EQ(stat(HostPath(folder).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    WYNString error;
    // A source that does not exist makes the copy fail.
    strInstallSrc = "/Volumes/Nowhere";
    EXPECT_EQ(install.RelaunchFromTemporaryCopy(&error), -1);
    EXPECT_EQ(error.ToString().substr(0, 26), "Setup cannot be launched. ");
}

// PrepareWizardFields takes the user name from MACSIM_USER_NAME, the source from strInstallSrc and
// the size from the folders; an earlier install's name replaces it only when both prefill flags
// are set.
TEST_F(Sequence, WizardFieldsFromTheSystemAndAnEarlierInstall)
{
    setenv("MACSIM_USER_NAME", "Ann Lee", 1);
    // The folder list takes the pointer; its size 42 becomes nInstallSize.
    Dossier* folder = new Dossier;
    folder->size = 42;
    install.config.folders.Add(folder);
    install.PrepareWizardFields();
    EXPECT_EQ(install.strUserName.ToString(), "Ann Lee");
    EXPECT_EQ(install.strInstallSource.ToString(), "/Volumes/CD1");
    EXPECT_EQ(install.nInstallSize, 42);

    WriteFile(RegistryFile(), "$ROOT$\r\n$MACHINE$\r\n[Demo]\r\nName:Earlier Name\r\n");
    // The script's Name value holds the <USERNAME> placeholder; with both flags set, the name is
    // read back from that value in the registry file above, Earlier Name.
    AddKey(install.config, "HKEY_LOCAL_MACHINE\\Demo", {{"Name", "<USERNAME>"}});
    install.config.prefillUserName = 1;
    install.config.prefillFromEarlier = 0;
    install.PrepareWizardFields();
    EXPECT_EQ(install.strUserName.ToString(), "Ann Lee");  // only when the product asks
    install.config.prefillFromEarlier = 1;
    install.PrepareWizardFields();
    EXPECT_EQ(install.strUserName.ToString(), "Earlier Name");
    // Removes the variable so that later tests do not see it.
    unsetenv("MACSIM_USER_NAME");
}

// Data sits in part 2, which has a download URL: FindPartsToDownload answers 1 and the URL while
// archive1.zwyn is absent, and 0 with no URL once that file lies beside the installer.
TEST_F(Sequence, PartsToDownloadAreFoundOrTakenFromBesideTheInstaller)
{
    // A download part must be larger than an error page: text that hardly compresses.
    std::string data;
    // A multiply-add sequence picks each letter from bit 16 upward of its state, until there are
    // 20000 letters.
    for (uint32_t x = 1; data.size() < 20000; x = x * 1103515245u + 12345u)
        data += char('a' + (x >> 16) % 26);
    WriteFile("/Payload/Data/data.txt", data);
    wynpack::ProductDescription d;
    wynpack::ProductFiles product;
    std::string error;
    ASSERT_TRUE(wynpack::ParseProductDescription(
        "product base=archive name=\"Demo Product\" exe=Demo version=1.0 folder=Demo\n"
        "folder App payload=App dest=App part=1\n"
        "folder Data payload=Data dest=Data part=2\n"
        "group Main folders=0,1\n"
        "setup Typical groups=0\n"
        "download 2 url=http://h/archive1.zwyn\n",
        HostPath("/Payload"), d, error)) << error;
    ASSERT_TRUE(wynpack::BuildProduct(d, product, error)) << error;
    WriteFile(Data("archive.zwyn"), product["archive.zwyn"]);
    std::string url;
    ASSERT_EQ(install.OpenArchive(url, nullptr), 0);
    ASSERT_TRUE(install.ExtractInstallerFiles(nullptr));
    ASSERT_TRUE(install.LoadConfiguration(nullptr));
    install.nLanguage = kLangEnglish;
    install.nSetupType = kSetupTypical;
    // PrepareInstall picks the Typical type, whose group Main holds both folders, so both parts
    // are needed.
    install.PrepareInstall();

    EXPECT_EQ(install.FindPartsToDownload(url), 1);
    EXPECT_EQ(url, "http://h/archive1.zwyn");
    // The part's file in strInstallSrc, beside the installer, counts as found.
    WriteFile("/Volumes/CD1/archive1.zwyn", product["archive1.zwyn"]);
    url.clear();
    EXPECT_EQ(install.FindPartsToDownload(url), 0);
    EXPECT_EQ(url, "");
}

// LaunchInstalledApplication looks for strExeName's bundle inside strDestination; while the
// executable is missing it fails with message 103.
TEST_F(Sequence, LaunchInstalledApplication)
{
    install.strDestination = "/Applications/Demo";
    install.strExeName = "Demo";
    WYNString error;
    EXPECT_FALSE(install.LaunchInstalledApplication(&error));
    EXPECT_EQ(error.ToString(), "The application cannot be started.");
    WriteFile("/Applications/Demo/Demo.app/Contents/MacOS/Demo", "#!/bin/sh\nexit 0\n");
    chmod(HostPath("/Applications/Demo/Demo.app/Contents/MacOS/Demo").c_str(), 0755);
    EXPECT_TRUE(install.LaunchInstalledApplication(nullptr));
}

// BindPlugins finds Tarvik in the data folder or in the extracted installer files; binding it also
// sets SearchInstallPath, while hSellun and VersionSeek stay null.
TEST_F(Sequence, PluginsBindFromTheDataFolderOrTheExtractedFiles)
{
    const struct {
        const char* where;  // null: nowhere
        bool bound;
    } cases[] = {
        {nullptr, false},
        {kData, true},
        {"INSTALLFILES", true},
    };
    for (const auto& c : cases) {
        // A fresh application object for each case, hiding the fixture's, so no handle bound in an
        // earlier case carries over.
        WYNInstallApp install(wyntest::InstallerBundle());
        install.strInstallFiles = "/Run/InstallFiles";
        // A global, reset so each case shows whether its own BindPlugins set it.
        SearchInstallPath = nullptr;
        if (c.where) {
            // "INSTALLFILES" stands for the strInstallFiles set above.
            const std::string folder = std::string(c.where) == "INSTALLFILES" ? "/Run/InstallFiles" : c.where;
            wyntest::LayHostFile(WYN_TARVIK, folder + "/Tarvik.wyn/Contents/MacOS/Tarvik");
        }
        install.BindPlugins();
        EXPECT_EQ(install.hTarvik != nullptr, c.bound) << (c.where ? c.where : "nowhere");
        EXPECT_EQ(SearchInstallPath != nullptr, c.bound) << (c.where ? c.where : "nowhere");
        EXPECT_EQ(install.hSellun, nullptr);
        EXPECT_EQ(VersionSeek, nullptr);
        // Removes the data folder's plugin before the next case.
        std::filesystem::remove_all(HostPath(std::string(kData) + "/Tarvik.wyn"));
    }
    // Leaves the global null for later tests.
    SearchInstallPath = nullptr;
}

// InitSup loads the size unit names from the string resources, here TestStrings' texts, into
// fixed-size fields, and cuts a longer text to fit.
TEST_F(Sequence, InitSupLoadsTheSizeUnitsWithinTheirFields)
{
    install.InitSup();
    EXPECT_STREQ(install.szSizeUnits[0], "bytes");
    EXPECT_STREQ(install.szSizeUnits[2], "MB");
    EXPECT_STREQ(install.szSizeUnits[3], "Gigaoctets and a name far lon");  // 29 bytes and its end
}

// The value SeekStub returns, set for each case.
int gSeekResult = 0;
// Installed as VersionSeek: writes an earlier destination to out, reports 3 in found, checks that
// it receives the folder and exe names, and returns gSeekResult.
int SeekStub(char16_t* out, const char* folder, const char* exe, int* found)
{
    std::u16string earlier = u"/Applications/Old Demo";
    std::copy(earlier.begin(), earlier.end(), out);
    *found = 3;
    EXPECT_STREQ(folder, "Demo");
    EXPECT_STREQ(exe, "DemoExe");
    return gSeekResult;
}
// As TestGoodDir it answers 0 for every folder.
int RejectStub(const char16_t*, const char*, const char*) { return 0; }

// ChooseDestination defaults to /Applications/<folder>; in update mode a seek result of 1 takes
// the earlier folder, 5 keeps the default and succeeds, 0 returns 0, a negative result fails with
// message 154, and a rejecting TestGoodDir fails with message 155 after the earlier folder was
// taken.
TEST_F(Sequence, ChooseDestination)
{
    install.strFolderName = "Demo";
    install.strExeName = "DemoExe";
    const struct {
        int updateMode, seek;
        bool reject;
        int result;
        const char* destination;
        const char* error;
    } cases[] = {
        {0, 1, false, 1, "/Applications/Demo", ""},
        {1, 1, false, 1, "/Applications/Old Demo", ""},
        {1, 5, false, 1, "/Applications/Demo", ""},
        {1, 0, false, 0, "/Applications/Demo", ""},
        {1, -1, false, 0, "/Applications/Demo", "No Demo found (Demo, Demo)."},
        {1, 1, true, 0, "/Applications/Old Demo", "The folder Demo is not valid."},
    };
    VersionSeek = SeekStub;
    for (const auto& c : cases) {
        install.config.updateMode = c.updateMode;
        gSeekResult = c.seek;
        // Null: no folder check.
        TestGoodDir = c.reject ? RejectStub : nullptr;
        WYNString error;
        EXPECT_EQ(install.ChooseDestination(&error), c.result) << c.seek;
        EXPECT_EQ(install.strDestination.ToString(), c.destination) << c.seek;
        EXPECT_EQ(error.ToString(), c.error) << c.seek;
    }
}

// The user tried one destination, went back and installed into another: the folders the
// first write test made go, the installed one and the user's own stay.
TEST_F(Sequence, OnlyTheFoldersTheWriteTestMadeAndNoInstallUsesAreRemoved)
{
    // The user's folder exists beforehand, so it is not one the write test made.
    std::filesystem::create_directories(HostPath("/Applications/Mine"));
    // Tried and Deeper are both missing, so both are made, and both go afterwards.
    EXPECT_TRUE(install.TestDestination(u"/Applications/Tried/Deeper/"));
    EXPECT_TRUE(install.TestDestination(u"/Applications/Mine/Demo"));
    install.strDestination = "/Applications/Mine/Demo";
    // true: the install succeeded, so the folders of strDestination stay.
    install.RemoveMadeFolders(true);
    EXPECT_EQ(Tree(HostPath("/Applications")), "Mine/\nMine/Demo/\n");

    // After a failure the made folder goes, unless something was left in it.
    EXPECT_TRUE(install.TestDestination(u"/Applications/Full/Demo"));
    // A file left inside keeps Full/Demo, and with it Full.
    WriteFile("/Applications/Full/Demo/kept.txt", "");
    EXPECT_TRUE(install.TestDestination(u"/Applications/Empty"));
    install.RemoveMadeFolders(false);
    EXPECT_EQ(Tree(HostPath("/Applications")), "Full/\nFull/Demo/\nFull/Demo/kept.txt\nMine/\nMine/Demo/\n");
}

// RemoveSetupIni deletes <strExeName>.ini from Application Support only after success, not in
// update mode, and not when the name leads outside that folder.
TEST_F(Sequence, SetupIniGoesOnlyAfterSuccess)
{
    // Looking for it makes no Application Support folder, which would move the registry
    // file of every run from then on.
    install.strExeName = "Demo";
    install.RemoveSetupIni(true);
    EXPECT_FALSE(std::filesystem::exists(HostPath("/Library/Application Support")));

    // GetAPath with "asup" fills in the Application Support path.
    char support[1040] = "";
    ASSERT_TRUE(GetAPath(MacFourCC("asup"), sizeof support, support));
    const std::string ini = std::string(support) + "/Demo.ini";
    WriteFile(ini, "settings");
    // The file that the name ../../Escape would reach; it must survive.
    WriteFile("/Library/Escape.ini", "outside");
    install.strExeName = "Demo";
    install.RemoveSetupIni(false);
    EXPECT_EQ(ReadFile(ini), "settings");
    install.config.updateMode = 1;
    install.RemoveSetupIni(true);
    EXPECT_EQ(ReadFile(ini), "settings");
    install.config.updateMode = 0;
    install.strExeName = "../../Escape";
    install.RemoveSetupIni(true);
    EXPECT_EQ(ReadFile("/Library/Escape.ini"), "outside");
    install.strExeName = "Demo";
    install.RemoveSetupIni(true);
    EXPECT_EQ(ReadFile(ini), "");
}

}  // namespace
