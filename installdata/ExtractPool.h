// Writes the files of archive folder blocks, one block after another: each entry's zlib
// stream is inflated from the part file into its own file, on a few worker threads when the
// block has enough entries, or the entry enough bytes, to pay for them, else on the calling
// thread. The workers are started once and serve every block of an install, so none is
// started or ended between folders. The calling thread queues the entries in order and
// keeps every callback: it reports the bytes written while it waits. Workers honour pause
// and cancel too. A failure or a cancel stops the block's queue and drops the files in
// progress; a file only ever appears whole under its own name.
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

struct ExtractJob {
    int64_t streamStart = 0;  // the entry's zlib stream in the part file
    int64_t streamEnd = 0;
    std::u16string path;     // the file's simulated path
    std::string hostTarget;  // its host path when known (see PendingFile::CommitToHost)
    bool newName = false;    // hostTarget names nothing yet
};

// One folder block's source, destination and the caller's callbacks and flags.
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

    // Starts a block; the one before it must be finished. Clears the results.
    void Begin(ExtractBlock block);
    // Queues the next entry (or writes it at once on the calling thread), waiting for room.
    // False once the extraction stops: a file failed, or cancel.
    bool Add(ExtractJob job);
    // Waits until every queued entry is written or dropped.
    void Wait();
    // Drops what is queued or in progress (the caller found the block damaged).
    void Stop();
    // Waits for the block's work left. Called before reading the results.
    void Finish();

    bool Failed() const { return m_failed; }
    // The failure was a file the volume had no room for.
    bool NoRoom() const { return m_noRoom; }
    // Queue positions (from 0) of the files written whole, ascending.
    std::vector<size_t> Written() const;

private:
    struct Buffers;
    struct Queued {
        ExtractJob job;
        size_t index;
    };
    void Work();
    bool OnCaller(const ExtractJob& job);  // starts the workers when they are first needed
    void Run(const Queued& item, Buffers& buffers, bool onCaller);
    // 1 written whole, 0 dropped (stop or cancel), -1 failed.
    int Inflate(const ExtractJob& job, Buffers& buffers, bool onCaller);
    bool ReadAt(int64_t offset, unsigned char* buffer, size_t n) const;
    void Produced(size_t n, bool onCaller);
    void ReportProgress();
    bool Stopping() const;
    size_t Room() const;  // entries queued at most
    // Waits on m_changed until done() holds, reporting progress every few milliseconds.
    template <typename Done>
    void WaitUntil(std::unique_lock<std::mutex>& lock, Done done);

    // The current block: set by the calling thread while no entry is queued or in progress.
    ExtractBlock m_block;
    CopyFlags m_flags{nullptr, nullptr};
    std::unique_ptr<Buffers> m_inline;  // the calling thread's
    std::vector<std::thread> m_threads;
    bool m_started = false;  // the workers, once

    mutable std::mutex m_mutex;  // guards the members below it, up to the atomics
    std::condition_variable m_wake;     // work queued, or closing
    std::condition_variable m_changed;  // room in the queue, all done, or a failure
    std::deque<Queued> m_queue;
    size_t m_active = 0;
    bool m_closing = false;
    std::vector<size_t> m_written;

    size_t m_next = 0;  // the calling thread's only
    int64_t m_reported = 0;
    std::atomic<int64_t> m_produced{0};
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_failed{false};
    std::atomic<bool> m_noRoom{false};
};
