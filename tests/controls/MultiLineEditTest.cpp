// The multi-line edit: wrapped lines, caret moves by line and column, the view following
// the caret, its own scroll bar and the painting of a selection over several lines.
#include "DialogTestSupport.h"
#include "WYNFont.h"
#include "WYNMultiLineEditCtrl.h"
#include "WYNTextClipboard.h"
#include "InputEvents.h"
#include "ReferenceImage.h"

namespace {

using namespace dlgtest;

class MultiLineTest : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        dialog = std::make_unique<TestDialog>(-1);
        dialog->InitialSetup();
        font = pWYNApplication->GetFont(0);
        // Wide enough for "abcd abcd " and four lines high.
        int w = 0;
        for (char16_t c : std::u16string(u"abcd abcd "))
            w += font->GetCharWidth(c);
        const int lines = 4 * (font->height + 1);
        edit = new WYNMultiLineEditCtrl(dialog.get(), 100, WYNRect(10, 10, 10 + w + 6 + 14 + 2, 10 + lines + 5), 0, 1);
        dialog->AddControl(edit);
    }
    void TearDown() override
    {
        dialog.reset();
        DialogTest::TearDown();
    }
    void Key(UINT key, UINT modifier = 0)
    {
        if (modifier)
            edit->OnKeyDown(modifier, 0, 0);
        edit->OnKeyDown(key, 0, 0);
        if (modifier)
            edit->OnKeyUp(modifier, 0, 0);
    }
    void Focus(const char16_t* text)
    {
        edit->SetText(text);
        edit->SetFocus();
        edit->OnChar(1, 0, 0);
        Key(6, 18);  // Option+Home: the start of the text
    }
    std::u16string Text() const { return std::u16string(static_cast<const WCHAR*>(edit->GetText())); }

    std::unique_ptr<TestDialog> dialog;
    WYNMultiLineEditCtrl* edit = nullptr;
    WYNFont* font = nullptr;
};

TEST_F(MultiLineTest, ReturnAddsALineAndCountsFollow)
{
    Focus(u"");
    EXPECT_EQ(edit->GetNbLines(-1), 1);
    Key(13);
    EXPECT_EQ(Text(), u"\n");
    EXPECT_EQ(edit->GetNbLines(-1), 2);
    EXPECT_EQ(edit->GetCaret(), 1);
    EXPECT_EQ(edit->GetNbLines(1), 2);
}

TEST_F(MultiLineTest, ReturnWithoutTheFlagGoesToTheDialog)
{
    edit->SetFlags(edit->GetFlags() & ~WYNMultiLineEditCtrl::kReturnInserts);
    Focus(u"ab");
    EXPECT_EQ(edit->OnKeyDown(13, 0, 0), 1);
    EXPECT_EQ(Text(), u"ab");
    Key(13, 16);  // Shift+Return inserts
    EXPECT_EQ(Text(), u"\nab");
}

TEST_F(MultiLineTest, VerticalKeysKeepTheColumn)
{
    // Lines: "abcd abcd " (wrapped, 0-9), "ab\n" (10-12), "abcd abcd" (13-21).
    struct Case {
        const char* name;
        int from;
        UINT key, modifier;
        int caret;
    } cases[] = {
        {"down to a shorter line", 8, 12, 0, 12},
        {"down keeps the column", 1, 12, 0, 11},
        {"up from the first line", 2, 10, 0, 2},
        {"up keeps the column", 14, 10, 0, 11},
        {"end stops before the wrap", 1, 5, 0, 9},
        {"home of the line", 15, 6, 0, 13},
        {"option+end", 1, 5, 18, 22},
        {"page down to the last line", 2, 4, 0, 15},
    };
    for (const Case& k : cases) {
        Focus(u"abcd abcd ab\nabcd abcd");
        for (int i = 0; i < k.from; ++i)
            Key(11);
        Key(k.key, k.modifier);
        EXPECT_EQ(edit->GetCaret(), k.caret) << k.name;
    }
}
}  // namespace

namespace {

TEST_F(MultiLineTest, TheBarShowsWhenLinesOverflowAndTheViewFollowsTheCaret)
{
    Focus(u"a\nb\nc");
    dialog->PaintDialog();
    EXPECT_FALSE(edit->GetScrollBar()->IsVisible());
    const int wide = edit->GetTextRect().Width();
    for (int i = 0; i < 4; ++i)
        Key(5, 18), Key(13), edit->OnChar('x', 0, 0);
    dialog->PaintDialog();
    EXPECT_TRUE(edit->GetScrollBar()->IsVisible());
    EXPECT_EQ(edit->GetTextRect().Width(), wide - 14);
    EXPECT_EQ(edit->GetTopLineIndex(), 3);  // the caret's line (the 7th) is the last shown
    Key(6, 18);
    EXPECT_EQ(edit->GetTopLineIndex(), 0);
    EXPECT_EQ(edit->OnMouseWheel(0, -1, WYNPoint()), 0);
    EXPECT_EQ(edit->GetTopLineIndex(), 1);
    // Shrinking back hides the bar and returns to the first line.
    edit->SetText(u"short");
    dialog->PaintDialog();
    EXPECT_FALSE(edit->GetScrollBar()->IsVisible());
    EXPECT_EQ(edit->GetTopLineIndex(), 0);
}

TEST_F(MultiLineTest, ClicksHitTheLineAndColumn)
{
    Focus(u"abcd abcd ab\nabcd abcd");
    edit->OnLButtonUp(0, WYNPoint());  // ends the focusing click
    const WYNRect t = edit->GetTextRect();
    const int lh = font->height + 1;
    struct Case {
        int x, y, caret;
    } cases[] = {
        {t.left, t.top + 1, 0},
        {t.left, t.top + lh + 1, 10},
        {t.right - 1, t.top + lh + 1, 12},      // past a line's end: before its line feed
        {t.left, t.top + 10 * lh, 13},          // below the last line: the last line
        {t.right - 1, t.top + 10 * lh, 22},     // past the end of the text
    };
    for (const Case& k : cases) {
        edit->OnLButtonDown(1, WYNPoint(k.x, k.y));
        edit->OnLButtonUp(0, WYNPoint(k.x, k.y));
        EXPECT_EQ(edit->GetCaret(), k.caret) << k.x << "," << k.y;
    }
}

TEST_F(MultiLineTest, PasteKeepsLineFeedsAndTabsButNoOtherControls)
{
    {
        WYNTextClipboard clipboard;
        ASSERT_TRUE(clipboard.SetText(u"a\nb\tc\x01\r"));
    }
    Focus(u"");
    edit->OnChar(22, 0, 0);
    EXPECT_EQ(Text(), u"a\nb\tc");
}

TEST_F(MultiLineTest, TheBarIsFreedWithTheEdit)
{
    // Run under the address sanitizer: a bar left behind would be reported as a leak.
    dialog->RemoveControl(edit);
    delete edit;
    edit = nullptr;
    SUCCEED();
}

}  // namespace

namespace {

TEST_F(MultiLineTest, ASelectionOverThreeLinesMatchesTheReferencePicture)
{
    ASSERT_EQ(dialog->Create(0, 0), 1);
    app->m_bActive = 1;
    Focus(u"ab\nabcd\nab");
    Key(11);
    for (int i = 0; i < 8; ++i)
        Key(11, 16);
    // The tail of the first line, the whole middle line and the head of the last.
    EXPECT_EQ(edit->GetSelStart(), 1);
    EXPECT_EQ(edit->GetSelLength(), 8);
    edit->OnTimer();  // the blink phase without the caret
    dialog->PaintDialog();
    ExpectMatchesReference(*dialog, edit->GetControlRect(), "multilineedit_selection");
}

TEST_F(MultiLineTest, TheBarsArrowRepeatsThroughTheEditsTimer)
{
    ASSERT_EQ(dialog->Create(0, 0), 1);
    Focus(u"1\n2\n3\n4\n5\n6\n7\n8\n9");
    dialog->PaintDialog();
    ASSERT_TRUE(edit->GetScrollBar()->IsVisible());
    WYNRect bar;
    edit->GetVScrollRect(&bar);
    const WYNPoint arrow(bar.left + 7, bar.bottom - 4);
    WYNPoint screen = arrow;
    dialog->ClientToScreen(&screen);
    macsim::InputEvents::Warp(Point{SInt16(screen.y), SInt16(screen.x)});
    edit->OnLButtonDown(1, arrow);
    EXPECT_EQ(edit->GetTopLineIndex(), 1);
    edit->OnTimer();  // a tick of the shared identifier goes to the pressed bar
    EXPECT_EQ(edit->GetTopLineIndex(), 2);
    edit->OnLButtonUp(0, arrow);
    const bool phase = edit->IsCaretShown();
    edit->OnTimer();  // released: ticks blink the caret again
    EXPECT_NE(edit->IsCaretShown(), phase);
    EXPECT_EQ(edit->GetTopLineIndex(), 2);
}

}  // namespace
