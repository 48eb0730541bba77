// The sample's resource sets bound by the application core, laid out where the installer
// finds them: inside the installer bundle's data folder on the product disc; and what the
// user sees of them in the framework's message box.
#include "SampleFiles.h"

#include "AppServices.h"
#include "EventClock.h"
#include "ProcessInfo.h"
#include "StringResourceFile.h"
#include "TestApi.h"
#include "TestRoot.h"
#include "WYNApplication.h"
#include "WYNControl.h"
#include "WYNMessageBoxDlg.h"
#include "WYNString.h"
#include "WYNTrueColorDC.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <memory>
#include <string>

namespace {

using namespace sampletest;

class SampleApp : public WYNApplication {
public:
    using WYNApplication::WYNApplication;
    bool LoadFile(const WCHAR*, bool) override { return false; }
    bool CloseFile() override { return true; }
    bool CanClose() override { return true; }
};

class SampleApplication : public ::testing::Test {
protected:
    static constexpr const char* kBundle = "/Volumes/CD1/Setup.app";

    void SetUp() override
    {
        macsim::TestApi::Reset();
        macsim::EventClock::Drive();
        macsim::SetExitHandler([] {});
        macsim::SetOwnExecutablePath(std::string(kBundle) + "/Contents/MacOS/Setup");
        wyntest::WriteFile(std::string(kBundle) + "/Contents/MacOS/Setup", "program");
    }
    void TearDown() override
    {
        app.reset();
        macsim::SetOwnExecutablePath("");
        macsim::TestApi::Reset();
    }

    // Lays the language's set on the disc and binds the application to it.
    void Bind(const Language& language)
    {
        const std::string rel = std::string("Setup.app/Contents/Resources/Setup files/Languages/") + language.folder;
        for (const char* ext : {"era", "erb", "erd", "erf", "erm", "ers"})
            wyntest::LayHostFile(std::string(WYN_SAMPLE_DATA) + "/Languages/" + language.folder + "/Setup." + ext,
                                 "/Volumes/CD1/" + rel + "/Setup." + ext);
        app.reset();
        app = std::make_unique<SampleApp>("Wyn installer", "1.0", (rel + "/Setup").c_str(), nullptr, false);
    }

    std::unique_ptr<SampleApp> app;
};

TEST_F(SampleApplication, EachLanguageBindsAndGivesItsStrings)
{
    for (const Language& language : kLanguages) {
        Bind(language);
        ASSERT_FALSE(app->ConstructionFailed()) << language.folder;
        EXPECT_EQ(macsim::ExitRequests(), 0) << language.folder;

        const std::string file = ResourceFile(language, "ers");
        StringResourceView view(reinterpret_cast<const uint8_t*>(file.data()), file.size());
        for (uint32_t id : {100u, 121u, 126u, 150u}) {
            std::u16string expected;
            ASSERT_TRUE(view.Get(id, expected));
            WYNString text;
            text.LoadString(id);
            EXPECT_EQ(std::u16string(static_cast<const WCHAR*>(text)), expected) << language.folder << " " << id;
        }
        // A string the set lacks reads as an empty text.
        WYNString missing;
        missing.LoadString(999);
        EXPECT_EQ(missing.GetLength(), 0) << language.folder;
    }
}

// The colours of the icon a box shows: the share of its pixels that are plainly red, amber
// or blue, counted as the box first idles.
class IconColours : public WYNMessageBoxDlg {
public:
    using WYNMessageBoxDlg::WYNMessageBoxDlg;
    int OnModalDialogIdle() override
    {
        if (const WYNControl* icon = GetControlFromID(kIconID)) {
            WYNTrueColorDC dc(this);
            const WYNRect r = icon->GetControlRect();
            int red = 0, amber = 0, blue = 0;
            for (int y = r.top; y < r.bottom; ++y)
                for (int x = r.left; x < r.right; ++x) {
                    const BYTE* p = dc.Pixel(x, y);
                    const int R = p[2], G = p[1], B = p[0];
                    red += R > 150 && R > 2 * G && R > 2 * B;
                    amber += R > 150 && G > R / 2 && G < R * 7 / 8 && B < G / 2;
                    blue += B > 150 && B > R * 3 / 2 && B > G;
                }
            const double area = double(r.Width()) * r.Height();
            shares = {red / area, amber / area, blue / area};
        }
        OnCancel();
        return 0;
    }
    std::array<double, 3> shares{-1, -1, -1};  // red, amber, blue; -1 while no icon was seen
};

// Red is the failure's alone: a box that asks, warns or tells must never look like one that
// reports something gone wrong.
TEST_F(SampleApplication, OnlyAFailureShowsARedIcon)
{
    enum Colour { kRed, kAmber, kBlue };
    const struct Case {
        UINT flags;
        const char16_t* text;
        Colour colour;
    } cases[] = {
        {0x10001, u"The disk is full.", kRed},
        {0x2000C, u"Do you want to cancel the installation?", kBlue},
        {0x4000C, u"There is not enough room on the disk. Install anyway?", kAmber},
        {0x80001, u"The product is downloaded from its site.", kBlue},
    };
    for (const Language& language : kLanguages) {
        Bind(language);
        ASSERT_FALSE(app->ConstructionFailed()) << language.folder;
        for (const Case& k : cases) {
            char flags[16];
            std::snprintf(flags, sizeof flags, "0x%X", k.flags);
            SCOPED_TRACE(std::string(language.folder) + " flags " + flags);
            int result = 0;
            IconColours box(nullptr, k.text, u"Wyn installer", k.flags, &result, -1);
            box.DoModal(int(0x80000000), 0);
            ASSERT_GE(box.shares[0], 0.0) << "the box showed no icon";
            EXPECT_GT(box.shares[k.colour], 0.25);
            if (k.colour != kRed) {
                EXPECT_EQ(box.shares[kRed], 0.0);
            }
        }
    }
}

}  // namespace
