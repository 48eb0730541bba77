// The colour dialog's maths between its values and the swatch it edits: HLS round trips,
// red, green and blue typed in, OK and Cancel.
#include "DialogTestSupport.h"
#include "ReferenceImage.h"

#include "WYNColorCtrl.h"
#include "WYNColorSelectionDialog.h"
#include "WYNMessageMapHelper.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>

using namespace dlgtest;

namespace {

using D = WYNColorSelectionDialog;

// The value controls stand in as a table of positions.
class ValueDialog : public WYNColorSelectionDialog {
public:
    using WYNColorSelectionDialog::WYNColorSelectionDialog;
    // The dialog's position writes land in the values table, so a test reads back exactly what was
    // written. A test can also place a value there before sending a command.
    void SetDlgItemPosition(int id, float position) override { values[id] = position; }
    float GetDlgItemPosition(int id) const override
    {
        auto it = values.find(id);
        // An id never written reads as 0.
        return it == values.end() ? 0.0f : it->second;
    }
    std::map<int, float> values;
};

// The owner logs only the message kinds, without ids, because the only control in it is swatch 5.
class OwnerDialog : public TestDialog {
public:
    using TestDialog::TestDialog;
    int OnWYNCommand(int message, int id, void* param) override
    {
        if (message == eMsgChanged || message == eMsgTracking || message == eMsgAboutToChange)
            log.push_back(message);
        return TestDialog::OnWYNCommand(message, id, param);
    }
    std::vector<int> log;
};

// A swatch in a dialog of its own, and the colour dialog opened on the swatch's colour;
// both windows are destroyed with it.
struct SwatchAndDialog {
    // edited is declared before owner, so it is set before the swatch and the dialog take its
    // address. Both hold that same CLR, so the dialog's edits reach the swatch.
    explicit SwatchAndDialog(CLR start) : edited(start), owner(-1)
    {
        // created combines both Create results, and every test asserts it before using the scene.
        created = owner.Create(0, 0) == 1;
        swatch = new WYNColorCtrl(&owner, 5, WYNRect(10, 10, 40, 30), &edited, 0, 1);
        owner.AddControl(swatch);
        dialog = std::make_unique<ValueDialog>(swatch, &edited);
        created = dialog->Create(0, 0) == 1 && created;
    }
    // The colour dialog's window goes first, then the window of the dialog holding the swatch it
    // edits.
    ~SwatchAndDialog()
    {
        dialog->DestroyWindow();
        owner.DestroyWindow();
    }
    CLR edited;
    OwnerDialog owner;
    WYNColorCtrl* swatch = nullptr;
    std::unique_ptr<ValueDialog> dialog;
    bool created = false;
};

}  // namespace

TEST_F(DialogTest, ColourDialogHlsValuesReadBackGiveTheStartingColour)
{
    const CLR colours[] = {
        CLR(255, 0, 0), CLR(0, 255, 0),     CLR(0, 0, 255),     CLR(255, 255, 255), CLR(0, 0, 0),
        CLR(128, 128, 128), CLR(12, 200, 77), CLR(250, 128, 7), CLR(1, 2, 3),       CLR(90, 60, 200),
    };
    for (const CLR& start : colours) {
        SCOPED_TRACE(testing::Message() << int(start.r) << "," << int(start.g) << "," << int(start.b));
        SwatchAndDialog scene(start);
        ASSERT_TRUE(scene.created);
        ValueDialog& d = *scene.dialog;
        CLR& edited = scene.edited;
        WYNColorCtrl* swatch = scene.swatch;
        float h, l, s;
        // HLS components are written scaled by kWriteFactor, while red, green and blue are written
        // as plain 0–255 values.
        start.ToHLS(h, l, s);
        EXPECT_FLOAT_EQ(d.values[D::kHue], h * D::kWriteFactor);
        EXPECT_FLOAT_EQ(d.values[D::kLum], l * D::kWriteFactor);
        EXPECT_FLOAT_EQ(d.values[D::kSat], s * D::kWriteFactor);
        EXPECT_EQ(d.values[D::kRed], start.r);
        EXPECT_EQ(d.values[D::kGreen], start.g);
        EXPECT_EQ(d.values[D::kBlue], start.b);

        // The hue value "changed" to what it already shows: each component reads back as
        // written, never below it, and the colour stays within the conversion's one unit.
        EXPECT_EQ(d.OnWYNCommand(eMsgChanged, D::kHue, nullptr), 0);
        for (auto [got, want] : {std::pair{d.GetHue(), h}, {d.GetLum(), l}, {d.GetSat(), s}}) {
            EXPECT_GE(got, want);
            EXPECT_LT(got, want + 1e-4f);
        }
        for (auto [got, want] : {std::pair{edited.r, start.r}, {edited.g, start.g}, {edited.b, start.b}})
            EXPECT_LE(std::abs(int(got) - int(want)), 1);
        EXPECT_EQ(swatch->GetColor(), edited);
        // Red and blue are rewritten from the rebuilt colour, not from the start.
        EXPECT_EQ(d.values[D::kRed], edited.r);
        EXPECT_EQ(d.values[D::kBlue], edited.b);
    }
}

TEST_F(DialogTest, ColourDialogFollowsTypedChannelsAndEndsWithOkOrCancel)
{
    struct Case {
        const char* name;
        bool ok;
        CLR kept;
        std::vector<int> log;  // what the swatch's dialog heard
    } cases[] = {
        {"OK", true, CLR(255, 0, 255), {eMsgTracking, eMsgChanged}},
        {"Cancel", false, CLR(255, 0, 0), {eMsgTracking, eMsgTracking}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SwatchAndDialog scene(CLR(255, 0, 0));
        ASSERT_TRUE(scene.created);
        ValueDialog& d = *scene.dialog;
        CLR& edited = scene.edited;
        WYNColorCtrl* swatch = scene.swatch;
        OwnerDialog& owner = scene.owner;
        // Pure red has lum 0.5 and sat 1.
        EXPECT_FLOAT_EQ(d.values[D::kLum], 0.5f * D::kWriteFactor);
        EXPECT_FLOAT_EQ(d.values[D::kSat], 1.0f * D::kWriteFactor);

        // Writing 255 straight into the table stands in for typing it. Red (255,0,0) gains blue
        // and becomes (255,0,255).
        d.values[D::kBlue] = 255;
        d.OnWYNCommand(eMsgTracking, D::kBlue, nullptr);  // typing: nothing sent yet
        EXPECT_TRUE(owner.log.empty());
        // Changed commits the typed value: HLS is rewritten from the new colour, and the swatch
        // and preview take it.
        d.OnWYNCommand(eMsgChanged, D::kBlue, nullptr);
        float h, l, s;
        CLR(255, 0, 255).ToHLS(h, l, s);
        EXPECT_FLOAT_EQ(d.values[D::kHue], h * D::kWriteFactor);
        EXPECT_FLOAT_EQ(d.values[D::kLum], l * D::kWriteFactor);
        EXPECT_FLOAT_EQ(d.values[D::kSat], s * D::kWriteFactor);
        EXPECT_EQ(swatch->GetColor(), CLR(255, 0, 255));
        auto* preview = dynamic_cast<WYNColorCtrl*>(d.GetControlFromID(D::kPreview));
        ASSERT_NE(preview, nullptr);
        EXPECT_EQ(preview->GetColor(), CLR(255, 0, 255));

        // The first tracking in each expected log comes from the committed blue. After that, OK
        // adds changed and keeps (255,0,255), while Cancel adds another tracking and restores
        // (255,0,0).
        if (c.ok)
            d.OnOK();
        else
            d.OnCancel();
        EXPECT_EQ(edited, c.kept);
        EXPECT_EQ(swatch->GetColor(), c.kept);
        EXPECT_EQ(owner.log, c.log);
        // OK ends with result 1 and Cancel with result 2.
        EXPECT_EQ(d.GetResult(), c.ok ? 1 : 2);
    }
}

TEST_F(DialogTest, ColourDialogFieldAndStripPickWhatLiesUnderTheClick)
{
    struct Case {
        const char* name;
        int control;
        WYNPoint at;  // offset from the display area's top left; -1 for its last pixel
        float hue, lum, sat;
    } cases[] = {
        {"field, top left: red", D::kHueSatField, WYNPoint(0, 0), 0.0f, 0.5f, 1.0f},
        {"field, bottom right: grey", D::kHueSatField, WYNPoint(-1, -1), 1.0f, 0.5f, 0.0f},
        {"strip, top: white", D::kLumStrip, WYNPoint(3, 0), 1.0f, 1.0f, 1.0f},  // red's hue kept: a full turn
        {"pointer, strip's bottom: black", D::kLumPointer, WYNPoint(3, -1), 1.0f, 1.0f / 189, 1.0f},  // one row of 189 above the end
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SwatchAndDialog scene(CLR(255, 0, 0));
        ASSERT_TRUE(scene.created);
        ValueDialog& d = *scene.dialog;
        WYNColorCtrl* swatch = scene.swatch;
        OwnerDialog& owner = scene.owner;
        ASSERT_NE(d.GetHueSatField(), nullptr);
        ASSERT_NE(d.GetLumStrip(), nullptr);
        WYNControl* target = d.GetControlFromID(c.control);
        ASSERT_NE(d.GetLumPointer(), nullptr);
        // Finding the control by its id must return the same object as the matching accessor.
        EXPECT_EQ(target, c.control == D::kLumStrip     ? static_cast<WYNControl*>(d.GetLumStrip())
                          : c.control == D::kLumPointer ? static_cast<WYNControl*>(d.GetLumPointer())
                                                        : d.GetHueSatField());
        // For the pointer, the strip's display rectangle is measured, because only the field case
        // picks the field.
        WYNRect r;  // the area measured: the field's or the strip's
        (c.control == D::kHueSatField ? static_cast<WYNUserDisplayCtrl*>(d.GetHueSatField()) : d.GetLumStrip())
            ->GetUserDisplayRect(&r);
        // The pointer's own left edge is used so the click lands on it, while y still follows the
        // strip.
        const int left = c.control == D::kLumPointer ? target->GetControlRect().left : r.left;
        // A negative offset picks the last pixel. For example, (-1,-1) on the field gives
        // (r.right-1, r.bottom-1), the bottom-right corner.
        const WYNPoint p(c.at.x < 0 ? r.right - 1 : left + c.at.x, c.at.y < 0 ? r.bottom - 1 : r.top + c.at.y);
        EXPECT_EQ(target->OnLButtonDown(1, p), 0);
        EXPECT_EQ(target->OnLButtonUp(0, p), 0);
        EXPECT_NEAR(d.GetHue(), c.hue, 1e-6);
        EXPECT_NEAR(d.GetLum(), c.lum, 1e-6);
        EXPECT_NEAR(d.GetSat(), c.sat, 1e-6);
        // FromHLS turns the expected values into a colour, and the swatch and the red value must
        // match it exactly.
        CLR want;
        want.FromHLS(c.hue, c.lum, c.sat);
        EXPECT_EQ(swatch->GetColor(), want);
        EXPECT_EQ(d.values[D::kRed], want.r);
        EXPECT_EQ(owner.log, (std::vector<int>{eMsgTracking, eMsgTracking}));  // the click, then the release
        if (c.control != D::kLumPointer) {  // the pointer takes a click anywhere on it
            // A press 20 pixels left of the area misses the field or strip, so it returns 1.
            EXPECT_EQ(target->OnLButtonDown(1, WYNPoint(r.left - 20, r.top)), 1);
        }
    }
}

TEST_F(DialogTest, ColourDialogFieldStripAndPointerMatchTheReferencePicture)
{
    SwatchAndDialog scene(CLR(40, 120, 200));
    ASSERT_TRUE(scene.created);
    ValueDialog& d = *scene.dialog;
    d.UpdateWindow();
    const WYNRect field = d.GetHueSatField()->GetControlRect();
    const WYNRect pointer = d.GetLumPointer()->GetControlRect();
    // The compared region spans the field through the pointer, with a 4-pixel margin all round.
    dlgtest::ExpectMatchesReference(d, WYNRect(field.left - 4, field.top - 4, pointer.right + 4, field.bottom + 4),
                                    "colourdialog");
}
