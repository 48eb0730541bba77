#include "MenuTestSupport.h"

#include "WYNMenu.h"

#include <dirent.h>
#include <fstream>
#include <sstream>

namespace {

using namespace menutest;

std::vector<std::string> Corpus(const std::string& extension)
{
    std::vector<std::string> names;
    std::string folder = wyntest::FixturePath("damaged-menus");
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir)) {
            std::string name = entry->d_name;
            if (name.size() > 4 && name.compare(name.size() - 4, 4, extension) == 0)
                names.push_back(name);
        }
        closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string HostFile(const std::string& hostPath)
{
    std::ifstream in(hostPath, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

class DamagedMenuFileTest : public MenuTest {};

// The set is bound from good files; the damaged one replaces the menu file afterwards, as
// menus read it each time one is made.
TEST_F(DamagedMenuFileTest, MenusOfDamagedFilesLoadEmpty)
{
    std::vector<std::string> corpus = Corpus(".erm");
    ASSERT_GE(corpus.size(), 8u);
    MakeFixtureApp();
    for (const std::string& name : corpus) {
        wyntest::WriteFile(std::string(kBase) + ".erm", HostFile(wyntest::FixturePath("damaged-menus/" + name)));
        for (int id = 0; id < 5; ++id) {
            WYNMenu menu(id, nullptr, true);
            EXPECT_EQ(menu.CountItems(), 0) << name << " menu " << id;
            EXPECT_EQ(menu.GetMenuID(), 0) << name << " menu " << id;
        }
    }
    EXPECT_TRUE(app->m_aMenus.empty());
}

TEST_F(DamagedMenuFileTest, DamagedAcceleratorFilesGiveTheirWholeRecords)
{
    const std::map<std::string, int> records = {
        {"cut-record.era", 1}, {"empty.era", 0}, {"huge-count.era", 1},
        {"negative-count.era", 1}, {"no-count.era", 0}, {"short-header.era", 0},
    };
    std::vector<std::string> corpus = Corpus(".era");
    ASSERT_EQ(corpus.size(), records.size());
    MakeFixtureApp();
    for (const std::string& name : corpus) {
        std::string path = "/Applications/Damaged.era";
        wyntest::WriteFile(path, HostFile(wyntest::FixturePath("damaged-menus/" + name)));
        WYNAcceleratorMapping table(path.c_str(), WYNString());
        ASSERT_EQ(table.CountAccelerators(), records.at(name)) << name;
        if (table.CountAccelerators()) {
            EXPECT_EQ(table.AcceleratorAt(0).CommandID(), 100) << name;
        }
    }
}

}  // namespace
