// One part of the install archive.
#pragma once

#include "FixedText.h"

struct Zipinfo {
    int shipped = 1;  // comes with the installer
    int needed = 0;   // set by the installer when a selected folder lies in this part
    FixedText<260> url;

    bool operator==(const Zipinfo& other) const
    {
        return shipped == other.shipped && needed == other.needed && url == other.url;
    }
};
