// The C library's path calls on the simulated Mac. The framework calls these instead of
// the C library whenever it hands over a path, so every path is a simulated one, mapped
// under MACSIM_ROOT: names are found without regard to ASCII case when not found exactly,
// symbolic links are followed inside the simulated volume only, and "..", absolute link
// targets or a relative path ("/" is the working folder) never reach outside the root.
// Results and errno are those of the C library; paths over 1024 bytes fail ENAMETOOLONG.
// A name starting as macsim's hidden companions do (FileSidecar.h) is none of a program's:
// a call that would make, open, change or remove one fails EINVAL and changes nothing; a
// lookup (stat, access, opendir...) fails ENOENT.
//
// Files created here get the mode asked for (0644 by default, folders 0755) under the
// umask; opening never changes the mode of an existing file.
#pragma once

#include <cstdio>
#include <dirent.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/types.h>

namespace macsim {

int open(const char* path, int flags, mode_t mode = 0644);
// A stream opened to write hands its bytes to macsim::write (it has no descriptor of its
// own for fileno).
FILE* fopen(const char* path, const char* mode);
int stat(const char* path, struct stat* st);
int lstat(const char* path, struct stat* st);
int access(const char* path, int mode);
int mkdir(const char* path, mode_t mode = 0755);
int rmdir(const char* path);
int unlink(const char* path);
// write(2) and pwrite(2) to a descriptor opened on the simulated Mac, honouring the room
// of a volume given a capacity (MountTable.h): ENOSPC once it is used up. unlink, rename
// over a file, truncate and open with O_TRUNC give such a volume back what they free. A
// file written after its name went (removed or replaced while open) holds what it grew by
// since until close gives it back with its last descriptor: descriptors written through
// these are closed through it.
ssize_t write(int fd, const void* data, size_t n);
ssize_t pwrite(int fd, const void* data, size_t n, off_t offset);
int close(int fd);
int rename(const char* from, const char* to);
int chmod(const char* path, mode_t mode);
int truncate(const char* path, off_t length);
int statvfs(const char* path, struct statvfs* info);
DIR* opendir(const char* path);
// readdir that never shows the hidden companions of items.
struct dirent* readdir(DIR* dir);
int closedir(DIR* dir);
// Create a new file (0600) or folder (0700) whose name ends in six 'X' replaced by random
// characters, never reusing an existing name or following a link; the template is filled
// in. mkstemp answers an open descriptor, mkdtemp the template, or -1 / null with errno.
int mkstemp(char* pathTemplate);
char* mkdtemp(char* pathTemplate);

// The process's umask, read once at first use without changing it (setting it to read it
// back would race with other threads creating files). For giving a file made by mkstemp
// the ordinary mode: fchmod(fd, 0644 & ~ProcessUmask()).
mode_t ProcessUmask();

}  // namespace macsim
