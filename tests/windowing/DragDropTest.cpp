// Drags between controls of the application's dialogs, driven through injected input.
#include "../controls/DialogTestSupport.h"
#include "Drag.h"
#include "WYNClipboardFormat.h"
#include "WYNDragDropHelper.h"

namespace {

// Two distinct drag formats: a target built with kOther turns down swatch data unless swatch is
// also named as its second acceptable format.
const WYNClipboardFormat kSwatch(u"swatch", true);
const WYNClipboardFormat kOther(u"other", true);

// A control that drags its text and takes the text of a drop.
class SwatchCtrl : public WYNControl, public WYNDragDropHelper {
public:
    // Both bases get the same format. The member keeps only a reference, so the format object must
    // outlive the control, which the two globals do.
    SwatchCtrl(WYNDialog* d, int id, const WYNRect& r, const WYNClipboardFormat& format, std::string value)
        : WYNControl(d, id, r, 0, 1, 0), WYNDragDropHelper(format), value(std::move(value)), format(format)
    {
    }
    int OnLButtonDown(UINT, const WYNPoint& p) override
    {
        ++presses;
        // Records whether InitiateDrag reported a drag; cases where the mouse never moves expect
        // false.
        started = InitiateDrag(p);
        return 0;
    }
    void StartDragging() override
    {
        // Hands the address of value to the dialog's drag and keeps the returned code, so cases
        // can compare it against noErr, dragNotAcceptedErr or userCanceledErr.
        dragResult = GetParentDialog()->DragThisHandleThenFree(&value, format.GetFlavor(), nullptr, 0);
    }
    int OnDragEnter(const WYNPoint& p, UINT f) override
    {
        events += "enter ";
        // Logs the entry, then lets the helper's format and enabled checks decide whether the drop
        // is taken.
        return WYNDragDropHelper::OnDragEnter(p, f);
    }
    void OnDragLeave(const WYNPoint&, UINT) override { events += "leave "; }
    void OnDrop(const WYNPoint&, UINT) override { events += "drop "; }
    int GetFromDragSource(void* data, int) override
    {
        // The data is read as a std::string because the only drags started here pass &value. A
        // drop therefore overwrites the target's text with the source's.
        value = *static_cast<std::string*>(data);
        return 1;
    }

    std::string value;
    const WYNClipboardFormat& format;
    bool started = false;
    int presses = 0;
    // Stays 1 when StartDragging never runs, which is what the no-movement cases expect.
    OSErr dragResult = 1;
    std::string events;
};

class DragDropTest : public dlgtest::DialogTest {
protected:
    // Centre of the control in screen coordinates, because injected mouse events are global. Point
    // stores v before h, so y goes first.
    Point Global(const WYNControl& c)
    {
        const WYNRect r = c.GetControlRect();
        WYNPoint p((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        c.GetParentDialog()->ClientToScreen(&p);
        return Point{SInt16(p.y), SInt16(p.x)};
    }
};

TEST_F(DragDropTest, DragCarriesDataToTheControlThatTakesItsFormat)
{
    // Each case sets the target's format and state and the input to inject, then names the value,
    // drag result and event trace expected.
    struct Case {
        const char* name;
        bool targetOther;        // the target takes another format
        bool secondFormat;       // ... but names the source's as its second one
        bool targetDisabled;
        bool move;               // false: press and release in place
        bool released;           // false: the input ends with the button held
        std::string expectValue;
        OSErr expectResult;
        const char* expectEvents;
    } cases[] = {
        {"same format", false, false, false, true, true, "red", noErr, "enter drop leave "},
        {"other format", true, false, false, true, true, "blue", dragNotAcceptedErr, ""},
        {"second format", true, true, false, true, true, "red", noErr, "enter drop leave "},
        {"disabled target", false, false, true, true, true, "blue", dragNotAcceptedErr, ""},
        {"no movement", false, false, false, false, true, "blue", 1, ""},
        {"never released", false, false, false, true, false, "blue", userCanceledErr, "enter leave "},
        {"held still", false, false, false, false, false, "blue", 1, ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        dlgtest::TestDialog dialog(-1);
        ASSERT_EQ(dialog.Create(0, 0), 1);
        dialog.SetWindowPos(nullptr, 50, 60, 300, 200, 0);
        dialog.ShowWindow(5);
        auto* source = new SwatchCtrl(&dialog, 10, WYNRect(10, 10, 60, 40), kSwatch, "red");
        auto* target = new SwatchCtrl(&dialog, 11, WYNRect(200, 100, 250, 130), k.targetOther ? kOther : kSwatch,
                                      "blue");
        dialog.AddControl(source);
        dialog.AddControl(target);
        // Each control registers itself as its own drop handler.
        source->RegisterDragDrop(source);
        target->RegisterDragDrop(target);
        if (k.secondFormat) {
            WYNDragDropHelper::AcceptableFormat both = target->GetAcceptableFormat();
            // The target keeps kOther first but adds swatch second, so the "second format" case
            // expects "red" to be delivered.
            both.second = int32_t(kSwatch.GetFlavor());
            target->SetAcceptableFormat(both);
        }
        target->Enable(!k.targetDisabled);

        // With move false, to equals from, so every move stays on the source and no drag starts.
        const Point from = Global(*source), to = k.move ? Global(*target) : from;
        macsim::TestApi::MouseDown(from);
        // Four steps of a quarter of the distance each. For the client offsets here (35 to 225
        // across), the steps are 47, 95, 142 and 190, and the last lands on the target's centre.
        for (int i = 1; i <= 4; ++i)
            macsim::TestApi::MouseMove(Point{SInt16(from.v + (to.v - from.v) * i / 4),
                                             SInt16(from.h + (to.h - from.h) * i / 4)});
        if (k.released)
            macsim::TestApi::MouseUp(to);
        // Runs the queued press, moves and release, so the drag has been tracked to its end before
        // anything is checked.
        macsim::TestApi::DispatchPending();

        EXPECT_EQ(source->presses, 1);
        EXPECT_EQ(source->started, k.move);
        EXPECT_EQ(source->dragResult, k.expectResult);
        EXPECT_EQ(target->value, k.expectValue);
        EXPECT_EQ(target->events, k.expectEvents);
        // No case, not even the unreleased one, leaves a drag marked as running.
        EXPECT_FALSE(WYNWnd::IsDragInProgress());
        dialog.DestroyWindow();
    }
}

// A drag this application did not start carries a reference it never handed out: the drop
// is refused and nothing is read through it.
TEST_F(DragDropTest, ForeignDragIsRefused)
{
    dlgtest::TestDialog dialog(-1);
    ASSERT_EQ(dialog.Create(0, 0), 1);
    dialog.SetWindowPos(nullptr, 50, 60, 300, 200, 0);
    dialog.ShowWindow(5);
    auto* target = new SwatchCtrl(&dialog, 11, WYNRect(200, 100, 250, 130), kSwatch, "blue");
    dialog.AddControl(target);
    target->RegisterDragDrop(target);

    const Point at = Global(*target);
    // A 4-byte and an 8-byte reference are each tried. Each pass produces one enter and one leave,
    // which gives the doubled trace checked below.
    for (size_t size : {size_t(4), size_t(8)}) {
        // Bytes this process never handed out as a drag reference.
        const UInt8 reference[8] = {0x7f, 0xff, 0xff, 0xff, 1, 2, 3, 4};
        DragRef drag = nullptr;
        ASSERT_EQ(NewDrag(&drag), noErr);
        ASSERT_EQ(AddDragItemFlavor(drag, 1, kSwatch.GetFlavor(), reference, SInt64(size), 0), noErr);
        // The release is queued at the target before tracking starts, so TrackDrag ends over the
        // target.
        macsim::TestApi::MouseUp(at);
        const EventRecord press{mouseDown, 0, 0, at, 0};
        EXPECT_EQ(TrackDrag(drag, &press, nullptr), dragNotAcceptedErr);
        DisposeDrag(drag);
    }
    // The target's value is unchanged, so nothing was read through the foreign reference.
    EXPECT_EQ(target->value, "blue");
    EXPECT_EQ(target->events, "enter leave enter leave ");
    dialog.DestroyWindow();
}

}  // namespace
