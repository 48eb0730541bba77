// What the Mac keeps beside an item's data: the resource fork and the Finder information
// (type, creator, flags, creation date). They live in a hidden companion beside the host
// item, named ".~side~." + the item's name; every File Manager and POSIX-style call that
// copies, moves, renames or deletes an item, or lists a folder, goes through here so the
// companion follows its item and is never shown. An item without a companion has no
// resource fork and blank Finder information.
//
// Companion layout, big-endian, written and read byte by byte:
//   0  4   magic "WSDC"
//   4  16  Finder information (type, creator, flags, location)
//   20 2   creation date: high seconds  } seconds since 1904 (UTC) with a 16-bit
//   22 4   creation date: low seconds   } fraction; all zero when the item never had one
//   26 2   creation date: fraction      }
//   28 4   reserved, zero
//   32 ... the resource fork
#pragma once

#include "MacTypes.h"

#include <string>
#include <string_view>

namespace macsim {

constexpr SInt64 kSidecarHeaderSize = 32;

struct SidecarInfo {
    UInt8 finderInfo[16] = {};
    UInt8 createDate[8] = {};  // as stored: high seconds, low seconds, fraction
    UInt64 rsrcSize = 0;
    bool exists = false;
};

// True for the host name of a companion: lookups and listings skip it.
bool IsSidecarName(std::string_view hostName);
// The host path of an item's companion.
std::string SidecarPath(const std::string& hostPath);

// The companion data of the item at a host path (blank when it has none).
SidecarInfo ReadSidecar(const std::string& hostPath);
// Writes Finder information and/or the creation date (null leaves a field as it is),
// creating the companion when missing. Answers an errno value, 0 on success.
int WriteSidecarInfo(const std::string& hostPath, const UInt8* finderInfo, const UInt8* createDate);
// Opens the companion for the resource fork; the fork starts kSidecarHeaderSize bytes in.
// Writing creates a missing companion; reading one that is missing answers ENOENT. A host
// descriptor, or -1 with errno.
int OpenSidecarForFork(const std::string& hostPath, bool writing);

// Keep the companion with its item: before (or after) the item itself is deleted, and
// after it was copied (an item without one leaves none at the copy). Both answer an errno
// value, 0 on success or when there is nothing to carry. A volume of a capacity gets back
// the room of a companion removed or replaced (MountTable.h); a copy takes room.
int DeleteSidecar(const std::string& hostPath);
int CopySidecar(const std::string& fromHost, const std::string& toHost);

// The host's unlink(2) of anything but a folder, and rename(2), for callers holding host
// paths, with the companion kept with its item and the room of a volume of a capacity
// counted (MountTable::RemoveItem, MountTable::Rename). An errno value, 0 on success.
int DeleteWithSidecar(const std::string& hostPath);
int RenameWithSidecar(const std::string& fromHost, const std::string& toHost);

}  // namespace macsim
