/*
 * Holds one registry key whose values are heap records it owns. Copying duplicates every value,
 * and reassignment or destruction frees them.
 */
#include "Registre.h"

// This relies on values starting empty, so DeleteValues in operator= frees nothing.
Registre::Registre(const Registre& other)
{
    *this = other;
}

Registre& Registre::operator=(const Registre& other)
{
    // Without this, DeleteValues would free the values before they are copied.
    if (this == &other)
        return *this;
    keyPath = other.keyPath;
    windowsOnly = other.windowsOnly;
    keepAtUninstall = other.keepAtUninstall;
    DeleteValues();
    for (const RegData* value : other.values)
        values.Add(new RegData(*value));
    return *this;
}

Registre::~Registre()
{
    DeleteValues();
}

bool Registre::operator==(const Registre& other) const
{
    if (keyPath != other.keyPath || windowsOnly != other.windowsOnly ||
        keepAtUninstall != other.keepAtUninstall || values.GetSize() != other.values.GetSize())
        return false;
    // Values compare by content and in order.
    for (int i = 0; i < values.GetSize(); ++i)
        if (!(*values[i] == *other.values[i]))
            return false;
    return true;
}

void Registre::DeleteValues()
{
    for (RegData* value : values)
        delete value;
    values.RemoveAll();
}
