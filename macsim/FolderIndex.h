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

    static std::string Fold(std::string_view name);

private:
    struct Folder {
        dev_t dev = 0;
        ino_t ino = 0;
        int watch = -1;
        std::unordered_map<std::string, std::vector<std::string>> names;  // by folded name
        std::list<std::string>::iterator recent;
    };
    FolderIndex() = default;
    bool Ready();
    void Drain();
    Folder* Load(const std::string& hostDir, dev_t dev, ino_t ino);
    void Drop(std::string hostDir);
    void DropAll();
    static void Add(Folder& folder, std::string name);
    static void Remove(Folder& folder, const std::string& name);

    std::mutex mutex_;
    int fd_ = -1;
    bool forked_ = false;  // set in a forked child: the notices belong to the parent
    bool broken_ = false;  // inotify refused: always Unknown
    std::unordered_map<std::string, Folder> folders_;
    std::unordered_map<int, std::string> byWatch_;
    std::list<std::string> recent_;  // most recently used first
};

}  // namespace macsim
