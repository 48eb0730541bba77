// The items an install replaces are kept aside until it ends: its undo gives every one back
// as it was, its end removes them, and a killed run's are dealt with by the next install.
#include "ArchiveWriter.h"
#include "CopyEngine.h"
#include "FileSidecar.h"
#include "InstallAppServices.h"
#include "KeptNames.h"
#include "KeptSweep.h"
#include "MountTable.h"
#include "Posix.h"
#include "TestRoot.h"
#include "UnnamedFiles.h"
#include "Zipage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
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

// A scratch file's name of this process's run.
std::string RunScratch(const char* prefix, const char* six) { return prefix + kept::RunTag() + six; }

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

// The names in a folder that start with prefix, a line each, sorted.
std::string ItemsNamedIn(const std::string& mac, const std::string& prefix)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(HostPath(mac)))
        if (entry.path().filename().string().rfind(prefix, 0) == 0)
            names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    std::string lines;
    for (const std::string& name : names)
        lines += name + "\n";
    return lines;
}

// In a child where /Dest/Other is a file system of its own: a reinstall there keeps the
// earlier file and gives it back. 0, else the number of the step that failed.
int ReplaceOnAnotherFileSystem()
{
    WriteFile("/Dest/top.txt", "old top");
    WriteFile("/Dest/Other/o.txt", "old o");
    const auto before = wyntest::FilesBelow("/Dest");
    KeptFiles kept;
    kept.Begin("/Dest");
    if (kept.Keep(HostPath("/Dest/top.txt")) != 0)
        return 1;
    if (const int err = kept.Keep(HostPath("/Dest/Other/o.txt")))
        return err == EXDEV ? 2 : 3;
    WriteFile("/Dest/Other/o.txt", "new o");
    if (!kept.PutBack())
        return 4;
    if (wyntest::FilesBelow("/Dest") != before || !KeptLeft().empty())
        return 5;
    // The same through a folder copy of the install's.
    InstallAppServices services;
    app = &services;
    WriteFile("/Src/Other/o.txt", "copied o");
    services.aInstalledFiles.Kept().Begin("/Dest");
    Dossier everything;
    if (CopyFolder(&everything, u"/Src", u"/Dest", nullptr, nullptr, nullptr, nullptr, true) != 1)
        return 6;
    if (ReadFile("/Dest/Other/o.txt") != "copied o" || !services.aInstalledFiles.Kept().PutBack())
        return 7;
    app = nullptr;
    return wyntest::FilesBelow("/Dest") == before && KeptLeft().empty() ? 0 : 8;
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

// Writes files into a folder as an install does: through an archive's folder block, or a
// copy of a folder of the disc.
bool WriteInto(Copy how, const std::u16string& folder, const std::vector<ArchiveEntry>& files, InstalledFiles& list)
{
    static int written = 0;
    const std::string source = "/Src/W" + std::to_string(++written);
    if (how == Copy::kArchive) {
        ArchiveWriter w;
        const uint32_t block = w.AddFolder(files);
        w.SetInstallerBlock(w.AddFolder({{"config.ini", "ini"}}));
        WriteFile(source + "/prod.zwyn", w.Finish());
        Zipage zip;
        const std::u16string from(source.begin(), source.end());
        std::u16string dest = folder;
        return zip.OpenR(from.c_str(), from.c_str(), u"prod", 0) == 0 &&
               zip.ExtractFolder(dest.data(), block, nullptr, nullptr, nullptr, nullptr, &list, 0) == 0;
    }
    for (const ArchiveEntry& file : files)
        WriteFile(source + "/" + file.name, file.data);
    const std::u16string from(source.begin(), source.end());
    Dossier everything;
    return CopyFolder(&everything, from.c_str(), folder.c_str(), nullptr, nullptr, nullptr, nullptr, true) == 1;
}

// Ends the install as the case says: undone (its files removed, the kept ones put back) or
// finished.
void EndInstall(bool undone, InstalledFiles& list)
{
    if (undone) {
        for (int i = 0; i < list.GetSize(); ++i)
            macsim::unlink(list[i]);
        EXPECT_TRUE(list.Kept().PutBack());
    } else {
        EXPECT_TRUE(list.Kept().Drop());
    }
    EXPECT_EQ(KeptLeft(), "");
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

// A file written through a folder link and again through the folder itself is one item of
// the volume: the run's own first copy is never kept as if it had been there before.
TEST_P(ReplacedItems, AFileReachedByTwoSpellingsIsKeptOnce)
{
    const KeptCase& c = GetParam();
    WriteFile("/Dest/sub/c", "old c");
    fs::create_directory_symlink("sub", HostPath("/Dest/dirlnk"));
    InstalledFiles& list = services.aInstalledFiles;
    list.Kept().Begin("/Dest");
    ASSERT_TRUE(WriteInto(c.how, u"/Dest/sub", {{"c", "first"}}, list));
    ASSERT_TRUE(WriteInto(c.how, u"/Dest/DIRLNK", {{"C", "second"}}, list));
    EXPECT_EQ(ReadFile("/Dest/sub/c"), "second");
    EndInstall(c.undone, list);
    EXPECT_EQ(ReadFile("/Dest/sub/c"), c.undone ? "old c" : "second");
}

// A write that found no room before anything was kept leaves the earlier file where it is,
// and unclaimed: the next write of the path keeps it, and the undo gives it back.
TEST_P(ReplacedItems, AWriteThatFailedClaimsNothing)
{
    const KeptCase& c = GetParam();
    WriteDecorated("/Dest/readme.txt", "old readme", "TEXTttxt");
    const auto before = wyntest::FilesBelow("/Dest");
    ASSERT_EQ(macsim::MountTable::SetCapacity("/", kCapacity), 0);
    ASSERT_EQ(macsim::MountTable::SetFreeSpace("/", 1000, 1), 0);
    InstalledFiles& list = services.aInstalledFiles;
    list.Kept().Begin("/Dest");
    const std::string large(5000, 'n');
    ASSERT_FALSE(WriteInto(c.how, u"/Dest", {{"readme.txt", large}}, list));
    EXPECT_EQ(ReadFile("/Dest/readme.txt"), "old readme");
    ASSERT_EQ(macsim::MountTable::SetFreeSpace("/", kCapacity / 2, 1), 0);
    ASSERT_TRUE(WriteInto(c.how, u"/Dest", {{"readme.txt", large}}, list));
    EXPECT_EQ(ReadFile("/Dest/readme.txt"), large);
    EndInstall(c.undone, list);
    if (c.undone)
        EXPECT_EQ(wyntest::FilesBelow("/Dest"), before);
    else
        EXPECT_EQ(ReadFile("/Dest/readme.txt"), large);
}

// A link copied over an item whose name differs in letter case only replaces it, kept aside
// first: the volume never holds two items of one name.
class CopiedLinks : public ReplacedItems {};

TEST_P(CopiedLinks, ReplaceANameInOtherLetters)
{
    const KeptCase& c = GetParam();
    WriteDecorated("/Dest/Lib", "old lib", "TEXTttxt");
    const auto before = wyntest::FilesBelow("/Dest");
    fs::create_directories(HostPath("/Src/Links"));
    fs::create_symlink("Versions/Current", HostPath("/Src/Links/lib"));
    InstalledFiles& list = services.aInstalledFiles;
    list.Kept().Begin("/Dest");
    Dossier everything;
    ASSERT_EQ(CopyFolder(&everything, u"/Src/Links", u"/Dest", nullptr, nullptr, nullptr, nullptr, true), 1);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(HostPath("/Dest")))
        if (entry.path().filename().string().rfind(KeptFiles::kReplacedFiles, 0) != 0 &&
            !macsim::IsSidecarName(entry.path().filename().string()))
            names.push_back(entry.path().filename().string());
    ASSERT_EQ(names.size(), 1u) << "two items of one name";
    EXPECT_TRUE(fs::is_symlink(HostPath("/Dest/" + names[0])));
    EndInstall(c.undone, list);
    if (c.undone) {
        EXPECT_EQ(wyntest::FilesBelow("/Dest"), before);
    }
}

const KeptCase kKeptCases[] = {
    {"ArchiveUndone", Copy::kArchive, true},
    {"ArchiveFinished", Copy::kArchive, false},
    {"FolderCopyUndone", Copy::kFolder, true},
    {"FolderCopyFinished", Copy::kFolder, false},
};

INSTANTIATE_TEST_SUITE_P(KeptFiles, ReplacedItems, ::testing::ValuesIn(kKeptCases),
                         [](const ::testing::TestParamInfo<KeptCase>& info) { return std::string(info.param.name); });
// Archives hold no links.
INSTANTIATE_TEST_SUITE_P(KeptFiles, CopiedLinks, ::testing::Values(kKeptCases[2], kKeptCases[3]),
                         [](const ::testing::TestParamInfo<KeptCase>& info) { return std::string(info.param.name); });

// A run that ended without giving back or removing its items (killed) leaves its folder
// unlocked; a run still going keeps its own. Until the killed run's point of no cancel, what
// it kept is the earlier install, which the next run gives back whole, over what the killed
// run wrote at its names in any letter case; after it, the next run removes each item where
// something took its name, and puts it back where its name is free. What the killed run
// added at names that were free stays.
TEST(KeptFiles, AKilledRunsItemsGoBackAsItsPointOfNoCancelSays)
{
    const struct {
        const char* name;
        bool finished;  // the killed run passed its point of no cancel
    } cases[] = {{"killed before its point of no cancel", false}, {"killed after it", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(HostPath("/Dest"));
        WriteFile("/Dest/live.txt", "live");
        WriteDecorated("/Dest/taken.txt", "old taken", "TEXTttxt");
        WriteDecorated("/Dest/Sub/free.txt", "old free", "TEXTttxt");
        auto earlier = wyntest::FilesBelow("/Dest");
        KeptFiles live;
        live.Begin("/Dest");
        ASSERT_EQ(live.Keep(HostPath("/Dest/live.txt")), 0);
        {
            KeptFiles killed;
            killed.Begin("/Dest");
            ASSERT_EQ(killed.Keep(HostPath("/Dest/taken.txt")), 0);
            ASSERT_EQ(killed.Keep(HostPath("/Dest/Sub/free.txt")), 0);
            WriteDecorated("/Dest/TAKEN.TXT", "the killed run's", "TEXTkill");
            WriteFile("/Dest/added.txt", "the killed run's own");
            if (c.finished) {
                ASSERT_TRUE(killed.Commit());
            }
        }
        KeptFiles next;
        next.Begin("/Dest");
        EXPECT_FALSE(fs::exists(HostPath("/Dest/live.txt")));
        EXPECT_TRUE(live.PutBack());
        EXPECT_EQ(ReadFile("/Dest/live.txt"), "live");
        EXPECT_EQ(KeptLeft(), "");
        const auto now = wyntest::FilesBelow("/Dest");
        if (c.finished) {
            EXPECT_EQ(ReadFile("/Dest/TAKEN.TXT"), "the killed run's");
            EXPECT_FALSE(fs::exists(HostPath("/Dest/taken.txt")));
            EXPECT_EQ(ReadFile("/Dest/Sub/free.txt"), "old free");
            EXPECT_EQ(now.at("Sub/.~side~.free.txt"), earlier.at("Sub/.~side~.free.txt"));
            EXPECT_EQ(ReadFile("/Dest/added.txt"), "the killed run's own");
        } else {
            earlier["added.txt"] = "the killed run's own";
            EXPECT_EQ(now, earlier);
        }
    }
}

// An item goes aside after its companion and back before it: a run killed between the two
// leaves the companion alone in its folder, and the next install gives it back to its item,
// the earlier install's Finder information whole; a finished run's goes.
TEST(KeptFiles, ACompanionAKillLeftAloneGoesBackToItsItem)
{
    enum class Cut { kGoingAside, kComingBack, kRemovedFinished };
    const struct {
        const char* name;
        Cut cut;
    } cases[] = {{"killed as it went aside", Cut::kGoingAside},
                 {"killed as the undo put it back", Cut::kComingBack},
                 {"killed as a finished run removed it", Cut::kRemovedFinished}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(HostPath("/Dest"));
        WriteDecorated("/Dest/a.txt", "old a", "TEXTuser");
        const auto earlier = wyntest::FilesBelow("/Dest");
        std::map<std::string, std::string> finished;
        {
            KeptFiles killed;
            killed.Begin("/Dest");
            ASSERT_EQ(killed.Keep(HostPath("/Dest/a.txt")), 0);
            std::string home;
            for (const auto& entry : fs::directory_iterator(HostPath("/Dest")))
                home = entry.path().string();
            ASSERT_TRUE(fs::exists(home + "/.~side~.a.txt"));
            if (c.cut != Cut::kGoingAside)
                WriteDecorated("/Dest/a.txt", "new a", "TEXTnew ");
            if (c.cut == Cut::kRemovedFinished) {
                ASSERT_TRUE(killed.Commit());
                finished = wyntest::FilesBelow("/Dest");
                for (auto file = finished.begin(); file != finished.end();)
                    file = file->first.rfind(".wynkept-", 0) == 0 ? finished.erase(file) : std::next(file);
                ASSERT_EQ(::unlink((home + "/a.txt").c_str()), 0);
            } else {
                // The item back at its name (over the run's own, coming back), its companion
                // not yet.
                ASSERT_EQ(::rename((home + "/a.txt").c_str(), HostPath("/Dest/a.txt").c_str()), 0);
            }
        }
        KeptFiles next;
        next.Begin("/Dest");
        EXPECT_EQ(wyntest::FilesBelow("/Dest"), c.cut == Cut::kRemovedFinished ? finished : earlier);
        EXPECT_EQ(KeptLeft(), "");
    }
}

// An item the undo cannot put back (its folder went) stays a run's leftover: the next
// install puts it back once its folder is there again.
TEST(KeptFiles, WhatTheUndoCouldNotPutBackIsLeftToTheNextInstall)
{
    WriteFile("/Dest/top.txt", "old top");
    WriteFile("/Dest/Sub/a.txt", "old a");
    KeptFiles kept;
    kept.Begin("/Dest");
    for (const char* item : {"/Dest/top.txt", "/Dest/Sub/a.txt"})
        ASSERT_EQ(kept.Keep(HostPath(item)), 0) << item;
    fs::remove_all(HostPath("/Dest/Sub"));
    EXPECT_FALSE(kept.PutBack());
    EXPECT_EQ(ReadFile("/Dest/top.txt"), "old top");
    EXPECT_NE(KeptLeft(), "");
    EXPECT_TRUE(KeptFiles::RemoveLeftovers("/Dest"));
    EXPECT_NE(KeptLeft(), "") << "an item whose folder went is kept for it";
    fs::create_directory(HostPath("/Dest/Sub"));
    EXPECT_TRUE(KeptFiles::RemoveLeftovers("/Dest"));
    EXPECT_EQ(KeptLeft(), "");
    EXPECT_EQ(wyntest::FilesBelow("/Dest"),
              (std::map<std::string, std::string>{{"top.txt", "old top"}, {"Sub/a.txt", "old a"}}));
}

// A folder is a killed run's only when a run made it: named as a run names its folders,
// and holding the mark a run writes. A user's folder of a like name keeps all it holds.
TEST(KeptFiles, ASweepLeavesTheFoldersNoRunMade)
{
    const std::string mark = std::string(kept::kReplacedFiles) + kept::kMarkSuffix;
    enum class Mark { kNone, kLink, kOtherText, kFile, kElsewhere };
    const struct {
        const char* name;
        Mark mark;
    } cases[] = {
        {".wynkept-abcdef", Mark::kNone},
        {".wynkept-abcdef", Mark::kOtherText},
        {".wynkept-abcdef", Mark::kFile},
        // The mark of a run's folder beside items outside its destination, found through its
        // home only: never taken for a home by an install into the folder that holds it.
        {".wynkept-abcdef", Mark::kElsewhere},
        {".wynkept-abcdefg", Mark::kLink},
        {".wynkept-abc.ef", Mark::kLink},
        {".wynkept-", Mark::kLink},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " mark " + std::to_string(int(c.mark)));
        fs::remove_all(HostPath("/Dest"));
        const std::string folder = std::string("/Dest/") + c.name;
        WriteFile(folder + "/Settings/prefs.plist", "prefs");
        WriteFile(folder + "/readme.txt", "the user's");
        const std::string markPath = HostPath(folder + "/" + mark);
        if (c.mark == Mark::kLink || c.mark == Mark::kOtherText || c.mark == Mark::kElsewhere)
            fs::create_symlink(c.mark == Mark::kLink        ? kept::kMark
                               : c.mark == Mark::kElsewhere ? kept::kStoreMark
                                                            : "wyn installer",
                               markPath);
        if (c.mark == Mark::kFile)
            WriteFile(folder + "/" + mark, kept::kMark);
        const auto before = wyntest::FilesBelow("/Dest");
        KeptFiles next;
        next.Begin("/Dest");
        EXPECT_TRUE(KeptFiles::RemoveLeftovers("/Dest"));
        EXPECT_EQ(wyntest::FilesBelow("/Dest"), before);
    }
}

// A folder of the destination that became a link to elsewhere after the kill is never gone
// through: nothing is written where the link points, and the items that stood in it stay
// kept until a real folder stands there again.
TEST(KeptFiles, ASweepPutsNothingBackThroughALink)
{
    WriteFile("/Dest/Sub/free.txt", "old free");
    WriteFile("/Dest/Sub/Deeper/deep.txt", "old deep");
    {
        KeptFiles killed;
        killed.Begin("/Dest");
        ASSERT_EQ(killed.Keep(HostPath("/Dest/Sub/free.txt")), 0);
        ASSERT_EQ(killed.Keep(HostPath("/Dest/Sub/Deeper/deep.txt")), 0);
    }
    fs::remove_all(HostPath("/Dest/Sub"));
    fs::create_directories(HostPath("/Elsewhere/Deeper"));
    // A host path, as the volume never reads one: its lookups would not leave the root.
    fs::create_directory_symlink(HostPath("/Elsewhere"), HostPath("/Dest/Sub"));
    EXPECT_TRUE(KeptFiles::RemoveLeftovers("/Dest"));
    EXPECT_EQ(wyntest::ListTree(HostPath("/Elsewhere")), "Deeper/\n");
    EXPECT_NE(KeptLeft(), "");
    fs::remove(HostPath("/Dest/Sub"));
    fs::create_directories(HostPath("/Dest/Sub/Deeper"));
    EXPECT_TRUE(KeptFiles::RemoveLeftovers("/Dest"));
    EXPECT_EQ(KeptLeft(), "");
    EXPECT_EQ(wyntest::FilesBelow("/Dest"),
              (std::map<std::string, std::string>{{"Sub/free.txt", "old free"}, {"Sub/Deeper/deep.txt", "old deep"}}));
}

// An item of a killed run that cannot go back is never removed for it: it stays kept,
// marked, and the next install after the obstacle went puts it back.
TEST(KeptFiles, AnItemThatCannotGoBackStaysForTheNextInstall)
{
    const struct {
        const char* name;
        void (*block)();
        void (*clear)();
    } cases[] = {
        {"a folder at its name",
         [] {
             fs::remove(HostPath("/Dest/Sub/a.txt"));
             WriteFile("/Dest/Sub/a.txt/inside", "a folder's");
         },
         [] { fs::remove_all(HostPath("/Dest/Sub/a.txt")); }},
        {"its folder became a link within the volume",
         [] {
             fs::rename(HostPath("/Dest/Sub"), HostPath("/Moved"));
             fs::create_directory_symlink("../Elsewhere", HostPath("/Dest/Sub"));
         },
         [] {
             fs::remove(HostPath("/Dest/Sub"));
             fs::rename(HostPath("/Moved"), HostPath("/Dest/Sub"));
         }},
        {"its folder went", [] { fs::rename(HostPath("/Dest/Sub"), HostPath("/Moved")); },
         [] { fs::rename(HostPath("/Moved"), HostPath("/Dest/Sub")); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* folder : {"/Dest", "/Elsewhere", "/Moved"})
            fs::remove_all(HostPath(folder));
        WriteDecorated("/Dest/Sub/a.txt", "old a", "TEXTttxt");
        const auto earlier = wyntest::FilesBelow("/Dest");
        WriteFile("/Elsewhere/a.txt", "another's");
        {
            KeptFiles killed;
            killed.Begin("/Dest");
            ASSERT_EQ(killed.Keep(HostPath("/Dest/Sub/a.txt")), 0);
            WriteFile("/Dest/Sub/a.txt", "the killed run's");
        }
        c.block();
        EXPECT_TRUE(KeptFiles::RemoveLeftovers("/Dest"));
        EXPECT_EQ(ReadFile("/Elsewhere/a.txt"), "another's");
        const auto kept = wyntest::FilesBelow("/Dest");
        EXPECT_EQ(std::count_if(kept.begin(), kept.end(), [](const auto& file) { return file.second == "old a"; }), 1);
        EXPECT_NE(KeptLeft(), "");
        c.clear();
        EXPECT_TRUE(KeptFiles::RemoveLeftovers("/Dest"));
        EXPECT_EQ(wyntest::FilesBelow("/Dest"), earlier);
        EXPECT_EQ(KeptLeft(), "");
    }
}

// A run's home is in its destination however its items lie: a run killed while it had kept
// only items elsewhere, its destination not made yet, is found by the next install over
// that destination. A run that ends with the destination it made empty removes it.
TEST(KeptFiles, ARunsHomeIsInItsDestinationBeforeItsFirstKeep)
{
    WriteDecorated("/Docs/Out.txt", "the user's", "TEXTttxt");
    const auto docs = wyntest::FilesBelow("/Docs");
    {
        KeptFiles killed;
        killed.Begin("/Dest");
        ASSERT_EQ(killed.Keep(HostPath("/Docs/Out.txt")), 0);
        killed.NoteScratchFolder(HostPath("/Docs"));
        WriteFile("/Docs/Out.txt", "the killed run's");
        WriteFile("/Docs/" + RunScratch(kept::kScratchCopy, "Qw12Er"), "half copied");
    }
    ASSERT_TRUE(fs::is_directory(HostPath("/Dest")));
    EXPECT_NE(ItemsNamedIn("/Dest", KeptFiles::kReplacedFiles), "");
    KeptFiles next;
    next.Begin("/Dest");
    EXPECT_EQ(wyntest::FilesBelow("/Docs"), docs);
    EXPECT_EQ(KeptLeft(), "");

    for (bool undone : {true, false}) {
        for (bool wroteThere : {false, true}) {
            SCOPED_TRACE(std::string(undone ? "undone" : "finished") + (wroteThere ? ", wrote there" : ""));
            fs::remove_all(HostPath("/Apps"));
            KeptFiles run;
            run.Begin("/Apps/Product");
            ASSERT_EQ(run.Keep(HostPath("/Docs/Out.txt")), 0);
            WriteFile("/Docs/Out.txt", "the run's");
            if (wroteThere)
                WriteFile("/Apps/Product/new.txt", "new");
            EXPECT_TRUE(undone ? run.PutBack() : run.Drop());
            EXPECT_EQ(ReadFile("/Docs/Out.txt"), undone ? "the user's" : "the run's");
            EXPECT_EQ(fs::exists(HostPath("/Apps")), wroteThere);
            if (wroteThere) {
                EXPECT_EQ(wyntest::ListTree(HostPath("/Apps/Product")), "new.txt\n");
            }
        }
    }
    EXPECT_EQ(KeptLeft(), "");
}

// The undo puts nothing back through a folder that became a link while the run went on, to
// a host path or within the volume: the item stays kept, marked, the undo says it could not
// give everything back, and the next install puts it back over what stands at its name
// once a real folder is there again, an undo after the point of no cancel included.
TEST(KeptFiles, TheUndoPutsNothingBackThroughALink)
{
    const struct {
        const char* name;
        bool hostLink;
        bool finished;  // undone after its point of no cancel (its log could not be written)
    } cases[] = {{"a link to a host path", true, false}, {"a link within the volume, after the point", false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* folder : {"/Dest", "/Elsewhere", "/Moved"})
            fs::remove_all(HostPath(folder));
        WriteDecorated("/Dest/Sub/a.txt", "old a", "TEXTttxt");
        WriteFile("/Dest/top.txt", "old top");
        const auto earlier = wyntest::FilesBelow("/Dest");
        fs::create_directories(HostPath("/Elsewhere"));
        KeptFiles run;
        run.Begin("/Dest");
        for (const char* item : {"/Dest/Sub/a.txt", "/Dest/top.txt"})
            ASSERT_EQ(run.Keep(HostPath(item)), 0) << item;
        WriteFile("/Dest/Sub/a.txt", "the run's");
        WriteFile("/Dest/top.txt", "the run's");
        if (c.finished) {
            ASSERT_TRUE(run.Commit());
        }
        fs::rename(HostPath("/Dest/Sub"), HostPath("/Moved"));
        fs::create_directory_symlink(c.hostLink ? HostPath("/Elsewhere") : "../Elsewhere", HostPath("/Dest/Sub"));
        EXPECT_FALSE(run.PutBack());
        EXPECT_EQ(wyntest::ListTree(HostPath("/Elsewhere")), "");
        EXPECT_EQ(ReadFile("/Dest/top.txt"), "old top");
        EXPECT_NE(KeptLeft(), "");
        fs::remove(HostPath("/Dest/Sub"));
        fs::rename(HostPath("/Moved"), HostPath("/Dest/Sub"));
        EXPECT_TRUE(KeptFiles::RemoveLeftovers("/Dest"));
        EXPECT_EQ(wyntest::FilesBelow("/Dest"), earlier);
        EXPECT_EQ(KeptLeft(), "");
    }
}

// A killed run's folders beside items outside the destination, and its scratch files, are
// found through its folder in the destination: its items go back, the scratch files of the
// folders it staged in go, told by the run's tag, and nothing else of a like name: a
// product's items, the user's named as scratch files, or another run's, are of no run.
TEST(KeptFiles, ASweepClearsWhatAKilledRunNotedElsewhere)
{
    std::string otherTag = kept::RunTag();
    otherTag[0] = otherTag[0] == 'a' ? 'b' : 'a';
    WriteFile("/Dest/a.txt", "old a");
    WriteDecorated("/Docs/notes.txt", "old notes", "TEXTttxt");
    WriteFile("/Docs/.wyncopy-backup", "the user's");
    WriteFile("/Docs/.wynpart-abcdefgh123456", "the user's");
    WriteFile("/Docs/" + std::string(kept::kScratchFile) + otherTag + "Ab12Cd", "another run's");
    WriteFile("/Dest/.wynpart-abcdef", "a product's item");
    WriteFile("/Dest/.wyncopy-abcdef", "a product's item");
    const auto docs = wyntest::FilesBelow("/Docs");
    {
        KeptFiles killed;
        killed.Begin("/Dest");
        ASSERT_EQ(killed.Keep(HostPath("/Dest/a.txt")), 0);
        ASSERT_EQ(killed.Keep(HostPath("/Docs/notes.txt")), 0);
        killed.NoteScratchFolder(HostPath("/Docs"));
        killed.NoteScratchFolder(HostPath("/Dest"));
    }
    WriteFile("/Docs/" + RunScratch(kept::kScratchFile, "Ab12Cd"), "half written");
    WriteFile("/Docs/" + RunScratch(kept::kScratchCopy, "Qw12Er"), "half copied");
    WriteFile("/Dest/" + RunScratch(kept::kScratchFile, "x9Y8z7"), "half written");
    WriteFile("/Dest/.wynpart-short", "the user's");
    WriteFile("/Other/" + RunScratch(kept::kScratchFile, "Ab12Cd"), "a folder the run did not stage in");
    // A run still going (its folder in the destination locked) keeps all it noted.
    KeptFiles live;
    live.Begin("/Dest");
    ASSERT_EQ(live.Keep(HostPath("/Other/" + RunScratch(kept::kScratchFile, "Ab12Cd"))), 0);
    live.NoteScratchFolder(HostPath("/Other"));
    EXPECT_TRUE(KeptFiles::RemoveLeftovers("/Dest"));
    EXPECT_EQ(wyntest::FilesBelow("/Docs"), docs);
    EXPECT_EQ(ReadFile("/Dest/a.txt"), "old a");
    EXPECT_EQ(ItemsNamedIn("/Dest", kept::kScratchFile), ".wynpart-abcdef\n.wynpart-short\n");
    EXPECT_EQ(ItemsNamedIn("/Dest", kept::kScratchCopy), ".wyncopy-abcdef\n");
    EXPECT_TRUE(live.PutBack());
    EXPECT_EQ(ReadFile("/Other/" + RunScratch(kept::kScratchFile, "Ab12Cd")), "a folder the run did not stage in");
    EXPECT_EQ(KeptLeft(), "");
}

// A run's folder beside items outside its destination bears a mark of its own, found through
// its home only: an install into the folder that holds it never takes it for a killed run's
// home, which would give its items back as the earlier install's, over a run still going or
// a finished one.
TEST(KeptFiles, ARunsFolderElsewhereIsNeverTakenForAHome)
{
    for (const bool killed : {false, true}) {
        SCOPED_TRACE(killed ? "killed once finished" : "going on");
        fs::remove_all(HostPath("/Docs"));
        fs::remove_all(HostPath("/Dest"));
        WriteFile("/Docs/notes.txt", "old notes");
        auto run = std::make_unique<KeptFiles>();
        run->Begin("/Dest");
        ASSERT_EQ(run->Keep(HostPath("/Docs/notes.txt")), 0);
        WriteFile("/Docs/notes.txt", "the run's");
        if (killed) {
            ASSERT_TRUE(run->Commit());
            run.reset();
        }
        EXPECT_TRUE(KeptFiles::RemoveLeftovers("/Docs"));
        EXPECT_EQ(ReadFile("/Docs/notes.txt"), "the run's");
        EXPECT_NE(ItemsNamedIn("/Docs", KeptFiles::kReplacedFiles), "");
        if (killed)
            EXPECT_TRUE(KeptFiles::RemoveLeftovers("/Dest"));
        else
            EXPECT_TRUE(run->Drop());
        EXPECT_EQ(ReadFile("/Docs/notes.txt"), "the run's");
        EXPECT_EQ(KeptLeft(), "");
    }
}

// A run names and notes a folder of its own elsewhere before it makes it: one it was
// killed in before it could mark it is empty, and goes with the run, as does its home left
// so; a folder at a noted name that holds anything is not the run's, and stays.
TEST(KeptFiles, AFolderAKillLeftUnmarkedGoesWithTheRun)
{
    for (const bool holds : {false, true}) {
        SCOPED_TRACE(holds ? "holding a file" : "empty");
        WriteFile("/Docs/notes.txt", "old notes");
        std::string store;
        {
            KeptFiles killed;
            killed.Begin("/Dest");
            ASSERT_EQ(killed.Keep(HostPath("/Docs/notes.txt")), 0);
            for (const auto& entry : std::filesystem::directory_iterator(HostPath("/Docs")))
                store = entry.path().string();
        }
        // As the kill left it before the mark: the item not yet in, no mark.
        ASSERT_EQ(::rename((store + "/notes.txt").c_str(), HostPath("/Docs/notes.txt").c_str()), 0);
        ASSERT_EQ(::unlink((store + "/" + KeptFiles::kReplacedFiles + "run").c_str()), 0);
        if (holds)
            std::ofstream(store + "/mine.txt") << "the user's";
        EXPECT_TRUE(KeptFiles::RemoveLeftovers("/Dest"));
        EXPECT_EQ(ReadFile("/Docs/notes.txt"), "old notes");
        EXPECT_EQ(std::filesystem::exists(store), holds);
        std::filesystem::remove_all(HostPath("/Docs"));
        std::filesystem::remove_all(HostPath("/Dest"));
    }
    // The run's home, named in its record before it is made, killed before its mark: the
    // next install removes it as its record says. Where no record names it, an empty folder
    // of the name may be a product's, and stays.
    WriteFile("/Dest/.wynkept-Ab12Cd/.keep", "");
    ASSERT_EQ(::unlink(HostPath("/Dest/.wynkept-Ab12Cd/.keep").c_str()), 0);
    EXPECT_TRUE(KeptFiles::RemoveLeftovers("/Dest"));
    EXPECT_TRUE(fs::is_directory(HostPath("/Dest/.wynkept-Ab12Cd")));
    bool left = true;
    EXPECT_TRUE(KeptSweep(KeptFiles::kReplacedFiles, nullptr).ClearRecorded("/Dest/.wynkept-Ab12Cd", {}, false, left));
    EXPECT_FALSE(left);
    EXPECT_EQ(KeptLeft(), "");
}

// A folder of a killed run's whose own folder is away (moved, or a link at its name) keeps
// the record while the earlier install would come back from it; a finished run's items are
// no install's, and hold nothing. A folder of the run's missing where its own folder stands
// was never made, or is gone: nothing waits for it.
TEST(KeptFiles, AFolderAwayKeepsTheRecordOnlyTillTheRunWasFinished)
{
    enum class There { kAway, kLinkAtItsName, kStanding };
    const struct {
        const char* what;
        There there;
        bool finished, left;
    } cases[] = {
        {"away", There::kAway, false, true},
        {"a link at its name", There::kLinkAtItsName, false, true},
        {"away, the run finished", There::kAway, true, false},
        {"its folder standing", There::kStanding, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(HostPath("/Dest"));
        fs::remove_all(HostPath("/Docs"));
        fs::create_directories(HostPath("/Moved"));
        if (c.there == There::kLinkAtItsName) {
            ASSERT_EQ(::symlink("Moved", HostPath("/Dest").c_str()), 0);
            ASSERT_EQ(::symlink("Moved", HostPath("/Docs").c_str()), 0);
        } else if (c.there == There::kStanding) {
            fs::create_directories(HostPath("/Dest"));
            fs::create_directories(HostPath("/Docs"));
        }
        for (const bool home : {true, false}) {
            bool left = !c.left;
            // Its home in the destination, or a folder of its own beside an item elsewhere.
            const std::string folder = home ? "/Dest/.wynkept-Ab12Cd" : "/Docs/.wynkept-Cd34Ef";
            const std::vector<std::string> notes = home ? std::vector<std::string>()
                                                        : std::vector<std::string>{kept::kNoteStore + folder};
            EXPECT_TRUE(KeptSweep(KeptFiles::kReplacedFiles, nullptr)
                            .ClearRecorded(home ? folder : std::string(), notes, c.finished, left));
            EXPECT_EQ(left, c.left) << folder;
        }
        fs::remove_all(HostPath("/Moved"));
    }
}

// A stop cuts the clearing short: what is left is still a killed run's, which the next
// sweep clears.
TEST(KeptFiles, AStoppedSweepLeavesTheRestToTheNext)
{
    for (int i = 0; i < kMany; ++i)
        WriteFile("/Dest/Many/" + ManyName(i), "old " + ManyName(i));
    WriteFile("/Docs/notes.txt", "old notes");
    const auto before = wyntest::FilesBelow("/");
    {
        KeptFiles killed;
        killed.Begin("/Dest");
        for (int i = 0; i < kMany; ++i)
            ASSERT_EQ(killed.Keep(HostPath("/Dest/Many/" + ManyName(i))), 0);
        ASSERT_EQ(killed.Keep(HostPath("/Docs/notes.txt")), 0);
    }
    std::atomic<bool> stop{true};
    EXPECT_FALSE(KeptFiles::RemoveLeftovers("/Dest", KeptFiles::kReplacedFiles, &stop));
    EXPECT_NE(KeptLeft(), "");
    EXPECT_TRUE(KeptFiles::RemoveLeftovers("/Dest"));
    EXPECT_EQ(wyntest::FilesBelow("/"), before);
    EXPECT_EQ(KeptLeft(), "");
}

// A file system of its own at a simulated folder, in the child's mount namespace.
bool MountAt(const std::string& mac)
{
    return ::mount("wyntest", HostPath(mac).c_str(), "tmpfs", 0, "size=1m") == 0;
}

// In a child whose mounts are its own: a killed run's item kept on the root's file system,
// where another file system now stands at its folder, cannot go back (EXDEV) and stays kept;
// once that file system went, it goes back. 0, else the number of the step that failed.
int PutBackPastAnotherFileSystem()
{
    WriteDecorated("/Dest/Other/o.txt", "old o", "TEXTttxt");
    const auto earlier = wyntest::FilesBelow("/Dest");
    {
        KeptFiles killed;
        killed.Begin("/Dest");
        if (killed.Keep(HostPath("/Dest/Other/o.txt")) != 0)
            return 1;
        WriteFile("/Dest/Other/o.txt", "the killed run's");
    }
    if (!MountAt("/Dest/Other"))
        return 77;
    if (!KeptFiles::RemoveLeftovers("/Dest"))
        return 2;
    if (KeptLeft().empty() || !fs::is_empty(HostPath("/Dest/Other")))
        return 3;
    if (::umount(HostPath("/Dest/Other").c_str()) != 0 || !KeptFiles::RemoveLeftovers("/Dest"))
        return 4;
    return wyntest::FilesBelow("/Dest") == earlier && KeptLeft().empty() ? 0 : 5;
}

// Runs body in a child with a mount namespace of its own, where the host allows one.
void InMountNamespace(int (*body)())
{
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            ::_exit(77);
        ::_exit(body());
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77)
        GTEST_SKIP() << "no mount namespace here";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "step " << WEXITSTATUS(status) << " failed";
}

// Files below the destination on another file system are kept on theirs, beside them, and
// given back: the renames never cross file systems.
TEST(KeptFiles, ItemsOnAnotherFileSystemAreKeptOnTheirs)
{
    fs::create_directories(HostPath("/Dest/Other"));
    InMountNamespace([] { return MountAt("/Dest/Other") ? ReplaceOnAnotherFileSystem() : 77; });
}

TEST(KeptFiles, AKilledRunsItemStaysKeptWhileAnotherFileSystemStandsAtItsFolder)
{
    InMountNamespace(PutBackPastAnotherFileSystem);
}

// Items replaced in many folders outside the destination are kept with no descriptor held
// for each of their folders.
TEST(KeptFiles, ItemsInManyFoldersHoldNoDescriptorEach)
{
    constexpr int kFolders = 300;
    for (int i = 0; i < kFolders; ++i)
        WriteFile("/Docs/F" + std::to_string(i) + "/doc.txt", "old " + std::to_string(i));
    const auto before = wyntest::FilesBelow("/Docs");
    struct rlimit limit;
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
    const struct rlimit lowered = {std::min<rlim_t>(limit.rlim_cur, 200), limit.rlim_max};
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &lowered), 0);
    KeptFiles kept;
    kept.Begin("/Dest");
    int failed = 0;
    for (int i = 0; i < kFolders && failed < 3; ++i)
        if (const int err = kept.Keep(HostPath("/Docs/F" + std::to_string(i) + "/doc.txt"))) {
            ADD_FAILURE() << i << ": " << std::strerror(err);
            ++failed;
        }
    EXPECT_TRUE(kept.PutBack());
    ::setrlimit(RLIMIT_NOFILE, &limit);
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(wyntest::FilesBelow("/Docs"), before);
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
