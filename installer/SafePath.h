// Joining a relative path from the configuration to the folder it is meant for.
#pragma once

#include "WYNString.h"

// out = root "/" relative (backslashes read as separators; an empty relative gives the
// root). False when relative is absolute, climbs with "..", or meets a symbolic link at
// any existing component below root: the result never leaves root.
bool JoinUnder(const WYNString& root, const char* relative, WYNString& out);
