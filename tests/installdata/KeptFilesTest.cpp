// The items an install replaces are kept aside until it ends: its undo gives every one back
// as it was, its end removes them, and a killed run's are dealt with by the next install.
#include "ArchiveWriter.h"
#include "CopyEngine.h"
#include "FileSidecar.h"
#include "InstallAppServices.h"
#include "MountTable.h"
#include "Posix.h"
#include "TestRoot.h"
#include "UnnamedFiles.h"
#include "Zipage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using wynpack::ArchiveEntry;
using wynpack::ArchiveWriter;
using wyntest::HostPath;
using wyntest::ReadFile;
using wyntest::WriteFile;

namespace {

constexpr UInt64 kCapacity = 100000000;

// What the files below a folder hold on its volume: a companion its resource fork.
UInt64 HeldBelow(const std::string& mac)
{
    UInt64 held = 0;
    for (const auto& [path, bytes] : wyntest::FilesBelow(mac)) {
        const bool companion = fs::path(path).filename().string().rfind(".~side~.", 0) == 0;
        held += companion ? (bytes.size() > 32 ? bytes.size() - 32 : 0) : bytes.size();
    }
    return held;
}

UInt64 Room()
{
    struct macsim::statfs volume;
    EXPECT_EQ(macsim::statfs("/", &volume), 0);
    return UInt64(volume.f_bavail) * volume.f_bsize;
}

// Anything of a run's keeping left below the root.
std::string KeptLeft() { return wyntest::ItemsNamed(KeptFiles::kReplacedFiles); }

// An earlier install's file with its Finder information and resource fork.
void WriteDecorated(const std::string& mac, const std::string& bytes, const char* typeCreator)
{
    WriteFile(mac, bytes);
    UInt8 info[16] = {};
    std::memcpy(info, typeCreator, 8);
    ASSERT_EQ(macsim::WriteSidecarInfo(HostPath(mac), info, nullptr), 0);
    const int fork = macsim::OpenSidecarForFork(HostPath(mac), true);
    ASSERT_GE(fork, 0);
    ASSERT_EQ(::pwrite(fork, "fork", 4, macsim::kSidecarHeaderSize), 4);
    ::close(fork);
}

enum class Copy { kArchive, kFolder };

constexpr int kMany = 24;  // enough files in a folder for the extraction's workers

std::string ManyName(int i) { return "f" + std::to_string(i); }

// Writes readme.txt, new.txt, Sub/data.bin and Many/f0..f23 into /Dest, then readme.txt a
// second time, as two folders of one install may: the second replaces the run's own file.
void InstallOverDest(Copy how, InstalledFiles& list)
{
    if (how == Copy::kArchive) {
        ArchiveWriter w;
        const uint32_t top = w.AddFolder({{"readme.txt", "new readme"}, {"new.txt", "new"}});
        const uint32_t sub = w.AddFolder({{"data.bin", std::string(3000, 'n')}});
        std::vector<ArchiveEntry> many;
        for (int i = 0; i < kMany; ++i)
            many.push_back({ManyName(i), "new " + ManyName(i)});
        const uint32_t workers = w.AddFolder(many);
        const uint32_t again = w.AddFolder({{"readme.txt", "second readme"}});
        w.SetInstallerBlock(w.AddFolder({{"config.ini", "ini"}}));
        WriteFile("/Inst/prod.zwyn", w.Finish());
        Zipage zip;
        ASSERT_EQ(zip.OpenR(u"/Inst", u"/Inst", u"prod", 0), 0);
        for (auto [offset, folder] :
             {std::pair{top, u"/Dest"}, {sub, u"/Dest/Sub"}, {workers, u"/Dest/Many"}, {again, u"/Dest"}}) {
            std::u16string dest = folder;
            ASSERT_EQ(zip.ExtractFolder(dest.data(), offset, nullptr, nullptr, nullptr, nullptr, &list, 0), 0);
        }
        return;
    }
    WriteFile("/Src/One/readme.txt", "new readme");
    WriteFile("/Src/One/new.txt", "new");
    WriteFile("/Src/One/Sub/data.bin", std::string(3000, 'n'));
    for (int i = 0; i < kMany; ++i)
        WriteFile("/Src/One/Many/" + ManyName(i), "new " + ManyName(i));
    WriteFile("/Src/Two/readme.txt", "second readme");
    Dossier everything;
    ASSERT_EQ(CopyFolder(&everything, u"/Src/One", u"/Dest", nullptr, nullptr, nullptr, nullptr, true), 1);
    ASSERT_EQ(CopyFolder(&everything, u"/Src/Two", u"/Dest", nullptr, nullptr, nullptr, nullptr, true), 1);
}

struct KeptCase {
    const char* name;
    Copy how;
    bool undone;  // else the install finished
};

void PrintTo(const KeptCase& c, std::ostream* out) { *out << c.name; }

class ReplacedItems : public ::testing::TestWithParam<KeptCase> {
protected:
    void SetUp() override { app = &services; }
    void TearDown() override { app = nullptr; }
    InstallAppServices services;
};

TEST_P(ReplacedItems, AreGivenBackByTheUndoAndRemovedAtTheEnd)
{
    const KeptCase& c = GetParam();
    WriteFile("/.macsim-mounts", "/dev/disk0\t/\tfixed\t-\t1\t" + std::to_string(kCapacity) + "\n");
    WriteDecorated("/Dest/readme.txt", "old readme", "TEXTttxt");
    WriteDecorated("/Dest/Sub/data.bin", "old data", "BINAwynb");
    WriteFile("/Dest/other.txt", "not the product's");
    for (int i = 0; i < kMany; ++i)
        WriteFile("/Dest/Many/" + ManyName(i), "old " + ManyName(i));
    const auto before = wyntest::FilesBelow("/Dest");
    const UInt64 heldBefore = HeldBelow("/Dest"), roomBefore = Room();

    InstalledFiles& list = services.aInstalledFiles;
    list.Kept().Begin("/Dest");
    InstallOverDest(c.how, list);
    EXPECT_EQ(ReadFile("/Dest/readme.txt"), "second readme");
    EXPECT_EQ(ReadFile("/Dest/Sub/data.bin"), std::string(3000, 'n'));
    EXPECT_NE(KeptLeft(), "");
    // Every file the install wrote without a name has one now, and is counted as such.
    EXPECT_FALSE(macsim::mounts::UnnamedFiles::Any());
    // Kept aside, the old files still hold their room.
    EXPECT_EQ(Room() + HeldBelow("/Dest"), roomBefore + heldBefore);

    if (c.undone) {
        for (int i = 0; i < list.GetSize(); ++i)
            macsim::unlink(list[i]);
        EXPECT_TRUE(list.Kept().PutBack());
        EXPECT_EQ(wyntest::FilesBelow("/Dest"), before);
    } else {
        EXPECT_TRUE(list.Kept().Drop());
        EXPECT_EQ(ReadFile("/Dest/readme.txt"), "second readme");
        EXPECT_EQ(ReadFile("/Dest/new.txt"), "new");
        EXPECT_EQ(ReadFile("/Dest/other.txt"), "not the product's");
    }
    EXPECT_EQ(KeptLeft(), "");
    EXPECT_EQ(Room() + HeldBelow("/Dest"), roomBefore + heldBefore);
}

const KeptCase kKeptCases[] = {
    {"ArchiveUndone", Copy::kArchive, true},
    {"ArchiveFinished", Copy::kArchive, false},
    {"FolderCopyUndone", Copy::kFolder, true},
    {"FolderCopyFinished", Copy::kFolder, false},
};

INSTANTIATE_TEST_SUITE_P(KeptFiles, ReplacedItems, ::testing::ValuesIn(kKeptCases),
                         [](const ::testing::TestParamInfo<KeptCase>& info) { return std::string(info.param.name); });

// A run that ended without giving back or removing its items (killed) leaves its folder
// unlocked: the next run puts each item back where its name is free and removes the others;
// a run still going keeps its own.
TEST(KeptFiles, AKilledRunsItemsGoBackWhereTheirNamesAreFree)
{
    WriteFile("/Dest/live.txt", "live");
    WriteFile("/Dest/taken.txt", "old taken");
    WriteDecorated("/Dest/Sub/free.txt", "old free", "TEXTttxt");
    const std::string freeCompanion = ReadFile("/Dest/Sub/.~side~.free.txt");
    KeptFiles live;
    live.Begin("/Dest");
    ASSERT_EQ(live.Keep(HostPath("/Dest/live.txt")), 0);
    {
        KeptFiles killed;
        killed.Begin("/Dest");
        ASSERT_EQ(killed.Keep(HostPath("/Dest/taken.txt")), 0);
        ASSERT_EQ(killed.Keep(HostPath("/Dest/Sub/free.txt")), 0);
        WriteFile("/Dest/TAKEN.TXT", "the killed run's");
    }
    KeptFiles next;
    next.Begin("/Dest");
    EXPECT_EQ(ReadFile("/Dest/TAKEN.TXT"), "the killed run's");
    EXPECT_FALSE(fs::exists(HostPath("/Dest/taken.txt")));
    EXPECT_EQ(ReadFile("/Dest/Sub/free.txt"), "old free");
    EXPECT_EQ(ReadFile("/Dest/Sub/.~side~.free.txt"), freeCompanion);
    EXPECT_FALSE(fs::exists(HostPath("/Dest/live.txt")));
    EXPECT_TRUE(live.PutBack());
    EXPECT_EQ(ReadFile("/Dest/live.txt"), "live");
    EXPECT_EQ(KeptLeft(), "");
}

// A kind of keeping whose leftovers are cleared under a lock of its own (the uninstall log's)
// names its folders otherwise: the sweeps of the replaced files, which take no such lock,
// leave them to it.
TEST(KeptFiles, ASweepClearsOnlyTheLeftoversOfItsKind)
{
    WriteFile("/Dest/log", "earlier");
    {
        KeptFiles killed(".log.kept-");
        killed.Begin("/Dest");
        ASSERT_EQ(killed.Keep(HostPath("/Dest/log")), 0);
    }
    KeptFiles files;
    files.Begin("/Dest");
    KeptFiles::RemoveLeftovers("/Dest");
    EXPECT_FALSE(fs::exists(HostPath("/Dest/log")));
    KeptFiles::RemoveLeftovers("/Dest", ".log.kept-");
    EXPECT_EQ(ReadFile("/Dest/log"), "earlier");
    EXPECT_EQ(std::distance(fs::directory_iterator(HostPath("/Dest")), fs::directory_iterator()), 1);
}

}  // namespace
