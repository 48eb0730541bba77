// Archive extraction speed on a generated product, by default of about 216 MB in 4,060
// files (text and incompressible data, small and large files, in four folders); its size,
// file count and a single folder are the program's arguments. The timed install opens the
// archive (its trailer check included) and unpacks every folder with Zipage, at one thread
// and at all cores; the reference is the plain extractor of PlainExtractor.h doing the same
// work at the same thread count. The sides alternate in rounds (Rounds.h). Every extracted
// byte is checked against the payload after each run; any failure stops the run with a
// message and exit status 1. Also timed: the trailer check alone from the page cache, a
// plain sum of the same file on as many threads (the ceiling the check can reach here), and
// "tar -xzf" of the payload as a .tar.gz. The payload is made at start-up in a temporary
// folder under WYN_BENCH_DIR (default /tmp; /dev/shm measures in memory), which is also the
// simulated volume, and removed at the end.
#include "ArchiveFormat.h"
#include "ArchiveWriter.h"
#include "ConfigReader.h"
#include "ExtractPool.h"
#include "Payload.h"
#include "PlainExtractor.h"
#include "ProductWriter.h"
#include "Rounds.h"
#include "Zipage.h"

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using benchpayload::FileKind;

namespace {

std::string gRoot;  // host folder of the simulated volume
uint64_t gPayloadBytes = 0;
size_t gFiles = 0;
std::vector<FileKind> gKinds;
std::vector<std::string> gFolders;  // the payload's folders, one block each, in order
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
    gRoot = benchrounds::TempFolder("wyn-bench-archive");
    setenv("MACSIM_ROOT", gRoot.c_str(), 1);
    wynpack::ProductDescription d;
    d.baseName = "Bench";
    const benchpayload::Written payload = benchpayload::WritePayload(gRoot + "/Payload", gKinds);
    gPayloadBytes = payload.bytes;
    gFiles = payload.files;
    for (const FileKind& kind : gKinds)
        if (std::find(gFolders.begin(), gFolders.end(), kind.folder) == gFolders.end())
            gFolders.push_back(kind.folder);
    for (const std::string& folder : gFolders) {
        wynpack::ProductFolder f;
        f.displayName = folder;
        f.payload = gRoot + "/Payload/" + folder;
        f.destSubPath = folder;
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
    for (const FileKind& kind : gKinds) {
        const size_t block = size_t(std::find(gFolders.begin(), gFolders.end(), kind.folder) - gFolders.begin());
        for (int i = 0; i < kind.count; ++i) {
            const std::string name = "/" + benchpayload::FileName(kind, i);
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

// The installer's path: open the archive (trailer check included), unpack every folder, each
// queued while the last files of the one before it are written.
void Install(unsigned threads)
{
    ExtractPool::SetThreadLimit(threads);
    Zipage zip;
    if (zip.OpenR(u"/Installer", u"/Installer", u"Bench", 1) != 0)
        Fail("archive cannot be opened");
    for (size_t i = 0; i < gBlocks.size(); ++i) {
        const auto& [part, offset] = gBlocks[i];
        std::string folder = "/Out/" + BlockFolder(i);
        std::u16string dest(folder.begin(), folder.end());
        if (zip.QueueFolder(dest.data(), offset, nullptr, nullptr, nullptr, nullptr, nullptr, part) != 0)
            Fail("extraction failed");
    }
    if (zip.FinishFolders() != 0)
        Fail("extraction failed");
    ExtractPool::SetThreadLimit(0);
}

void PlainExtract(unsigned threads)
{
    std::vector<benchplain::Block> blocks;
    for (size_t i = 0; i < gBlocks.size(); ++i)
        blocks.push_back({PartHost(gBlocks[i].first), gBlocks[i].second, gRoot + "/Plain/" + BlockFolder(i)});
    try {
        benchplain::Extract(PartHost(0), blocks, threads);
    } catch (const std::exception& e) {
        Fail(e.what());
    }
}

// Opening the archive: its trailer check sums the whole main file, from the page cache.
void TrailerCheck()
{
    Zipage zip;
    if (zip.OpenR(u"/Installer", u"/Installer", u"Bench", 1) != 0)
        Fail("archive cannot be opened");
}

void TarXzf()
{
    fs::create_directories(gRoot + "/Tar");
    Run("tar -C '" + gRoot + "/Tar' -xzf '" + gRoot + "/payload.tar.gz'");
}

// A timed run of work, then the check of what it wrote, untimed.
benchrounds::Rounds::Side Checked(std::function<void()> work, std::string out)
{
    return [work, out] {
        const double seconds = benchrounds::Rounds::Time(work);
        if (out.empty())
            fs::remove_all(gRoot + "/Tar");
        else
            CheckAndRemove(out);
        return seconds;
    };
}

}  // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    if (argc > 2) {
        const double megabytes = std::max(1.0, std::atof(argv[2]));
        const size_t files = argc > 3 ? size_t(std::max(4, std::atoi(argv[3]))) : 4060;
        gKinds = benchpayload::ShapedKinds(megabytes, files, argc > 4 && std::strcmp(argv[4], "one") == 0);
    } else {
        gKinds.assign(std::begin(benchpayload::kKinds), std::end(benchpayload::kKinds));
    }
    MakeProduct();
    const unsigned cores = AllCores();
    std::printf("payload: %.1f MB in %zu files, in %s; %d alternating rounds\n", gPayloadBytes / 1e6, gFiles,
                gRoot.c_str(), rounds);
    benchrounds::Rounds extraction;
    for (unsigned threads : {1u, cores}) {
        const std::string n = std::to_string(threads);
        extraction.Add("Install/" + n, Checked([threads] { Install(threads); }, gRoot + "/Out"));
        extraction.Add("PlainExtract/" + n, Checked([threads] { PlainExtract(threads); }, gRoot + "/Plain"));
    }
    extraction.Add("TarXzf", Checked(TarXzf, ""));
    extraction.Run(rounds);
    benchrounds::Rounds trailer;
    trailer.Add("TrailerCheck", [] { return benchrounds::Rounds::Time(TrailerCheck); });
    trailer.Add("PlainSum/" + std::to_string(cores), [cores] {
        return benchrounds::Rounds::Time([cores] { benchplain::detail::CheckTrailer(PartHost(0), cores); });
    });
    trailer.Run(rounds * 4);

    std::printf("\ntimes, min / median / max:\n");
    extraction.PrintTimes();
    trailer.PrintTimes();
    std::printf("\nratios within each round, min / median / max:\n");
    bool all = true;
    for (unsigned threads : {1u, cores}) {
        const std::string n = std::to_string(threads);
        all &= extraction.PrintRatio("install / plain extractor, " + n + " thread(s)", "Install/" + n,
                                     "PlainExtract/" + n, 1.15);
    }
    extraction.PrintRatio("install at " + std::to_string(cores) + " threads / tar -xzf", "Install/" + std::to_string(cores),
                          "TarXzf");
    const benchrounds::Spread t = trailer.Seconds("TrailerCheck");
    const double gb = double(fs::file_size(PartHost(0))) / 1e9;
    const bool fast = t.median > 0 && gb / t.median >= 10;
    std::printf("  %-52s %6.2f / %6.2f / %6.2f GB/s  (target 10 GB/s) %s\n", "trailer check from the page cache",
                gb / t.max, gb / t.median, gb / t.min, fast ? "met" : "MISSED");
    const benchrounds::Spread p = trailer.Seconds("PlainSum/" + std::to_string(cores));
    std::printf("  %-52s %6.2f / %6.2f / %6.2f GB/s\n", ("plain sum of the same file, " + std::to_string(cores) + " threads").c_str(),
                gb / p.max, gb / p.median, gb / p.min);
    trailer.PrintRatio("trailer check / plain sum", "TrailerCheck", "PlainSum/" + std::to_string(cores));
    all &= fast;
    std::printf("%s\n", all ? "all targets met" : "some targets missed");
    fs::remove_all(gRoot);
    return 0;
}
