// Dialogs over the framework's test resource set (tests/fixtures/resources), laid beside a
// simulated bundle as its resources, with the control factory installed.
#pragma once

#include "AppTestSupport.h"
#include "DialogResourceFile.h"
#include "TestRoot.h"
#include "WYNApplicationStatics.h"
#include "WYNControl.h"
#include "WYNControlFactory.h"
#include "WYNDialog.h"
#include "WYNTrueColorDC.h"

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace dlgtest {

inline std::string Slurp(const std::string& hostPath)
{
    std::ifstream in(hostPath, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A dialog that records the rectangles it copies to its window.
class TestDialog : public WYNDialog {
public:
    explicit TestDialog(int resourceId, WYNWnd* parent = nullptr, const WCHAR* ownFile = nullptr)
        : WYNDialog(parent, resourceId, 7, ownFile)
    {
    }
    void DoBlit(WYNDC* dc, WYNRect* rect) override
    {
        blits.push_back(*rect);
        WYNDialog::DoBlit(dc, rect);
    }
    void OnOK() override
    {
        ++oks;
        WYNDialog::OnOK();
    }
    void OnCancel() override
    {
        ++cancels;
        WYNDialog::OnCancel();
    }
    int OnModalDialogIdle() override { return idle ? idle(*this) : 0; }

    // The colour of a back-buffer pixel as 0xRRGGBB.
    uint32_t Rgb(int x, int y)
    {
        WYNTrueColorDC dc(this);
        const BYTE* p = dc.Pixel(x, y);
        return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
    }

    std::vector<WYNRect> blits;
    int oks = 0, cancels = 0;
    std::function<int(TestDialog&)> idle;
};

// A control that takes the focus and records what reaches it; `consume` says which
// events it uses.
class ProbeCtrl : public WYNControl {
public:
    ProbeCtrl(WYNDialog* dialog, int id, const WYNRect& rect, bool focusable = true)
        : WYNControl(dialog, id, rect, 0, 1, 0), focusable(focusable)
    {
    }
    bool HandlesFocus() const override { return focusable && IsVisible() && IsEnabled(); }
    int OnLButtonDown(UINT flags, const WYNPoint& p) override
    {
        log += "down ";
        WYNControl::OnLButtonDown(flags, p);
        return consume ? 0 : 1;
    }
    int OnKeyDown(UINT key, UINT, UINT) override
    {
        log += "key" + std::to_string(key) + " ";
        return consume ? 0 : 1;
    }
    void OnTimer() override { log += "tick "; }
    bool focusable;
    bool consume = false;
    std::string log;
};

class DialogTest : public apptest::AppTest {
protected:
    void SetUp() override
    {
        apptest::AppTest::SetUp();
        for (const char* ext : {".erf", ".erb", ".erd", ".erm", ".era", ".ers"})
            wyntest::LayHostFile(wyntest::FixturePath(std::string("resources/Test") + ext), std::string(kBase) + ext);
        app = std::make_unique<apptest::TestApp>("Wyn installer", "1.0", "Res", nullptr, false);
        InstallControlFactory();
        openDialogsCounters.clear();  // process-wide, like the process the test stands for
    }

    // The fixture's dialog record, for building files of one's own from it.
    static DialogRecord FixtureDialog(uint32_t id)
    {
        const std::string bytes = Slurp(wyntest::FixturePath("resources/Test.erd"));
        DialogRecord record;
        std::string error;
        EXPECT_EQ(ReadDialogResource(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), id, record, error),
                  ResourceFind::Found)
            << error;
        return record;
    }
};

}  // namespace dlgtest
