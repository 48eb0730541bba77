// The next install's first work: the runs that a kill (or an undo that could not finish)
// left unfinished are set right from their records, before this run changes anything.
// A run killed before its point of no cancel gets the earlier install back whole: its keys'
// earlier values, the earlier uninstall log (or none), and every file it kept aside, with
// its Finder information, over whatever the run left at its name. A run that passed it is
// finished: what it kept aside goes. The run's scratch files go first, as the room they
// hold is what the rest may need. Each step can be cut short by a kill or a stop and done
// again: the record stays until all of it is done. A record that does not read as the
// installer writes one is never acted on: it is left for the user under another name.
#include "WYNInstallApp.h"

#include "KeptNames.h"
#include "KeptSweep.h"
#include "MacPathResolver.h"
#include "RunWatch.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace {

bool Stopped() { return macsim::RunWatch::StopSignal() || macsim::RunWatch::Ending(); }

// Says on standard error that a record cannot be used, and leaves it for the user.
void SetRecordAside(const char* program, const std::string& file, const std::string& why)
{
    const std::string aside = RunRecord::SetAside(file);
    if (aside.empty())
        std::fprintf(stderr,
                     "%s: the record \"%s\" of an earlier installation cannot be used, as %s; it was left as it "
                     "is, and the installation goes on.\n",
                     program, file.c_str(), why.c_str());
    else
        std::fprintf(stderr,
                     "%s: the record \"%s\" of an earlier installation cannot be used, as %s; it was left for you "
                     "as \"%s\", and the installation goes on.\n",
                     program, file.c_str(), why.c_str(), aside.c_str());
}

// What a destination names, as the volume resolves it now, links and letter case included:
// the identity of its deepest folder that stands, then the rest of its path as the volume
// compares names. Two destinations name one folder when these are equal; one typed through
// a link names the link's folder, and one away is known by the folder it was in.
std::string FolderIdentity(std::string path)
{
    std::string rest;
    for (;;) {
        macsim::ResolvedPath resolved;
        struct stat st;
        if (macsim::ResolveMacPath(path, macsim::LeafLink::Follow, resolved) == 0 && resolved.exists &&
            ::stat(resolved.host.c_str(), &st) == 0)
            return std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino) +
                   macsim::FoldedAsTheVolumeCompares(rest);
        const size_t slash = path.rfind('/');
        if (slash == std::string::npos || path == "/")
            return macsim::FoldedAsTheVolumeCompares(path + rest);  // no folder of it stands
        const std::string part = path.substr(slash + 1);
        if (!part.empty() && part != ".")
            rest = "/" + part + rest;
        path = slash == 0 ? "/" : path.substr(0, slash);
    }
}

}  // namespace

int WYNInstallApp::SetKilledRunsRight(WYNString& why)
{
    std::vector<RunRecord::Refused> refused;
    std::vector<RunRecord::Read> reads;
    for (const std::string& file : RunRecord::Left(&refused)) {
        std::string cause;
        reads.emplace_back();
        if (!RunRecord::Load(file, reads.back(), &cause)) {
            refused.push_back({file, cause});
            reads.pop_back();
        }
    }
    for (const RunRecord::Refused& each : refused)
        SetRecordAside(m_szAppName, each.file, each.why);
    std::vector<std::string> folders;  // what each run's destination names; none for keys alone
    for (const RunRecord::Read& read : reads)
        folders.push_back(read.destination.empty() ? std::string() : FolderIdentity(read.destination));
    std::vector<std::string> heldLogFolders;
    for (size_t i = 0; i < reads.size(); ++i) {
        if (Stopped())
            return ECANCELED;
        // A later run finished over the same folder ends this one too, even where a kill came
        // before it could say so in this record (EndOlderRecords).
        bool finished = reads[i].state == RunRecord::State::kFinished;
        for (size_t later = i + 1; later < reads.size() && !finished; ++later)
            finished = reads[later].state == RunRecord::State::kFinished && !folders[i].empty() &&
                       folders[later] == folders[i];
        if (const int err = SetKilledRunRight(reads[i], finished, heldLogFolders, why))
            return err;
    }
    return Stopped() ? ECANCELED : 0;
}

int WYNInstallApp::SetKilledRunRight(const RunRecord::Read& read, bool finished,
                                     std::vector<std::string>& heldLogFolders, WYNString& why)
{
    // What the run's scratch files hold first: the keys and the log may need that room. The
    // log folder's lock is held from its scratch files to the log's own part; a folder
    // another writer holds is left to it, its log too, after one wait in the whole recovery.
    KilledRunsLog log;
    if (!OpenKilledRunsLog(read, log, heldLogFolders))
        return ECANCELED;
    for (const RunRecord::Read::Folders& folders : read.folders)
        if (folders.storeName == kept::kReplacedFiles &&
            !KeptSweep(kept::kReplacedFiles, nullptr).ClearScratch(folders.notes))
            return ECANCELED;
    const bool keys = !finished && !read.keys.empty();
    bool keysLeft = false;
    if (keys) {
        const WYNString base(read.registryBase.c_str());
        const WCHAR* named = read.registryBase.empty() ? nullptr : static_cast<const WCHAR*>(base);
        int64_t textBytes = 0;
        if (const int err = UndoRegChanges(read.keys, named, FolderLock::kYieldToStop, &textBytes)) {
            if (Stopped() || err == ECANCELED)
                return ECANCELED;
            // Held by another program, or no room yet: this install waits for them. Any
            // other cause stays with the record, and stops no install.
            if (err == EWOULDBLOCK || err == ENOSPC) {
                why = err == ENOSPC ? RoomText(RegistryFolder(), textBytes) +
                                          u" Nothing was installed. Please try again once there is room."
                                    : RegistryFailureText(err);
                return err;
            }
            std::fprintf(stderr,
                         "%s: the registry keys of an earlier installation into %s that was cut short could not "
                         "be restored (%s); they are tried again by the next installation.\n",
                         m_szAppName, read.destination.c_str(), std::strerror(err));
            keysLeft = true;
        }
    }
    bool logLeft = false;
    if (!SetKilledRunsLogRight(read, finished, log, logLeft))
        return ECANCELED;
    bool left = false;
    for (const RunRecord::Read::Folders& folders : read.folders) {
        if (folders.storeName != kept::kReplacedFiles)
            continue;
        bool filesLeft = false;
        if (!KeptSweep(kept::kReplacedFiles, nullptr).ClearRecorded(folders.home, folders.notes, finished, filesLeft))
            return ECANCELED;
        left = left || filesLeft;
    }
    // What could not go back yet (its folder gone, another volume on it) stays in the
    // run's folders, and the record with them, for the next install.
    if (!left && !keysLeft && !logLeft) {
        RunRecord::Remove(read.file);
        return 0;
    }
    if (keys && !keysLeft)
        RunRecord::MarkDone(read.file, "keys");
    if (!finished && !read.newLogs.empty() && !logLeft)
        RunRecord::MarkDone(read.file, "logs");
    return 0;
}

void WYNInstallApp::EndOlderRecords() const
{
    const std::string destination = strDestination.ToString();
    const std::string folder = FolderIdentity(destination);
    const std::string own = RunRecord::Current().File();
    for (const std::string& file : RunRecord::Left()) {
        RunRecord::Read read;
        if (file == own || !RunRecord::Load(file, read) || read.state == RunRecord::State::kFinished ||
            read.destination.empty() || FolderIdentity(read.destination) != folder)
            continue;
        if (!RunRecord::Append(file, {"state", "finished"}))
            std::fprintf(stderr,
                         "%s: the record \"%s\" of an earlier installation into %s could not be ended (%s).\n",
                         m_szAppName, file.c_str(), destination.c_str(), std::strerror(errno));
    }
}
