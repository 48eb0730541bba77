/*
 * Resolves the applications folders through GetAPath and tests write access by writing a probe
 * file and then removing it.
 */
#include "InstallFolders.h"

#include "CopyEngine.h"
#include "EcritLit.h"
#include "Folders.h"
#include "WYNFile.h"
#include "WYNSystemFolders.h"
#include "WYNStdio.h"
#include "WideCLib.h"

#include <cstdio>
#include <string>

namespace {

const OSType kCommonApplicationsFolderType = 0x8C707073;

}  // namespace

int GetUserAppPath(int size, char* out)
{
    return GetAPath(kApplicationsFolderType, size, out);
}

int GetCommonAppPath(int size, char* out)
{
    return GetAPath(kCommonApplicationsFolderType, size, out);
}

int TestAccess(const WCHAR* folder)
{
    if (!folder)
        return 0;
    std::u16string path(folder);
    CreateDirs(&path[0]);
    // The probe's name is joined with a slash, so folder is taken as a slash-separated path.
    path += u"/xaonx157ipjw556261peiiik";
    FILE* probe = WYNfopen(path.c_str(), "wb");
    if (!probe)
        return 0;
    EcritInt(probe, 451);
    bool written = !std::ferror(probe);
    // fclose runs even after a failed write, so the probe is closed before it is deleted; both
    // must succeed for the result to be 1.
    written = std::fclose(probe) == 0 && written;
    WYNDeleteFile(path.c_str());
    return written ? 1 : 0;
}
