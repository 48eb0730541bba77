/*
 * Tests the simulated folder dialog and the FolderChooser window behind it. Answers are queued
 * through TestApi before NavChooseFolder runs. The reply's selection is read back the way callers
 * read it, and every dialog shown is recorded with its default location, title and message. The
 * chooser-window test queues clicks, wheel turns and key presses at screen points taken from
 * RowBounds and ButtonBounds, then checks the path Run returns. TestApi::Reset in SetUp and
 * TearDown empties the record of shown dialogs, so each test starts with none.
 */
#include "FolderChooser.h"
#include "Navigation.h"
#include "TestApi.h"
#include "TestRoot.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <vector>

namespace {

class NavigationTest : public testing::Test {
protected:
    void SetUp() override { macsim::TestApi::Reset(); }
    void TearDown() override { macsim::TestApi::Reset(); }
};

// Turns an existing path into a typeFSS descriptor: path to FSRef, FSRef to FSSpec, FSSpec to
// desc. A failure is reported as a test failure, but a descriptor is still returned, and the
// caller must AEDisposeDesc it.
AEDesc SpecDesc(const std::string& path)
{
    FSRef ref;
    FSSpec spec{};
    EXPECT_EQ(noErr, FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr)) << path;
    EXPECT_EQ(noErr, FSGetCatalogInfo(&ref, kFSCatInfoNone, nullptr, nullptr, &spec, nullptr));
    AEDesc desc{typeNull, nullptr};
    EXPECT_EQ(noErr, AECreateDesc(typeFSS, &spec, sizeof spec, &desc));
    return desc;
}

// The first item of a reply, read as the callers read it: 'fss ', then FSRef, then path.
std::string FirstItem(const NavReplyRecord& reply)
{
    // Each stage that can fail returns its own marker string, so a mismatch shows where the chain
    // broke rather than only that it did.
    SInt32 count = 0;
    if (AECountItems(&reply.selection, &count) != noErr || count < 1)
        return "<no item>";
    FSSpec spec;
    DescType type = 0;
    Size size = 0;
    if (AEGetNthPtr(&reply.selection, 1, typeFSS, nullptr, &type, &spec, sizeof spec, &size) != noErr)
        return "<not an fss>";
    FSRef ref;
    UInt8 path[1100];
    if (FSpMakeFSRef(&spec, &ref) != noErr || FSRefMakePath(&ref, path, sizeof path) != noErr)
        return "<no path>";
    return reinterpret_cast<char*>(path);
}

void SetPascal(Str255 out, const char* text)
{
    // Pascal string: a length byte followed by the characters, with no terminator, so text must be
    // at most 255 bytes.
    out[0] = UInt8(std::strlen(text));
    std::memcpy(out + 1, text, out[0]);
}

}  // namespace

TEST_F(NavigationTest, AnswersWhatWasQueuedOrCancels)
{
    wyntest::WriteFile("/Applications/Kalmo 3D/Plugins/readme", "");
    wyntest::WriteFile("/Applications/file.txt", "");
    // Answers are matched without regard to case, so a lowercase answer yields the on-disk
    // spelling. An empty answer, or none queued, is a cancel: noErr with an invalid reply. A
    // missing path gives fnfErr, and a plain file gives dirNFErr.
    const struct {
        bool queued;
        const char* answer;
        OSErr result;
        bool valid;
        const char* item;
    } cases[] = {
        {true, "/applications/kalmo 3d/plugins", noErr, true, "/Applications/Kalmo 3D/Plugins"},
        {true, "", noErr, false, ""},  // cancel
        {false, "", noErr, false, ""},  // nobody answers: cancel
        {true, "/Applications/Missing", fnfErr, false, ""},
        {true, "/Applications/file.txt", dirNFErr, false, ""},
    };
    for (const auto& c : cases) {
        if (c.queued)
            macsim::TestApi::AnswerChooseFolder(c.answer);
        NavReplyRecord reply;
        // Filling the reply with 0xAB proves NavChooseFolder sets validRecord and clears selection
        // itself, even on cancel and error.
        std::memset(&reply, 0xAB, sizeof reply);
        EXPECT_EQ(c.result, NavChooseFolder(nullptr, &reply, nullptr, nullptr, nullptr, nullptr)) << c.answer;
        EXPECT_EQ(c.valid, bool(reply.validRecord)) << c.answer;
        if (c.valid)
            EXPECT_EQ(c.item, FirstItem(reply));
        else
            EXPECT_EQ(nullptr, reply.selection.dataHandle) << c.answer;
        // Disposal must succeed on invalid replies as well and leave validRecord false.
        EXPECT_EQ(noErr, NavDisposeReply(&reply));
        EXPECT_FALSE(reply.validRecord);
    }
    // All five calls count as shown dialogs, including the one with nothing queued and the two
    // that fail.
    EXPECT_EQ(5u, macsim::ShownChooseFolderDialogs().size());
}

TEST_F(NavigationTest, RecordsWhereAndHowTheDialogOpened)
{
    wyntest::WriteFile("/Applications/x", "");
    wyntest::WriteFile("/Users/anna/Applications/x", "");
    AEDesc location = SpecDesc("/Applications");
    AEDesc url{typeNull, nullptr};
    // 24 is the byte length of the literal without its terminator. The lowercase URL path is
    // recorded in its on-disk case.
    ASSERT_EQ(noErr, AECreateDesc(typeFileURL, "/users/anna/applications", 24, &url));
    AEDesc text{typeNull, nullptr};
    // Text naming a folder is not taken as a location, so shown[2] records no default.
    ASSERT_EQ(noErr, AECreateDesc(typeAEText, "/Applications", 13, &text));

    NavDialogOptions options;
    std::memset(&options, 0, sizeof options);
    SetPascal(options.windowTitle, "Pick");
    SetPascal(options.message, "Please pick a folder.");
    NavReplyRecord reply;
    // nullptr passes no default location at all.
    for (const AEDesc* desc : std::vector<const AEDesc*>{&location, &url, &text, nullptr}) {
        ASSERT_EQ(noErr, NavChooseFolder(desc, &reply, &options, nullptr, nullptr, nullptr));
        NavDisposeReply(&reply);
    }
    std::vector<macsim::ShownChooseFolder> shown = macsim::ShownChooseFolderDialogs();
    ASSERT_EQ(4u, shown.size());
    EXPECT_EQ("/Applications", shown[0].defaultLocation);
    EXPECT_EQ("/Users/anna/Applications", shown[1].defaultLocation);
    EXPECT_EQ("", shown[2].defaultLocation);  // not a file descriptor
    EXPECT_EQ("", shown[3].defaultLocation);
    EXPECT_EQ("Pick", shown[0].windowTitle);
    EXPECT_EQ("Please pick a folder.", shown[0].message);
    AEDisposeDesc(&location);
    AEDisposeDesc(&url);
    AEDisposeDesc(&text);

    macsim::TestApi::Reset();
    EXPECT_TRUE(macsim::ShownChooseFolderDialogs().empty());
}

// The chooser window a user clicks through: the clicks are queued before it runs, as a
// user quicker than the screen would make them.
TEST_F(NavigationTest, ChooserWindowEntersSelectsAndAnswersAsClicked)
{
    wyntest::WriteFile("/Applications/Kalmo 3D/Plugins/readme", "");
    wyntest::WriteFile("/Applications/Other/x", "");
    wyntest::WriteFile("/Applications/file.txt", "");
    // Fifteen folders, F00 to F14, zero-padded so byte order matches number order. With ".." that
    // makes 16 rows. The wheel cases show scrolling stops after five rows, when row 0 shows F04.
    for (int i = 0; i < 15; ++i)
        wyntest::WriteFile("/Many/F" + std::string(i < 10 ? "0" : "") + std::to_string(i) + "/x", "");
    using Button = macsim::FolderChooser::Button;
    // Action words: "row N" clicks that row, "double N" clicks it twice, "wheel N" turns the wheel
    // by N over row 0, "key K" presses the named key, and any other word clicks a button. Opening
    // ".." at /Applications moves to "/", a start folder that is missing starts at "/", and
    // choosing with no row selected answers the folder being shown.
    const struct {
        const char* start;
        const char* actions;  // rows at /Applications: 0 "..", 1 "Kalmo 3D", 2 "Other"
        const char* answer;
    } cases[] = {
        {"/Applications", "row 1 open row 1 choose", "/Applications/Kalmo 3D/Plugins"},
        {"/Applications", "choose", "/Applications"},
        {"/Applications", "row 1 cancel", ""},
        {"/Applications", "row 0 open choose", "/"},
        {"/Applications", "double 2 choose", "/Applications/Other"},
        {"/Applications", "row 2 row 6 choose", "/Applications"},  // a press below the rows selects none
        {"/Applications", "row 2 key Escape", ""},
        {"/Applications", "row 2 key Return", "/Applications/Other"},
        {"/Applications", "row 2 open row 0 choose", "/Applications"},
        {"/Missing", "choose", "/"},
        {"/Many", "wheel -3 row 0 choose", "/Many/F02"},  // "..", F00... scrolled by three
        {"/Many", "wheel -99 row 0 choose", "/Many/F04"},  // no further than the last row
    };
    for (const auto& c : cases) {
        // Building the chooser opens its window. The loop below finds it by its default title to
        // get the content rectangle in screen coordinates.
        macsim::FolderChooser chooser(c.start, "", "");
        Rect content{};
        for (const auto& info : macsim::TestApi::Windows())
            if (info.title == macsim::FolderChooser::kDefaultTitle)
                content = info.bounds;
        // Centre of a window-relative rectangle, moved to the screen by the content's top-left.
        // Point is vertical first.
        auto at = [&](const Rect& r) {
            return Point{SInt16(content.top + (r.top + r.bottom) / 2), SInt16(content.left + (r.left + r.right) / 2)};
        };
        std::istringstream words(c.actions);
        std::string word;
        int row;
        while (words >> word) {
            if (word == "row" && words >> row) {
                macsim::TestApi::Click(at(macsim::FolderChooser::RowBounds(row)));
            } else if (word == "double" && words >> row) {
                macsim::TestApi::Click(at(macsim::FolderChooser::RowBounds(row)));
                macsim::TestApi::Click(at(macsim::FolderChooser::RowBounds(row)));
            } else if (word == "wheel" && words >> row) {
                macsim::TestApi::Wheel(at(macsim::FolderChooser::RowBounds(0)), row);
            } else if (word == "key" && words >> word) {
                macsim::TestApi::PressKey(word);
            } else {
                // Any word other than "open" or "choose" clicks cancel.
                Button button = word == "open" ? Button::open : word == "choose" ? Button::choose : Button::cancel;
                macsim::TestApi::Click(at(macsim::FolderChooser::ButtonBounds(button)));
            }
        }
        // Run works through the queued events and returns the chosen path, or an empty string on
        // cancel or Escape.
        EXPECT_EQ(c.answer, chooser.Run()) << c.actions;
        macsim::TestApi::DispatchPending();
    }
}
