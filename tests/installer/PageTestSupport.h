// Wizard pages over the sample product's English resources, driven through the test API:
// each page runs modally and its script runs one action per idle turn of the loop.
#pragma once

#include "Alerts.h"
#include "EventClock.h"
#include "AppServices.h"
#include "ProcessInfo.h"
#include "PngFile.h"
#include "TestApi.h"
#include "TestRoot.h"
#include "WYNControl.h"
#include "WYNControlFactory.h"
#include "WYNInstallApp.h"
#include "WYNMessageBox.h"
#include "WYNMessageBoxCheck.h"
#include "WYNMessageBoxDlg.h"
#include "WYNMessageBoxHook.h"
#include "WYNTrueColorDC.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace pagetest {

inline const char* SampleBundle()
{
    static const char* const kBase = "Setup.app/Contents/Resources/Setup files/Languages/English/Setup";
    const std::string bundle = "/Installer/Setup.app";
    macsim::SetOwnExecutablePath(bundle + "/Contents/MacOS/Setup");
    macsim::SetExitHandler([] { ADD_FAILURE() << "the process would end here"; });
    wyntest::WriteFile(bundle + "/Contents/MacOS/Setup", "program");
    for (const char* ext : {".erf", ".erb", ".erd", ".erm", ".era", ".ers"})
        wyntest::LayHostFile(std::string(WYN_SAMPLE_DATA "/Languages/English/Setup") + ext,
                             "/Installer/" + std::string(kBase) + ext);
    return kBase;
}

// The screen point at the centre of a dialog's control.
inline Point CentreOf(const WYNDialog& dialog, int id)
{
    const WYNRect r = dialog.GetDlgItemRect(id);
    const WYNPoint p = dialog.PointToScreen(WYNPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
    return Point{SInt16(p.y), SInt16(p.x)};
}

// A click as a hand makes it: the pointer comes to the point first.
inline void ClickAt(Point p)
{
    macsim::EventClock::Advance(1);
    macsim::TestApi::MouseMove(p);
    macsim::TestApi::DispatchPending();
    macsim::TestApi::Click(p);
}

// A page whose modal loop runs the script, one action per idle turn; a page still open
// when the script has long run out ends with -99.
template <class Page>
class Driven : public Page {
public:
    Driven() : Page(nullptr) {}
    int OnModalDialogIdle() override
    {
        if (!script.empty()) {
            auto action = script.front();
            script.pop_front();
            action(*this);
            // What the action injected reaches the page before the next action runs.
            macsim::TestApi::DispatchPending();
        } else if (++idleAfterScript > 20) {
            this->EndDialog(-99);
        }
        return 0;
    }
    // The screen point at the centre of a control.
    Point Centre(int id) const { return CentreOf(*this, id); }
    std::deque<std::function<void(Driven&)>> script;
    int idleAfterScript = 0;
};

// Script actions.
template <class P>
std::function<void(P&)> ClickOn(int id)
{
    return [id](P& page) { ClickAt(page.Centre(id)); };
}
template <class P>
std::function<void(P&)> Press(const char* key)
{
    return [key](P&) { macsim::TestApi::PressKey(key); };
}

// The message boxes pages ask are the framework's own boxes, each answered by a click on
// the button of the next queued answer (6 Yes, 7 No, 1 OK); what each box said is kept.
struct AskedBox {
    std::string text, caption;
    UINT flags;
};
struct MessageBoxes {
    std::deque<int> answers;
    std::vector<AskedBox> asked;
};
inline MessageBoxes& Boxes()
{
    static MessageBoxes boxes;
    return boxes;
}

class AnsweredBox : public WYNMessageBoxDlg {
public:
    AnsweredBox(WYNWnd* parent, const WCHAR* text, const WCHAR* caption, UINT flags, int* result, int answer)
        : WYNMessageBoxDlg(parent, text, caption, flags, result, -1), m_answer(answer)
    {
    }
    int OnModalDialogIdle() override
    {
        if (++m_passes == 1 && GetControlFromID(m_answer + 101)) {
            ClickAt(CentreOf(*this, m_answer + 101));
            macsim::TestApi::DispatchPending();
        } else if (m_passes > 20) {
            EndDialog(-99);  // a box nobody answers
        }
        return 0;
    }

private:
    int m_answer;
    int m_passes = 0;
};

inline int AnswerBox(WYNWnd* parent, const WCHAR* text, const WCHAR* caption, UINT flags, int)
{
    MessageBoxes& boxes = Boxes();
    boxes.asked.push_back({WYNString(text).ToString(), WYNString(caption).ToString(), flags});
    int answer = 0;
    if (!boxes.answers.empty()) {
        answer = boxes.answers.front();
        boxes.answers.pop_front();
    }
    WYNDrainKeyboard();
    int result = 0;
    AnsweredBox box(parent, text, caption, flags, &result, answer);
    box.DoModal(int(0x80000000), 0);
    return result;
}

inline void AnswerMessageBoxesByClicks()
{
    Boxes() = MessageBoxes();
    WYNMessageBoxFunctions functions;
    functions.box = &AnswerBox;
    functions.check = &WYNMessageBoxCheck;
    WYNSetMessageBoxFunctions(functions);
}

inline macsim::PngImage ImageOf(WYNDialog& dialog)
{
    WYNTrueColorDC dc(&dialog);
    macsim::PngImage image;
    image.width = dc.width;
    image.height = dc.height;
    for (int y = 0; y < dc.height; ++y)
        for (int x = 0; x < dc.width; ++x) {
            const BYTE* p = dc.Pixel(x, y);
            image.argb.insert(image.argb.end(), {255, p[2], p[1], p[0]});
        }
    return image;
}

// The page against a committed picture checked by eye; WYN_UPDATE_REFERENCE=1 rewrites it,
// and on a mismatch what was drawn is written beside the test.
inline void ExpectReference(WYNDialog& dialog, const std::string& name)
{
    const macsim::PngImage got = ImageOf(dialog);
    const std::string reference = wyntest::FixturePath("installer/" + name + ".png");
    if (std::getenv("WYN_UPDATE_REFERENCE")) {
        ASSERT_TRUE(macsim::WritePng(reference, got));
        return;
    }
    macsim::PngImage want;
    std::string error;
    const bool read = macsim::ReadPng(reference, want, &error);
    if (!read || want.width != got.width || want.height != got.height || want.argb != got.argb) {
        macsim::WritePng(name + "-got.png", got);
        ADD_FAILURE() << name << " differs from " << reference << (read ? "" : " (" + error + ")");
    }
}

}  // namespace pagetest

struct PageTest : ::testing::Test {
    std::unique_ptr<WYNInstallApp> owner{new WYNInstallApp(pagetest::SampleBundle())};
    WYNInstallApp& install = *owner;

    void SetUp() override
    {
        InstallControlFactory();
        pagetest::AnswerMessageBoxesByClicks();
        macsim::ClearAlerts();
        // The pointer starts away from every page, so no control is drawn hovered.
        macsim::TestApi::MouseMove(Point{0, 0});
        macsim::TestApi::DispatchPending();
        install.nScreenWidth = 1024;
        install.nScreenHeight = 768;
        install.strLongAppName = u"Wyn Sample 1.0";
        install.strFolderName = u"Wyn Sample";
        install.config.centerPages = 1;
    }
    // Every page stays alive to the end of the test, so no two pages share an address.
    template <class P>
    P& NewPage()
    {
        pages.push_back(std::make_unique<P>());
        return static_cast<P&>(*pages.back());
    }
    std::vector<std::unique_ptr<WYNDialog>> pages;

    void TearDown() override
    {
        pages.clear();
        InstallMessageBoxes();
        delete install.pPageRect;
        install.pPageRect = nullptr;
        macsim::SetOwnExecutablePath("");
        macsim::SetExitHandler(nullptr);
    }
};
