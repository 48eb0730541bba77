// The setup type page, driven with clicks at control centres and typed keys: which setup
// types it offers, the checks of its Next, the destination edit, Browse and the path
// plug-in.
#include "DestinationPageSupport.h"

#include "DestinationCheck.h"
#include "InstallLock.h"
#include "InstallerGlobals.h"
#include "WYNDialogSetupType.h"
#include "WYNTextClipboard.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace pagetest;
using SetupType = Driven<WYNDialogSetupType>;

// Script steps built here ignore the page and send a key with its modifiers, or a run of text, to
// whichever control has focus; the pointers are captured as they are, so they must outlive the
// script, as string literals do.
std::function<void(SetupType&)> Keys(const char* key, UInt32 modifiers)
{
    return [key, modifiers](SetupType&) { macsim::TestApi::PressKey(key, modifiers); };
}
std::function<void(SetupType&)> Typed(const char* text)
{
    return [text](SetupType&) { macsim::TestApi::Type(text); };
}

// Looks on the host tree behind the simulated path, so a case can see whether Next made a folder.
bool Exists(const std::string& path) { return std::filesystem::exists(wyntest::HostPath(path)); }

TEST_F(DestinationPageTest, SetupTypeOffersTheTypesTheProductNamesExactly)
{
    // kOff is a disabled radio, visible or not; kOn is enabled and visible; kHidden is enabled but
    // not visible, as the first script step reads each radio.
    enum { kOff, kOn, kHidden };  // a button disabled, enabled, or enabled but hidden
    struct Case {
        const char* name;
        std::vector<const char*> types;
        int layout, setupType;
        std::vector<int> clicks;
        int typical, compact, custom, full;
        int checked;  // the radio checked as the page opens; 0 none
        int stored;   // nSetupType after Back
    } cases[] = {
        {"the sample's three types", {"Typical", "Compact", "Custom"}, 1, kSetupCompact, {}, kOn, kOn, kOn, kOff,
         1000, kSetupCompact},
        {"Full shown in Compact's place", {"typical", "Full", "Custom "}, 0, kSetupFull, {}, kOff, kOff, kOff,
         kOn, 1003, kSetupFull},
        {"a Full type behind a hidden button", {"Full"}, 1, kSetupTypical, {}, kOff, kOff, kOff, kHidden, 1002,
         kSetupTypical},
        {"no radio for an unknown value", {"Typical", "Custom"}, 1, 7, {}, kOn, kOff, kOn, kOff, 0, 7},
        {"a click chooses", {"Typical", "Compact", "Custom"}, 1, kSetupTypical, {1001}, kOn, kOn, kOn, kOff,
         1002, kSetupCustom},
        {"a disabled radio stays unchosen", {"Typical", "Custom"}, 1, kSetupTypical, {1000}, kOn, kOff, kOn,
         kOff, 1002, kSetupTypical},
    };
    // The second case shows that names must match exactly: "typical" and "Custom " enable neither
    // Typical nor Custom, while "Full" shows under layout 0.
    for (const Case& c : cases) {
        // Each case starts with no setup types, removing the first until the list is empty, so
        // only the names below are offered.
        while (install.config.setupTypes.GetSize() > 0)
            install.config.RemoveSetup(install.config.setupTypes[0]);
        for (const char* name : c.types)
            AddType(name, {base});
        install.config.setupTypeLayout = c.layout;
        install.nSetupType = c.setupType;
        SetupType& page = NewPage<SetupType>();
        // Each stays 0 unless the opening step writes it; checked 0 means no radio was checked, as
        // for the unknown type value 7, which Back then leaves stored as 7.
        int seen[4] = {}, checked = 0;
        bool notesFollow = false;
        page.script = {[&](SetupType& p) {
            // Ids in the order of the seen slots and the Case fields: Typical, Compact, Custom,
            // Full; a click on 1001 stores kSetupCustom in "a click chooses".
            const int ids[4] = {1002, 1000, 1001, 1003};
            for (int i = 0; i < 4; ++i) {
                seen[i] = !p.IsDlgItemEnabled(ids[i]) ? kOff : p.IsDlgItemVisible(ids[i]) ? kOn : kHidden;
                if (p.IsDlgButtonChecked(ids[i]))
                    checked = ids[i];
            }
            // Each note follows its radio's visibility, and exactly one of Compact and Full is
            // visible in every case.
            notesFollow = p.IsDlgItemVisible(1006) == p.IsDlgItemVisible(1000) &&
                          p.IsDlgItemVisible(1009) == p.IsDlgItemVisible(1003) &&
                          p.IsDlgItemVisible(1000) != p.IsDlgItemVisible(1003);
        }};
        for (int id : c.clicks)
            page.script.push_back(ClickOn<SetupType>(id));
        // Back ends every case with 14, so nSetupType can be checked as the page left it.
        page.script.push_back(ClickOn<SetupType>(1100));
        EXPECT_EQ(page.DoModal(0, 0), 14) << c.name;
        EXPECT_EQ(seen[0], c.typical) << c.name;
        EXPECT_EQ(seen[1], c.compact) << c.name;
        EXPECT_EQ(seen[2], c.custom) << c.name;
        EXPECT_EQ(seen[3], c.full) << c.name;
        EXPECT_EQ(checked, c.checked) << c.name;
        EXPECT_TRUE(notesFollow) << c.name;
        EXPECT_EQ(install.nSetupType, c.stored) << c.name;
    }
}

TEST_F(DestinationPageTest, SetupTypeNextChecksAccessAndRoom)
{
    // From the sizes: 2048 free bytes is 2.00 KB, and the 4024-byte install size expected once the
    // checks run is 4024 / 1024 = 3.93 KB.
    const char* tooSmall =
        "The destination volume has 2.00 KB free, but the installation needs 3.93 KB. Install anyway?";
    const char* notWritable = "The destination folder cannot be written to. Please choose another folder.";
    // Cut to a folder buffer, it would name the folder "/Applications/aaa...a" instead.
    const std::string kLongPath = "/Applications/" + std::string(250, 'a') + "/Sub";
    const char* unknown = "The free space of the destination volume cannot be found. Install anyway?";
    const char* busy = "Another installation is under way. Please try again when it has finished.";
    struct Case {
        const char* name;
        const char* destination;
        int setupType;
        unsigned long long freeBytes;
        std::vector<int> answers;
        int result;            // after Next, and Back when the page stayed
        const char* box;       // the one message shown; null for none
        UINT flags;
        const char* created;   // a folder Next made; null for none
        bool held = false;     // another run, into another folder, holds the install lock
    } cases[] = {
        {"another run installs elsewhere", "/Applications/Held", kSetupTypical, 1 << 30, {1}, kPageFailed, busy,
         0x10001, nullptr, true},
        {"room enough", "/Applications/Wyn Sample", kSetupTypical, 1 << 30, {}, 15, nullptr, 0,
         "/Applications/Wyn Sample"},
        {"too small, Yes", "/Applications/Wyn Sample", kSetupTypical, 2048, {6}, 15, tooSmall, 0x4000C, nullptr},
        {"too small, No stays", "/Applications/Small", kSetupCompact, 2048, {7}, 14, tooSmall, 0x4000C,
         "/Applications/Small"},
        {"room unknown, No stays", "/Applications/Wyn Sample", kSetupTypical, kUnknownRoom, {7}, 14, unknown, 0x4000C, nullptr},
        {"room unknown, Yes", "/Applications/Wyn Sample", kSetupCompact, kUnknownRoom, {6}, 15, unknown, 0x4000C, nullptr},
        {"a file in the way", "/Applications/.keep/Sub", kSetupTypical, 1 << 30, {1}, 14, notWritable, 0x10001,
         nullptr},
        {"a relative path", "Wyn Sample", kSetupTypical, 1 << 30, {1}, 14, notWritable, 0x10001, nullptr},
        {"a path too long to keep whole", kLongPath.c_str(), kSetupTypical, 1 << 30, {1}, 14, notWritable, 0x10001,
         nullptr},
        {"a path that climbs", "/Applications/../../Out", kSetupTypical, 1 << 30, {1}, 14, notWritable, 0x10001,
         nullptr},
        {"Custom checks nothing here", "/Applications/.keep/Sub", kSetupCustom, 2048, {}, 15, nullptr, 0,
         nullptr},
    };
    for (const Case& c : cases) {
        // Each case sets the free space the simulated "/" volume reports, or makes it unknown,
        // before the page opens.
        ASSERT_EQ(c.freeBytes == kUnknownRoom ? macsim::MountTable::SetSpaceUnknown("/")
                                              : macsim::MountTable::SetFreeSpace("/", c.freeBytes, 512),
                  0);
        install.strDestination = c.destination;
        install.nSetupType = c.setupType;
        // -1 marks an install size not yet worked out, so the end of the loop can tell whether the
        // checks got as far as sizing.
        install.nInstallSize = -1;
        boxes.shown.clear();
        // Answers go in order to the message boxes the page shows; a case lists one for each box
        // it expects.
        boxes.answers.assign(c.answers.begin(), c.answers.end());
        // Lives for the whole iteration, so in the held case the lock stays taken while the page
        // runs and while the probe tries it.
        InstallLock otherRun;
        ASSERT_TRUE(!c.held || otherRun.Take()) << c.name;
        SetupType& page = NewPage<SetupType>();
        // Next, then Back: when Next leaves the page, Back is never reached; when a box keeps the
        // page open, Back ends it with 14.
        page.script = {ClickOn<SetupType>(1101), ClickOn<SetupType>(1100)};
        EXPECT_EQ(page.DoModal(0, 0), c.result) << c.name;
        // The run that goes on holds the lock; one that stays lets it go.
        const bool goesOn = c.result == kPageNext && c.setupType != kSetupCustom;
        InstallLock probe;
        // A fresh take succeeds only if neither the page, by going on, nor otherRun holds the
        // lock; "too small, No stays" stays and holds nothing, so the probe gets it.
        EXPECT_EQ(probe.Take(), !goesOn && !c.held) << c.name;
        ASSERT_EQ(boxes.shown.size(), c.box ? 1u : 0u) << c.name;
        if (c.box) {
            EXPECT_EQ(boxes.shown[0].text, c.box) << c.name;
            EXPECT_EQ(boxes.shown[0].flags, c.flags) << c.name;
        }
        if (c.created) {
            EXPECT_TRUE(Exists(c.created)) << c.name;
        }
        // The checks ran on what was chosen, and only once the destination could be written.
        const bool prepared = c.setupType != kSetupCustom && (!c.box || c.box == tooSmall || c.box == unknown);
        // Sizing ran only for non-Custom runs not refused outright: "too small, Yes" sizes to 4024
        // before its box, while "a file in the way" leaves -1.
        EXPECT_EQ(install.nInstallSize, prepared ? 4024 : -1) << c.name;
    }
    // Refused destinations leave nothing behind: the held run made no folder, the relative path
    // was not resolved against the installer's folder, the climbing path did not reach "/Out", and
    // the long path was not cut to a shorter folder.
    EXPECT_FALSE(Exists("/Applications/Held")) << "a run refused made its destination";
    EXPECT_FALSE(Exists("/Installer/Wyn Sample")) << "a relative path was made beside the installer";
    EXPECT_FALSE(Exists("/Out"));
    EXPECT_FALSE(Exists("/Applications/" + std::string(245, 'a')));
}

TEST_F(DestinationPageTest, SetupTypeDestinationIsTypedPastedOrBrowsed)
{
    // The file makes "/Volumes/Big/Apps" exist, so the browse case has a folder to choose.
    wyntest::WriteFile("/Volumes/Big/Apps/.keep", "");
    ASSERT_EQ(macsim::MountTable::Mount("/dev/disk3", "/Volumes/Big", false), 0);
    struct Case {
        const char* name;
        std::vector<std::function<void(SetupType&)>> edits;
        const char* browseAnswer;  // null: no Browse; empty: the chooser is cancelled
        const char* shown;         // the edit's text at the end
        const char* kept = nullptr;  // the destination the install goes on with, when not as shown
    } cases[] = {
        {"typed over the selection", {Keys("a", cmdKey), Typed("/Volumes/Big/Wyn")}, nullptr, "/Volumes/Big/Wyn"},
        {"control keys type nothing",
         {Keys("End", 0), Keys("b", cmdKey), Keys("e", controlKey), Typed("2")}, nullptr,
         "/Applications/Wyn Sample2"},
        {"pasted without its control characters", {Keys("a", cmdKey), Keys("v", cmdKey)}, nullptr,
         "/Applications/Two Lines"},
        // The chooser's backslash form, and the user's, are taken as slash paths.
        {"browsed", {}, "/Volumes/Big/Apps", "\\Volumes\\Big\\Apps", "/Volumes/Big/Apps"},
        {"typed with backslashes", {Keys("a", cmdKey), Typed("\\Volumes\\\\Big\\Wyn\\")}, nullptr,
         "\\Volumes\\\\Big\\Wyn\\", "/Volumes/Big/Wyn"},
        {"browse cancelled keeps what was typed", {Keys("End", 0), Typed("X")}, "", "/Applications/Wyn SampleX"},
    };
    // In "control keys type nothing", End puts the caret at the end, the command and control keys
    // add nothing, and only "2" is appended.
    for (const Case& c : cases) {
        // Every case starts from the same destination, which the page shows in its edit.
        install.strDestination = u"/Applications/Wyn Sample";
        {
            // Scoped so the clipboard object is gone before the page opens; the text carries a
            // newline, a tab and DEL, and pasting yields "/Applications/Two Lines" with the space
            // kept.
            WYNTextClipboard clipboard;
            ASSERT_TRUE(clipboard.SetText(u"/Applications/Two\n\t Lines\x7F"));
        }
        SetupType& page = NewPage<SetupType>();
        // Clicking the edit first gives it focus, so the keys that follow reach it; command-a
        // selects all for the cases that replace the text.
        page.script = {ClickOn<SetupType>(1302)};
        page.script.insert(page.script.end(), c.edits.begin(), c.edits.end());
        // The folder answer is queued before Browse is clicked, so the chooser that click opens
        // finds it; an empty answer cancels it.
        if (c.browseAnswer) {
            page.script.push_back([&c](SetupType&) { macsim::TestApi::AnswerChooseFolder(c.browseAnswer); });
            page.script.push_back(ClickOn<SetupType>(1300));
        }
        WYNString shown;
        // Read before Next, since the page is gone once Next ends it.
        page.script.push_back([&](SetupType& p) { shown = p.GetDlgItemText(1302); });
        page.script.push_back(ClickOn<SetupType>(1101));
        EXPECT_EQ(page.DoModal(0, 0), 15) << c.name;
        EXPECT_EQ(shown.ToString(), c.shown) << c.name;
        // Backslashes become slashes and runs of them collapse: "\Volumes\\Big\Wyn\" goes on as
        // "/Volumes/Big/Wyn", trailing one dropped, while the edit keeps what was typed.
        EXPECT_EQ(install.strDestination.ToString(), c.kept ? c.kept : c.shown) << c.name;
        EXPECT_TRUE(boxes.shown.empty()) << c.name;
    }
}

// The path plug-in as the install sequence binds it: it answers from the test's table.
struct PluginAnswer {
    // Returned by AnswerPath as its result.
    int result = 0;
    // Written into the caller's buffer on every call, whatever result reports.
    const char* path = "";
    // Counts calls, so a case can tell whether the page asked the plug-in at all.
    int calls = 0;
} plugin;

int AnswerPath(const char*, char* out, int size)
{
    ++plugin.calls;
    // Bounded by the caller's size, so an over-long path is cut and still ends in a terminator; a
    // size of 0 writes nothing.
    std::snprintf(out, size_t(size), "%s", plugin.path);
    return plugin.result;
}

TEST_F(DestinationPageTest, SetupTypeAsksThePathPluginWithoutTheUserPage)
{
    struct Case {
        const char* name;
        int userInfoPage, result;
        const char* path;
        int calls;
        const char* destination;
    } cases[] = {
        {"a folder chosen", 0, 1, "/Applications/Kalmo/Plug-ins/Nimbo 2.0 Demo", 2,
         "/Applications/Kalmo/Plug-ins/Nimbo 2.0 Demo"},
        {"nothing chosen, though the buffer was written", 0, 0, "/Elsewhere", 2, "/Applications/Wyn Sample"},
        {"the user page is on", 1, 1, "/Elsewhere", 0, "/Applications/Wyn Sample"},
    };
    // Bound for the whole test and cleared at its end so later tests see no plug-in.
    SearchInstallPath = &AnswerPath;
    for (const Case& c : cases) {
        install.config.userInfoPage = c.userInfoPage;
        install.strDestination = u"/Applications/Wyn Sample";
        // Resets calls to 0, so each count below is for one case alone.
        plugin = PluginAnswer{c.result, c.path, 0};
        // Asked each time the page opens, Back included.
        for (int visit = 0; visit < 2; ++visit) {
            SetupType& page = NewPage<SetupType>();
            page.script = {ClickOn<SetupType>(1100)};
            // Back returns 14 from both visits; with the user page off the plug-in is asked once
            // per visit, giving the count of 2.
            EXPECT_EQ(page.DoModal(0, 0), 14) << c.name;
        }
        EXPECT_EQ(plugin.calls, c.calls) << c.name;
        // With result 0 the destination stays as it was even though "/Elsewhere" was written to
        // the buffer, so only the result decides.
        EXPECT_EQ(install.strDestination.ToString(), c.destination) << c.name;
    }
    SearchInstallPath = nullptr;
}

TEST_F(DestinationPageTest, SetupTypeLooksAsDrawn)
{
    SetupType& page = NewPage<SetupType>();
    // The page is compared as it opened, before Next ends it with 15.
    page.script = {[](SetupType& p) { ExpectReference(p, "setup-type"); }, ClickOn<SetupType>(1101)};
    EXPECT_EQ(page.DoModal(0, 0), 15);
}

}  // namespace
