// What the Mac keeps beside an item's data: the resource fork and the Finder information
// (type, creator, flags, creation date). They live in a hidden companion beside the host
// file; every File Manager and POSIX-style call that copies, moves, renames or deletes an
// item, or lists a folder, goes through here so the companion follows its item and is
// never shown. Until companions are written, an item has no resource fork and blank
// Finder information.
#pragma once

#include "MacTypes.h"

#include <string>
#include <string_view>

namespace macsim {

struct SidecarInfo {
    UInt8 finderInfo[16] = {};
    UInt64 rsrcSize = 0;
};

// True for the host name of a companion: lookups and listings skip it.
bool IsSidecarName(std::string_view hostName);

// The companion data of the item at a host path (blank when it has none).
SidecarInfo ReadSidecar(const std::string& hostPath);

// Keep the companion with its item: after the item moved from one host path to another,
// and before (or after) the item itself is deleted. Both answer an errno value, 0 on
// success or when there is nothing to carry.
int MoveSidecar(const std::string& fromHost, const std::string& toHost);
int DeleteSidecar(const std::string& hostPath);

}  // namespace macsim
