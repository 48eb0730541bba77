// One key of the registry script, owning its values.
#pragma once

#include "FixedText.h"
#include "RegData.h"
#include "WYNArray.h"

class Registre {
public:
    FixedText<260> keyPath;
    int windowsOnly = 0;
    int keepAtUninstall = 0;
    WYNArray<RegData*> values;  // owned

    Registre() = default;
    Registre(const Registre& other);
    Registre& operator=(const Registre& other);
    ~Registre();

    bool operator==(const Registre& other) const;
    void DeleteValues();
};
