// The column list: widths shared out as columns come, separator drags, sorting by a
// clicked title, and the lines its paint pass draws.
#include "ControlInputSupport.h"
#include "WYNColumnListBoxCtrl.h"
#include "WYNFont.h"

#include <functional>
#include <string>

namespace {

using namespace ctltest;
using dlgtest::DialogTest;

// A list whose own list rectangle is 300 wide: control 303 wide (insets 2 and 1).
WYNColumnListBoxCtrl* AddList(RecordingDialog& d, int flags, bool resizable)
{
    auto* list = new WYNColumnListBoxCtrl(&d, 410, WYNRect(10, 10, 313, 200), 0, 1, flags, resizable);
    d.AddControl(list);
    return list;
}

// A column line that counts how often it is drawn.
class CountingColumnLine : public WYNColumnListBoxLine {
public:
    CountingColumnLine(WYNListBoxCtrl* list, int* draws) : WYNColumnListBoxLine(list, false), draws(draws) {}
    void DrawItem(WYNTrueColorDC* dc, const CLR& t, const CLR& b, const WYNRect* r) override
    {
        ++*draws;
        WYNColumnListBoxLine::DrawItem(dc, t, b, r);
    }
    int* draws;
};

std::string Column0(WYNColumnListBoxCtrl* list)
{
    std::string s;
    for (int i = 0; i < list->GetCount(); ++i) {
        const WYNString t = static_cast<WYNColumnListBoxLine*>(list->GetLine(i))->GetColumnText(0);
        for (int k = 0; k < t.GetLength(); ++k)
            s += char(t[k]);
    }
    return s;
}

TEST_F(DialogTest, ColumnsShareTheWidthEqually)
{
    RecordingDialog d;
    auto* list = AddList(d, 0, false);
    EXPECT_TRUE(list->IsMultipleSelection());
    for (const char16_t* t : {u"Name", u"Size", u"Date"})
        list->AddColumn(t, 1, 1);
    EXPECT_EQ(list->GetColumnWidth(0), 100);
    EXPECT_EQ(list->GetColumnWidth(2), 100);
    list->AddColumn(u"Kind", 1, 1);
    EXPECT_EQ(list->GetColumnWidth(3), 75);
    EXPECT_EQ(list->GetColumnWidth(4), -1);
    auto* line = new WYNColumnListBoxLine(list, false);
    list->AddItem(line, 0);
    line->SetColumnText(4, u"ignored");  // no such column
    line->SetColumnText(1, u"12 KB");
    EXPECT_EQ(line->GetColumnText(1), WYNString(u"12 KB"));
    EXPECT_EQ(line->GetColumnText(4), WYNString(u""));
    EXPECT_EQ(line->GetItemWidth(), 300);
}

TEST_F(DialogTest, SeparatorDragResizesAboveTenPixels)
{
    RecordingDialog d;
    auto* list = AddList(d, 0, true);
    list->AddColumn(u"A", 1, 1);
    list->AddColumn(u"B", 1, 1);  // 150 each; the first separator at x = 10 + 150
    const int y = 20;
    struct Step {
        int x;
        int width;
    } steps[] = {{190, 180}, {100, 90}, {15, 90}, {170, 160}};
    d.Down(162, y);
    for (const Step& s : steps) {
        d.Move(s.x, y);
        EXPECT_EQ(list->GetColumnWidth(0), s.width) << s.x;
    }
    d.Up(170, y);
    EXPECT_FALSE(list->IsCapture());
}

TEST_F(DialogTest, TitleClicksSortByTheirColumn)
{
    RecordingDialog d;
    auto* list = AddList(d, WYNListBoxCtrl::kSorted, false);
    list->AddColumn(u"Name", 1, 1);
    list->AddColumn(u"Kind", 1, 1);
    const char16_t* rows[][2] = {{u"b", u"x"}, {u"c", u"z"}, {u"a", u"y"}};
    for (auto& row : rows) {
        auto* line = new WYNColumnListBoxLine(list, false);
        line->SetColumnText(0, row[0]);
        line->SetColumnText(1, row[1]);
        list->AddItem(line, 0);
        list->DoSort();
    }
    EXPECT_EQ(Column0(list), "abc");
    const int y = list->GetControlRect().top + 8;
    struct Step {
        int x;
        const char* order;
        int sortColumn;
    } steps[] = {{40, "cba", 0}, {40, "abc", 0}, {200, "bac", 1}, {200, "cab", 1}};
    for (const Step& s : steps) {
        d.Click(s.x, y);
        EXPECT_EQ(Column0(list), s.order) << s.x;
        EXPECT_EQ(list->GetSortColumn(), s.sortColumn);
    }
    // Pressed on one title and released on the other: nothing changes.
    d.Down(40, y);
    d.Up(200, y);
    EXPECT_EQ(Column0(list), "cab");
    EXPECT_FALSE(list->IsCapture());
}

// A change of a line's look draws that line; any move of the view draws every line in it,
// over the list's background.
TEST_F(DialogTest, ColumnListDrawsChangedLinesAndTheWholeViewOnceItMoves)
{
    RecordingDialog d;
    auto* list = AddList(d, 0, false);
    list->AddColumn(u"Name", 1, 1);
    int draws = 0;
    for (int i = 0; i < 40; ++i) {
        auto* line = new CountingColumnLine(list, &draws);
        line->SetColumnText(0, u"row");
        list->AddItem(line, 0);
    }
    const auto inView = [&] { return list->LastVisibleItem() - list->FirstVisibleItem() + 1; };
    d.UpdateWindow();
    EXPECT_EQ(draws, inView());
    EXPECT_TRUE(list->GetVScroll()->IsVisible());
    const struct {
        const char* step;
        std::function<void()> act;
        std::function<int()> draws;
    } steps[] = {
        {"nothing changed", [] {}, [] { return 0; }},
        {"one line selected", [&] { list->SetCurSel(2); }, [] { return 1; }},
        {"moved down two lines", [&] { list->SetTopIndex(2); }, inView},
        {"moved by a pixel", [&] { list->ScrollTo(WYNPoint(0, list->Offset().y + 1)); }, inView},
        {"the caret moved", [&] { list->SetCurSel(4); }, [] { return 2; }},
    };
    for (const auto& s : steps) {
        draws = 0;
        s.act();
        d.UpdateWindow();
        EXPECT_EQ(draws, s.draws()) << s.step;
    }
    // Each line drawn after the move shows its own background over the fill: line 2
    // selected, line 3 not (the list has no focus).
    const WYNRect r = list->GetListRect();
    const int ih = list->GetItemHeight(), top2 = r.top + 2 * ih - list->Offset().y;
    EXPECT_EQ(d.Rgb(r.right - 3, top2 + 2), 0xD4D7E6u);
    EXPECT_EQ(d.Rgb(r.right - 3, top2 + ih + 2), 0xF2F3FAu);
}

// In a sorted list the title under the pointer stands out: the titles are drawn again, the
// lines are not.
TEST_F(DialogTest, HoveringATitleRedrawsTheTitlesAlone)
{
    RecordingDialog d;
    auto* list = AddList(d, WYNListBoxCtrl::kSorted, false);
    list->AddColumn(u"Name", 1, 1);
    list->AddColumn(u"Kind", 1, 1);  // 150 each
    int draws = 0;
    for (int i = 0; i < 3; ++i)
        list->AddItem(new CountingColumnLine(list, &draws), 0);
    d.UpdateWindow();
    const WYNRect c = list->GetControlRect();
    // The first title's cell as the dialog shows it.
    const auto firstTitle = [&] {
        std::vector<uint32_t> pixels;
        for (int y = c.top + 2; y < c.top + 17; ++y)
            for (int x = c.left + 2; x < c.left + 140; ++x)
                pixels.push_back(d.Rgb(x, y));
        return pixels;
    };
    const std::vector<uint32_t> plain = firstTitle();
    draws = 0;
    d.Move(c.left + 40, c.top + 8);
    d.UpdateWindow();
    EXPECT_NE(firstTitle(), plain);
    EXPECT_EQ(draws, 0);
    d.Move(c.left + 200, c.top + 8);  // over the second title
    d.UpdateWindow();
    EXPECT_EQ(firstTitle(), plain);
    EXPECT_EQ(draws, 0);
}

}  // namespace
