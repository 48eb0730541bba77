// One folder to install, as the configuration describes it.
#pragma once

#include "FilePath.h"
#include "FixedText.h"
#include "ShortCut.h"
#include "WYNArray.h"

enum : int { kPlatformMac = 0, kPlatformPC = 1, kPlatformBoth = 2 };

// Where a folder's destination sub-path is taken from.
enum : int {
    kDestInstall = 0,
    kDestTemporaryFiles = 1,
    kDestDocuments = 2,
    kDestPictures = 3,
};

class Dossier {
public:
    // Files left out of the copy, or, with inclusionList set, the only files copied.
    WYNArray<FilePath> names;
    WYNArray<ShortCut*> shortcuts;  // owned
    int platform = kPlatformBoth;
    int size = 0;  // bytes, for the space estimate
    int predecompressed = 0;
    int inArchive = 0;  // a folder block of the archive rather than a folder of the source
    int noCopy = 0;
    int runAfter = 0;
    int inclusionList = 0;
    FixedText<260> tag;
    FixedText<260> windowsGroup;
    FixedText<260> sourceSubPath;
    FixedText<260> displayName;
    FixedText<260> destSubPath;
    int destArea = kDestInstall;
    int windowsGroupMode = 1;
    int archiveOffset = 0;
    int part = 1;  // from 1
    int disc = 1;  // from 1
    int spare = 0;

    Dossier() = default;
    Dossier(const Dossier& other);
    Dossier& operator=(const Dossier& other);
    ~Dossier();
    bool operator==(const Dossier& other) const;

    int GetIconNum() const;

    // Name-list editing; names are compared without regard to ASCII case here.
    bool IsForbidden(const char* name) const;
    int AddToForbidden(const char* name);
    int RemoveFromForbidden(const char* name);

    void DeleteShortcuts();
};
