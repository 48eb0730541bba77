// The system alert as a modal window: answered by a click, Return or Escape, by the
// script's alert verb, and seen in screenshots; and a process whose X display is missing.
#include "EventFixture.h"

#include "AlertWindow.h"
#include "Alerts.h"
#include "Display.h"
#include "MacText.h"
#include "PngFile.h"
#include "Script.h"
#include "SystemText.h"
#include "TestApi.h"
#include "TestRoot.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

// Alerts are shown for the length of each test and switched off before the base teardown, so the
// flag does not carry into other tests built on `EventFixture`.
class AlertWindowTest : public macsimtest::EventFixture {
protected:
    void SetUp() override
    {
        EventFixture::SetUp();
        macsim::SetAlertsShown(true);
    }
    void TearDown() override
    {
        macsim::SetAlertsShown(false);
        EventFixture::TearDown();
    }
};

// `param` points into this object's own `Str255` buffers, so a copy of a `Texts` would still point
// into the original's strings.
struct Texts {
    Str255 message, explanation, cancel, other;
    AlertStdAlertParamRec param{};
    Texts(const std::string& m, const std::string& e, bool withCancel, bool withOther)
    {
        macsim::ToPascal(m, message);
        macsim::ToPascal(e, explanation);
        macsim::ToPascal("Stop", cancel);
        macsim::ToPascal("Later", other);
        // The cancel button, when present, is item 2, which is why Escape and command-period
        // answer 2 in the cases below. Without it, `cancelButton` is 0.
        param.defaultButton = kAlertStdAlertOKButton;
        param.cancelButton = withCancel ? kAlertStdAlertCancelButton : 0;
        param.cancelText = withCancel ? cancel : nullptr;
        param.otherText = withOther ? other : nullptr;
    }
    // `StandardAlert` runs its own loop until an item is hit; the input queued beforehand answers
    // it.
    SInt16 Show()
    {
        SInt16 hit = 0;
        EXPECT_EQ(StandardAlert(kAlertStopAlert, message, explanation, &param, &hit), noErr);
        return hit;
    }
};

// The user's input is queued before the alert runs; the alert's loop takes it.
TEST_F(AlertWindowTest, AnsweredByClickReturnAndEscape)
{
    // The expected `hit` is the item number: 1 for OK, 2 for cancel, 3 for other.
    struct Case {
        const char* act;
        bool withCancel;
        SInt16 hit;
    } cases[] = {
        {"Return", true, 1},     {"KP_Enter", false, 1},   {"Escape", true, 2},
        {"Escape", false, 1},    // no cancel button: Escape takes the only answer there is
        {"period cmd", true, 2}, {"click 2", true, 2},     {"click 3", true, 3},
        {"click 1", false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.act);
        Texts texts("Disk error", "The disc cannot be read.", c.withCancel, true);
        const std::string act = c.act;
        // A click needs the button's place on screen, so a record with the same texts as `Texts`
        // is laid out on the main device's rectangle, as the alert itself would be. Button bounds
        // are relative to the content, and the click lands 5 pixels inside the button's top-left
        // corner.
        if (act.rfind("click ", 0) == 0) {
            macsim::AlertRecord record;
            record.message = "Disk error";
            record.explanation = "The disc cannot be read.";
            record.cancelButton = c.withCancel ? 2 : 0;
            record.cancelText = c.withCancel ? "Stop" : "";
            record.otherText = "Later";
            const macsim::AlertLayout layout = macsim::LayOutAlert(record, (*GetMainDevice())->gdRect);
            // The digit after "click " is the item, e.g. "click 3" gives item 3, the other button.
            const SInt16 item = SInt16(act[6] - '0');
            for (const auto& button : layout.buttons)
                if (button.item == item)
                    macsim::TestApi::Click(Point{SInt16(layout.content.top + button.bounds.top + 5),
                                                 SInt16(layout.content.left + button.bounds.left + 5)});
        } else if (act == "period cmd") {
            macsim::TestApi::PressKey("period", cmdKey);
        } else {
            macsim::TestApi::PressKey(act);
        }
        EXPECT_EQ(texts.Show(), c.hit);
        // The window went with the answer.
        EXPECT_EQ(macsim::TestApi::ShownAlert(), nullptr);
        // Both the alert record and the window list are empty once the answer is returned.
        EXPECT_TRUE(macsim::TestApi::Windows().empty());
    }
}

// A stop alert reports a failure: shown, it is said on standard error too, whether or not
// anybody answers it. Notes and cautions stay on screen.
TEST_F(AlertWindowTest, AStopAlertShownIsSaidOnStandardError)
{
    // `said` is the exact standard-error text expected; it is empty for notes and cautions.
    const struct {
        AlertType type;
        const char* message;
        const char* explanation;
        const char* said;
    } cases[] = {
        {kAlertStopAlert, "Fatal", "A vital file is damaged.\nError opening file \"/a\"",
         "macsim: the alert \"Fatal\" says: A vital file is damaged.\nError opening file \"/a\"\n"},
        {kAlertStopAlert, "Disk error", "", "macsim: an alert says: Disk error\n"},
        {kAlertNoteAlert, "Done", "The disc was read.", ""},
        {kAlertCautionAlert, "Careful", "The disc is nearly full.", ""},
    };
    for (const auto& c : cases) {
        Str255 message, explanation;
        macsim::ToPascal(c.message, message);
        macsim::ToPascal(c.explanation, explanation);
        // Return is queued first, so the modal loop answers OK at once; stderr is captured only
        // around the one call.
        macsim::TestApi::PressKey("Return");
        testing::internal::CaptureStderr();
        SInt16 hit = 0;
        // An empty explanation is passed as `nullptr`. Standard error then uses the shorter form
        // that names only the message, as the second case shows.
        EXPECT_EQ(StandardAlert(c.type, message, *c.explanation ? explanation : nullptr, nullptr, &hit), noErr);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.said) << c.message;
        EXPECT_EQ(hit, kAlertStdAlertOKButton);
    }
}

TEST_F(AlertWindowTest, LongTextsWrapInsideTheWindowAndButtonsKeepTheirOrder)
{
    macsim::AlertRecord record;
    record.message = "Error initializing application.";
    // One 300-character word followed by an explicit newline: the explicit newline must still
    // start its own final line "last line".
    record.explanation = std::string(40, 'x') + " " + std::string(300, 'y') + "\nlast line";
    record.cancelButton = 2;
    record.cancelText = "Cancel";
    record.otherText = "Don't save";
    const Rect screen{0, 0, 768, 1024};
    const macsim::AlertLayout layout = macsim::LayOutAlert(record, screen);
    const int width = layout.content.right - layout.content.left;
    ASSERT_GE(layout.explanationLines.size(), 3u);
    EXPECT_EQ(layout.explanationLines.back(), "last line");
    // Each line must fit the content width less the text's left indent.
    for (const std::string& line : layout.explanationLines)
        EXPECT_LE(macsim::SystemTextWidth(line), width - layout.textLeft);
    // Buttons run left to right as other, cancel, OK. OK stays inside the content width, and the
    // window stays on the screen.
    ASSERT_EQ(layout.buttons.size(), 3u);
    EXPECT_EQ(layout.buttons[0].item, kAlertStdAlertOtherButton);
    EXPECT_EQ(layout.buttons[1].item, kAlertStdAlertCancelButton);
    EXPECT_EQ(layout.buttons[2].item, kAlertStdAlertOKButton);
    EXPECT_LT(layout.buttons[1].bounds.right, layout.buttons[2].bounds.left);
    EXPECT_LE(layout.buttons[2].bounds.right, width);
    EXPECT_LE(layout.content.bottom, screen.bottom);
}

// The path a headless run takes: the script reads the alert, photographs it and clicks.
TEST_F(AlertWindowTest, ScriptReadsPhotographsAndAnswersTheAlert)
{
    // The script, shots folder and journal are found through environment variables that
    // `StartFromEnvironment` reads, so they are set before it. They are unset after the alert so
    // later tests start no script.
    const std::string shots = wyntest::Root() + "/shots";
    const std::string journal = wyntest::Root() + "/journal.txt";
    // The script reads the alert's text, saves a screenshot as `alert.png`, then answers the alert
    // with item 2, which the test expects as the hit.
    wyntest::WriteFile("/alert-script.txt",
                       "read-text \"Disk error\" 20\n"
                       "shot \"alert.png\"\n"
                       "alert 2 20\n");
    setenv("MACSIM_SCRIPT", wyntest::HostPath("/alert-script.txt").c_str(), 1);
    setenv("MACSIM_SHOTS", shots.c_str(), 1);
    setenv("MACSIM_JOURNAL", journal.c_str(), 1);
    std::filesystem::create_directories(shots);
    macsim::Script::StartFromEnvironment();

    Texts texts("Disk error", "The disc cannot be read.", true, false);
    const SInt16 hit = texts.Show();
    unsetenv("MACSIM_SCRIPT");
    unsetenv("MACSIM_SHOTS");
    unsetenv("MACSIM_JOURNAL");

    EXPECT_EQ(hit, 2);
    // The text read is journalled as message and explanation, separated by tabs.
    EXPECT_EQ(wyntest::ReadHostFile(journal), "window-text\tDisk error\tThe disc cannot be read.\n");
    macsim::PngImage image;
    ASSERT_TRUE(macsim::ReadPng(shots + "/alert.png", image));
    macsim::AlertRecord record;
    record.message = "Disk error";
    record.explanation = "The disc cannot be read.";
    record.cancelButton = 2;
    record.cancelText = "Stop";
    // The same layout the alert used, recomputed to find the icon and content in the screenshot;
    // no other button was given, as in `texts`.
    const macsim::AlertLayout layout = macsim::LayOutAlert(record, (*GetMainDevice())->gdRect);
    // Pixels are stored row by row, 4 bytes each, in ARGB order and packed into one `UInt32`. For
    // example, with width 100, the pixel at h=10, v=2 starts at byte (2·100+10)·4 = 840.
    auto at = [&](int h, int v) {
        const size_t i = (size_t(v) * size_t(image.width) + size_t(h)) * 4;
        return UInt32(image.argb[i]) << 24 | UInt32(image.argb[i + 1]) << 16 | UInt32(image.argb[i + 2]) << 8 |
               image.argb[i + 3];
    };
    // The stop sign's red left edge, and the window's face below it.
    EXPECT_EQ(at(layout.content.left + layout.icon.left + 3, layout.content.top + layout.icon.top + 24), 0xFFD02020u);
    EXPECT_EQ(at(layout.content.left + 8, layout.content.bottom - 4), 0xFFECECECu);
}

// The "threadsafe" style runs each death-test child by re-executing the test binary, so the exit
// happens in a fresh process. The display ":4095" is expected to have no server. `Start` must then
// exit with code 2 and name both the display and the `MACSIM_DISPLAY=headless` way out.
TEST(DisplayStart, AMissingXServerEndsTheProcessNamingTheDisplay)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            setenv("DISPLAY", ":4095", 1);
            unsetenv("MACSIM_DISPLAY");
            macsim::Display::Get().Start();
        },
        testing::ExitedWithCode(2), "no X server answers on the display \":4095\".*MACSIM_DISPLAY=headless");
    // Asking for headless still runs without a screen.
    EXPECT_EXIT(
        {
            setenv("DISPLAY", ":4095", 1);
            setenv("MACSIM_DISPLAY", "headless", 1);
            macsim::Display::Get().Start();
            std::exit(macsim::Display::Get().IsX11() ? 1 : 0);
        },
        testing::ExitedWithCode(0), "");
}

}  // namespace
