/*
 * Copies and deletes whole host trees for the File Manager. A copy is built under a hidden scratch
 * name in the destination folder and then swapped in by rename, with any item it replaces set
 * aside until the swap has succeeded. Trees are walked with lstat, so links are copied and removed
 * as links. Removals, renames and copies go through the FileSidecar helpers so each companion
 * travels with its item, and companions are skipped while walking a copied folder because
 * CopySidecar carries them.
 */
#include "FileTree.h"

#include "FileChanges.h"
#include "FileRefTable.h"
#include "FileSidecar.h"
#include "MacPathResolver.h"
#include "MacUnicode.h"
#include "MountTable.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Every entry of a host folder but "." and "..", companions included.
int Entries(const std::string& host, std::vector<std::string>& names)
{
    // Names come in readdir order, unsorted; a folder that cannot be opened answers the errno of
    // opendir.
    DIR* dir = ::opendir(host.c_str());
    if (!dir)
        return errno;
    while (struct dirent* entry = ::readdir(dir)) {
        std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(std::move(name));
    }
    ::closedir(dir);
    return 0;
}

// Removes a host item, a folder with everything in it, links as links; and its companion.
int RemoveTree(const std::string& host)
{
    struct stat st;
    // An item already gone counts as removed, so a companion listed here but deleted with its item
    // is no error.
    if (::lstat(host.c_str(), &st) != 0)
        return errno == ENOENT ? 0 : errno;
    if (S_ISDIR(st.st_mode)) {
        std::vector<std::string> names;
        int err = Entries(host, names);
        // Children are removed first, and the walk stops at the first error.
        for (size_t i = 0; !err && i < names.size(); ++i)
            err = RemoveTree(host + "/" + names[i]);
        if (err)
            return err;
        // The folder must be empty before rmdir; its own companion sits in the parent and is
        // removed afterwards.
        if (macsim::host::rmdir(host.c_str()) != 0)
            return errno;
        return macsim::DeleteSidecar(host);
    }
    return macsim::DeleteWithSidecar(host);
}

int CopyData(int in, int out)
{
    std::vector<char> buffer(1 << 16);
    for (;;) {
        ssize_t n = ::read(in, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n < 0 ? errno : 0;
        for (ssize_t done = 0; done < n;) {
            ssize_t w = macsim::MountTable::WriteWithinRoom(out, buffer.data() + done, size_t(n - done), -1);
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0)
                return w < 0 ? errno : EIO;
            done += w;
        }
    }
}

// The settable information: mode bits (never world-writable) and dates.
void CopyAttributes(int fd, const struct stat& st)
{
    // The mask 07755 clears the world-write bit and keeps setuid, setgid and sticky: 0666 becomes
    // 0664. Failures of fchmod and futimens are ignored.
    macsim::host::fchmod(fd, st.st_mode & 07755);
    struct timespec times[2] = {st.st_atim, st.st_mtim};
    ::futimens(fd, times);
}

int CopyFile(const std::string& from, const std::string& to, const struct stat& st)
{
    int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (in < 0)
        return errno;
    // O_EXCL fails with EEXIST when the target exists.
    int out = macsim::host::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    int err = out < 0 ? errno : CopyData(in, out);
    if (out >= 0) {
        // The mode is applied only after the data is in, so a read-only source still gets its
        // bytes copied.
        if (!err)
            CopyAttributes(out, st);
        // A failing close is reported, because it can be the only sign of a failed write.
        if (::close(out) != 0 && !err)
            err = errno;
    }
    ::close(in);
    return err;
}

int CopyTree(const std::string& from, const std::string& to)
{
    struct stat st;
    if (::lstat(from.c_str(), &st) != 0)
        return errno;
    int err = 0;
    if (S_ISLNK(st.st_mode)) {
        // The buffer holds at least 4096 bytes and one more than the size lstat gave; readlink
        // writes no NUL, so n places it.
        std::vector<char> target(size_t(st.st_size) + 1 > 4096 ? size_t(st.st_size) + 1 : 4096);
        ssize_t n = ::readlink(from.c_str(), target.data(), target.size() - 1);
        if (n < 0)
            return errno;
        target[size_t(n)] = 0;
        // The link is recreated with the same target text, unresolved.
        return macsim::host::symlink(target.data(), to.c_str()) == 0 ? 0 : errno;
    }
    if (S_ISDIR(st.st_mode)) {
        // The folder is made 0755 and gets the source's mode only after its entries are copied, so
        // a read-only source folder does not block the copy into it.
        if (macsim::host::mkdir(to.c_str(), 0755) != 0)
            return errno;
        std::vector<std::string> names;
        err = Entries(from, names);
        for (size_t i = 0; !err && i < names.size(); ++i)
            if (!macsim::IsSidecarName(names[i]))  // carried with their items
                err = CopyTree(from + "/" + names[i], to + "/" + names[i]);
        // Attributes come last because adding entries would change the folder's dates.
        int fd = ::open(to.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd >= 0) {
            if (!err)
                CopyAttributes(fd, st);
            ::close(fd);
        }
    } else if (S_ISREG(st.st_mode)) {
        err = CopyFile(from, to, st);
    } else {
        return EINVAL;  // devices and pipes are not items of the simulated Mac
    }
    // The companion is copied only after the item itself succeeded.
    return err ? err : macsim::CopySidecar(from, to);
}

// A free hidden name in a host folder for work in progress; listings skip it because it
// carries the companions' prefix.
bool ScratchName(const std::string& folderHost, std::string& out)
{
    // The prefix goes on the leaf, as in "<folder>/.~side~.copyXXXXXX"; mkdtemp replaces the Xs
    // with a unique suffix.
    std::string pattern = macsim::SidecarPath(folderHost + "/copyXXXXXX");
    if (!macsim::host::mkdtemp(pattern.data()))
        return false;
    // The folder only reserves a free name and is removed at once, so a copy or rename can take
    // that name.
    macsim::host::rmdir(pattern.c_str());
    out = pattern;
    return true;
}

}  // namespace

OSErr FSCopyObjectTree(const FSRef* source, const FSRef* destDirectory, UniCharCount nameLength,
                       const UniChar* newName, Boolean replaceExisting, FSRef* newRef)
{
    std::string mac, host, destMac, destHost;
    struct stat st, destSt;
    OSErr err = macsim::ExistingItem(source, mac, host, st);
    if (err == noErr)
        err = macsim::ExistingItem(destDirectory, destMac, destHost, destSt);
    if (err != noErr)
        return err;
    if (!S_ISDIR(destSt.st_mode))
        return dirNFErr;
    // The root itself cannot be copied.
    if (mac == "/")
        return paramErr;
    std::string name = macsim::LeafOfPath(mac);
    // Names carrying the companions' prefix are refused because they would be hidden from
    // listings.
    if (newName && nameLength > 0 &&
        (!macsim::HostNameFromUnicode(newName, nameLength, name) || macsim::IsSidecarName(name)))
        return bdNamErr;
    // Comparing against mac + "/" catches "/a/b" inside "/a" but not "/ab".
    if (destMac == mac || destMac.compare(0, mac.size() + 1, mac + "/") == 0)
        return paramErr;  // a folder into itself
    std::string existing;
    int found = macsim::FindEntry(destHost, name, existing);
    // ENOENT means the name is free; any other error stops the copy.
    if (found != 0 && found != ENOENT)
        return macsim::OSErrFromErrno(found);
    if (found == 0 && !replaceExisting)
        return dupFNErr;
    // The existing entry's spelling is used, so the item replaced is the one found even when the
    // letter case differs.
    std::string targetMac = macsim::ChildPath(destMac, found == 0 ? existing : name);
    if (targetMac == mac)
        return noErr;  // the item over itself: nothing to do
    std::string target = macsim::HostOfResolved(targetMac);

    std::string scratch;
    // The scratch sits in the destination folder, so the final rename stays on one host file
    // system.
    if (!ScratchName(destHost, scratch))
        return macsim::OSErrFromErrno(errno);
    // The copy is complete before the existing item is touched.
    int copyErr = CopyTree(host, scratch);
    if (copyErr) {
        RemoveTree(scratch);
        return macsim::OSErrFromErrno(copyErr);
    }
    // The old item is set aside, not deleted, until the new one is in its place.
    std::string aside;
    if (found == 0) {
        // ScratchName failing leaves its errno in e; on success the old item moves to a second
        // scratch name.
        int e = ScratchName(destHost, aside) ? macsim::RenameWithSidecar(target, aside) : errno;
        if (e) {
            if (!aside.empty())
                macsim::RenameWithSidecar(aside, target);  // when only its companion stayed behind
            RemoveTree(scratch);
            return macsim::OSErrFromErrno(e);
        }
    }
    // If the swap fails, the old item is renamed back to the target.
    if (int e = macsim::RenameWithSidecar(scratch, target)) {
        if (!aside.empty())
            macsim::RenameWithSidecar(aside, target);
        RemoveTree(scratch);
        return macsim::OSErrFromErrno(e);
    }
    // The old item is deleted only once the new one is in place.
    if (!aside.empty())
        RemoveTree(aside);
    if (newRef)
        macsim::MakeFSRef(targetMac, newRef);
    return noErr;
}

OSErr FSDeleteObjectTree(const FSRef* ref, Boolean contentsOnly)
{
    std::string mac, host;
    struct stat st;
    OSErr err = macsim::ExistingItem(ref, mac, host, st);
    if (err != noErr)
        return err;
    // The root and volume roots ("/Volumes/NAME") cannot be deleted themselves, but their contents
    // can.
    if (!contentsOnly && (mac == "/" || macsim::ParentOfPath(mac) == "/Volumes"))
        return fBsyErr;
    // With contentsOnly, an item that is not a folder is refused with dirNFErr; without it, the
    // whole item goes.
    if (!contentsOnly || !S_ISDIR(st.st_mode))
        return contentsOnly ? OSErr(dirNFErr) : macsim::OSErrFromErrno(RemoveTree(host));
    std::vector<std::string> names;
    int e = Entries(host, names);
    // Every entry is removed, companions included, while the folder and its own companion stay.
    for (size_t i = 0; !e && i < names.size(); ++i)
        e = RemoveTree(host + "/" + names[i]);
    return macsim::OSErrFromErrno(e);
}
