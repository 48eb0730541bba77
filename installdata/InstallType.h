// One setup type ("Typical", "Custom"...): the groups it installs.
#pragma once

#include "FixedText.h"
#include "Groupe.h"
#include "WYNArray.h"

class InstallType {
public:
    WYNArray<Groupe*> groups;  // points into the configuration's group list
    FixedText<260> name;

    InstallType() = default;
    // Copies the name, not the group list.
    InstallType(const InstallType& other) { *this = other; }
    InstallType& operator=(const InstallType& other)
    {
        name = other.name;
        return *this;
    }
    bool operator==(const InstallType& other) const
    {
        return name == other.name && groups == other.groups;
    }
};
