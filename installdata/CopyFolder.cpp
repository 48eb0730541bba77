#include "FileCopyCore.h"

#include "FileChanges.h"
#include "FileSidecar.h"
#include "InstallAppServices.h"
#include "InstallPaths.h"
#include "KeptFiles.h"
#include "KeptNames.h"
#include "MacPathResolver.h"
#include "MacsimRoot.h"
#include "Posix.h"
#include "WYNFile.h"
#include "WYNFindFile.h"
#include "WYNPath.h"
#include "WYNString.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <string>
#include <unistd.h>

namespace {

std::string Utf8(const std::u16string& text)
{
    std::string utf8;
    return WYNPathToUTF8(text, utf8) ? utf8 : std::string();
}

// The UTF-8 form of a path, made full (a relative one is taken from the current folder).
std::string FullUtf8(const std::u16string& path)
{
    std::u16string full;
    return WYNMakeFullPath(path.c_str(), full) ? Utf8(full) : std::string();
}

// Copies a symbolic link as a link, pointing where the original points; the link is made
// under a temporary name and renamed into place, over an item the volume takes for the same
// name in any letter case, which is kept aside first. Its target is never read or followed.
bool CopyLink(const std::string& from, const std::string& to, KeptFiles* keep)
{
    std::string fromHost;
    macsim::ResolvedPath target;
    if (!macsim::HostPath(from, fromHost) || macsim::ResolveMacPath(to, macsim::LeafLink::Keep, target) != 0)
        return false;
    const std::string& toHost = target.host;
    if (keep && (errno = keep->Keep(toHost)) != 0)
        return false;
    char link[4096];
    ssize_t length = ::readlink(fromHost.c_str(), link, sizeof link - 1);
    if (length < 0)
        return false;
    link[length] = 0;
    // Made under a scratch name of the run's in the same folder, which a kill leaves for the
    // next install to clear with the run's other scratch files.
    const std::string folder = toHost.substr(0, toHost.rfind('/') + 1);
    std::string temp;
    int made = -1;
    for (int tries = 0; made != 0 && tries < 100; ++tries) {
        temp = folder + kept::kScratchCopy + kept::RunTag() + kept::RandomCharacters(6);
        made = macsim::host::symlink(link, temp.c_str());
        if (made != 0 && errno != EEXIST)
            return false;
    }
    if (made != 0)
        return false;
    if (const int err = macsim::RenameWithSidecar(temp, toHost)) {
        macsim::host::unlink(temp.c_str());
        errno = err;
        return false;
    }
    return true;
}

void Record(const std::string& utf8Path)
{
    if (app)
        app->aInstalledFiles.Add(utf8Path.c_str());
}

// Where an item at a path the copy writes goes first: kept aside when it is from before
// the install.
KeptFiles* Keeping() { return app ? &app->aInstalledFiles.Kept() : nullptr; }

// Whether a sub-folder may be copied to path: nothing is there yet, or a real folder is.
// A link there, in any letter case (a link the disc itself held and that was copied a
// moment ago), would take the folder's files wherever it points.
bool FolderCanGoTo(const std::string& path)
{
    struct stat st;
    if (macsim::lstat(path.c_str(), &st) == 0)
        return S_ISDIR(st.st_mode);
    return errno == ENOENT;
}

bool Listed(const Dossier* folder, const std::string& name)
{
    if (!folder)
        return false;
    FilePath wanted(name.c_str());
    return folder->names.Find(wanted) >= 0;
}

}  // namespace

int CopyFolder(const Dossier* folder, const WCHAR* source, const WCHAR* destination,
               CopyProgressProc progress, CopyNameProc name, const std::atomic<bool>* cancel,
               const std::atomic<bool>* pause, bool recurse)
{
    CopyFlags flags(cancel, pause);
    if (!source || !destination)
        return 0;
    std::u16string from(source), to(destination);
    for (std::u16string* path : {&from, &to}) {
        ReplaceAntiW(&(*path)[0]);
        while (path->size() > 1 && path->back() == u'/')
            path->pop_back();
    }
    {
        std::u16string dirs = to;
        CreateDirs(&dirs[0]);
    }
    macsim::ResolvedPath toFolder;
    if (macsim::ResolveMacPath(FullUtf8(to), macsim::LeafLink::Follow, toFolder) != 0 || !toFolder.exists)
        toFolder.host.clear();
    // A kill leaves the files being copied there under scratch names, for the next install.
    if (Keeping() && !toFolder.host.empty())
        Keeping()->NoteScratchFolder(toFolder.host);

    // The listing gives names as on disk, so an item is looked at in the source's host
    // folder, found once, rather than through a lookup of its whole path.
    macsim::ResolvedPath fromFolder;
    if (macsim::ResolveMacPath(FullUtf8(from), macsim::LeafLink::Follow, fromFolder) != 0)
        fromFolder.host.clear();
    WYNFindFile find(WYNString((from + u"/*").c_str()));
    WYNString found;
    int isFolder = 0;
    while (find.GetNextFile(&found, &isFolder)) {
        std::u16string item(static_cast<const WCHAR*>(found));
        size_t cut = item.find_last_of(u"/\\");
        std::u16string leaf = cut == std::u16string::npos ? item : item.substr(cut + 1);
        if (leaf.empty() || leaf == u"." || leaf == u"..")
            continue;
        std::u16string itemFrom = from + u"/" + leaf, itemTo = to + u"/" + leaf;
        std::string leafUtf8 = Utf8(leaf), fromUtf8 = FullUtf8(itemFrom);
        struct stat st {};
        const bool statOk = (fromFolder.host.empty() ? macsim::lstat(fromUtf8.c_str(), &st)
                                                     : ::lstat((fromFolder.host + "/" + leafUtf8).c_str(), &st)) == 0;
        bool isLink = statOk && S_ISLNK(st.st_mode);

        if (isFolder && !isLink) {
            if (recurse && !FolderCanGoTo(FullUtf8(itemTo)))
                return 0;
            if (recurse && !CopyFolder(folder, itemFrom.c_str(), itemTo.c_str(), progress, name,
                                       cancel, pause, recurse))
                return 0;
            continue;
        }
        bool listed = Listed(folder, leafUtf8);
        if (flags.WaitWhilePaused())
            return 1;
        if (folder && listed != bool(folder->inclusionList))
            continue;
        if (name)
            name(leafUtf8.c_str());
        std::string toUtf8 = FullUtf8(itemTo);
        KeptFiles* keep = Keeping();
        if (isLink) {
            if (!CopyLink(fromUtf8, toUtf8, keep))
                return 0;
        } else {
            // A plain file goes straight between the two folders found once; the target's
            // name is looked up as any lookup would, in any letter case.
            HostTarget target;
            std::string actual;
            struct stat targetSt;
            const bool direct = statOk && S_ISREG(st.st_mode) && !fromFolder.host.empty() && !toFolder.host.empty();
            const int found = direct ? macsim::FindEntry(toFolder.host, leafUtf8, actual, &targetSt,
                                                         toFolder.statKnown ? &toFolder.st : nullptr)
                                     : EIO;
            if (found == 0 || found == ENOENT) {
                target.exists = found == 0;
                target.host = toFolder.host + "/" + (target.exists ? actual : leafUtf8);
                target.keep = keep;
            }
            errno = 0;  // a failure's own cause is told
            CopyOutcome outcome =
                !target.host.empty()
                    ? CopyHostFile(fromFolder.host + "/" + leafUtf8, st, target, nullptr, progress, flags, true)
                    : CopyFileWithOutcome(&itemFrom[0], &itemTo[0], nullptr, progress, flags, true, keep);
            if (outcome == CopyOutcome::kNoRoom) {
                errno = ENOSPC;
                return 0;
            }
            if (outcome == CopyOutcome::kFailed) {
                if (!errno)
                    errno = EIO;
                return 0;
            }
            if (outcome == CopyOutcome::kCancelled)
                return 1;  // the file cut short was never put in place
        }
        Record(toUtf8);
    }
    return 1;
}
