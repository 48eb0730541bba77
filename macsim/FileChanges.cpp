/*
 * Counts every file-system change made through the host wrappers, and for tests either kills the
 * process just before a chosen change or writes the total to a file at exit. Each wrapper calls
 * BeforeChange first and then makes the real system call, so calls that go on to fail are counted
 * too. The settings are read lazily, once, on the first change. The counter is atomic, so changes
 * made on any thread share one sequence.
 */
#include "FileChanges.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <stdlib.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace macsim {

namespace {

std::atomic<unsigned long> g_changes{0};
// g_killAt and g_countFile are written only inside the one-time settings read. An empty
// g_countFile means no count file is written.
unsigned long g_killAt = 0;  // 0: never
std::string g_countFile;

void WriteCount()
{
    if (g_countFile.empty())
        return;
    // If the file cannot be opened, the count is dropped without any error.
    if (FILE* file = std::fopen(g_countFile.c_str(), "w")) {
        std::fprintf(file, "%lu\n", g_changes.load());
        std::fclose(file);
    }
}

void ReadSettings()
{
    if (const char* at = std::getenv("MACSIM_KILL_AT_CHANGE")) {
        char* end = nullptr;
        const unsigned long n = std::strtoul(at, &end, 10);
        // Only a string that is entirely decimal is accepted, so "12x" leaves kill-at-change off.
        // The variable is removed from the environment even when its value is invalid.
        if (end != at && *end == 0)
            g_killAt = n;
        ::unsetenv("MACSIM_KILL_AT_CHANGE");
    }
    if (const char* file = std::getenv("MACSIM_CHANGE_COUNT")) {
        g_countFile = file;
        ::unsetenv("MACSIM_CHANGE_COUNT");
    }
}

// Registered before main, so it runs after every exit handler registered since: the changes
// those make (a process taking itself off a root's count) are in the figure.
const bool g_writesAtExit = (std::atexit(WriteCount), true);

}  // namespace

void BeforeChange()
{
    static std::once_flag read;
    // The settings must be loaded before g_killAt is compared below. call_once makes every thread
    // wait until that first read has finished.
    std::call_once(read, ReadSettings);
    // Adding 1 turns the previous total into this change's 1-based number. With a kill-at value of
    // 3, the third change ends the process before its system call runs.
    const unsigned long n = g_changes.fetch_add(1, std::memory_order_relaxed) + 1;
    if (g_killAt != 0 && n == g_killAt) {
        // Nothing of the process's own runs after this: as a kill from outside.
        ::kill(::getpid(), SIGKILL);
        for (;;)
            ::pause();
    }
}

unsigned long ChangesMade() { return g_changes.load(std::memory_order_relaxed); }

namespace host {

namespace {
// O_TMPFILE includes O_DIRECTORY bits, so the whole mask must match. Otherwise a plain O_DIRECTORY
// open would be counted as a change.
bool MayChange(int flags) { return (flags & (O_CREAT | O_TRUNC)) != 0 || (flags & O_TMPFILE) == O_TMPFILE; }
}  // namespace

int open(const char* path, int flags, mode_t mode)
{
    if (MayChange(flags))
        BeforeChange();
    return ::open(path, flags, mode);
}

int openat(int dirFd, const char* path, int flags, mode_t mode)
{
    if (MayChange(flags))
        BeforeChange();
    return ::openat(dirFd, path, flags, mode);
}

// The comma operator counts the change first and then returns the system call's own result and
// errno.
int mkdir(const char* path, mode_t mode) { return BeforeChange(), ::mkdir(path, mode); }
int mkdirat(int dirFd, const char* path, mode_t mode) { return BeforeChange(), ::mkdirat(dirFd, path, mode); }
int rmdir(const char* path) { return BeforeChange(), ::rmdir(path); }
int unlink(const char* path) { return BeforeChange(), ::unlink(path); }
int unlinkat(int dirFd, const char* path, int flags) { return BeforeChange(), ::unlinkat(dirFd, path, flags); }
int rename(const char* from, const char* to) { return BeforeChange(), ::rename(from, to); }
int renameat(int fromFd, const char* from, int toFd, const char* to)
{
    return BeforeChange(), ::renameat(fromFd, from, toFd, to);
}
int renameat2(int fromFd, const char* from, int toFd, const char* to, unsigned flags)
{
    return BeforeChange(), ::renameat2(fromFd, from, toFd, to, flags);
}
int symlink(const char* text, const char* path) { return BeforeChange(), ::symlink(text, path); }
int symlinkat(const char* text, int dirFd, const char* path) { return BeforeChange(), ::symlinkat(text, dirFd, path); }
int link(const char* from, const char* to) { return BeforeChange(), ::link(from, to); }
int linkat(int fromFd, const char* from, int toFd, const char* to, int flags)
{
    return BeforeChange(), ::linkat(fromFd, from, toFd, to, flags);
}
char* mkdtemp(char* pathTemplate) { return BeforeChange(), ::mkdtemp(pathTemplate); }
int mkostemp(char* pathTemplate, int flags) { return BeforeChange(), ::mkostemp(pathTemplate, flags); }
ssize_t write(int fd, const void* data, size_t n) { return BeforeChange(), ::write(fd, data, n); }
ssize_t pwrite(int fd, const void* data, size_t n, off_t offset) { return BeforeChange(), ::pwrite(fd, data, n, offset); }
int ftruncate(int fd, off_t length) { return BeforeChange(), ::ftruncate(fd, length); }
int truncate(const char* path, off_t length) { return BeforeChange(), ::truncate(path, length); }
int fchmod(int fd, mode_t mode) { return BeforeChange(), ::fchmod(fd, mode); }
int chmod(const char* path, mode_t mode) { return BeforeChange(), ::chmod(path, mode); }

}  // namespace host

}  // namespace macsim
