// The undo of a cancelled install against the install it undoes: the installer's worker,
// in this process, installs a product laid on a simulated disc, then UndoInstall removes
// what it wrote; rounds alternate the two (an undo needs the install before it), and each
// is reported as min / median / max, with the ratio of the two within each round. Undo is
// meant to cost no more than the install (1x or less). The same for a reinstall stopped
// once every file is in place: its undo also puts back each earlier file it kept aside.
#pragma once

#include "ConfigReader.h"
#include "Rounds.h"
#include "ProcessInfo.h"
#include "WYNInstallApp.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace undobench {

using benchrounds::SpreadOf;
using benchrounds::Spread;

inline size_t FilesBelow(const std::string& host)
{
    size_t n = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(host))
        n += entry.is_regular_file() && entry.path().filename().string().find("~side~") == std::string::npos;
    return n;
}

// The simulated Mac at root, as the installer found on disc sees it; before the app is made.
inline void UseRoot(const std::string& root, const std::string& disc)
{
    setenv("MACSIM_ROOT", root.c_str(), 1);
    setenv("MACSIM_DISPLAY", "headless", 1);
    macsim::SetOwnExecutablePath(disc + "/Setup.app/Contents/MacOS/Setup");
}

// The worker's set-up as the wizard leaves it: the product's installer files unpacked, its
// configuration read, the first setup type chosen. False with a message on standard error.
inline bool Prepare(WYNInstallApp& app, const std::string& disc, const std::string& destination)
{
    const WYNString data = WYNString((disc + "/Setup.app/Contents/Resources/Setup files").c_str());
    std::u16string files = u"/private/tmp/UndoBench/InstallFiles";
    if (app.archive.OpenR(data, data, u"archive", 0) != 0 ||
        app.archive.ExtractFolder(files.data(), app.archive.GetPreInstallOffset(), nullptr, nullptr, nullptr,
                                  nullptr, nullptr, 0) != 0) {
        std::fprintf(stderr, "undo: the product cannot be opened\n");
        return false;
    }
    app.config.path = "/private/tmp/UndoBench/InstallFiles/config.ini";
    if (LoadFile(&app.config) != 1 || app.config.setupTypes.GetSize() == 0) {
        std::fprintf(stderr, "undo: the product's configuration cannot be read\n");
        return false;
    }
    app.pInstallType = app.config.setupTypes[0];
    app.nLanguage = 1;
    app.strDestination = destination.c_str();
    app.strInstallSource = disc.c_str();
    app.strTempFiles = "/private/tmp/UndoBench/TemporaryFiles";
    return true;
}

inline const char kResources[] = "Setup.app/Contents/Resources/Setup files/Languages/English/Setup";

using Clock = std::chrono::steady_clock;

inline double MsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

inline void PrintFigures(const char* install, const char* undo, const char* ratio, const std::vector<double>& installs,
                         const std::vector<double>& undos, int rounds)
{
    std::vector<double> ratios;
    for (size_t r = 0; r < installs.size(); ++r)
        ratios.push_back(undos[r] / installs[r]);
    const Spread i = SpreadOf(installs), u = SpreadOf(undos), q = SpreadOf(ratios);
    std::printf("%s %.0f / %.0f / %.0f ms (min / median / max of %d rounds)\n", install, i.min, i.median, i.max,
                rounds);
    std::printf("%s %.0f / %.0f / %.0f ms\n", undo, u.min, u.median, u.max);
    std::printf("%s %.2f / %.2f / %.2fx within each round (target 1x or less) %s\n", ratio, q.min, q.median, q.max,
                q.median <= 1 ? "met" : "MISSED");
}

// root: the host folder of the simulated Mac; disc: the simulated disc whose "Setup.app"
// holds the product (archive.zwyn and the English resources); destination: a simulated
// folder. False with a message on standard error when a round went wrong.
inline bool PrintUndoAgainstInstall(const std::string& root, const std::string& disc, const std::string& destination,
                                    size_t expectedFiles, int rounds)
{
    UseRoot(root, disc);
    WYNInstallApp app(kResources);
    if (!Prepare(app, disc, destination))
        return false;
    std::vector<double> installs, undos;
    const std::string host = root + destination;
    for (int round = 0; round < rounds; ++round) {
        app.bInstallDone = 0;
        Clock::time_point start = Clock::now();
        app.install(nullptr, nullptr);
        installs.push_back(MsSince(start));
        // The payload's files and the uninstall log, the install's last step.
        const size_t installed = FilesBelow(host);
        if (app.nInstallError != kInstallOk || installed != expectedFiles + 1) {
            std::fprintf(stderr, "undo: the install wrote %zu files of %zu and its uninstall log (error %d)\n",
                         installed, expectedFiles, app.nInstallError.load());
            return false;
        }
        start = Clock::now();
        app.UndoInstall();
        undos.push_back(MsSince(start));
        if (std::filesystem::exists(host) && FilesBelow(host) != 0) {
            std::fprintf(stderr, "undo: %zu files left\n", FilesBelow(host));
            return false;
        }
        std::filesystem::remove_all(host);
        app.aUninstallKeys.RemoveAll();
    }
    PrintFigures("worker install:", "undo:          ", "undo / install:", installs, undos, rounds);
    std::filesystem::remove_all(root + "/private/tmp/UndoBench");
    return true;
}

// Every item below a host folder (folders, links and companions too), by its path below it,
// with its inode: an item put back by a rename has its own again.
inline std::map<std::string, ino_t> ItemsBelow(const std::string& host)
{
    std::map<std::string, ino_t> items;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(host)) {
        struct stat st;
        if (::lstat(entry.path().c_str(), &st) == 0)
            items[entry.path().string().substr(host.size())] = st.st_ino;
    }
    return items;
}

// The user's cancel as the reinstall's last byte is written (the progress is what the
// worker reports of the extraction): each file is then whole or all but, and the worker
// takes the cancel at its last look, once the folders are finished, before the keys. The
// round counts the files replaced, so one stopped short would show.
struct StopAtEnd {
    static inline WYNInstallApp* app = nullptr;
    static inline std::atomic<int64_t> left{0};
    static void Progress(SInt64 bytes)
    {
        if (left.fetch_sub(bytes) - bytes <= 0)
            app->bCancel = true;
    }
};

// One round over the product installed at host: the worker installs it again, cancelled
// once every byte is written, so each earlier file it replaced is kept aside, then undoes
// it: the run's files go and the kept ones come back, which the round checks item by item
// (each path, each inode) against earlier. Times in ms; false with a message on standard
// error when the round went wrong.
inline bool StoppedReinstallRound(WYNInstallApp& app, const std::string& host,
                                  const std::map<std::string, ino_t>& earlier, uint64_t payloadBytes,
                                  double& reinstall, double& undo, size_t& replaced)
{
    app.bInstallDone = 0;
    app.bCancel = false;
    StopAtEnd::app = &app;
    StopAtEnd::left = int64_t(payloadBytes);
    // Each side starts with nothing of the other's left to write, as the rounds do: the
    // undo then frees blocks written out, which a disk mounted with discard waits on.
    ::sync();
    Clock::time_point start = Clock::now();
    app.install(StopAtEnd::Progress, nullptr);
    reinstall = MsSince(start);
    replaced = 0;
    for (const auto& [path, inode] : ItemsBelow(host)) {
        const auto before = earlier.find(path);
        replaced += before != earlier.end() && before->second != inode;
    }
    if (app.nInstallError != kInstallCancelled || replaced == 0) {
        std::fprintf(stderr, "undo: the reinstall was not stopped with its files in place (error %d, %zu replaced)\n",
                     app.nInstallError.load(), replaced);
        return false;
    }
    ::sync();
    start = Clock::now();
    app.UndoInstall();
    undo = MsSince(start);
    const std::map<std::string, ino_t> after = ItemsBelow(host);
    if (after != earlier) {
        auto [was, is] = std::mismatch(earlier.begin(), earlier.end(), after.begin(), after.end());
        const std::string where = was != earlier.end() ? was->first : is->first;
        std::fprintf(stderr, "undo: the earlier install was not given back whole, first at %s (%zu items of %zu)\n",
                     where.c_str(), after.size(), earlier.size());
        return false;
    }
    return true;
}

inline void PrintRatios(const char* what, const std::vector<double>& a, const std::vector<double>& b, double target)
{
    std::vector<double> ratios;
    for (size_t r = 0; r < a.size() && r < b.size(); ++r)
        ratios.push_back(a[r] / b[r]);
    const Spread q = SpreadOf(ratios);
    std::printf("%s %.2f / %.2f / %.2fx within each round (target %gx or less) %s\n", what, q.min, q.median, q.max,
                target, q.median <= target ? "met" : "MISSED");
}

// The product stands installed at destination (by an earlier run of the installer), payload
// bytes in expectedFiles files. Each round runs StoppedReinstallRound on the startup volume
// as the host measures it and with the volume given a capacity (setCapacity switches it),
// the order turning from round to round. False with a message on standard error when a
// round went wrong.
inline bool PrintUndoOfStoppedReinstall(const std::string& root, const std::string& disc,
                                        const std::string& destination, size_t expectedFiles, uint64_t payloadBytes,
                                        int rounds, const std::function<void(bool)>& setCapacity)
{
    UseRoot(root, disc);
    WYNInstallApp app(kResources);
    if (!Prepare(app, disc, destination))
        return false;
    const std::string host = root + destination;
    const std::map<std::string, ino_t> earlier = ItemsBelow(host);
    std::vector<double> reinstalls[2], undos[2];  // without, with a capacity
    size_t fewest = expectedFiles;  // replaced files, the fewest of a round
    for (int round = 0; round < rounds; ++round)
        for (int side = 0; side < 2; ++side) {
            const bool capacity = (side + round) % 2 == 1;
            setCapacity(capacity);
            double reinstall = 0, undo = 0;
            size_t replaced = 0;
            if (!StoppedReinstallRound(app, host, earlier, payloadBytes, reinstall, undo, replaced))
                return false;
            reinstalls[capacity].push_back(reinstall);
            undos[capacity].push_back(undo);
            fewest = std::min(fewest, replaced);
        }
    setCapacity(false);
    std::printf("reinstall stopped as its last byte was written: %zu of its %zu files replaced and kept aside "
                "(the fewest of a round)\n",
                fewest, expectedFiles);
    const char* const what[] = {"the volume's room the host's", "the volume given a capacity"};
    for (int capacity = 0; capacity < 2; ++capacity) {
        std::printf("%s:\n", what[capacity]);
        PrintFigures("worker reinstall:", "its undo:        ", "undo / reinstall:", reinstalls[capacity], undos[capacity],
                     rounds);
    }
    PrintRatios("reinstall, with a capacity / without:", reinstalls[1], reinstalls[0], 2);
    PrintRatios("its undo, with a capacity / without: ", undos[1], undos[0], 2);
    std::filesystem::remove_all(root + "/private/tmp/UndoBench");
    return true;
}

}  // namespace undobench
