// The clearing of what a killed run of one kind of keeping left (see KeptFiles.h): the
// folders its record names (ClearRecorded), or, where no record is left, each folder of the
// run's exact name form in a destination that holds a home's mark and is no longer locked
// (Run), with the folders its home notes. Each is emptied into the folder whose items it
// kept; the run's scratch files, told by its tag, go from the folders it staged them in. An
// item goes back through real folders only. Until the run passed its point of no cancel,
// each item is the earlier install's and goes back over whatever stands at its name, and a
// companion whose item is not beside it goes back to its item; after it, an item goes back
// only where nothing of its name stands, and is removed where something does or where its
// folder is no longer a real one (the finished install replaced it). An item that cannot go
// back for any other cause stays, marked, for the next sweep. The items are cleared over
// the cores, and a stop is served between any two: what is left is still a run's folder
// with its mark and notes, which the next sweep clears.
#pragma once

#include <atomic>
#include <string>
#include <vector>

class KeptSweep {
public:
    // stop: the flag that cuts the sweep short (null: the run's stop flag).
    KeptSweep(std::string storeName, const std::atomic<bool>* stop);

    // Clears the leftovers in the destination (a simulated path); false when stopped.
    bool Run(const std::string& destination);
    // Clears the folders a killed run's record names: its home (a simulated path, empty when
    // it made none) and the notes its home would hold. False when stopped; left says whether
    // something could not go back, and stays for the next sweep: so too, until the run was
    // finished, a folder of the run's whose own folder is away, until it is back (a finished
    // run's items are no install's, and go with its marked folder wherever that is found).
    bool ClearRecorded(const std::string& home, const std::vector<std::string>& notes, bool finished, bool& left);
    // Removes the scratch files of the run whose notes are given (its tag and the folders
    // it staged them in), which hold room the rest of its clearing may need; false when
    // stopped.
    bool ClearScratch(const std::vector<std::string>& notes);
    // Whether a run's folder (a host path) holds anything but its mark and notes: such a
    // folder keeps them, so that what it holds is cleared by the next sweep.
    static bool HoldsItems(const std::string& folder, const std::string& storeName);

    // A folder a run noted (a simulated path, as it resolved it), as a host path: "" when it is
    // no longer that real folder (gone, or reached through a link since).
    static std::string NotedFolder(const std::string& mac);

    // A kept item's way: back to a place, or removed.
    struct Job {
        std::string from;
        std::string to;     // where it goes back; empty: it is removed
        std::string other;  // the item at its name in other letters, which it replaces
        bool over = false;  // it replaces what stands at its name, else it goes back where nothing does
    };

private:
    bool Stopped() const;
    std::string MarkName() const;
    // Whether a host folder holds a run's mark; its notes into notes when given.
    bool HasMark(const std::string& folder, std::vector<std::string>* notes) const;
    // Clears a killed run's home in parent, and what its notes name; false when stopped.
    // m_left tells whether anything stays.
    bool ClearRun(const std::string& home, const std::string& parent, const std::vector<std::string>& notes);
    // Whether the folder a noted folder of the run's was made in is no longer that folder
    // (moved away, or a link at its name): what the run kept there waits for it to be back.
    // A noted folder missing from its folder where that stands was never made, or is gone.
    static bool IsAway(const std::string& mac);
    // The items below a run's folder (or a folder of it), bound for target; safe: target is
    // a real folder, reached through no link from the run's folder's parent.
    void Collect(const std::string& folder, const std::string& target, bool safe, bool top);
    void CollectScratch(const std::string& folder, const std::string& tag);
    bool RunJobs();
    bool RemoveStore(const std::string& store);  // false when it stays

    const std::string m_storeName;
    const std::atomic<bool>* m_stop;
    bool m_finished = false;  // the run being cleared passed its point of no cancel
    bool m_left = false;      // something of it stays for the next sweep
    std::vector<Job> m_jobs;
    std::vector<std::string> m_folders;  // below the run's folders, the deepest first
};
