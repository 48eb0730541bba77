// The uninstall log an uninstaller reads later, and the way out of the installer.
//
// Log layout (UTF-8 lines, each ended by LF), sections in this order:
//   files N        then N paths of installed files (extras as "<destination>\<extra>")
//   folders N      then N target folders of installed configuration folders
//   regkeys N      then N key paths, root name first
//   longappname    then one line: the product's default folder name
// A log already in the destination (an earlier install there) is merged, its entries
// first, so installing twice into one folder leaves one log that covers both.
#include "WYNInstallApp.h"

#include "AppleEvents.h"
#include "FilePath.h"
#include "InstallPaths.h"
#include "InstallerGlobals.h"
#include "Posix.h"
#include "ProcessInfo.h"
#include "RunFolders.h"
#include "WYNFolderOps.h"
#include "WYNProcess.h"
#include "WYNSystemFolders.h"

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

const char kLogName[] = ".uninstallinfos.log";
// An earlier log is read up to this size; what lies beyond is not merged.
const size_t kMaxLogBytes = 64 << 20;

struct UninstallEntries {
    std::vector<std::string> files, folders, keys;
    std::string name;
};

// Reads the sections of an earlier log up to the first line that does not fit the layout;
// what was read whole is kept.
void ReadLog(const std::string& path, UninstallEntries& entries)
{
    struct stat st;
    if (macsim::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return;
    FILE* file = macsim::fopen(path.c_str(), "r");
    if (!file)
        return;
    std::string text;
    char buffer[65536];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0 && text.size() < kMaxLogBytes;)
        text.append(buffer, n);
    std::fclose(file);
    std::vector<std::string> lines;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(std::move(line));
        start = end + 1;
    }

    size_t at = 0;
    auto section = [&](const char* title, std::vector<std::string>& out) {
        const std::string prefix = std::string(title) + " ";
        if (at >= lines.size() || lines[at].compare(0, prefix.size(), prefix) != 0)
            return false;
        char* end = nullptr;
        const long count = std::strtol(lines[at].c_str() + prefix.size(), &end, 10);
        if (*end != 0 || count < 0 || size_t(count) > lines.size() - at - 1)
            return false;
        out.assign(lines.begin() + long(at) + 1, lines.begin() + long(at) + 1 + count);
        at += size_t(count) + 1;
        return true;
    };
    if (section("files", entries.files) && section("folders", entries.folders) &&
        section("regkeys", entries.keys) && at + 1 < lines.size() && lines[at] == "longappname")
        entries.name = lines[at + 1];
}

void AppendNew(std::vector<std::string>& into, const std::vector<std::string>& more)
{
    std::set<std::string> seen(into.begin(), into.end());
    for (const std::string& entry : more) {
        if (seen.insert(entry).second)
            into.push_back(entry);
    }
}

std::vector<std::string> Entries(const InstalledFiles& list)
{
    std::vector<std::string> out;
    for (int i = 0; i < list.GetSize(); ++i)
        out.emplace_back(list[i]);
    return out;
}

// Writes the text beside path under a fresh name and renames it over path, so a reader
// sees the old log or the new one, never a part.
bool ReplaceFile(const std::string& path, const std::string& text)
{
    std::string temporary = path + ".XXXXXX";
    const int fd = macsim::mkstemp(temporary.data());
    if (fd < 0)
        return false;
    bool ok = fchmod(fd, 0644 & ~macsim::ProcessUmask()) == 0;
    for (size_t done = 0; ok && done < text.size();) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        ok = n > 0;
        done += ok ? size_t(n) : 0;
    }
    ok = close(fd) == 0 && ok;
    if (ok && macsim::rename(temporary.c_str(), path.c_str()) == 0)
        return true;
    macsim::unlink(temporary.c_str());
    return false;
}

}  // namespace

bool WYNInstallApp::CreateUninstallLog()
{
    if (!bWorkerRan.load(std::memory_order_acquire) || strDestination.IsEmpty())
        return true;
    std::string destination;
    if (!strDestination.ToString(destination))
        return false;
    struct stat st;
    if (macsim::stat(destination.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;

    UninstallEntries now;
    now.files = Entries(aInstalledFiles);
    for (int i = 0; i < config.uninstallExtras.GetSize(); ++i) {
        const char* extra = config.uninstallExtras[i].path;
        // An uninstaller deletes what is listed: nothing outside the destination.
        if (*extra && !IsUnsafeRelativePath(extra))
            now.files.push_back(destination + "\\" + extra);
    }
    now.folders = Entries(aInstalledFolders);
    now.keys = Entries(aUninstallKeys);
    now.name = config.defaultFolderName.c_str();

    const std::string path = destination + "/" + kLogName;
    UninstallEntries log;
    ReadLog(path, log);
    AppendNew(log.files, now.files);
    AppendNew(log.folders, now.folders);
    AppendNew(log.keys, now.keys);

    std::string text;
    auto section = [&text](const char* title, const std::vector<std::string>& lines) {
        text += std::string(title) + " " + std::to_string(lines.size()) + "\n";
        for (const std::string& line : lines)
            text += line + "\n";
    };
    section("files", log.files);
    section("folders", log.folders);
    section("regkeys", log.keys);
    text += "longappname\n" + now.name + "\n";
    return ReplaceFile(path, text);
}

void WYNInstallApp::RemoveTemporaryFiles()
{
    if (m_temporaryFilesRemoved.exchange(true) || strTempFiles.IsEmpty())
        return;
    WYNDestroyDirectory(strTempFiles);
}

void WYNInstallApp::BeforeQuit(bool removeTemporaryFiles)
{
    if (!m_beforeQuitDone.exchange(true)) {
        if (!config.updateMode)
            CreateUninstallLog();
        archive.CloseR();
    }
    if (removeTemporaryFiles)
        RemoveTemporaryFiles();
}

void WYNInstallApp::RemoveTemporaryCopy()
{
    const std::string temp = strTempPath.ToString();
    // A cleaner the product ships runs from a private folder of its own, once this process
    // is gone.
    const WYNString cleaner = strAppFolderPath + u"/.tempcleaner.app";
    if (!temp.empty() && WYNDirectoryExists(cleaner)) {
        const std::string folder = MakeRunFolder(temp, "WYNCleaner", true);
        const WYNString target = WYNString(folder.c_str()) + u"/.tempcleaner.app";
        PROCESS_INFORMATION info{};
        if (!folder.empty() && !(WYNCopyFile(cleaner, target, FALSE) && WYNCreateProcess(target, &info)))
            WYNDestroyDirectory(WYNString(folder.c_str()));
    }
    // This program and its bundle can go while it runs: nothing is read from them any more.
    const std::string copy = strInstallerPath.ToString();
    if (IsRunFolder(temp, "WYNTempSetup", copy))
        WYNDestroyDirectory(strInstallerPath);
}

void WYNInstallApp::Quit(int status)
{
    BeforeQuit();
    // For the ways out that end a page at once (the licence refused after going back).
    RemoveMadeFolders(status == kExitSuccess);
    if (bLoadedFromTemp)
        RemoveTemporaryCopy();
    if (!strRunTempFolder.IsEmpty())
        WYNDestroyDirectory(strRunTempFolder);
    // The process ends without destroying the application object, whose "Temp" folder
    // beside the bundle would otherwise stay behind.
    if (m_bOwnsTempFolder)
        WYNDestroyDirectory(m_sTempFolder);

    // Tell the program that started this one that the install is over.
    const ProcessSerialNumber launcher{0, UInt32(getppid())};
    AEAddressDesc target;
    if (getppid() > 1 &&
        AECreateDesc(typeProcessSerialNumber, &launcher, sizeof launcher, &target) == noErr) {
        AppleEvent event;
        if (AECreateAppleEvent(kCoreEventClass, kAEQuitApplication, &target, kAutoGenerateReturnID,
                               kAnyTransactionID, &event) == noErr) {
            AESend(&event, nullptr, kAENoReply, kAENormalPriority, kAEDefaultTimeout, nullptr,
                   nullptr);
            AEDisposeDesc(&event);
        }
        AEDisposeDesc(&target);
    }
    std::fflush(nullptr);
    std::exit(status);
}
