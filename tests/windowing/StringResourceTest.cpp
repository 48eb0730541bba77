#include "AppTestSupport.h"

#include "Alerts.h"
#include "WYNFont.h"

#include <atomic>
#include <thread>

namespace {

using namespace apptest;

class StringLookupTest : public AppTest {
protected:
    const std::map<uint32_t, std::u16string> kStrings = {{1, u"Hello"}, {3, std::u16string(40, u'x')}, {5, u"five"}};
};

TEST_F(StringLookupTest, LookupsInTheCompiledStringFile)
{
    // The last record ("five") loses its last unit and its terminator to the file's end.
    LayResourceSet(kBase, 0, {});
    std::string strings = Bytes(BuildStringResourceFile(0, kStrings));
    wyntest::WriteFile(std::string(kBase) + ".ers", strings.substr(0, strings.size() - 4));
    app = std::make_unique<TestApp>("Wyn installer", "1.0", "Res", nullptr, false);

    struct Case {
        UINT id;
        int max;
        bool found;
        std::u16string units;  // what the buffer holds from its start
    } cases[] = {
        {1, 50, true, std::u16string(u"Hello\0#", 7)},
        {2, 50, false, std::u16string(u"\0#", 2)},        // a hole in the table
        {6, 50, false, std::u16string(u"\0#", 2)},        // past the table: a record's bytes
        {0x40000000, 50, false, std::u16string(u"\0#", 2)},
        {3, 30, true, std::u16string(30, u'x') + u"#"},   // cut to the buffer, nothing after
        {5, 50, true, std::u16string(u"fiv\0#", 5)},     // cut by the file, terminated
        {5, 2, true, std::u16string(u"f\0#", 3)},        // ...within the buffer
    };
    for (const Case& c : cases) {
        std::u16string buffer(64, u'#');
        EXPECT_EQ(app->GetString(c.id, buffer.data(), c.max), c.found) << c.id;
        EXPECT_EQ(buffer.substr(0, c.units.size()), c.units) << c.id;
    }
    EXPECT_EQ(app->GetString(3), WYNString(std::u16string(40, u'x').c_str()));
    EXPECT_TRUE(app->GetString(2).IsEmpty());

    // The foundation reaches the strings through the loader the application registered.
    WYNString loaded;
    EXPECT_TRUE(loaded.LoadString(1));
    EXPECT_EQ(loaded, WYNString(u"Hello"));
}

TEST_F(StringLookupTest, WorkersNeverSeeAHalfReboundSet)
{
    LayResourceSet("/Applications/One", 0, {{1, u"one one one one"}});
    LayResourceSet("/Applications/Two", 0, {{1, u"two"}});
    app = std::make_unique<TestApp>("Wyn installer", "1.0", "One", nullptr, false);
    std::atomic<bool> stop{false};
    std::atomic<int> bad{0};
    std::thread reader([&] {
        while (!stop) {
            WYNString text = app->GetString(1);
            if (text != WYNString(u"one one one one") && text != WYNString(u"two"))
                ++bad;
        }
    });
    for (int i = 0; i < 200; ++i)
        ASSERT_TRUE(app->SetResource(i % 2 ? "/Applications/One" : "/Applications/Two", nullptr));
    stop = true;
    reader.join();
    EXPECT_EQ(bad, 0);
}

TEST_F(StringLookupTest, FontsAreCachedUntilTheSetIsRebound)
{
    MakeApp();
    WYNFont* font = app->GetFont(0);
    EXPECT_EQ(app->GetFont(0), font);
    EXPECT_NE(app->GetFont(2), font);
    ASSERT_TRUE(app->SetResource(kBase, nullptr));
    WYNFont* again = app->GetFont(0);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->id, 0u);
}

}  // namespace
