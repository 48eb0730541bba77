/*
 * Maps simulated paths to 32-bit node ids and to volume reference numbers, packs ids into FSRef
 * bytes and decodes them again, and provides path helpers and the errno-to-OSErr mapping. One
 * process-wide table guarded by a mutex holds a tree of name nodes. Each path component gets an id
 * the first time it is seen, and no entry is ever removed, so a ref keeps decoding to its path for
 * the life of the process. ExistingItem chains PathOfRef, the host path and lstat, so a ref to an
 * item that no longer exists fails only at that last step.
 */
#include "FileRefTable.h"

#include "MacPathResolver.h"

#include <cerrno>
#include <cstring>
#include <mutex>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace macsim {
namespace {

// This value occupies the first four bytes of every ref made here. Any ref without it is rejected
// with errFSBadFSRef.
constexpr UInt32 kRefMagic = 0x57464E52;  // marks the bytes of a reference made here

// Items as a tree of names, so a long path costs one entry per new component rather than
// a copy of the whole path.
struct Node {
    UInt32 parent;
    std::string name;
};

struct PathTable {
    std::mutex lock;
    // Node ids are indexes into this vector. Id 0 is never handed out, and the root's parent is 1
    // so the upward walk stops at 2.
    std::vector<Node> nodes{{0, ""}, {0, ""}, {1, ""}};  // 0 unused, 1 parent of root, 2 root
    // The key for the entry "Users" under the root is "2/Users".
    std::unordered_map<std::string, UInt32> children;     // key: parent id, '/', name
    // The startup volume is -1, and each "/Volumes/NAME" root gets -2 minus its index here.
    std::vector<std::string> volumes;                     // volume -2 is volumes[0]
};

PathTable& Table()
{
    static PathTable table;
    return table;
}

std::string ChildKey(UInt32 parent, std::string_view name)
{
    std::string key = std::to_string(parent);
    key += '/';
    key += name;
    return key;
}

// The "/Volumes/NAME" prefix of a path, or "" for the startup volume.
std::string VolumeRoot(const std::string& mac)
{
    static const std::string prefix = "/Volumes/";
    // "/Volumes/Data/x" and "/Volumes/Data" both give "/Volumes/Data", while "/Volumes" and
    // "/Volumes/" give "".
    if (mac.compare(0, prefix.size(), prefix) != 0 || mac.size() == prefix.size())
        return "";
    size_t end = mac.find('/', prefix.size());
    return mac.substr(0, end);
}

}  // namespace

UInt32 NodeIdOfPath(const std::string& mac)
{
    PathTable& t = Table();
    std::lock_guard<std::mutex> hold(t.lock);
    UInt32 id = 2;
    size_t pos = 1;
    // For "/a/b" on an empty table: "2/a" is new and becomes id 3, then "3/b" becomes id 4. Empty
    // components are skipped, so "//a/" yields the same id as "/a", and "/" yields 2.
    while (pos < mac.size()) {
        size_t end = mac.find('/', pos);
        if (end == std::string::npos)
            end = mac.size();
        std::string_view name(mac.data() + pos, end - pos);
        pos = end + 1;
        if (name.empty())
            continue;
        std::string key = ChildKey(id, name);
        auto found = t.children.find(key);
        if (found != t.children.end()) {
            id = found->second;
            continue;
        }
        UInt32 child = UInt32(t.nodes.size());
        t.nodes.push_back(Node{id, std::string(name)});
        t.children.emplace(std::move(key), child);
        id = child;
    }
    return id;
}

bool PathOfNodeId(UInt32 nodeId, std::string& mac)
{
    PathTable& t = Table();
    std::lock_guard<std::mutex> hold(t.lock);
    // Ids 0 and 1 are not items, and an id never issued is out of range.
    if (nodeId < 2 || nodeId >= t.nodes.size())
        return false;
    std::vector<const std::string*> names;
    for (UInt32 id = nodeId; id != 2; id = t.nodes[id].parent)
        names.push_back(&t.nodes[id].name);
    std::string path;
    for (auto it = names.rbegin(); it != names.rend(); ++it)
        path += "/" + **it;
    mac = path.empty() ? "/" : path;
    return true;
}

void MakeFSRef(const std::string& mac, FSRef* ref)
{
    std::memset(ref->hidden, 0, sizeof ref->hidden);
    UInt32 id = NodeIdOfPath(mac);
    // Only eight bytes are used, written in host byte order, and the rest of hidden stays zero.
    std::memcpy(ref->hidden, &kRefMagic, 4);
    std::memcpy(ref->hidden + 4, &id, 4);
}

OSErr PathOfRef(const FSRef* ref, std::string& mac)
{
    if (!ref)
        return paramErr;
    UInt32 magic = 0, id = 0;
    std::memcpy(&magic, ref->hidden, 4);
    std::memcpy(&id, ref->hidden + 4, 4);
    if (magic != kRefMagic || !PathOfNodeId(id, mac))
        return errFSBadFSRef;
    return noErr;
}

OSErr ExistingItem(const FSRef* ref, std::string& mac, std::string& host, struct stat& st)
{
    OSErr err = PathOfRef(ref, mac);
    if (err != noErr)
        return err;
    host = HostOfResolved(mac);
    if (::lstat(host.c_str(), &st) != 0)
        return OSErrFromErrno(errno);
    return noErr;
}

FSVolumeRefNum VolumeOfPath(const std::string& mac)
{
    std::string root = VolumeRoot(mac);
    if (root.empty())
        return -1;
    PathTable& t = Table();
    std::lock_guard<std::mutex> hold(t.lock);
    for (size_t i = 0; i < t.volumes.size(); ++i) {
        if (t.volumes[i] == root)
            return FSVolumeRefNum(-2 - int(i));
    }
    // Once 30000 volume roots are registered, any new root gets -1 (the startup volume).
    if (t.volumes.size() >= 30000)
        return -1;
    t.volumes.push_back(root);
    return FSVolumeRefNum(-2 - int(t.volumes.size() - 1));
}

bool RootOfVolume(FSVolumeRefNum volume, std::string& mac)
{
    if (volume == -1) {
        mac = "/";
        return true;
    }
    PathTable& t = Table();
    std::lock_guard<std::mutex> hold(t.lock);
    // A volume of -3 maps to index 1. Values of -1 or above, apart from the startup volume handled
    // earlier, give a negative index and are rejected.
    int index = -2 - int(volume);
    if (index < 0 || size_t(index) >= t.volumes.size())
        return false;
    mac = t.volumes[size_t(index)];
    return true;
}

void MakeFSSpec(const std::string& mac, FSSpec* spec)
{
    std::memset(spec, 0, sizeof *spec);
    spec->vRefNum = VolumeOfPath(mac);
    std::string leaf = LeafOfPath(mac);
    // A leaf longer than 63 bytes cannot fit the length-prefixed name, so like the root it is
    // given by its own id with an empty name.
    if (mac == "/" || leaf.size() > 63) {
        spec->parID = SInt32(NodeIdOfPath(mac));  // empty name: the folder itself
        return;
    }
    spec->parID = SInt32(NodeIdOfPath(ParentOfPath(mac)));
    spec->name[0] = UInt8(leaf.size());
    std::memcpy(spec->name + 1, leaf.data(), leaf.size());
}

std::string ParentOfPath(const std::string& mac)
{
    size_t slash = mac.rfind('/');
    // "/a" and a path with no slash give "/", and "/a/b" gives "/a".
    if (slash == std::string::npos || slash == 0)
        return "/";
    return mac.substr(0, slash);
}

std::string LeafOfPath(const std::string& mac)
{
    size_t slash = mac.rfind('/');
    return slash == std::string::npos ? mac : mac.substr(slash + 1);
}

std::string ChildPath(const std::string& parentMac, const std::string& hostName)
{
    return parentMac == "/" ? "/" + hostName : parentMac + "/" + hostName;
}

OSErr OSErrFromErrno(int err)
{
    // Errors not listed here become ioErr.
    switch (err) {
    case 0: return noErr;
    case ENOENT: return fnfErr;
    case ENOTDIR: return dirNFErr;
    case EEXIST: return dupFNErr;
    case ENOTEMPTY: return fBsyErr;
    case EBUSY: return fBsyErr;
    case EACCES:
    case EPERM: return permErr;
    case EROFS: return wrPermErr;
    case ENOSPC:
    case EDQUOT: return dskFulErr;
    case ENAMETOOLONG: return bdNamErr;
    case EXDEV: return diffVolErr;
    case EMFILE:
    case ENFILE: return tmfoErr;
    case EINVAL: return paramErr;
    case EISDIR: return notAFileErr;
    case ENOMEM: return memFullErr;
    default: return ioErr;
    }
}

}  // namespace macsim
