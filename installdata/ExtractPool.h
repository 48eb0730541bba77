// Writes the files of archive folder blocks: each entry's zlib stream is inflated from the
// part file into its own file, on a few worker threads when the block has enough entries,
// or the entry enough bytes, to pay for them, else on the calling thread. The workers are
// started once and serve every block, and a block may be queued while the files of those
// before it are still being written, so they never wait between folders. The calling
// thread queues the entries in order and keeps every callback: it reports the bytes
// written while it waits. Workers honour pause and cancel too. A failure stops its block
// and the blocks after it (a cancel, every block), dropping the files in progress; a file
// only ever appears whole under its own name.
#pragma once

#include "CopyEngine.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class KeptFiles;

struct ExtractJob {
    int64_t streamStart = 0;  // the entry's zlib stream in the part file
    int64_t streamEnd = 0;
    std::u16string path;     // the file's simulated path
    std::string hostTarget;  // its host path when known (see PendingFile::CommitToHost)
    bool newName = false;    // hostTarget names nothing yet
    KeptFiles* keep = nullptr;  // where what stands at the name goes first: an item from before
                                // the run (a new name is the run's as it is queued)
};

// One folder block's source, destination and the caller's callbacks and flags (the
// latest block's serve all the blocks in progress).
struct ExtractBlock {
    int partFd = -1;          // streams are read by position, so the descriptor is shared
    std::string staging;      // where files are made (see PendingFile::Create)
    std::string stagingHost;  // its host path when known
    uint32_t entries = 0;
    CopyProgressProc progress = nullptr;
    const std::atomic<bool>* cancel = nullptr;
    const std::atomic<bool>* pause = nullptr;
};

class ExtractPool {
public:
    ExtractPool();
    ~ExtractPool();
    ExtractPool(const ExtractPool&) = delete;
    ExtractPool& operator=(const ExtractPool&) = delete;

    // The threads worth running: the cores this process may use, up to eight, within the
    // thread limit.
    static unsigned Cores();
    // Caps the threads that write files and sum an archive's words (0: the cores, up to
    // eight; 1: the calling thread alone), for measuring at a given thread count.
    static void SetThreadLimit(unsigned threads);

    // Starts a block, the ones before it still in progress or not; its number (from 0,
    // counted since Forget) names it below.
    size_t Begin(ExtractBlock block);
    // Queues the next entry of the latest block (or writes it at once on the calling
    // thread), waiting for room. False once that block stops: a file failed, or cancel.
    // Sleeping workers are woken together, once there are a few entries for each of them.
    bool Add(ExtractJob job);
    // Wakes sleeping workers for whatever is queued: the caller's last call after a run of
    // Add, as the entries it left may be fewer than the workers asleep.
    void Release();
    // Waits until every queued entry of every block is written or dropped.
    void Wait();
    // Drops what is queued or in progress of the latest block (the caller found it damaged).
    void Stop();
    // Drops the work of every block.
    void StopAll();
    // Waits for the work left, reporting the last bytes. Called before reading the results.
    void Finish();
    // Drops the results of the blocks (all finished); numbering starts again.
    void Forget();
    // Gives the progress callback the bytes written since it last had them. The calling
    // thread's only; done while it waits, and by the caller once a block is queued, as the
    // queue may never fill while folder after folder is queued.
    void ReportProgress();

    bool Failed(size_t block) const;
    // The failure was a file the volume had no room for.
    bool NoRoom(size_t block) const;
    // Queue positions (from 0) of the block's files written whole, ascending.
    std::vector<size_t> Written(size_t block) const;

private:
    struct Buffers;
    struct Block {
        ExtractBlock source;
        CopyFlags flags{nullptr, nullptr};
        int stagingFd = -1;  // files are made and named through it when open
        size_t number = 0;
        std::atomic<bool> stop{false};
        std::atomic<bool> failed{false};
        std::atomic<bool> noRoom{false};
        size_t next = 0;              // the calling thread's only
        std::vector<size_t> written;  // guarded by m_mutex
    };
    struct Queued {
        ExtractJob job;
        size_t index;
        Block* block;
    };
    void Work();
    bool OnCaller(const ExtractJob& job);  // starts the workers when they are first needed
    // 1 written whole, 0 dropped (stop or cancel), -1 failed; then Record, m_mutex held.
    int Run(const Queued& item, Buffers& buffers, bool onCaller);
    void Record(const Queued& item, int outcome);
    void WakeIdle();  // m_mutex held
    int Inflate(const ExtractJob& job, Block& block, Buffers& buffers, bool onCaller);
    static bool ReadAt(int fd, int64_t offset, unsigned char* buffer, size_t n);
    void Produced(size_t n, bool onCaller);
    bool Stopping(const Block& block) const;
    // Stops the blocks from first on and drops their queued entries; m_mutex held.
    void StopFrom(size_t first);
    size_t Room() const;  // entries queued at most
    // Waits on m_changed until done() holds, reporting progress every few milliseconds.
    template <typename Done>
    void WaitUntil(std::unique_lock<std::mutex>& lock, Done done);

    CopyProgressProc m_progress = nullptr;  // the calling thread's, as the latest block's
    std::unique_ptr<Buffers> m_inline;  // the calling thread's
    std::vector<std::thread> m_threads;
    bool m_started = false;  // the workers, once

    mutable std::mutex m_mutex;  // guards the members below it, up to the atomics
    std::condition_variable m_wake;     // work queued, or closing
    std::condition_variable m_changed;  // room in the queue, all done, or a failure
    std::deque<Block> m_blocks;  // added at the back only, so their addresses hold
    std::deque<Queued> m_queue;
    size_t m_active = 0;
    size_t m_idle = 0;  // workers waiting on m_wake
    bool m_closing = false;

    int64_t m_reported = 0;  // the calling thread's only
    std::atomic<int64_t> m_produced{0};
};
