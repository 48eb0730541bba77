// What an install replaced, kept aside until the install ends. An item about to be replaced
// is renamed, with its companion, into a folder of the run's on the same file system (in
// the destination for the items below it, else beside the item), at the same place below
// that folder as it stood below its own: keeping costs neither a copy nor room, and giving
// it back needs no room. The undo puts every item back; a finished install removes them.
//
// The run's folder in the destination is its home, made before anything is kept (with the
// destination, when the run's first items are elsewhere): it holds the run's mark
// (KeptNames.h), and the run holds a lock on it for as long as it lives, so a later install
// tells the folder of a run that was killed from one in use. Each folder of the run's is
// named in the run's record (RunRecord.h) before it is made, and the home notes the same
// for an install that finds the record gone: where the run's other folders are (those
// beside items outside the destination, or on another file system below it), which hold no
// descriptor and a mark of their own, the folders the run stages scratch files in and the
// tag of their names, and whether the run passed its point of no cancel. A killed run's
// folders are emptied by the next install (KeptSweep), from its record, else from its home.
// Until that point what the run kept is the earlier install: each item goes back over
// whatever the run left at its name. After it, each is removed where an item took its name
// since, and goes back where none did. An item that cannot go back stays kept, marked, for
// the install after. The run's scratch files go. An item goes aside after its companion,
// and back before it, so a kill between the two leaves the companion alone in the folder it
// left, and it goes back. The undo puts back through real folders only, as the sweep does.
// Each kind of keeping names its folders its own way, so that it clears the leftovers of its
// kind only, at the moment it chooses.
#pragma once

#include "KeptNames.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

class KeptFiles {
public:
    // The files an install replaces.
    static constexpr const char* kReplacedFiles = kept::kReplacedFiles;
    // storeName: what the run's folders are named, before six random characters.
    explicit KeptFiles(std::string storeName = kReplacedFiles) : m_storeName(std::move(storeName)) {}
    KeptFiles(const KeptFiles&) = delete;
    KeptFiles& operator=(const KeptFiles&) = delete;
    // A run that neither put back nor removed its items leaves them to the next install.
    ~KeptFiles();

    // Starts a run into the destination (a simulated path), emptying the folders of killed
    // runs of its kind found there.
    void Begin(const std::string& destination);
    // Records that the run writes a host path where nothing stood: a later write of it, by
    // any spelling the volume takes for the same item, replaces the run's own file.
    void Claim(const std::string& hostPath);
    // The run is about to write the item at a host path (its folders resolved): the first
    // time, what stands there is from before the run and is moved aside (a folder stays
    // where it is); later, it is the run's own and stays. Any thread; an errno value, 0 on
    // success or when there is nothing to keep. A path is claimed only once its item is kept.
    int Keep(const std::string& hostPath);
    // The run stages scratch files in this host folder: noted in its home, so that the next
    // install removes those a kill left. Once a folder.
    void NoteScratchFolder(const std::string& hostFolder);
    // The run can no longer be cancelled: noted in its home (as it is made, when nothing is
    // kept yet), so that a kill leaves what it kept to be removed, no longer put back. False
    // when the note could not be made.
    bool Commit();
    // Puts every kept item back at its name, over what the run left there, through real
    // folders only, then removes the run's folders. False when an item could not go back: it
    // stays kept, marked, and the next install puts it back.
    bool PutBack();
    // Removes the kept items and the run's folders. False when some could not be removed.
    bool Drop();
    // True when nothing is kept.
    bool Empty();
    // Empties and removes the folders of killed runs in a destination (a simulated path),
    // and those they note elsewhere, so that their items neither stay nor hold room the
    // install is asked to find. False when a stop (stop, else the run's stop flag) cut it
    // short: what is left stays for the next install.
    static bool RemoveLeftovers(const std::string& destination, const std::string& storeName = kReplacedFiles,
                                const std::atomic<bool>* stop = nullptr);

private:
    struct Store {
        std::string parent;  // host path of the folder whose items it keeps
        std::string host;
        dev_t device = 0;
        std::unordered_set<std::string> folders;  // made below it, relative
    };
    struct Item {
        std::string original;
        std::string kept;
        size_t parentLength;  // of its folder's parent, the start of original
    };
    // Where the item at hostPath goes ("" with errno), and the length of its folder's
    // parent in hostPath; m_mutex held.
    std::string KeptPath(const std::string& hostPath, dev_t device, size_t& parentLength);
    Store* StoreFor(const std::string& parent, dev_t device);  // m_mutex held
    Store* Home();                                              // m_mutex held; made once
    // A new folder of the run's in parent, named in the run's record and (but for the home)
    // in the home before it is made.
    bool NewStoreFolder(const std::string& parent, bool home, std::string& host);
    bool MakeStore(const std::string& parent, Store& store);  // with its mark
    // In the home, of a host path (its simulated path noted), or of a text; m_mutex held.
    bool Note(const char* kind, const std::string& host, bool path = true);
    std::string NoteName(unsigned note) const;
    void ResolveDestination();                                  // m_mutex held
    void MakeDestination();                                     // m_mutex held
    void RemoveMadeDestination();                               // m_mutex held
    template <typename Each>
    bool ForEachItem(Each each);  // then the run's folders go
    void CloseStores();

    const std::string m_storeName;
    std::mutex m_mutex;
    std::condition_variable m_keptChanged;
    std::string m_destination;      // simulated
    std::string m_destinationHost;  // found at the first keep or note
    bool m_destinationResolved = false;
    std::vector<Store> m_stores;  // the home first, once made
    // The destination's folders the run made (simulated), the deepest last.
    std::vector<std::string> m_madeFolders;
    int m_homeFd = -1;     // holds the lock
    unsigned m_notes = 0;  // made in the home
    bool m_committed = false;
    int m_finishedNote = -1;  // its number once made
    std::vector<Item> m_items;
    // Paths the run writes, as the volume compares them: true once what stood there is
    // kept (or nothing did), false while it is being kept.
    std::unordered_map<std::string, bool> m_claimed;
    std::unordered_set<std::string> m_notedScratch;
    bool m_taggedNote = false;  // the run's scratch tag is noted in its home
};
