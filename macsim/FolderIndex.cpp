#include "FolderIndex.h"

#include "FileSidecar.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <pthread.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace macsim {
namespace {

// Watches are a per-user resource shared with every other program: keep to a few folders.
constexpr size_t kMaxFolders = 256;
// Spelling a path holds a pointer to each folder on its way: far fewer of them than
// kMaxFolders, so reading one more never drops one of them.
static_assert(FolderIndex::kMaxSpelled * 2 < kMaxFolders);
constexpr uint32_t kNotices = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF |
                              IN_MOVE_SELF | IN_ONLYDIR | IN_DONT_FOLLOW;

}  // namespace

FolderIndex& FolderIndex::Get()
{
    // Never destroyed: used until exit. Held across fork, so the child's copy is unlocked.
    static FolderIndex* index = [] {
        auto* made = new FolderIndex;
        ::pthread_atfork([] { Get().mutex_.lock(); }, [] { Get().mutex_.unlock(); },
                         [] {
                             Get().forked_ = true;
                             Get().mutex_.unlock();
                         });
        return made;
    }();
    return *index;
}

std::string FolderIndex::Fold(std::string_view name)
{
    std::string folded(name);
    for (char& c : folded)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return folded;
}

FolderIndex::Handle::~Handle()
{
    if (fd >= 0)
        ::close(fd);
}

void FolderIndex::Add(Folder& folder, std::string name, unsigned char type)
{
    if (name == "." || name == ".." || IsSidecarName(name))
        return;
    std::vector<Entry>& same = folder.names[Fold(name)];
    for (Entry& entry : same)
        if (entry.name == name) {
            entry.type = type;  // replaced by a rename
            return;
        }
    same.push_back({std::move(name), type});
}

void FolderIndex::Remove(Folder& folder, const std::string& name)
{
    auto it = folder.names.find(Fold(name));
    if (it == folder.names.end())
        return;
    it->second.erase(std::remove_if(it->second.begin(), it->second.end(),
                                    [&](const Entry& entry) { return entry.name == name; }),
                     it->second.end());
    if (it->second.empty())
        folder.names.erase(it);
}

bool FolderIndex::Ready()
{
    if (forked_) {
        // A forked child shares the parent's notices; reading them would take them from it.
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
        folders_.clear();
        byWatch_.clear();
        recent_.clear();
        rootFd_.reset();
        forked_ = false;
    }
    if (fd_ < 0 && !broken_) {
        fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        broken_ = fd_ < 0;
    }
    return fd_ >= 0;
}

void FolderIndex::Drain()
{
    alignas(inotify_event) char buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd_, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        const bool more = size_t(n) + sizeof(inotify_event) + NAME_MAX + 1 > sizeof buffer;
        for (char* at = buffer; at < buffer + n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(at);
            at += sizeof(inotify_event) + event->len;
            if (event->mask & IN_Q_OVERFLOW) {
                DropAll();
                continue;
            }
            auto watched = byWatch_.find(event->wd);
            if (watched == byWatch_.end())
                continue;
            if (event->mask & IN_IGNORED) {
                // The watch is gone (folder deleted, file system unmounted).
                const std::string hostDir = watched->second;
                byWatch_.erase(watched);
                auto folder = folders_.find(hostDir);
                if (folder != folders_.end())
                    folder->second.watch = -1;
                DropTree(hostDir);
                continue;
            }
            // A folder moved or replaced takes the folders below it along: their paths
            // lead elsewhere now, and no notice of theirs says so.
            if (event->mask & (IN_DELETE_SELF | IN_MOVE_SELF)) {
                DropTree(watched->second);
                continue;
            }
            const std::string name = event->len ? std::string(event->name) : std::string();
            if (name.empty())
                continue;
            const std::string hostDir = watched->second;
            if (event->mask & IN_ISDIR)
                DropTree(hostDir + "/" + name);
            auto folder = folders_.find(hostDir);
            if (folder == folders_.end())
                continue;
            if (event->mask & (IN_CREATE | IN_MOVED_TO))
                Add(folder->second, name, (event->mask & IN_ISDIR) ? DT_DIR : DT_UNKNOWN);
            else if (event->mask & (IN_DELETE | IN_MOVED_FROM))
                Remove(folder->second, name);
        }
        // A read that left room for another notice took all there were.
        if (!more)
            return;
    }
}

void FolderIndex::Drop(std::string hostDir)
{
    auto it = folders_.find(hostDir);
    if (it == folders_.end())
        return;
    if (it->second.watch >= 0) {
        byWatch_.erase(it->second.watch);
        ::inotify_rm_watch(fd_, it->second.watch);
    }
    recent_.erase(it->second.recent);
    folders_.erase(it);
    if (rootFd_ && hostDir == rootDir_)
        rootFd_.reset();
}

void FolderIndex::DropTree(std::string hostDir)
{
    const std::string below = hostDir + "/";
    std::vector<std::string> doomed;
    for (const auto& folder : folders_)
        if (folder.first == hostDir || folder.first.compare(0, below.size(), below) == 0)
            doomed.push_back(folder.first);
    for (const std::string& path : doomed)
        Drop(path);
}

void FolderIndex::DropAll()
{
    while (!recent_.empty())
        Drop(recent_.front());
}

FolderIndex::Folder* FolderIndex::Load(const std::string& hostDir, const struct stat& identity, bool followLink)
{
    while (folders_.size() >= kMaxFolders)
        Drop(recent_.back());
    // Watched before it is read, so no change falls between the two: a notice for a name
    // the listing already holds changes nothing.
    const char* path = hostDir.empty() ? "/" : hostDir.c_str();
    const int watch = ::inotify_add_watch(fd_, path, followLink ? kNotices & ~IN_DONT_FOLLOW : kNotices);
    if (watch < 0)
        return nullptr;
    if (byWatch_.count(watch)) {
        // The same folder under another path: one index per folder, so this path reads it.
        return nullptr;
    }
    // The listing is of the folder the caller saw at this path, or of none.
    const int dirFd = ::open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct stat st;
    DIR* dir = dirFd >= 0 && ::fstat(dirFd, &st) == 0 && st.st_dev == identity.st_dev &&
                       st.st_ino == identity.st_ino
                   ? ::fdopendir(dirFd)
                   : nullptr;
    if (!dir) {
        if (dirFd >= 0)
            ::close(dirFd);
        ::inotify_rm_watch(fd_, watch);
        return nullptr;
    }
    Folder folder;
    folder.dev = identity.st_dev;
    folder.ino = identity.st_ino;
    folder.watch = watch;
    folder.loaded = ++loads_;
    while (struct dirent* entry = ::readdir(dir))
        Add(folder, entry->d_name, entry->d_type);
    ::closedir(dir);
    recent_.push_front(hostDir);
    folder.recent = recent_.begin();
    byWatch_[watch] = hostDir;
    return &(folders_[hostDir] = std::move(folder));
}

FolderIndex::Answer FolderIndex::Find(const std::string& hostDir, const struct stat* folder,
                                      std::string_view name, std::string& actual, bool onlyIndexed,
                                      bool* drained)
{
    struct stat st;
    if (folder)
        st = *folder;
    else if (::stat(hostDir.empty() ? "/" : hostDir.c_str(), &st) != 0)
        return Answer::Unknown;
    if (!S_ISDIR(st.st_mode))
        return Answer::Unknown;
    std::lock_guard<std::mutex> lock(mutex_);
    if (!Ready())
        return Answer::Unknown;
    if (!drained || !*drained)
        Drain();
    if (drained)
        *drained = true;
    auto it = folders_.find(hostDir);
    if (it != folders_.end() && (it->second.dev != st.st_dev || it->second.ino != st.st_ino)) {
        Drop(hostDir);  // another folder now stands at this path
        it = folders_.end();
    }
    if (it == folders_.end() && onlyIndexed)
        return Answer::Unknown;
    Folder* index = it != folders_.end() ? &it->second : Load(hostDir, st);
    if (!index)
        return Answer::Unknown;
    if (index->recent != recent_.begin())
        recent_.splice(recent_.begin(), recent_, index->recent);
    const Entry* entry = Lookup(*index, name, false);
    if (!entry)
        return Answer::Missing;
    actual = entry->name;
    return Answer::Found;
}

const FolderIndex::Entry* FolderIndex::Lookup(Folder& folder, std::string_view name, bool caseSensitive)
{
    auto same = folder.names.find(Fold(name));
    if (same == folder.names.end())
        return nullptr;
    const Entry* first = nullptr;
    for (const Entry& entry : same->second) {
        if (entry.name == name)
            return &entry;
        if (!first || entry.name < first->name)
            first = &entry;
    }
    return caseSensitive ? nullptr : first;
}

FolderIndex::Folder* FolderIndex::RootFolder(const std::string& root)
{
    auto it = folders_.find(root);
    if (!rootFd_ || rootDir_ != root || it == folders_.end()) {
        auto handle = std::make_shared<Handle>();
        handle->fd = ::open(root.empty() ? "/" : root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        struct stat st;
        if (handle->fd < 0 || ::fstat(handle->fd, &st) != 0)
            return nullptr;
        if (it != folders_.end() && (it->second.dev != st.st_dev || it->second.ino != st.st_ino)) {
            DropTree(root);  // another folder now stands at this path
            it = folders_.end();
        }
        // The root's own path is the host's: a link there is followed, as everywhere.
        if (it == folders_.end() && !Load(root, st, true))
            return nullptr;
        it = folders_.find(root);
        rootFd_ = std::move(handle);
        rootDir_ = root;
    }
    if (it->second.recent != recent_.begin())
        recent_.splice(recent_.begin(), recent_, it->second.recent);
    return &it->second;
}

// The index of a folder found in outer's, when it can be trusted to stand for the folder
// at its path: read after outer was, so outer's notices have watched its name since.
FolderIndex::Folder* FolderIndex::Inner(const std::string& hostDir, const Folder& outer, const char* rel,
                                        bool load)
{
    auto it = folders_.find(hostDir);
    if (it != folders_.end() && it->second.loaded < outer.loaded) {
        DropTree(hostDir);
        it = folders_.end();
    }
    if (it == folders_.end()) {
        if (!load || !rootFd_)
            return nullptr;
        // Reached from the root without a link, as the path was spelled.
        open_how how{};
        how.flags = O_PATH | O_DIRECTORY | O_CLOEXEC;
        how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS;
        Handle folder;
        folder.fd = int(::syscall(SYS_openat2, rootFd_->fd, rel, &how, sizeof how));
        struct stat st;
        if (folder.fd < 0 || ::fstat(folder.fd, &st) != 0)
            return nullptr;
        return Load(hostDir, st);
    }
    if (it->second.recent != recent_.begin())
        recent_.splice(recent_.begin(), recent_, it->second.recent);
    return &it->second;
}

FolderIndex::Answer FolderIndex::Spell(const std::string& root, std::string_view path, size_t count,
                                       bool caseSensitive, std::string& spelled, std::shared_ptr<const Handle>& at)
{
    if (count == 0 || count > kMaxSpelled)
        return Answer::Unknown;
    std::lock_guard<std::mutex> lock(mutex_);
    if (!Ready())
        return Answer::Unknown;
    Drain();
    Folder* folder = RootFolder(root);
    if (!folder || !rootFd_)
        return Answer::Unknown;
    std::string host = root;
    host.reserve(root.size() + path.size());
    spelled.clear();
    spelled.reserve(path.size());
    size_t pos = 0;
    for (size_t i = 0; i < count; ++i) {
        std::string_view part;
        while (part.empty() || part == ".") {
            const size_t end = std::min(path.find('/', pos), path.size());
            part = path.substr(pos, end - pos);
            pos = end + 1;
        }
        const bool last = i + 1 == count;
        spelled += '/';
        const Entry* entry = folder ? Lookup(*folder, part, caseSensitive) : nullptr;
        if (!entry) {
            if (!last)
                return Answer::Unknown;
            spelled += part;
            at = rootFd_;
            return folder ? Answer::Missing : Answer::Found;
        }
        spelled += entry->name;
        if (last)
            break;
        if (entry->type != DT_DIR)
            return Answer::Unknown;  // a link, or not known yet
        host += '/';
        host += entry->name;
        // The folder holding the last name need not be read for a name spelled as on disk.
        folder = Inner(host, *folder, spelled.c_str() + 1, i + 2 < count);
        if (!folder && i + 2 < count)
            return Answer::Unknown;
    }
    at = rootFd_;
    return Answer::Found;
}

void FolderIndex::Forget(const std::string& hostDir)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (Ready())
        Drop(hostDir);
}

}  // namespace macsim
