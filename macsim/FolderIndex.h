// The names of host folders folded to ASCII lower case, so that a name looked up without
// regard to case is found in a folder of many entries without reading the whole folder
// each time (which made filling a folder quadratic). A folder's index is read once and
// then kept by the kernel's change notices for that folder (inotify), whoever makes the
// change: entries created, renamed or deleted outside macsim are seen by the next lookup,
// and a folder replaced under the same path is read again. Where notices cannot be had
// (no inotify, too many folders watched, a queue that overflowed) the answer is Unknown
// and the caller reads the folder itself.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <sys/types.h>
#include <unordered_map>
#include <vector>

namespace macsim {

class FolderIndex {
public:
    static FolderIndex& Get();

    enum class Answer { Found, Missing, Unknown };
    // The entry name of the host folder equal to name: name itself when present, else the
    // first in byte order equal to it without regard to ASCII case; companions are never
    // found. folder, when given, is the folder's stat data taken by the caller on its way
    // down (else the folder is looked at here). With onlyIndexed, a folder not indexed yet
    // answers Unknown instead of being read. drained, when given, spares taking the notices
    // again within one lookup of a path: true on entry means they were just taken, and it
    // is set once they are.
    Answer Find(const std::string& hostDir, const struct stat* folder, std::string_view name,
                std::string& actual, bool onlyIndexed = false, bool* drained = nullptr);
    // Forgets a folder (its lookup found the index wrong: the caller reads it again).
    void Forget(const std::string& hostDir);

    // An open handle on a folder, closed when the last holder lets it go.
    struct Handle {
        int fd = -1;
        ~Handle();
    };
    // A simulated path (count components besides "" and ".", none of them "..") spelled
    // by the indexes alone, from the folder root: every folder on the way is a folder
    // (never a link) by the index of the folder holding it, indexed itself and so kept by
    // its notices, and each name is as on disk. Found: spelled is the path as spelled
    // ("/a/b"); its last name is as given when its folder is not indexed, so the caller's
    // look at it (from at, without following a link) stands in for the index there.
    // Missing: the last name is in no case in its indexed folder (spelled holds the
    // folder, then the name as given). Unknown: the caller resolves the path itself.
    Answer Spell(const std::string& root, std::string_view path, size_t count, bool caseSensitive,
                 std::string& spelled, std::shared_ptr<const Handle>& at);
    static constexpr size_t kMaxSpelled = 64;  // components; longer paths answer Unknown

    static std::string Fold(std::string_view name);

private:
    struct Entry {
        std::string name;
        unsigned char type;  // as readdir gives it; DT_UNKNOWN when not known
    };
    struct Folder {
        dev_t dev = 0;
        ino_t ino = 0;
        int watch = -1;
        uint64_t loaded = 0;  // when it was read, in the order of reads
        std::unordered_map<std::string, std::vector<Entry>> names;  // by folded name
        std::list<std::string>::iterator recent;
    };
    FolderIndex() = default;
    bool Ready();
    void Drain();
    Folder* Load(const std::string& hostDir, const struct stat& identity, bool followLink = false);
    Folder* RootFolder(const std::string& root);
    Folder* Inner(const std::string& hostDir, const Folder& outer, const char* rel, bool load);
    void Drop(std::string hostDir);
    void DropTree(std::string hostDir);
    void DropAll();
    const Entry* Lookup(Folder& folder, std::string_view name, bool caseSensitive);
    static void Add(Folder& folder, std::string name, unsigned char type);
    static void Remove(Folder& folder, const std::string& name);

    std::mutex mutex_;
    int fd_ = -1;
    bool forked_ = false;  // set in a forked child: the notices belong to the parent
    bool broken_ = false;  // inotify refused: always Unknown
    std::unordered_map<std::string, Folder> folders_;
    std::unordered_map<int, std::string> byWatch_;
    std::list<std::string> recent_;  // most recently used first
    uint64_t loads_ = 0;
    std::string rootDir_;            // the folder rootFd_ holds, while it is indexed
    std::shared_ptr<const Handle> rootFd_;
};

}  // namespace macsim
