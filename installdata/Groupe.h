// One component group offered to the user.
#pragma once

#include "Dossier.h"
#include "FixedText.h"
#include "WYNArray.h"

enum : int {
    kLangEnglish = 1,
    kLangFrench = 2,
    kLangGerman = 4,
    kLangJapanese = 8,
    kLangAll = 15,
};

class Groupe {
public:
    int languageMask = kLangAll;
    int selected = 1;
    int enabled = 1;
    int selectedByDefault = 1;
    FixedText<5000> description;  // never filled by the reader
    FixedText<260> name;
    FixedText<260> registryBaseName;  // the registry base file an installed group writes to
    WYNArray<Dossier*> folders;       // points into the configuration's folder list
    int lineIndex = 0;                // written by the custom setup page
    long long sizeBytes = 0;          // written by the custom setup page

    Groupe() = default;
    // Copies the group's own fields, not its folder list.
    Groupe(const Groupe& other) { *this = other; }
    Groupe& operator=(const Groupe& other);
    // Everything but the folder list.
    bool SameOwnFields(const Groupe& other) const;
    bool operator==(const Groupe& other) const
    {
        return SameOwnFields(other) && folders == other.folders;
    }
};
