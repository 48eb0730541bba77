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
// a field's '%', space, tab, CR and LF are written as %25, %20, %09, %0D and %0A, and an
// empty field as "%". A line longer than one link holds is written as links of its parts,
// each "+" and kPartLength bytes of it, then "=" and the rest: a kill between them leaves
// parts that no line ends, which the reader drops (what the line was to record was not done
// yet). Its lines, in the order the run makes them:
//   run <tag>                    the run's scratch tag (KeptNames.h: RunTag)
//   destination <mac path>       as the user typed it ("%": none, for a run of keys only)
//   home <store name> <mac path> the run's folder in the destination, named before it is made
//   store <store name> <mac path> another folder of the run's (beside items elsewhere), likewise
//   scratch <mac path>           a folder the run stages scratch files in
//   log-new <mac path>           the run puts an uninstall log where none stood (its path
//                                through no link, as the volume spells it)
//   registry <base>              the registry file the keys go to (BaseField: "-" for the
//                                machine's own, "./-" for a file of the product's named "-")
//   key <root> <path>            a key the run's keys make, before they are written
//   value <root> <existed> <name> <before> <after> <path>
//                                a value they set, with what it held before
//   state finished               the point of no cancel: the new install stands whole (or
//                                added by a later run that finished over the destination)
//   state undoing                the run's undo has begun
//   done keys|logs               added by the install that set the keys, or the run's log,
//                                right while the rest could not be yet
// Until "state finished", a kill gives the earlier install back whole: files, Finder
// information, uninstall log and keys. After it, what the run kept aside goes. A record is
// read only as it is written here, or as an earlier installer wrote it (a "registry" line's
// empty field for the machine's own file, a log's path with runs of slashes): a line of
// another form, a field that decodes to other text, a path of the run's folders that is not
// a plain absolute one, a folder of another name form, anything but a real folder at a
// record's name, makes the whole record one that cannot be used.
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

    // The folder of the records, a host path (made when asked); empty, with errno, when there
    // is none (ENOTDIR: something else stands at its name).
    static std::string Folder(bool make = false);
    // An item at a record's name that is not one: its host path and why.
    struct Refused {
        std::string file, why;
    };
    // The records of runs that did not end, oldest first (host paths): real folders at a
    // record's name, never reached through a link. The remains of records a kill left half
    // removed go first; anything else at a record's name is refused, untouched.
    static std::vector<std::string> Left(std::vector<Refused>* refused = nullptr);
    // Reads a record as it is written; false, with why when given, when it does not read so.
    static bool Load(const std::string& file, Read& read, std::string* why = nullptr);
    // Renames an item at a record's name that cannot be used out of the records' names, so
    // that no install reads it again, and leaves it for the user. Its new host path, or empty
    // when it could not be renamed.
    static std::string SetAside(const std::string& file);
    // Adds a line to a left record.
    static bool Append(const std::string& file, const std::vector<std::string>& fields);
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
    // The host path of the record being written; empty when none is.
    std::string File();
    // Adds a line; true when no run is recorded. False, with errno, when it could not be
    // written: what it was to record must not be done.
    bool Add(const std::vector<std::string>& fields);
    bool SetState(State state);
    // The run is over and nothing of it is left to set right: its record goes. keep: it stays
    // for the next install.
    void End(bool keep = false);

    // The field of a "registry" line for a registry file's base name (empty: the machine's
    // own), which Load reads back as that name.
    static std::string BaseField(const std::string& base);

    // A record's line of fields, and back: false when text is not a line as Line writes it.
    static std::string Line(const std::vector<std::string>& fields);
    static bool FieldsOf(const std::string& text, std::vector<std::string>& fields);

    // The bytes of a line that one link of a long line holds.
    static constexpr size_t kPartLength = 3072;

private:
    bool AddLocked(const std::vector<std::string>& fields);  // m_mutex held
    // Adds a line's links to the record open at fd, whose last line is lines.
    static bool AddTo(int fd, unsigned& lines, const std::string& line);

    std::mutex m_mutex;
    int m_fd = -1;  // the record's folder
    unsigned m_lines = 0;
    std::string m_file;  // host path
};
