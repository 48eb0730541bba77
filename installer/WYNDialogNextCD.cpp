/*
 * Waits for the next disc of the install. SetupWindow shows the worker's request text and finds
 * the volume holding strInstallSource. It ejects that volume when it is removable, then records
 * the source device and every volume mounted at that moment, and starts a 200 ms watch timer. Each
 * tick looks for a volume from the same device that was not in that set and whose root holds
 * strRequestFolder. The first such volume becomes strInstallSource, in Windows form, and the
 * dialog ends as OK. Browse stops the watch and lets the user pick the folder instead. When statfs
 * fails, no timer runs and only the buttons end the dialog.
 */
#include "WYNDialogNextCD.h"

#include "WYNDialogConfirmCancel.h"

#include "MountTable.h"
#include "SafePath.h"
#include "TextEncoding.h"
#include "WYNInstallApp.h"
#include "WYNPath.h"
#include "WYNSystemFolders.h"

#include <cstring>

namespace {

// Two entries match only when both the device and the mount point match; the tab keeps the two
// parts apart in one string.
std::string VolumeKey(const struct macsim::statfs& entry)
{
    return std::string(entry.f_mntfromname) + '\t' + entry.f_mntonname;
}

// "/Volumes/CD1" as the Pascal name "CD1".
void VolumeName(const char* mountPoint, unsigned char* name)
{
    // A mount point without a slash is used whole.
    const char* slash = std::strrchr(mountPoint, '/');
    const char* leaf = slash ? slash + 1 : mountPoint;
    // The leaf is capped at 63 bytes so it fits, after the length byte, in a 64-byte name.
    // Example: "/Volumes/CD1" gives length 3 followed by "CD1", with no terminator.
    const size_t length = std::min<size_t>(std::strlen(leaf), 63);
    name[0] = static_cast<unsigned char>(length);
    std::memcpy(name + 1, leaf, length);
}

}  // namespace

BEGIN_WYN_MESSAGE_MAP(WYNDialogNextCD, WYNDialog)
ON_WYN_MESSAGE(eMsgCommand, 1002, OnBrowse)
ON_WYN_MESSAGE(eMsgCommand, 1102, OnCancel)
ON_WYN_MESSAGE(eMsgCommand, 1003, OnOK)
END_WYN_MESSAGE_MAP()

WYNDialogNextCD::WYNDialogNextCD(WYNWnd* parent, WYNInstallApp* app)
    : WYNDialog(parent, kResource, -1), app_(app)
{
}

WYNDialogNextCD::~WYNDialogNextCD() = default;

void WYNDialogNextCD::SetupWindow()
{
    SetDlgItemText(1000, app_->strRequestText);
    char path[260] = {};
    UnicodeToSBCS(app_->strInstallSource, path, sizeof path);
    // statfs takes the Mac form of the path, so the source is turned into single-byte text and
    // then converted.
    ConvertToMacFS(path);
    struct macsim::statfs info {};
    if (macsim::statfs(path, &info) == 0) {
        // A fixed disk is never ejected: only a disc can be swapped for the next one.
        if (info.f_flags & macsim::kMountRemovable) {
            unsigned char name[64];
            VolumeName(info.f_mntonname, name);
            UnmountVol(name, 0);
        }
        // The device is recorded even when the volume was not ejected, so a fixed source is still
        // watched.
        sourceDevice_ = info.f_mntfromname;
        struct macsim::statfs* entries = nullptr;
        // The snapshot is taken after the eject request, so volumes still mounted then are never
        // taken for the requested disc.
        const int count = macsim::getmntinfo(&entries, macsim::MNT_WAIT);
        for (int i = 0; i < count; ++i)
            mountedAtStart_.insert(VolumeKey(entries[i]));
        SetTimer(kWatchTimer, kWatchPeriod);
    }
    WYNDialog::SetupWindow();
}

bool WYNDialogNextCD::HoldsExpectedFolder(const char* mountPoint) const
{
    WYNString root(mountPoint), folder;
    return JoinUnder(root, app_->strRequestFolder.c_str(), folder) && WYNDirectoryExists(folder);
}

void WYNDialogNextCD::OnWYNTimer(UINT id)
{
    if (id == kWatchTimer && !sourceDevice_.empty()) {
        struct macsim::statfs* entries = nullptr;
        const int count = macsim::getmntinfo(&entries, macsim::MNT_WAIT);
        for (int i = 0; i < count; ++i) {
            // A volume is skipped unless it comes from the source device, is new since the
            // snapshot, and holds the requested folder.
            if (sourceDevice_ != entries[i].f_mntfromname || mountedAtStart_.count(VolumeKey(entries[i])) ||
                !HoldsExpectedFolder(entries[i].f_mntonname))
                continue;
            char winPath[macsim::kMountOnNameSize];
            std::memcpy(winPath, entries[i].f_mntonname, sizeof winPath);
            ConvertToWinFS(winPath);
            app_->strInstallSource = WYNString(winPath);
            // The timer is killed before OnOK so that no further tick can run against an ended
            // dialog.
            KillTimer(kWatchTimer);
            OnOK();
            break;
        }
    }
    // The base class still gets every timer id, including ids other than the watch timer.
    WYNDialog::OnWYNTimer(id);
}

void WYNDialogNextCD::OnBrowse()
{
    KillTimer(kWatchTimer);
    WCHAR folder[kFolderBufferSize] = {};
    const WYNString& source = app_->strInstallSource;
    // The copy stops one unit short of the buffer, so the zero-filled buffer stays terminated; a
    // longer source is cut.
    for (int i = 0; i < source.GetLength() && i < kFolderBufferSize - 1; ++i)
        folder[i] = source[i];
    WYNString title;
    title.Format(UINT(152), static_cast<const WCHAR*>(app_->strRequestDisc));
    if (BrowseFolder(folder, title))
        app_->strInstallSource = folder;
    // The dialog ends with 1 even when the folder box was dismissed; strInstallSource then stays
    // as it was.
    EndDialog(1);
}
