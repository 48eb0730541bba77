#include "AppTestSupport.h"

#include "Alerts.h"


namespace {

using namespace apptest;

class DamagedResourceTest : public AppTest {};

// Every damaged string file either fails to bind with the damage alert (too short to be a
// resource file) or gives lookups that stay inside the caller's buffer and are terminated.
TEST_F(DamagedResourceTest, ReplayOfDamagedStringFiles)
{
    std::vector<std::string> corpus = wyntest::FixtureFiles("damaged-strings", ".ers");
    ASSERT_GE(corpus.size(), 10u);
    for (const std::string& name : corpus) {
        SetUp();
        std::string bytes = wyntest::ReadHostFile(wyntest::FixturePath("damaged-strings/" + name));
        LayResourceSet(kBase, 0, {});
        wyntest::WriteFile(std::string(kBase) + ".ers", bytes);
        app = std::make_unique<TestApp>("Wyn installer", "1.0", "Res", nullptr, false);
        if (bytes.size() < 256) {
            EXPECT_TRUE(app->ConstructionFailed()) << name;
            ASSERT_EQ(macsim::RecordedAlerts().size(), 1u) << name;
            EXPECT_NE(macsim::RecordedAlerts()[0].explanation.find("damaged"), std::string::npos) << name;
        } else {
            ASSERT_FALSE(app->ConstructionFailed()) << name;
            for (UINT id = 0; id < 80; ++id) {
                std::u16string buffer(20, u'#');
                bool found = app->GetString(id, buffer.data(), 8);
                EXPECT_EQ(buffer.substr(8), std::u16string(12, u'#')) << name << " id " << id;
                if (!found)
                    EXPECT_EQ(buffer[0], u'\0') << name << " id " << id;
                else
                    EXPECT_LT(app->GetString(id).GetLength(), WYNApplication::kStringUnits) << name;
            }
        }
        TearDown();
    }
}

// The product's strings are formats the framework fills with what each call passes (one
// text here): a string asking for more, or for other kinds, or to write through an
// argument is shown as it stands.
TEST_F(DamagedResourceTest, StringsFormattedWithTheOneTextPassed)
{
    const std::string bytes = wyntest::ReadHostFile(wyntest::FixturePath("damaged-strings/format-directives.ers"));
    LayResourceSet(kBase, 0, {});
    wyntest::WriteFile(std::string(kBase) + ".ers", bytes);
    app = std::make_unique<TestApp>("Wyn installer", "1.0", "Res", nullptr, false);
    ASSERT_FALSE(app->ConstructionFailed());
    for (UINT id = 0; id < 5; ++id) {
        WYNString formatted;
        formatted.Format(id, u"Demo");
        EXPECT_EQ(formatted, id == 4 ? WYNString(u"Install Demo now") : app->GetString(id)) << id;
    }
}

TEST_F(DamagedResourceTest, ShortDialogOrMenuFileFailsTheBinding)
{
    for (const char* ext : {".erd", ".erm"}) {
        SetUp();
        LayResourceSet(kBase, 0, {{1, u"Hello"}});
        wyntest::WriteFile(std::string(kBase) + ext, "WYN");
        app = std::make_unique<TestApp>("Wyn installer", "1.0", "Res", nullptr, false);
        EXPECT_TRUE(app->ConstructionFailed()) << ext;
        EXPECT_EQ(macsim::ExitRequests(), 1) << ext;
        TearDown();
    }
}

}  // namespace
