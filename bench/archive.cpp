// Archive extraction speed on a generated product of about 216 MB (text and incompressible
// data, small and large files). The timed install opens the archive (its trailer check
// included) and unpacks every folder with Zipage, at one thread and at all cores; the
// reference is a plain extractor doing the same work with zlib alone (the same streams
// read from the same part file, inflated into the same files on the same disk, at the
// same thread count). Every extracted byte is checked against the payload after each run;
// any failure stops the run with a message and exit status 1. Also timed: the trailer
// check alone from the page cache, and "tar -xzf" of the payload as a .tar.gz. The payload
// is made at start-up in a temporary folder, which is also the simulated volume, and
// removed at the end.
#include "ArchiveFormat.h"
#include "ArchiveWriter.h"
#include "ConfigReader.h"
#include "ExtractPool.h"
#include "Payload.h"
#include "ProductWriter.h"
#include "Zipage.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using benchpayload::FileKind;
using benchpayload::kKinds;

namespace {

std::string gRoot;  // host folder of the simulated volume
uint64_t gPayloadBytes = 0;
size_t gFiles = 0;
std::vector<std::pair<int, UInt32>> gBlocks;  // part index, block offset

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
    const benchpayload::Written payload = benchpayload::WritePayload(gRoot + "/Payload");
    gPayloadBytes = payload.bytes;
    gFiles = payload.files;
    for (const FileKind& kind : kKinds) {
        wynpack::ProductFolder f;
        f.displayName = kind.folder;
        f.payload = gRoot + "/Payload/" + kind.folder;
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
    // Block offsets come back from the configuration the tool wrote.
    LoadFileParams config;
    config.path = "/Installer/config.ini";
    LoadFile(&config);
    for (int i = 0; i < config.folders.GetSize(); ++i)
        gBlocks.push_back({config.folders[i]->part - 1, UInt32(config.folders[i]->archiveOffset)});
    Run("tar -C '" + gRoot + "/Payload' -czf '" + gRoot + "/payload.tar.gz' .");
}

[[noreturn]] void Fail(const std::string& what)
{
    std::fprintf(stderr, "bench_archive: %s\n", what.c_str());
    fs::remove_all(gRoot);
    std::exit(1);
}

std::string PartHost(int part)
{
    return gRoot + "/Installer/Bench" + (part > 0 ? std::to_string(part) : std::string()) + ".zwyn";
}

std::string BlockFolder(size_t block) { return "F" + std::string(1, char('a' + block)); }

// Compares every extracted file with its payload file, then removes the output.
void CheckAndRemove(const std::string& outHost)
{
    std::vector<char> want, got;
    for (size_t block = 0; block < gBlocks.size(); ++block) {
        const FileKind& kind = kKinds[block];
        for (int i = 0; i < kind.count; ++i) {
            const std::string name = "/f" + std::to_string(i);
            for (auto [path, bytes] : {std::pair{gRoot + "/Payload/" + kind.folder + name, &want},
                                       std::pair{outHost + "/" + BlockFolder(block) + name, &got}}) {
                std::ifstream in(path, std::ios::binary);
                bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
                if (!in.good() && !in.eof())
                    Fail("cannot read " + path);
            }
            if (want != got)
                Fail("extracted file differs: " + outHost + "/" + BlockFolder(block) + name);
        }
    }
    fs::remove_all(outHost);
}

unsigned AllCores() { return std::max(1u, std::min(std::thread::hardware_concurrency(), 8u)); }

// The installer's path: open the archive (trailer check included), unpack every folder.
void Install(benchmark::State& state)
{
    ExtractPool::SetThreadLimit(unsigned(state.range(0)));
    for (auto _ : state) {
        {
            Zipage zip;
            if (zip.OpenR(u"/Installer", u"/Installer", u"Bench", 1) != 0)
                Fail("archive cannot be opened");
            for (size_t i = 0; i < gBlocks.size(); ++i) {
                const auto& [part, offset] = gBlocks[i];
                std::string folder = "/Out/" + BlockFolder(i);
                std::u16string dest(folder.begin(), folder.end());
                if (zip.ExtractFolder(dest.data(), offset, nullptr, nullptr, nullptr, nullptr, nullptr, part) != 0)
                    Fail("extraction failed");
            }
        }
        state.PauseTiming();
        CheckAndRemove(gRoot + "/Out");
        state.ResumeTiming();
    }
    ExtractPool::SetThreadLimit(0);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(gPayloadBytes));
}

struct PlainJob {
    int fd;
    int64_t start, end;
    std::string path;
};

uint32_t WordAt(int fd, int64_t at)
{
    unsigned char word[4];
    if (::pread(fd, word, 4, off_t(at)) != 4)
        Fail("short read of the archive");
    return archive::GetWord(word);
}

void InflateJob(const PlainJob& job, unsigned char* in, unsigned char* out, size_t size)
{
    int outFd = ::open(job.path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (outFd < 0)
        Fail("cannot create " + job.path);
    z_stream z{};
    inflateInit(&z);
    int64_t position = job.start;
    int status = Z_OK;
    while (status == Z_OK) {
        if (z.avail_in == 0) {
            size_t n = size_t(std::min<int64_t>(int64_t(size), job.end - position));
            if (n == 0 || ::pread(job.fd, in, n, off_t(position)) != ssize_t(n))
                break;
            position += int64_t(n);
            z.next_in = in;
            z.avail_in = uInt(n);
        }
        z.next_out = out;
        z.avail_out = uInt(size);
        status = inflate(&z, Z_NO_FLUSH);
        const size_t produced = size - z.avail_out;
        if (produced && ::write(outFd, out, produced) != ssize_t(produced))
            Fail("write failed: " + job.path);
    }
    inflateEnd(&z);
    ::close(outFd);
    if (status != Z_STREAM_END)
        Fail("plain inflate failed: " + job.path);
}

// The reference: the same streams from the same part file into the same files, with zlib
// and POSIX calls alone, on as many threads.
void PlainExtract(benchmark::State& state)
{
    const unsigned threads = unsigned(state.range(0));
    const std::string out = gRoot + "/Plain";
    for (auto _ : state) {
        std::map<int, int> fds;
        std::vector<PlainJob> jobs;
        for (size_t i = 0; i < gBlocks.size(); ++i) {
            const auto& [part, offset] = gBlocks[i];
            if (!fds.count(part))
                fds[part] = ::open(PartHost(part).c_str(), O_RDONLY | O_CLOEXEC);
            const int fd = fds[part];
            const std::string folder = out + "/" + BlockFolder(i);
            fs::create_directories(folder);
            const uint32_t count = WordAt(fd, offset);
            int64_t position = int64_t(offset) + 4;
            for (uint32_t e = 0; e < count; ++e) {
                const int64_t header = WordAt(fd, position);
                const uint32_t length = WordAt(fd, header + 8);
                std::string name(length, '\0');
                if (::pread(fd, &name[0], length, off_t(header + 12)) != ssize_t(length))
                    Fail("short name");
                jobs.push_back({fd, position + 4, header, folder + "/" + name});
                position = header + 12 + length;
            }
        }
        std::atomic<size_t> next{0};
        auto work = [&] {
            const size_t size = 262144;
            std::unique_ptr<unsigned char[]> in(new unsigned char[size]), outBuffer(new unsigned char[size]);
            for (size_t j; (j = next++) < jobs.size();)
                InflateJob(jobs[j], in.get(), outBuffer.get(), size);
        };
        std::vector<std::thread> pool;
        for (unsigned t = 1; t < threads; ++t)
            pool.emplace_back(work);
        work();
        for (std::thread& t : pool)
            t.join();
        for (auto& [part, fd] : fds)
            ::close(fd);
        state.PauseTiming();
        CheckAndRemove(out);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(gPayloadBytes));
}

// Opening the archive: its trailer check sums the whole main file, from the page cache.
void TrailerCheck(benchmark::State& state)
{
    const int64_t size = int64_t(fs::file_size(PartHost(0)));
    for (auto _ : state) {
        Zipage zip;
        if (zip.OpenR(u"/Installer", u"/Installer", u"Bench", 1) != 0)
            Fail("archive cannot be opened");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * size);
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

void Register()
{
    for (unsigned threads : {1u, AllCores()}) {
        benchmark::RegisterBenchmark("PlainExtract", PlainExtract)->Arg(threads)->Iterations(3)
            ->Unit(benchmark::kMillisecond)->UseRealTime();
        benchmark::RegisterBenchmark("Install", Install)->Arg(threads)->Iterations(3)
            ->Unit(benchmark::kMillisecond)->UseRealTime();
    }
    benchmark::RegisterBenchmark("TrailerCheck", TrailerCheck)->Iterations(10)
        ->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("TarXzf", TarXzf)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
}

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration)
                continue;
            if (run.error_occurred)
                Fail("benchmark failed: " + run.benchmark_name());
            seconds[run.run_name.function_name + "/" + run.run_name.args] = run.GetAdjustedRealTime() / 1000.0;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    double Of(const std::string& name, unsigned threads = 0) const
    {
        auto it = seconds.find(name + "/" + (threads ? std::to_string(threads) : std::string()));
        return it == seconds.end() ? 0 : it->second;
    }
    std::map<std::string, double> seconds;
};

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    MakeProduct();
    std::printf("payload: %.1f MB in %zu files\n", gPayloadBytes / 1e6, gFiles);
    Register();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n");
    for (unsigned threads : {1u, AllCores()}) {
        const double install = reporter.Of("Install", threads), plain = reporter.Of("PlainExtract", threads);
        if (install > 0 && plain > 0)
            std::printf("install at %u thread(s): %.1f MB/s, %.2fx the plain extractor (target 1.2x)\n", threads,
                        gPayloadBytes / 1e6 / install, install / plain);
    }
    const double trailer = reporter.Of("TrailerCheck");
    if (trailer > 0)
        std::printf("trailer check: %.2f GB/s (target 4)\n", double(fs::file_size(PartHost(0))) / 1e9 / trailer);
    const double tar = reporter.Of("TarXzf"), all = reporter.Of("Install", AllCores());
    if (tar > 0 && all > 0)
        std::printf("install at all cores / tar -xzf: %.2fx\n", all / tar);
    fs::remove_all(gRoot);
    benchmark::Shutdown();
    return 0;
}
