// The Control Manager's in-memory controls: what each kind reports when pressed, titles
// and values, embedding and disposal, focus, and drawing into the window.
#include "Controls.h"
#include "TestApi.h"

#include <gtest/gtest.h>

namespace {

// Every test starts from a reset simulator holding one plain window, and TearDown resets again so
// that no window or control from one test is seen by the next.
class ControlsTest : public testing::Test {
protected:
    void SetUp() override
    {
        macsim::TestApi::Reset();
        // Toolbox rectangles read top, left, bottom, right, so this window is 200 pixels tall and
        // 300 wide.
        Rect bounds{100, 100, 300, 400};
        ASSERT_EQ(noErr, CreateNewWindow(kPlainWindowClass, 0, &bounds, &window));
    }
    void TearDown() override { macsim::TestApi::Reset(); }

    WindowRef window = nullptr;
};

// The string is created, so the caller owns it; each test releases it once the control has been
// handed it.
CFStringRef Str(const char* text) { return CFStringCreateWithCString(nullptr, text, kCFStringEncodingUTF8); }

std::string TitleOf(ControlRef control)
{
    CFStringRef title = nullptr;
    if (CopyControlTitleAsCFString(control, &title) != noErr)
        return "<none>";
    std::string text = macsim::TextOfCFString(title);
    CFRelease(title);
    return text;
}

TEST_F(ControlsTest, EachKindAnswersAPressAsItTracksIt)
{
    // All seven controls share this rectangle, rows 10 to 30 and columns 10 to 110, so the same
    // two points probe every kind: Point{20, 60} (v 20, h 60) lies inside, and Point{30, 60} sits
    // on the bottom edge.
    Rect r{10, 10, 30, 110};
    CFStringRef title = Str("Title");
    ControlRef button, box, manual, text, group, edit, well;
    ASSERT_EQ(noErr, CreatePushButtonControl(window, &r, title, &button));
    // This box starts at 1 and toggles itself, so one press takes it to the 0 expected below; the
    // manual box beside it starts at 0 and stays there.
    ASSERT_EQ(noErr, CreateCheckBoxControl(window, &r, title, 1, true, &box));
    ASSERT_EQ(noErr, CreateCheckBoxControl(window, &r, title, 0, false, &manual));
    ASSERT_EQ(noErr, CreateStaticTextControl(window, &r, title, nullptr, &text));
    ASSERT_EQ(noErr, CreateGroupBoxControl(window, &r, title, true, &group));
    ASSERT_EQ(noErr, CreateEditUnicodeTextControl(window, &r, title, false, nullptr, &edit));
    ASSERT_EQ(noErr, CreateImageWellControl(window, &r, nullptr, &well));
    CFRelease(title);
    // Each row gives the kind name the description reports, the part a press inside answers
    // (kControlNoPart for kinds that take no press), and the value after one click.
    const struct {
        ControlRef control;
        const char* kind;
        ControlPartCode part;
        SInt32 valueAfter;
    } cases[] = {
        {button, "push button", kControlButtonPart, 0},   {box, "check box", kControlCheckBoxPart, 0},
        {manual, "check box", kControlCheckBoxPart, 0},   {text, "static text", kControlNoPart, 0},
        {group, "group box", kControlNoPart, 0},          {edit, "edit text", kControlEditTextPart, 0},
        {well, "image well", kControlImageWellPart, 0},
    };
    // Order matters: the hit tests and the click run while the control is visible, and only then
    // is it hidden to show that hidden controls are not hit.
    for (const auto& c : cases) {
        EXPECT_EQ(c.kind, macsim::DescribeControl(c.control).kind);
        EXPECT_EQ(c.part, TestControl(c.control, Point{20, 60})) << c.kind;
        EXPECT_EQ(kControlNoPart, TestControl(c.control, Point{30, 60})) << c.kind;  // bottom edge is outside
        EXPECT_EQ(c.part, HandleControlClick(c.control, Point{20, 60}, 0, nullptr)) << c.kind;
        EXPECT_EQ(c.valueAfter, GetControl32BitValue(c.control)) << c.kind;
        // The last argument asks for no redraw, so hiding changes only the hit testing checked
        // next.
        SetControlVisibility(c.control, false, false);
        EXPECT_EQ(kControlNoPart, TestControl(c.control, Point{20, 60})) << c.kind;  // hidden: not hit
    }
    // Hidden controls are still listed, so all seven remain.
    EXPECT_EQ(7u, macsim::ControlsOfWindow(window).size());
}

TEST_F(ControlsTest, TitlesValuesAndBoundsReadBackAsSet)
{
    Rect r{10, 20, 30, 120};
    CFStringRef initial = Str("Old");
    ControlRef edit;
    ASSERT_EQ(noErr, CreateEditUnicodeTextControl(window, &r, initial, false, nullptr, &edit));
    CFRelease(initial);
    EXPECT_EQ("Old", TitleOf(edit));
    CFStringRef text = Str("line\rnext é");
    // For this tag the data is the CFStringRef itself, so the size given is that of the reference
    // and the address passed is that of the variable holding it.
    EXPECT_EQ(noErr, SetControlData(edit, 5, kControlEditTextCFStringTag, sizeof text, &text));
    CFRelease(text);
    EXPECT_EQ("line\rnext é", TitleOf(edit));
    Size size = 0;
    // A null buffer with size 0 asks only for the size of the data.
    EXPECT_EQ(noErr, GetControlData(edit, 5, kControlEditTextCFStringTag, 0, nullptr, &size));
    EXPECT_EQ(Size(sizeof(CFStringRef)), size);
    CFStringRef out = nullptr;
    // A buffer size that is not that of a reference is refused with paramErr, while an unknown tag
    // is refused with errDataNotSupported.
    EXPECT_EQ(paramErr, GetControlData(edit, 5, kControlEditTextCFStringTag, 2, &out, nullptr));
    EXPECT_EQ(errDataNotSupported, SetControlData(edit, 5, MacFourCC("xxxx"), sizeof text, &text));
    EXPECT_EQ(paramErr, SetControlData(edit, 5, kControlEditTextCFStringTag, 2, &text));

    // 70000 does not fit 16 bits: the 32-bit reader returns it whole, and the 16-bit reader clamps
    // it to 32767.
    SetControl32BitValue(edit, 70000);
    EXPECT_EQ(70000, GetControl32BitValue(edit));
    EXPECT_EQ(32767, GetControlValue(edit));
    SetControlValue(edit, -3);
    EXPECT_EQ(-3, GetControl32BitValue(edit));

    // MoveControl takes h then v, so the top-left becomes (5, 50); SizeControl then sets width 40
    // and height 12, giving right 45 and bottom 62.
    MoveControl(edit, 5, 50);
    SizeControl(edit, 40, 12);
    Rect b;
    GetControlBounds(edit, &b);
    EXPECT_TRUE((b.left == 5 && b.top == 50 && b.right == 45 && b.bottom == 62));
    Rect moved{1, 2, 3, 4};
    // Any rectangle set is read back exactly, even one unrelated to the earlier bounds.
    SetControlBounds(edit, &moved);
    GetControlBounds(edit, &b);
    EXPECT_TRUE(EqualRect(&b, &moved));
}

TEST_F(ControlsTest, EmbeddingFocusAndDisposalGoTogether)
{
    ControlRef root, group, inside, outside, other;
    Rect r{0, 0, 20, 20};
    // A window has no root control until one is created; creating it a second time returns the
    // same root.
    ASSERT_EQ(errNoRootControl, GetRootControl(window, &root));
    ASSERT_EQ(noErr, CreateRootControl(window, &root));
    ControlRef again;
    EXPECT_EQ(noErr, CreateRootControl(window, &again));
    EXPECT_EQ(root, again);
    ASSERT_EQ(noErr, CreateGroupBoxControl(window, &r, nullptr, true, &group));
    ASSERT_EQ(noErr, CreateCheckBoxControl(window, &r, nullptr, 0, true, &inside));
    ASSERT_EQ(noErr, CreatePushButtonControl(window, &r, nullptr, &outside));
    ControlRef parent;
    // A control created after the root is placed in it without any call to EmbedControl.
    EXPECT_EQ(noErr, GetSuperControl(inside, &parent));
    EXPECT_EQ(root, parent);  // new controls go into the root
    EXPECT_EQ(noErr, EmbedControl(inside, group));
    // A push button cannot hold other controls, and a group box cannot be embedded in itself.
    EXPECT_EQ(errControlIsNotEmbedder, EmbedControl(group, outside));
    EXPECT_EQ(paramErr, EmbedControl(group, group));

    Rect bounds{100, 500, 200, 600};
    WindowRef second;
    ASSERT_EQ(noErr, CreateNewWindow(kPlainWindowClass, 0, &bounds, &second));
    ASSERT_EQ(noErr, CreatePushButtonControl(second, &r, nullptr, &other));
    // Controls of another window can be neither embedded here nor given this window's focus.
    EXPECT_EQ(paramErr, EmbedControl(other, group));  // another window
    EXPECT_EQ(paramErr, SetKeyboardFocus(window, other, kControlEditTextPart));

    EXPECT_EQ(noErr, SetKeyboardFocus(window, inside, kControlCheckBoxPart));
    ControlRef focus;
    GetKeyboardFocus(window, &focus);
    EXPECT_EQ(inside, focus);
    EXPECT_TRUE(macsim::DescribeControl(inside).focused);

    // Disposing an embedder also disposes what it holds, and the focus it held is cleared.
    DisposeControl(group);  // and the check box in it, which had the focus
    GetKeyboardFocus(window, &focus);
    EXPECT_EQ(nullptr, focus);
    EXPECT_EQ(nullptr, GetControlOwner(inside));
    // The root is not among the listed controls, so only the push button is left.
    std::vector<macsim::ControlDescription> left = macsim::ControlsOfWindow(window);
    ASSERT_EQ(1u, left.size());
    EXPECT_EQ(outside, left[0].control);
    EXPECT_EQ(second, GetControlOwner(other));
    // This removes the root as well, but only for this window; the second window keeps its button.
    macsim::DisposeControlsOf(window);
    EXPECT_TRUE(macsim::ControlsOfWindow(window).empty());
    EXPECT_EQ(errNoRootControl, GetRootControl(window, &root));
    EXPECT_EQ(1u, macsim::ControlsOfWindow(second).size());
}

TEST_F(ControlsTest, DrawingPaintsTheControlInItsWindow)
{
    Rect r{10, 10, 30, 110};
    ControlRef button;
    ASSERT_EQ(noErr, CreatePushButtonControl(window, &r, nullptr, &button));
    // Creating a control does not draw it; each Draw1Control adds one to the count.
    EXPECT_EQ(0, macsim::DescribeControl(button).draws);
    Draw1Control(button);
    EXPECT_EQ(1, macsim::DescribeControl(button).draws);
    macsim::ScreenImage pixels = macsim::TestApi::WindowPixels(window);
    // At takes x then y, so (50, 20) falls inside the button and (150, 100) on the window's white
    // background.
    EXPECT_NE(pixels.At(50, 20), pixels.At(150, 100));  // the button's face, then the bare window
    EXPECT_EQ(pixels.At(150, 100), 0xFFFFFFFFu);
}

TEST_F(ControlsTest, AnImageWellShowsThePictureDrawnForIt)
{
    SetPortWindowPort(window);
    // The frame is 10 tall and 20 wide; the two rectangles below paint its left and right halves.
    OpenCPicParams params{{0, 0, 10, 20}, 0, 0, -2, 0, 0};
    PicHandle picture = OpenCPicture(&params);
    ASSERT_NE(nullptr, picture);
    // While one picture is recording, a second open returns nullptr.
    EXPECT_EQ(nullptr, OpenCPicture(&params));  // one at a time
    RGBColor red{0xFFFF, 0, 0}, blue{0, 0, 0xFFFF};
    Rect left{0, 0, 10, 10}, right{0, 10, 10, 20};
    RGBForeColor(&red);
    PaintRect(&left);
    RGBForeColor(&blue);
    PaintRect(&right);
    ClosePicture();
    GrafPtr port;
    GetPort(&port);
    EXPECT_EQ(GetWindowPort(window), port);
    // Drawing between open and close is only recorded, so the window stays white.
    EXPECT_EQ(0xFFFFFFFFu, macsim::TestApi::WindowPixels(window).At(5, 5));  // recorded, not drawn
    // A frame with equal top and bottom is empty, and no picture is opened for it.
    OpenCPicParams empty{{5, 5, 5, 9}, 0, 0, -2, 0, 0};
    EXPECT_EQ(nullptr, OpenCPicture(&empty));

    // The 20-wide picture is stretched to the 36 inner columns, 12 to 48, so its red half covers
    // columns 12 to 30 and its blue half columns 30 to 48.
    Rect r{10, 10, 30, 50};  // inside the border: 16 by 36
    ControlButtonContentInfo info{kControlContentPictHandle, {picture}};
    ControlRef well, button;
    ASSERT_EQ(noErr, CreateImageWellControl(window, &r, &info, &well));
    // This button only shows that a kind other than an image well refuses content.
    ASSERT_EQ(noErr, CreatePushButtonControl(window, &r, nullptr, &button));
    EXPECT_EQ(picture, macsim::DescribeControl(well).picture);
    Draw1Control(well);
    macsim::ScreenImage pixels = macsim::TestApi::WindowPixels(window);
    EXPECT_EQ(0xFFFF0000u, pixels.At(14, 20));  // scaled: the left half red
    EXPECT_EQ(0xFF0000FFu, pixels.At(45, 20));
    EXPECT_NE(0xFFFF0000u, pixels.At(10, 10));  // the border stays

    ControlButtonContentInfo icon{99, {nullptr}};
    EXPECT_EQ(errDataNotSupported, SetImageWellContentInfo(well, &icon));
    EXPECT_EQ(errDataNotSupported, SetImageWellContentInfo(button, &info));
    ControlRef refused = nullptr;
    // When creation is refused, the output reference is left null.
    EXPECT_EQ(errDataNotSupported, CreateImageWellControl(window, &r, &icon, &refused));
    EXPECT_EQ(nullptr, refused);
    // Setting no content clears the picture, so the test still owns it and kills it at the end.
    ControlButtonContentInfo none{kControlNoContent, {nullptr}};
    EXPECT_EQ(noErr, SetImageWellContentInfo(well, &none));
    EXPECT_EQ(nullptr, macsim::DescribeControl(well).picture);
    KillPicture(picture);
}

TEST(CFTextTest, StringsOfUnitsAndArraysRoundTrip)
{
    // 'a', é and one surrogate pair make four UTF-16 units.
    const UniChar units[] = {u'a', 0xE9, 0xD83D, 0xDE00};
    CFStringRef s = CFStringCreateWithCharacters(nullptr, units, 4);
    ASSERT_NE(nullptr, s);
    EXPECT_EQ(4, CFStringGetLength(s));
    UniChar back[4] = {0};
    // The range runs past the end, so only units 1 to 3 are copied into back[0..2], and back[3]
    // keeps its zero.
    CFStringGetCharacters(s, CFRangeMake(1, 5), back);  // only the units the string has
    EXPECT_EQ(0xE9, back[0]);
    EXPECT_EQ(0xDE00, back[2]);
    EXPECT_EQ(0, back[3]);
    const UniChar lone[] = {0xD800};
    CFStringRef replaced = CFStringCreateWithCharacters(nullptr, lone, 1);
    UniChar unit = 0;
    CFStringGetCharacters(replaced, CFRangeMake(0, 1), &unit);
    // A lone high surrogate is stored as U+FFFD.
    EXPECT_EQ(0xFFFD, unit);  // an unpaired surrogate cannot be kept
    CFRelease(replaced);
    // A null buffer with a nonzero count creates nothing.
    EXPECT_EQ(nullptr, CFStringCreateWithCharacters(nullptr, nullptr, 2));

    // With these callbacks the array retains what is appended, so releasing the string afterwards
    // leaves the array's reference intact.
    CFMutableArrayRef array = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
    CFArrayAppendValue(array, s);
    CFRelease(s);  // the array keeps it
    EXPECT_EQ(1, CFArrayGetCount(array));
    EXPECT_EQ(4, CFStringGetLength(static_cast<CFStringRef>(CFArrayGetValueAtIndex(array, 0))));
    // An index past the end gives nullptr.
    EXPECT_EQ(nullptr, CFArrayGetValueAtIndex(array, 1));
    CFRelease(array);
}

}  // namespace
