/*
 * Tests the recent-files list: its order, trimming and saving to a file beside the application,
 * and its numbered labels. It also covers how the list's first command expands into one item per
 * slot in menus built to allow it, and how the application routes the list's commands and state
 * queries. RecordingList records the paths it is asked to load instead of loading them. Answer
 * records what a state query was told.
 */
#include "MenuTestSupport.h"

#include "WYNMRUFiles.h"
#include "WYNMenu.h"
#include "WYNMenuCmdUI.h"

namespace {

using namespace menutest;
using macsim::TestApi;

constexpr const char* kListFile = "/Applications/Setup.mru";

class RecordingList : public WYNMRUFiles {
public:
    using WYNMRUFiles::WYNMRUFiles;
    // Records the path and reports success, so the test sees which slot's path the application
    // opened.
    bool LoadFile(const WCHAR* path) override
    {
        loaded.push_back(WYNString(path).ToString());
        return true;
    }
    std::vector<std::string> loaded;
};

// Reads every slot, empty ones included, so the vector shows the list's size as well as its
// entries.
std::vector<std::string> Names(const WYNMRUFiles& list)
{
    std::vector<std::string> names;
    for (int slot = 0; slot < list.GetCount(); ++slot)
        names.push_back(list.GetMRUItemFilename(slot).ToString());
    return names;
}

// A state query that only records the answer.
struct Answer : WYNCmdUI {
    explicit Answer(int id) : WYNCmdUI(id, nullptr) {}
    void Enable(bool on) override { enabled = on; }
    int enabled = -1;
};

class RecentFilesTest : public MenuTest {};

TEST_F(RecentFilesTest, ListKeepsTheMostRecentFirstTrimmedAndWithoutRepeats)
{
    MakeApp();
    // A list with no name uses the file Setup.mru beside the application. A new list has five
    // empty slots.
    WYNMRUFiles list(200, nullptr);
    char path[260];
    list.GetMRUListFilename(path);
    EXPECT_STREQ(path, "\\Applications\\Setup.mru");
    EXPECT_EQ(Names(list), std::vector<std::string>(5, ""));

    // A.TXT matches a.txt whatever the case. It replaces that entry and moves to the front, giving
    // A.TXT then b.txt.
    for (const char16_t* file : {u"\\Docs\\a.txt", u"\\Docs\\b.txt", u"\\Docs\\A.TXT"})
        list.AddToMRUFiles(file);
    EXPECT_EQ(Names(list), (std::vector<std::string>{"\\Docs\\A.TXT", "\\Docs\\b.txt", "", "", ""}));
    // The file is checked straight after the adds, so the list is saved as it changes.
    EXPECT_EQ(wyntest::ReadFile(kListFile),
              std::string("\0\\\0D\0o\0c\0s\0\\\0A\0.\0T\0X\0T\0\n\0\\\0D\0o\0c\0s\0\\\0b\0.\0t\0x\0t\0\n", 48));

    // A path too long to be read back whole is not kept.
    list.AddToMRUFiles((u"\\" + std::u16string(258, u'x')).c_str());
    EXPECT_EQ(Names(list)[0], "\\Docs\\A.TXT");
    // A backslash plus 257 x's, 258 characters, is kept. With 258 x's, 259 characters, it was not.
    list.AddToMRUFiles((u"\\" + std::u16string(257, u'x')).c_str());
    EXPECT_EQ(Names(list)[0], "\\" + std::string(257, 'x'));
    // Takes the long entry out again, so the next adds start from A.TXT and b.txt.
    list.RemoveFromMRUFiles(0);

    // Four more adds make six entries for five slots. The oldest, b.txt, drops off the end.
    for (const char16_t* file : {u"\\c", u"\\d", u"\\e", u"\\f"})
        list.AddToMRUFiles(file);
    EXPECT_EQ(Names(list), (std::vector<std::string>{"\\f", "\\e", "\\d", "\\c", "\\Docs\\A.TXT"}));

    // Another list object over the same file finds the same entries.
    WYNMRUFiles restored(200, u"");
    EXPECT_EQ(Names(restored), Names(list));
    // Removing slot 1 through restored also changes what list reports, so each list reads its
    // entries from the shared file.
    restored.RemoveFromMRUFiles(1);
    EXPECT_EQ(Names(list), (std::vector<std::string>{"\\f", "\\d", "\\c", "\\Docs\\A.TXT", ""}));

    // A named list has a file of its own beside the application.
    WYNMRUFiles named(300, u"Projects");
    named.GetMRUListFilename(path);
    EXPECT_STREQ(path, "\\Applications\\Projects.mru");
    EXPECT_EQ(named.GetMRUItemFilename(0).ToString(), "");

    // Rewriting the file directly changes what list reports. The names come back with backslashes,
    // and the unused slots are empty.
    wyntest::WriteFile(kListFile, std::string("\0/\0x\0\n\0/\0y\0\n", 12));
    EXPECT_EQ(Names(list), (std::vector<std::string>{"\\x", "\\y", "", "", ""}));
}

TEST_F(RecentFilesTest, LabelsNumberTheSlotsAndTellEqualNamesApart)
{
    MakeApp();
    WYNMRUFiles list(200, nullptr);
    list.AddToMRUFiles(u"\\Users\\me\\Work\\Old\\report.txt");
    EXPECT_EQ(list.GetMRUItemLabel(0).ToString(), "&1: report.txt");
    list.AddToMRUFiles(u"\\Work\\Report.TXT");
    list.AddToMRUFiles(u"\\notes");
    EXPECT_EQ(list.GetMRUItemLabel(0).ToString(), "&1: notes");
    // Two names that differ only in case get their folder appended. For report.txt, deeper in the
    // tree, the folder is shown as .../Work/Old.
    EXPECT_EQ(list.GetMRUItemLabel(1).ToString(), "&2: Report.TXT - /Work");
    EXPECT_EQ(list.GetMRUItemLabel(2).ToString(), "&3: report.txt - .../Work/Old");
    // An empty slot gives an empty label.
    EXPECT_EQ(list.GetMRUItemLabel(3).ToString(), "");
}

TEST_F(RecentFilesTest, MenusExpandTheListAndTheApplicationRoutesItsCommands)
{
    MakeApp();
    RecordingList list(5000, nullptr);
    // Four slots, so command 5000 in a menu built with true expands to 5000-5003, and the menu has
    // 1 + 4 = 5 items. A menu built with false keeps the single item.
    list.SetCount(4);
    app->AddMRU(&list);
    WYNMenu menu(nullptr, true);
    menu.AddItem(10, u"Open", 0);
    menu.AddItem(5000, u"Recent files", 0);
    ASSERT_EQ(menu.CountItems(), 5);
    EXPECT_EQ(menu.ItemAt(4)->m_nCommand, 5003);
    WYNMenu plain(nullptr, false);
    plain.AddItem(5000, u"Recent files", 0);
    EXPECT_EQ(plain.CountItems(), 1);

    CommandWnd window;
    window.handles = {10, 5000, 5001, 5002, 5003};
    // The first pop-up is answered with nothing chosen. It is shown while the list is empty and
    // lists only Open and the first command's own text.
    TestApi::AnswerPopUp({});
    menu.TrackPopupMenu(&window, Point{1, 1});
    list.AddToMRUFiles(u"\\Docs\\a.txt");
    list.AddToMRUFiles(u"\\Docs\\b.txt");
    // After the adds, slot 1 holds a.txt, so picking "2: a.txt" returns command 5001.
    TestApi::AnswerPopUp({"2: a.txt", 0});
    EXPECT_EQ(menu.TrackPopupMenu(&window, Point{1, 1}), 5001);
    ASSERT_EQ(macsim::ShownPopUps().size(), 2u);
    auto texts = [](const macsim::PopUpRecord& shown) {
        std::vector<std::string> t;
        for (const auto& item : shown.items)
            t.push_back(item.text);
        return t;
    };
    EXPECT_EQ(texts(macsim::ShownPopUps()[0]), (std::vector<std::string>{"Open", "Recent files"}));
    EXPECT_EQ(texts(macsim::ShownPopUps()[1]), (std::vector<std::string>{"Open", "1: b.txt", "2: a.txt"}));

    // The application's own handling of the range and of the close-file command.
    const struct {
        int id;
        int message;
        int answer;
        int enabled;
    } cases[] = {
        {5000, eMsgUpdateCmdUI, 1, 1}, {5003, eMsgUpdateCmdUI, 1, 1}, {5004, eMsgUpdateCmdUI, 0, -1},
        {4999, eMsgUpdateCmdUI, 0, -1}, {5001, eMsgDoubleClick, 0, -1}, {79, eMsgUpdateCmdUI, 1, 1},
        {79, eMsgCommand, 0, -1},
    };
    for (const auto& c : cases) {
        Answer answer(c.id);
        EXPECT_EQ(app->ProcessWYNMessage(c.message, c.id, &answer, true), c.answer) << c.id;
        EXPECT_EQ(answer.enabled, c.enabled) << c.id;
    }
    EXPECT_EQ(app->ProcessWYNMessage(eMsgMenuCommand, 5001, nullptr, true), 1);
    EXPECT_EQ(app->ProcessWYNMessage(eMsgMenuCommand, 5003, nullptr, true), 1);
    // 5001 loads slot 1, a.txt. 5003 is an empty slot, and an empty path is passed for it.
    EXPECT_EQ(list.loaded, (std::vector<std::string>{"\\Docs\\a.txt", ""}));

    // An empty list disables its first command only.
    list.RemoveFromMRUFiles(0);
    list.RemoveFromMRUFiles(0);
    for (int id : {5000, 5001}) {
        Answer answer(id);
        app->ProcessWYNMessage(eMsgUpdateCmdUI, id, &answer, true);
        EXPECT_EQ(answer.enabled, id == 5000 ? 0 : 1) << id;
    }
}

// The application's list calls reach every registered list whose first command matches, whichever
// file it uses, and leave the others alone. The frame's menu bar is rebuilt afterwards.
TEST_F(RecentFilesTest, EveryListWithTheFirstCommandIsChangedAndTheMenuBarRebuilt)
{
    MakeApp();
    FrameWithCommands frame;
    app->m_pFrameWnd = &frame;
    WYNMRUFiles first(700, u"one"), second(700, u"two"), other(800, u"three");
    for (WYNMRUFiles* list : {&first, &second, &other})
        app->AddMRU(list);
    WYNMenu* menu = new WYNMenu(nullptr, true);
    menu->AddPopup(u"File")->AddItem(700, u"Recent", 0);
    frame.SetMenu(menu);
    app->AddToMRUFiles(700, u"\\x.doc");
    EXPECT_EQ(first.GetMRUItemFilename(0).ToString(), "\\x.doc");
    EXPECT_EQ(second.GetMRUItemFilename(0).ToString(), "\\x.doc");
    EXPECT_EQ(other.GetMRUItemFilename(0).ToString(), "");
    std::vector<MenuRef> bar = macsim::MenuBarMenus();
    ASSERT_EQ(bar.size(), 2u);
    // The File pop-up is the bar's second menu. Its first item now shows the new entry.
    EXPECT_EQ(macsim::MenuItems(bar[1])[0].text, "1: x.doc");

    app->SetMaxMRUFileNumber(700, 2);
    EXPECT_EQ(first.GetCount(), 2);
    // Only lists of command 700 are trimmed. The 800 list keeps its five slots.
    EXPECT_EQ(other.GetCount(), 5);
    app->RemoveFromMRUFiles(700, 0);
    EXPECT_EQ(second.GetMRUItemFilename(0).ToString(), "");
    app->m_pFrameWnd = nullptr;
}

TEST_F(RecentFilesTest, CloseFileAndTitleReachTheFrameWindow)
{
    struct Frame : FrameWithCommands {
        void Resized(const WYNRect*) override { ++resized; }
        int resized = 0;
    };
    struct DocumentApp : TestApp {
        using TestApp::TestApp;
        // Its answer decides whether closing goes on, which the frame's resize count shows.
        bool CloseFile() override { return closes; }
        bool closes = true;
    };
    LayResourceSet(kBase, 0, {{1, u"Hello"}});
    auto* documents = new DocumentApp("Wyn installer", "1.0", "Res", nullptr, false);
    app.reset(documents);
    app->SetTitle(u"Nothing");  // no frame window: nothing happens
    // With no frame window, the close-file command still reports that it was handled.
    EXPECT_EQ(app->ProcessWYNMessage(eMsgMenuCommand, WYNApplication::kCloseFileCommand, nullptr, true), 1);
    Frame frame;
    app->SetFrameWnd(&frame);
    // Once set, the frame has a window, so its title can be read back from the window list.
    ASSERT_NE(frame.GetHWND(), nullptr);
    app->SetTitle(u"Report");
    std::string title;
    for (const TestApi::WindowInfo& window : TestApi::Windows())
        if (window.window == frame.GetHWND())
            title = window.title;
    EXPECT_EQ(title, "Report");

    for (bool closes : {false, true}) {
        documents->closes = closes;
        frame.resized = 0;
        app->ProcessWYNMessage(eMsgMenuCommand, WYNApplication::kCloseFileCommand, nullptr, true);
        // A refused close leaves the frame alone. An accepted one resizes it once.
        EXPECT_EQ(frame.resized, closes ? 1 : 0);
    }
    app->m_pFrameWnd = nullptr;
}

}  // namespace
