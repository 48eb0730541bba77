/*
 * Maps a file name's extension to a Mac four-character type by walking a table, and finds the last
 * separator of a path, whichever kind it is.
 */
#include "CopyEngine.h"

#include <cstring>

// The row with an empty extension ends the table; the lookup loop stops there.
const FileTypeRow aFileTypes[] = {
    {"qix", MacFourCC("QIX ")}, {"qxs", MacFourCC("QXS ")}, {"qxm", MacFourCC("QXM ")},
    {"qxt", MacFourCC("QXT ")}, {"qxp", MacFourCC("QXP ")}, {"qxl", MacFourCC("QXL ")},
    {"qxa", MacFourCC("QXA ")}, {"qxb", MacFourCC("QXB ")}, {"qxc", MacFourCC("QXC ")},
    {"qxd", MacFourCC("QXD ")}, {"", 0},
};

OSType GetOSTypeFromName(const char* name)
{
    const OSType kUnknown = MacFourCC("????");
    // The last dot counts, so "a.b.qxd" gives "qxd"; matching is case-sensitive, so "QXD" is
    // unknown.
    const char* dot = std::strrchr(name, '.');
    if (!dot)
        return kUnknown;
    for (const FileTypeRow* row = aFileTypes; row->extension[0]; ++row)
        if (std::strcmp(row->extension, dot + 1) == 0)
            return row->type;
    return kUnknown;
}

const char* mystrrchr(const char* path)
{
    const char* slash = std::strrchr(path, '/');
    const char* backslash = std::strrchr(path, '\\');
    // With only one kind of separator, that one is returned, or null when there is neither.
    if (!slash || !backslash)
        return slash ? slash : backslash;
    return slash > backslash ? slash : backslash;
}
