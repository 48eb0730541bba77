// One value of a key of the registry script.
#pragma once

#include "FixedText.h"

enum : int { kRegDataText = 1 };  // any other type is a number

struct RegData {
    FixedText<260> name;
    int type = 0;
    FixedText<260> text;  // type kRegDataText
    int number = 0;       // other types

    bool operator==(const RegData& other) const
    {
        return name == other.name && type == other.type && text == other.text &&
               number == other.number;
    }
};
