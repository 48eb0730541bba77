// The single-line edit: its keys, undo, clipboard, mouse, blink and painting.
#include "DialogTestSupport.h"
#include "AppServices.h"
#include "EventClock.h"
#include "TextServices.h"
#include "WYNEditCtrl.h"
#include "WYNMessageMapHelper.h"
#include "WYNTextClipboard.h"

#include <sstream>

namespace {

using namespace dlgtest;

// A dialog that counts the notifications of its controls.
class EditDialog : public TestDialog {
public:
    // TestDialog is built with -1, and the counters below start at zero for each new EditDialog.
    EditDialog() : TestDialog(-1) {}
    // Counts eMsgChanged and eMsgCommand apart, then passes every message on to TestDialog, so the
    // dialog's own handling is unchanged; the tests zero changed by hand just before the keys they
    // measure.
    int OnWYNCommand(int message, int id, void* param) override
    {
        if (message == eMsgChanged)
            ++changed;
        else if (message == eMsgCommand)
            ++commands;
        return TestDialog::OnWYNCommand(message, id, param);
    }
    int changed = 0, commands = 0;
};

class EditTest : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        // The dialog is made and set up before any control exists, so MakeEdit can add the edit to
        // it.
        dialog = std::make_unique<EditDialog>();
        dialog->InitialSetup();
        MakeEdit();
    }
    // Ids below 13 are the dialog's standard commands.
    void MakeEdit()
    {
        // Focus rebuilds the edit through this same call, so every edit has id 100 and the same
        // rectangle, which the mouse and paint tests' fixed coordinates rely on.
        edit = new WYNEditCtrl(dialog.get(), 100, WYNRect(10, 10, 110, 30), 0, 1);
        dialog->AddControl(edit);
    }
    void TearDown() override
    {
        // The dialog is dropped before the base teardown, in the reverse of the order SetUp built
        // them.
        dialog.reset();
        DialogTest::TearDown();
    }

    void Key(UINT code)
    {
        // A press and its release; Play uses this for keys that send no character.
        dialog->OnWYNKeyDown(code, 0, 0);
        dialog->OnWYNKeyUp(code, 0, 0);
    }
    // Keys as the dialog receives them: 'text' types, L R H E are the arrows, Home and End,
    // S- and O- hold Shift or Option, BS and DEL are Backspace and forward Delete (the Mac
    // key), K<n> a raw key code, ^A ^C ^V ^X ^Z the Command characters.
    void Play(const std::string& keys)
    {
        std::istringstream in(keys);
        std::string t;
        // Tokens are split on whitespace, so a quoted run cannot contain a space.
        while (in >> t) {
            if (t.front() == '\'') {
                // Strips the surrounding quotes, e.g. "'ab'" of size 4 gives substr(1, 2) = "ab";
                // each character sends a key-down with its upper case and then the character
                // itself, with no key-up.
                for (char c : t.substr(1, t.size() - 2))
                    dialog->OnWYNKeyDown(UINT(toupper(c)), 0, 0), dialog->OnWYNChar(UINT(c), 0, 0);
                continue;
            }
            std::vector<UINT> held;
            // Each S- or O- prefix presses its modifier and is peeled off, so "S-O-L" holds 16 and
            // then 18 before pressing L.
            while (t.rfind("S-", 0) == 0 || t.rfind("O-", 0) == 0) {
                held.push_back(t[0] == 'S' ? 16 : 18);
                t = t.substr(2);
                dialog->OnWYNKeyDown(held.back(), 0, 0);
            }
            if (t == "L" || t == "R" || t == "H" || t == "E")
                Key(t == "L" ? 7 : t == "R" ? 11 : t == "H" ? 6 : 5);
            else if (t == "BS")
                dialog->OnWYNKeyDown(8, 0, 0), dialog->OnWYNChar(8, 0, 0);
            else if (t == "DEL")
                Key(46);
            else if (t[0] == 'K')
                Key(UINT(std::stoi(t.substr(1))));
            else if (t[0] == '^')
                dialog->OnWYNChar(UINT(t[1] - '@'), 0, 0);
            else
                ADD_FAILURE() << "unknown key " << t;
            // Modifiers are released only after the key, in the order they were pressed.
            for (UINT modifier : held)
                dialog->OnWYNKeyUp(modifier, 0, 0);
        }
    }
    // A fresh edit with the text, focused.
    void Focus(const char16_t* text)
    {
        // The flags are read before the old edit is deleted and set on the new one, so a flag set
        // before Focus (as kReadOnly is) carries over while text, selection and undo history start
        // fresh.
        const int flags = edit->GetFlags();
        dialog->RemoveControl(edit);
        delete edit;
        MakeEdit();
        edit->SetFlags(flags);
        edit->SetText(text);
        edit->SetFocus();
    }
    // ASSERT_TRUE inside a void helper ends only this helper on failure, not the calling test.
    static void SetClipboard(const char16_t* text)
    {
        WYNTextClipboard clipboard;
        ASSERT_TRUE(clipboard.SetText(text));
    }
    static std::u16string Clipboard()
    {
        WYNTextClipboard clipboard;
        // Reads the clipboard back as a null-terminated string and copies it.
        return std::u16string(static_cast<const WCHAR*>(clipboard.GetText()));
    }
    std::u16string Text() const { return std::u16string(static_cast<const WCHAR*>(edit->GetText())); }

    std::unique_ptr<EditDialog> dialog;
    WYNEditCtrl* edit = nullptr;
};

TEST_F(EditTest, KeyTable)
{
    struct Case {
        const char16_t* start;
        const char* keys;
        const char16_t* text;
        int selStart, selLength, caret;
    } cases[] = {
        // The start of an empty selection means nothing and is not checked.
        {u"", "'ab'", u"ab", 2, 0, 2},
        {u"hello", "'x'", u"x", 1, 0, 1},  // the focus selected all: typing replaces it
        {u"hello", "E L L", u"hello", -1, 0, 3},
        {u"hello", "E L L S-H", u"hello", 0, 3, 0},
        {u"hello", "H R S-E", u"hello", 1, 4, 5},
        {u"hello", "H R S-R S-R S-L", u"hello", 1, 1, 2},
        // Back onto the anchor: nothing is selected any more, and typing replaces nothing.
        {u"hello", "E S-L S-R 'x'", u"hellox", 6, 0, 6},
        {u"hello", "E S-E 'x'", u"hellox", 6, 0, 6},
        {u"hello", "H S-H 'x'", u"xhello", 1, 0, 1},
        {u"two words", "E O-L", u"two words", -1, 0, 4},
        {u"two words", "H O-R", u"two words", -1, 0, 4},
        {u"two words", "E L O-R", u"two words", -1, 0, 8},
        {u"two words", "E S-O-L", u"two words", 4, 5, 4},
        {u"hello", "H R BS", u"ello", 0, 0, 0},
        {u"hello", "H BS", u"hello", -1, 0, 0},
        {u"hello", "H R DEL", u"hllo", -1, 0, 1},
        {u"hello", "E DEL", u"hello", -1, 0, 5},
        {u"hello", "H K14", u"ello", -1, 0, 0},
        {u"hello", "^A BS", u"", 0, 0, 0},
        {u"hello", "^C E ^V", u"hellohello", 10, 0, 10},
        {u"hello", "^X", u"", 0, 0, 0},
        {u"hello", "^X ^V", u"hello", 5, 0, 5},
        {u"hello", "E L S-L S-K14 E S-K0", u"helol", 5, 0, 5},  // Shift+Delete cuts, Shift+Insert pastes
        {u"hello", "O-K0 E S-K0", u"hellohello", 10, 0, 10},      // Option+Insert copies
        {u"", "'ab' BS BS ^Z", u"ab", -1, 0, 2},
        {u"", "'ab' BS BS ^Z ^Z", u"", -1, 0, 0},
        {u"hello", "E 'ab' ^Z", u"hello", 0, 0, 0},  // back to what SetText gave
    };
    // Each case clears the clipboard and builds a fresh edit, so paste and undo see nothing from
    // earlier cases.
    for (const Case& k : cases) {
        SetClipboard(u"");
        Focus(k.start);
        Play(k.keys);
        // The key string labels every failure below.
        SCOPED_TRACE(k.keys);
        EXPECT_EQ(Text(), k.text);
        EXPECT_EQ(edit->GetSelLength(), k.selLength);
        // With an empty selection the start is not compared; e.g. "E L L" on "hello" puts the
        // caret at 5 and then 3 with no selection.
        if (k.selLength > 0) {
            EXPECT_EQ(edit->GetSelStart(), k.selStart);
        }
        EXPECT_EQ(edit->GetCaret(), k.caret);
    }
}

TEST_F(EditTest, ChangesAreReportedAtOnceAndOnlyForEdits)
{
    // Each case counts change notifications after the keys: one per typed character (three for
    // "'abc'"), none for selecting and copying, two for a cut and paste.
    struct Case {
        const char* keys;
        int changed;
    } cases[] = {{"'abc'", 3}, {"H BS", 1}, {"E L S-H ^C", 0}, {"^Z", 1}, {"^X ^V", 2}, {"H DEL", 1}};
    for (const Case& k : cases) {
        Focus(u"abc");
        dialog->changed = 0;
        Play(k.keys);
        EXPECT_EQ(dialog->changed, k.changed) << k.keys;
    }
    // SetText and SetSel change the edit without any eMsgChanged, unlike edits made by keys.
    dialog->changed = 0;
    edit->SetText(u"quiet");
    EXPECT_TRUE(edit->SetSel(0, 2));
    EXPECT_EQ(dialog->changed, 0);
}

TEST_F(EditTest, KeysThatPassToTheDialogAndKeysThatStop)
{
    Focus(u"abc");
    struct Case {
        UINT key;
        int result;
    } cases[] = {{13, 1}, {27, 1}, {9, 1}, {17, 1}, {112, 1}, {127, 1}, {300, 1}, {8, 0}, {32, 0}, {'A', 0}};
    for (const Case& k : cases)
        EXPECT_EQ(edit->OnKeyDown(k.key, 0, 0), k.result) << k.key;
    // With Option the letters of the clipboard and undo do nothing and stop there.
    SetClipboard(u"zz");
    // Presses Option (18 in Play) directly on the edit, and it is never released in this test.
    edit->OnKeyDown(18, 0, 0);
    for (UINT key : {'C', 'V', 'X', 'Z'})
        EXPECT_EQ(edit->OnKeyDown(key, 0, 0), 0);
    EXPECT_EQ(Text(), u"abc");
    EXPECT_EQ(Clipboard(), u"zz");
}

TEST_F(EditTest, SetSelRefusesInvalidRanges)
{
    edit->SetText(u"abcd");
    struct Case {
        int first, last;
        bool ok;
        int start, length;
    } cases[] = {{0, 3, true, 0, 4}, {1, -1, true, 1, 0}, {-1, 2, false, 1, 0}, {0, 4, false, 1, 0},
                 {3, 2, false, 1, 0}, {2, 2, true, 2, 1}};
    // A refused call returns false and leaves the previous selection: (1, -1) sets start 1, length
    // 0, and the three refused pairs after it keep that; (0, 3) gives length 4 and (2, 2) length
    // 1, so the last index is included.
    for (const Case& k : cases) {
        EXPECT_EQ(edit->SetSel(k.first, k.last), k.ok) << k.first << "," << k.last;
        EXPECT_EQ(edit->GetSelStart(), k.start);
        EXPECT_EQ(edit->GetSelLength(), k.length);
    }
}

TEST_F(EditTest, PasteOfHostileClipboardText)
{
    struct Case {
        std::u16string clip, text;
        bool beep;
    } cases[] = {
        {u"a\nb\tc\r\x01" u"d\x7F", u"abcd", false},
        {u"\n\t\n", u"", true},  // nothing printable: as an empty clipboard
        {u"", u"", true},
        {std::u16string(20000, u'w'), std::u16string(WYNEditCtrl::kMaxPasteUnits, u'w'), false},
        {u"日本\u3000語", u"日本\u3000語", false},
    };
    // Each case pastes into a fresh, empty edit: control characters are dropped, 20000 units are
    // cut to kMaxPasteUnits, an all-control clipboard beeps like an empty one, and the caret ends
    // after the pasted text.
    for (const Case& k : cases) {
        SetClipboard(k.clip.c_str());
        Focus(u"");
        // Only beeps made by this paste are counted, as a difference from the count before it.
        const int beeps = macsim::BeepCount();
        Play("^V");
        EXPECT_EQ(Text(), k.text);
        EXPECT_EQ(edit->GetCaret(), int(k.text.size()));
        EXPECT_EQ(macsim::BeepCount() - beeps, k.beep ? 1 : 0);
    }
}

TEST_F(EditTest, ReadOnlyShowsButNeverEdits)
{
    edit->SetFlags(WYNEditCtrl::kReadOnly);
    SetClipboard(u"pasted");
    Focus(u"fixed");
    // A read-only edit still takes the focus.
    EXPECT_TRUE(edit->HasFocus());
    // Typing, deleting, paste, cut, selection, copy and undo are all tried; none changes the text
    // or the clipboard.
    Play("'x' BS DEL ^V ^X H S-E ^C ^Z");
    EXPECT_EQ(Text(), u"fixed");
    EXPECT_EQ(Clipboard(), u"pasted");
    EXPECT_FALSE(edit->IsCaretShown());
    dialog->UpdateWindow();
    // After a repaint, the cursor, caret and first visible unit are all checked at their read-only
    // values.
    EXPECT_EQ(edit->GetControlCursor(), 1);
    EXPECT_EQ(edit->GetCaret(), 0);
    EXPECT_EQ(edit->GetFirstVisible(), 0);
}

TEST_F(EditTest, ClicksFocusThenPlaceTheCaret)
{
    // No control has the focus, so the first press is the one that focuses the edit.
    dialog->SetFocusControlID(-1);
    edit->SetText(u"hello world");
    const WYNPoint mid(60, 20), left(12, 20);
    // The focusing press sends one command to the dialog and selects all 11 units; dragging to the
    // left end does not shrink that selection.
    edit->OnLButtonDown(1, mid);
    EXPECT_EQ(dialog->commands, 1);
    edit->OnMouseMove(1, left);  // the focusing press keeps its whole selection
    edit->OnLButtonUp(0, left);
    EXPECT_EQ(edit->GetSelStart(), 0);
    EXPECT_EQ(edit->GetSelLength(), 11);

    // A press on the already focused edit sends no command and puts the caret under the point,
    // here unit 0.
    edit->OnLButtonDown(1, left);
    EXPECT_EQ(dialog->commands, 1);
    EXPECT_EQ(edit->GetSelLength(), 0);
    EXPECT_EQ(edit->GetCaret(), 0);
    // The drag past the text's right end extends the selection to unit 11.
    edit->OnMouseMove(1, WYNPoint(300, 20));  // past the end: to the last unit
    edit->OnLButtonUp(0, WYNPoint(300, 20));
    EXPECT_EQ(edit->GetSelStart(), 0);
    EXPECT_EQ(edit->GetSelLength(), 11);
    EXPECT_EQ(edit->GetCaret(), 11);
}

TEST_F(EditTest, DoubleClickSelectsAWord)
{
    Focus(u"two words");
    struct Case {
        int caret, start, length;
    } cases[] = {{1, 0, 4}, {0, 0, 4}, {6, 4, 5}, {9, 4, 5}};
    // The caret is placed by keys and the double click uses a default point, so the word chosen
    // follows the caret: 1 and 0 give "two " (start 0, length 4), 6 and 9 give "words" (start 4,
    // length 5).
    for (const Case& k : cases) {
        Play("H");
        for (int i = 0; i < k.caret; ++i)
            Play("R");
        edit->OnLButtonDblClk(1, WYNPoint());
        EXPECT_EQ(edit->GetSelStart(), k.start) << k.caret;
        EXPECT_EQ(edit->GetSelLength(), k.length) << k.caret;
        edit->OnLButtonUp(0, WYNPoint());  // ends the double click only
        EXPECT_EQ(edit->GetSelLength(), k.length) << k.caret;
    }
}

TEST_F(EditTest, CaretBlinksOnTheDrivenClock)
{
    // The dialog is created before focusing so the blink can run on dispatched events.
    ASSERT_EQ(dialog->Create(0, 0), 1);
    Focus(u"blink");
    EXPECT_TRUE(edit->IsCaretShown());
    std::vector<bool> phases;
    // Each 0.5 step of the driven clock flips the caret, so four steps give hidden, shown, hidden,
    // shown.
    for (int i = 0; i < 4; ++i) {
        macsim::EventClock::Advance(0.5);
        macsim::TestApi::DispatchPending();
        phases.push_back(edit->IsCaretShown());
    }
    EXPECT_EQ(phases, (std::vector<bool>{false, true, false, true}));
    macsim::EventClock::Advance(0.5);
    macsim::TestApi::DispatchPending();
    Play("L");  // a key shows the caret again and restarts the period
    EXPECT_TRUE(edit->IsCaretShown());
    // 0.3 is less than one half-period after the key, so the caret must still be shown.
    macsim::EventClock::Advance(0.3);
    macsim::TestApi::DispatchPending();
    EXPECT_TRUE(edit->IsCaretShown());
    // Taking the focus away freezes whatever phase the caret had, over four half-periods.
    dialog->SetFocusControlID(-1);
    const bool shown = edit->IsCaretShown();
    macsim::EventClock::Advance(2.0);
    macsim::TestApi::DispatchPending();
    EXPECT_EQ(edit->IsCaretShown(), shown);  // no timer without the focus
}

TEST_F(EditTest, TypingFromTheKeyboardAndFromInlineInput)
{
    // The application and the dialog both have to be set up for macsim's keyboard and text-service
    // events to reach the edit.
    ASSERT_TRUE(app->InitMacApplication());
    ASSERT_EQ(dialog->Create(0, 0), 1);
    Focus(u"");
    macsim::TestApi::Type("Hi ");
    macsim::TestApi::DispatchPending();
    EXPECT_EQ(Text(), u"Hi ");
    macsim::TextServices::Compose(u"にほん", 0, {});
    macsim::TestApi::DispatchPending();
    EXPECT_EQ(Text(), u"Hi ");  // composing text stays out of the edit
    // It shows in a window over the edit, 3 pixels in and 2 down.
    WindowRef composing = macsim::TextServices::InlineInputWindow(macsim::TextServices::ActiveDocument());
    ASSERT_NE(composing, nullptr);
    Rect bounds;
    GetWindowBounds(composing, kWindowContentRgn, &bounds);
    WYNPoint corner(edit->GetControlRect().left, edit->GetControlRect().top);
    dialog->ClientToScreen(&corner);
    EXPECT_EQ(bounds.left, corner.x + 3);
    EXPECT_EQ(bounds.top, corner.y + 2);
    // With 2 as the second argument the two units reach the edit, and the caret moves from 3 to 3
    // + 2 = 5.
    macsim::TextServices::Compose(u"日本", 2, {});
    macsim::TestApi::DispatchPending();
    EXPECT_EQ(Text(), u"Hi 日本");
    EXPECT_EQ(edit->GetCaret(), 5);
}

TEST_F(EditTest, LongTextScrollsByCharactersAndShortTextAligns)
{
    // Alignment 2 is the centred case the later checks expect.
    edit->SetTextAlign(2);
    Focus(u"ab");
    dialog->UpdateWindow();
    EXPECT_EQ(edit->GetFirstVisible(), 0);
    // Centred text starts right of the left-aligned text's start.
    const WYNPoint centred = edit->GetCursorPosition(WYNRect(16, 12, 107, 29));
    EXPECT_GT(centred.x, 16 + 10);

    Focus(u"");
    // 36 units are too wide for the edit, so the first visible unit moves right.
    Play("'abcdefghijklmnopqrstuvwxyz0123456789'");
    dialog->UpdateWindow();
    const int scrolled = edit->GetFirstVisible();
    EXPECT_GT(scrolled, 0);
    // Home brings the first unit back into view.
    Play("H");
    dialog->UpdateWindow();
    EXPECT_EQ(edit->GetFirstVisible(), 0);
    Play("E BS BS BS BS BS BS");
    dialog->UpdateWindow();
    EXPECT_LT(edit->GetFirstVisible(), scrolled);  // scrolls back as the end is deleted
    // Six and then 24 deletions leave 6 of the 36 units, which fit again.
    Play("BS BS BS BS BS BS BS BS BS BS BS BS BS BS BS BS BS BS BS BS BS BS BS BS");
    dialog->UpdateWindow();
    EXPECT_EQ(edit->GetFirstVisible(), 0);  // fits again: centred from its first unit
}

}  // namespace

namespace {

TEST_F(EditTest, PaintsTheSelectionInvertedAndTheCaretOnlyWhileActive)
{
    ASSERT_EQ(dialog->Create(0, 0), 1);
    // The application is marked active, which the caret and selection painting need.
    app->m_bActive = 1;
    Focus(u"abc");
    dialog->PaintDialog();
    const int y = 20;
    // Pixels of the selection colour somewhere in the first characters' cells.
    auto selected = [&] {
        int n = 0;
        for (int x = 16; x < 50; ++x)
            n += dialog->Rgb(x, y) == 0x6E6E96u;
        return n;
    };
    EXPECT_GT(selected(), 0);
    EXPECT_EQ(dialog->Rgb(90, y), 0xFAFAFFu);  // the focused background
    Play("E");
    dialog->PaintDialog();
    // Takes the caret's x for the same text rectangle used above; with End pressed it is drawn
    // black there.
    const int caretX = edit->GetCursorPosition(WYNRect(16, 12, 107, 29)).x;
    EXPECT_EQ(dialog->Rgb(caretX, y), 0x000000u);
    app->m_bActive = 0;  // another application in front: no caret, no selection
    // Select-all while inactive: neither the selection nor the caret is painted.
    Play("^A");
    dialog->PaintDialog();
    EXPECT_NE(dialog->Rgb(caretX, y), 0x000000u);
    EXPECT_EQ(selected(), 0);
    // Once the focus is gone, the background takes another colour.
    dialog->SetFocusControlID(-1);
    dialog->PaintDialog();
    EXPECT_EQ(dialog->Rgb(90, y), 0xF2F3FAu);
}

}  // namespace
