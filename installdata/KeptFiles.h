// What an install replaced, kept aside until the install ends. An item about to be replaced
// is renamed, with its companion, into a folder of the run's on the same volume (in the
// destination for the items below it, else beside the item), at the same place below that
// folder as it stood below its own: keeping costs neither a copy nor room, and giving it
// back needs no room. The undo puts every item back; a finished install removes them.
//
// The run holds a lock on each such folder for as long as it lives, so a later install
// tells the folder of a run that was killed from one in use. A killed run's folders are
// emptied by the next install over the destination: each item goes back where its name
// is free, the rest are removed. Each kind of keeping names its folders its own way, so
// that it clears the leftovers of its kind only, at the moment it chooses.
#pragma once

#include <mutex>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

class KeptFiles {
public:
    // The files an install replaces.
    static constexpr char kReplacedFiles[] = ".wynkept-";
    // storeName: what the run's folders are named, before six random characters.
    explicit KeptFiles(std::string storeName = kReplacedFiles) : m_storeName(std::move(storeName)) {}
    KeptFiles(const KeptFiles&) = delete;
    KeptFiles& operator=(const KeptFiles&) = delete;
    // A run that neither put back nor removed its items leaves them to the next install.
    ~KeptFiles();

    // Starts a run into the destination (a simulated path), emptying the folders of killed
    // runs of its kind found there.
    void Begin(const std::string& destination);
    // True the first time the run writes a path (simulated, UTF-8, compared as the volume
    // compares names): an item there then is from before the run and is to be kept. The
    // later writes of a path replace the run's own file.
    bool Claim(const std::string& macPath);
    // Moves the item at a host path aside (a folder stays where it is). Any thread; an
    // errno value, 0 on success or when nothing is there.
    int Keep(const std::string& hostPath);
    // Puts every kept item back at its name, over what the run left there, then removes
    // the run's folders. False when an item could not go back.
    bool PutBack();
    // Removes the kept items and the run's folders. False when some could not be removed.
    bool Drop();
    // True when nothing is kept.
    bool Empty();
    // Empties and removes the folders of killed runs in a destination (a simulated path),
    // so that their items neither stay nor hold room the install is asked to find.
    static void RemoveLeftovers(const std::string& destination, const std::string& storeName = kReplacedFiles);

private:
    struct Store {
        std::string parent;  // host path of the folder whose items it keeps
        std::string host;
        int fd = -1;  // holds the lock
        std::unordered_set<std::string> folders;  // made below it, relative
    };
    struct Item {
        std::string original;
        std::string kept;
    };
    std::string KeptPath(const std::string& hostPath);  // m_mutex held; "" with errno
    Store* StoreFor(const std::string& parent);          // m_mutex held
    static void RemoveLeftoversIn(const std::string& hostFolder, const std::string& storeName);
    template <typename Each>
    bool ForEachItem(Each each);  // then the run's folders go
    void CloseStores();

    const std::string m_storeName;
    std::mutex m_mutex;
    std::string m_destination;      // simulated
    std::string m_destinationHost;  // found at the first keep
    std::vector<Store> m_stores;
    std::vector<Item> m_items;
    std::unordered_set<std::string> m_claimed;
};
