// The next-disc prompt: which volume it ejects and which newly mounted one it takes.
#include "MountTable.h"
#include "ProgressDialogSupport.h"
#include "TestApi.h"
#include "WYNDialogNextCD.h"
#include "WYNSystemFolders.h"

#include <filesystem>

namespace {

// Drives the prompt from its idle hook: the first pass runs `act` (a disc put in), the
// following ones let the watch tick, and the last one cancels.
class DrivenNextCD : public WYNDialogNextCD {
public:
    using WYNDialogNextCD::WYNDialogNextCD;
    // The first call runs act, the next six each advance the event clock by 0.2 s, and the seventh
    // cancels, so a prompt that never takes a volume sees 1.2 s of ticks before it ends.
    int OnModalDialogIdle() override
    {
        if (pass == 0 && act)
            act();
        if (++pass > 6)
            OnCancel();
        else
            macsim::EventClock::Advance(0.2);
        return 0;
    }
    std::function<void()> act;
    int pass = 0;
};

// Scans the simulated mount table and is true at the first volume whose mount point matches.
bool Mounted(const std::string& mountPoint)
{
    for (const auto& volume : macsim::MountTable::Volumes())
        if (volume.mountPoint == mountPoint)
            return true;
    return false;
}

TEST_F(ProgressDialogTest, NextDiscTakesOnlyANewVolumeOfTheSameDeviceHoldingTheFolder)
{
    // result is 1 where the new volume is taken and 2 where the prompt runs until the driver
    // cancels; source is the install source expected afterwards.
    struct Case {
        const char* name;
        bool removable;
        const char* newDevice;  // null: nothing put in
        bool holdsFolder;
        int result;
        const char* source;
    } cases[] = {
        {"the disc comes back at another mount point", true, "/dev/disk3", true, 1, "\\Volumes\\CD 2"},
        {"a disc in another drive goes unnoticed", true, "/dev/disk5", true, 2, "\\Volumes\\CD 1"},
        {"the same drive without the folder", true, "/dev/disk3", false, 2, "\\Volumes\\CD 1"},
        {"a fixed disk stays mounted and is not taken again", false, nullptr, true, 2, "\\Volumes\\CD 1"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // A second volume left from an earlier case would otherwise already be mounted when the
        // prompt starts.
        macsim::MountTable::Unmount("/Volumes/CD 2");
        wyntest::WriteFile("/Volumes/CD 1/Data/one.txt", "1");
        ASSERT_EQ(macsim::MountTable::Mount("/dev/disk3", "/Volumes/CD 1", k.removable), 0);
        // Disc Two's content, mounted later from /Discs/Two, holds the requested Data folder only
        // when holdsFolder is set.
        wyntest::WriteFile(k.holdsFolder ? "/Discs/Two/Data/two.txt" : "/Discs/Two/Other/two.txt", "2");
        install->strInstallSource = WYNString("\\Volumes\\CD 1");
        install->strRequestFolder = "Data";
        install->strRequestText = WYNString("Please insert the disc Two.");

        DrivenNextCD dialog(nullptr, install.get());
        dialog.act = [&] {
            // By the first idle pass a removable source has already been ejected, while a fixed
            // one is still mounted.
            EXPECT_EQ(Mounted("/Volumes/CD 1"), !k.removable);
            EXPECT_EQ(dialog.GetDlgItemText(1000).ToString(), "Please insert the disc Two.");
            if (k.newDevice) {
                EXPECT_EQ(macsim::MountTable::Mount(k.newDevice, "/Volumes/CD 2", true, "/Discs/Two"), 0);
            }
        };
        EXPECT_EQ(dialog.DoModal(int(0x80000000), 0), k.result);
        EXPECT_EQ(install->strInstallSource.ToString(), k.source);
        // Every case starts from /dev/disk3, and the prompt reports that device whether or not it
        // took a volume.
        EXPECT_EQ(dialog.SourceDevice(), "/dev/disk3");
        // A fixed source must still be mounted, so unmounting it reports EBUSY; a removable one
        // must already be gone.
        if (!k.removable)
            EXPECT_EQ(macsim::MountTable::Unmount("/Volumes/CD 1"), EBUSY);
        else if (Mounted("/Volumes/CD 1"))
            ADD_FAILURE() << "the source disc was not ejected";
        macsim::MountTable::Unmount("/Volumes/CD 2");
    }
}

TEST_F(ProgressDialogTest, NextDiscButtonsAndAnUnknownSource)
{
    // No mounted volume holds this path, so no source device is known.
    install->strInstallSource = WYNString("\\Nowhere\\At all");
    install->strRequestDisc = WYNString("Two");
    struct Case {
        int button;
        bool chooserPicks;
        int result;
        const char* source;
    } cases[] = {
        {1003, false, 1, "\\Nowhere\\At all"},
        {1102, false, 2, "\\Nowhere\\At all"},
        {1002, false, 1, "\\Nowhere\\At all"},  // the chooser cancelled
        {1002, true, 1, "\\Picked"},
    };
    // The folder chooser's answer must name a folder that exists.
    std::filesystem::create_directories(wyntest::HostPath("/Picked"));
    for (const Case& k : cases) {
        // Without a queued answer the chooser is cancelled and the source stays unchanged.
        if (k.chooserPicks)
            macsim::TestApi::AnswerChooseFolder("/Picked");
        DrivenNextCD dialog(nullptr, install.get());
        dialog.act = [&] { dialog.PostDelayedNotification(eMsgCommand, k.button, nullptr); };
        EXPECT_EQ(dialog.DoModal(int(0x80000000), 0), k.result);
        EXPECT_EQ(install->strInstallSource.ToString(), k.source);
        EXPECT_TRUE(dialog.SourceDevice().empty());
        // A picked folder replaced the source, so the next case starts from the unknown path
        // again.
        install->strInstallSource = WYNString("\\Nowhere\\At all");
    }
}

}  // namespace
