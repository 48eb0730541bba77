/*
 * Copies and compares a group's own fields but leaves out its folder list: assignment keeps the
 * target's folders, and operator== adds the folder comparison to SameOwnFields.
 */
#include "Groupe.h"

Groupe& Groupe::operator=(const Groupe& other)
{
    languageMask = other.languageMask;
    selected = other.selected;
    enabled = other.enabled;
    selectedByDefault = other.selectedByDefault;
    description = other.description;
    name = other.name;
    registryBaseName = other.registryBaseName;
    lineIndex = other.lineIndex;
    sizeBytes = other.sizeBytes;
    return *this;
}

bool Groupe::SameOwnFields(const Groupe& other) const
{
    // Text fields are compared byte by byte, so letter case counts.
    return languageMask == other.languageMask && selected == other.selected &&
           enabled == other.enabled && selectedByDefault == other.selectedByDefault &&
           description == other.description && name == other.name &&
           registryBaseName == other.registryBaseName &&
           lineIndex == other.lineIndex && sizeBytes == other.sizeBytes;
}
