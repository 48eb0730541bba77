// One installation disc.
#pragma once

#include "FixedText.h"

// Holds one disc's name, second text and flag; two discs are equal only when all four fields
// match, spare included.
struct CDInfo {
    FixedText<260> name;
    FixedText<260> secondText;
    int flag = 0;
    int spare = 0;  // never filled

    bool operator==(const CDInfo& other) const
    {
        return name == other.name && secondText == other.secondText && flag == other.flag &&
               spare == other.spare;
    }
};
