// Everything the product's configuration file says about an install. Filled once by
// LoadFile (ConfigReader.h), then read by the installer while it shows the wizard and
// installs. Owns every record it lists; groups and setup types only point into the folder
// and group lists.
#pragma once

#include "CDInfo.h"
#include "Dossier.h"
#include "FilePath.h"
#include "FixedText.h"
#include "Groupe.h"
#include "InstallType.h"
#include "Registre.h"
#include "WYNArray.h"
#include "Zipinfo.h"

enum : int { kDefaultArchiveParts = 10 };

class LoadFileParams {
public:
    // The configuration file's path, set by the caller before reading (backslashes allowed).
    FixedText<520> path;

    WYNArray<Dossier*> folders;
    WYNArray<Groupe*> groups;
    WYNArray<InstallType*> setupTypes;
    WYNArray<CDInfo> discs;
    WYNArray<FilePath> uninstallExtras;  // listed in the uninstall log besides the installed files
    WYNArray<FilePath> thirdPaths;
    WYNArray<Zipinfo*> parts;
    WYNArray<Registre*> registryKeys;
    WYNArray<FilePath> firstPaths;   // kept from version 2 files, not used
    WYNArray<FilePath> secondPaths;  // kept from version 2 files, not used

    // Header texts.
    FixedText<260> windowsGroup;
    FixedText<260> licenceFile;
    FixedText<260> defaultFolderName;  // the destination folder's name
    FixedText<260> longAppName;
    FixedText<260> exeName;
    FixedText<260> keyName;  // option 20
    FixedText<260> versionText;
    FixedText<260> option30Text;
    FixedText<260> headerText7;
    FixedText<260> option29Text;
    FixedText<260> archiveBaseName;

    // Option texts.
    FixedText<260> registryFileName;  // option 7
    FixedText<260> option13Text;
    FixedText<260> option16Text;
    FixedText<260> sourceSubPath;  // option 17, joined to the install source
    FixedText<260> option32Text;
    FixedText<260> option33Text;
    FixedText<260> option34Text;
    FixedText<2000> shellCommand;  // option 35, run before the files are copied
    FixedText<2000> option36Text;

    // Header values.
    int line10Flag;
    int multiPart;           // the archive has numbered parts
    int windowsGroupSwitch;  // while 0 the reader prefixes folders' Windows groups
    int line12Value;
    int languageMask;  // kLangEnglish...

    // Option values, by option number.
    int altLicenceIntro;     // 1
    int centerPages;         // 2
    int option3;             // 3
    int offerLaunch;         // 4
    int useRegistryFile;     // 6
    int offerLoginItem;      // 8
    int userInfoPage;        // 9
    int userNameField;       // 10
    int companyField;        // 11
    int updateMode;          // 12
    int updateThreshold;     // 14
    int deleteRegistryFile;  // 15
    int languagePage;        // 18
    int setupTypePage;       // 19
    int welcomePage;         // 21
    int licencePage;         // 22
    int copyFiles;           // 23
    int prefillFromEarlier;  // 24
    int prefillUserName;     // 26
    int prefillCompany;      // 27
    int prefillDestination;  // 28
    int setupTypeLayout;     // 31

    LoadFileParams();
    LoadFileParams(const LoadFileParams& other);
    LoadFileParams& operator=(const LoadFileParams& other);
    ~LoadFileParams();
    bool operator==(const LoadFileParams& other) const;

    // Every value to its default; the lists are expected empty (see Delete).
    void Init();
    // Deletes every record and empties every list.
    void Delete();

    // Editing helpers. RemoveDossier does not delete the folder; the other two do.
    void RemoveDossier(Dossier* folder);
    void RemoveGroupe(Groupe* group);
    void RemoveSetup(InstallType* setupType);
    Groupe* GetGroupeWithDossier(const Dossier* folder) const;
    int ObjectToIndex(const Dossier* folder) const;
    int ObjectToIndexGroupe(const Groupe* group) const;
    int ObjectToIndexInstallType(const InstallType* setupType) const;

    void DeleteParts();
    void DeleteRegistryKeys();
};

// The language folder name of a language bit ("English" for kLangEnglish...); out (at
// least 9 bytes) is left untouched for any other value.
void LangToISO(int languageBit, char* out);
