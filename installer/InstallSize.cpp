// How much an install writes, which archive parts it needs, and how much room there is.
#include "WYNInstallApp.h"

#include "DestinationCheck.h"
#include "VolumeSpace.h"

#include <string>

namespace {

// Indexed by nSetupType, so the order must follow the setup-type constants; setup types are
// matched against these names, not by position in config.setupTypes.
const char* const kSetupTypeNames[] = {"Typical", "Compact", "Custom", "Full"};

bool Counts(const Dossier* folder)
{
    return folder->platform == kPlatformMac || folder->platform == kPlatformBoth;
}

}  // namespace

// Clears pInstallType first, so an out-of-range type or a name no setup type carries leaves it
// null and nInstallSize unchanged.
void WYNInstallApp::PrepareInstall()
{
    pInstallType = nullptr;
    if (nSetupType < kSetupTypical || nSetupType > kSetupFull)
        return;
    for (int i = 0; i < config.setupTypes.GetSize(); ++i) {
        if (config.setupTypes[i]->name == kSetupTypeNames[nSetupType]) {
            pInstallType = config.setupTypes[i];
            nInstallSize = CalcInstallSize(pInstallType, &config.parts);
            return;
        }
    }
}

// Resets every part's needed flag, then adds only groups that are chosen, enabled and include the
// current language; each such group with a registry base name overwrites strRegFile, so the last
// one wins.
int64_t WYNInstallApp::CalcInstallSize(InstallType* type, WYNArray<Zipinfo*>* parts)
{
    for (int i = 0; i < parts->GetSize(); ++i)
        (*parts)[i]->needed = 0;
    int64_t total = 0;
    for (int g = 0; g < type->groups.GetSize(); ++g) {
        Groupe* group = type->groups[g];
        if (!IsGroupChosen(type, group) || !group->enabled || !(group->languageMask & nLanguage))
            continue;
        if (!group->registryBaseName.IsEmpty())
            strRegFile = group->registryBaseName.c_str();
        total += CalcGroupsSize(group, parts);
    }
    return total;
}

InstallType* WYNInstallApp::CustomType() const
{
    for (int i = 0; i < config.setupTypes.GetSize(); ++i)
        if (config.setupTypes[i]->name == kSetupTypeNames[kSetupCustom])
            return config.setupTypes[i];
    return nullptr;
}

bool WYNInstallApp::IsGroupChosen(const InstallType* type, const Groupe* group) const
{
    // For the custom type a tick in aCustomTicks overrides the group's own selected flag; groups
    // without a tick, and other types, fall back to selected.
    if (type && type == CustomType()) {
        const auto tick = aCustomTicks.find(group);
        if (tick != aCustomTicks.end())
            return tick->second != 0;
    }
    return group->selected != 0;
}

int64_t WYNInstallApp::CalcGroupsSize(Groupe* group, WYNArray<Zipinfo*>* parts)
{
    int64_t total = 0;
    for (int f = 0; f < group->folders.GetSize(); ++f) {
        const Dossier* folder = group->folders[f];
        if (!Counts(folder))
            continue;
        total += folder->size;
        // Parts are numbered from 1: part 2 marks (*parts)[1]; a part of 0 or past the array adds
        // its size but marks nothing.
        if (folder->part >= 1 && folder->part <= parts->GetSize())
            (*parts)[folder->part - 1]->needed = 1;
    }
    return total;
}

void WYNInstallApp::CalcTotalInstallSize()
{
    int64_t total = 0;
    // Counts every Mac or shared folder in the configuration, whatever the groups or their
    // selection.
    for (int f = 0; f < config.folders.GetSize(); ++f) {
        if (Counts(config.folders[f]))
            total += config.folders[f]->size;
    }
    nInstallSize = total;
}

int WYNInstallApp::GetFreeSpaceFromPath(const WCHAR* path, char* text, size_t textSize, double* bytes,
                                        double* blockSize)
{
    // Capped at kFolderBufferSize - 1 characters, with backslashes turned into slashes.
    std::string folder = WYNString(path).Left(kFolderBufferSize - 1).ToString();
    for (char& c : folder)
        c = c == '\\' ? '/' : c;
    // A folder not made yet is measured on the volume of its nearest existing parent, up
    // to the root itself.
    double free = 0, block = 0;
    while (!VolumeFreeBytes(folder, free, &block)) {
        const size_t slash = folder.find_last_of('/');
        if (slash == std::string::npos || folder == "/")
            return 0;
        // Example: "/a/b" fails, then "/a" is tried, then "/"; a slash at index 0 keeps the root
        // rather than an empty path.
        folder.resize(slash == 0 ? 1 : slash);
    }
    if (text && textSize > 0)
        FormatSizeText(*this, free).ToSBCS(text, int(textSize));
    if (bytes)
        *bytes = free;
    if (blockSize)
        *blockSize = block;
    return 1;
}
