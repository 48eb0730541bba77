// Lines of a wrapped text: where each starts.
#include "DialogTestSupport.h"
#include "WYNApplication.h"
#include "WYNFont.h"
#include "WYNWrappedLines.h"

namespace {

using namespace dlgtest;

class WrappedLinesTest : public DialogTest {
protected:
    int Width(const std::u16string& s) const
    {
        int w = 0;
        for (char16_t c : s)
            w += font->GetCharWidth(c);
        return w;
    }
    void SetUp() override
    {
        DialogTest::SetUp();
        font = pWYNApplication->GetFont(0);
        ASSERT_NE(font, nullptr);
    }
    WYNFont* font = nullptr;
};

TEST_F(WrappedLinesTest, LineStartsTable)
{
    const int word = Width(u"abcd ");  // one word and its blank per line
    struct Case {
        std::u16string text;
        int width;
        std::vector<int> starts;
    } cases[] = {
        {u"", word, {0}},
        {u"\n", word, {0, 1}},
        {u"ab\ncd\n", word, {0, 3, 6}},
        {u"abcd abcd abcd", word, {0, 5, 10}},
        {u"abcd    abcd", word, {0, 8}},          // blanks at the wrap start no line
        {u"abcd \t\u3000abcd", word, {0, 7}},     // nor tabs and ideographic blanks
        {u"abcd \u8140", word, {0, 5}},           // an ideograph is text, not a blank
        {u"abcdabcdab", Width(u"abcd"), {0, 4, 8}},  // a word wider than the box breaks inside
        {u"abcd     ", word, {0}},                // trailing blanks make no line
        {u"ab\n  cd", word, {0, 3}},              // after a line feed the blanks stay
        {u"abc", 1, {0, 1, 2}},                   // each unit wider than the box goes alone
    };
    for (const Case& k : cases)
        EXPECT_EQ(WYNWrappedLines::LineStarts(*font, k.width, k.text.c_str()), k.starts)
            << std::string(k.text.begin(), k.text.end()) << " @" << k.width;
}

}  // namespace
