// File-system speed through macsim against the host's own calls, measured in the same run
// on the same disk:
// - creating N empty files in one folder, then finding each by its name and by its name
//   in other case, for N = 1,000, 10,000 and 50,000 (targets: the per-file cost at 50,000
//   within 2x of the cost at 1,000, and within 3x of the host's open and stat); finding
//   1,000 files five components down against the host's stat (target 2x);
// - the copy engine's CopyFolder of a 20,000-file tree against "cp -R" of it (target 1.5x);
// - extracting a block of N small files over files whose names differ only in case,
//   against extracting it into an empty folder, for N = 1,000, 5,000 and 20,000 (target 2x).
// Each comparison's sides alternate in rounds (Rounds.h), every figure min/median/max.
// Everything lives in a temporary folder under WYN_BENCH_DIR (default /tmp), which is also
// the simulated volume, removed at the end. Any failure stops the run with a message and
// exit status 1.
#include "ArchiveWriter.h"
#include "CopyEngine.h"
#include "Posix.h"
#include "Rounds.h"
#include "Zipage.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <unordered_map>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

const int kSizes[] = {1000, 10000, 50000};
const int kExtractSizes[] = {1000, 5000, 20000};
constexpr int kTreeFolders = 20;
constexpr int kTreeFilesPerFolder = 1000;
constexpr size_t kTreeFileSize = 2000;

std::string gRoot;  // host folder of the simulated volume

[[noreturn]] void Fail(const std::string& what)
{
    std::fprintf(stderr, "bench_filesystem: %s\n", what.c_str());
    fs::remove_all(gRoot);
    std::exit(1);
}

std::string Name(int i) { return "File" + std::to_string(i) + ".txt"; }
// The same name in other letter case.
std::string Other(int i) { return "fILE" + std::to_string(i) + ".TXT"; }

void Run(const std::string& command)
{
    if (std::system(command.c_str()) != 0)
        Fail("failed: " + command);
}

// Creates n files in a new folder, through macsim or the host's calls, timed, then
// removes the folder.
double Create(int n, bool throughMacsim)
{
    const std::string folder = "/New" + std::to_string(n);
    const std::string host = gRoot + folder;
    const double seconds = benchrounds::Rounds::Time([&] {
        if (throughMacsim ? macsim::mkdir(folder.c_str()) != 0 : ::mkdir(host.c_str(), 0755) != 0)
            Fail("mkdir " + folder);
        for (int i = 0; i < n; ++i) {
            const int fd = throughMacsim
                               ? macsim::open((folder + "/" + Name(i)).c_str(), O_WRONLY | O_CREAT | O_EXCL)
                               : ::open((host + "/" + Name(i)).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0644);
            if (fd < 0)
                Fail("create " + Name(i));
            ::close(fd);
        }
    });
    fs::remove_all(host);
    return seconds;
}

// The folder of n files the finds look in.
std::string FindFolder(int n) { return "/Find" + std::to_string(n); }

// Where the deep finds look: the find folder of the smallest size, three folders down.
std::string DeepFolder() { return "/Deep/Sub/Folder" + FindFolder(kSizes[0]); }

void MakeFindFolders()
{
    fs::create_directories(gRoot + DeepFolder());
    for (int i = 0; i < kSizes[0]; ++i)
        ::close(::open((gRoot + DeepFolder() + "/" + Name(i)).c_str(), O_WRONLY | O_CREAT, 0644));
    for (int n : kSizes) {
        const std::string host = gRoot + FindFolder(n);
        fs::create_directories(host);
        for (int i = 0; i < n; ++i)
            ::close(::open((host + "/" + Name(i)).c_str(), O_WRONLY | O_CREAT, 0644));
    }
}

// The reference for names in other case: a plain index of each find folder's names by
// their folded spelling, made once like macsim's own.
std::map<int, std::unordered_map<std::string, std::string>> gFolded;

std::string FoldCase(std::string name)
{
    for (char& ch : name)
        if (ch >= 'A' && ch <= 'Z')
            ch = char(ch - 'A' + 'a');
    return name;
}

void IndexFindFolders()
{
    for (int n : kSizes)
        for (const auto& entry : fs::directory_iterator(gRoot + FindFolder(n))) {
            const std::string name = entry.path().filename().string();
            gFolded[n].emplace(FoldCase(name), name);
        }
}

// Finds each file by its name in other case through the folded index and one host stat.
double FindFolded(int n)
{
    const std::string folder = gRoot + FindFolder(n);
    const auto& index = gFolded.at(n);
    return benchrounds::Rounds::Time([&] {
        for (int i = 0; i < n; ++i) {
            struct stat st;
            auto it = index.find(FoldCase(Other(i)));
            if (it == index.end() || ::stat((folder + "/" + it->second).c_str(), &st) != 0)
                Fail("folded find " + Other(i));
        }
    });
}

// Finds each of the n files through macsim's stat by its name, or by it in other case (the
// folder's name too), or through the host's stat.
enum class Find { Host, Macsim, OtherCase };
double FindAll(int n, Find how)
{
    std::string folder = FindFolder(n);
    if (how == Find::OtherCase)
        folder = "/fIND" + std::to_string(n);
    else if (how == Find::Host)
        folder = gRoot + folder;
    return benchrounds::Rounds::Time([&] {
        for (int i = 0; i < n; ++i) {
            struct stat st;
            const std::string path = folder + "/" + (how == Find::OtherCase ? Other(i) : Name(i));
            if ((how == Find::Host ? ::stat(path.c_str(), &st) : macsim::stat(path.c_str(), &st)) != 0)
                Fail("find " + path);
        }
    });
}

// Finds each file of the deep folder by its name, through macsim or the host's stat.
double FindDeep(bool throughMacsim)
{
    const std::string folder = (throughMacsim ? std::string() : gRoot) + DeepFolder();
    return benchrounds::Rounds::Time([&] {
        for (int i = 0; i < kSizes[0]; ++i) {
            struct stat st;
            const std::string path = folder + "/" + Name(i);
            if ((throughMacsim ? macsim::stat(path.c_str(), &st) : ::stat(path.c_str(), &st)) != 0)
                Fail("find " + path);
        }
    });
}

void MakeTree()
{
    const std::string data(kTreeFileSize, 'd');
    for (int f = 0; f < kTreeFolders; ++f) {
        const fs::path dir = gRoot + "/Tree/Folder" + std::to_string(f);
        fs::create_directories(dir);
        for (int i = 0; i < kTreeFilesPerFolder; ++i)
            std::ofstream(dir / Name(i), std::ios::binary) << data;
    }
}

double CopyTree()
{
    const double seconds = benchrounds::Rounds::Time([] {
        if (CopyFolder(nullptr, u"/Tree", u"/TreeCopy", nullptr, nullptr, nullptr, nullptr, true) != 1)
            Fail("CopyFolder failed");
    });
    fs::remove_all(gRoot + "/TreeCopy");
    return seconds;
}

double CpR()
{
    const double seconds =
        benchrounds::Rounds::Time([] { Run("cp -R '" + gRoot + "/Tree' '" + gRoot + "/CpCopy'"); });
    fs::remove_all(gRoot + "/CpCopy");
    return seconds;
}

std::map<int, UInt32> gBlocks;  // block offset of each extraction size's archive

void MakeArchives()
{
    for (int n : kExtractSizes) {
        std::vector<wynpack::ArchiveEntry> entries;
        for (int i = 0; i < n; ++i)
            entries.push_back({Name(i), "content of " + Name(i) + "\n"});
        wynpack::ArchiveWriter writer;
        gBlocks[n] = writer.AddFolder(entries);
        writer.SetInstallerBlock(gBlocks[n]);
        fs::create_directories(gRoot + "/Installer");
        std::ofstream(gRoot + "/Installer/Files" + std::to_string(n) + ".zwyn", std::ios::binary) << writer.Finish();
    }
}

// Extracts the block of n files into a folder, empty or holding every name in other case.
double ExtractInto(int n, bool overOtherCase)
{
    const std::string digits = std::to_string(n);
    const std::u16string base = u"Files" + std::u16string(digits.begin(), digits.end());
    const std::string dest = gRoot + "/Extract";
    fs::remove_all(dest);
    fs::create_directories(dest);
    if (overOtherCase)
        for (int i = 0; i < n; ++i)
            std::ofstream(dest + "/" + Other(i)) << "old";
    const double seconds = benchrounds::Rounds::Time([&] {
        Zipage zip;
        std::u16string to = u"/Extract";
        if (zip.OpenR(u"/Installer", u"/Installer", base.c_str(), 0) != 0 ||
            zip.ExtractFolder(to.data(), gBlocks[n], nullptr, nullptr, nullptr, nullptr, nullptr, 0) != 0)
            Fail("extraction failed");
    });
    // Every name kept the spelling already on disk, with the new content.
    const std::string kept = dest + "/" + (overOtherCase ? Other(n - 1) : Name(n - 1));
    std::ifstream in(kept);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (text != "content of " + Name(n - 1) + "\n")
        Fail("extracted file wrong: " + kept);
    return seconds;
}

std::string Named(const char* what, int n) { return std::string(what) + "/" + std::to_string(n); }

}  // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    gRoot = benchrounds::TempFolder("wyn-bench-fs");
    setenv("MACSIM_ROOT", gRoot.c_str(), 1);
    MakeTree();
    MakeArchives();
    MakeFindFolders();
    IndexFindFolders();
    std::printf("in %s; %d alternating rounds\n", gRoot.c_str(), rounds);
    std::vector<benchrounds::Rounds> comparisons(3 + std::size(kSizes) + std::size(kExtractSizes));
    size_t c = 0;
    for (int n : kSizes) {
        benchrounds::Rounds& r = comparisons[c++];
        r.Add(Named("CreateHost", n), [n] { return Create(n, false); });
        r.Add(Named("CreateMacsim", n), [n] { return Create(n, true); });
        r.Add(Named("FindHost", n), [n] { return FindAll(n, Find::Host); });
        r.Add(Named("FindMacsim", n), [n] { return FindAll(n, Find::Macsim); });
        r.Add(Named("FindOtherCaseMacsim", n), [n] { return FindAll(n, Find::OtherCase); });
        r.Add(Named("FindFoldedIndex", n), [n] { return FindFolded(n); });
    }
    // Costs per file across sizes: every size within one set of rounds.
    benchrounds::Rounds& across = comparisons[c++];
    for (int n : {kSizes[0], kSizes[std::size(kSizes) - 1]}) {
        across.Add(Named("CreateMacsim", n), [n] { return Create(n, true); });
        across.Add(Named("FindMacsim", n), [n] { return FindAll(n, Find::Macsim); });
        across.Add(Named("FindOtherCaseMacsim", n), [n] { return FindAll(n, Find::OtherCase); });
    }
    benchrounds::Rounds& deep = comparisons[c++];
    deep.Add("FindDeepHost", [] { return FindDeep(false); });
    deep.Add("FindDeepMacsim", [] { return FindDeep(true); });
    benchrounds::Rounds& copy = comparisons[c++];
    copy.Add("CopyFolder", CopyTree);
    copy.Add("CpR", CpR);
    for (int n : kExtractSizes) {
        benchrounds::Rounds& r = comparisons[c++];
        r.Add(Named("ExtractEmpty", n), [n] { return ExtractInto(n, false); });
        r.Add(Named("ExtractOverOtherCase", n), [n] { return ExtractInto(n, true); });
    }
    for (benchrounds::Rounds& r : comparisons)
        r.Run(rounds);

    std::printf("\ntimes, min / median / max:\n");
    for (const benchrounds::Rounds& r : comparisons)
        r.PrintTimes();
    std::printf("\nratios within each round, min / median / max:\n");
    bool all = true;
    const int small = kSizes[0], large = kSizes[std::size(kSizes) - 1];
    const double perFile = double(small) / large;
    all &= across.PrintRatio("create: per file at 50,000 / at 1,000", Named("CreateMacsim", large),
                             Named("CreateMacsim", small), 2, perFile);
    all &= across.PrintRatio("find: per file at 50,000 / at 1,000", Named("FindMacsim", large), Named("FindMacsim", small),
                             2, perFile);
    all &= across.PrintRatio("find (other case): per file at 50,000 / at 1,000", Named("FindOtherCaseMacsim", large),
                             Named("FindOtherCaseMacsim", small), 2, perFile);
    c = 0;
    for (int n : kSizes) {
        const benchrounds::Rounds& r = comparisons[c++];
        const std::string at = " at " + std::to_string(n);
        all &= r.PrintRatio("create" + at + " / host open", Named("CreateMacsim", n), Named("CreateHost", n), 3);
        all &= r.PrintRatio("find" + at + " / host stat", Named("FindMacsim", n), Named("FindHost", n), 2);
        all &= r.PrintRatio("find (other case)" + at + " / folded index and stat", Named("FindOtherCaseMacsim", n),
                            Named("FindFoldedIndex", n), 2);
    }
    c += 1;
    all &= comparisons[c++].PrintRatio("find five components down at " + std::to_string(small) + " / host stat",
                                       "FindDeepMacsim", "FindDeepHost", 2);
    all &= comparisons[c++].PrintRatio("CopyFolder of 20,000 files / cp -R", "CopyFolder", "CpR", 1.5);
    for (int n : kExtractSizes)
        all &= comparisons[c++].PrintRatio("extract " + std::to_string(n) + " over other case / into empty",
                                           Named("ExtractOverOtherCase", n), Named("ExtractEmpty", n), 2);
    std::printf("%s\n", all ? "all targets met" : "some targets missed");
    fs::remove_all(gRoot);
    return 0;
}
