#include "ArchiveWriter.h"
#include "Posix.h"
#include "TestRoot.h"
#include "WordSum.h"
#include "WordSumAhead.h"
#include "Zipage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <string>
#include <thread>
#include <time.h>
#include <vector>

using wynpack::ArchiveEntry;
using wynpack::ArchiveWriter;
using wyntest::HostPath;
using wyntest::ListTree;
using wyntest::ReadFile;
using wyntest::WriteFile;

namespace {

std::string Pattern(size_t n, unsigned seed)
{
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) {
        seed = seed * 1103515245u + 12345u;
        s[i] = char(seed >> 16);
    }
    return s;
}

const std::vector<ArchiveEntry> kFiles = {
    {"readme.txt", std::string(5000, 'r')},
    {"data.bin", Pattern(300000, 7)},  // spans more than one 256 KB output buffer
    {"empty", ""},
};

struct Built {
    std::string bytes;
    uint32_t files = 0;  // block offsets
    uint32_t installer = 0;
    uint32_t none = 0;
};

Built Build(const std::vector<ArchiveEntry>& files = kFiles)
{
    ArchiveWriter w;
    Built b;
    b.files = w.AddFolder(files);
    b.none = w.AddFolder({});
    b.installer = w.AddFolder({{"config.ini", "ini"}});
    w.SetInstallerBlock(b.installer);
    b.bytes = w.Finish();
    return b;
}

int Extract(Zipage& zip, uint32_t offset, const char16_t* to = u"/Dest",
            InstalledFiles* list = nullptr, int part = 0, const std::atomic<bool>* cancel = nullptr)
{
    std::u16string dest = to;
    return zip.ExtractFolder(dest.data(), offset, nullptr, nullptr, cancel, nullptr, list, part);
}

TEST(ArchiveTest, ExtractsFoldersAndRecordsTheFiles)
{
    Built b = Build();
    WriteFile("/Inst/prod.zwyn", b.bytes);
    Zipage zip;
    ASSERT_EQ(zip.OpenR(u"/Inst", u"/Inst", u"prod", 0), 0);
    EXPECT_EQ(zip.GetPreInstallOffset(), b.installer);

    InstalledFiles list;
    ASSERT_EQ(Extract(zip, b.files, u"\\Dest\\Sub", &list), 0);
    for (const ArchiveEntry& e : kFiles)
        EXPECT_EQ(ReadFile("/Dest/Sub/" + e.name), e.data) << e.name;
    ASSERT_EQ(list.GetSize(), 3);
    EXPECT_STREQ(list[1], "/Dest/Sub/data.bin");
    struct stat st;
    ASSERT_EQ(::stat(HostPath("/Dest/Sub/readme.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644 & ~macsim::ProcessUmask());

    EXPECT_EQ(Extract(zip, b.none, u"/Nothing"), 0);
    EXPECT_EQ(ListTree(HostPath("/Nothing")), "");
    ASSERT_EQ(Extract(zip, b.installer, u"/Pre"), 0);
    EXPECT_EQ(ReadFile("/Pre/config.ini"), "ini");
}

// Archives keep no modes: a program (a script, an ELF or a Mach-O binary) is known by its
// first bytes and stays runnable; everything else is an ordinary file.
TEST(ArchiveTest, ExtractedProgramsCanRun)
{
    const struct {
        const char* name;
        std::string data;
        mode_t mode;
    } cases[] = {
        {"script", "#!/bin/sh\necho hi\n", 0755},
        {"elf", std::string("\x7f" "ELF\x02\x01", 6), 0755},
        {"macho", std::string("\xcf\xfa\xed\xfe\x07", 5), 0755},
        {"fat", std::string("\xca\xfe\xba\xbe", 4), 0755},
        {"text", "#include <x>\n", 0644},
        {"hash", "#", 0644},
        {"empty", "", 0644},
        {"data", Pattern(300000, 3), 0644},
    };
    std::vector<ArchiveEntry> entries;
    for (const auto& c : cases)
        entries.push_back({c.name, c.data});
    Built b = Build(entries);
    WriteFile("/Inst/prod.zwyn", b.bytes);
    Zipage zip;
    ASSERT_EQ(zip.OpenR(u"/Inst", u"/Inst", u"prod", 0), 0);
    ASSERT_EQ(Extract(zip, b.files), 0);
    for (const auto& c : cases) {
        struct stat st;
        ASSERT_EQ(::stat(HostPath(std::string("/Dest/") + c.name).c_str(), &st), 0) << c.name;
        EXPECT_EQ(st.st_mode & 0777, c.mode & ~macsim::ProcessUmask()) << c.name;
    }
}

// The volume ignores letter case: an entry replaces a file whose name differs only in
// case, as it replaces one of the same name, and never sits beside it.
TEST(ArchiveTest, ExtractionReplacesFilesWhateverTheirCase)
{
    Built b = Build();
    WriteFile("/Inst/prod.zwyn", b.bytes);
    WriteFile("/Dest/README.TXT", "old");
    WriteFile("/Dest/empty", "old");
    WriteFile("/Dest/other", "kept");
    Zipage zip;
    ASSERT_EQ(zip.OpenR(u"/Inst", u"/Inst", u"prod", 0), 0);
    ASSERT_EQ(Extract(zip, b.files), 0);
    EXPECT_EQ(ListTree(HostPath("/Dest")), "README.TXT\ndata.bin\nempty\nother\n");
    EXPECT_EQ(ReadFile("/Dest/README.TXT"), kFiles[0].data);
    EXPECT_EQ(ReadFile("/Dest/empty"), "");
    EXPECT_EQ(ReadFile("/Dest/other"), "kept");
}

// With several spellings of a name on disk, the entry replaces the one a lookup finds: the
// exact one, else the first in byte order.
TEST(ArchiveTest, ExtractionReplacesTheSpellingALookupFinds)
{
    Built b = Build();
    WriteFile("/Inst/prod.zwyn", b.bytes);
    const struct {
        std::vector<std::string> before;
        const char* replaced;
    } cases[] = {
        {{"ReadMe.txt", "README.TXT"}, "README.TXT"},
        {{"readme.txt", "README.TXT", "Readme.txt"}, "readme.txt"},
        {{"rEADME.TXT", "ReadMe.Txt"}, "ReadMe.Txt"},
    };
    for (const auto& c : cases) {
        std::filesystem::remove_all(HostPath("/Dest"));
        for (const std::string& name : c.before)
            WriteFile("/Dest/" + name, "old");
        Zipage zip;
        ASSERT_EQ(zip.OpenR(u"/Inst", u"/Inst", u"prod", 0), 0);
        ASSERT_EQ(Extract(zip, b.files), 0) << c.replaced;
        for (const std::string& name : c.before)
            EXPECT_EQ(ReadFile("/Dest/" + name), name == c.replaced ? kFiles[0].data : "old") << name;
        struct stat st;
        ASSERT_EQ(::stat(HostPath(std::string("/Dest/") + c.replaced).c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0644 & ~macsim::ProcessUmask()) << c.replaced;
    }
}

TEST(ArchiveTest, ZopFileIsTheFallbackName)
{
    WriteFile("/Inst/prod.zop", Build().bytes);
    Zipage zip;
    EXPECT_EQ(zip.OpenR(u"/Inst", u"/Inst", u"prod", 0), 0);
    EXPECT_EQ(zip.OpenR(u"/Inst", u"/Inst", u"other", 0), -1);
}

TEST(ArchiveTest, TrailerTable)
{
    std::string good = Build().bytes;
    std::string sizeOff = good;  // a size that counts only the data
    wynpack::PutWordAt(sizeOff, sizeOff.size() - 4, uint32_t(sizeOff.size() - 16));
    std::string badSum = good;
    badSum[100] ^= 1;
    std::string unchecked = good.substr(0, good.size() - 7) + "ZAZ.dll";
    struct Case {
        const char* what;
        std::string bytes;
        int result;
    } cases[] = {
        {"good", good, 0},
        {"size off by 8", sizeOff, -1},
        {"bad sum", badSum, -1},
        {"under 16 bytes", good.substr(0, 15), -1},
        {"ZAZ.dll tail", unchecked, 0},
        {"empty", "", -1},
    };
    for (const Case& c : cases) {
        WriteFile("/Inst/prod.zwyn", c.bytes);
        ::unlink(HostPath("/Inst/prod.zwyn.damaged").c_str());
        Zipage zip;
        EXPECT_EQ(zip.OpenR(u"/Inst", u"/Inst", u"prod", 0), c.result) << c.what;
        if (c.result == 0)
            continue;
        // A damaged file is kept aside, never deleted: it may be the only copy.
        EXPECT_EQ(ReadFile("/Inst/prod.zwyn"), "") << c.what;
        EXPECT_EQ(ReadFile("/Inst/prod.zwyn.damaged"), c.bytes) << c.what;
    }
}

// The sum is split across threads on block boundaries: every split must give the sum of one
// pass over the bytes, a final partial word left out, and a file shorter than asked fails.
TEST(ArchiveTest, WordSumAgreesAtAnySplit)
{
    // Over two threads' share; a period of an odd length gives every word a new value.
    const std::string period = Pattern(4099, 3);
    std::string bytes;
    while (bytes.size() < (9u << 20) + 7)
        bytes += period;
    bytes.resize((9u << 20) + 7);
    WriteFile("/sum.bin", bytes);
    const int fd = ::open(HostPath("/sum.bin").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    const int64_t sizes[] = {0, 3, 4, 4099, (1 << 20) + 2, int64_t(bytes.size())};
    for (int64_t size : sizes) {
        const uint32_t want = archive::AddWords(5, reinterpret_cast<const unsigned char*>(bytes.data()), size_t(size));
        for (unsigned threads : {1u, 2u, 8u}) {
            uint32_t got = 5;
            EXPECT_TRUE(SumFileWords(fd, size, got, threads)) << size << " on " << threads;
            EXPECT_EQ(got, want) << size << " on " << threads;
        }
    }
    uint32_t sum = 0;
    EXPECT_FALSE(SumFileWords(fd, int64_t(bytes.size()) + 4, sum, 2));
    ::close(fd);
}

// Waits until the file system's coarse clock has passed the file's change time, so a sum
// started now may be trusted (a file changed in the current tick never is).
void AgeFile(const std::string& macPath)
{
    struct stat st {};
    ASSERT_EQ(::stat(HostPath(macPath).c_str(), &st), 0);
    timespec now{};
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    do {
        std::this_thread::yield();
        clock_gettime(CLOCK_REALTIME_COARSE, &now);
    } while ((now.tv_sec < st.st_ctim.tv_sec ||
              (now.tv_sec == st.st_ctim.tv_sec && now.tv_nsec <= st.st_ctim.tv_nsec)) &&
             std::chrono::steady_clock::now() < give_up);
}

// The check may take a sum started ahead only for the same file, unchanged: a file damaged
// after the sum began is still found damaged.
TEST(ArchiveTest, SumStartedAheadServesOnlyTheUnchangedFile)
{
    const std::string good = Build().bytes;
    WriteFile("/Inst/prod.zwyn", good);
    AgeFile("/Inst/prod.zwyn");
    StartWordSumAhead("/Inst/prod.zwyn");
    const int fd = ::open(HostPath("/Inst/prod.zwyn").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    uint32_t sum = 0, want = 0;
    bool read = false;
    ASSERT_TRUE(SumFileWords(fd, int64_t(good.size()) - 8, want, 1));
    EXPECT_TRUE(TakeWordSumAhead(fd, int64_t(good.size()) - 8, sum, read));
    EXPECT_TRUE(read);
    EXPECT_EQ(sum, want);
    EXPECT_FALSE(TakeWordSumAhead(fd, int64_t(good.size()) - 8, sum, read));  // used up
    StartWordSumAhead("/Inst/prod.zwyn");
    EXPECT_FALSE(TakeWordSumAhead(fd, int64_t(good.size()) - 12, sum, read));  // another size
    ::close(fd);

    std::string damaged = good;
    damaged[100] ^= 1;
    StartWordSumAhead("/Inst/prod.zwyn");
    WriteFile("/Inst/prod.zwyn", damaged);  // same size, same file, rewritten
    Zipage zip;
    EXPECT_EQ(zip.OpenR(u"/Inst", u"/Inst", u"prod", 0), -1);
    EXPECT_EQ(ReadFile("/Inst/prod.zwyn.damaged"), damaged);
}

// Each case damages a well-trailered archive's structure; extraction must fail without
// writing anywhere but the destination and without leaving a partial file.
TEST(ArchiveTest, HostileArchivesFailCleanly)
{
    std::string zlibData = wynpack::ZlibCompress(Pattern(100000, 3), 6);
    std::string rawDeflate = zlibData.substr(2, zlibData.size() - 6);
    std::string badAdler = zlibData;
    badAdler.back() ^= 0x55;
    std::string truncated = zlibData.substr(0, zlibData.size() / 2);

    auto names = [](std::string name) { return std::vector<ArchiveEntry>{{"ok", "x"}, {name, "evil"}}; };
    auto raw = [](std::string stream) { return std::vector<ArchiveEntry>{{"f", stream, true}}; };
    struct Case {
        const char* what;
        std::vector<ArchiveEntry> entries;
        void (*damage)(std::string& bytes, uint32_t block);
    } cases[] = {
        {"empty name", names(""), nullptr},
        {"dot", names("."), nullptr},
        {"dot dot", names(".."), nullptr},
        {"slash", names("../escape"), nullptr},
        {"backslash", names("..\\escape"), nullptr},
        {"nul", names(std::string("a\0b", 3)), nullptr},
        {"absolute", names("/etc"), nullptr},
        {"hidden companion of an entry", names(".~side~.ok"), nullptr},
        {"a run's kept folder", names(".wynkept-abcdef"), nullptr},
        {"the uninstall log's kept folder", names(".uninstallinfos.log.kept-run"), nullptr},
        {"an entry's scratch file", names(".wynpart-Ab12Cd"), nullptr},
        {"a copied file's scratch file", names(".wyncopy-Qw12Er"), nullptr},
        {"raw deflate", raw(rawDeflate), nullptr},
        {"bad adler", raw(badAdler), nullptr},
        {"truncated stream", raw(truncated), nullptr},
        {"bytes after the stream", raw(zlibData + "tail"), nullptr},
        {"count past end", kFiles,
         [](std::string& b, uint32_t block) { wynpack::PutWordAt(b, block, 0x10000000); }},
        {"header offset past end", kFiles,
         [](std::string& b, uint32_t block) { wynpack::PutWordAt(b, block + 4, 0xFFFFFFF0u); }},
        {"header offset backwards", kFiles,
         [](std::string& b, uint32_t block) { wynpack::PutWordAt(b, block + 4, block); }},
        {"name length 260", kFiles,
         [](std::string& b, uint32_t block) {
             uint32_t h = archive::GetWord(reinterpret_cast<const unsigned char*>(&b[block + 4]));
             wynpack::PutWordAt(b, h + 8, 260);
         }},
        {"name length past end", kFiles,
         [](std::string& b, uint32_t block) {
             uint32_t h = archive::GetWord(reinterpret_cast<const unsigned char*>(&b[block + 4]));
             wynpack::PutWordAt(b, h + 8, 259);
             b.resize(h + 12 + 10);
         }},
        {"block past end", kFiles, [](std::string& b, uint32_t) { wynpack::PutWordAt(b, 0, 0x7FFFFFFF); }},
    };
    for (const Case& c : cases) {
        ArchiveWriter w;
        uint32_t block = w.AddFolder(c.entries);
        w.SetInstallerBlock(block);
        std::string bytes = w.Bytes();
        if (c.damage)
            c.damage(bytes, block);
        wynpack::AppendTrailer(bytes);
        WriteFile("/Inst/prod.zwyn", bytes);
        Zipage zip;
        ASSERT_EQ(zip.OpenR(u"/Inst", u"/Inst", u"prod", 0), 0) << c.what;
        EXPECT_EQ(Extract(zip, zip.GetPreInstallOffset(), u"/Box/Dest"), -1) << c.what;
        std::string tree = ListTree(HostPath("/Box/Dest"));
        EXPECT_TRUE(tree == "" || tree == "ok\n") << c.what << ":\n" << tree;
        EXPECT_EQ(ListTree(wyntest::Root()).find("escape"), std::string::npos) << c.what;
        zip.CloseR();
        std::filesystem::remove_all(HostPath("/Box"));
    }
}

TEST(ArchiveTest, NameLengthLimit)
{
    std::string longest(259, 'n');
    Built b = Build({{longest, "x"}});
    WriteFile("/Inst/prod.zwyn", b.bytes);
    Zipage zip;
    ASSERT_EQ(zip.OpenR(u"/Inst", u"/Inst", u"prod", 0), 0);
    // Names are limited by the format; the host may refuse such a long one itself.
    int result = Extract(zip, b.files);
    EXPECT_EQ(result == 0, ReadFile("/Dest/" + longest) == "x");
}

// Cuts a good archive at many places and gives each the trailer it would need: the reader
// must refuse every one, however the cut falls across counts, headers and streams.
TEST(ArchiveTest, ReplayOfCutArchivesAlwaysFails)
{
    Built b = Build({{"a", Pattern(20000, 1)}, {"b", std::string(3000, 'b')}});
    const uint32_t blockEnd = b.none;  // the files' block ends where the next begins
    for (uint32_t cut = b.files + 1; cut < blockEnd; cut += 97) {
        std::string bytes = b.bytes.substr(0, cut);
        wynpack::AppendTrailer(bytes);
        WriteFile("/Inst/prod.zwyn", bytes);
        Zipage zip;
        ASSERT_EQ(zip.OpenR(u"/Inst", u"/Inst", u"prod", 0), 0);
        EXPECT_EQ(Extract(zip, b.files, u"/Cut"), -1) << "cut at " << cut;
    }
    EXPECT_EQ(ListTree(HostPath("/Cut")).find(".wynpart"), std::string::npos);
}

// A part cut short after its trailer was checked (a disc or download going bad under the
// reader): a name that reads short is damage, and no file appears under what was read.
TEST(ArchiveTest, ReplayOfPartsCutAfterOpeningAlwaysFails)
{
    const std::string firstName = "first-name.txt";
    // Both entries are large enough that the first one's name lies outside what the reader
    // still holds from opening the part, so it is read from the cut file.
    Built b = Build({{firstName, Pattern(30000, 4)}, {"big", Pattern(300000, 5)}});
    const uint32_t header = archive::GetWord(reinterpret_cast<const unsigned char*>(&b.bytes[b.files + 4]));
    const uint32_t nameStart = header + archive::kEntryHeaderSize;
    for (uint32_t cut = nameStart; cut < nameStart + firstName.size(); ++cut) {
        WriteFile("/Inst/prod.zwyn", b.bytes);
        Zipage zip;
        ASSERT_EQ(zip.OpenR(u"/Inst", u"/Inst", u"prod", 0), 0);
        ASSERT_EQ(::truncate(HostPath("/Inst/prod.zwyn").c_str(), off_t(cut)), 0);
        EXPECT_EQ(Extract(zip, b.files, u"/Cut"), -1) << "cut at " << cut;
        EXPECT_EQ(ListTree(HostPath("/Cut")), "") << "cut at " << cut;
        std::filesystem::remove_all(HostPath("/Cut"));
    }
}

std::atomic<bool> gCancel{false};
int gNames = 0;
void CancelAtSecondName(const char*)
{
    if (++gNames == 2)
        gCancel = true;
}

TEST(ArchiveTest, CancelBeforeAndDuring)
{
    Built b = Build();
    WriteFile("/Inst/prod.zwyn", b.bytes);
    Zipage zip;
    ASSERT_EQ(zip.OpenR(u"/Inst", u"/Inst", u"prod", 0), 0);

    gCancel = true;
    EXPECT_EQ(Extract(zip, b.files, u"/Before", nullptr, 0, &gCancel), 0);
    EXPECT_EQ(ListTree(HostPath("/")).find("Before"), std::string::npos);

    gCancel = false;
    gNames = 0;
    InstalledFiles list;
    std::u16string dest = u"/During";
    EXPECT_EQ(zip.ExtractFolder(dest.data(), b.files, nullptr, CancelAtSecondName, &gCancel,
                                nullptr, &list, 0), 0);
    EXPECT_EQ(ListTree(HostPath("/During")), "readme.txt\n");  // no partial second file
    EXPECT_EQ(list.GetSize(), 1);
}

// Enough entries for the worker threads, some spanning several buffers.
std::vector<ArchiveEntry> ManyFiles()
{
    std::vector<ArchiveEntry> files;
    for (int i = 0; i < 40; ++i)
        files.push_back({"f" + std::to_string(i),
                         Pattern(i % 5 == 0 ? 600000 : 3000 + i, unsigned(i))});
    return files;
}

// ManyFiles with the stream of entry at stored with a wrong Adler-32.
std::vector<ArchiveEntry> ManyFilesDamagedAt(size_t at)
{
    std::vector<ArchiveEntry> files = ManyFiles();
    std::string stream = wynpack::ZlibCompress(files[at].data, 6);
    stream.back() ^= 0x55;
    files[at] = {files[at].name, stream, true};
    return files;
}

std::thread::id gCaller;
std::vector<std::string> gNamesSeen;
SInt64 gProgress = 0;
void RecordName(const char* name)
{
    EXPECT_EQ(std::this_thread::get_id(), gCaller);
    gNamesSeen.push_back(name);
}
void RecordProgress(SInt64 bytes)
{
    EXPECT_EQ(std::this_thread::get_id(), gCaller);
    gProgress += bytes;
}

TEST(ArchiveTest, ManyEntriesKeepTheirOrderAndCallbacksStayOnTheCaller)
{
    std::vector<ArchiveEntry> files = ManyFiles();
    // A name given twice, in two cases: the second, quickly written, must wait for the first.
    files.insert(files.begin() + 10, {{"twice", Pattern(2000000, 9)}, {"TWICE", "second"}});
    Built b = Build(files);
    WriteFile("/Inst/prod.zwyn", b.bytes);
    WriteFile("/Dest/Twice", "old");
    Zipage zip;
    ASSERT_EQ(zip.OpenR(u"/Inst", u"/Inst", u"prod", 0), 0);
    gCaller = std::this_thread::get_id();
    gNamesSeen.clear();
    gProgress = 0;
    InstalledFiles list;
    std::u16string dest = u"/Dest";
    ASSERT_EQ(zip.ExtractFolder(dest.data(), b.files, RecordProgress, RecordName, nullptr,
                                nullptr, &list, 0), 0);

    SInt64 total = 0;
    ASSERT_EQ(list.GetSize(), int(files.size()));
    ASSERT_EQ(gNamesSeen.size(), files.size());
    for (size_t i = 0; i < files.size(); ++i) {
        EXPECT_EQ(gNamesSeen[i], files[i].name);
        EXPECT_EQ(std::string(list[int(i)]), "/Dest/" + files[i].name);
        total += SInt64(files[i].data.size());
    }
    EXPECT_EQ(gProgress, total);
    for (const ArchiveEntry& e : files) {
        if (e.name[0] == 'f') {
            EXPECT_EQ(ReadFile("/Dest/" + e.name), e.data) << e.name;
        }
    }
    // The later entry replaced the earlier one and the file that was there, in its place.
    EXPECT_TRUE(ReadFile("/Dest/Twice") == "second");
    EXPECT_EQ(ListTree(HostPath("/Dest")).find("twice"), std::string::npos);
}

std::atomic<bool> gStopAt20{false};
int gQueued = 0;
void CancelAtTwentieth(const char*)
{
    if (++gQueued == 20)
        gStopAt20 = true;
}

// Whatever stops an extraction with files in flight, no partial or temporary file is left,
// and the installed-file list holds exactly the files that are there, whole, in entry order.
TEST(ArchiveTest, StoppedExtractionLeavesOnlyWholeListedFiles)
{
    const std::vector<ArchiveEntry> whole = ManyFiles();
    const std::vector<ArchiveEntry> damaged = ManyFilesDamagedAt(25);
    struct Case {
        const char* what;
        std::vector<ArchiveEntry> files;
        bool cancel;
        int result;
    } cases[] = {
        {"cancel", whole, true, 0},
        {"damaged entry", damaged, false, -1},
    };
    for (const Case& c : cases) {
        Built b = Build(c.files);
        WriteFile("/Inst/prod.zwyn", b.bytes);
        Zipage zip;
        ASSERT_EQ(zip.OpenR(u"/Inst", u"/Inst", u"prod", 0), 0) << c.what;
        gStopAt20 = false;
        gQueued = 0;
        InstalledFiles list;
        std::u16string dest = u"/Stop";
        CopyNameProc onName = c.cancel ? CancelAtTwentieth : nullptr;
        EXPECT_EQ(zip.ExtractFolder(dest.data(), b.files, nullptr, onName, &gStopAt20, nullptr,
                                    &list, 0),
                  c.result)
            << c.what;

        std::string expected;
        std::vector<std::string> present;
        size_t next = 0;
        for (int i = 0; i < list.GetSize(); ++i) {
            std::string path = list[i];
            while (next < c.files.size() && "/Stop/" + c.files[next].name != path)
                ++next;
            ASSERT_LT(next, c.files.size()) << c.what << ": out of order or unknown " << path;
            EXPECT_TRUE(ReadFile(path) == whole[next].data) << c.what << ": " << path;
            present.push_back(c.files[next++].name);
        }
        EXPECT_LT(present.size(), c.files.size()) << c.what;
        std::sort(present.begin(), present.end());
        for (const std::string& name : present)
            expected += name + "\n";
        EXPECT_EQ(ListTree(HostPath("/Stop")), expected) << c.what;
        zip.CloseR();
        std::filesystem::remove_all(HostPath("/Stop"));
    }
}

std::atomic<bool> gPauseAt10{false};
void PauseAtTenth(const char*)
{
    if (++gQueued == 10)
        gPauseAt10 = true;
}

// Workers hold still while paused, in the middle of a file too: nothing more reaches the
// destination until resumed.
TEST(ArchiveTest, PauseHoldsTheWorkers)
{
    std::vector<ArchiveEntry> files = ManyFiles();
    files[9] = {"big", std::string(32 << 20, 'z')};  // queued as the pause comes
    Built b = Build(files);
    WriteFile("/Inst/prod.zwyn", b.bytes);
    Zipage zip;
    ASSERT_EQ(zip.OpenR(u"/Inst", u"/Inst", u"prod", 0), 0);
    gQueued = 0;
    gPauseAt10 = false;
    int result = -2;
    std::thread extraction([&] {
        std::u16string dest = u"/Paused";
        result = zip.ExtractFolder(dest.data(), b.files, nullptr, PauseAtTenth, nullptr,
                                   &gPauseAt10, nullptr, 0);
    });
    // Wait (bounded) for the pause to come, then for the files already past their last
    // chunk to land; a slow machine only makes these waits longer.
    for (int i = 0; i < 1000 && !gPauseAt10; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(gPauseAt10) << "the extraction never reached the tenth entry";
    std::string held = ListTree(HostPath("/Paused"));
    for (int i = 0; i < 100; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        std::string now = ListTree(HostPath("/Paused"));
        if (now == held)
            break;
        held = now;
    }
    EXPECT_EQ(held.find("big"), std::string::npos);
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_EQ(ListTree(HostPath("/Paused")), held);
    gPauseAt10 = false;
    extraction.join();
    EXPECT_EQ(result, 0);
    for (const ArchiveEntry& e : files)
        EXPECT_EQ(ReadFile("/Paused/" + e.name), e.data) << e.name;
}

// Folders queued one after another: each is written whole and listed in folder order; a
// file failing in one names that folder and leaves no partial file anywhere; a later folder
// into the same place replaces an earlier one's file even when the earlier file is large
// and still being written as the later folder is queued.
TEST(ArchiveTest, QueuedFoldersFinishInOrderAndAFailureNamesItsFolder)
{
    const std::vector<ArchiveEntry> many = ManyFiles();
    const std::vector<ArchiveEntry> damaged = ManyFilesDamagedAt(30);
    std::vector<ArchiveEntry> first = many;
    first[39] = {"same", Pattern(4000000, 3)};
    const std::vector<ArchiveEntry> second = {{"same", "second"}};
    struct Case {
        const char* what;
        std::vector<ArchiveEntry> folders[3];
        const char16_t* destinations[3];
        int result;
        int failed;  // the folder named, or -1
    } cases[] = {
        {"three folders", {many, second, many}, {u"/Q/A", u"/Q/B", u"/Q/C"}, 0, -1},
        {"into the same place", {first, second, many}, {u"/Q/A", u"/Q/A", u"/Q/C"}, 0, -1},
        {"damaged second folder", {many, damaged, many}, {u"/Q/A", u"/Q/B", u"/Q/C"}, -1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ArchiveWriter w;
        uint32_t offsets[3];
        for (int f = 0; f < 3; ++f)
            offsets[f] = w.AddFolder(c.folders[f]);
        w.SetInstallerBlock(offsets[0]);
        WriteFile("/Inst/prod.zwyn", w.Finish());
        Zipage zip;
        ASSERT_EQ(zip.OpenR(u"/Inst", u"/Inst", u"prod", 0), 0);
        InstalledFiles list;
        int tags[3];
        for (int f = 0; f < 3; ++f) {
            std::u16string dest = c.destinations[f];
            const int queued = zip.QueueFolder(dest.data(), offsets[f], nullptr, nullptr, nullptr, nullptr,
                                               &list, 0, &tags[f]);
            if (c.failed < 0 || f < c.failed) {
                EXPECT_EQ(queued, 0) << f;
            }
        }
        const void* tag = nullptr;
        EXPECT_EQ(zip.FinishFolders(&tag), c.result);
        EXPECT_EQ(tag, c.failed < 0 ? nullptr : &tags[c.failed]);

        // Every listed file is whole, in folder and entry order, and nothing else is there.
        std::vector<std::string> expected, seen;
        for (int f = 0; f < 3; ++f)
            for (const ArchiveEntry& e : c.folders[f])
                expected.push_back(std::string(c.destinations[f], c.destinations[f] + 4) + "/" + e.name);
        size_t next = 0;
        for (int i = 0; i < list.GetSize(); ++i) {
            const std::string path = list[i];
            while (next < expected.size() && expected[next] != path)
                ++next;
            ASSERT_LT(next, expected.size()) << "out of order or unknown " << path;
            ++next;
            seen.push_back(path);
        }
        if (c.result == 0) {
            EXPECT_EQ(seen, expected);
        }
        std::sort(seen.begin(), seen.end());
        seen.erase(std::unique(seen.begin(), seen.end()), seen.end());
        std::string tree;
        for (const char* folder : {"/Q/A", "/Q/B", "/Q/C"}) {
            const std::string listing = ListTree(HostPath(folder));
            for (size_t at = 0, end; (end = listing.find('\n', at)) != std::string::npos; at = end + 1)
                tree += std::string(folder) + "/" + listing.substr(at, end - at) + "\n";
        }
        std::string listed;
        for (const std::string& path : seen)
            listed += path + "\n";
        EXPECT_EQ(tree, listed);
        if (std::u16string(c.destinations[0]) == c.destinations[1]) {
            EXPECT_TRUE(ReadFile("/Q/A/same") == "second");
        }
        zip.CloseR();
        std::filesystem::remove_all(HostPath("/Q"));
    }
}

struct PartsFixture : ::testing::Test {
    WYNArray<Zipinfo*> parts;
    Built main, part1, part3;
    void SetUp() override
    {
        for (int i = 0; i < 10; ++i)
            parts.Add(new Zipinfo);
        main = Build({{"m", "main"}});
        part1 = Build({{"p", std::string(20000, '1')}});
        part3 = Build({{"q", "three"}});
        WriteFile("/Inst/prod.zwyn", main.bytes);
        WriteFile("/Parts/prod1.zwyn", part1.bytes);
        WriteFile("/Other/prod3.zwyn", part3.bytes);
        parts[3]->shipped = 0;
        parts[3]->needed = 1;
        parts[3]->url = "http://127.0.0.1:1/prod3.zwyn";
    }
    void TearDown() override
    {
        for (int i = 0; i < parts.GetSize(); ++i)
            delete parts[i];
    }
};

TEST_F(PartsFixture, PartIndexPicksTheFileOnlyWithMultiPart)
{
    Zipage zip;
    ASSERT_EQ(zip.OpenR(u"/Inst", u"/Parts", u"prod", 0), 0);
    zip.SetZipInfos(&parts, u"/Downloads");
    ASSERT_EQ(Extract(zip, main.files, u"/A", nullptr, 3), 0);  // multi-part off: main file
    EXPECT_EQ(ReadFile("/A/m"), "main");

    zip.SetMultiPart(1);
    ASSERT_EQ(Extract(zip, part1.files, u"/B", nullptr, 1), 0);
    EXPECT_EQ(ReadFile("/B/p"), std::string(20000, '1'));
    EXPECT_EQ(Extract(zip, part3.files, u"/C", nullptr, 3), -1);  // not there yet
    for (int bad : {-1, 9, 1000})
        EXPECT_EQ(Extract(zip, main.files, u"/D", nullptr, bad), -1) << bad;

    // A not-shipped part is read from the download folder.
    WriteFile("/Downloads/prod3.zwyn", part3.bytes);
    ASSERT_EQ(Extract(zip, part3.files, u"/C", nullptr, 3), 0);
    EXPECT_EQ(ReadFile("/C/q"), "three");
}

TEST_F(PartsFixture, PartInTheOtherFolderIsCopiedNotDownloaded)
{
    Zipage zip;
    ASSERT_EQ(zip.OpenR(u"/Inst", u"/Parts", u"prod", 1), 0);
    zip.SetZipInfos(&parts, u"/Downloads");
    char url[260] = "";
    EXPECT_EQ(zip.IsThereFileToDL(url, u"/Nowhere"), 1);
    EXPECT_STREQ(url, "http://127.0.0.1:1/prod3.zwyn");
    EXPECT_EQ(zip.IsThereFileToDL(url, u"/Other"), 0);
    EXPECT_EQ(ReadFile("/Parts/prod3.zwyn"), part3.bytes);

    // A damaged part is moved aside on first use and fetched again from the other folder.
    std::string bad = part3.bytes;
    bad[10] ^= 1;
    WriteFile("/Parts/prod3.zwyn", bad);
    EXPECT_EQ(Extract(zip, part3.files, u"/C", nullptr, 3), -1);
    EXPECT_EQ(ReadFile("/Parts/prod3.zwyn.damaged"), bad);
    EXPECT_EQ(zip.IsThereFileToDL(url, u"/Other"), 0);
    ASSERT_EQ(Extract(zip, part3.files, u"/C", nullptr, 3), 0);
    EXPECT_EQ(ReadFile("/C/q"), "three");
}

}  // namespace
