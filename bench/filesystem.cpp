// File-system speed through macsim against the host's own calls, measured in the same run
// on the same disk:
// - creating N empty files in one folder, then finding each by its name and by its name
//   in other case, for N = 1,000, 10,000 and 50,000 (targets: the per-file cost at 50,000
//   within 2x of the cost at 1,000, and within 3x of the host's open and stat);
// - the copy engine's CopyFolder of a 20,000-file tree against "cp -R" of it (target 1.5x);
// - extracting a block of N small files over files whose names differ only in case,
//   against extracting it into an empty folder, for N = 1,000, 5,000 and 20,000 (target 2x).
// Everything lives in a temporary folder under /tmp, which is also the simulated volume,
// removed at the end. Any failure stops the run with a message and exit status 1.
#include "ArchiveWriter.h"
#include "CopyEngine.h"
#include "Posix.h"
#include "Zipage.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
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
bool gFailed = false;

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

void CreateMacsim(benchmark::State& state)
{
    const int n = int(state.range(0));
    for (auto _ : state) {
        const std::string folder = "/Create" + std::to_string(n);
        if (macsim::mkdir(folder.c_str()) != 0)
            Fail("mkdir " + folder);
        for (int i = 0; i < n; ++i) {
            int fd = macsim::open((folder + "/" + Name(i)).c_str(), O_WRONLY | O_CREAT | O_EXCL);
            if (fd < 0)
                Fail("macsim create " + Name(i));
            ::close(fd);
        }
    }
    state.counters["us_per_file"] = benchmark::Counter(double(n), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void CreateHost(benchmark::State& state)
{
    const int n = int(state.range(0));
    for (auto _ : state) {
        const std::string folder = gRoot + "/HostCreate" + std::to_string(n);
        if (::mkdir(folder.c_str(), 0755) != 0)
            Fail("mkdir " + folder);
        for (int i = 0; i < n; ++i) {
            int fd = ::open((folder + "/" + Name(i)).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0644);
            if (fd < 0)
                Fail("host create " + Name(i));
            ::close(fd);
        }
    }
    state.counters["us_per_file"] = benchmark::Counter(double(n), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Finds the files CreateMacsim made, each by its own name, or by it in other case (the
// folder's name too).
void FindThroughMacsim(benchmark::State& state, bool otherCase)
{
    const int n = int(state.range(0));
    const std::string folder = (otherCase ? "/create" : "/Create") + std::to_string(n);
    for (auto _ : state) {
        for (int i = 0; i < n; ++i) {
            struct stat st;
            const std::string name = otherCase ? Other(i) : Name(i);
            if (macsim::stat((folder + "/" + name).c_str(), &st) != 0)
                Fail("macsim find " + name);
        }
    }
    state.counters["us_per_file"] = benchmark::Counter(double(n), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
void FindMacsim(benchmark::State& state) { FindThroughMacsim(state, false); }
void FindOtherCaseMacsim(benchmark::State& state) { FindThroughMacsim(state, true); }

void FindHost(benchmark::State& state)
{
    const int n = int(state.range(0));
    const std::string folder = gRoot + "/HostCreate" + std::to_string(n);
    for (auto _ : state) {
        for (int i = 0; i < n; ++i) {
            struct stat st;
            if (::stat((folder + "/" + Name(i)).c_str(), &st) != 0)
                Fail("host find " + Name(i));
        }
    }
    state.counters["us_per_file"] = benchmark::Counter(double(n), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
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

void CopyTree(benchmark::State& state)
{
    for (auto _ : state) {
        if (CopyFolder(nullptr, u"/Tree", u"/TreeCopy", nullptr, nullptr, nullptr, nullptr, true) != 1)
            Fail("CopyFolder failed");
        state.PauseTiming();
        fs::remove_all(gRoot + "/TreeCopy");
        state.ResumeTiming();
    }
}

void CpR(benchmark::State& state)
{
    for (auto _ : state) {
        Run("cp -R '" + gRoot + "/Tree' '" + gRoot + "/CpCopy'");
        state.PauseTiming();
        fs::remove_all(gRoot + "/CpCopy");
        state.ResumeTiming();
    }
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
void ExtractInto(benchmark::State& state, bool overOtherCase)
{
    const int n = int(state.range(0));
    const std::string digits = std::to_string(n);
    const std::u16string base = u"Files" + std::u16string(digits.begin(), digits.end());
    for (auto _ : state) {
        state.PauseTiming();
        const std::string dest = gRoot + "/Extract";
        fs::remove_all(dest);
        fs::create_directories(dest);
        if (overOtherCase)
            for (int i = 0; i < n; ++i)
                std::ofstream(dest + "/" + Other(i)) << "old";
        state.ResumeTiming();
        Zipage zip;
        std::u16string to = u"/Extract";
        if (zip.OpenR(u"/Installer", u"/Installer", base.c_str(), 0) != 0 ||
            zip.ExtractFolder(to.data(), gBlocks[n], nullptr, nullptr, nullptr, nullptr, nullptr, 0) != 0)
            Fail("extraction failed");
    }
    // Every name kept the spelling already on disk, with the new content.
    const std::string kept = gRoot + "/Extract/" + (overOtherCase ? Other(n - 1) : Name(n - 1));
    std::ifstream in(kept);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (text != "content of " + Name(n - 1) + "\n")
        Fail("extracted file wrong: " + kept);
}

void ExtractEmpty(benchmark::State& state) { ExtractInto(state, false); }
void ExtractOverOtherCase(benchmark::State& state) { ExtractInto(state, true); }

void Register()
{
    for (int n : kSizes) {
        benchmark::RegisterBenchmark("CreateHost", CreateHost)->Arg(n)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
        benchmark::RegisterBenchmark("CreateMacsim", CreateMacsim)->Arg(n)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
        benchmark::RegisterBenchmark("FindHost", FindHost)->Arg(n)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
        benchmark::RegisterBenchmark("FindMacsim", FindMacsim)->Arg(n)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
        benchmark::RegisterBenchmark("FindOtherCaseMacsim", FindOtherCaseMacsim)->Arg(n)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
    }
    benchmark::RegisterBenchmark("CpR", CpR)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("CopyFolder", CopyTree)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
    for (int n : kExtractSizes) {
        benchmark::RegisterBenchmark("ExtractEmpty", ExtractEmpty)->Arg(n)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
        benchmark::RegisterBenchmark("ExtractOverOtherCase", ExtractOverOtherCase)->Arg(n)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
    }
}

class Collector : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration)
                continue;
            if (run.error_occurred)
                gFailed = true;
            seconds[run.run_name.function_name + "/" + run.run_name.args] =
                run.GetAdjustedRealTime() / 1e3;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    double Of(const std::string& name, int n = -1) const
    {
        auto it = seconds.find(name + "/" + (n < 0 ? std::string() : std::to_string(n)));
        return it == seconds.end() ? 0 : it->second;
    }
    std::map<std::string, double> seconds;
};

bool Check(const char* what, double ratio, double target)
{
    const bool met = ratio > 0 && ratio <= target;
    std::printf("  %-58s %6.2fx  (target %.1fx) %s\n", what, ratio, target, met ? "met" : "MISSED");
    return met;
}

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    char folder[] = "/tmp/wyn-bench-fs-XXXXXX";
    if (!mkdtemp(folder))
        return 1;
    gRoot = folder;
    setenv("MACSIM_ROOT", folder, 1);
    MakeTree();
    MakeArchives();
    Register();
    Collector reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (gFailed)
        Fail("a benchmark failed");

    auto perFile = [&](const char* name, int n) { return reporter.Of(name, n) / n * 1e6; };
    std::printf("\nper file (us):         N:");
    for (int n : kSizes)
        std::printf(" %10d", n);
    for (const char* name : {"CreateMacsim", "CreateHost", "FindMacsim", "FindOtherCaseMacsim", "FindHost"}) {
        std::printf("\n  %-22s", name);
        for (int n : kSizes)
            std::printf(" %10.2f", perFile(name, n));
    }
    std::printf("\n\ntargets:\n");
    bool all = true;
    const int small = kSizes[0], large = kSizes[2];
    all &= Check("create: per file at 50,000 / at 1,000", perFile("CreateMacsim", large) / perFile("CreateMacsim", small), 2);
    all &= Check("find: per file at 50,000 / at 1,000", perFile("FindMacsim", large) / perFile("FindMacsim", small), 2);
    all &= Check("find (other case): per file at 50,000 / at 1,000",
                 perFile("FindOtherCaseMacsim", large) / perFile("FindOtherCaseMacsim", small), 2);
    for (int n : kSizes) {
        std::string create = "create at " + std::to_string(n) + " / host open";
        std::string find = "find at " + std::to_string(n) + " / host stat";
        std::string other = "find (other case) at " + std::to_string(n) + " / host stat";
        all &= Check(create.c_str(), perFile("CreateMacsim", n) / perFile("CreateHost", n), 3);
        all &= Check(find.c_str(), perFile("FindMacsim", n) / perFile("FindHost", n), 3);
        all &= Check(other.c_str(), perFile("FindOtherCaseMacsim", n) / perFile("FindHost", n), 3);
    }
    all &= Check("CopyFolder of 20,000 files / cp -R", reporter.Of("CopyFolder") / reporter.Of("CpR"), 1.5);
    for (int n : kExtractSizes) {
        std::string what = "extract " + std::to_string(n) + " over other case / into empty";
        all &= Check(what.c_str(), reporter.Of("ExtractOverOtherCase", n) / reporter.Of("ExtractEmpty", n), 2);
    }
    std::printf("%s\n", all ? "all targets met" : "some targets missed");
    fs::remove_all(gRoot);
    benchmark::Shutdown();
    return 0;
}
