// The sample's resource sets bound by the application core, laid out where the installer
// finds them: inside the installer bundle's data folder on the product disc.
#include "SampleFiles.h"

#include "AppServices.h"
#include "EventClock.h"
#include "ProcessInfo.h"
#include "StringResourceFile.h"
#include "TestApi.h"
#include "TestRoot.h"
#include "WYNApplication.h"
#include "WYNString.h"

#include <gtest/gtest.h>

#include <memory>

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

    std::unique_ptr<SampleApp> app;
};

TEST_F(SampleApplication, EachLanguageBindsAndGivesItsStrings)
{
    for (const Language& language : kLanguages) {
        const std::string rel = std::string("Setup.app/Contents/Resources/Setup files/Languages/") + language.folder;
        for (const char* ext : {"era", "erb", "erd", "erf", "erm", "ers"})
            wyntest::LayHostFile(std::string(WYN_SAMPLE_DATA) + "/Languages/" + language.folder + "/Setup." + ext,
                                 "/Volumes/CD1/" + rel + "/Setup." + ext);
        app.reset();
        app = std::make_unique<SampleApp>("Wyn installer", "1.0", (rel + "/Setup").c_str(), nullptr, false);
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

}  // namespace
