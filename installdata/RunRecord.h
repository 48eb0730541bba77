// The record of an install, kept from its first change to its last, where a restart does not
// remove it (a folder of its own in the machine's preferences): what the run changes and
// where, and how far it got. One run at a time holds the machine's install lock and writes
// one; the next run to take the lock sets a killed run right from its record before it does
// anything else (RunRecovery), so that what a killed run had done is read from one place,
// in the order it was done, never guessed from folders by their names.
//
// The record is a folder of lines, each a link named by its number whose text is the line:
// each is made whole by one call, so a kill leaves every line made before it and none cut
// short; and a link's text holds none of the room a volume counts, so the record never
// fails an install for room. A record goes by being renamed out of the records' names first,
// so that no kill leaves part of one. A line is a kind and its fields, separated by spaces;
// a field's '%', space, tab, CR and LF are written as %XX. Its lines, in the order the run
// makes them:
//   run <tag>                    the run's scratch tag (KeptNames.h: RunTag)
//   destination <mac path>
//   home <store name> <mac path> the run's folder in the destination, named before it is made
//   store <store name> <mac path> another folder of the run's (beside items elsewhere), likewise
//   scratch <mac path>           a folder the run stages scratch files in
//   log-new <mac path>           the run puts an uninstall log where none stood
//   registry <base>              the registry file the keys go to ("-": the machine's own)
//   key <root> <path>            a key the run's keys make, before they are written
//   value <root> <existed> <name> <before> <after> <path>
//                                a value they set, with what it held before
//   state finished               the point of no cancel: the new install stands whole
//   state undoing                the run's undo has begun
//   done keys|logs               added by the install that set the keys, or the run's log,
//                                right while the rest could not be yet
// Until "state finished", a kill gives the earlier install back whole: files, Finder
// information, uninstall log and keys. After it, what the run kept aside goes.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

class RunRecord {
public:
    enum class State { kCopying, kFinished, kUndoing };

    // A value or key the run's registry keys change, with its earlier state: what an undo, or
    // the next install after a kill, puts back where the key still holds what the run wrote.
    struct KeyChange {
        int64_t root = 0;
        std::string path{};  // below the root
        std::string name{};  // empty: a key the run made
        bool existed = false;
        std::string before{}, after{};
    };

    // What a record read back says.
    struct Read {
        std::string file;  // host path of the record
        std::string tag, destination;
        State state = State::kCopying;
        // Each folder of the run's by its store name: its home, and the notes its home
        // would hold ("store <mac>", "scratch <mac>", "tag <tag>").
        struct Folders {
            std::string storeName, home;
            std::vector<std::string> notes;
        };
        std::vector<Folders> folders;
        std::vector<std::string> newLogs;
        bool hasRegistry = false;
        std::string registryBase;  // UTF-8; empty: the machine's own
        std::vector<KeyChange> keys;
        bool keysDone = false, logsDone = false;
        Folders& FoldersOf(const std::string& storeName);
    };

    // The record of this process's run: every writer of the run adds to it, from any thread.
    static RunRecord& Current();

    // The folder of the records, a host path (made when asked); empty when there is none.
    static std::string Folder(bool make = false);
    // The records of runs that did not end, oldest first (host paths). The remains of
    // records a kill left half removed go first.
    static std::vector<std::string> Left();
    // Reads a record; false when it cannot be read.
    static bool Load(const std::string& file, Read& read);
    // Removes a record once what it says is set right.
    static bool Remove(const std::string& file);
    // Adds "done <what>" to a left record: that part is set right, and is not done again
    // over what later installs write.
    static bool MarkDone(const std::string& file, const char* what);

    // Starts the record of a run into destination (a simulated path). False, with errno, when
    // it could not be made: the run must change nothing.
    bool Begin(const std::string& destination);
    // Whether a run is being recorded.
    bool Active();
    // Adds a line; true when no run is recorded. False, with errno, when it could not be
    // written: what it was to record must not be done.
    bool Add(const std::vector<std::string>& fields);
    bool SetState(State state);
    // The run is over and nothing of it is left to set right: its record goes. keep: it stays
    // for the next install.
    void End(bool keep = false);

    static std::string Escaped(const std::string& field);
    static std::string Unescaped(const std::string& field);

private:
    bool AddLocked(const std::vector<std::string>& fields);  // m_mutex held

    std::mutex m_mutex;
    int m_fd = -1;  // the record's folder
    unsigned m_lines = 0;
    std::string m_file;  // host path
};
