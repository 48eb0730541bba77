// Writes the files of an archive folder block: each entry's zlib stream is inflated from
// the part file into its own file, on a few worker threads when the block has enough
// entries to pay for them, else on the calling thread. The calling thread queues the
// entries in order and keeps every callback: it reports the bytes written while it waits.
// Workers honour pause and cancel too. A failure or a cancel stops the queue and drops
// the files in progress; a file only ever appears whole under its own name.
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

class ExtractPool {
public:
    // Streams are read from partFd (positioned reads, so the descriptor is shared); files
    // are made in staging (see PendingFile::Create), whose host path is stagingHost when
    // known.
    ExtractPool(int partFd, std::string staging, std::string stagingHost, int workers,
                CopyProgressProc progress, const std::atomic<bool>* cancel,
                const std::atomic<bool>* pause);
    ~ExtractPool();
    ExtractPool(const ExtractPool&) = delete;
    ExtractPool& operator=(const ExtractPool&) = delete;

    // The threads worth running: the cores this process may use, up to eight, within the
    // thread limit.
    static unsigned Cores();
    // Worker threads for a block of count entries: none for a few entries or one core.
    static int WorkersFor(uint32_t count);
    // Caps the threads that write files and sum an archive's words (0: the cores, up to
    // eight; 1: the calling thread alone), for measuring at a given thread count.
    static void SetThreadLimit(unsigned threads);

    // Queues the next entry (or writes it at once without workers), waiting for room.
    // False once the extraction stops: a file failed, or cancel.
    bool Add(ExtractJob job);
    // Waits until every queued entry is written or dropped.
    void Wait();
    // Drops what is queued or in progress (the caller found the block damaged).
    void Stop();
    // Waits for the work left, then ends the workers. Called before reading the results.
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
    void Run(const Queued& item, Buffers& buffers);
    // 1 written whole, 0 dropped (stop or cancel), -1 failed.
    int Inflate(const ExtractJob& job, Buffers& buffers);
    bool ReadAt(int64_t offset, unsigned char* buffer, size_t n) const;
    void Produced(size_t n);
    void ReportProgress();
    bool Stopping() const;
    size_t Room() const;  // entries queued at most
    // Waits on m_changed until done() holds, reporting progress every few milliseconds.
    template <typename Done>
    void WaitUntil(std::unique_lock<std::mutex>& lock, Done done);

    const int m_fd;
    const std::string m_staging;
    const std::string m_stagingHost;
    const CopyProgressProc m_progress;
    const CopyFlags m_flags;
    std::unique_ptr<Buffers> m_inline;  // without workers
    std::vector<std::thread> m_threads;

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
