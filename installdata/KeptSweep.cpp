#include "KeptSweep.h"

#include "FileChanges.h"
#include "FileSidecar.h"
#include "KeptNames.h"
#include "MacPathResolver.h"
#include "MountTable.h"
#include "RunParts.h"
#include "RunWatch.h"

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <unordered_set>

namespace {

using kept::EntriesOf;

std::string CompanionName(const std::string& name) { return macsim::SidecarPath("/" + name).substr(1); }

// An item removed, or one put back over what stands at its name (other: the item of its
// name in other letters, which it replaces).
KeptSweep::Job Removal(const std::string& from) { return {from, std::string(), std::string(), false}; }
KeptSweep::Job Return(const std::string& from, const std::string& to, const std::string& other = std::string())
{
    return {from, to, other, true};
}

bool StartsWith(const std::string& text, const char* prefix)
{
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

}  // namespace

KeptSweep::KeptSweep(std::string storeName, const std::atomic<bool>* stop)
    : m_storeName(std::move(storeName)), m_stop(stop ? stop : macsim::RunWatch::StopFlag())
{
}

bool KeptSweep::Stopped() const { return m_stop && m_stop->load(std::memory_order_relaxed); }

std::string KeptSweep::MarkName() const { return m_storeName + kept::kMarkSuffix; }

// The text of a link, read without following it; "" for anything else.
static std::string LinkText(const std::string& path)
{
    char text[4096];
    const ssize_t n = ::readlink(path.c_str(), text, sizeof text);
    return n > 0 && size_t(n) < sizeof text ? std::string(text, size_t(n)) : std::string();
}

bool KeptSweep::HasMark(const std::string& folder, std::vector<std::string>* notes) const
{
    // A home holds its notes; a folder elsewhere is found through them only.
    const std::string mark = LinkText(folder + "/" + MarkName());
    if (mark != kept::kMark && (notes || mark != kept::kStoreMark))
        return false;
    if (notes) {
        const std::string note = m_storeName + kept::kNoteSuffix;
        for (const std::string& name : EntriesOf(folder))
            if (name.compare(0, note.size(), note) == 0)
                notes->push_back(LinkText(folder + "/" + name));
    }
    return true;
}

bool KeptSweep::Run(const std::string& destination)
{
    macsim::ResolvedPath resolved;
    if (macsim::ResolveMacPath(destination, macsim::LeafLink::Follow, resolved) != 0 || !resolved.exists)
        return !Stopped();
    for (const std::string& name : EntriesOf(resolved.host)) {
        if (Stopped())
            return false;
        if (!kept::IsRunName(name, m_storeName))
            continue;
        const std::string home = resolved.host + "/" + name;
        const int fd = ::open(home.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            continue;
        // A run still going holds its lock; a folder without a home's mark is not a run's home
        // (one a run was killed making, before its mark, is empty, and its record names it).
        std::vector<std::string> notes;
        const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
        const bool marked = !locked && HasMark(home, &notes);
        m_finished = std::find(notes.begin(), notes.end(), kept::kNoteFinished) != notes.end();
        const bool cleared = !marked || ClearRun(home, resolved.host, notes);
        ::close(fd);
        if (!cleared)
            return false;
    }
    return !Stopped();
}

bool KeptSweep::IsAway(const std::string& mac)
{
    return NotedFolder(kept::FolderOf(mac)).empty();
}

std::string KeptSweep::NotedFolder(const std::string& mac)
{
    macsim::ResolvedPath resolved;
    // A folder on the way that became a link since would lead elsewhere; other letters name
    // the same folder.
    if (macsim::ResolveMacPath(mac, macsim::LeafLink::Keep, resolved) != 0 || !resolved.exists ||
        macsim::FoldedAsTheVolumeCompares(resolved.mac) != macsim::FoldedAsTheVolumeCompares(mac) ||
        !kept::IsRealFolder(resolved.host))
        return std::string();
    return resolved.host;
}

bool KeptSweep::ClearRecorded(const std::string& home, const std::vector<std::string>& notes, bool finished,
                              bool& left)
{
    m_finished = finished;
    std::string host, parent;
    bool away = false;
    if (!home.empty()) {
        host = NotedFolder(home);
        const size_t slash = host.rfind('/');
        if (!host.empty() && kept::IsRunName(host.substr(slash + 1), m_storeName)) {
            parent = host.substr(0, slash);
            if (!HasMark(host, nullptr)) {
                // Named by the run, which was killed before it marked it: empty. A folder
                // that holds anything is not the run's, and stays.
                macsim::host::rmdir(host.c_str());
                host.clear();
            }
        } else {
            away = !m_finished && host.empty() && IsAway(home);
            host.clear();
        }
    }
    const bool cleared = ClearRun(host, parent, notes);
    left = m_left || away;
    return cleared;
}

bool KeptSweep::ClearScratch(const std::vector<std::string>& notes)
{
    m_jobs.clear();
    std::string tag;
    for (const std::string& line : notes)
        if (StartsWith(line, kept::kNoteTag))
            tag = line.substr(std::strlen(kept::kNoteTag));
    for (const std::string& line : notes)
        if (StartsWith(line, kept::kNoteScratch)) {
            const std::string folder = NotedFolder(line.substr(std::strlen(kept::kNoteScratch)));
            if (!folder.empty())
                CollectScratch(folder, tag);
        }
    return RunJobs();
}

bool KeptSweep::ClearRun(const std::string& home, const std::string& parent, const std::vector<std::string>& notes)
{
    m_jobs.clear();
    m_folders.clear();
    m_left = false;
    bool away = false;  // a folder of the run's whose folder is away holds the earlier install's items
    std::string tag;
    for (const std::string& line : notes)
        if (StartsWith(line, kept::kNoteTag))
            tag = line.substr(std::strlen(kept::kNoteTag));
    std::vector<std::string> stores;
    for (const std::string& line : notes) {
        if (StartsWith(line, kept::kNoteStore)) {
            const std::string store = NotedFolder(line.substr(std::strlen(kept::kNoteStore)));
            const size_t slash = store.rfind('/');
            if (store.empty() || !kept::IsRunName(store.substr(slash + 1), m_storeName)) {
                away = away || (!m_finished && store.empty() && IsAway(line.substr(std::strlen(kept::kNoteStore))));
                continue;
            }
            if (!HasMark(store, nullptr)) {
                // Made by the run, which was killed before it marked it: empty. A folder
                // that holds anything is not the run's, and stays.
                macsim::host::rmdir(store.c_str());
                continue;
            }
            Collect(store, store.substr(0, slash), true, true);
            stores.push_back(store);
        } else if (StartsWith(line, kept::kNoteScratch)) {
            const std::string folder = NotedFolder(line.substr(std::strlen(kept::kNoteScratch)));
            if (!folder.empty())
                CollectScratch(folder, tag);
        }
    }
    if (!home.empty())
        Collect(home, parent, true, true);
    if (!RunJobs())
        return false;
    for (const std::string& folder : m_folders)
        macsim::host::rmdir(folder.c_str());
    bool left = away;
    for (const std::string& store : stores)
        left = !RemoveStore(store) || left;
    // The last: its notes name the others until they are gone.
    m_left = left || (!home.empty() && HoldsItems(home, m_storeName));
    if (m_left || home.empty())
        return true;
    for (const std::string& name : EntriesOf(home))
        if (name.compare(0, m_storeName.size(), m_storeName) == 0 && name != MarkName())
            macsim::host::unlink((home + "/" + name).c_str());
    RemoveStore(home);
    return true;
}

bool KeptSweep::HoldsItems(const std::string& folder, const std::string& storeName)
{
    for (const std::string& name : EntriesOf(folder))
        if (name.compare(0, storeName.size(), storeName) != 0)
            return true;
    return false;
}

void KeptSweep::Collect(const std::string& folder, const std::string& target, bool safe, bool top)
{
    const std::vector<std::string> names = EntriesOf(folder);
    std::unordered_set<std::string> companions;  // of the items here
    for (const std::string& name : names)
        if (!macsim::IsSidecarName(name))
            companions.insert(CompanionName(name));
    std::unordered_map<std::string, std::string> standing;  // at target, by folded name
    std::unordered_set<std::string> placed;                 // by this folder's items
    bool listed = false;
    for (const std::string& name : names) {
        const std::string from = folder + "/" + name;
        if (top && name.compare(0, m_storeName.size(), m_storeName) == 0)
            continue;  // the mark, the notes
        if (macsim::IsSidecarName(name)) {
            if (companions.count(name))
                continue;  // it goes with its item
            // Alone: its item was not moved aside yet, or back already, when the run was
            // killed. It is the earlier install's item's, unless the install was finished.
            if (m_finished)
                m_jobs.push_back(Removal(from));
            else if (safe)
                m_jobs.push_back(Return(from, target + "/" + name));
            continue;
        }
        struct stat st;
        if (::lstat(from.c_str(), &st) != 0)
            continue;
        if (S_ISDIR(st.st_mode)) {
            std::string actual;
            const bool below = safe && macsim::FindEntry(target, name, actual) == 0 && kept::IsRealFolder(target + "/" + actual);
            Collect(from, below ? target + "/" + actual : std::string(), below, false);
            m_folders.push_back(from);
            continue;
        }
        if (!safe) {
            // Its folder went, or became a link: the earlier install's item waits for a real
            // one; a finished install's goes.
            if (m_finished)
                m_jobs.push_back(Removal(from));
            continue;
        }
        if (!listed) {
            for (const std::string& there : EntriesOf(target))
                standing.emplace(macsim::FoldedAsTheVolumeCompares(there), there);
            listed = true;
        }
        const std::string folded = macsim::FoldedAsTheVolumeCompares(name);
        if (!placed.insert(folded).second)
            continue;  // no run keeps two items of one name in a folder
        const auto there = standing.find(folded);
        if (m_finished)  // the finished install's item at its name (in any letter case) stays
            m_jobs.push_back(there == standing.end() ? Job{from, target + "/" + name, std::string(), false}
                                                     : Removal(from));
        else
            m_jobs.push_back(Return(from, target + "/" + name,
                                    there != standing.end() && there->second != name ? target + "/" + there->second
                                                                                     : std::string()));
    }
}

void KeptSweep::CollectScratch(const std::string& folder, const std::string& tag)
{
    for (const std::string& name : EntriesOf(folder)) {
        struct stat st;
        const std::string path = folder + "/" + name;
        // A file, or a link a folder copy was making (never a folder).
        if (kept::IsScratchName(name, tag) && ::lstat(path.c_str(), &st) == 0 &&
            (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode)))
            m_jobs.push_back(Removal(path));
    }
}

bool KeptSweep::RunJobs()
{
    std::atomic<bool> stopped{false};
    const macsim::MountTable::Batch batch;  // the room counted once for every item
    RunEachOnCores(m_jobs.size(), [&](size_t i) {
        if (stopped.load(std::memory_order_relaxed) || Stopped()) {
            stopped = true;
            return;
        }
        // An item whose rename fails stays, marked (another file system at its folder, a
        // folder at its name): it is never removed for that.
        const Job& job = m_jobs[i];
        if (job.to.empty())
            macsim::MountTable::RemoveItem(job.from);
        else if (!job.over) {
            if (macsim::MountTable::Rename(job.from, job.to, false) == EEXIST)
                macsim::MountTable::RemoveItem(job.from);  // an item took its name since
        } else if (job.other.empty()) {
            macsim::MountTable::Rename(job.from, job.to, true);
        } else if (macsim::MountTable::Rename(job.from, job.other, true) == 0) {
            // Over the item of its name in other letters, then under its own spelling: the
            // volume never holds two items of one name, and a kill between leaves the earlier
            // bytes in place.
            macsim::MountTable::Rename(job.other, job.to, false);
        }
    });
    return !stopped;
}

bool KeptSweep::RemoveStore(const std::string& store)
{
    if (HoldsItems(store, m_storeName))
        return false;  // an item that could not go: left, marked, to the next sweep
    macsim::host::unlink((store + "/" + MarkName()).c_str());
    return macsim::host::rmdir(store.c_str()) == 0;
}
