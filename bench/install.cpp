// The whole install as a user runs it: the installer program started headless from a
// simulated disc, over a generated product (about 216 MB in 4,060 files in four folders, or
// the size, file count and single folder given as arguments), through to its
// last page. References doing the same work, in alternating rounds (Rounds.h): the plain
// extractor of PlainExtractor.h over the same archive at the same thread count, "pigz -dc
// | tar -x" and "tar -xzf" of the same payload, and the run again over the product
// installed (a reinstall: every file replaced) against the first. Also timed: from the program's start to its
// first page on screen, over archives of almost nothing, 216 MB and 1 GB in the page cache,
// the undo of the product against its install, and the undo of a reinstall stopped with
// every file in place against that reinstall, also with the volume's room counted
// (UndoBench.h).
// The product (pages off but the welcome page, so a script of two clicks drives the whole
// run) is made at start-up in a temporary folder under WYN_BENCH_DIR (default /tmp;
// /dev/shm measures in memory), which also holds the simulated Mac, and removed at the end.
// With the argument "one-core" everything runs on the first core, the plain extractor on
// one thread. Every installed byte is compared with the payload after each run; a failure
// stops the program with a message and exit status 1.
#include "ConfigReader.h"
#include "KeptFiles.h"
#include "MountTable.h"
#include "Payload.h"
#include "PlainExtractor.h"
#include "ProductWriter.h"
#include "Rounds.h"
#include "UndoBench.h"


#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sched.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using benchpayload::FileKind;

namespace {

// The first page over the product's own archive (216 MB unless the arguments shape it).
const char kMainPage[] = "FirstPage/the product's archive";

std::vector<FileKind> gKinds;      // the payload's kinds of file
std::vector<std::string> gFolders;  // its folders, one block each, in order
std::string gWork;  // host folder: the payload, its .tar.gz, and the simulated Mac "root"
std::string gRoot;
uint64_t gPayloadBytes = 0;
size_t gFiles = 0;
const char kDisc[] = "/Volumes/CD1";
const char kProgram[] = "/Volumes/CD1/Setup.app/Contents/MacOS/Setup";
const char kDestination[] = "/Applications/Bench Product";

[[noreturn]] void Fail(const std::string& what)
{
    std::fprintf(stderr, "bench_install: %s\n", what.c_str());
    fs::remove_all(gWork);
    std::exit(1);
}

void Run(const std::string& command)
{
    if (std::system(command.c_str()) != 0)
        Fail("failed: " + command);
}

std::string Host(const std::string& macPath) { return gRoot + macPath; }

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteText(const std::string& host, const std::string& text)
{
    fs::create_directories(fs::path(host).parent_path());
    std::ofstream(host, std::ios::binary) << text;
}

const char kData[] = "/Volumes/CD1/Setup.app/Contents/Resources/Setup files";
std::vector<benchplain::Block> gBlocks;  // the archive's folder blocks, for the plain extractor

// Packs the payload in folder payload (its kinds' folders, or only the first with tiny, one
// file) into the "Setup files" folder data, with the sample's English resources.
void WriteProduct(const std::string& payload, const std::string& data, bool tiny)
{
    std::string description =
        "product base=archive name=\"Bench Product\" exe=Bench version=1.0 folder=\"Bench Product\"\n"
        "languages English\n";
    std::string group = "group Base folders=";
    for (size_t k = 0; k < (tiny ? 1 : gFolders.size()); ++k) {
        description += "folder " + gFolders[k] + " payload=" + payload + "/" + gFolders[k] + " dest=" + gFolders[k] + "\n";
        group += (k ? "," : "") + std::to_string(k);
    }
    // The welcome page alone before the install; the last page always follows it.
    description += group + "\nsetup Typical groups=0\noption 22 no\noption 9 no\noption 19 no\npartsize 1000000000\n";
    wynpack::ProductDescription d;
    wynpack::ProductFiles files;
    std::string error;
    if (!wynpack::ParseProductDescription(description, gWork, d, error) || !wynpack::BuildProduct(d, files, error) ||
        !wynpack::WriteProductFiles(files, data, error))
        Fail(error);
    fs::create_directories(data + "/Languages/English");
    fs::copy(std::string(WYN_SAMPLE_DATA) + "/Languages/English", data + "/Languages/English",
             fs::copy_options::recursive);
}

// Grows an archive to size bytes with noise before its trailer, which no block refers to,
// and writes the trailer's size and sum anew: the first page sums every byte of it.
void PadArchive(const std::string& path, uint64_t size)
{
    std::string bytes = ReadAll(path);
    const std::string trailer = bytes.substr(bytes.size() - archive::kTrailerSize);
    bytes.resize(bytes.size() - archive::kTrailerSize);
    bytes += benchpayload::Content(size - bytes.size() - archive::kTrailerSize, false, 99);
    bytes += trailer;
    auto* p = reinterpret_cast<unsigned char*>(&bytes[0]);
    archive::PutWord(p + bytes.size() - 4, uint32_t(bytes.size() - 8));
    archive::PutWord(p + bytes.size() - 8, 0);
    const uint32_t sum = archive::AddWords(0, p, bytes.size() - 8);
    archive::PutWord(p + bytes.size() - 8, sum);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The startup volume and the disc, with the host's figures of room.
void WriteMounts()
{
    WriteText(Host("/.macsim-mounts"), std::string("/dev/disk0\t/\tfixed\n/dev/disk1\t") + kDisc + "\tremovable\n");
}

// The payload, its product on a disc with the installer and the sample's resources, the
// payload as a .tar.gz, and the discs' other "Setup files" folders for the first page: one
// of a single small file, one padded to 1 GB.
void MakeProduct()
{
    gWork = benchrounds::TempFolder("wyn-bench-install");
    gRoot = gWork + "/root";
    const benchpayload::Written payload = benchpayload::WritePayload(gWork + "/Payload", gKinds);
    for (const FileKind& kind : gKinds)
        if (std::find(gFolders.begin(), gFolders.end(), kind.folder) == gFolders.end())
            gFolders.push_back(kind.folder);
    gPayloadBytes = payload.bytes;
    gFiles = payload.files;
    const std::string data = Host(kData);
    WriteProduct("Payload", data, false);
    WriteProduct("Payload", gWork + "/Tiny", true);
    fs::copy(data, gWork + "/Large", fs::copy_options::recursive);
    PadArchive(gWork + "/Large/archive.zwyn", 1000000000);
    fs::create_directories(fs::path(Host(kProgram)).parent_path());
    fs::copy_file(WYN_INSTALLER, Host(kProgram));
    WriteMounts();
    WriteText(gWork + "/install.txt", "wait-dialog 10 60\nclick-in-dialog 10 358 357\n"
                                      "wait-dialog 15 600\nclick-in-dialog 15 358 357\n");
    WriteText(gWork + "/first-page.txt", "wait-dialog 10 60\nmount \"/dev/disk9\" \"/Volumes/Seen\" fixed \"/Seen\"\n");
    Run("tar -C '" + gWork + "/Payload' -czf '" + gWork + "/payload.tar.gz' .");
    // Block offsets come back from the configuration the tool wrote.
    setenv("MACSIM_ROOT", gRoot.c_str(), 1);
    LoadFileParams config;
    config.path = (std::string(kData) + "/config.ini").c_str();
    LoadFile(&config);
    for (int i = 0; i < config.folders.GetSize(); ++i) {
        const int part = config.folders[i]->part - 1;
        gBlocks.push_back({data + "/archive" + (part > 0 ? std::to_string(part) : std::string()) + ".zwyn",
                           uint32_t(config.folders[i]->archiveOffset), gWork + "/Plain/" + gFolders[size_t(i)]});
    }
    if (gBlocks.size() != gFolders.size())
        Fail("the product's configuration cannot be read");
}

// Starts the installer headless; the screenshots (when shots is not empty) show when each
// window first appears.
pid_t Start(const std::string& script, const std::string& shots)
{
    std::fflush(nullptr);  // the child's stdio must not write this side's buffers again
    const pid_t child = fork();
    if (child == 0) {
        setenv("MACSIM_ROOT", gRoot.c_str(), 1);
        setenv("MACSIM_DISPLAY", "headless", 1);
        setenv("MACSIM_LANGUAGE", "en_US", 1);
        unsetenv("MACSIM_JOURNAL");
        if (script.empty())
            unsetenv("MACSIM_SCRIPT");
        else
            setenv("MACSIM_SCRIPT", script.c_str(), 1);
        if (shots.empty())
            unsetenv("MACSIM_SHOTS");
        else
            setenv("MACSIM_SHOTS", shots.c_str(), 1);
        if (!freopen((gWork + "/errors.txt").c_str(), "w", stderr) || !freopen("/dev/null", "w", stdout))
            _exit(127);
        setpgid(0, 0);
        execl(Host(kProgram).c_str(), "Setup", static_cast<char*>(nullptr));
        _exit(127);
    }
    if (child < 0)
        Fail("cannot start the installer");
    return child;
}

int Wait(pid_t child)
{
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// What an install leaves, so the next one starts from the same state.
void ForgetInstall()
{
    for (const char* mac : {kDestination, "/Library/Preferences", "/Library/Application Support", "/private/tmp"})
        fs::remove_all(Host(mac));
}

// Compares every installed file with its payload file.
void CheckInstalled(const std::string& hostFolder)
{
    for (const FileKind& kind : gKinds)
        for (int i = 0; i < kind.count; ++i) {
            const std::string name = kind.folder + "/" + benchpayload::FileName(kind, i);
            if (ReadAll(gWork + "/Payload/" + name) != ReadAll(hostFolder + "/" + name))
                Fail("installed file differs: " + hostFolder + "/" + name);
        }
}

// The whole run, from the program's start to its end after the last page.
double Install()
{
    const auto start = std::chrono::steady_clock::now();
    const int status = Wait(Start(gWork + "/install.txt", ""));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (status != 0)
        Fail("the installer ended with status " + std::to_string(status) + "\n" + ReadAll(gWork + "/errors.txt"));
    CheckInstalled(Host(kDestination));
    ForgetInstall();
    return seconds;
}

// The same run over the product installed once before, untimed: every file is replaced,
// and what it replaced is kept aside until the install ends.
double Reinstall()
{
    if (const int status = Wait(Start(gWork + "/install.txt", "")))
        Fail("the first install ended with status " + std::to_string(status) + "\n" + ReadAll(gWork + "/errors.txt"));
    return Install();
}

// From the start of the program to its first page on screen, with the "Setup files" folder
// setup in place. The script, which polls for the page every 2 ms, signals it by putting a
// disc into a drive: a folder moved under "/Volumes", which this side polls for.
double FirstPage(const std::string& setup)
{
    const std::string data = Host(kData), seen = Host("/Volumes/Seen");
    if (!setup.empty()) {
        fs::rename(data, gWork + "/Main");
        fs::rename(setup, data);
    }
    fs::remove_all(seen);
    fs::create_directories(Host("/Seen"));
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = Start(gWork + "/first-page.txt", "");
    const auto deadline = start + std::chrono::seconds(60);
    while (!fs::exists(seen)) {
        if (std::chrono::steady_clock::now() > deadline)
            Fail("no first page within a minute\n" + ReadAll(gWork + "/errors.txt"));
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    kill(-child, SIGKILL);
    Wait(child);
    ForgetInstall();
    if (!setup.empty()) {
        fs::rename(data, setup);
        fs::rename(gWork + "/Main", data);
    }
    return seconds;
}

// The plain extractor, the same archive from the disc into a folder on the same medium.
double PlainExtract(unsigned threads)
{
    const double seconds = benchrounds::Rounds::Time([threads] {
        try {
            benchplain::Extract(gBlocks.front().partHost, gBlocks, threads);
        } catch (const std::exception& e) {
            Fail(e.what());
        }
    });
    CheckInstalled(gWork + "/Plain");
    fs::remove_all(gWork + "/Plain");
    return seconds;
}

// A shell command that unpacks the .tar.gz of the payload into a new folder.
double Unpack(const std::string& command)
{
    const std::string out = gWork + "/tar-out";
    fs::create_directories(out);
    const double seconds = benchrounds::Rounds::Time([&] { Run("cd '" + out + "' && " + command); });
    CheckInstalled(out);
    fs::remove_all(out);
    return seconds;
}

// The startup volume given a capacity, as the tests of room give it (each change of a file
// then counted in the mount table), or left with the host's figures.
void SetCapacity(bool capacity)
{
    WriteMounts();
    if (capacity && macsim::MountTable::SetCapacity("/", 1ull << 40) != 0)
        Fail("the startup volume cannot be given a capacity");
}

// Over the product as an earlier run of the program installed it: the worker's reinstall,
// cancelled once every file is in place, against its undo, which gives the earlier files
// back; they are compared with the payload after the rounds. Each round runs on the startup
// volume with the host's figures and given a capacity, in turn.
void UndoOfStoppedReinstall(int rounds)
{
    if (const int status = Wait(Start(gWork + "/install.txt", "")))
        Fail("the earlier install ended with status " + std::to_string(status) + "\n" + ReadAll(gWork + "/errors.txt"));
    if (!undobench::PrintUndoOfStoppedReinstall(gRoot, kDisc, kDestination, gFiles, gPayloadBytes, rounds, SetCapacity))
        Fail("the undo of the stopped reinstall could not be measured");
    CheckInstalled(Host(kDestination));
    ForgetInstall();
}

const char kLeftovers[] = "/Applications/Leftovers";
constexpr int kLeftoverItems = 20000;
constexpr size_t kLeftoverBytes = 4096;

std::string LeftoverName(int i) { return "/Folder" + std::to_string(i % 4) + "/item" + std::to_string(i); }

// What a reinstall killed before its point of no cancel leaves: every item of the
// destination kept aside in the run's folder, and half of them written anew at their names.
// The clearing gives every earlier item back, half of them over the new files. Then the next install's clearing, timed, on the startup volume with or
// without a capacity; what it leaves is checked.
double ClearLeftovers(bool capacity)
{
    SetCapacity(false);
    const std::string host = Host(kLeftovers);
    const std::string earlier(kLeftoverBytes, 'e'), again(kLeftoverBytes, 'n');
    for (int i = 0; i < kLeftoverItems; ++i)
        WriteText(host + LeftoverName(i), earlier);
    {
        KeptFiles killed;
        killed.Begin(kLeftovers);
        for (int i = 0; i < kLeftoverItems; ++i)
            if (killed.Keep(host + LeftoverName(i)) != 0)
                Fail("an item cannot be kept aside");
        for (int i = 0; i < kLeftoverItems; i += 2)
            WriteText(host + LeftoverName(i), again);
    }  // neither put back nor dropped: left as a killed run leaves them
    SetCapacity(capacity);
    ::sync();
    const double seconds = benchrounds::Rounds::Time([] {
        if (!KeptFiles::RemoveLeftovers(kLeftovers))
            Fail("the clearing stopped");
    });
    size_t items = 0;
    for (const auto& entry : fs::recursive_directory_iterator(host))
        items += entry.is_regular_file();
    if (items != size_t(kLeftoverItems))
        Fail("the clearing left " + std::to_string(items) + " files of " + std::to_string(kLeftoverItems));
    for (int i = 0; i < kLeftoverItems; i += 999)
        if (ReadAll(host + LeftoverName(i)) != earlier)
            Fail("the clearing did not give back " + LeftoverName(i));
    fs::remove_all(host);
    SetCapacity(false);
    return seconds;
}

void ClearingWithAndWithoutCapacity(int rounds)
{
    setenv("MACSIM_ROOT", gRoot.c_str(), 1);
    benchrounds::Rounds clearing;
    clearing.Add("Clearing/the host's room", [] { return ClearLeftovers(false); });
    clearing.Add("Clearing/a capacity", [] { return ClearLeftovers(true); });
    clearing.Run(rounds);
    std::printf("clearing %d kept items of a killed run, %zu bytes each, min / median / max:\n", kLeftoverItems,
                kLeftoverBytes);
    clearing.PrintTimes();
    clearing.PrintRatio("clearing, with a capacity / without", "Clearing/a capacity", "Clearing/the host's room", 2);
}

// Pins this process and the programs it starts to the first core.
void OneCore()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(0, &set);
    if (sched_setaffinity(0, sizeof set, &set) != 0)
        Fail("cannot pin to one core");
}

}  // namespace

int main(int argc, char** argv)
{
    // [one-core | room] [rounds [megabytes files [one]]]
    const bool oneCore = argc > 1 && std::strcmp(argv[1], "one-core") == 0;
    const bool roomOnly = argc > 1 && std::strcmp(argv[1], "room") == 0;
    const int at = oneCore || roomOnly ? 2 : 1;  // the first number
    const int rounds = argc > at ? std::max(1, std::atoi(argv[at])) : 5;
    if (argc > at + 1) {
        const double megabytes = std::max(1.0, std::atof(argv[at + 1]));
        const size_t files = argc > at + 2 ? size_t(std::max(4, std::atoi(argv[at + 2]))) : 4060;
        gKinds = benchpayload::ShapedKinds(megabytes, files, argc > at + 3 && std::strcmp(argv[at + 3], "one") == 0);
    } else {
        gKinds.assign(std::begin(benchpayload::kKinds), std::end(benchpayload::kKinds));
    }
    if (oneCore)
        OneCore();
    const unsigned threads = oneCore ? 1 : std::max(1u, std::min(std::thread::hardware_concurrency(), 8u));
    MakeProduct();
    std::printf("payload: %.1f MB in %zu files, in %s; %u thread(s)%s; %d alternating rounds\n", gPayloadBytes / 1e6,
                gFiles, gWork.c_str(), threads, oneCore ? " on one core" : "", rounds);
    if (roomOnly) {
        ClearingWithAndWithoutCapacity(rounds);
        std::printf("\n");
        UndoOfStoppedReinstall(rounds);
        fs::remove_all(gWork);
        return 0;
    }
    const std::string plain = "PlainExtract/" + std::to_string(threads);
    benchrounds::Rounds install;
    install.Add("Install", Install);
    install.Add(plain, [threads] { return PlainExtract(threads); });
    install.Add("PigzTar", [] { return Unpack("pigz -dc '" + gWork + "/payload.tar.gz' | tar -x"); });
    install.Add("TarXzf", [] { return Unpack("tar -xzf '" + gWork + "/payload.tar.gz'"); });
    install.Add("Reinstall", Reinstall);
    install.Run(rounds);
    // Each archive is read once first, so every timed run finds it in the page cache.
    const std::string tiny = gWork + "/Tiny", large = gWork + "/Large";
    for (const std::string& setup : {tiny, large, std::string()})
        FirstPage(setup);
    benchrounds::Rounds first;
    first.Add("FirstPage/tiny archive", [&] { return FirstPage(tiny); });
    first.Add(kMainPage, [] { return FirstPage(""); });
    first.Add("FirstPage/1 GB archive", [&] { return FirstPage(large); });
    first.Run(rounds);

    std::printf("\ntimes, min / median / max:\n");
    install.PrintTimes();
    first.PrintTimes();
    std::printf("\nratios within each round, min / median / max:\n");
    bool all = install.PrintRatio("install / plain extractor at " + std::to_string(threads) + " thread(s)", "Install",
                                  plain, 1.15);
    install.PrintRatio("install / pigz -dc | tar -x", "Install", "PigzTar");
    install.PrintRatio("install / tar -xzf", "Install", "TarXzf");
    install.PrintRatio("reinstall over it / install", "Reinstall", "Install");
    for (const char* name : {"FirstPage/tiny archive", kMainPage, "FirstPage/1 GB archive"}) {
        const double median = first.Seconds(name).median * 1e3;
        std::printf("  %-52s median %.0f ms  (target 150 ms) %s\n", name, median, median <= 150 ? "met" : "MISSED");
        all &= median <= 150;
    }
    std::printf("\n");
    if (!undobench::PrintUndoAgainstInstall(gRoot, kDisc, kDestination, gFiles, rounds))
        Fail("the undo could not be measured");
    std::printf("\n");
    ClearingWithAndWithoutCapacity(rounds);
    std::printf("\n");
    UndoOfStoppedReinstall(rounds);
    std::printf("%s\n", all ? "all targets met" : "some targets missed");
    fs::remove_all(gWork);
    return 0;
}
