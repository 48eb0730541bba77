/*
 * Copying, comparing and name-list editing of a configured install folder. The folder owns its
 * shortcut objects, so a copy clones each one and the destructor deletes them.
 */
#include "Dossier.h"

#include "WideCLib.h"

// Goes through the assignment, which finds the shortcut list still empty and the other members at
// their defaults.
Dossier::Dossier(const Dossier& other)
{
    *this = other;
}

Dossier& Dossier::operator=(const Dossier& other)
{
    if (this == &other)
        return *this;
    names = other.names;
    // The old shortcuts are deleted before the other's are cloned; the self-assignment check above
    // keeps this from deleting the shortcuts about to be copied.
    DeleteShortcuts();
    for (const ShortCut* shortcut : other.shortcuts)
        shortcuts.Add(new ShortCut(*shortcut));
    platform = other.platform;
    size = other.size;
    predecompressed = other.predecompressed;
    inArchive = other.inArchive;
    noCopy = other.noCopy;
    runAfter = other.runAfter;
    inclusionList = other.inclusionList;
    tag = other.tag;
    windowsGroup = other.windowsGroup;
    sourceSubPath = other.sourceSubPath;
    displayName = other.displayName;
    destSubPath = other.destSubPath;
    destArea = other.destArea;
    windowsGroupMode = other.windowsGroupMode;
    archiveOffset = other.archiveOffset;
    part = other.part;
    disc = other.disc;
    spare = other.spare;
    return *this;
}

Dossier::~Dossier()
{
    DeleteShortcuts();
}

bool Dossier::operator==(const Dossier& other) const
{
    // Shortcuts are compared by value and in order, so the same shortcuts in another order compare
    // unequal.
    if (!(names == other.names) || shortcuts.GetSize() != other.shortcuts.GetSize())
        return false;
    for (int i = 0; i < shortcuts.GetSize(); ++i)
        if (!(*shortcuts[i] == *other.shortcuts[i]))
            return false;
    return platform == other.platform && size == other.size &&
           predecompressed == other.predecompressed && inArchive == other.inArchive &&
           noCopy == other.noCopy && runAfter == other.runAfter &&
           inclusionList == other.inclusionList && tag == other.tag &&
           windowsGroup == other.windowsGroup && sourceSubPath == other.sourceSubPath &&
           displayName == other.displayName && destSubPath == other.destSubPath &&
           destArea == other.destArea && windowsGroupMode == other.windowsGroupMode &&
           archiveOffset == other.archiveOffset && part == other.part && disc == other.disc &&
           spare == other.spare;
}

// Checked in priority order: a predecompressed folder gives 4 whatever its other flags, then
// runAfter gives 5, then an inclusion list 6, otherwise 7.
int Dossier::GetIconNum() const
{
    if (predecompressed)
        return 4;
    if (runAfter)
        return 5;
    return inclusionList ? 6 : 7;
}

bool Dossier::IsForbidden(const char* name) const
{
    for (const FilePath& entry : names)
        if (stricmp(entry.path, name) == 0)
            return true;
    return false;
}

// 0 when the name is already there in any ASCII case, so names added here hold no case-blind
// duplicates.
int Dossier::AddToForbidden(const char* name)
{
    if (IsForbidden(name))
        return 0;
    names.Add(FilePath(name));
    return 1;
}

int Dossier::RemoveFromForbidden(const char* name)
{
    int removed = 0;
    FilePath wanted(name);
    // Matches use FilePath's equality, not the stricmp of IsForbidden, and every match is removed;
    // walking backwards keeps a removal from skipping the next entry.
    for (int i = names.GetSize() - 1; i >= 0; --i) {
        if (names[i] == wanted) {
            names.RemoveAt(i);
            removed = 1;
        }
    }
    return removed;
}

void Dossier::DeleteShortcuts()
{
    for (ShortCut* shortcut : shortcuts)
        delete shortcut;
    shortcuts.RemoveAll();
}
