// A shortcut a folder asks for: its name and the item it points to.
#pragma once

#include "FixedText.h"

struct ShortCut {
    FixedText<300> name;
    FixedText<260> target;

    bool operator==(const ShortCut& other) const
    {
        return name == other.name && target == other.target;
    }
};
