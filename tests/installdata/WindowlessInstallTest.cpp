// The core of an install without any window: a product built by wynpack is read back
// through its installer files, its folders are unpacked or copied, a part that only a
// server has is fetched, and the installed tree is compared with the payload.
#include "ConfigReader.h"
#include "CopyEngine.h"
#include "DownloadTestServer.h"
#include "ProductWriter.h"
#include "TestRoot.h"
#include "Zipage.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

using wyntest::HostPath;
using wyntest::ListTree;
using wyntest::ReadFile;
using wyntest::WriteFile;

namespace {

// Fills n bytes from a 32-bit linear congruential sequence, taking the top byte of the state after
// each step, so the same seed always gives the same bytes; unsigned wraparound keeps the
// arithmetic defined. For seed 1, the first state is 1015568748, and shifting it right by 24 gives
// the byte 60.
std::string Noise(size_t n, unsigned seed)
{
    std::string s(n, '\0');
    for (char& c : s) {
        seed = seed * 1664525u + 1013904223u;
        c = char(seed >> 24);
    }
    return s;
}

// Payload path below /Payload (archived) or /Installer (copied) -> bytes.
const std::map<std::string, std::string>& Payload()
{
    // Built once and shared by every test. Keys starting with "Extras" are written under
    // /Installer and copied; all others go under /Payload and are archived (see SetUp).
    static const std::map<std::string, std::string> files = {
        {"App/readme.txt", std::string(3000, 'a') + "\n"},
        {"App/Sub/tool.bin", Noise(70000, 1)},
        {"App/Sub/Deep/notes.txt", "deep\n"},
        {"Data/big.bin", Noise(400000, 2)},  // more than one buffer's worth
        {"Data/small.txt", "data\n"},
        {"Extras/extra.txt", "copied, not archived\n"},
    };
    return files;
}

// Shared between the progress callback, the worker thread and InstallFolders, so SetUp resets them
// before each test.
std::atomic<bool> gCancel{false}, gPause{false};
int gChunks = 0;
// Used as a progress callback: it ignores the byte count and raises gCancel on its first call
// only.
void CancelAfterFirstChunk(SInt64)
{
    if (++gChunks == 1)
        gCancel = true;
}

// Each call moves the clock 60 ticks forward, so code timing itself through SetDownloadClock sees
// time pass quickly; TearDown restores the default clock.
std::atomic<UInt32> gTicks{0};
UInt32 FastClock() { return gTicks += 60; }

// The server holds the part that is only downloadable, product holds the built files by name,
// config is filled by ReadConfiguration, and installed collects the archived paths that
// ExtractFolder records.
struct WindowlessInstall : ::testing::Test {
    wyntest::DownloadTestServer server;
    wynpack::ProductFiles product;
    LoadFileParams config;
    Zipage zip;
    InstalledFiles installed;

    // The description has two archived folders in parts 1 and 2 and one copied folder; part 2 is
    // marked for download from the test server. Only Demo.zwyn is placed in /Installer, so
    // Demo1.zwyn must be fetched or found elsewhere.
    void SetUp() override
    {
        gCancel = gPause = false;
        gChunks = 0;
        for (const auto& [path, bytes] : Payload())
            WriteFile((path.rfind("Extras", 0) == 0 ? "/Installer/" : "/Payload/") + path, bytes);
        wynpack::ProductDescription d;
        std::string error;
        ASSERT_TRUE(wynpack::ParseProductDescription(
            "product base=Demo name=\"Demo Product\" exe=Demo version=1.0 folder=Demo\n"
            "folder Application payload=App dest=App part=1\n"
            "folder \"Data files\" payload=Data dest=Data part=2\n"
            "copyfolder Extras source=Extras dest=Extras\n"
            "group Main folders=0,1,2\n"
            "setup Typical groups=0\n"
            "download 2 url=" + server.Url("/Demo1.zwyn") + "\n",
            HostPath("/Payload"), d, error)) << error;
        ASSERT_TRUE(wynpack::BuildProduct(d, product, error)) << error;
        ASSERT_EQ(product.size(), 3u);  // config.ini, Demo.zwyn, Demo1.zwyn
        WriteFile("/Installer/Demo.zwyn", product["Demo.zwyn"]);
        server.Serve("/Demo1.zwyn", {200, product["Demo1.zwyn"]});
    }
    void TearDown() override { SetDownloadClock(nullptr); }

    // Opens the archive and reads config.ini from its block of installer files.
    void ReadConfiguration()
    {
        // The order matters: the archive is opened first, its pre-install block is extracted, and
        // config.ini is loaded from it. SetZipInfos and the needed flags come after LoadFile
        // because both use config.parts.
        ASSERT_EQ(zip.OpenR(u"/Installer", u"/Installer", u"Demo", 0), 0);
        std::u16string files = u"\\Tmp\\InstallFiles";
        ASSERT_EQ(zip.ExtractFolder(files.data(), zip.GetPreInstallOffset(), nullptr, nullptr,
                                    nullptr, nullptr, nullptr, 0), 0);
        config.path = "\\Tmp\\InstallFiles\\config.ini";
        config.windowsGroupSwitch = 1;
        ASSERT_EQ(LoadFile(&config), 1);
        ASSERT_EQ(config.setupTypes.GetSize(), 1);
        zip.SetZipInfos(&config.parts, u"/Tmp/Downloads");
        zip.SetMultiPart(config.multiPart);
        // A folder's part is 1-based while config.parts is 0-based, so part 2 sets parts[1].
        for (Dossier* folder : Folders())
            if (folder->inArchive)
                config.parts[folder->part - 1]->needed = 1;
    }

    // Flattens the folders of every group of the single setup type, in group order; duplicates are
    // not removed.
    std::vector<Dossier*> Folders()
    {
        std::vector<Dossier*> out;
        const InstallType& type = *config.setupTypes[0];
        for (int g = 0; g < type.groups.GetSize(); ++g)
            for (int f = 0; f < type.groups[g]->folders.GetSize(); ++f)
                out.push_back(type.groups[g]->folders[f]);
        return out;
    }

    // Installs every folder of the setup type; the first failing result, else 0.
    int InstallFolders(CopyProgressProc progress = nullptr)
    {
        for (Dossier* folder : Folders()) {
            std::string sub = folder->destSubPath.c_str();  // ASCII in this product
            std::u16string dest = u"/Applications/Demo\\" + std::u16string(sub.begin(), sub.end());
            if (folder->inArchive) {
                int result = zip.ExtractFolder(dest.data(), UInt32(folder->archiveOffset), progress,
                                               nullptr, &gCancel, &gPause, &installed,
                                               folder->part - 1);
                if (result != 0 || gCancel)
                    return result;
            } else {
                std::u16string source = u"/Installer/Extras";
                if (!CopyFolder(folder, source.c_str(), dest.c_str(), nullptr, nullptr, &gCancel,
                                &gPause, true))
                    return -1;
            }
        }
        return 0;
    }

    // Every payload file must match byte for byte, and no name containing ".wynpart" may remain in
    // the tree.
    void ExpectInstalledTree()
    {
        for (const auto& [path, bytes] : Payload())
            EXPECT_EQ(ReadFile("/Applications/Demo/" + path), bytes) << path;
        std::string tree = ListTree(HostPath("/Applications/Demo"));
        EXPECT_EQ(tree.find(".wynpart"), std::string::npos) << tree;
    }
};

TEST_F(WindowlessInstall, InstallsEveryFolderAndFetchesTheMissingPart)
{
    ReadConfiguration();
    EXPECT_EQ(std::string(config.longAppName.c_str()), "Demo Product");
    char url[260] = "";
    // While part 2 is missing, this returns 1 and fills in its URL; after a successful fetch it
    // returns 0.
    ASSERT_EQ(zip.IsThereFileToDL(url, u"/Nowhere"), 1);
    EXPECT_EQ(std::string(url), server.Url("/Demo1.zwyn"));
    ASSERT_EQ(zip.GetInternetFiles(nullptr, nullptr, &gCancel), 1);
    EXPECT_EQ(zip.IsThereFileToDL(url, u"/Nowhere"), 0);

    ASSERT_EQ(InstallFolders(), 0);
    ExpectInstalledTree();
    // Five payload files sit in archived folders; Extras is copied, so it is not recorded.
    EXPECT_EQ(installed.GetSize(), 5);  // the archived files, each recorded once
}

TEST_F(WindowlessInstall, CancelMidExtractionLeavesOnlyWholeFiles)
{
    ReadConfiguration();
    ASSERT_EQ(zip.GetInternetFiles(nullptr, nullptr, &gCancel), 1);
    // The result is 0 because extraction returns normally and the loop stops on gCancel.
    EXPECT_EQ(InstallFolders(CancelAfterFirstChunk), 0);
    std::string tree = ListTree(HostPath("/Applications/Demo"));
    EXPECT_EQ(tree.find(".wynpart"), std::string::npos) << tree;
    for (int i = 0; i < installed.GetSize(); ++i)
        EXPECT_TRUE(std::filesystem::exists(HostPath(installed[i]))) << installed[i];
    EXPECT_EQ(ReadFile("/Applications/Demo/Data/big.bin"), "");
}

TEST_F(WindowlessInstall, PauseHoldsTheExtractionUntilResumed)
{
    ReadConfiguration();
    ASSERT_EQ(zip.GetInternetFiles(nullptr, nullptr, &gCancel), 1);
    gPause = true;
    int result = -2;
    // The worker blocks on gPause; after 150 ms the first archived file must not yet appear, and
    // clearing the flag lets the install run to the end.
    std::thread worker([&] { result = InstallFolders(); });
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_EQ(ListTree(HostPath("/Applications/Demo")).find("readme.txt"), std::string::npos);
    gPause = false;
    worker.join();
    EXPECT_EQ(result, 0);
    ExpectInstalledTree();
}

TEST_F(WindowlessInstall, DamagedPartIsRepairedFromASecondFolder)
{
    ReadConfiguration();
    std::string damaged = product["Demo1.zwyn"];
    // Flips one bit in the middle byte of the part, so the copy in /Installer is damaged while the
    // one on /SecondDisc is good.
    damaged[damaged.size() / 2] ^= 0x40;
    WriteFile("/Installer/Demo1.zwyn", damaged);
    WriteFile("/SecondDisc/Demo1.zwyn", product["Demo1.zwyn"]);
    EXPECT_EQ(InstallFolders(), -1);
    EXPECT_EQ(ReadFile("/Installer/Demo1.zwyn.damaged"), damaged);  // kept, not deleted

    char url[260];
    // Pointing at /SecondDisc finds the good copy, so nothing is left to download and the server
    // is never asked.
    ASSERT_EQ(zip.IsThereFileToDL(url, u"/SecondDisc"), 0);
    ASSERT_EQ(InstallFolders(), 0);
    ExpectInstalledTree();
    EXPECT_EQ(server.Requests(), 0);
}

TEST_F(WindowlessInstall, StalledDownloadFailsAndLeavesNoPart)
{
    std::string part = product["Demo1.zwyn"];
    // The served reply gets extra settings; together with FastClock they make GetInternetFiles
    // fail, and neither the download folder nor /Installer may then hold the part.
    server.Serve("/Demo1.zwyn", {200, part, part.size() / 3, 30000});
    ReadConfiguration();
    SetDownloadClock(FastClock);
    EXPECT_EQ(zip.GetInternetFiles(nullptr, nullptr, &gCancel), 0);
    EXPECT_EQ(ReadFile("/Tmp/Downloads/Demo1.zwyn"), "");
    EXPECT_EQ(ReadFile("/Installer/Demo1.zwyn"), "");
    EXPECT_EQ(InstallFolders(), -1);  // the part is still missing
}

}  // namespace
