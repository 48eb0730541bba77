#include "RunFolders.h"

#include "Posix.h"
#include "WYNFolderOps.h"
#include "WYNString.h"

#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char* const kPrefixes[] = {"WYNSetup", "WYNTempSetup", "WYNCleaner", "WYNScript"};
const size_t kUniqueLength = 6;  // the "XXXXXX" mkdtemp fills in

bool HasRunFolderName(const std::string& name, const char* prefix)
{
    const size_t length = std::strlen(prefix);
    return name.size() == length + kUniqueLength && name.compare(0, length, prefix) == 0;
}

// An open lock on the folder; -1 when it is held by another open of it, or cannot be had.
int LockFolder(const std::string& path, bool inherited)
{
    const int fd = macsim::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | (inherited ? 0 : O_CLOEXEC));
    if (fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

std::string MakeRunFolder(const std::string& temp, const char* prefix, bool inherited)
{
    std::string folder = temp + prefix + "XXXXXX";
    if (temp.empty() || !macsim::mkdtemp(folder.data()))
        return std::string();
    // Held until the process ends: it is what tells a later run this folder is in use.
    LockFolder(folder, inherited);
    return folder;
}

void RemoveAbandonedRunFolders(const std::string& temp)
{
    DIR* dir = temp.empty() ? nullptr : macsim::opendir(temp.c_str());
    if (!dir)
        return;
    while (const dirent* entry = macsim::readdir(dir)) {
        const std::string name = entry->d_name;
        bool ours = false;
        for (const char* prefix : kPrefixes)
            ours = ours || HasRunFolderName(name, prefix);
        struct stat st;
        const std::string path = temp + name;
        if (!ours || macsim::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
            continue;
        const int lock = LockFolder(path, false);
        if (lock < 0)
            continue;
        WYNDestroyDirectory(WYNString(path.c_str()));
        close(lock);
    }
    macsim::closedir(dir);
}

bool IsRunFolder(const std::string& temp, const char* prefix, const std::string& path)
{
    return !temp.empty() && path.size() > temp.size() && path.compare(0, temp.size(), temp) == 0 &&
           HasRunFolderName(path.substr(temp.size()), prefix);
}
