#include "ExtractPool.h"

#include "PendingFile.h"

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <sched.h>
#include <system_error>
#include <unistd.h>

namespace {

constexpr size_t kBufferSize = 262144;
constexpr uint32_t kMinEntriesForWorkers = 8;
constexpr int64_t kMinStreamForWorkers = 1 << 20;
constexpr unsigned kMaxWorkers = 8;
// Enough queued that workers rarely run dry and sleep (each wake costs the queueing thread a
// system call), while what waits stays small: a queued entry is a few offsets and a path.
constexpr size_t kQueuedPerWorker = 64;
// Sleeping workers are woken together once there are this many entries for each: every wake
// costs the queueing thread, which keeps them all fed, a good part of a file's own work.
constexpr size_t kEntriesPerWake = 8;
constexpr auto kReportInterval = std::chrono::milliseconds(20);
std::atomic<unsigned> gThreadLimit{0};

// The cores this process may run on: workers beyond them only take turns.
unsigned UsableCores()
{
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        return unsigned(CPU_COUNT(&set));
    return std::thread::hardware_concurrency();
}

}  // namespace

// One thread's buffers and inflate state, reused from file to file.
struct ExtractPool::Buffers {
    std::unique_ptr<unsigned char[]> in{new unsigned char[kBufferSize]};
    std::unique_ptr<unsigned char[]> out{new unsigned char[kBufferSize]};
    z_stream z{};
    bool ready = inflateInit(&z) == Z_OK;
    ~Buffers()
    {
        if (ready)
            inflateEnd(&z);
    }
};

ExtractPool::ExtractPool() = default;

ExtractPool::~ExtractPool()
{
    StopAll();
    Wait();
    Forget();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_closing = true;
    }
    m_wake.notify_all();
    for (std::thread& thread : m_threads)
        thread.join();
}

void ExtractPool::SetThreadLimit(unsigned threads) { gThreadLimit = threads; }

unsigned ExtractPool::Cores()
{
    unsigned cores = std::max(1u, std::min(UsableCores(), kMaxWorkers));
    if (gThreadLimit > 0)
        cores = std::min(cores, gThreadLimit.load());
    return cores;
}

size_t ExtractPool::Room() const { return m_threads.size() * kQueuedPerWorker; }

bool ExtractPool::Stopping(const Block& block) const { return block.stop || block.flags.Cancelled(); }

size_t ExtractPool::Begin(ExtractBlock source)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_progress = source.progress;
    Block& block = m_blocks.emplace_back();
    block.flags = CopyFlags(source.cancel, source.pause);
    if (!source.stagingHost.empty())
        block.stagingFd = ::open(source.stagingHost.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    block.source = std::move(source);
    block.number = m_blocks.size() - 1;
    // A block after one that failed is not started (see Run).
    for (const Block& before : m_blocks)
        if (before.failed)
            block.stop = true;
    return block.number;
}

// A block of a few entries is written on the calling thread, in order, unless an entry is
// large enough that writing it beside the others pays for the hand-off.
bool ExtractPool::OnCaller(const ExtractJob& job)
{
    if (m_blocks.back().source.entries < kMinEntriesForWorkers &&
        job.streamEnd - job.streamStart < kMinStreamForWorkers)
        return true;
    if (!m_started) {
        m_started = true;
        std::lock_guard<std::mutex> lock(m_mutex);  // the workers read the count
        // A thread the system refuses only leaves fewer workers; with none, the calling
        // thread writes the files itself.
        const unsigned cores = Cores();
        for (unsigned i = 0; cores > 1 && i < cores; ++i) {
            try {
                m_threads.emplace_back(&ExtractPool::Work, this);
            } catch (const std::system_error&) {
                break;
            }
        }
    }
    return m_threads.empty();
}

bool ExtractPool::Add(ExtractJob job)
{
    Block& block = m_blocks.back();
    if (Stopping(block))
        return false;
    Queued item{std::move(job), block.next++, &block};
    if (OnCaller(item.job)) {
        if (!m_inline)
            m_inline.reset(new Buffers);
        const int outcome = Run(item, *m_inline, true);
        std::lock_guard<std::mutex> lock(m_mutex);
        Record(item, outcome);
        return !Stopping(block);
    }
    std::unique_lock<std::mutex> lock(m_mutex);
    // A full queue is refilled once half of it is taken, not entry by entry: each wake of
    // this thread costs a system call on both sides.
    if (m_queue.size() >= Room())
        WaitUntil(lock, [&] { return m_queue.size() <= Room() / 2 || Stopping(block); });
    if (Stopping(block))
        return false;
    m_queue.push_back(std::move(item));
    if (m_idle > 0 && m_queue.size() >= kEntriesPerWake * m_idle) {
        lock.unlock();
        m_wake.notify_all();
    }
    return true;
}

void ExtractPool::Release()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    WakeIdle();
}

void ExtractPool::WakeIdle()
{
    if (m_idle > 0 && !m_queue.empty())
        m_wake.notify_all();
}

void ExtractPool::Wait()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    WaitUntil(lock, [&] { return m_queue.empty() && m_active == 0; });
}

void ExtractPool::StopFrom(size_t first)
{
    for (size_t b = first; b < m_blocks.size(); ++b)
        m_blocks[b].stop = true;
    m_queue.erase(std::remove_if(m_queue.begin(), m_queue.end(),
                                 [&](const Queued& q) { return q.block->stop.load(); }),
                  m_queue.end());
    m_changed.notify_all();
}

void ExtractPool::Stop()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_blocks.empty())
        StopFrom(m_blocks.size() - 1);
}

void ExtractPool::StopAll()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    StopFrom(0);
}

void ExtractPool::Finish()
{
    Wait();
    ReportProgress();
}

void ExtractPool::Forget()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const Block& block : m_blocks)
        if (block.stagingFd >= 0)
            ::close(block.stagingFd);
    m_blocks.clear();
}

bool ExtractPool::Failed(size_t block) const { return m_blocks.at(block).failed; }

bool ExtractPool::NoRoom(size_t block) const { return m_blocks.at(block).noRoom; }

std::vector<size_t> ExtractPool::Written(size_t block) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<size_t> written = m_blocks.at(block).written;
    std::sort(written.begin(), written.end());
    return written;
}

template <typename Done>
void ExtractPool::WaitUntil(std::unique_lock<std::mutex>& lock, Done done)
{
    WakeIdle();
    while (!done()) {
        m_changed.wait_for(lock, kReportInterval);
        lock.unlock();
        ReportProgress();
        lock.lock();
    }
}

// One lock per file: the outcome of the last and the taking of the next.
void ExtractPool::Work()
{
    Buffers buffers;
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        if (m_queue.empty() && !m_closing) {
            ++m_idle;
            m_wake.wait(lock, [&] { return m_closing || !m_queue.empty(); });
            --m_idle;
        }
        if (m_queue.empty())
            return;
        Queued item = std::move(m_queue.front());
        m_queue.pop_front();
        ++m_active;
        if (m_queue.size() == Room() / 2)
            m_changed.notify_all();
        lock.unlock();
        const int outcome = Run(item, buffers, false);
        lock.lock();
        Record(item, outcome);
        --m_active;
        if (m_queue.empty() && m_active == 0)
            m_changed.notify_all();
    }
}

int ExtractPool::Run(const Queued& item, Buffers& buffers, bool onCaller)
{
    return Stopping(*item.block) ? 0 : Inflate(item.job, *item.block, buffers, onCaller);
}

void ExtractPool::Record(const Queued& item, int outcome)
{
    Block& block = *item.block;
    if (outcome > 0) {
        block.written.push_back(item.index);
    } else if (outcome < 0) {
        // The blocks after it would not have been started had it been alone.
        block.failed = true;
        StopFrom(block.number);
    }
}

bool ExtractPool::ReadAt(int fd, int64_t offset, unsigned char* buffer, size_t n)
{
    while (n > 0) {
        ssize_t got = ::pread(fd, buffer, n, off_t(offset));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        buffer += got;
        offset += got;
        n -= size_t(got);
    }
    return true;
}

int ExtractPool::Inflate(const ExtractJob& job, Block& block, Buffers& buffers, bool onCaller)
{
    const ExtractBlock& source = block.source;
    PendingFile output;
    if (source.stagingHost.empty()
            ? !output.Create(job.path.c_str(), source.staging.c_str())
            : !output.CreateInHost(job.path.c_str(), source.staging, source.stagingHost, job.newName,
                                   block.stagingFd))
        return -1;
    if (!buffers.ready || inflateReset(&buffers.z) != Z_OK)
        return -1;
    z_stream& z = buffers.z;
    z.next_in = nullptr;
    z.avail_in = 0;
    int64_t position = job.streamStart;
    int status = Z_OK;
    while (status == Z_OK) {
        if (block.stop || block.flags.WaitWhilePaused())
            return 0;
        if (z.avail_in == 0) {
            size_t n = size_t(std::min<int64_t>(kBufferSize, job.streamEnd - position));
            if (n == 0 || !ReadAt(source.partFd, position, buffers.in.get(), n))
                break;  // the stream ran into its header: truncated
            position += int64_t(n);
            z.next_in = buffers.in.get();
            z.avail_in = uInt(n);
        }
        z.next_out = buffers.out.get();
        z.avail_out = uInt(kBufferSize);
        status = inflate(&z, Z_NO_FLUSH);
        if (status == Z_BUF_ERROR && z.avail_in == 0)
            status = Z_OK;  // no progress without more input
        const size_t produced = kBufferSize - z.avail_out;
        if (produced && !output.Write(buffers.out.get(), produced)) {
            if (errno == ENOSPC)
                block.noRoom = true;
            status = Z_ERRNO;
        }
        else if (produced)
            Produced(produced, onCaller);
    }
    // Bytes left between the stream's end and the entry's header are damage too.
    const bool whole = status == Z_STREAM_END && z.avail_in == 0 && position == job.streamEnd;
    return whole && (!job.keep || job.newName || output.KeepReplaced(*job.keep, job.hostTarget)) &&
                   output.CommitToHost(job.hostTarget)
               ? 1
               : -1;
}

void ExtractPool::Produced(size_t n, bool onCaller)
{
    m_produced += int64_t(n);
    if (onCaller)
        ReportProgress();
}

// The calling thread's only.
void ExtractPool::ReportProgress()
{
    const int64_t produced = m_produced;
    if (produced != m_reported && m_progress)
        m_progress(SInt64(produced - m_reported));
    m_reported = produced;
}
