/*
 * Takes the folder lock by retrying a non-blocking flock on its own open of the folder, sleeping
 * between tries, and drops it by closing that descriptor.
 */
#include "FolderLock.h"

#include "Posix.h"
#include "RunWatch.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

bool FolderLock::Take(const std::string& folder, int waitMs, Stops stops)
{
    // Any lock already held is dropped first, so a second Take never keeps an earlier descriptor
    // open.
    Release();
    const int fd = macsim::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    using Clock = std::chrono::steady_clock;
    const Clock::time_point giveUp = Clock::now() + std::chrono::milliseconds(std::max(waitMs, 0));
    // Pauses double from 1 ms and stop growing at 50 ms: 1, 2, 4, 8, 16, 32, 50, 50 and so on.
    for (auto pause = std::chrono::milliseconds(1);; pause = std::min(pause * 2, std::chrono::milliseconds(50))) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            fd_ = fd;
            return true;
        }
        const bool busy = errno == EWOULDBLOCK || errno == EINTR;
        const bool stopped = busy && stops == kYieldToStop && macsim::RunWatch::StopFlag()->load();
        if (!busy || stopped || Clock::now() >= giveUp) {
            // The cause is chosen before close, because close may change errno.
            const int cause = stopped ? ECANCELED : busy ? EWOULDBLOCK : errno;
            ::close(fd);
            errno = cause;
            return false;
        }
        std::this_thread::sleep_for(pause);
    }
}

void FolderLock::Release()
{
    if (fd_ >= 0)
        ::close(fd_);  // lets the lock go
    fd_ = -1;
}
