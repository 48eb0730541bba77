// Archive extraction speed on a generated product of about 216 MB (text and incompressible
// data, small and large files), as ratios measured in the same run: to inflating the same
// zlib streams into memory (the floor; target within 1.5x) and to "tar -xzf" of the same
// payload packed as a .tar.gz (target no slower). The payload is made at start-up in a
// temporary folder, which is also the simulated volume, and removed at the end.
#include "ArchiveWriter.h"
#include "ConfigReader.h"
#include "ProductWriter.h"
#include "Zipage.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct FileKind {
    const char* folder;
    int count;
    size_t size;
    bool text;
};
// 20 + 80 + 16 + 100 MB.
const FileKind kKinds[] = {
    {"SmallText", 2000, 10000, true},
    {"LargeText", 40, 2000000, true},
    {"SmallData", 2000, 8000, false},
    {"LargeData", 20, 5000000, false},
};

std::string gRoot;  // host folder of the simulated volume
uint64_t gPayloadBytes = 0;
std::vector<std::string> gStreams;   // every zlib stream of the archive
std::vector<std::pair<int, UInt32>> gBlocks;  // part index, block offset

std::string Content(size_t size, bool text, unsigned seed)
{
    static const char* kWords[] = {"install ", "archive ", "folder ", "product ", "the ", "of ",
                                   "a ", "file\n", "data ", "version "};
    std::string s;
    s.reserve(size);
    while (s.size() < size) {
        seed = seed * 1664525u + 1013904223u;
        if (text)
            s += kWords[(seed >> 24) % 10];
        else
            s += char(seed >> 24);
    }
    s.resize(size);
    return s;
}

void Run(const std::string& command)
{
    if (std::system(command.c_str()) != 0) {
        std::fprintf(stderr, "failed: %s\n", command.c_str());
        std::exit(1);
    }
}

void MakeProduct()
{
    char folder[] = "/tmp/wyn-bench-archive-XXXXXX";
    if (!mkdtemp(folder))
        std::exit(1);
    gRoot = folder;
    setenv("MACSIM_ROOT", folder, 1);
    wynpack::ProductDescription d;
    d.baseName = "Bench";
    unsigned seed = 1;
    for (const FileKind& kind : kKinds) {
        fs::path dir = gRoot + "/Payload/" + kind.folder;
        fs::create_directories(dir);
        for (int i = 0; i < kind.count; ++i) {
            std::ofstream(dir / ("f" + std::to_string(i)), std::ios::binary)
                << Content(kind.size, kind.text, ++seed);
            gPayloadBytes += kind.size;
        }
        wynpack::ProductFolder f;
        f.displayName = kind.folder;
        f.payload = dir.string();
        f.destSubPath = kind.folder;
        d.folders.push_back(f);
    }
    d.partLimit = 1u << 30;
    wynpack::ProductFiles files;
    std::string error;
    if (!wynpack::BuildProduct(d, files, error) ||
        !wynpack::WriteProductFiles(files, gRoot + "/Installer", error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        std::exit(1);
    }
    // The floor inflates exactly the streams the archive holds.
    for (const FileKind& kind : kKinds)
        for (int i = 0; i < kind.count; ++i) {
            std::ifstream in(gRoot + "/Payload/" + kind.folder + "/f" + std::to_string(i), std::ios::binary);
            std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            gStreams.push_back(wynpack::ZlibCompress(data, 6));
        }
    // Block offsets come back from the configuration the tool wrote.
    LoadFileParams config;
    config.path = "/Installer/config.ini";
    LoadFile(&config);
    for (int i = 0; i < config.folders.GetSize(); ++i)
        gBlocks.push_back({config.folders[i]->part - 1, UInt32(config.folders[i]->archiveOffset)});
    Run("tar -C '" + gRoot + "/Payload' -czf '" + gRoot + "/payload.tar.gz' .");
}

void InflateFloor(benchmark::State& state)
{
    std::vector<unsigned char> out(262144);
    for (auto _ : state) {
        for (const std::string& stream : gStreams) {
            z_stream z{};
            inflateInit(&z);
            z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(stream.data()));
            z.avail_in = uInt(stream.size());
            int status;
            do {
                z.next_out = out.data();
                z.avail_out = uInt(out.size());
                status = inflate(&z, Z_NO_FLUSH);
                benchmark::DoNotOptimize(out.data());
            } while (status == Z_OK);
            inflateEnd(&z);
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(gPayloadBytes));
}

void Extract(benchmark::State& state)
{
    Zipage zip;
    if (zip.OpenR(u"/Installer", u"/Installer", u"Bench", 1) != 0)
        state.SkipWithError("archive cannot be opened");
    for (auto _ : state) {
        for (size_t i = 0; i < gBlocks.size(); ++i) {
            const auto& [part, offset] = gBlocks[i];
            std::u16string dest = u"/Out/F" + std::u16string(1, char16_t(u'a' + i));
            if (zip.ExtractFolder(dest.data(), offset, nullptr, nullptr, nullptr, nullptr, nullptr, part) != 0)
                state.SkipWithError("extraction failed");
        }
        state.PauseTiming();
        fs::remove_all(gRoot + "/Out");
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(gPayloadBytes));
}

void TarXzf(benchmark::State& state)
{
    for (auto _ : state) {
        fs::create_directories(gRoot + "/Tar");
        Run("tar -C '" + gRoot + "/Tar' -xzf '" + gRoot + "/payload.tar.gz'");
        state.PauseTiming();
        fs::remove_all(gRoot + "/Tar");
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(gPayloadBytes));
}

BENCHMARK(InflateFloor)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(Extract)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(TarXzf)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration)
                seconds[run.benchmark_name()] = run.GetAdjustedRealTime() / 1000.0;
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> seconds;
};

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    MakeProduct();
    std::printf("payload: %.1f MB in %zu files\n", gPayloadBytes / 1e6, gStreams.size());
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    double extract = reporter.seconds["Extract/iterations:3/real_time"];
    double floor = reporter.seconds["InflateFloor/iterations:3/real_time"];
    double tar = reporter.seconds["TarXzf/iterations:3/real_time"];
    if (extract > 0) {
        std::printf("\nextraction: %.1f MB/s\n", gPayloadBytes / 1e6 / extract);
        if (floor > 0)
            std::printf("ratio to the plain-inflate floor: %.2fx (target 1.5x)\n", extract / floor);
        if (tar > 0)
            std::printf("ratio to tar -xzf:                %.2fx (target 1.0x)\n", extract / tar);
    }
    fs::remove_all(gRoot);
    benchmark::Shutdown();
    return 0;
}
