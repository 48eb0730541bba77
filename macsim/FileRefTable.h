// How macsim's File Manager names items: every simulated path it hands out as a reference
// is entered once in a process-wide table (a tree of names), and its index is the item's
// node id, written into FSRef and FSSpec records. Paths in the table are resolved, spelled
// as on disk.
#pragma once

#include "Files.h"

#include <string>
#include <sys/stat.h>

namespace macsim {

// Node ids: 1 stands for the parent of "/", 2 for "/" itself.
UInt32 NodeIdOfPath(const std::string& mac);
bool PathOfNodeId(UInt32 nodeId, std::string& mac);

void MakeFSRef(const std::string& mac, FSRef* ref);
// The path a reference names; paramErr for a null reference, errFSBadFSRef for bytes that
// are not one.
OSErr PathOfRef(const FSRef* ref, std::string& mac);
// Like PathOfRef, and the item must still exist: its host path and lstat data.
OSErr ExistingItem(const FSRef* ref, std::string& mac, std::string& host, struct stat& st);

// The volume holding a simulated path: -1 for the startup volume, then one number per
// "/Volumes/NAME" as first seen.
FSVolumeRefNum VolumeOfPath(const std::string& mac);
bool RootOfVolume(FSVolumeRefNum volume, std::string& mac);

void MakeFSSpec(const std::string& mac, FSSpec* spec);

std::string ParentOfPath(const std::string& mac);
std::string LeafOfPath(const std::string& mac);
std::string ChildPath(const std::string& parentMac, const std::string& hostName);

// The File Manager's code for an errno value of a failed host call.
OSErr OSErrFromErrno(int err);

}  // namespace macsim
