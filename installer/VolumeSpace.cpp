#include "VolumeSpace.h"

#include "Posix.h"

#include <sys/stat.h>

bool VolumeFreeBytes(const std::string& folder, double& bytes)
{
    struct stat st;
    struct statvfs volume;
    if (macsim::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) ||
        macsim::statvfs(folder.c_str(), &volume) != 0)
        return false;
    bytes = double(volume.f_bavail) * double(volume.f_frsize);
    return true;
}
