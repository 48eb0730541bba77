// The whole install as a user runs it: the installer program started headless from a
// simulated disc, over a generated product of about 216 MB in 4,060 files, through to its
// last page, against "tar -xzf" of the same payload measured in the same run. Also timed:
// the time from the program's start to its first page on screen. The product (pages off
// but the welcome page, so a script of two clicks drives the whole run) is made at start-up
// in a temporary folder under /tmp, which also holds the simulated Mac, and removed at the
// end. Every installed byte is compared with the payload after each run; a failure stops
// the program with a message and exit status 1.
#include "ProductWriter.h"
#include "Payload.h"
#include "RatioReporter.h"
#include "UndoBench.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using benchpayload::FileKind;
using benchpayload::kKinds;

namespace {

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

void WriteText(const std::string& host, const std::string& text)
{
    fs::create_directories(fs::path(host).parent_path());
    std::ofstream(host, std::ios::binary) << text;
}

// The payload, its product on a disc with the installer and the sample's resources, and
// the payload as a .tar.gz.
void MakeProduct()
{
    char folder[] = "/tmp/wyn-bench-install-XXXXXX";
    if (!mkdtemp(folder))
        std::exit(1);
    gWork = folder;
    gRoot = gWork + "/root";
    std::string description =
        "product base=archive name=\"Bench Product\" exe=Bench version=1.0 folder=\"Bench Product\"\n"
        "languages English\n";
    const benchpayload::Written payload = benchpayload::WritePayload(gWork + "/Payload");
    gPayloadBytes = payload.bytes;
    gFiles = payload.files;
    std::string group = "group Base folders=";
    for (size_t k = 0; k < std::size(kKinds); ++k) {
        description += std::string("folder ") + kKinds[k].folder + " payload=Payload/" + kKinds[k].folder +
                       " dest=" + kKinds[k].folder + "\n";
        group += (k ? "," : "") + std::to_string(k);
    }
    // The welcome page alone before the install; the last page always follows it.
    description += group + "\nsetup Typical groups=0\noption 22 no\noption 9 no\noption 19 no\npartsize 1000000000\n";
    wynpack::ProductDescription d;
    wynpack::ProductFiles files;
    std::string error;
    const std::string data = Host(std::string(kDisc) + "/Setup.app/Contents/Resources/Setup files");
    if (!wynpack::ParseProductDescription(description, gWork, d, error) || !wynpack::BuildProduct(d, files, error) ||
        !wynpack::WriteProductFiles(files, data, error))
        Fail(error);
    fs::create_directories(data + "/Languages/English");
    fs::copy(std::string(WYN_SAMPLE_DATA) + "/Languages/English", data + "/Languages/English",
             fs::copy_options::recursive);
    fs::create_directories(fs::path(Host(kProgram)).parent_path());
    fs::copy_file(WYN_INSTALLER, Host(kProgram));
    WriteText(Host("/.macsim-mounts"), std::string("/dev/disk0\t/\tfixed\n/dev/disk1\t") + kDisc + "\tremovable\n");
    WriteText(gWork + "/install.txt", "wait-dialog 10 60\nclick-in-dialog 10 358 357\n"
                                      "wait-dialog 15 600\nclick-in-dialog 15 358 357\n");
    WriteText(gWork + "/first-page.txt", "wait-dialog 10 60\nmount \"/dev/disk9\" \"/Volumes/Seen\" fixed \"/Seen\"\n");
    Run("tar -C '" + gWork + "/Payload' -czf '" + gWork + "/payload.tar.gz' .");
}

// Starts the installer headless; the screenshots (when shots is not empty) show when each
// window first appears.
pid_t Start(const std::string& script, const std::string& shots)
{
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

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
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
    for (const FileKind& kind : kKinds)
        for (int i = 0; i < kind.count; ++i) {
            const std::string name = std::string(kind.folder) + "/f" + std::to_string(i);
            if (ReadAll(gWork + "/Payload/" + name) != ReadAll(hostFolder + "/" + name))
                Fail("installed file differs: " + hostFolder + "/" + name);
        }
}

void Install(benchmark::State& state)
{
    for (auto _ : state) {
        const int status = Wait(Start(gWork + "/install.txt", ""));
        state.PauseTiming();
        if (status != 0)
            Fail("the installer ended with status " + std::to_string(status) + "\n" + ReadAll(gWork + "/errors.txt"));
        CheckInstalled(Host(kDestination));
        ForgetInstall();
        state.ResumeTiming();
    }
}

// From the start of the program to its first page on screen. The script, which polls for
// the page every 2 ms, signals it by putting a disc into a drive: a folder moved under
// "/Volumes", which this side polls for.
void FirstPage(benchmark::State& state)
{
    const std::string seen = Host("/Volumes/Seen");
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(seen);
        fs::create_directories(Host("/Seen"));
        state.ResumeTiming();
        const pid_t child = Start(gWork + "/first-page.txt", "");
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!fs::exists(seen)) {
            if (std::chrono::steady_clock::now() > deadline)
                Fail("no first page within a minute\n" + ReadAll(gWork + "/errors.txt"));
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        state.PauseTiming();
        kill(-child, SIGKILL);
        Wait(child);
        ForgetInstall();
        state.ResumeTiming();
    }
}

void TarXzf(benchmark::State& state)
{
    const std::string out = gWork + "/tar-out";
    for (auto _ : state) {
        fs::create_directories(out);
        Run("tar -C '" + out + "' -xzf '" + gWork + "/payload.tar.gz'");
        state.PauseTiming();
        CheckInstalled(out);
        fs::remove_all(out);
        state.ResumeTiming();
    }
}

double Of(const RatioReporter& reporter, const std::string& name)
{
    for (const auto& [key, seconds] : reporter.seconds)
        if (key == name || key.rfind(name + "/", 0) == 0)
            return seconds;
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    MakeProduct();
    std::printf("payload: %.1f MB in %zu files\n", gPayloadBytes / 1e6, gFiles);
    benchmark::RegisterBenchmark("FirstPage", FirstPage)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("TarXzf", TarXzf)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("Install", Install)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n");
    // Times in milliseconds, the unit each benchmark reports in.
    const double first = Of(reporter, "FirstPage"), tar = Of(reporter, "TarXzf"), install = Of(reporter, "Install");
    if (first > 0)
        std::printf("first page: %.0f ms after the start (target 150 ms)\n", first);
    if (install > 0 && tar > 0)
        std::printf("install: %.2f s, %.2fx tar -xzf of the same payload (%.2f s; target 1x or less)\n",
                    install / 1e3, install / tar, tar / 1e3);
    if (!undobench::PrintUndoAgainstInstall(gRoot, kDisc, kDestination, gFiles, 5))
        Fail("the undo could not be measured");
    fs::remove_all(gWork);
    benchmark::Shutdown();
    return 0;
}
