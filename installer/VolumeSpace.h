// The free space of the volume holding a folder, as the mount table reports it: the one
// place the installer asks it.
#pragma once

#include <string>

// Bytes free to this user on the volume of an existing folder (a simulated path), and,
// when asked, the bytes of the blocks they are counted in; false when the folder cannot be
// measured.
bool VolumeFreeBytes(const std::string& folder, double& bytes, double* blockSize = nullptr);
