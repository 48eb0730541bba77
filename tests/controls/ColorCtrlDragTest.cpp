// Colours dragged between swatches of a dialog with injected pointer input.
#include "DialogTestSupport.h"

#include "TestApi.h"
#include "WYNColorCtrl.h"
#include "WYNMessageMapHelper.h"

#include <gtest/gtest.h>

using namespace dlgtest;

namespace {

class NotifyDialog : public TestDialog {
public:
    using TestDialog::TestDialog;
    // Logs only about-to-change and changed notices, as (message, id) pairs.
    int OnWYNCommand(int message, int id, void* param) override
    {
        if (message == eMsgChanged || message == eMsgAboutToChange)
            log.push_back({message, id});
        return TestDialog::OnWYNCommand(message, id, param);
    }
    std::vector<std::pair<int, int>> log;
};

ControlRecord SwatchRec(int id, int flags, int left, int top)
{
    // A 40 by 20 swatch record whose top-left corner is (left, top).
    ControlRecord rec = ControlRecord::Make(37);
    rec.id = uint32_t(id);
    rec.left = left;
    rec.top = top;
    rec.right = left + 40;
    rec.bottom = top + 20;
    rec.flags = uint32_t(flags);
    return rec;
}

Point Global(const WYNDialog& dialog, WYNPoint p)
{
    dialog.ClientToScreen(&p);
    // Converts to screen coordinates and builds a QuickDraw Point, which holds v (y) before h (x).
    return Point{SInt16(p.y), SInt16(p.x)};
}

WYNPoint Centre(const WYNControl& c)
{
    const WYNRect r = c.GetControlRect();
    return WYNPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

}  // namespace

TEST_F(DialogTest, ColourDraggedOntoAnEditableSwatchReplacesItsColour)
{
    const CLR red(200, 10, 20), blue(10, 20, 200);
    enum Release { kOnTarget, kOnEmptyDialog, kOutsideWindows };
    struct Case {
        const char* name;
        int targetFlags;
        bool hollowSource;
        bool targetElsewhere;  // the target lies in a second dialog
        Release release;
        bool taken;
    } cases[] = {
        {"editable target", 0, false, false, kOnTarget, true},
        {"frameless target", WYNColorCtrl::kFrameless, false, false, kOnTarget, true},
        {"target in another dialog", 0, false, true, kOnTarget, true},
        {"read-only target", WYNColorCtrl::kReadOnly, false, false, kOnTarget, false},
        {"released over an empty part", 0, false, false, kOnEmptyDialog, false},
        {"released outside every window", 0, false, false, kOutsideWindows, false},
        {"hollow source", 0, true, false, kOnTarget, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NotifyDialog d(-1), other(-1);
        ASSERT_EQ(d.Create(0, 0), 1);
        ASSERT_EQ(other.Create(0, 0), 1);
        // d covers screen x 50..350 and other covers x 400..700; both start at y 60 and are 200
        // high.
        d.SetWindowPos(nullptr, 50, 60, 300, 200, 0);
        other.SetWindowPos(nullptr, 400, 60, 300, 200, 0);
        d.ShowWindow(5);
        other.ShowWindow(5);
        NotifyDialog& targetDialog = c.targetElsewhere ? other : d;
        auto* source = static_cast<WYNColorCtrl*>(CreateControlFromResource(&d, SwatchRec(5, 0, 10, 10)));
        // The target sits at 200,120 in whichever dialog the case picks.
        auto* target =
            static_cast<WYNColorCtrl*>(CreateControlFromResource(&targetDialog, SwatchRec(6, c.targetFlags, 200, 120)));
        ASSERT_NE(source, nullptr);
        ASSERT_NE(target, nullptr);
        // Swatches made after the dialog's set-up are set up by their maker.
        source->SetupControl();
        target->SetupControl();
        source->SetColor(red);
        source->SetHollow(c.hollowSource);
        target->SetColor(blue);
        d.UpdateWindow();
        other.UpdateWindow();

        const Point from = Global(d, Centre(*source));
        const Point to = c.release == kOnTarget        ? Global(targetDialog, Centre(*target))
                         : c.release == kOnEmptyDialog ? Global(d, WYNPoint(150, 160))
                                                       : Point{500, 900};
        macsim::TestApi::MouseDown(from);
        // Four moves at quarter steps; for example, with from.h 80 and to.h 270, h runs 127, 175,
        // 222, 270.
        for (int i = 1; i <= 4; ++i)
            macsim::TestApi::MouseMove(
                Point{SInt16(from.v + (to.v - from.v) * i / 4), SInt16(from.h + (to.h - from.h) * i / 4)});
        macsim::TestApi::MouseUp(to);
        // Dispatching the queued input carries out the drop.
        macsim::TestApi::DispatchPending();

        EXPECT_FALSE(WYNWnd::IsDragInProgress());
        EXPECT_EQ(source->GetColor(), red);
        EXPECT_EQ(target->GetColor(), c.taken ? red : blue);
        using Log = std::vector<std::pair<int, int>>;
        // A taken colour logs about-to-change and then changed, both for swatch 6 and only in the
        // target's dialog.
        EXPECT_EQ(targetDialog.log, c.taken ? Log({{eMsgAboutToChange, 6}, {eMsgChanged, 6}}) : Log());
        if (c.targetElsewhere) {
            EXPECT_EQ(d.log, Log());
        }
        if (c.taken) {
            targetDialog.UpdateWindow();
            const WYNPoint inside = Centre(*target);
            // 0xC80A14 is red (200, 10, 20) read at the target's centre after repainting.
            EXPECT_EQ(targetDialog.Rgb(inside.x, inside.y), 0xC80A14u);
        }
        // Both dialogs are destroyed at the end of each case, so every case starts with fresh
        // windows.
        other.DestroyWindow();
        d.DestroyWindow();
    }
}

// Only a tagged colour is taken from a drop; the swatch keeps its colour otherwise.
TEST_F(DialogTest, SwatchRefusesDroppedDataHoldingNoColour)
{
    TestDialog d(-1);
    ASSERT_EQ(d.Create(0, 0), 1);
    auto* s = static_cast<WYNColorCtrl*>(CreateControlFromResource(&d, SwatchRec(5, 0, 10, 10)));
    s->SetColor(CLR(1, 2, 3));
    const uint8_t notAColour[5] = {0, 2, 9, 9, 9};  // a tag other than the colour's
    // Null data is refused with 0, as is data carrying another tag; either way the colour stays 1,
    // 2, 3.
    EXPECT_EQ(s->GetFromDragSource(nullptr, 0), 0);
    EXPECT_EQ(s->GetFromDragSource(const_cast<uint8_t*>(notAColour), 0), 0);
    EXPECT_EQ(s->GetColor(), CLR(1, 2, 3));
    d.DestroyWindow();
}
