// The framework's open and save dialogs and folder chooser, answered by macsim's user.
#include "CSingleLock.h"
#include "Script.h"
#include "TestApi.h"
#include "TestRoot.h"
#include "WYNFileDialButton.h"
#include "WYNFileDialCheckBox.h"
#include "WYNFileDialEditText.h"
#include "WYNFileDialPreview.h"
#include "WYNFileDialog.h"
#include "WYNMessageBoxHook.h"
#include "WYNTrueColorDC.h"

#include <gtest/gtest.h>

#include <cstring>
#include <future>
#include <string>

namespace {

using Steps = std::vector<macsim::NavUserStep>;

// Converts a path to UTF-8 for failure messages only.
std::string Utf8(const std::u16string& text)
{
    std::string out;
    WYNPathToUTF8(text, out);
    return out;
}

// "Text files (*.txt)", "*.txt;*.text", "Images (*.png)", "*.png", "All", "*.*"
const WCHAR kFilters[] = u"Text files (*.txt)\0*.txt;*.text\0Images (*.png)\0*.png\0All\0*.*\0";

// gAnswer is what every message box returns, and gBoxes counts the boxes shown; AnswerBox is
// installed in SetUp.
int gAnswer = 0;
int gBoxes = 0;
int AnswerBox(WYNWnd*, const WCHAR*, const WCHAR*, UINT, int)
{
    ++gBoxes;
    return gAnswer;
}

class FileDialogs : public testing::Test {
protected:
    void SetUp() override
    {
        // Files are written after the reset, so each test starts with the same four files; B.TXT
        // differs from the filter only in case, and c.doc matches no text pattern.
        macsim::TestApi::Reset();
        for (const char* path : {"/Docs/a.txt", "/Docs/B.TXT", "/Docs/c.doc", "/Docs/old.txt"})
            wyntest::WriteFile(path, "x");
        // Message boxes go to AnswerBox instead of a window until TearDown installs default
        // functions again.
        WYNMessageBoxFunctions functions;
        functions.box = AnswerBox;
        WYNSetMessageBoxFunctions(functions);
        gBoxes = 0;
    }
    void TearDown() override
    {
        WYNSetMessageBoxFunctions(WYNMessageBoxFunctions());
        macsim::TestApi::Reset();
    }
};

TEST(FileFilters, CopyIsBoundedToWholePairs)
{
    WCHAR out[64];
    std::fill(std::begin(out), std::end(out), u'#');
    // A list with no pairs copies just its two zeros and returns 2; out[2] stays untouched.
    EXPECT_EQ(2u, fltcpy(out, 64, u"\0\0"));
    EXPECT_EQ(0, out[0]);
    EXPECT_EQ(0, out[1]);
    EXPECT_EQ(u'#', out[2]);

    // sizeof counts the literal's own terminator, which follows the last written "\0" and so ends
    // the list with a double zero.
    const size_t whole = sizeof kFilters / sizeof(WCHAR);  // the literal's terminator ends the list
    EXPECT_EQ(whole, fltcpy(out, 64, kFilters));
    EXPECT_EQ(std::u16string(kFilters, whole), std::u16string(out, whole));
    // Room for one pair only: the list stops after it, still terminated.
    const size_t firstPair = std::char_traits<WCHAR>::length(u"Text files (*.txt)") + 1 + 13;
    std::fill(std::begin(out), std::end(out), u'#');
    EXPECT_EQ(firstPair + 1, fltcpy(out, firstPair + 5, kFilters));
    EXPECT_EQ(0, out[firstPair]);
    EXPECT_EQ(1u, WYNParseFilterList(out).size());
    // A capacity of 1 cannot hold any pair, so nothing is counted as copied.
    EXPECT_EQ(0u, fltcpy(out, 1, kFilters));
}

TEST(FileFilters, NamesAndExtensionRules)
{
    // The "(*...)" part is dropped but the space before it stays; parentheses that do not start
    // with '*' are kept.
    EXPECT_EQ(u"Images ", WYNFilterPopupName(u"Images (*.png)"));
    EXPECT_EQ(u"Notes (draft)", WYNFilterPopupName(u"Notes (draft)"));
    struct Case {
        const char16_t* path;
        const char16_t* pattern;
        const char16_t* saved;  // exact comparison
        bool shown;             // case ignored
    } cases[] = {
        {u"\\D\\note", u"*.txt;*.text", u"\\D\\note.txt", false},
        {u"\\D\\note.text", u"*.txt;*.text", u"\\D\\note.text", true},
        {u"\\D\\note.TXT", u"*.txt;*.text", u"\\D\\note.TXT.txt", true},
        {u"\\D\\note.doc", u"*.txt;*.text", u"\\D\\note.doc.txt", false},
        {u"\\D\\note.doc", u"*.*", u"\\D\\note.doc", true},
        {u"\\D\\note", u"*", u"\\D\\note", false},
    };
    // Saving compares extensions exactly, so "note.TXT" still gets ".txt", while showing ignores
    // case; "*.*" and "*" add nothing.
    for (const Case& c : cases) {
        EXPECT_EQ(c.saved, WYNApplySaveExtension(c.path, c.pattern)) << Utf8(c.path);
        EXPECT_EQ(c.shown, WYNFilterShowsFile(c.path, c.pattern)) << Utf8(c.path);
    }
    // A concrete pattern replaces the extension; "*.*" keeps it.
    EXPECT_EQ(u"draft.png", WYNReplaceExtension(u"draft.txt", u"*.png"));
    EXPECT_EQ(u"draft.txt", WYNReplaceExtension(u"draft.txt", u"*.*"));
}

TEST_F(FileDialogs, OpenDialogAnswers)
{
    struct Case {
        Steps steps;
        std::vector<std::string> choose;
        int result;
        std::u16string buffer;
        size_t selections;
    } cases[] = {
        {{}, {"/Docs/a.txt"}, 1, u"\\Docs\\a.txt", 1},
        {{}, {"/Docs/B.TXT"}, 1, u"\\Docs\\B.TXT", 1},  // the filter ignores case
        {{}, {}, 2, u"\\Docs\\start.txt", 0},
        {{}, {"/Docs/c.doc"}, 2, u"\\Docs\\start.txt", 0},  // hidden by *.txt
        {{macsim::FilterStep(2)}, {"/Docs/c.doc"}, 1, u"\\Docs\\c.doc", 1},
        {{}, {"/Docs/a.txt", "/Docs/B.TXT"}, 1, u"\\Docs\\start.txt", 2},
    };
    // Each case answers one open dialog: a hidden file or no choice gives 2 and leaves the buffer;
    // two files give 1 with both in selections and the buffer unchanged; FilterStep(2) picks
    // "All", which shows c.doc.
    for (const Case& c : cases) {
        macsim::TestApi::AnswerFileDialog(macsim::NavFileAnswer{c.steps, c.choose, ""});
        // The buffer's start path is what a cancelled dialog leaves behind.
        WCHAR buffer[MAX_PATH] = u"\\Docs\\start.txt";
        std::vector<WYNString> selections;
        EXPECT_EQ(c.result, WYNGetOpenFileName(nullptr, u"Open", kFilters, buffer, u"\\Docs", nullptr, &selections));
        EXPECT_EQ(c.buffer, std::u16string(buffer));
        EXPECT_EQ(c.selections, selections.size());
        for (const WYNString& path : selections)
            EXPECT_EQ(u'\\', path[0]);
    }
    // One dialog is recorded per case; the first shows the popup names, the slash form of
    // "\\Docs", the title, the flags and modality, and hides only c.doc, since B.TXT matches when
    // case is ignored.
    std::vector<macsim::ShownFileDialog> shown = macsim::ShownFileDialogs();
    ASSERT_EQ(std::size(cases), shown.size());
    EXPECT_EQ((std::vector<std::string>{"Text files ", "Images ", "All"}), shown[0].filters);
    EXPECT_EQ("/Docs", shown[0].location);
    EXPECT_EQ("Open", shown[0].windowTitle);
    EXPECT_EQ(UInt32(kNavAllowMultipleFiles | kNavDontConfirmReplacement), shown[0].optionFlags);
    EXPECT_EQ(UInt32(kWindowModalityAppModal), shown[0].modality);
    EXPECT_EQ((std::vector<std::string>{"c.doc"}), shown[0].hidden);
}

TEST_F(FileDialogs, SaveDialogAppliesTheSelectedFiltersExtension)
{
    struct Case {
        const char16_t* start;
        Steps steps;
        std::string typed;
        int result;
        std::u16string buffer;
    } cases[] = {
        {u"", {}, "note", 1, u"\\Docs\\note.txt"},
        {u"", {}, "note.text", 1, u"\\Docs\\note.text"},
        {u"", {}, "note.TXT", 1, u"\\Docs\\note.TXT.txt"},
        {u"", {macsim::FilterStep(2)}, "note.doc", 1, u"\\Docs\\note.doc"},
        {u"\\Docs\\pic.png", {}, "", 1, u"\\Docs\\pic.png"},  // the proposed name selects *.png
        {u"\\Docs\\pic.txt", {macsim::FilterStep(1)}, "", 1, u"\\Docs\\pic.png"},  // renamed by the pop-up
        {u"", {}, "..\\evil", 2, u""},  // a name that climbs out of the folder is refused
        {u"", {}, "..", 2, u""},
    };
    // Each case answers the save dialog with folder /Docs and a typed name; a name that climbs out
    // of the folder returns 2 and empties the buffer.
    for (const Case& c : cases) {
        macsim::TestApi::AnswerFileDialog(macsim::NavFileAnswer{c.steps, {"/Docs"}, c.typed});
        WCHAR buffer[MAX_PATH];
        // Copies the start path including its terminator; an empty start gives an empty buffer.
        std::char_traits<WCHAR>::copy(buffer, c.start, std::char_traits<WCHAR>::length(c.start) + 1);
        EXPECT_EQ(c.result, WYNGetSaveFileName(nullptr, nullptr, kFilters, buffer, nullptr, nullptr, false));
        EXPECT_EQ(c.buffer, std::u16string(buffer)) << c.typed;
    }
    // Case 4's proposed "pic.png" opened the dialog with filter 1, the Images pair.
    EXPECT_EQ(1, macsim::ShownFileDialogs()[4].filterAtStart);
}

TEST_F(FileDialogs, SavedNameTooLongIsRefused)
{
    // A 300-unit name is refused with 2 and leaves the buffer empty.
    std::string longName(300, 'n');
    macsim::TestApi::AnswerFileDialog(macsim::NavFileAnswer{{}, {"/Docs"}, longName});
    WCHAR buffer[MAX_PATH] = u"";
    EXPECT_EQ(2, WYNGetSaveFileName(nullptr, nullptr, kFilters, buffer, nullptr, nullptr, false));
    EXPECT_EQ(std::u16string(), std::u16string(buffer));
}

// Counts what the dialog tells its subclass and fills the custom area.
class CustomDialog : public WYNFileDialog {
public:
    // The rectangle 0, 0, 100, 30 is the custom area, and the custom controls are laid out in it.
    CustomDialog(bool open, WCHAR* buffer, bool confirm)
        : WYNFileDialog(nullptr, open, nullptr, kFilters, buffer, u"/Docs", nullptr, WYNRect(0, 0, 100, 30), confirm,
                        nullptr)
    {
    }
    void CreateControls() override
    {
        AddControl(new WYNFileDialCheckBox(true, 1, WYNRect(0, 0, 50, 10), "Keep"));
        // The button has zero width and is placed with eRight and -4.
        AddControl(new WYNFileDialButton(2, WYNRect(60, 0, 0, 10), "More", WYNFileDialControl::eRight, -4));
        AddControl(new WYNFileDialEditText(3, WYNRect(0, 15, 100, 25), "note"));
    }
    // Appends each reporting control's id, so clicking More and then Keep gives "21".
    void ControlAction(WYNFileDialControl* control) override { actions += std::to_string(control->m_nID); }
    void NewFileSelected(const WCHAR* path) override { selected = path; }
    // Counts OK presses and returns 5, so DoModal returning 5 shows the dialog ended through this
    // override.
    int OnOK() override
    {
        ++oks;
        return 5;
    }
    std::string actions;
    std::u16string selected;
    int oks = 0;
};

TEST_F(FileDialogs, ConfirmReplaceAnswers)
{
    struct Case {
        int answer;
        int result;
        int oks;
        size_t dialogs;
    } cases[] = {
        {6, 5, 1, 1},  // Yes replaces
        {1, 5, 1, 1},
        {2, 2, 0, 1},
        {7, 5, 1, 2},  // No: asked again, the second answer replaces
    };
    // Two answers are queued: the first types the existing old.txt, which brings up one box; the
    // second types new.txt, which does not exist.
    for (const Case& c : cases) {
        macsim::TestApi::Reset();
        gAnswer = c.answer;
        gBoxes = 0;
        macsim::TestApi::AnswerFileDialog(macsim::NavFileAnswer{{}, {"/Docs"}, "old.txt"});
        macsim::TestApi::AnswerFileDialog(macsim::NavFileAnswer{{}, {"/Docs"}, "new.txt"});
        WCHAR buffer[MAX_PATH] = u"";
        CustomDialog dialog(false, buffer, true);
        // With the comments' Yes (6) the result is 5 after one OnOK; answers 1 and 2 give 5 and 2;
        // with No (7) the dialog is shown again proposing "old.txt" and the second answer is taken
        // without another box.
        EXPECT_EQ(c.result, dialog.DoModal()) << c.answer;
        EXPECT_EQ(c.oks, dialog.oks) << c.answer;
        EXPECT_EQ(1, gBoxes) << c.answer;
        std::vector<macsim::ShownFileDialog> shown = macsim::ShownFileDialogs();
        ASSERT_EQ(c.dialogs, shown.size()) << c.answer;
        EXPECT_EQ(c.dialogs == 2 ? "old.txt" : "", shown.back().proposedName) << c.answer;
    }
}

TEST_F(FileDialogs, CustomControlsSitInTheCustomAreaAndReportClicks)
{
    // A CallStep runs while the dialog waits: from another thread, a Lock(0) on csSetToDevice must
    // succeed, so the lock is free at that point.
    bool unlocked = false;
    Steps steps{macsim::ClickStep("More"), macsim::ClickStep("Keep"), macsim::SelectStep({"/Docs/a.txt"}),
                macsim::CallStep([&](NavDialogRef) {
                    // Workers may draw while the dialog waits for its user.
                    unlocked = std::async(std::launch::async, [] {
                                   CSingleLock lock(&WYNTrueColorDC::csSetToDevice);
                                   return bool(lock.Lock(0));
                               }).get();
                })};
    macsim::TestApi::AnswerFileDialog(macsim::NavFileAnswer{steps, {"/Docs/a.txt"}, ""});
    WCHAR buffer[MAX_PATH] = u"";
    CustomDialog dialog(true, buffer, false);
    EXPECT_EQ(5, dialog.DoModal());
    EXPECT_EQ("21", dialog.actions);
    EXPECT_EQ(u"\\Docs\\a.txt", dialog.selected);
    EXPECT_TRUE(unlocked);
    const macsim::ShownFileDialog shown = macsim::ShownFileDialogs().at(0);
    const Rect& area = shown.customArea;
    // The custom area is twice the 100 by 30 rectangle, and each control's rectangle is doubled
    // too, e.g. the edit's 0, 15, 100, 25 becomes 0, 30, 200, 50.
    EXPECT_EQ(200, area.right - area.left);
    EXPECT_EQ(60, area.bottom - area.top);
    ASSERT_EQ(3u, shown.controls.size());
    struct Expected {
        const char* kind;
        const char* title;
        int left, top, right, bottom;
    } expected[] = {
        {"check box", "Keep", 0, 0, 100, 20},
        {"push button", "More", 120, 0, 196, 20},
        {"edit text", "note", 0, 30, 200, 50},
    };
    for (size_t i = 0; i < std::size(expected); ++i) {
        const macsim::ControlDescription& d = shown.controls[i];
        EXPECT_EQ(expected[i].kind, d.kind);
        EXPECT_EQ(expected[i].title, d.title);
        EXPECT_EQ(area.left + expected[i].left, d.bounds.left) << d.title;
        EXPECT_EQ(area.top + expected[i].top, d.bounds.top) << d.title;
        EXPECT_EQ(area.left + expected[i].right, d.bounds.right) << d.title;
        EXPECT_EQ(area.top + expected[i].bottom, d.bounds.bottom) << d.title;
    }
    // Started checked and clicked once, so its value is 0.
    EXPECT_EQ(0, shown.controls[0].value);  // checked at start, clicked once
}

// Stretches with the dialog and shows a preview of what is selected.
class StretchDialog : public CustomDialog {
public:
    using CustomDialog::CustomDialog;
    void CreateControls() override
    {
        CustomDialog::CreateControls();
        // The preview's doubled cell spans 140 to 200 across and 0 to 20 down.
        AddControl(new WYNFileDialPreview(4, WYNRect(70, 0, 100, 10)));
    }
    // The value 2 goes to the base dialog through this override.
    int ResizableControls() override { return 2; }
    // Gives the step callback direct access to the controls by position, in the order they were
    // added.
    WYNFileDialControl* Control(int index) { return m_aControls[index]; }
};

TEST_F(FileDialogs, ControlsFollowAResizeAndTheirTextsAndPicturesChange)
{
    // 4 bytes for each of 40 by 10 pixels, all 0x80, drawn through the WYNTrueColorDC.
    std::vector<BYTE> pixels(4 * 40 * 10, 0x80);
    WYNTrueColorDC dc(pixels.data(), 40, 10);
    WYNString typed;
    StretchDialog* self = nullptr;
    // Steps: widen the dialog by 40, set control #3's text, then read it back, retitle Keep and
    // give the preview a picture.
    Steps steps{macsim::ResizeStep(40, 0), macsim::SetTextStep("#3", "line one\rline two"),
                macsim::CallStep([&](NavDialogRef) {
                    self->Control(2)->GetTitle(typed, 100);
                    self->Control(0)->SetTitle("Keep it");
                    static_cast<WYNFileDialPreview*>(self->Control(3))->SetBitmap(&dc, false, false);
                })};
    macsim::TestApi::AnswerFileDialog(macsim::NavFileAnswer{steps, {}, ""});
    WCHAR buffer[MAX_PATH] = u"\\Docs\\a.txt";
    StretchDialog dialog(true, buffer, false);
    // self is set after construction but before DoModal, so the CallStep can reach the dialog.
    self = &dialog;
    // No file is chosen, so the dialog returns 2 and the buffer keeps its start path.
    EXPECT_EQ(2, dialog.DoModal());
    EXPECT_EQ(u"\\Docs\\a.txt", std::u16string(buffer));
    // The "\r" set through the dialog reads back as "\r\n".
    EXPECT_EQ(u"line one\r\nline two", std::u16string(typed));
    const macsim::ShownFileDialog shown = macsim::ShownFileDialogs().at(0);
    const Rect& area = shown.customArea;
    EXPECT_EQ(240, area.right - area.left);
    ASSERT_EQ(4u, shown.controls.size());
    EXPECT_EQ("Keep it", shown.controls[0].title);
    EXPECT_EQ(area.right - 4, shown.controls[1].bounds.right);  // kept its distance from the right edge
    const macsim::ControlDescription& well = shown.controls[3];
    EXPECT_EQ("image well", well.kind);
    // A 40 by 10 picture centred in the 60 by 20 cell starts 10 to the right and 5 down.
    EXPECT_EQ(40, well.bounds.right - well.bounds.left);  // sized to the picture, centred in the well
    EXPECT_EQ(10, well.bounds.bottom - well.bounds.top);
    EXPECT_EQ(area.left + 140 + 10, well.bounds.left);
    EXPECT_EQ(area.top + 5, well.bounds.top);
    EXPECT_GT(well.draws, 0);
}

TEST(FileDialogRegistry, FindsTheFirstDialogOfAWindow)
{
    WCHAR buffer[MAX_PATH] = u"";
    WYNFileDialog first(nullptr, true, nullptr, nullptr, buffer, nullptr, nullptr, WYNRect(), false, nullptr);
    WYNFileDialog second(nullptr, true, nullptr, nullptr, buffer, nullptr, nullptr, WYNRect(), false, nullptr);
    // Any pointer serves as the window key here.
    auto window = reinterpret_cast<WindowRef>(&first);
    EXPECT_EQ(nullptr, WYNFileDialog::GetRegisteredDialog(window));
    WYNFileDialog::RegisterDialog(window, &first);
    // Registering a second dialog on the same window keeps the first as the one found; removing it
    // exposes the second, and removing both empties aDialogs.
    WYNFileDialog::RegisterDialog(window, &second);
    EXPECT_EQ(&first, WYNFileDialog::GetRegisteredDialog(window));
    WYNFileDialog::RemoveRegisteredDialog(&first);
    EXPECT_EQ(&second, WYNFileDialog::GetRegisteredDialog(window));
    WYNFileDialog::RemoveRegisteredDialog(&second);
    EXPECT_EQ(nullptr, WYNFileDialog::GetRegisteredDialog(window));
    EXPECT_EQ(0, WYNFileDialog::aDialogs.GetSize());
}

TEST_F(FileDialogs, AScriptLineAnswersTheDialog)
{
    std::vector<macsim::Script::Action> actions;
    std::string error;
    // The first script line answers an open dialog with c.doc under filter 2; the second cancels
    // the next one.
    ASSERT_TRUE(macsim::Script::Parse("file-dialog open \"/Docs/c.doc\" filter 2\nfile-dialog cancel\n", actions,
                                      error))
        << error;
    macsim::Script script(actions);
    ASSERT_TRUE(script.Wait(error)) << error;
    WCHAR buffer[MAX_PATH] = u"";
    EXPECT_EQ(1, WYNGetOpenFileName(nullptr, nullptr, kFilters, buffer, nullptr, nullptr, nullptr));
    EXPECT_EQ(u"\\Docs\\c.doc", std::u16string(buffer));
    // The cancelled dialog returns 2 and leaves the buffer as the first answer set it.
    EXPECT_EQ(2, WYNGetOpenFileName(nullptr, nullptr, kFilters, buffer, nullptr, nullptr, nullptr));
    EXPECT_EQ(u"\\Docs\\c.doc", std::u16string(buffer));
}

TEST_F(FileDialogs, FileTypeIsReadFromTheCatalog)
{
    FSRef ref;
    ASSERT_EQ(noErr, FSRefFromFullPathName(u"\\Docs\\a.txt", &ref));
    FSCatalogInfo info{};
    // Writes 8 bytes of finder information; only the first four are expected back as the file
    // type.
    std::memcpy(info.finderInfo, "TEXTttxt", 8);
    ASSERT_EQ(noErr, FSSetCatalogInfo(&ref, kFSCatInfoFinderInfo, &info));
    EXPECT_EQ(MacFourCC("TEXT"), GetTypeFromFSRef(&ref));
    // The lookup by name ignores case, and a missing file gives type 0.
    EXPECT_EQ(MacFourCC("TEXT"), GetTypeFromName(u"\\docs\\A.TXT"));
    EXPECT_EQ(OSType(0), GetTypeFromName(u"\\Docs\\gone.txt"));
}

TEST_F(FileDialogs, SelectFolder)
{
    WCHAR buffer[MAX_PATH] = u"\\Docs";
    // Only one answer is queued; the folder's file is written before the dialog runs.
    macsim::TestApi::AnswerChooseFolder("/Docs/Sub");
    wyntest::WriteFile("/Docs/Sub/x", "x");
    EXPECT_EQ(1, WYNSelectFolder(nullptr, buffer));
    EXPECT_EQ(u"\\Docs\\Sub", std::u16string(buffer));
    EXPECT_EQ(0, WYNSelectFolder(nullptr, buffer));  // nobody answers: cancelled
    EXPECT_EQ(u"\\Docs\\Sub", std::u16string(buffer));
    // Each chooser opens at the folder in the buffer when it was called, so the second opens at
    // /Docs/Sub.
    std::vector<macsim::ShownChooseFolder> shown = macsim::ShownChooseFolderDialogs();
    ASSERT_EQ(2u, shown.size());
    EXPECT_EQ("/Docs", shown[0].defaultLocation);
    EXPECT_EQ("/Docs/Sub", shown[1].defaultLocation);
}

}  // namespace
