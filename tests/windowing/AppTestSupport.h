// A test application over a small resource set laid beside a simulated bundle, on the
// driven clock, with process exits recorded instead of carried out.
#pragma once

#include "AppServices.h"
#include "EventClock.h"
#include "ProcessInfo.h"
#include "ResourceIdTable.h"
#include "StringResourceFile.h"
#include "TestApi.h"
#include "TestRoot.h"
#include "WYNApplication.h"
#include "WYNFrameWnd.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace apptest {

inline std::string Bytes(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }

// The five files other than strings: a header with the language word is all they need here.
inline void LayResourceSet(const std::string& base, int language, const std::map<uint32_t, std::u16string>& strings)
{
    for (const char* ext : {".erf", ".erb", ".erd", ".erm", ".era"})
        wyntest::WriteFile(base + ext, Bytes(BuildIdTableFile(language, {})));
    wyntest::WriteFile(base + ".ers", Bytes(BuildStringResourceFile(language, strings)));
}

class TestApp : public WYNApplication {
public:
    using WYNApplication::WYNApplication;
    bool LoadFile(const WCHAR* path, bool) override
    {
        loaded.push_back(path);
        return false;
    }
    bool CloseFile() override { return true; }
    bool CanClose() override { return canClose; }
    bool OnIdle(int count) override
    {
        idleCounts.push_back(count);
        return WYNApplication::OnIdle(count);
    }

    bool canClose = true;
    std::vector<int> idleCounts;
    std::vector<std::u16string> loaded;
};

// A window that records what reaches it, with a Carbon window of its own so queued
// notifications are delivered to it.
class RecordingWnd : public WYNWnd {
public:
    explicit RecordingWnd(bool withCarbonWindow = true) : WYNWnd(nullptr, 1)
    {
        if (withCarbonWindow) {
            Rect bounds{100, 100, 200, 300};
            CreateNewWindow(kDocumentWindowClass, 0, &bounds, &m_hWnd);
        }
    }
    int OnWYNCommand(int message, int id, void* param) override
    {
        received.push_back({this, message, id, param});
        return 1;
    }
    void OnWYNTimer(UINT id) override { ticks.push_back(id); }
    int OnWYNChar(UINT key, UINT, UINT) override
    {
        typed += char16_t(key);
        return 0;
    }
    bool GetInlineInputArea(WYNRect* rect, int* height) override
    {
        *rect = WYNRect(150, 120, 250, 140);
        *height = 12;
        return takesText;
    }
    const WYNRect& UpdateRect() const { return m_rectUpdate; }

    std::vector<WYNMSG> received;
    std::vector<UINT> ticks;
    std::u16string typed;
    bool takesText = true;
};

class TestFrame : public WYNFrameWnd {
public:
    TestFrame() : WYNFrameWnd(WYNSize(800, 600)) {}
    bool Closing() const { return m_bClosing != 0; }
};

// Each test starts from a fresh simulated process: the program "Setup.app" in
// /Applications with its resources as "/Applications/Res.*".
class AppTest : public ::testing::Test {
protected:
    static constexpr const char* kBundle = "/Applications/Setup.app";
    static constexpr const char* kBase = "/Applications/Res";

    void SetUp() override
    {
        macsim::TestApi::Reset();
        macsim::EventClock::Drive();
        macsim::SetExitHandler([] {});
        macsim::SetOwnExecutablePath(std::string(kBundle) + "/Contents/MacOS/Setup");
        wyntest::WriteFile(std::string(kBundle) + "/Contents/MacOS/Setup", "program");
        bBlockTimers = 0;
    }
    void TearDown() override
    {
        app.reset();
        macsim::SetOwnExecutablePath("");
        macsim::TestApi::Reset();
    }

    // The application over the set at kBase, with the strings given.
    TestApp& MakeApp(const std::map<uint32_t, std::u16string>& strings = {{1, u"Hello"}}, int language = 0,
                     const char* name = "Wyn installer")
    {
        LayResourceSet(kBase, language, strings);
        app = std::make_unique<TestApp>(name, "1.0", "Res", nullptr, false);
        return *app;
    }

    std::unique_ptr<TestApp> app;
};

}  // namespace apptest
