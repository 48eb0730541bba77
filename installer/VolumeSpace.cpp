/*
 * Fails unless the path stats as a directory and its volume answers statfs; free bytes are then
 * available blocks times block size.
 */
#include "VolumeSpace.h"

#include "MountTable.h"
#include "Posix.h"

#include <sys/stat.h>

bool VolumeFreeBytes(const std::string& folder, double& bytes, double* blockSize)
{
    struct stat st;
    struct macsim::statfs volume;
    if (macsim::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) ||
        macsim::statfs(folder.c_str(), &volume) != 0)
        return false;
    bytes = double(volume.f_bavail) * double(volume.f_bsize);
    if (blockSize)
        *blockSize = double(volume.f_bsize);
    return true;
}
