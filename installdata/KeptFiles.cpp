#include "KeptFiles.h"

#include "FileSidecar.h"
#include "MacPathResolver.h"
#include "MountTable.h"
#include "RunParts.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string Folded(std::string path)
{
    if (!macsim::CaseSensitiveLookup())
        for (char& c : path)
            if (c >= 'A' && c <= 'Z')
                c = char(c - 'A' + 'a');
    return path;
}

std::vector<std::string> Names(const std::string& folder)
{
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* entry = ::readdir(dir))
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                names.push_back(entry->d_name);
        ::closedir(dir);
    }
    return names;
}

// Empties a killed run's folder (or one below it) into the folder it kept items of: an
// item goes back where nothing of its name (in any letter case) stands, else it goes.
void Restore(const std::string& kept, const std::string& original)
{
    for (const std::string& name : Names(kept)) {
        if (macsim::IsSidecarName(name))
            continue;  // it goes with its item
        const std::string from = kept + "/" + name, to = original + "/" + name;
        struct stat st;
        if (::lstat(from.c_str(), &st) != 0)
            continue;
        if (S_ISDIR(st.st_mode)) {
            Restore(from, to);
            ::rmdir(from.c_str());
            continue;
        }
        std::string actual;
        if (macsim::FindEntry(original, name, actual) != ENOENT ||
            macsim::MountTable::Rename(from, to, false) != 0)
            macsim::MountTable::RemoveItem(from);
    }
    // A companion whose item was gone.
    for (const std::string& name : Names(kept))
        if (macsim::IsSidecarName(name))
            macsim::MountTable::RemoveItem(kept + "/" + name);
}

}  // namespace

KeptFiles::~KeptFiles()
{
    for (Store& store : m_stores)
        if (store.fd >= 0)
            ::close(store.fd);
}

void KeptFiles::Begin(const std::string& destination)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_destination = destination;
    m_destinationHost.clear();
    m_claimed.clear();
    RemoveLeftovers(destination, m_storeName);
}

bool KeptFiles::Claim(const std::string& macPath)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_claimed.insert(Folded(macPath)).second;
}

bool KeptFiles::Empty()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_items.empty();
}

void KeptFiles::RemoveLeftovers(const std::string& destination, const std::string& storeName)
{
    macsim::ResolvedPath resolved;
    if (macsim::ResolveMacPath(destination, macsim::LeafLink::Follow, resolved) == 0 && resolved.exists)
        RemoveLeftoversIn(resolved.host, storeName);
}

void KeptFiles::RemoveLeftoversIn(const std::string& hostFolder, const std::string& storeName)
{
    for (const std::string& name : Names(hostFolder)) {
        if (name.compare(0, storeName.size(), storeName) != 0)
            continue;
        const std::string store = hostFolder + "/" + name;
        const int fd = ::open(store.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            continue;
        // A run still going holds its lock.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            Restore(store, hostFolder);
            ::rmdir(store.c_str());
        }
        ::close(fd);
    }
}

KeptFiles::Store* KeptFiles::StoreFor(const std::string& parent)
{
    for (Store& store : m_stores)
        if (store.parent == parent)
            return &store;
    // The destination's leftovers went as the run began; those of another folder go now.
    if (parent != m_destinationHost)
        RemoveLeftoversIn(parent, m_storeName);
    std::string host = parent + "/" + m_storeName + "XXXXXX";
    if (!::mkdtemp(&host[0]))
        return nullptr;
    const int fd = ::open(host.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int cause = errno;
        if (fd >= 0)
            ::close(fd);
        ::rmdir(host.c_str());
        errno = cause;
        return nullptr;
    }
    m_stores.push_back({parent, host, fd, {}});
    return &m_stores.back();
}

std::string KeptFiles::KeptPath(const std::string& hostPath)
{
    if (m_destinationHost.empty() && !m_destination.empty()) {
        macsim::ResolvedPath resolved;
        if (macsim::ResolveMacPath(m_destination, macsim::LeafLink::Follow, resolved) == 0 && resolved.exists)
            m_destinationHost = resolved.host;
    }
    // Below the destination an item keeps its place below it; elsewhere its folder's.
    const bool below = !m_destinationHost.empty() && hostPath.size() > m_destinationHost.size() + 1 &&
                       hostPath.compare(0, m_destinationHost.size() + 1, m_destinationHost + "/") == 0;
    const size_t slash = hostPath.rfind('/');
    const std::string parent = below ? m_destinationHost : hostPath.substr(0, slash);
    const std::string relative = hostPath.substr(parent.size() + 1);
    Store* store = StoreFor(parent);
    if (!store)
        return std::string();
    for (size_t at = relative.find('/'); at != std::string::npos; at = relative.find('/', at + 1)) {
        const std::string folder = relative.substr(0, at);
        if (store->folders.count(folder))
            continue;
        if (::mkdir((store->host + "/" + folder).c_str(), 0700) != 0 && errno != EEXIST)
            return std::string();
        store->folders.insert(folder);
    }
    return store->host + "/" + relative;
}

int KeptFiles::Keep(const std::string& hostPath)
{
    struct stat st;
    if (::lstat(hostPath.c_str(), &st) != 0)
        return errno == ENOENT ? 0 : errno;
    if (S_ISDIR(st.st_mode))
        return 0;
    std::string kept;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        kept = KeptPath(hostPath);
        if (kept.empty())
            return errno ? errno : EIO;
    }
    if (const int err = macsim::MountTable::Rename(hostPath, kept, false))
        return err;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_items.push_back({hostPath, kept});
    return 0;
}

template <typename Each>
bool KeptFiles::ForEachItem(Each each)
{
    std::vector<Item> items;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        items.swap(m_items);
        m_claimed.clear();
    }
    std::atomic<bool> all{true};
    RunEachOnCores(items.size(), [&](size_t i) {
        if (!each(items[i]))
            all = false;
    });
    CloseStores();
    return all;
}

bool KeptFiles::PutBack()
{
    return ForEachItem([](const Item& item) { return macsim::MountTable::Rename(item.kept, item.original, true) == 0; });
}

bool KeptFiles::Drop()
{
    return ForEachItem([](const Item& item) { return macsim::MountTable::RemoveItem(item.kept) == 0; });
}

void KeptFiles::CloseStores()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (Store& store : m_stores) {
        std::vector<std::string> folders(store.folders.begin(), store.folders.end());
        // The deepest first: a folder's path is longer than its parent's.
        std::sort(folders.begin(), folders.end(),
                  [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
        for (const std::string& folder : folders)
            ::rmdir((store.host + "/" + folder).c_str());
        ::rmdir(store.host.c_str());
        ::close(store.fd);
    }
    m_stores.clear();
}
