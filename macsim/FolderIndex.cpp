#include "FolderIndex.h"

#include "FileSidecar.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <dirent.h>
#include <pthread.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace macsim {
namespace {

// Watches are a per-user resource shared with every other program: keep to a few folders.
constexpr size_t kMaxFolders = 256;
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

void FolderIndex::Add(Folder& folder, std::string name)
{
    if (name == "." || name == ".." || IsSidecarName(name))
        return;
    std::vector<std::string>& same = folder.names[Fold(name)];
    if (std::find(same.begin(), same.end(), name) == same.end())
        same.push_back(std::move(name));
}

void FolderIndex::Remove(Folder& folder, const std::string& name)
{
    auto it = folder.names.find(Fold(name));
    if (it == folder.names.end())
        return;
    it->second.erase(std::remove(it->second.begin(), it->second.end(), name), it->second.end());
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
                if (folder != folders_.end()) {
                    folder->second.watch = -1;
                    Drop(hostDir);
                }
                continue;
            }
            if (event->mask & (IN_DELETE_SELF | IN_MOVE_SELF)) {
                Drop(watched->second);
                continue;
            }
            auto folder = folders_.find(watched->second);
            const std::string name = event->len ? std::string(event->name) : std::string();
            if (folder == folders_.end() || name.empty())
                continue;
            if (event->mask & (IN_CREATE | IN_MOVED_TO))
                Add(folder->second, name);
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
}

void FolderIndex::DropAll()
{
    while (!recent_.empty())
        Drop(recent_.front());
}

FolderIndex::Folder* FolderIndex::Load(const std::string& hostDir, dev_t dev, ino_t ino)
{
    while (folders_.size() >= kMaxFolders)
        Drop(recent_.back());
    // Watched before it is read, so no change falls between the two: a notice for a name
    // the listing already holds changes nothing.
    const int watch = ::inotify_add_watch(fd_, hostDir.empty() ? "/" : hostDir.c_str(), kNotices);
    if (watch < 0)
        return nullptr;
    if (byWatch_.count(watch)) {
        // The same folder under another path: one index per folder, so this path reads it.
        return nullptr;
    }
    DIR* dir = ::opendir(hostDir.empty() ? "/" : hostDir.c_str());
    if (!dir) {
        ::inotify_rm_watch(fd_, watch);
        return nullptr;
    }
    Folder folder;
    folder.dev = dev;
    folder.ino = ino;
    folder.watch = watch;
    while (struct dirent* entry = ::readdir(dir))
        Add(folder, entry->d_name);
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
    Folder* index = it != folders_.end() ? &it->second : Load(hostDir, st.st_dev, st.st_ino);
    if (!index)
        return Answer::Unknown;
    if (index->recent != recent_.begin())
        recent_.splice(recent_.begin(), recent_, index->recent);
    auto same = index->names.find(Fold(name));
    if (same == index->names.end())
        return Answer::Missing;
    const std::vector<std::string>& names = same->second;
    auto exact = std::find(names.begin(), names.end(), name);
    actual = exact != names.end() ? *exact : *std::min_element(names.begin(), names.end());
    return Answer::Found;
}

void FolderIndex::Forget(const std::string& hostDir)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (Ready())
        Drop(hostDir);
}

}  // namespace macsim
