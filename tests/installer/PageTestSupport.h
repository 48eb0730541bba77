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
    Point Centre(int id) const
    {
        const WYNRect r = this->GetDlgItemRect(id);
        const WYNPoint p = this->PointToScreen(WYNPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
        return Point{SInt16(p.y), SInt16(p.x)};
    }
    std::deque<std::function<void(Driven&)>> script;
    int idleAfterScript = 0;
};

// Script actions.
template <class P>
std::function<void(P&)> ClickOn(int id)
{
    return [id](P& page) {
        // The pointer comes to the control first, as a hand moves it there.
        macsim::EventClock::Advance(1);
        macsim::TestApi::MouseMove(page.Centre(id));
        macsim::TestApi::DispatchPending();
        macsim::TestApi::Click(page.Centre(id));
    };
}
template <class P>
std::function<void(P&)> Press(const char* key)
{
    return [key](P&) { macsim::TestApi::PressKey(key); };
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
        delete install.pPageRect;
        install.pPageRect = nullptr;
        macsim::SetOwnExecutablePath("");
        macsim::SetExitHandler(nullptr);
    }
};
