// Sizes of an install, the archive parts it needs, the chosen setup type, and free space.
#include "InstallTestSupport.h"

#include "MountTable.h"

#include <gtest/gtest.h>

#include <cstring>

using wyntest::WriteFile;

namespace {

// Builds configurations in memory: folders with a size, a platform and a 1-based part number,
// groups of folders, and setup types of groups, over three empty part records.
struct InstallSize : InstallerTest {
    Dossier* AddFolder(int size, int platform, int part)
    {
        Dossier* folder = new Dossier;
        folder->size = size;
        folder->platform = platform;
        folder->part = part;
        install.config.folders.Add(folder);
        return folder;
    }
    Groupe* AddGroup(std::initializer_list<Dossier*> folders, const char* registryFile = "")
    {
        Groupe* group = new Groupe;
        for (Dossier* folder : folders)
            group->folders.Add(folder);
        group->registryBaseName = registryFile;
        install.config.groups.Add(group);
        return group;
    }
    InstallType* AddType(const char* name, std::initializer_list<Groupe*> groups)
    {
        InstallType* type = new InstallType;
        type->name = name;
        for (Groupe* group : groups)
            type->groups.Add(group);
        install.config.setupTypes.Add(type);
        return type;
    }
    // One character per part, '1' where it is needed, e.g. "101" when parts 1 and 3 are needed.
    std::string Needed() const
    {
        std::string flags;
        for (int i = 0; i < install.config.parts.GetSize(); ++i)
            flags += install.config.parts[i]->needed ? '1' : '0';
        return flags;
    }

    void SetUp() override
    {
        InstallerTest::SetUp();
        install.nLanguage = kLangEnglish;
        // Starts from exactly three parts, whatever the configuration held.
        install.config.DeleteParts();
        for (int i = 0; i < 3; ++i)
            install.config.parts.Add(new Zipinfo);
    }
};

// The total adds the Mac and both-platform folders, skips the PC one, and does not overflow:
// 2,000,000,000 twice is 4,000,000,000, beyond a 32-bit int.
TEST_F(InstallSize, TotalCountsMacFoldersInSixtyFourBits)
{
    AddFolder(2000000000, kPlatformMac, 1);
    AddFolder(2000000000, kPlatformBoth, 2);
    AddFolder(5, kPlatformPC, 3);
    install.config.parts[2]->needed = 1;
    install.CalcTotalInstallSize();
    EXPECT_EQ(install.nInstallSize, 4000000000LL);
    EXPECT_EQ(Needed(), "001");  // not touched
}

// CalcInstallSize clears every needed flag first, then counts the folders of the selected, enabled
// groups that match the language: mac's 100 plus odd's 1 and 2 give 103; pc's 1000 is not counted.
TEST_F(InstallSize, GroupsCountWhenChosenAndMarkTheirParts)
{
    Dossier* mac = AddFolder(100, kPlatformMac, 1);
    Dossier* pc = AddFolder(1000, kPlatformPC, 2);
    Dossier* both = AddFolder(10, kPlatformBoth, 3);
    Dossier* noPart = AddFolder(1, kPlatformMac, 0);
    Dossier* pastTheList = AddFolder(2, kPlatformMac, 4);
    Groupe* chosen = AddGroup({mac, pc}, "First.reg");
    Groupe* french = AddGroup({both});
    // While the language is English this mask leaves the group out of the type's size;
    // CalcGroupsSize on the group alone still counts its 10.
    french->languageMask = kLangFrench;
    Groupe* unselected = AddGroup({both});
    unselected->selected = 0;
    Groupe* disabled = AddGroup({both});
    disabled->enabled = 0;
    Groupe* odd = AddGroup({noPart, pastTheList}, "Second.reg");
    InstallType* type = AddType("Typical", {chosen, french, unselected, disabled, odd});
    install.config.parts[2]->needed = 1;

    EXPECT_EQ(install.CalcInstallSize(type, &install.config.parts), 103);
    EXPECT_EQ(Needed(), "100");  // cleared first; PC folders and odd parts mark nothing
    EXPECT_EQ(install.strRegFile.ToString(), "Second.reg");  // the last chosen group's
    // CalcGroupsSize marks its group's part without clearing the flags first, so "100" becomes
    // "101".
    EXPECT_EQ(install.CalcGroupsSize(french, &install.config.parts), 10);
    EXPECT_EQ(Needed(), "101");
}

// PrepareInstall takes the first type whose name matches nSetupType's exactly; "compact" matches
// nothing, and when no type matches, pInstallType is null and nInstallSize keeps its last value.
TEST_F(InstallSize, PrepareInstallPicksTheTypeByItsExactName)
{
    Dossier* small = AddFolder(1, kPlatformMac, 1);
    Dossier* large = AddFolder(50, kPlatformMac, 2);
    InstallType* first = AddType("Typical", {AddGroup({small})});
    AddType("Typical", {AddGroup({large})});
    AddType("compact", {AddGroup({large})});
    InstallType* full = AddType("Full", {AddGroup({small, large})});
    const struct {
        int setupType;
        InstallType* chosen;
        int64_t size;
    } cases[] = {
        {kSetupTypical, first, 1}, {kSetupCompact, nullptr, 1}, {kSetupFull, full, 51},
        {kSetupCustom, nullptr, 51}, {7, nullptr, 51}, {-1, nullptr, 51},
    };
    for (const auto& c : cases) {
        install.nSetupType = c.setupType;
        install.PrepareInstall();
        EXPECT_EQ(install.pInstallType, c.chosen) << c.setupType;
        EXPECT_EQ(install.nInstallSize, c.size) << c.setupType;  // kept when none matched
    }
}

TEST_F(InstallSize, FreeSpaceOfTheVolumeOfTheNearestExistingFolder)
{
    WriteFile("/Applications/Old/x", "");
    WriteFile("/Volumes/Big/Stuff/y", "");
    // 123456 bytes in 512-byte blocks: 241 whole blocks give 123392 bytes, 123392 / 1024 = 120.50
    // KB.
    ASSERT_EQ(macsim::MountTable::SetFreeSpace("/", 123456, 512), 0);
    ASSERT_EQ(macsim::MountTable::Mount("/dev/disk3", "/Volumes/Big", false), 0);
    // 5368709120 bytes in 4096-byte blocks, shown as 5.00 GB.
    ASSERT_EQ(macsim::MountTable::SetFreeSpace("/Volumes/Big", 5368709120ULL, 4096), 0);
    const char* units[] = {"bytes", "KB", "MB", "GB"};
    // The formatted text takes its units from these fields, so they are filled here.
    for (int i = 0; i < 4; ++i)
        std::strcpy(install.szSizeUnits[i], units[i]);

    const struct {
        const char16_t* path;
        int result;
        double bytes;
        const char* text;
        double block;
    } cases[] = {
        {u"/Applications/Old", 1, 123392, "120.50 KB", 512},  // whole blocks of 512 bytes
        {u"/Applications/New/Deeper/Still", 1, 123392, "120.50 KB", 512},
        {u"/NotThereYet", 1, 123392, "120.50 KB", 512},  // directly under the root
        {u"/", 1, 123392, "120.50 KB", 512},
        {u"/Applications/Old/x/inside", 1, 123392, "120.50 KB", 512},  // a file is no folder
        {u"/Volumes/Big/Stuff", 1, 5368709120.0, "5.00 GB", 4096},
        {u"/Volumes/Big/New\\Folder", 1, 5368709120.0, "5.00 GB", 4096},
        {u"relative", 0, -1, "untouched", -1},
        {u"", 0, -1, "untouched", -1},
    };
    // The text starts as "untouched", so a failure that writes nothing stays visible.
    for (const auto& c : cases) {
        char text[64] = "untouched";
        double bytes = -1, block = -1;
        const std::string path = WYNString(c.path).ToString();
        EXPECT_EQ(install.GetFreeSpaceFromPath(c.path, text, sizeof text, &bytes, &block), c.result) << path;
        EXPECT_EQ(bytes, c.bytes) << path;
        EXPECT_EQ(block, c.block) << path;
        EXPECT_STREQ(text, c.text) << path;
    }
}

}  // namespace
