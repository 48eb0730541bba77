// The next install's first work: the runs that a kill (or an undo that could not finish)
// left unfinished are set right from their records, before this run changes anything.
// A run killed before its point of no cancel gets the earlier install back whole: its keys'
// earlier values, the earlier uninstall log (or none), and every file it kept aside, with
// its Finder information, over whatever the run left at its name. A run that passed it is
// finished: what it kept aside goes. Each step can be cut short by a kill or a stop and done
// again: the record stays until all of it is done.
#include "WYNInstallApp.h"

#include "KeptNames.h"
#include "KeptSweep.h"
#include "RunWatch.h"

#include <cerrno>

namespace {

bool Stopped() { return macsim::RunWatch::StopSignal() || macsim::RunWatch::Ending(); }

}  // namespace

int WYNInstallApp::SetKilledRunsRight()
{
    for (const std::string& file : RunRecord::Left()) {
        if (Stopped())
            return ECANCELED;
        RunRecord::Read read;
        if (!RunRecord::Load(file, read))
            continue;
        const bool finished = read.state == RunRecord::State::kFinished;
        const bool keys = !finished && !read.keys.empty();
        if (keys) {
            const WYNString base(read.registryBase.c_str());
            const WCHAR* named = read.registryBase.empty() ? nullptr : static_cast<const WCHAR*>(base);
            if (const int err = UndoRegChanges(read.keys, named, FolderLock::kYieldToStop))
                return Stopped() ? ECANCELED : err;
        }
        bool left = false;
        if (!SetKilledRunsLogRight(read, finished, left))
            return ECANCELED;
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
        if (!left) {
            RunRecord::Remove(file);
            continue;
        }
        if (keys)
            RunRecord::MarkDone(file, "keys");
        if (!finished && !read.newLogs.empty())
            RunRecord::MarkDone(file, "logs");
    }
    return Stopped() ? ECANCELED : 0;
}
