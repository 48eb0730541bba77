/*
 * Replays damaged menu and accelerator fixture files through the menu loader and the accelerator
 * table. Each damaged .erm must give menus with no items and ID 0, and none of them may reach the
 * application's menu list. Each .era must give exactly the record count listed for its name, and
 * the first record's command must be 100. MakeFixtureApp runs before any fixture overwrites a
 * file, so the set is bound from good files.
 */
#include "MenuTestSupport.h"

#include "WYNMenu.h"


namespace {

using namespace menutest;

class DamagedMenuFileTest : public MenuTest {};

// The set is bound from good files; the damaged one replaces the menu file afterwards, as
// menus read it each time one is made.
TEST_F(DamagedMenuFileTest, MenusOfDamagedFilesLoadEmpty)
{
    std::vector<std::string> corpus = wyntest::FixtureFiles("damaged-menus", ".erm");
    // At least eight fixtures are required, so an empty or misplaced fixture directory cannot pass
    // with no checks run.
    ASSERT_GE(corpus.size(), 8u);
    MakeFixtureApp();
    for (const std::string& name : corpus) {
        wyntest::WriteFile(std::string(kBase) + ".erm",
                           wyntest::ReadHostFile(wyntest::FixturePath("damaged-menus/" + name)));
        for (int id = 0; id < 5; ++id) {
            WYNMenu menu(id, nullptr, true);
            EXPECT_EQ(menu.CountItems(), 0) << name << " menu " << id;
            EXPECT_EQ(menu.GetMenuID(), 0) << name << " menu " << id;
        }
    }
    // Across every fixture and all five IDs, no menu built from damaged data was added to the
    // application.
    EXPECT_TRUE(app->m_aMenus.empty());
}

TEST_F(DamagedMenuFileTest, DamagedAcceleratorFilesGiveTheirWholeRecords)
{
    // Expected whole-record count for each fixture name; at() throws for a name missing here.
    const std::map<std::string, int> records = {
        {"cut-record.era", 1}, {"empty.era", 0}, {"huge-count.era", 1},
        {"negative-count.era", 1}, {"no-count.era", 0}, {"short-header.era", 0},
    };
    std::vector<std::string> corpus = wyntest::FixtureFiles("damaged-menus", ".era");
    // Equal sizes tie each fixture on disk to exactly one entry in the map.
    ASSERT_EQ(corpus.size(), records.size());
    MakeFixtureApp();
    for (const std::string& name : corpus) {
        std::string path = "/Applications/Damaged.era";
        wyntest::WriteFile(path, wyntest::ReadHostFile(wyntest::FixturePath("damaged-menus/" + name)));
        WYNAcceleratorMapping table(path.c_str(), WYNString());
        ASSERT_EQ(table.CountAccelerators(), records.at(name)) << name;
        // Only a table with at least one record has a first accelerator whose command can be
        // checked.
        if (table.CountAccelerators()) {
            EXPECT_EQ(table.AcceleratorAt(0).CommandID(), 100) << name;
        }
    }
}

}  // namespace
