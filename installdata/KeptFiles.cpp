#include "KeptFiles.h"

#include "CopyEngine.h"
#include "FileChanges.h"
#include "KeptNames.h"
#include "KeptSweep.h"
#include "MacPathResolver.h"
#include "MacsimRoot.h"
#include "MountTable.h"
#include "Posix.h"
#include "RunParts.h"
#include "RunRecord.h"
#include "WYNString.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

KeptFiles::~KeptFiles()
{
    if (m_homeFd >= 0)
        ::close(m_homeFd);
}

void KeptFiles::Begin(const std::string& destination)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // What an earlier run of the process neither put back nor removed is left to this one's
    // clearing, as a killed run's.
    if (m_homeFd >= 0)
        ::close(m_homeFd);
    m_homeFd = -1;
    m_stores.clear();
    m_items.clear();
    m_notes = 0;
    m_taggedNote = false;
    m_finishedNote = -1;
    m_destination = destination;
    m_destinationHost.clear();
    m_destinationResolved = false;
    m_madeFolders.clear();
    m_committed = false;
    m_claimed.clear();
    m_notedScratch.clear();
    RemoveLeftovers(destination, m_storeName);
}

void KeptFiles::Claim(const std::string& hostPath)
{
    std::string key = macsim::FoldedAsTheVolumeCompares(hostPath);
    std::lock_guard<std::mutex> lock(m_mutex);
    m_claimed.emplace(std::move(key), true);
}

bool KeptFiles::Empty()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_items.empty();
}

bool KeptFiles::RemoveLeftovers(const std::string& destination, const std::string& storeName,
                                const std::atomic<bool>* stop)
{
    return KeptSweep(storeName, stop).Run(destination);
}

void KeptFiles::ResolveDestination()
{
    if (m_destinationResolved)
        return;
    m_destinationResolved = true;
    macsim::ResolvedPath resolved;
    if (!m_destination.empty() && macsim::ResolveMacPath(m_destination, macsim::LeafLink::Follow, resolved) == 0 &&
        resolved.exists)
        m_destinationHost = resolved.host;
}

void KeptFiles::MakeDestination()
{
    // Made as the install makes its folders, so that the destination is the same whichever
    // made it. A run that ends with it empty removes it (RemoveMadeDestination); the undo of
    // a run whose files went into it removes it with them (WYNInstallApp::RunInstallStep
    // removes a destination that was not there before the run).
    std::string folder = m_destination;
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    std::vector<std::string> missing;  // the deepest first
    struct stat st;
    for (; folder.size() > 1 && macsim::lstat(folder.c_str(), &st) != 0 && errno == ENOENT;
         folder.resize(std::max<size_t>(folder.rfind('/'), 1)))
        missing.push_back(folder);
    if (missing.empty())
        return;
    std::u16string wide(static_cast<const WCHAR*>(WYNString(missing.front().c_str())));
    CreateDirs(wide.data());
    for (auto made = missing.rbegin(); made != missing.rend(); ++made)
        if (macsim::lstat(made->c_str(), &st) == 0 && S_ISDIR(st.st_mode))
            m_madeFolders.push_back(*made);
    m_destinationResolved = false;
    ResolveDestination();
}

void KeptFiles::RemoveMadeDestination()
{
    for (auto folder = m_madeFolders.rbegin(); folder != m_madeFolders.rend(); ++folder)
        if (macsim::rmdir(folder->c_str()) != 0)
            break;  // it holds the install's items, or the user's
    m_madeFolders.clear();
}

std::string KeptFiles::NoteName(unsigned note) const
{
    return m_storeName + kept::kNoteSuffix + std::to_string(note);
}

bool KeptFiles::NewStoreFolder(const std::string& parent, bool home, std::string& host)
{
    // Named in the run's record, and in the home for a folder elsewhere, before it is made:
    // a kill at any moment leaves no folder of the run's that the next install cannot find
    // (one killed before its mark is empty, and goes with the run).
    for (int tries = 0; tries < 100; ++tries) {
        host = parent + "/" + m_storeName + kept::RandomCharacters(6);
        std::string mac;
        if (!macsim::MacPathFromHost(host, mac)) {
            errno = ENOENT;
            return false;
        }
        if (!RunRecord::Current().Add({home ? "home" : "store", m_storeName, mac}))
            return false;
        if (!home && !Note(kept::kNoteStore, host))
            return false;
        if (macsim::host::mkdir(host.c_str(), 0700) == 0)
            return true;
        const int cause = errno;
        if (!home)
            macsim::host::unlinkat(m_homeFd, NoteName(--m_notes).c_str(), 0);
        if (cause != EEXIST) {
            errno = cause;
            return false;
        }
    }
    errno = EEXIST;
    return false;
}

bool KeptFiles::MakeStore(const std::string& parent, Store& store)
{
    // The first is the home: it holds the lock, and the notes; a run that passed its point
    // of no cancel before it kept anything notes it before its first item comes in.
    const bool home = m_stores.empty() && m_homeFd < 0;
    std::string host;
    if (!NewStoreFolder(parent, home, host))
        return false;
    struct stat st;
    int fd = -1;
    const bool finished = home && m_committed;
    if (macsim::host::symlink(home ? kept::kMark : kept::kStoreMark,
                              (host + "/" + m_storeName + kept::kMarkSuffix).c_str()) != 0 ||
        (fd = ::open(host.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) < 0 || ::fstat(fd, &st) != 0 ||
        (home && ::flock(fd, LOCK_EX | LOCK_NB) != 0) ||
        (finished && macsim::host::symlinkat(kept::kNoteFinished, fd, NoteName(m_notes).c_str()) != 0)) {
        const int cause = errno;
        if (fd >= 0)
            ::close(fd);
        macsim::host::unlink((host + "/" + m_storeName + kept::kMarkSuffix).c_str());
        macsim::host::rmdir(host.c_str());
        errno = cause;
        return false;
    }
    store.parent = parent;
    store.host = host;
    store.device = st.st_dev;
    if (finished)
        m_finishedNote = int(m_notes++);
    if (home)
        m_homeFd = fd;
    else
        ::close(fd);
    return true;
}

KeptFiles::Store* KeptFiles::Home()
{
    if (m_homeFd >= 0)
        return &m_stores.front();
    ResolveDestination();
    if (m_destinationHost.empty() && !m_destination.empty() && m_stores.empty())
        MakeDestination();
    if (m_destinationHost.empty() || !m_stores.empty())
        return nullptr;  // the run's first folder is its home
    Store home;
    if (!MakeStore(m_destinationHost, home))
        return nullptr;
    m_stores.push_back(std::move(home));
    return &m_stores.front();
}

bool KeptFiles::Note(const char* kind, const std::string& host, bool path)
{
    std::string mac = host;
    if (m_homeFd < 0 || (path && !macsim::MacPathFromHost(host, mac)))
        return false;
    if (macsim::host::symlinkat((kind + mac).c_str(), m_homeFd, NoteName(m_notes).c_str()) != 0)
        return false;
    ++m_notes;
    return true;
}

KeptFiles::Store* KeptFiles::StoreFor(const std::string& parent, dev_t device)
{
    Home();
    for (Store& store : m_stores)
        if (store.parent == parent && store.device == device)
            return &store;
    // Found by the next install through the run's record or its home only: it holds no lock
    // of its own. A run without a folder in a destination (the uninstall log's writer) makes
    // its home beside its first item.
    Store store;
    if (!MakeStore(parent, store))
        return nullptr;
    m_stores.push_back(std::move(store));
    return &m_stores.back();
}

void KeptFiles::NoteScratchFolder(const std::string& hostFolder)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_notedScratch.insert(hostFolder).second)
        return;
    // A folder the run cannot note in is one a kill may leave scratch files in for good;
    // the install goes on all the same.
    std::string mac;
    if (macsim::MacPathFromHost(hostFolder, mac))
        RunRecord::Current().Add({"scratch", mac});
    if (Home()) {
        if (!m_taggedNote && Note(kept::kNoteTag, kept::RunTag(), false))
            m_taggedNote = true;
        Note(kept::kNoteScratch, hostFolder);
    }
}

bool KeptFiles::Commit()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_committed)
        return true;
    m_committed = true;
    if (m_homeFd < 0)
        return true;  // noted as the home is made
    if (macsim::host::symlinkat(kept::kNoteFinished, m_homeFd, NoteName(m_notes).c_str()) != 0)
        return false;
    m_finishedNote = int(m_notes++);
    return true;
}

std::string KeptFiles::KeptPath(const std::string& hostPath, dev_t device, size_t& parentLength)
{
    ResolveDestination();
    // Below the destination, on its file system, an item keeps its place below the home;
    // elsewhere (on another file system too) its folder's.
    const Store* home = Home();
    const bool below = home && !m_destinationHost.empty() && home->parent == m_destinationHost &&
                       home->device == device && hostPath.size() > m_destinationHost.size() + 1 &&
                       hostPath.compare(0, m_destinationHost.size() + 1, m_destinationHost + "/") == 0;
    const size_t slash = hostPath.rfind('/');
    const std::string parent = below ? m_destinationHost : hostPath.substr(0, slash);
    const std::string relative = hostPath.substr(parent.size() + 1);
    parentLength = parent.size();
    Store* store = StoreFor(parent, device);
    if (!store)
        return std::string();
    for (size_t at = relative.find('/'); at != std::string::npos; at = relative.find('/', at + 1)) {
        const std::string folder = relative.substr(0, at);
        if (store->folders.count(folder))
            continue;
        if (macsim::host::mkdir((store->host + "/" + folder).c_str(), 0700) != 0 && errno != EEXIST)
            return std::string();
        store->folders.insert(folder);
    }
    return store->host + "/" + relative;
}

int KeptFiles::Keep(const std::string& hostPath)
{
    const std::string key = macsim::FoldedAsTheVolumeCompares(hostPath);
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // Another spelling of the item may be on its way aside: what it leaves is the run's.
        m_keptChanged.wait(lock, [&] {
            const auto claimed = m_claimed.find(key);
            return claimed == m_claimed.end() || claimed->second;
        });
        if (!m_claimed.emplace(key, false).second)
            return 0;
    }
    std::string kept;
    size_t parentLength = 0;
    auto settle = [&](int err) {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (err)
            m_claimed.erase(key);
        else
            m_claimed[key] = true;
        if (!err && !kept.empty())
            m_items.push_back({hostPath, kept, parentLength});
        m_keptChanged.notify_all();
        return err;
    };
    struct stat st;
    if (::lstat(hostPath.c_str(), &st) != 0)
        return settle(errno == ENOENT ? 0 : errno);
    if (S_ISDIR(st.st_mode)) {
        settle(EISDIR);  // unclaimed: no file of the run's takes a folder's name
        return 0;
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        kept = KeptPath(hostPath, st.st_dev, parentLength);
    }
    if (kept.empty())
        return settle(errno ? errno : EIO);
    // Its companion first: a kill between the two leaves it alone in the run's folder, where
    // the next install finds it, never the item without it.
    return settle(macsim::MountTable::MoveAside(hostPath, kept));
}

template <typename Each>
bool KeptFiles::ForEachItem(Each each)
{
    std::vector<Item> items;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        items.swap(m_items);
        m_claimed.clear();
        m_notedScratch.clear();
    }
    std::atomic<bool> all{true};
    const macsim::MountTable::Batch batch;  // the room counted once for every item
    RunEachOnCores(items.size(), [&](size_t i) {
        if (!each(items[i]))
            all = false;
    });
    CloseStores();
    return all;
}

namespace {

// Whether each folder from the item's folder's parent down to the item's own is a real
// folder of the volume: one that became a link, or went, since the item was kept would take
// it elsewhere, out of the volume for a link to a host path.
bool ThroughRealFolders(const std::string& original, size_t parentLength)
{
    struct stat st;
    for (size_t end = parentLength; end != std::string::npos; end = original.find('/', end + 1))
        if (::lstat(original.substr(0, end).c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
            return false;
    return true;
}

}  // namespace

bool KeptFiles::PutBack()
{
    // Undone, the run's items are the earlier install's again: a kill during the put-back,
    // or an item that cannot go back, leaves them to be put back by the next install.
    bool unnoted = true;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_finishedNote >= 0 && m_homeFd >= 0)
            unnoted = macsim::host::unlinkat(m_homeFd, NoteName(unsigned(m_finishedNote)).c_str(), 0) == 0 || errno == ENOENT;
        m_finishedNote = -1;
        m_committed = false;
    }
    const bool all = ForEachItem([](const Item& item) {
        return ThroughRealFolders(item.original, item.parentLength) &&
               macsim::MountTable::Rename(item.kept, item.original, true) == 0;
    });
    return all && unnoted;
}

bool KeptFiles::Drop()
{
    return ForEachItem([](const Item& item) { return macsim::MountTable::RemoveItem(item.kept) == 0; });
}

void KeptFiles::CloseStores()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // A folder still holding an item that could not go keeps its mark, and the home its
    // notes, so that the next install clears what is left as a killed run's. The home last.
    bool left = false;
    for (auto store = m_stores.rbegin(); store != m_stores.rend(); ++store) {
        std::vector<std::string> folders(store->folders.begin(), store->folders.end());
        // The deepest first: a folder's path is longer than its parent's.
        std::sort(folders.begin(), folders.end(),
                  [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
        for (const std::string& folder : folders)
            macsim::host::rmdir((store->host + "/" + folder).c_str());
        const bool home = store + 1 == m_stores.rend();
        if (KeptSweep::HoldsItems(store->host, m_storeName) || (home && left)) {
            left = true;
            continue;
        }
        if (home)
            for (unsigned note = 0; note < m_notes; ++note)
                macsim::host::unlink((store->host + "/" + NoteName(note)).c_str());
        macsim::host::unlink((store->host + "/" + m_storeName + kept::kMarkSuffix).c_str());
        macsim::host::rmdir(store->host.c_str());
    }
    if (m_homeFd >= 0)
        ::close(m_homeFd);
    m_homeFd = -1;
    m_notes = 0;
    m_taggedNote = false;
    m_finishedNote = -1;
    m_committed = false;
    if (!left)
        RemoveMadeDestination();
    m_madeFolders.clear();
    m_stores.clear();
    m_destinationResolved = false;
    m_destinationHost.clear();
}
