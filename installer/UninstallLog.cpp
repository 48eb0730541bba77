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
#include "EventLoop.h"
#include "FilePath.h"
#include "InstallPaths.h"
#include "InstallerGlobals.h"
#include "Posix.h"
#include "ProcessInfo.h"
#include "RunFolders.h"
#include "RunWatch.h"
#include "WYNDialogDownload.h"
#include "WYNDialogInstalling.h"
#include "WYNFolderOps.h"
#include "WYNProcess.h"
#include "WYNSystemFolders.h"
#include "WYNTempFiles.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <string>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_set>
#include <vector>

namespace {

const char kLogName[] = ".uninstallinfos.log";
// An earlier log larger than this is no log this installer wrote: it is left alone, never
// read (each of its lines would become an entry) nor cut.
const size_t kMaxLogBytes = 16 << 20;

struct UninstallEntries {
    std::vector<std::string> files, folders, keys;
    std::string name;
};

// Reads the sections of an earlier log up to the first line that does not fit the layout;
// what was read whole is kept, and empty lines are passed over. False when the log is too
// large to be read. bytes, when given, gets the log as it is (none when there is none).
bool ReadLog(const std::string& path, UninstallEntries& entries, std::optional<std::string>* bytes = nullptr)
{
    struct stat st;
    if (macsim::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return true;
    if (size_t(st.st_size) > kMaxLogBytes)
        return false;
    FILE* file = macsim::fopen(path.c_str(), "r");
    if (!file)
        return true;
    std::string text;
    char buffer[65536];
    for (size_t n; text.size() <= kMaxLogBytes && (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
        text.append(buffer, n);
    std::fclose(file);
    if (text.size() > kMaxLogBytes)
        return false;

    size_t at = 0;
    auto next = [&text, &at](std::string_view& line) {
        while (at < text.size()) {
            size_t end = text.find('\n', at);
            if (end == std::string::npos)
                end = text.size();
            line = std::string_view(text).substr(at, end - at);
            at = end + 1;
            if (!line.empty() && line.back() == '\r')
                line.remove_suffix(1);
            if (!line.empty())
                return true;
        }
        return false;
    };
    auto section = [&](const char* title, std::vector<std::string>& out) {
        const std::string prefix = std::string(title) + " ";
        std::string_view line;
        if (!next(line) || line.substr(0, prefix.size()) != prefix)
            return false;
        const std::string number(line.substr(prefix.size()));
        char* end = nullptr;
        const long count = std::strtol(number.c_str(), &end, 10);
        // Each entry takes a byte and its line end: a larger count is damage.
        const size_t left = text.size() - std::min(at, text.size());
        if (*end != 0 || count < 0 || size_t(count) > left / 2 + 1)
            return false;
        std::vector<std::string> read;
        for (long i = 0; i < count; ++i) {
            if (!next(line))
                return false;
            read.emplace_back(line);
        }
        out = std::move(read);
        return true;
    };
    std::string_view title, name;
    if (section("files", entries.files) && section("folders", entries.folders) &&
        section("regkeys", entries.keys) && next(title) && title == "longappname" && next(name))
        entries.name = std::string(name);
    if (bytes)
        *bytes = std::move(text);  // the entries hold copies of what they read
    return true;
}

// Adds the entries of more that into does not hold yet, in their order.
void AppendNew(std::vector<std::string>& into, const std::vector<std::string>& more)
{
    into.reserve(into.size() + more.size());  // the views of its entries stay valid
    std::unordered_set<std::string_view> seen;
    seen.reserve(into.size() + more.size());
    seen.insert(into.begin(), into.end());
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

// A writer killed between making its scratch file and renaming it leaves the file behind,
// where no log lists it. Each writer holds a lock on its scratch file for as long as it is
// there, which its end lets go however it comes, so one found unlocked is such a leftover.
void RemoveLeftScratch(const std::string& path)
{
    for (const std::string& file : ScratchFilesOf(path)) {
        const int fd = macsim::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0)
            macsim::unlink(file.c_str());
        if (fd >= 0)
            close(fd);
    }
}

// Writes the text beside path under a fresh name and renames it over path, so a reader
// sees the old log or the new one, never a part.
bool ReplaceFile(const std::string& path, const std::string& text)
{
    RemoveLeftScratch(path);
    std::string temporary = ScratchPattern(path);
    const int fd = macsim::mkstemp(temporary.data());
    if (fd < 0)
        return false;
    // A copy of the descriptor keeps the lock past the close that tells how the writing went,
    // until the file is renamed or removed.
    const int held = fcntl(fd, F_DUPFD_CLOEXEC, 0);
    bool ok = held >= 0 && flock(held, LOCK_EX | LOCK_NB) == 0 && fchmod(fd, 0644 & ~macsim::ProcessUmask()) == 0;
    for (size_t done = 0; ok && done < text.size();) {
        const ssize_t n = macsim::write(fd, text.data() + done, text.size() - done);
        ok = n > 0;
        done += ok ? size_t(n) : 0;
    }
    int cause = errno;
    ok = macsim::close(fd) == 0 && ok;
    if (ok && macsim::rename(temporary.c_str(), path.c_str()) == 0) {
        close(held);
        return true;
    }
    cause = ok ? errno : cause;
    macsim::unlink(temporary.c_str());
    if (held >= 0)
        close(held);
    errno = cause;  // a full disk is told from other failures
    return false;
}

}  // namespace

bool WYNInstallApp::CreateUninstallLog()
{
    std::string path, text;
    return ComposeUninstallLog(path, text) && (path.empty() || ReplaceFile(path, text));
}

bool WYNInstallApp::WriteUninstallLog(int64_t* textBytes)
{
    // An earlier install's log, merged into this one's, is kept so that an undo can put it
    // back as it was.
    std::string path, text;
    std::optional<std::string> earlier;
    if (config.updateMode || !ComposeUninstallLog(path, text, &earlier))
        return config.updateMode;
    if (textBytes)
        *textBytes = int64_t(text.size());
    if (!path.empty() && !ReplaceFile(path, text))
        return false;
    m_uninstallLogUndo = {path, std::move(earlier)};
    m_uninstallLogWritten.store(true, std::memory_order_release);
    return true;
}

bool WYNInstallApp::UndoUninstallLog()
{
    m_uninstallLogWritten.store(false, std::memory_order_release);
    const auto written = std::move(m_uninstallLogUndo);
    m_uninstallLogUndo = {};
    if (written.path.empty())
        return true;
    if (written.earlier)
        return ReplaceFile(written.path, *written.earlier);
    return macsim::unlink(written.path.c_str()) == 0 || errno == ENOENT;
}

bool WYNInstallApp::ComposeUninstallLog(std::string& path, std::string& text,
                                       std::optional<std::string>* earlier) const
{
    path.clear();
    errno = 0;
    if (!bWorkerRan.load(std::memory_order_acquire) || strDestination.IsEmpty())
        return true;
    std::string destination;
    if (!strDestination.ToString(destination))
        return false;
    // Nothing of an install that made no destination is there to hold its log.
    struct stat st;
    if (macsim::stat(destination.c_str(), &st) != 0)
        return errno == ENOENT;
    if (!S_ISDIR(st.st_mode))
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

    path = destination + "/" + kLogName;
    UninstallEntries log;
    if (!ReadLog(path, log, earlier))
        return false;
    AppendNew(log.files, now.files);
    AppendNew(log.folders, now.folders);
    AppendNew(log.keys, now.keys);

    size_t size = now.name.size() + 64;
    for (const auto* lines : {&log.files, &log.folders, &log.keys}) {
        size += 32;
        for (const std::string& line : *lines)
            size += line.size() + 1;
    }
    text.clear();
    text.reserve(size);
    auto section = [&text](const char* title, const std::vector<std::string>& lines) {
        text.append(title).append(" ").append(std::to_string(lines.size())).append("\n");
        for (const std::string& line : lines)
            text.append(line).append("\n");
    };
    section("files", log.files);
    section("folders", log.folders);
    section("regkeys", log.keys);
    text.append("longappname\n").append(now.name).append("\n");
    return true;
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
        if (!m_uninstallLogWritten.load(std::memory_order_acquire) && !WriteUninstallLog())
            SayNoUninstallLog();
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

void WYNInstallApp::SayNoUninstallLog()
{
    m_uninstallLogFailed.store(true, std::memory_order_release);
    const bool full = errno == ENOSPC;
    std::fprintf(stderr, "%s: the uninstall log could not be written into %s%s; the product stays installed, "
                         "but cannot be uninstalled.\n",
                 m_szAppName, strDestination.ToString().c_str(), full ? ": the disk is full" : "");
}

void WYNInstallApp::Quit(int status)
{
    const int outcome = status;
    BeforeQuit();
    // An install without its log is not one that went through.
    if (m_uninstallLogFailed.load(std::memory_order_acquire) && status == kExitSuccess)
        status = kExitFailed;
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
    // A multi-disc run goes on in the relaunched copy: this program, which its caller
    // started, ends when the copy has, with the copy's status.
    if (m_copyLaunched) {
        std::fflush(nullptr);
        status = macsim::RunWatch::HandOver(ProcessSerialNumber{m_copy.psnHigh, m_copy.psnLow});
        // The copy removes its folder as it quits; one that ended otherwise (stopped before
        // its application started, or killed) left it.
        WYNDestroyDirectory(m_copyFolder);
    }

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
    status = macsim::RunWatch::ExitStatus(status);
    SayWhyStopped(outcome);
    std::fflush(nullptr);
    std::exit(status);
}

void WYNInstallApp::CancelRun()
{
    if (installing || pDownloadDlg) {
        bCancel.store(true, std::memory_order_release);
        // A question asked above the progress dialog (the worker's, or the cancel question)
        // goes unanswered; the progress dialog then undoes the work and ends.
        WYNDialog* question = m_pModalDialog;
        if (question && question != static_cast<WYNDialog*>(installing) &&
            question != static_cast<WYNDialog*>(pDownloadDlg))
            question->EndDialog(eCmdCancel);
        return;
    }
    m_bQuitting = 1;
    QuitApplicationEventLoop();
}
