// The destination pages (setup type and custom setup) over a small product of their own:
// setup types, groups and folders made in code, message boxes answered through the test
// API by a click on the chosen button, and free space set in macsim's mount table.
#pragma once

#include "PageTestSupport.h"

#include "MountTable.h"
#include "WYNDialogInstalling.h"
#include "WYNMessageBox.h"
#include "WYNMessageBoxDlg.h"
#include "WYNMessageBoxHook.h"

#include <cstring>
#include <deque>
#include <string>
#include <vector>

namespace pagetest {

// Free space of a volume that gives no size figures.
constexpr unsigned long long kUnknownRoom = ~0ULL;

// A message box the page showed, and what was answered.
struct ShownBox {
    std::string text;
    UINT flags = 0;
};

// Every framework message box, and the installer's own, is shown for real and answered
// with the next queued answer (1 OK, 6 Yes, 7 No): the pointer goes to that button and
// clicks it.
class AnsweredBoxes {
public:
    // After the control factory, which installs the framework's own boxes.
    void Install()
    {
        Self() = this;
        WYNMessageBoxFunctions functions;
        functions.box = &Show;
        WYNSetMessageBoxFunctions(functions);
        SetInstallMessageBox(&Show);
    }
    ~AnsweredBoxes()
    {
        SetInstallMessageBox(nullptr);
        InstallMessageBoxes();
        Self() = nullptr;
    }
    std::deque<int> answers;
    std::vector<ShownBox> shown;

private:
    class Box : public WYNMessageBoxDlg {
    public:
        Box(int answer, WYNWnd* parent, const WCHAR* text, const WCHAR* caption, UINT flags, int* result)
            : WYNMessageBoxDlg(parent, text, caption, flags, result, -1), m_answer(answer)
        {
        }
        int OnModalDialogIdle() override
        {
            if (++m_passes == 1) {
                const WYNRect r = GetDlgItemRect(kFirstButtonID - 1 + m_answer);
                const WYNPoint p = PointToScreen(WYNPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
                const Point where{SInt16(p.y), SInt16(p.x)};
                macsim::EventClock::Advance(1);
                macsim::TestApi::MouseMove(where);
                macsim::TestApi::DispatchPending();
                macsim::TestApi::Click(where);
            } else if (m_passes > 20) {
                ADD_FAILURE() << "a message box was not answered";
                EndDialog(0);
            }
            return 0;
        }

    private:
        int m_answer;
        int m_passes = 0;
    };

    static AnsweredBoxes*& Self()
    {
        static AnsweredBoxes* self = nullptr;
        return self;
    }
    static int Show(WYNWnd* parent, const WCHAR* text, const WCHAR* caption, UINT flags, int)
    {
        AnsweredBoxes& self = *Self();
        self.shown.push_back({WYNString(text).ToString(), flags});
        if (self.answers.empty()) {
            ADD_FAILURE() << "an unexpected message box: " << self.shown.back().text;
            return 0;
        }
        const int answer = self.answers.front();
        self.answers.pop_front();
        int result = 0;
        Box box(answer, parent, text, caption, flags, &result);
        box.DoModal(int(0x80000000), 0);
        return result;
    }
};

}  // namespace pagetest

// The product: folders of the given sizes grouped as the sample groups its own, a base
// group and an extras group, shared by Typical and Custom; English is the language.
struct DestinationPageTest : PageTest {
    Groupe* base = nullptr;
    Groupe* extras = nullptr;
    Groupe* french = nullptr;
    pagetest::AnsweredBoxes boxes;

    void SetUp() override
    {
        PageTest::SetUp();
        boxes.Install();
        const char* units[] = {"bytes", "KB", "MB", "GB"};
        for (int i = 0; i < 4; ++i)
            std::strcpy(install.szSizeUnits[i], units[i]);
        install.nLanguage = kLangEnglish;
        install.config.userInfoPage = 1;
        install.config.setupTypeLayout = 1;
        base = AddGroup("Base", {3000, 1024}, 1);
        extras = AddGroup("Extras", {2 * 1048576}, 0);
        french = AddGroup("French manual", {512}, 1, kLangFrench);
        AddType("Typical", {base, extras});
        AddType("Compact", {base});
        AddType("Custom", {base, extras, french});
        install.strDestination = u"/Applications/Wyn Sample";
        wyntest::WriteFile("/Applications/.keep", "");
        ASSERT_EQ(macsim::MountTable::SetFreeSpace("/", 1 << 30, 512), 0);
    }
    Groupe* AddGroup(const char* name, std::initializer_list<int> sizes, int selected, int languages = kLangAll)
    {
        auto* group = new Groupe;
        group->name = name;
        group->selected = selected;
        group->languageMask = languages;
        for (int size : sizes) {
            auto* folder = new Dossier;
            folder->size = size;
            install.config.folders.Add(folder);
            group->folders.Add(folder);
        }
        install.config.groups.Add(group);
        return group;
    }
    InstallType* AddType(const char* name, std::initializer_list<Groupe*> groups)
    {
        auto* type = new InstallType;
        type->name = name;
        for (Groupe* group : groups)
            type->groups.Add(group);
        install.config.setupTypes.Add(type);
        return type;
    }
};
