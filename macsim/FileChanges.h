// Every change a program makes to the file system goes through macsim: its path calls
// (Posix.h), its File Manager, the mount table, and the host calls below, which the
// framework and the installer use where they already hold a host path. Each counts as one
// change just before it is made, so that a test can end a program at any moment of its work:
//
//   MACSIM_KILL_AT_CHANGE=N   the process ends as SIGKILL ends it, just before its Nth
//                             change (1 is the first), whichever thread makes it;
//   MACSIM_CHANGE_COUNT=FILE  as the process exits, the number of changes it made is
//                             written to FILE (a host path), in decimal.
//
// Both are read once, as the first change is counted, and taken out of the environment so
// that the programs a run starts do not inherit them. A change is any call that makes,
// removes, renames or links a name, or changes a file's bytes, length or mode: writes count
// one each, as the room of a volume moves with them.
#pragma once

#include <cstddef>
#include <fcntl.h>
#include <sys/types.h>

namespace macsim {

// Counts one change; ends the process here when it is the one a test asked for.
void BeforeChange();
// The changes this process made so far.
unsigned long ChangesMade();

// The host's calls, each counted as a change (open only when it may make or cut a file).
namespace host {
int open(const char* path, int flags, mode_t mode = 0);
int openat(int dirFd, const char* path, int flags, mode_t mode = 0);
int mkdir(const char* path, mode_t mode);
int mkdirat(int dirFd, const char* path, mode_t mode);
int rmdir(const char* path);
int unlink(const char* path);
int unlinkat(int dirFd, const char* path, int flags);
int rename(const char* from, const char* to);
int renameat(int fromFd, const char* from, int toFd, const char* to);
// renameat2(2): RENAME_NOREPLACE, RENAME_EXCHANGE.
int renameat2(int fromFd, const char* from, int toFd, const char* to, unsigned flags);
int symlink(const char* text, const char* path);
int symlinkat(const char* text, int dirFd, const char* path);
int link(const char* from, const char* to);
int linkat(int fromFd, const char* from, int toFd, const char* to, int flags);
char* mkdtemp(char* pathTemplate);
int mkostemp(char* pathTemplate, int flags);
ssize_t write(int fd, const void* data, size_t n);
ssize_t pwrite(int fd, const void* data, size_t n, off_t offset);
int ftruncate(int fd, off_t length);
int truncate(const char* path, off_t length);
int fchmod(int fd, mode_t mode);
int chmod(const char* path, mode_t mode);
}  // namespace host

}  // namespace macsim
