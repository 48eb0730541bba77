// The get and put file dialogs, driven as the framework drives them: an event procedure
// that asks for a custom area, fills it with controls and tracks clicks in them, and an
// object filter by extension. The user is the queued answer (or a script line).
#include "Navigation.h"
#include "Script.h"
#include "TestApi.h"
#include "TestRoot.h"

#include <gtest/gtest.h>

#include <cstring>
#include <strings.h>

namespace {

using Steps = std::vector<macsim::NavUserStep>;

// Answers a new CFString that the caller owns; every use in this file releases it once it has been
// handed on.
CFStringRef Str(const char* text) { return CFStringCreateWithCString(nullptr, text, kCFStringEncodingUTF8); }

// Reads the descriptor's data as an FSRef and turns it into a path, answering an empty string if
// either call reports an error, so a descriptor that yields no usable reference never matches a
// real path.
std::string PathOf(const AEDesc& desc)
{
    FSRef ref;
    if (AEGetDescData(&desc, &ref, sizeof ref) != noErr)
        return "";
    UInt8 path[1100];
    return FSRefMakePath(&ref, path, sizeof path) == noErr ? reinterpret_cast<char*>(path) : "";
}

// What the framework does with the dialog, reduced to a log of what it was told.
struct Client {
    // Each callback appends its message number, an optional detail in parentheses and a space; the
    // tests compare the whole string, so both the order and the number of callbacks are checked.
    std::string log;
    // Written by the pop-up select message and read by both Filter and the save-name rename below,
    // so a freshly made Client starts out showing text files only.
    SInt32 filter = 0;  // 0: *.txt, 1: everything
    // Kept in the order the controls were added; the mouse-down handler hit-tests them in that
    // order.
    std::vector<ControlRef> controls;

    // The single event callback for both dialog kinds; data is the Client that Run passes at
    // creation.
    static void Event(NavEventCallbackMessage message, NavCBRec* rec, void* data)
    {
        auto* self = static_cast<Client*>(data);
        self->log += std::to_string(message);
        switch (message) {
        case kNavCBCustomize:
            // Asks for a 240 by 60 area by growing the proposed rect from its top-left corner; the
            // get test reads those sizes back from the shown dialog.
            rec->customRect.right = SInt16(rec->customRect.left + 240);
            rec->customRect.bottom = SInt16(rec->customRect.top + 60);
            break;
        case kNavCBStart: {
            const Rect& a = rec->customRect;
            // Rect fields run top, left, bottom, right: the check box takes the left 120 px of the
            // first row, the button starts 130 px in, and the edit field fills a second row 30 px
            // down.
            Rect box{a.top, a.left, SInt16(a.top + 20), SInt16(a.left + 120)};
            Rect button{a.top, SInt16(a.left + 130), SInt16(a.top + 20), SInt16(a.left + 230)};
            Rect edit{SInt16(a.top + 30), a.left, SInt16(a.top + 50), SInt16(a.left + 230)};
            ControlRef c;
            CFStringRef keep = Str("Keep"), more = Str("More"), empty = Str("");
            // Each control is created in the dialog's window and then registered through Add, so
            // that the dialog knows it and the click handler can hit-test it.
            CreateCheckBoxControl(rec->window, &box, keep, 0, true, &c);
            self->Add(rec->context, c);
            CreatePushButtonControl(rec->window, &button, more, &c);
            self->Add(rec->context, c);
            CreateEditUnicodeTextControl(rec->window, &edit, empty, false, nullptr, &c);
            self->Add(rec->context, c);
            CFRelease(keep);
            CFRelease(more);
            CFRelease(empty);
            break;
        }
        // Only mouse-down is handled; the point is made window-local with the dialog window as the
        // current port, because GlobalToLocal works in the current port, and every control hit
        // there is tracked and logs its title and part.
        case kNavCBEvent: {
            EventRecord* event = rec->eventData.eventDataParms.event;
            if (event->what != mouseDown)
                break;
            SetPortWindowPort(rec->window);
            Point local = event->where;
            GlobalToLocal(&local);
            for (ControlRef c : self->controls)
                if (TestControl(c, local) != kControlNoPart) {
                    ControlPartCode part = HandleControlClick(c, local, event->modifiers, nullptr);
                    self->log += "(" + macsim::DescribeControl(c).title + " " + std::to_string(part) + ")";
                }
            break;
        }
        // The parameter is the list of selected items; two chosen files log "(2)".
        case kNavCBSelectEntry: {
            auto* list = static_cast<AEDescList*>(rec->eventData.eventDataParms.param);
            SInt32 count = 0;
            AECountItems(list, &count);
            self->log += "(" + std::to_string(count) + ")";
            break;
        }
        // In a dialog that has a save name, picking item 1 renames the proposed file, which is why
        // the put case with FilterStep(1) expects "renamed.doc" rather than "draft.txt".
        case kNavCBPopupMenuSelect: {
            auto* spec = static_cast<NavMenuItemSpec*>(rec->eventData.eventDataParms.param);
            self->filter = SInt32(spec->menuType);
            self->log += "(" + std::to_string(spec->menuType) + ")";
            if (NavDialogGetSaveFileName(rec->context) && self->filter == 1) {
                CFStringRef renamed = Str("renamed.doc");
                NavDialogSetSaveFileName(rec->context, renamed);
                CFRelease(renamed);
            }
            break;
        }
        case kNavCBAdjustRect:
            // Logs the custom area's top before and after, so a resize that moves it from 300 to
            // 330 logs "(300>330)".
            self->log += "(" + std::to_string(rec->previousRect.top) + ">" + std::to_string(rec->customRect.top) + ")";
            break;
        default:
            break;
        }
        self->log += " ";
    }

    // Keeps the control for hit-testing and registers it with the dialog; a failed registration
    // fails the running test, but the control stays in the list.
    void Add(NavDialogRef dialog, ControlRef control)
    {
        controls.push_back(control);
        EXPECT_EQ(noErr, NavCustomControl(dialog, kNavCtlAddControl, control));
    }

    // Folders always pass, so the user can still open them, and filter 1 passes everything;
    // otherwise the path must end in ".txt" in any case, so "/Docs/B.TXT" passes and "/Docs/c.doc"
    // is hidden.
    static Boolean Filter(AEDesc* item, NavFileOrFolderInfo* info, void* data, NavFilterModes)
    {
        if (info->isFolder || static_cast<Client*>(data)->filter == 1)
            return true;
        std::string path = PathOf(*item);
        return path.size() > 4 && strcasecmp(path.c_str() + path.size() - 4, ".txt") == 0;
    }
};

// SetUp and TearDown both reset the simulator, so queued answers and the records of shown dialogs
// never carry over from one test to the next.
class FileDialogTest : public testing::Test {
protected:
    void SetUp() override
    {
        macsim::TestApi::Reset();
        // Two text names that differ in case, one non-text file and a text file in a subfolder;
        // the listing and filter checks depend on exactly these four.
        for (const char* path : {"/Docs/a.txt", "/Docs/B.TXT", "/Docs/c.doc", "/Docs/Sub/d.txt"})
            wyntest::WriteFile(path, "x");
    }
    void TearDown() override { macsim::TestApi::Reset(); }

    // Runs a dialog as the framework would; answers the run's status and the reply's items.
    OSStatus Run(bool save, std::vector<std::string>& items, NavReplyRecord& reply)
    {
        // Defaults plus two pop-up items and a title; the XOR flips the previews flag, and the get
        // test expects only kNavAllowMultipleFiles to remain, so the defaults must carry both.
        NavDialogCreationOptions options;
        NavGetDefaultDialogCreationOptions(&options);
        CFMutableArrayRef names = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
        for (const char* name : {"Text files", "All files"}) {
            CFStringRef s = Str(name);
            CFArrayAppendValue(names, s);
            CFRelease(s);
        }
        options.popupExtension = names;
        options.windowTitle = Str("Pick one");
        options.optionFlags ^= kNavAllowPreviews;
        NavDialogRef dialog = nullptr;
        // Both dialogs get &client as callback data, so Event and Filter write into this fixture's
        // client; only the get dialog has an object filter.
        if (save)
            NavCreatePutFileDialog(&options, typeWildCardDesc, typeWildCardDesc, Client::Event, &client, &dialog);
        else
            NavCreateGetFileDialog(&options, nullptr, Client::Event, nullptr, Client::Filter, &client, &dialog);
        CFRelease(options.windowTitle);
        CFRelease(names);
        // Put dialogs always start by proposing "draft.txt"; cancelled and failed put cases still
        // read that name back.
        if (save) {
            CFStringRef name = Str("draft.txt");
            NavDialogSetSaveFileName(dialog, name);
            CFRelease(name);
        }
        FSRef ref;
        FSSpec spec;
        // The start folder goes through an FSRef to an FSSpec descriptor and is set before the
        // run; the shown dialog reports it as "/Docs".
        FSPathMakeRef(reinterpret_cast<const UInt8*>("/Docs"), &ref, nullptr);
        FSGetCatalogInfo(&ref, kFSCatInfoNone, nullptr, nullptr, &spec, nullptr);
        AEDesc location{typeNull, nullptr};
        AECreateDesc(typeFSS, &spec, sizeof spec, &location);
        EXPECT_EQ(noErr, NavCustomControl(dialog, kNavCtlSetLocation, &location));
        AEDisposeDesc(&location);

        // The run uses the queued answer, if any; the reply items are then read one by one,
        // indexed from 1, as FSRefs and turned into paths.
        OSStatus status = NavDialogRun(dialog);
        NavDialogGetReply(dialog, &reply);
        SInt32 count = 0;
        AECountItems(&reply.selection, &count);
        for (SInt32 i = 1; i <= count; ++i) {
            FSRef item;
            UInt8 path[1100];
            AEGetNthPtr(&reply.selection, i, typeFSRef, nullptr, nullptr, &item, sizeof item, nullptr);
            FSRefMakePath(&item, path, sizeof path);
            items.push_back(reinterpret_cast<char*>(path));
        }
        // The save name and the window are read before NavDialogDispose, because the dialog
        // reference must not be used after it.
        if (save)
            saveName = macsim::TextOfCFString(NavDialogGetSaveFileName(dialog));
        window = NavDialogGetWindow(dialog);
        NavDialogDispose(dialog);
        return status;
    }

    Client client;
    // Set only by save runs, so after a get run it still holds the value from an earlier one.
    std::string saveName;
    // Kept past disposal so the get test can check that the window went away with the dialog.
    WindowRef window = nullptr;
};

TEST_F(FileDialogTest, GetDialogAnswersWhatTheUserChoseAsTheListShowedIt)
{
    struct Case {
        // queued false leaves no answer at all; choose holds the paths the user picks, which are
        // looked up without regard to case, so "/docs/a.txt" answers "/Docs/a.txt".
        bool queued;
        std::vector<std::string> choose;
        Steps steps;
        OSStatus status;
        std::vector<std::string> items;
        const char* log;
    } cases[] = {
        {true, {"/docs/a.txt"}, {}, noErr, {"/Docs/a.txt"}, "1 2 8(0) 7(1) 3 "},
        {true, {"/Docs/B.TXT", "/Docs/a.txt"}, {}, noErr, {"/Docs/B.TXT", "/Docs/a.txt"}, "1 2 8(0) 7(2) 3 "},
        {false, {}, {}, noErr, {}, "1 2 8(0) 3 "},  // nobody answers: cancel
        {true, {}, {macsim::SelectStep({"/Docs/a.txt"})}, noErr, {}, "1 2 8(0) 7(1) 3 "},  // selects, cancels
        {true, {"/Docs/c.doc"}, {}, fnfErr, {}, "1 2 8(0) 3 "},  // hidden by the filter
        {true, {"/Docs/c.doc"}, {macsim::FilterStep(1)}, noErr, {"/Docs/c.doc"}, "1 2 8(0) 8(1) 7(1) 3 "},
        {true, {"/Docs/gone.txt"}, {}, fnfErr, {}, "1 2 8(0) 3 "},
        {true, {"/Docs/Sub/d.txt"}, {}, noErr, {"/Docs/Sub/d.txt"}, "1 2 8(0) 7(1) 3 "},
    };
    // A fresh Client per case restarts the log and the filter; each case queues its own answer,
    // which only that case's run uses.
    for (const Case& c : cases) {
        client = Client{};
        if (c.queued)
            macsim::TestApi::AnswerFileDialog(macsim::NavFileAnswer{c.steps, c.choose, ""});
        std::vector<std::string> items;
        NavReplyRecord reply;
        EXPECT_EQ(c.status, Run(false, items, reply)) << c.log;
        EXPECT_EQ(c.items, items) << c.log;
        // The reply is valid exactly when at least one item came back.
        EXPECT_EQ(!c.items.empty(), bool(reply.validRecord)) << c.log;
        EXPECT_EQ(c.log, client.log);
        // A single item reads as one file reference; several do not, and no reply has none.
        AEDesc one{typeNull, nullptr};
        // No items, one item and several items each give a different coercion result; only the
        // single-item case is then checked for its path.
        OSErr expected = c.items.empty()       ? OSErr(errAENotAEDesc)
                         : c.items.size() == 1 ? OSErr(noErr)
                                               : OSErr(errAECoercionFail);
        EXPECT_EQ(expected, AECoerceDesc(&reply.selection, typeFSRef, &one))
            << c.log;
        if (c.items.size() == 1) {
            EXPECT_EQ(c.items[0], PathOf(one));
        }
        AEDisposeDesc(&one);
        NavDisposeReply(&reply);
    }
    // Every run records one shown dialog, including the one nobody answered, so there is one per
    // case; the first is the plain a.txt choice.
    std::vector<macsim::ShownFileDialog> shown = macsim::ShownFileDialogs();
    ASSERT_EQ(std::size(cases), shown.size());
    const macsim::ShownFileDialog& first = shown[0];
    EXPECT_FALSE(first.save);
    EXPECT_EQ("Pick one", first.windowTitle);
    EXPECT_EQ("/Docs", first.location);
    EXPECT_EQ((std::vector<std::string>{"Text files", "All files"}), first.filters);
    EXPECT_EQ(UInt32(kNavAllowMultipleFiles), first.optionFlags);
    // Listed in byte order, where upper case sorts first; the folder Sub passes the filter and
    // c.doc is reported as hidden.
    EXPECT_EQ((std::vector<std::string>{"B.TXT", "Sub", "a.txt"}), first.listed);
    EXPECT_EQ((std::vector<std::string>{"c.doc"}), first.hidden);
    EXPECT_EQ(240, first.customArea.right - first.customArea.left);
    EXPECT_EQ(60, first.customArea.bottom - first.customArea.top);
    ASSERT_EQ(3u, first.controls.size());
    EXPECT_EQ("check box", first.controls[0].kind);
    EXPECT_EQ("Keep", first.controls[0].title);
    EXPECT_EQ("More", first.controls[1].title);
    // The last case chose a file inside Sub, so its dialog listed that folder, which holds only
    // d.txt.
    EXPECT_EQ((std::vector<std::string>{"d.txt"}), shown.back().listed);
    EXPECT_FALSE(IsValidWindowPtr(window));  // disposed with the dialog
}

TEST_F(FileDialogTest, CustomControlsAreClickedTypedIntoAndFollowAResize)
{
    std::vector<macsim::ControlDescription> during;
    // "#1" names the first control by position, as the log's "Keep" entry shows, and "#3" names
    // the edit field; typing into it logs nothing.
    Steps steps = {macsim::ClickStep("Keep"),
                   macsim::ClickStep("More"),
                   macsim::ClickStep("#1"),
                   macsim::ClickStep("Keep"),
                   macsim::SetTextStep("#3", "typed"),
                   macsim::ResizeStep(40, 30),
                   macsim::CallStep([&](NavDialogRef d) { during = macsim::ControlsOfWindow(NavDialogGetWindow(d)); })};
    macsim::TestApi::AnswerFileDialog(macsim::NavFileAnswer{steps, {"/Docs/a.txt"}, ""});
    std::vector<std::string> items;
    NavReplyRecord reply;
    ASSERT_EQ(noErr, Run(false, items, reply));
    NavDisposeReply(&reply);
    // The check box is clicked three times and logs part 11 each time, while the button logs part
    // 10; the resize moves the custom area's top from 300 to 330.
    EXPECT_EQ("1 2 8(0) 0(Keep 11) 0(More 10) 0(Keep 11) 0(Keep 11) 4(300>330) 7(1) 3 ", client.log);
    ASSERT_EQ(3u, during.size());
    EXPECT_EQ(1, during[0].value);  // toggled three times
    EXPECT_EQ("typed", during[2].title);
    EXPECT_EQ(1, macsim::ShownFileDialogs()[0].controls[0].value);

    // A step naming no control or pop-up item is the test's mistake: the dialog is
    // cancelled and says so.
    for (const macsim::NavUserStep& step : {macsim::ClickStep("Nothing"), macsim::FilterStep(2)}) {
        // A fresh client per run; each bad step alone must make the run answer paramErr with an
        // invalid reply.
        macsim::TestApi::AnswerFileDialog(macsim::NavFileAnswer{{step}, {"/Docs/a.txt"}, ""});
        client = Client{};
        items.clear();
        EXPECT_EQ(paramErr, Run(false, items, reply));
        EXPECT_FALSE(reply.validRecord);
    }
}

TEST_F(FileDialogTest, PutDialogGivesTheFolderTheNameAndWhetherItReplaces)
{
    // Captured by value in the lambda, which runs during a later run, so it is released only after
    // the loop.
    CFStringRef empty = Str("");
    struct Case {
        // choose is the folder the user picks and typed is the name entered; an empty typed name
        // keeps whatever the dialog proposes.
        std::vector<std::string> choose;
        std::string typed;
        Steps steps;
        OSStatus status;
        const char* folder;
        const char* name;
        bool replacing;
    } cases[] = {
        {{"/docs"}, "", {}, noErr, "/Docs", "draft.txt", false},
        {{"/Docs"}, "a.txt", {}, noErr, "/Docs", "a.txt", true},
        {{"/Docs"}, "", {macsim::FilterStep(1)}, noErr, "/Docs", "renamed.doc", false},
        {{}, "x.txt", {}, noErr, nullptr, "draft.txt", false},        // cancelled
        {{"/Docs/a.txt"}, "y.txt", {}, fnfErr, nullptr, "draft.txt", false},  // not a folder
        {{"/Nowhere"}, "y.txt", {}, fnfErr, nullptr, "draft.txt", false},
        {{"/Docs"}, "", {macsim::CallStep([empty](NavDialogRef d) { NavDialogSetSaveFileName(d, empty); })}, fnfErr,
         nullptr, "", false},  // nobody saves without a name
    };
    for (const Case& c : cases) {
        client = Client{};
        // The typed name goes into the queued answer alongside the chosen folder and any steps.
        macsim::TestApi::AnswerFileDialog(macsim::NavFileAnswer{c.steps, c.choose, c.typed});
        std::vector<std::string> items;
        NavReplyRecord reply;
        EXPECT_EQ(c.status, Run(true, items, reply)) << c.name;
        EXPECT_EQ(c.folder != nullptr, bool(reply.validRecord)) << c.name;
        if (c.folder) {
            EXPECT_EQ(std::vector<std::string>{c.folder}, items);
        }
        EXPECT_EQ(c.name, saveName);
        // Only the case that names an existing file, a.txt in /Docs, is marked as replacing.
        EXPECT_EQ(c.replacing, bool(reply.replacing)) << c.name;
        NavDisposeReply(&reply);
    }
    CFRelease(empty);
    macsim::ShownFileDialog first = macsim::ShownFileDialogs()[0];
    EXPECT_TRUE(first.save);
    EXPECT_EQ("draft.txt", first.proposedName);
    // A put dialog is created without an object filter, so it never hides a file.
    EXPECT_TRUE(first.hidden.empty());  // a put dialog asks no filter
}

TEST_F(FileDialogTest, ThePopUpItemChosenBeforeTheRunIsTheOneItStartsWith)
{
    NavDialogCreationOptions options;
    NavGetDefaultDialogCreationOptions(&options);
    // Three pop-up items, A, B and C; items are chosen by the type field, with the pop-up creator.
    CFMutableArrayRef names = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
    for (const char* name : {"A", "B", "C"}) {
        CFStringRef s = Str(name);
        CFArrayAppendValue(names, s);
        CFRelease(s);
    }
    options.popupExtension = names;
    NavDialogRef dialog = nullptr;
    ASSERT_EQ(noErr,
              NavCreatePutFileDialog(&options, typeWildCardDesc, typeWildCardDesc, Client::Event, &client, &dialog));
    CFRelease(names);
    const struct {
        OSType creator;
        OSType type;
        OSErr result;
    } selections[] = {
        {kNavPopupExtensionCreator, 2, noErr}, {kNavPopupExtensionCreator, 3, paramErr}, {0, 1, paramErr}};
    for (const auto& s : selections) {
        NavMenuItemSpec spec{0, s.creator, s.type, {0}};
        EXPECT_EQ(s.result, NavCustomControl(dialog, kNavCtlSelectCustomType, &spec)) << s.type;
    }
    // A control selector the dialog doesn't handle answers paramErr.
    EXPECT_EQ(paramErr, NavCustomControl(dialog, 99, &options));
    // Nothing is queued, so the run cancels; the log's "8(2)" shows the dialog started on the item
    // chosen before the run.
    EXPECT_EQ(noErr, NavDialogRun(dialog));
    NavDialogDispose(dialog);
    EXPECT_EQ("1 2 8(2) 3 ", client.log);
    EXPECT_EQ(2, macsim::ShownFileDialogs()[0].filterAtStart);
}

TEST_F(FileDialogTest, AScriptLineAnswersTheDialog)
{
    std::vector<macsim::Script::Action> actions;
    std::string error;
    // Three script lines queue three answers that the three runs below use in order: an open after
    // switching the filter with a click and typed text, a save as new.txt in /Docs, and a cancel.
    ASSERT_TRUE(macsim::Script::Parse("file-dialog open \"/Docs/c.doc\" filter 1 click \"Keep\" text \"#3\" \"hi\"\n"
                                      "file-dialog save \"/Docs\" \"new.txt\"\nfile-dialog cancel\n",
                                      actions, error))
        << error;
    macsim::Script script(actions);
    ASSERT_TRUE(script.Wait(error)) << error;

    std::vector<std::string> items;
    NavReplyRecord reply;
    EXPECT_EQ(noErr, Run(false, items, reply));
    EXPECT_EQ(std::vector<std::string>{"/Docs/c.doc"}, items);
    EXPECT_EQ("1 2 8(0) 8(1) 0(Keep 11) 7(1) 3 ", client.log);
    EXPECT_EQ("hi", macsim::ShownFileDialogs()[0].controls[2].title);
    NavDisposeReply(&reply);
    items.clear();
    EXPECT_EQ(noErr, Run(true, items, reply));
    EXPECT_EQ("new.txt", saveName);
    NavDisposeReply(&reply);
    items.clear();
    EXPECT_EQ(noErr, Run(false, items, reply));
    EXPECT_FALSE(reply.validRecord);
}

}  // namespace
