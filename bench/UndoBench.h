// The undo of a cancelled install against the install it undoes: the installer's worker,
// in this process, installs a product laid on a simulated disc, then UndoInstall removes
// what it wrote; rounds alternate the two (an undo needs the install before it), and each
// is reported as min / median / max, with the ratio of the two within each round. Undo is meant to cost no more than the install (1x or less).
#pragma once

#include "ConfigReader.h"
#include "Rounds.h"
#include "ProcessInfo.h"
#include "WYNInstallApp.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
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

// root: the host folder of the simulated Mac; disc: the simulated disc whose "Setup.app"
// holds the product (archive.zwyn and the English resources); destination: a simulated
// folder. False with a message on standard error when a round went wrong.
inline bool PrintUndoAgainstInstall(const std::string& root, const std::string& disc, const std::string& destination,
                                    size_t expectedFiles, int rounds)
{
    setenv("MACSIM_ROOT", root.c_str(), 1);
    setenv("MACSIM_DISPLAY", "headless", 1);
    macsim::SetOwnExecutablePath(disc + "/Setup.app/Contents/MacOS/Setup");
    WYNInstallApp app("Setup.app/Contents/Resources/Setup files/Languages/English/Setup");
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

    using Clock = std::chrono::steady_clock;
    auto since = [](Clock::time_point start) {
        return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    };
    std::vector<double> installs, undos;
    const std::string host = root + destination;
    for (int round = 0; round < rounds; ++round) {
        app.bInstallDone = 0;
        Clock::time_point start = Clock::now();
        app.install(nullptr, nullptr);
        installs.push_back(since(start));
        // The payload's files and the uninstall log, the install's last step.
        const size_t installed = FilesBelow(host);
        if (app.nInstallError != kInstallOk || installed != expectedFiles + 1) {
            std::fprintf(stderr, "undo: the install wrote %zu files of %zu and its uninstall log (error %d)\n",
                         installed, expectedFiles, app.nInstallError.load());
            return false;
        }
        start = Clock::now();
        app.UndoInstall();
        undos.push_back(since(start));
        if (std::filesystem::exists(host) && FilesBelow(host) != 0) {
            std::fprintf(stderr, "undo: %zu files left\n", FilesBelow(host));
            return false;
        }
        std::filesystem::remove_all(host);
        app.aUninstallKeys.RemoveAll();
    }
    std::vector<double> ratios;
    for (size_t r = 0; r < installs.size(); ++r)
        ratios.push_back(undos[r] / installs[r]);
    const Spread install = SpreadOf(installs), undo = SpreadOf(undos), ratio = SpreadOf(ratios);
    std::printf("worker install: %.0f / %.0f / %.0f ms (min / median / max of %d rounds)\n", install.min,
                install.median, install.max, rounds);
    std::printf("undo:           %.0f / %.0f / %.0f ms\n", undo.min, undo.median, undo.max);
    std::printf("undo / install: %.2f / %.2f / %.2fx within each round (target 1x or less) %s\n", ratio.min,
                ratio.median, ratio.max, ratio.median <= 1 ? "met" : "MISSED");
    std::filesystem::remove_all(root + "/private/tmp/UndoBench");
    return true;
}

}  // namespace undobench
