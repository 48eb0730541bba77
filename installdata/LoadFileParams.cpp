/*
 * Holds an install configuration as owned lists of records plus scalar and text settings, and
 * keeps the pointers between those lists consistent. Groups point into the folder list and setup
 * types point into the group list. So copying rebuilds those links by position, and equality
 * compares them by position rather than by address. The remove helpers strip a record from every
 * list that points at it before unlisting it. Init appends default archive parts and a disc, so it
 * runs on empty lists; Delete frees every owned record.
 */
#include "LoadFileParams.h"

namespace {

// Frees each owned record, then empties the list so it keeps no pointers to freed memory.
template <class T>
void DeleteAll(WYNArray<T*>& list)
{
    for (T* item : list)
        delete item;
    list.RemoveAll();
}

// Compares owned records by value and in order, so the same records in another order are unequal.
template <class T>
bool SameRecords(const WYNArray<T*>& a, const WYNArray<T*>& b)
{
    if (a.GetSize() != b.GetSize())
        return false;
    for (int i = 0; i < a.GetSize(); ++i)
        if (!(*a[i] == *b[i]))
            return false;
    return true;
}

// Pointer lists compare by the positions they point at, so two configurations read from
// the same file are equal.
template <class T>
bool SameTargets(const WYNArray<T*>& a, const WYNArray<T*>& b, const WYNArray<T*>& aList,
                 const WYNArray<T*>& bList)
{
    if (a.GetSize() != b.GetSize())
        return false;
    for (int i = 0; i < a.GetSize(); ++i)
        if (aList.Find(a[i]) != bList.Find(b[i]))
            return false;
    return true;
}

// Rebuilds a pointer list for a copy by position: a pointer to fromList[2] becomes toList[2].
// Pointers not found in fromList are dropped, and whatever `to` held before is cleared first.
template <class T>
void CopyTargets(WYNArray<T*>& to, const WYNArray<T*>& from, const WYNArray<T*>& fromList,
                 const WYNArray<T*>& toList)
{
    to.RemoveAll();
    for (T* item : from) {
        int index = fromList.Find(item);
        if (index >= 0)
            to.Add(toList[index]);
    }
}

}  // namespace

LoadFileParams::LoadFileParams()
{
    Init();
}

// Init gives every field and list a defined state first; operator= then deletes Init's default
// parts and disc before copying.
LoadFileParams::LoadFileParams(const LoadFileParams& other)
{
    Init();
    *this = other;
}

LoadFileParams::~LoadFileParams()
{
    Delete();
}

void LoadFileParams::Init()
{
    path.Clear();
    windowsGroup.Clear();
    licenceFile.Clear();
    defaultFolderName.Clear();
    longAppName.Clear();
    exeName.Clear();
    keyName.Clear();
    versionText.Clear();
    option30Text.Clear();
    headerText7.Clear();
    option29Text.Clear();
    archiveBaseName = "archive";

    registryFileName.Clear();
    option13Text.Clear();
    option16Text = ".";
    sourceSubPath = ".";
    option32Text = "Win";
    option33Text = "Mac";
    option34Text.Clear();
    shellCommand.Clear();
    option36Text.Clear();

    line10Flag = 1;
    multiPart = 0;
    windowsGroupSwitch = 0;
    line12Value = 0;
    languageMask = 0;

    altLicenceIntro = 0;
    centerPages = 1;
    option3 = 1;
    offerLaunch = 1;
    useRegistryFile = 0;
    offerLoginItem = 0;
    userInfoPage = 1;
    userNameField = 1;
    companyField = 1;
    updateMode = 0;
    updateThreshold = 0;
    deleteRegistryFile = 1;
    languagePage = 1;
    setupTypePage = 1;
    welcomePage = 1;
    licencePage = 1;
    copyFiles = 1;
    prefillFromEarlier = 1;
    prefillUserName = 1;
    prefillCompany = 1;
    prefillDestination = 0;
    setupTypeLayout = 1;

    // These are appended, not assigned: ten (kDefaultArchiveParts) empty archive parts and one
    // disc named "Default CD", added to whatever the lists already hold.
    for (int i = 0; i < kDefaultArchiveParts; ++i)
        parts.Add(new Zipinfo);
    CDInfo disc;
    disc.name = "Default CD";
    discs.Add(disc);
}

// Only the lists are emptied; the scalar and text fields keep their values.
void LoadFileParams::Delete()
{
    DeleteAll(folders);
    DeleteAll(groups);
    DeleteAll(setupTypes);
    DeleteParts();
    DeleteRegistryKeys();
    discs.RemoveAll();
    uninstallExtras.RemoveAll();
    thirdPaths.RemoveAll();
    firstPaths.RemoveAll();
    secondPaths.RemoveAll();
}

void LoadFileParams::DeleteParts()
{
    DeleteAll(parts);
}

void LoadFileParams::DeleteRegistryKeys()
{
    DeleteAll(registryKeys);
}

LoadFileParams& LoadFileParams::operator=(const LoadFileParams& other)
{
    // Without this, Delete below would free the very records that are about to be copied.
    if (this == &other)
        return *this;
    Delete();
    // Folders are copied before groups, and groups before setup types, because CopyTargets maps
    // each pointer through this object's already rebuilt list.
    for (const Dossier* folder : other.folders)
        folders.Add(new Dossier(*folder));
    for (const Groupe* group : other.groups) {
        Groupe* copy = new Groupe(*group);
        CopyTargets(copy->folders, group->folders, other.folders, folders);
        groups.Add(copy);
    }
    for (const InstallType* setupType : other.setupTypes) {
        InstallType* copy = new InstallType(*setupType);
        CopyTargets(copy->groups, setupType->groups, other.groups, groups);
        setupTypes.Add(copy);
    }
    for (const Zipinfo* part : other.parts)
        parts.Add(new Zipinfo(*part));
    for (const Registre* key : other.registryKeys)
        registryKeys.Add(new Registre(*key));
    discs = other.discs;
    uninstallExtras = other.uninstallExtras;
    thirdPaths = other.thirdPaths;
    firstPaths = other.firstPaths;
    secondPaths = other.secondPaths;

    path = other.path;
    windowsGroup = other.windowsGroup;
    licenceFile = other.licenceFile;
    defaultFolderName = other.defaultFolderName;
    longAppName = other.longAppName;
    exeName = other.exeName;
    keyName = other.keyName;
    versionText = other.versionText;
    option30Text = other.option30Text;
    headerText7 = other.headerText7;
    option29Text = other.option29Text;
    archiveBaseName = other.archiveBaseName;
    registryFileName = other.registryFileName;
    option13Text = other.option13Text;
    option16Text = other.option16Text;
    sourceSubPath = other.sourceSubPath;
    option32Text = other.option32Text;
    option33Text = other.option33Text;
    option34Text = other.option34Text;
    shellCommand = other.shellCommand;
    option36Text = other.option36Text;

    line10Flag = other.line10Flag;
    multiPart = other.multiPart;
    windowsGroupSwitch = other.windowsGroupSwitch;
    line12Value = other.line12Value;
    languageMask = other.languageMask;
    altLicenceIntro = other.altLicenceIntro;
    centerPages = other.centerPages;
    option3 = other.option3;
    offerLaunch = other.offerLaunch;
    useRegistryFile = other.useRegistryFile;
    offerLoginItem = other.offerLoginItem;
    userInfoPage = other.userInfoPage;
    userNameField = other.userNameField;
    companyField = other.companyField;
    updateMode = other.updateMode;
    updateThreshold = other.updateThreshold;
    deleteRegistryFile = other.deleteRegistryFile;
    languagePage = other.languagePage;
    setupTypePage = other.setupTypePage;
    welcomePage = other.welcomePage;
    licencePage = other.licencePage;
    copyFiles = other.copyFiles;
    prefillFromEarlier = other.prefillFromEarlier;
    prefillUserName = other.prefillUserName;
    prefillCompany = other.prefillCompany;
    prefillDestination = other.prefillDestination;
    setupTypeLayout = other.setupTypeLayout;
    return *this;
}

bool LoadFileParams::operator==(const LoadFileParams& other) const
{
    // At this point groups and setup types are only checked by count. Their contents are checked
    // below, once the folder list is known to match.
    if (!SameRecords(folders, other.folders) || !SameRecords(parts, other.parts) ||
        !SameRecords(registryKeys, other.registryKeys) ||
        groups.GetSize() != other.groups.GetSize() ||
        setupTypes.GetSize() != other.setupTypes.GetSize())
        return false;
    // A group matches when its own fields match and it points at folders in the same positions.
    for (int i = 0; i < groups.GetSize(); ++i)
        if (!groups[i]->SameOwnFields(*other.groups[i]) ||
            !SameTargets(groups[i]->folders, other.groups[i]->folders, folders, other.folders))
            return false;
    // Setup types compare by name and by the positions of the groups they point at.
    for (int i = 0; i < setupTypes.GetSize(); ++i)
        if (setupTypes[i]->name != other.setupTypes[i]->name ||
            !SameTargets(setupTypes[i]->groups, other.setupTypes[i]->groups, groups,
                         other.groups))
            return false;
    return discs == other.discs && uninstallExtras == other.uninstallExtras &&
           thirdPaths == other.thirdPaths && firstPaths == other.firstPaths &&
           secondPaths == other.secondPaths && path == other.path &&
           windowsGroup == other.windowsGroup && licenceFile == other.licenceFile &&
           defaultFolderName == other.defaultFolderName && longAppName == other.longAppName &&
           exeName == other.exeName && keyName == other.keyName &&
           versionText == other.versionText && option30Text == other.option30Text &&
           headerText7 == other.headerText7 && option29Text == other.option29Text &&
           archiveBaseName == other.archiveBaseName &&
           registryFileName == other.registryFileName && option13Text == other.option13Text &&
           option16Text == other.option16Text && sourceSubPath == other.sourceSubPath &&
           option32Text == other.option32Text && option33Text == other.option33Text &&
           option34Text == other.option34Text && shellCommand == other.shellCommand &&
           option36Text == other.option36Text && line10Flag == other.line10Flag &&
           multiPart == other.multiPart && windowsGroupSwitch == other.windowsGroupSwitch &&
           line12Value == other.line12Value && languageMask == other.languageMask &&
           altLicenceIntro == other.altLicenceIntro && centerPages == other.centerPages &&
           option3 == other.option3 && offerLaunch == other.offerLaunch &&
           useRegistryFile == other.useRegistryFile && offerLoginItem == other.offerLoginItem &&
           userInfoPage == other.userInfoPage && userNameField == other.userNameField &&
           companyField == other.companyField && updateMode == other.updateMode &&
           updateThreshold == other.updateThreshold &&
           deleteRegistryFile == other.deleteRegistryFile &&
           languagePage == other.languagePage && setupTypePage == other.setupTypePage &&
           welcomePage == other.welcomePage && licencePage == other.licencePage &&
           copyFiles == other.copyFiles && prefillFromEarlier == other.prefillFromEarlier &&
           prefillUserName == other.prefillUserName && prefillCompany == other.prefillCompany &&
           prefillDestination == other.prefillDestination &&
           setupTypeLayout == other.setupTypeLayout;
}

void LoadFileParams::RemoveDossier(Dossier* folder)
{
    // Walks each group's list backwards so RemoveAt does not skip the entry after one it removed,
    // and so every duplicate goes. Groups are cleaned even when the folder is not in folders.
    for (Groupe* group : groups)
        for (int i = group->folders.GetSize() - 1; i >= 0; --i)
            if (group->folders[i] == folder)
                group->folders.RemoveAt(i);
    // The folder is only unlisted, not deleted: the caller owns it from here.
    int index = folders.Find(folder);
    if (index >= 0)
        folders.RemoveAt(index);
}

void LoadFileParams::RemoveGroupe(Groupe* group)
{
    int index = groups.Find(group);
    // A group not in the list is left alone, setup types included, and is not deleted.
    if (index < 0)
        return;
    for (InstallType* setupType : setupTypes)
        for (int i = setupType->groups.GetSize() - 1; i >= 0; --i)
            if (setupType->groups[i] == group)
                setupType->groups.RemoveAt(i);
    // The group is removed from every setup type before the delete, so none keeps a pointer to
    // freed memory.
    groups.RemoveAt(index);
    delete group;
}

void LoadFileParams::RemoveSetup(InstallType* setupType)
{
    int index = setupTypes.Find(setupType);
    if (index < 0)
        return;
    // Nothing in this class points at setup types, so unlisting and deleting is enough.
    setupTypes.RemoveAt(index);
    delete setupType;
}

// Returns the first group in list order that holds the folder, or nullptr when none does.
Groupe* LoadFileParams::GetGroupeWithDossier(const Dossier* folder) const
{
    for (Groupe* group : groups)
        if (group->folders.Find(folder) >= 0)
            return group;
    return nullptr;
}

// Gives the folder's position in folders, or a negative value when it is not listed.
int LoadFileParams::ObjectToIndex(const Dossier* folder) const
{
    return folders.Find(folder);
}

int LoadFileParams::ObjectToIndexGroupe(const Groupe* group) const
{
    return groups.Find(group);
}

int LoadFileParams::ObjectToIndexInstallType(const InstallType* setupType) const
{
    return setupTypes.Find(setupType);
}

void LangToISO(int languageBit, char* out)
{
    const char* name = nullptr;
    // Only a single language bit maps to a name. A mask with several bits set, or zero, falls to
    // default and leaves out untouched.
    switch (languageBit) {
    case kLangEnglish: name = "English"; break;
    case kLangFrench: name = "French"; break;
    case kLangGerman: name = "German"; break;
    case kLangJapanese: name = "Japanese"; break;
    default: return;
    }
    std::strcpy(out, name);
}
