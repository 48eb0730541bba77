// The install worker: the chosen setup type's folders, by disc, extracted or copied into
// their targets, the next disc asked for through the mailbox, then the registry keys.
#include "WYNInstallApp.h"

#include "DestinationCheck.h"
#include "ExtractPool.h"
#include "Files.h"
#include "InstallText.h"
#include "MountTable.h"
#include "Posix.h"
#include "RunParts.h"
#include "RunRecord.h"
#include "RunWatch.h"
#include "SafePath.h"
#include "WYNSystemFolders.h"
#include "WYNSystemInfo.h"
#include "WYNThread.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <sys/stat.h>

namespace {

// How a folder is called in messages.
WYNString FolderName(const Dossier* folder)
{
    return WYNString(folder->destSubPath.IsEmpty() ? folder->displayName.c_str()
                                                   : folder->destSubPath.c_str());
}

WYNString Formatted(UINT id, const WYNString& argument)
{
    WYNString text;
    text.Format(id, static_cast<const WCHAR*>(argument));
    return text;
}

// The name of the volume holding a folder (or its nearest existing parent), as the Finder
// shows it.
WYNString VolumeName(std::string folder)
{
    FSRef ref;
    while (FSPathMakeRef(reinterpret_cast<const UInt8*>(folder.c_str()), &ref, nullptr) != noErr) {
        const size_t slash = folder.find_last_of('/');
        if (slash == std::string::npos || folder == "/")
            return WYNString();
        folder.resize(slash == 0 ? 1 : slash);
    }
    FSSpec spec{};
    HFSUniStr255 name{};
    if (FSGetCatalogInfo(&ref, kFSCatInfoNone, nullptr, nullptr, &spec, nullptr) != noErr ||
        FSGetVolumeInfo(spec.vRefNum, 0, nullptr, kFSVolInfoNone, nullptr, &name, nullptr) != noErr)
        return WYNString();
    return WYNString(std::u16string(reinterpret_cast<const char16_t*>(name.unicode), name.length).c_str());
}

}  // namespace

// Why the registry script could not be saved, by the errno it failed with: another
// program kept the file past the wait, or it could not be written.
WYNString WYNInstallApp::RegistryFailureText(int cause)
{
    if (cause != EWOULDBLOCK)
        return Formatted(118, WYNString());
    WYNString text;
    text.LoadString(kRegistryBusyText);
    return text.IsEmpty() ? WYNString(u"The installer's settings are in use by another program, so nothing was "
                                      u"installed. Please try again when it has finished.")
                          : text;
}

// Why the run's record could not be written: what was to be done, and the cause.
WYNString WYNInstallApp::RecordFailureText(const char16_t* what)
{
    const WYNString cause(std::strerror(errno));
    WYNString text;
    text.Format(u"The installer could not %s in its folder of the machine's preferences (%s), so nothing was "
                u"installed.",
                what, static_cast<const WCHAR*>(cause));
    return text;
}

std::vector<Dossier*> WYNInstallApp::CollectFolders() const
{
    std::vector<Dossier*> folders;
    std::set<const Dossier*> seen;
    for (int g = 0; g < pInstallType->groups.GetSize(); ++g) {
        const Groupe* group = pInstallType->groups[g];
        if (!IsGroupChosen(pInstallType, group) || !group->enabled || !(group->languageMask & nLanguage))
            continue;
        for (int f = 0; f < group->folders.GetSize(); ++f) {
            // A folder shared by two groups is installed once.
            if (seen.insert(group->folders[f]).second)
                folders.push_back(group->folders[f]);
        }
    }
    std::stable_sort(folders.begin(), folders.end(),
                     [](const Dossier* a, const Dossier* b) { return a->disc < b->disc; });
    return folders;
}

bool WYNInstallApp::TargetOf(const Dossier* folder, WYNString& target) const
{
    WYNString root;
    switch (folder->destArea) {
    case kDestInstall: root = strDestination; break;
    case kDestTemporaryFiles: root = strTempFiles; break;
    case kDestDocuments: root = szMyDocumentsFolder; break;
    case kDestPictures: root = szMyPicturesFolder; break;
    default: return false;
    }
    return JoinUnder(root, folder->destSubPath, target);
}

bool WYNInstallApp::WaitWhilePaused() const
{
    while (bPause.load(std::memory_order_acquire))
        Sleep(10);
    // A stop signal cancels as soon as it is taken: the main thread serves it only when its
    // loop would wait, and by then the last look, before the keys, may be past.
    return !bCancel.load(std::memory_order_acquire) && !macsim::RunWatch::StopSignal();
}

void WYNInstallApp::Fail(int error, const WYNString& text)
{
    if (!text.IsEmpty()) {
        std::memset(szErrorText, 0, sizeof szErrorText);
        std::copy_n(static_cast<const WCHAR*>(text), std::min(text.GetLength(), kErrorTextSize - 1),
                    szErrorText);
    }
    nInstallError.store(error, std::memory_order_relaxed);
    bInstallDone.store(1, std::memory_order_release);
}

void WYNInstallApp::FailForRoom(int error, const WYNString& target, int64_t stepBytes)
{
    Fail(error, RoomText(target, stepBytes));
}

WYNString WYNInstallApp::RoomText(const WYNString& target, int64_t stepBytes)
{
    double room = 0, block = 1;
    if (!GetFreeSpaceFromPath(target, nullptr, 0, &room, &block))
        room = 0;
    double needed = 0;
    if (stepBytes >= 0) {
        // The old file stays until the new one is whole: the new one needs its own blocks.
        block = std::max(block, 1.0);
        needed = std::ceil(double(stepBytes) / block) * block - room;
    } else {
        // What is missing: the rest of the install, less the room still left.
        int64_t written = 0;
        for (int i = 0; i < aInstalledFiles.GetSize(); ++i) {
            struct stat st;
            if (macsim::lstat(aInstalledFiles[i], &st) == 0 && S_ISREG(st.st_mode))
                written += st.st_size;
        }
        needed = double(nInstallSize - written) - room;
    }
    if (!szSizeUnits[0][0])
        InitSup();
    const WYNString volume = VolumeName(target.ToString());
    // The user gives the volume what the box asks for: the figure is never rounded down.
    const WYNString size = FormatSizeText(*this, SizeShownAtLeast(std::max(needed, 1.0)));
    WYNString text;
    text.Format(kDiskFullText, static_cast<const WCHAR*>(volume), static_cast<const WCHAR*>(size));
    if (text.IsEmpty())
        text.Format(u"The disk \"%s\" is full. The installation needs %s more.", static_cast<const WCHAR*>(volume),
                    static_cast<const WCHAR*>(size));
    return text;
}

int WYNInstallApp::PostRequest(int kind, int style, const WYNString& text)
{
    strRequestText = text;
    nRequestStyle = style;
    nRequestKind = kind;
    bRequest.store(1, std::memory_order_release);
    while (bRequest.load(std::memory_order_acquire))
        Sleep(50);
    return nRequestAnswer;
}

void WYNInstallApp::AnswerRequest(int answer)
{
    nRequestAnswer = answer;
    bRequest.store(0, std::memory_order_release);
}

int WYNInstallApp::AskForDisc(const Dossier* folder, const WYNString& source,
                              const WYNString& target)
{
    if (GetAsyncKeyState(17) && GetAsyncKeyState(16) && GetAsyncKeyState(1)) {
        WYNString text;
        text.Format(u"Current copied folder: %s to %s", static_cast<const WCHAR*>(source),
                    static_cast<const WCHAR*>(target));
        strRequestCaption.Empty();
        PostRequest(kRequestMessage, 1, text);
    }
    const int disc = folder->disc;
    strRequestFolder = folder->sourceSubPath.c_str();
    strRequestDisc =
        disc >= 1 && disc <= config.discs.GetSize() ? WYNString(config.discs[disc - 1].name.c_str()) : WYNString();
    if (PostRequest(kRequestDisc, 3, Formatted(151, strRequestDisc)) == kRequestRefused)
        return kInstallCancelled;
    nCurrentDisc = disc;
    return kInstallOk;
}

int WYNInstallApp::InstallFolder(const Dossier* folder, const WYNString& target,
                                 CopyProgressProc progress, CopyNameProc name)
{
    if (folder->inArchive) {
        // The folder's last files are still being written as the next folder starts.
        std::u16string destination(static_cast<const WCHAR*>(target));
        if (folder->part >= 1 &&
            archive.QueueFolder(destination.data(), UInt32(folder->archiveOffset), progress, name, &bCancel,
                                &bPause, &aInstalledFiles, folder->part - 1, folder) == 0)
            return kInstallOk;
        // A folder before it that failed is reported rather than this one.
        if (FinishExtraction())
            Fail(kInstallExtractFailed, Formatted(104, FolderName(folder)));
        return kInstallExtractFailed;
    }
    if (!FinishExtraction())
        return kInstallExtractFailed;
    for (;;) {
        if (!WaitWhilePaused()) {
            Fail(kInstallCancelled, WYNString());
            return kInstallCancelled;
        }
        WYNString source;
        if (!JoinUnder(strInstallSource, folder->sourceSubPath, source)) {
            Fail(kInstallCopyFailed, Formatted(105, FolderName(folder)));
            return kInstallCopyFailed;
        }
        if (nCurrentDisc == folder->disc && WYNDirectoryExists(source)) {
            if (!CopyFolder(folder, source, target, progress, name, &bCancel, &bPause, false)) {
                if (errno == ENOSPC)
                    FailForRoom(kInstallCopyFailed, target);
                else
                    Fail(kInstallCopyFailed, Formatted(105, FolderName(folder)));
                return kInstallCopyFailed;
            }
            return kInstallOk;
        }
        if (AskForDisc(folder, source, target) != kInstallOk) {
            Fail(kInstallCancelled, WYNString());
            return kInstallCancelled;
        }
    }
}

bool WYNInstallApp::FinishExtraction()
{
    const void* tag = nullptr;
    const int result = archive.FinishFolders(&tag);
    if (result == 0)
        return true;
    const Dossier* folder = static_cast<const Dossier*>(tag);
    WYNString target;
    if (result == kExtractNoRoom && folder && TargetOf(folder, target))
        FailForRoom(kInstallExtractFailed, target);
    else
        Fail(kInstallExtractFailed, folder ? Formatted(104, FolderName(folder)) : WYNString());
    return false;
}

void WYNInstallApp::install(CopyProgressProc progress, CopyNameProc name)
{
    bWorkerRan.store(true, std::memory_order_release);
    nInstallError.store(kInstallOk, std::memory_order_relaxed);
    const macsim::MountTable::Batch batch;  // the room of every file counted at once
    if (!pInstallType) {
        bInstallDone.store(1, std::memory_order_release);
        return;
    }
    aInstalledFiles.Kept().Begin(strDestination.ToString());
    ClearUninstallLogLeftovers();
    // From its first change, the run keeps its record: a kill at any moment leaves the next
    // install to set it right.
    if (!RunRecord::Current().Begin(strDestination.ToString()))
        return Fail(kInstallCopyFailed, RecordFailureText(u"keep its record of the installation"));
    for (const Dossier* folder : CollectFolders()) {
        if (!WaitWhilePaused()) {
            if (FinishExtraction())
                Fail(kInstallCancelled, WYNString());
            return;
        }
        if (folder->platform != kPlatformMac && folder->platform != kPlatformBoth)
            continue;
        WYNString target;
        if (!TargetOf(folder, target)) {
            if (!FinishExtraction())
                return;
            const int error = folder->inArchive ? kInstallExtractFailed : kInstallCopyFailed;
            return Fail(error, Formatted(folder->inArchive ? 104 : 105, FolderName(folder)));
        }
        if (folder->runAfter)
            aRunAfter.push_back({folder, target});
        if (folder->noCopy)
            continue;
        const int result = InstallFolder(folder, target, progress, name);
        // A folder that failed half-way is recorded too, so that undoing removes it.
        if (result != kInstallCancelled)
            aInstalledFolders.Add(target.ToString().c_str());
        if (result != kInstallOk)
            return;
    }
    if (!FinishExtraction())
        return;
    // The last moment the install can be cancelled: from here on it is finished, unless its
    // keys cannot be written (or a stop comes while it waits for the registry).
    if (!WaitWhilePaused())
        return Fail(kInstallCancelled, WYNString());
    int64_t textBytes = 0;
    if (!InstallRegKeys(&textBytes)) {
        // A stop while another program held the registry: nothing of the keys was written.
        if (errno == ECANCELED)
            return Fail(kInstallCancelled, WYNString());
        return errno == ENOSPC ? FailForRoom(kInstallRegistryFailed, RegistryFolder(), textBytes)
                               : Fail(kInstallRegistryFailed, RegistryFailureText(errno));
    }
    if (!WriteUninstallLog(&textBytes))
        return errno == ENOSPC ? FailForRoom(kInstallCopyFailed, strDestination, textBytes)
                               : Fail(kInstallCopyFailed, u"The uninstall log could not be written.");
    // The point of no cancel, one line of the record: the new install stands whole, files,
    // keys and log; a kill from here leaves what it replaced to be removed.
    if (!RunRecord::Current().SetState(RunRecord::State::kFinished))
        return Fail(kInstallCopyFailed, RecordFailureText(u"record that the installation was complete"));
    EndOlderRecords();
    // Noted in the run's home too, for an install that finds the record gone; the record,
    // which the next install reads first, already says it, so a note that could not be made
    // fails nothing. The record goes with the earlier log, kept aside until the run ends
    // (FinishUninstallLog).
    aInstalledFiles.Kept().Commit();
    if (!aInstalledFiles.Kept().Drop()) {
        m_replacedLeft = true;
        std::fprintf(stderr, "%s: some of the files this install replaced in %s could not be removed.\n",
                     m_szAppName, strDestination.ToString().c_str());
    }
    bInstallDone.store(1, std::memory_order_release);
}

namespace {

// Removes the files, newest first, spread over the cores as extraction wrote them.
void RemoveFiles(const InstalledFiles& files)
{
    const macsim::MountTable::Batch batch;  // the room counted once for every file
    RunEachOnCores(size_t(files.GetSize()), [&](size_t i) { macsim::unlink(files[int(i)]); });
}

}  // namespace

void WYNInstallApp::UndoInstall()
{
    // Recorded before its first change: a kill during the undo leaves the next install to
    // finish it. (Without room for the line, the record says the run was copying, which the
    // next install sets right the same way.)
    RunRecord::Current().SetState(RunRecord::State::kUndoing);
    // The log first: it lists the files and keys below, and was the install's last step.
    const bool logUndone = UndoUninstallLog();
    if (!logUndone)
        std::fprintf(stderr, "%s: the uninstall log this install wrote in %s could not be taken back.\n",
                     m_szAppName, strDestination.ToString().c_str());
    const bool keysWritten = !aRegChanges.empty();
    const bool keysUndone = RemoveRegKeys();
    if (!keysUndone)
        std::fprintf(stderr, "%s: the keys this install wrote in %s could not be removed.\n", m_szAppName,
                     RegistryFolder().ToString().c_str());
    else if (keysWritten)
        m_keysTakenBack = true;
    RemoveFiles(aInstalledFiles);
    if (!aInstalledFiles.Kept().PutBack()) {
        m_filesLeftAside = true;
        std::fprintf(stderr, "%s: some of the files this install replaced in %s could not be put back.\n",
                     m_szAppName, strDestination.ToString().c_str());
    }
    // What could not be undone stays in the record, for the next install to finish.
    RunRecord::Current().End(!logUndone || !keysUndone || m_filesLeftAside);
    const std::string destination = strDestination.ToString();
    for (int i = aInstalledFolders.GetSize() - 1; i >= 0; --i) {
        // Folders only go when empty; those of the destination up to (not) the
        // destination itself, which the user may have chosen as it was (a folder installed
        // at the destination is the destination): one this install made goes with the run.
        std::string folder = aInstalledFolders[i];
        if (folder == destination)
            continue;
        while (macsim::rmdir(folder.c_str()) == 0) {
            const size_t slash = folder.rfind('/');
            if (slash == std::string::npos || destination.empty() ||
                folder.compare(0, destination.size() + 1, destination + "/") != 0)
                break;
            folder.resize(slash);
            if (folder.size() <= destination.size())
                break;
        }
    }
    aInstalledFiles.RemoveAll();
    aInstalledFolders.RemoveAll();
    aRunAfter.clear();
    bWorkerRan.store(false, std::memory_order_release);
}
