/*
 * Checks that opening an address or a help topic writes a small redirect page to one temporary
 * file, whose script sets location.href to the escaped target. It also checks that the simulated
 * system is then asked to open that file, not the address itself. PageTarget reads the page back
 * and cuts away the fixed script head and tail, so each expectation compares only the target text.
 */
#include "AppTestSupport.h"

namespace {

using namespace apptest;

class HelpAndUrlTest : public AppTest {
protected:
    const std::string kPage = "/Applications/Temp/filetolaunch.htm";

    std::string PageTarget()
    {
        std::string page = wyntest::ReadFile(kPage);
        std::string head = "<script type=\"text/javascript\">\n\tlocation.href = \"";
        std::string tail = "\"\n</script>\n";
        // The size test comes before the tail compare so page.size() - tail.size() cannot wrap; on
        // any mismatch the page is returned inside a marker so a failed EXPECT_EQ shows what was
        // written.
        if (page.compare(0, head.size(), head) != 0 || page.size() < head.size() + tail.size() ||
            page.compare(page.size() - tail.size(), tail.size(), tail) != 0)
            return "(not a redirect page: " + page + ")";
        return page.substr(head.size(), page.size() - head.size() - tail.size());
    }
};

TEST_F(HelpAndUrlTest, RedirectPageCarriesTheTargetAndIsOpened)
{
    MakeApp();
    struct Case {
        std::u16string address;
        std::string target;
    } cases[] = {
        {u"https://example.com/a?b=1#top", "https://example.com/a?b=1#top"},
        {u"http://example.com/x\\y", "http://example.com/x/y"},
        {u"\\Applications\\Help\\Read Me.htm", "file://localhost/Applications/Help/Read\\u0020Me.htm"},
        // Nothing in an address can end the string or the script around it.
        {u"https://x/\"</script><script>alert(1)//", "https://x/\\u0022\\u003C/script\\u003E\\u003Cscript\\u003Ealert(1)//"},
        {u"https://x/caf\u00e9", "https://x/caf\\u00E9"},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(app->OpenURL(c.address.c_str()));
        EXPECT_EQ(PageTarget(), c.target);
        ASSERT_FALSE(macsim::OpenedURLs().empty());
        EXPECT_EQ(macsim::OpenedURLs().back(), "file://localhost/Applications/Temp/filetolaunch.htm");
    }
}

TEST_F(HelpAndUrlTest, HelpOpensItsFileAtTheTopic)
{
    MakeApp();
    app->ShowHelp(12);  // no help file yet
    EXPECT_TRUE(macsim::OpenedURLs().empty());
    wyntest::WriteFile("/Applications/Help/Res_csh.htm", "<html></html>");
    app->ShowHelp(-1);
    EXPECT_TRUE(macsim::OpenedURLs().empty());
    app->ShowHelp(12);
    ASSERT_EQ(macsim::OpenedURLs().size(), 1u);
    EXPECT_EQ(PageTarget(), "file://localhost/Applications/Help/Res_csh.htm#12");
}

}  // namespace
