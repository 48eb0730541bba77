#include "WordSumAhead.h"

#include "ExtractPool.h"
#include "Posix.h"
#include "WordSum.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <mutex>
#include <system_error>
#include <thread>

namespace {

struct Ahead {
    std::mutex lock;  // guards everything below but the worker's own fields while it runs
    std::thread worker;
    struct stat identity {};
    timespec started{};  // the coarse clock when the sum began
    int64_t size = -1;
    uint32_t sum = 0;
    bool read = false;

    // Joined before the process's other objects go: a sum must not outlive them.
    ~Ahead()
    {
        if (worker.joinable())
            worker.join();
    }
};

Ahead& State()
{
    static Ahead ahead;
    return ahead;
}

bool Before(const timespec& a, const timespec& b)
{
    return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

bool SameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
           a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

}  // namespace

void StartWordSumAhead(const std::string& macPath)
{
    Ahead& ahead = State();
    std::lock_guard<std::mutex> hold(ahead.lock);
    if (ahead.worker.joinable())
        return;
    // Taken before anything is read: a change made from now on gives the file a change time
    // at or after it, on the same coarse clock the file system stamps with.
    timespec started{};
    clock_gettime(CLOCK_REALTIME_COARSE, &started);
    const int fd = macsim::open(macPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat identity {};
    if (::fstat(fd, &identity) != 0 || !S_ISREG(identity.st_mode) || identity.st_size < 8) {
        ::close(fd);
        return;
    }
    ahead.identity = identity;
    ahead.started = started;
    ahead.size = int64_t(identity.st_size) - 8;
    ahead.sum = 0;
    ahead.read = false;
    try {
        ahead.worker = std::thread([fd, &ahead] {
            ahead.read = SumFileWords(fd, ahead.size, ahead.sum, ExtractPool::Cores());
            ::close(fd);
        });
    } catch (const std::system_error&) {
        ::close(fd);
        ahead.size = -1;
    }
}

bool TakeWordSumAhead(int fd, int64_t size, uint32_t& sum, bool& read)
{
    Ahead& ahead = State();
    std::lock_guard<std::mutex> hold(ahead.lock);
    if (!ahead.worker.joinable())
        return false;
    ahead.worker.join();
    struct stat now {};
    // A file changed in the clock tick the sum began in might have changed after its bytes
    // were read without its times showing it: only a file older than that is trusted.
    const bool same = size == ahead.size && ::fstat(fd, &now) == 0 && SameFile(now, ahead.identity) &&
                      Before(ahead.identity.st_ctim, ahead.started);
    ahead.size = -1;
    if (!same)
        return false;
    sum += ahead.sum;
    read = ahead.read;
    return true;
}
