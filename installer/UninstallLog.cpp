// The uninstall log an uninstaller reads later, and the way out of the installer.
//
// Log layout (UTF-8 lines, each ended by LF), sections in this order:
//   files N        then N paths of installed files (extras as "<destination>\<extra>")
//   folders N      then N target folders of installed configuration folders
//   regkeys N      then N key paths, root name first
//   longappname    then one line: the product's default folder name
// A log already in the destination (an earlier install there) is merged, its entries
// first, so installing twice into one folder leaves one log that covers both.
//
// Every writer of a destination's log, in any process, holds the lock of the destination
// folder from before it clears what killed writers left until its new log is in place: so
// no writer takes another's work for a leftover, and no merge loses another's entries. The
// new log is written beside the old one and renamed over it. The install's own writer first
// keeps the earlier log aside (KeptFiles) until the install ends: an undo renames it back,
// which needs no room, and a link comes back as the link. Its folders are named after the
// log, so only the log's writers and the next install as it starts, under the lock, clear
// those a killed run left: the earlier log stands again even if that install is cancelled.
#include "WYNInstallApp.h"

#include "AppleEvents.h"
#include "EventLoop.h"
#include "FileChanges.h"
#include "FilePath.h"
#include "FolderLock.h"
#include "InstallPaths.h"
#include "InstallerGlobals.h"
#include "KeptNames.h"
#include "KeptSweep.h"
#include "MacPathResolver.h"
#include "Posix.h"
#include "ProcessInfo.h"
#include "RunFolders.h"
#include "RunRecord.h"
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
// The folders an earlier log is kept aside in, beside it.
std::string KeptLogStore() { return kept::kReplacedLog; }
// A writer holds the lock for one merge and write; a wait far past that is a writer stopped
// or stuck.
constexpr int kLockWaitMs = 10000;

struct UninstallEntries {
    std::vector<std::string> files, folders, keys;
    std::string name;
};

using kept::FolderOf;

// The log's path in a folder ("/" holds it as "/.uninstallinfos.log").
std::string LogIn(const std::string& folder) { return (folder == "/" ? "" : folder) + "/" + kLogName; }

// What reads back as itself: an entry written as a line of its own, which is not empty.
bool Writable(const std::string& entry) { return !entry.empty() && entry.find('\n') == std::string::npos; }

// Reads the sections of an earlier log up to the first line that does not fit the layout;
// what was read whole is kept, and empty lines are passed over. A log this installer wrote
// is read as it was written: a carriage return is part of the entry it ends (a Mac file may
// be named so), or is the entry. A log converted to CRLF, once or more, tells so by the
// carriage returns that end its first line, and each line loses as many. False when the log
// is too large to be read.
bool ReadLog(const std::string& path, UninstallEntries& entries)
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

    size_t at = 0, converted = std::string::npos;  // carriage returns added to each line's end
    auto next = [&text, &at, &converted](std::string_view& line) {
        while (at < text.size()) {
            size_t end = text.find('\n', at);
            if (end == std::string::npos)
                end = text.size();
            line = std::string_view(text).substr(at, end - at);
            at = end + 1;
            // Till the first line with text tells, a line of carriage returns is a blank one.
            const size_t last = line.find_last_not_of('\r');
            if (converted == std::string::npos && last != std::string::npos)
                converted = line.size() - 1 - last;
            for (size_t i = 0; i < converted && !line.empty() && line.back() == '\r'; ++i)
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

// Under the folder's lock, what a writer killed before it was done left: its scratch file,
// and the folder it kept the earlier log aside in, which no writer's lock holds any more.
// That earlier log is the log again when the killed writer had not put its own in place;
// otherwise it goes, the log in place listing its entries.
void RemoveScratch(const std::string& path)
{
    for (const std::string& file : ScratchFilesOf(path))
        macsim::unlink(file.c_str());
}

void RemoveLeftovers(const std::string& path)
{
    RemoveScratch(path);
    KeptFiles::RemoveLeftovers(FolderOf(path), KeptLogStore());
}

// The folder a recorded run kept the earlier log aside in, as the run named it; empty when
// it kept none.
std::string KeptLogHome(const RunRecord::Read& read)
{
    for (const RunRecord::Read::Folders& folders : read.folders)
        if (folders.storeName == KeptLogStore() && !folders.home.empty())
            return folders.home;
    return std::string();
}

// The log of a recorded run, where the run found it: beside the earlier log it kept aside,
// or where it put its own where none stood (paths the run resolved, through no link).
// Otherwise, for its scratch files alone, the log of the folder its destination names now.
// A folder since moved, or made a link, is another's and not the run's to change: empty.
std::string RecordedLogPath(const RunRecord::Read& read)
{
    const std::string home = KeptLogHome(read);
    std::string folder = home.empty() ? std::string() : FolderOf(home);
    if (folder.empty() && !read.newLogs.empty())
        folder = FolderOf(read.newLogs.front());
    macsim::ResolvedPath resolved;
    if (folder.empty() && !read.destination.empty() &&
        macsim::ResolveMacPath(read.destination, macsim::LeafLink::Follow, resolved) == 0 && resolved.exists)
        folder = resolved.mac;
    return !folder.empty() && !KeptSweep::NotedFolder(folder).empty() ? LogIn(folder) : std::string();
}

uint64_t ChangedNs(const struct stat& st)
{
    return uint64_t(st.st_mtim.tv_sec) * 1000000000u + uint64_t(st.st_mtim.tv_nsec);
}

// Notes in the run's record that it puts a log at path where none stood: the path as the
// volume resolves it, so that the next install knows the folder whatever way it was typed.
bool RecordNewLog(const std::string& path)
{
    macsim::ResolvedPath resolved;
    if (const int err = macsim::ResolveMacPath(path, macsim::LeafLink::Keep, resolved)) {
        errno = err;
        return false;
    }
    return RunRecord::Current().Add({"log-new", resolved.mac});
}

// Writes the text beside path under a fresh name and renames it over path, so a reader
// sees the old log or the new one, never a part. Given undo, the earlier log is kept aside
// first (unless it is the one undo records already), and undo records the new log.
bool ReplaceFile(const std::string& path, const std::string& text, UninstallLogUndo* undo)
{
    std::string temporary = ScratchPattern(path);
    const int fd = macsim::mkstemp(temporary.data());
    if (fd < 0)
        return false;
    bool ok = macsim::host::fchmod(fd, 0644 & ~macsim::ProcessUmask()) == 0;
    for (size_t done = 0; ok && done < text.size();) {
        const ssize_t n = macsim::write(fd, text.data() + done, text.size() - done);
        ok = n > 0;
        done += ok ? size_t(n) : 0;
    }
    int cause = errno;
    ok = macsim::close(fd) == 0 && ok;
    const bool keeping = ok && undo && undo->path.empty();
    // Where no record of the run tells otherwise, a kill leaves the earlier log to go back
    // only where no log took its name, as one there is this writer's, which merges it. The
    // run's record tells the next install to put the earlier log back over it, or to remove
    // the run's own where none stood, until the install is finished.
    if (keeping && (!undo->kept.Commit() || !WYNInstallApp::KeepAside(path, undo->kept) ||
                    (undo->kept.Empty() && !RecordNewLog(path)))) {
        ok = false;
        cause = errno;
    }
    struct stat st;
    if (ok && macsim::rename(temporary.c_str(), path.c_str()) == 0) {
        if (undo && macsim::lstat(path.c_str(), &st) == 0) {
            undo->path = path;
            undo->device = uint64_t(st.st_dev);
            undo->inode = uint64_t(st.st_ino);
            undo->changed = ChangedNs(st);
        }
        return true;
    }
    cause = ok ? errno : cause;
    macsim::unlink(temporary.c_str());
    if (keeping)
        undo->kept.PutBack();
    errno = cause;  // a full disk is told from other failures
    return false;
}

}  // namespace

UninstallLogUndo::UninstallLogUndo() : kept(KeptLogStore()) {}

bool WYNInstallApp::KeepAside(const std::string& path, KeptFiles& kept)
{
    macsim::ResolvedPath resolved;
    if (const int err = macsim::ResolveMacPath(path, macsim::LeafLink::Keep, resolved)) {
        errno = err;
        return false;
    }
    if (!resolved.exists)
        return true;
    if (const int err = kept.Keep(resolved.host)) {
        errno = err;
        return false;
    }
    return true;
}

bool WYNInstallApp::CreateUninstallLog() { return PutUninstallLog(false, nullptr); }

bool WYNInstallApp::WriteUninstallLog(int64_t* textBytes)
{
    if (config.updateMode || !PutUninstallLog(true, textBytes))
        return config.updateMode;
    m_uninstallLogWritten.store(true, std::memory_order_release);
    return true;
}

bool WYNInstallApp::PutUninstallLog(bool keep, int64_t* textBytes)
{
    std::string path, text;
    if (!UninstallLogPath(path))
        return false;
    if (path.empty())
        return true;
    FolderLock lock;
    if (!lock.Take(FolderOf(path), kLockWaitMs))
        return false;
    RemoveLeftovers(path);
    if (!ComposeUninstallLog(path, text))
        return false;
    if (textBytes)
        *textBytes = int64_t(text.size());
    return ReplaceFile(path, text, keep ? &m_uninstallLogUndo : nullptr);
}

void WYNInstallApp::ClearUninstallLogLeftovers()
{
    std::string path;
    if (!UninstallLogPath(path) || path.empty())
        return;
    FolderLock lock;
    if (lock.Take(FolderOf(path), kLockWaitMs, FolderLock::kYieldToStop))
        RemoveLeftovers(path);
}

bool WYNInstallApp::OpenKilledRunsLog(const RunRecord::Read& read, KilledRunsLog& log,
                                      std::vector<std::string>& heldLogFolders)
{
    log.path = RecordedLogPath(read);
    if (log.path.empty())
        return true;
    const std::string folder = macsim::FoldedAsTheVolumeCompares(FolderOf(log.path));
    if (std::find(heldLogFolders.begin(), heldLogFolders.end(), folder) != heldLogFolders.end())
        return true;
    if (!log.lock.Take(FolderOf(log.path), kLockWaitMs, FolderLock::kYieldToStop)) {
        if (errno == ECANCELED)
            return false;
        heldLogFolders.push_back(folder);  // another writer's: its scratch file is its own
        return true;
    }
    RemoveScratch(log.path);
    return true;
}

bool WYNInstallApp::SetKilledRunsLogRight(const RunRecord::Read& read, bool finished, KilledRunsLog& log, bool& left)
{
    if (!log.lock.Held()) {
        // Another writer's folder, or one away: nothing of it changes, and the earlier log the
        // run kept there, or its own it put there unfinished, waits for the next install.
        left = !log.path.empty() || !KeptLogHome(read).empty() || (!finished && !read.newLogs.empty());
        return true;
    }
    // The earlier log back where the run kept it aside, over the run's own, or the run's own
    // gone where none stood before it.
    for (const RunRecord::Read::Folders& folders : read.folders) {
        bool logLeft = false;
        if (folders.storeName == KeptLogStore() &&
            !KeptSweep(KeptLogStore(), nullptr).ClearRecorded(folders.home, folders.notes, finished, logLeft))
            return false;
        left = left || logLeft;
    }
    if (finished)
        return true;
    const std::string path = macsim::FoldedAsTheVolumeCompares(log.path);
    for (const std::string& own : read.newLogs) {
        struct stat st;
        if (macsim::FoldedAsTheVolumeCompares(own) == path && macsim::lstat(log.path.c_str(), &st) == 0 &&
            S_ISREG(st.st_mode) && macsim::unlink(log.path.c_str()) != 0 && errno != ENOENT)
            left = true;
    }
    return true;
}

bool WYNInstallApp::UndoUninstallLog()
{
    m_uninstallLogWritten.store(false, std::memory_order_release);
    UninstallLogUndo& undo = m_uninstallLogUndo;
    if (undo.path.empty())
        return true;
    const std::string path = std::move(undo.path);
    undo.path.clear();
    // Under the lock, so no writer comes between the look and the change; the earlier log
    // comes back even past a writer stuck beyond the wait. A writer that put its log in
    // place since merged this one's into it: that log stays, listing files this undo
    // removes, which an uninstaller passes over.
    FolderLock lock;
    lock.Take(FolderOf(path), kLockWaitMs);
    struct stat st;
    const bool gone = macsim::lstat(path.c_str(), &st) != 0 && errno == ENOENT;
    const bool ours = !gone && uint64_t(st.st_dev) == undo.device && uint64_t(st.st_ino) == undo.inode &&
                      ChangedNs(st) == undo.changed;
    if (!undo.kept.Empty() && (ours || gone))
        return undo.kept.PutBack();
    undo.kept.Drop();
    return !ours || macsim::unlink(path.c_str()) == 0 || errno == ENOENT;
}

void WYNInstallApp::FinishUninstallLog()
{
    m_uninstallLogUndo.path.clear();
    const bool dropped = m_uninstallLogUndo.kept.Drop();
    // A finished run's record goes with the last it kept aside; an undone run's went with
    // its undo.
    RunRecord::Current().End(!dropped || m_replacedLeft);
}

bool WYNInstallApp::UninstallLogPath(std::string& path) const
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
    path = LogIn(destination);
    return true;
}

bool WYNInstallApp::ComposeUninstallLog(const std::string& path, std::string& text) const
{
    const std::string destination = FolderOf(path);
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

    UninstallEntries log;
    if (!ReadLog(path, log))
        return false;
    AppendNew(log.files, now.files);
    AppendNew(log.folders, now.folders);
    AppendNew(log.keys, now.keys);

    size_t size = now.name.size() + 64;
    for (auto* lines : {&log.files, &log.folders, &log.keys}) {
        // An entry that would not read back as itself is left out, never written raw.
        lines->erase(std::remove_if(lines->begin(), lines->end(), [](const std::string& e) { return !Writable(e); }),
                     lines->end());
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
        FinishUninstallLog();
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
    // The process ends without destroying the application object, whose "Temp" folder
    // beside the bundle would otherwise stay behind. No folder of this run's alone, it goes
    // while the lock is held.
    RemoveTempFolder();
    // The run is over in the destination, its undo and its log included; what follows is
    // in its own folders.
    m_installLock.Release();
    if (bLoadedFromTemp)
        RemoveTemporaryCopy();
    if (!strRunTempFolder.IsEmpty())
        WYNDestroyDirectory(strRunTempFolder);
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
