// Making references: from simulated paths, from a folder and a name, from an FSSpec.
#include "FileRefTable.h"
#include "MacPathResolver.h"
#include "MacUnicode.h"

#include <cerrno>
#include <cstring>

namespace {

// A reference to an existing item at a simulated path, following links.
OSErr RefOfExistingPath(const std::string& macPath, FSRef* ref, Boolean* isDirectory)
{
    macsim::ResolvedPath resolved;
    // Resolution failures come back as errno values and are turned into File Manager codes; only a
    // successful resolution goes on to the host stat.
    int err = macsim::ResolveMacPath(macPath, macsim::LeafLink::Follow, resolved);
    if (err)
        return macsim::OSErrFromErrno(err);
    struct stat st;
    // stat, not lstat, follows a final link on the host, so a link whose target is gone answers
    // fnfErr and isDirectory describes the target.
    if (!resolved.exists || ::stat(resolved.host.c_str(), &st) != 0)
        return fnfErr;
    if (isDirectory)
        *isDirectory = S_ISDIR(st.st_mode) ? 1 : 0;
    // The reference records resolved.mac, the spelling found on disk, rather than the caller's
    // text.
    if (ref)
        macsim::MakeFSRef(resolved.mac, ref);
    return noErr;
}

}  // namespace

OSStatus FSPathMakeRef(const UInt8* path, FSRef* ref, Boolean* isDirectory)
{
    if (!path || !ref)
        return paramErr;
    const char* text = reinterpret_cast<const char*>(path);
    // Counting stops one byte past the limit, so an over-long path is detected without scanning
    // the rest of it.
    size_t length = ::strnlen(text, macsim::kMaxMacPath + 1);
    // An empty string names no item, so this is fnfErr rather than paramErr.
    if (length == 0)
        return fnfErr;
    if (length > macsim::kMaxMacPath)
        return errFSPathTooLong;
    return RefOfExistingPath(std::string(text, length), ref, isDirectory);
}

OSStatus FSRefMakePath(const FSRef* ref, UInt8* path, UInt32 maxPathSize)
{
    std::string mac;
    OSErr err = macsim::PathOfRef(ref, mac);
    if (err != noErr)
        return err;
    // The reference is checked before the buffer, so a bad reference reports its own error even
    // when path is null.
    if (!path)
        return paramErr;
    // The size counts the terminating NUL: "/a" needs a maxPathSize of at least 3.
    if (mac.size() + 1 > maxPathSize)
        return errFSPathTooLong;
    std::memcpy(path, mac.c_str(), mac.size() + 1);
    return noErr;
}

OSErr FSMakeFSRefUnicode(const FSRef* parent, UniCharCount nameLength, const UniChar* name,
                         TextEncoding, FSRef* newRef)
{
    std::string parentMac, parentHost;
    struct stat st;
    OSErr err = macsim::ExistingItem(parent, parentMac, parentHost, st);
    if (err != noErr)
        return err;
    if (!S_ISDIR(st.st_mode))
        return dirNFErr;
    std::string hostName;
    if (!macsim::HostNameFromUnicode(name, nameLength, hostName))
        return bdNamErr;
    std::string actual;
    // FindEntry answers an errno value and fills actual with the entry's name as spelled in the
    // folder; the child path uses that spelling.
    int found = macsim::FindEntry(parentHost, hostName, actual);
    if (found)
        return macsim::OSErrFromErrno(found);
    return RefOfExistingPath(macsim::ChildPath(parentMac, actual), newRef, nullptr);
}

OSErr FSpMakeFSRef(const FSSpec* spec, FSRef* ref)
{
    if (!spec || !ref)
        return paramErr;
    std::string folder;
    // parID is read as a node id of the process-wide table; an id it never handed out answers
    // dirNFErr.
    if (!macsim::PathOfNodeId(UInt32(spec->parID), folder))
        return dirNFErr;
    // An empty name specifies the folder itself, as the FSSpec note in Files.h describes.
    if (spec->name[0] == 0)
        return RefOfExistingPath(folder, ref, nullptr);
    // The first byte of the Pascal string is its length; the bytes after it are the name.
    std::string name(reinterpret_cast<const char*>(spec->name + 1), spec->name[0]);
    // A slash or a dot entry would lead out of the folder parID names, so such names are refused.
    if (name.find('/') != std::string::npos || name == "." || name == "..")
        return bdNamErr;
    return RefOfExistingPath(macsim::ChildPath(folder, name), ref, nullptr);
}

// The call only checks that the item still exists and reports its kind; ref is left unchanged.
OSErr FSResolveAliasFile(FSRef* ref, Boolean, Boolean* targetIsFolder, Boolean* wasAliased)
{
    std::string mac, host;
    struct stat st;
    OSErr err = macsim::ExistingItem(ref, mac, host, st);
    if (err != noErr)
        return err;
    if (targetIsFolder)
        *targetIsFolder = S_ISDIR(st.st_mode) ? 1 : 0;
    if (wasAliased)
        *wasAliased = 0;
    return noErr;
}
