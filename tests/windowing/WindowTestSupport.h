// Windows made through the framework for tests: each records the handlers that reached it
// as short lines ("ldown 10,20", "key 16", "char 8"), so a table of injected input can be
// checked against what the window saw.
#pragma once

#include "AppTestSupport.h"
#include "InputEvents.h"

#include <string>
#include <vector>

namespace wndtest {

// Framework window that records each mouse, key, focus and tooltip handler as a short line in
// trace and counts activations and paints; the mouse and update handlers still pass on to WYNWnd
// after recording, while the key and character handlers record, return 0 and do not call the base
// class.
class TraceWnd : public WYNWnd {
public:
    explicit TraceWnd(WYNWnd* parent = nullptr, int id = -1) : WYNWnd(parent, id) {}

    int OnWYNLButtonDown(UINT flags, WYNPoint p) override
    {
        Log("ldown", flags, p);
        return WYNWnd::OnWYNLButtonDown(flags, p);
    }
    int OnWYNLButtonUp(UINT flags, WYNPoint p) override
    {
        Log("lup", flags, p);
        return WYNWnd::OnWYNLButtonUp(flags, p);
    }
    int OnWYNLButtonDblClk(UINT flags, WYNPoint p) override
    {
        Log("dbl", flags, p);
        return WYNWnd::OnWYNLButtonDblClk(flags, p);
    }
    int OnWYNRButtonDown(UINT flags, WYNPoint p) override
    {
        Log("rdown", flags, p);
        return WYNWnd::OnWYNRButtonDown(flags, p);
    }
    int OnWYNRButtonUp(UINT flags, WYNPoint p) override
    {
        Log("rup", flags, p);
        return WYNWnd::OnWYNRButtonUp(flags, p);
    }
    int OnWYNMouseMove(UINT flags, WYNPoint p) override
    {
        // Moves are recorded only when logMoves is set, since most tests would otherwise see many
        // move lines.
        if (logMoves)
            Log("move", flags, p);
        return WYNWnd::OnWYNMouseMove(flags, p);
    }
    int OnWYNKeyDown(UINT key, UINT repeat, UINT) override
    {
        // A repeat count, when non-zero, is added as " r" plus the count, e.g. "key 16 r2".
        trace.push_back("key " + std::to_string(key) + (repeat ? " r" + std::to_string(repeat) : ""));
        return 0;
    }
    int OnWYNKeyUp(UINT key, UINT, UINT) override
    {
        trace.push_back("up " + std::to_string(key));
        return 0;
    }
    int OnWYNChar(UINT key, UINT, UINT) override
    {
        trace.push_back("char " + std::to_string(key));
        return 0;
    }
    void OnWYNKillFocus(WYNWnd*) override { trace.push_back("killfocus"); }
    void Activated() override { ++activations; }
    void UpdateWindow() override
    {
        ++updates;
        WYNWnd::UpdateWindow();
    }
    // Shows the test-set tooltip text, passing null when none is set.
    void DisplayTooltip(const WCHAR*) override { WYNWnd::DisplayTooltip(tooltip.empty() ? nullptr : tooltip.c_str()); }

    // Accessors for protected state of WYNWnd, so tests can check activation and the stored update
    // rectangle directly.
    bool ActiveFlag() const { return m_bActive != 0; }
    bool UpdateKnown() const { return m_bUpdateRectKnown != 0; }
    const WYNRect& StoredUpdateRect() const { return m_rectUpdate; }

    std::vector<std::string> trace;
    std::u16string tooltip;
    bool logMoves = false;
    int activations = 0;
    int updates = 0;

private:
    // Formats "what x,y" in the window's client coordinates and appends " f" plus the flags only
    // when they are non-zero, so a plain click reads "ldown 50,50".
    void Log(const char* what, UINT flags, WYNPoint p)
    {
        std::string line = std::string(what) + " " + std::to_string(p.x) + "," + std::to_string(p.y);
        if (flags)
            line += " f" + std::to_string(flags);
        trace.push_back(line);
    }
};

// A visible top-level window at (100, 100) sized 200 x 150.
inline WYNRect kTopRect(100, 100, 300, 250);

// Carbon's Point stores the vertical coordinate before the horizontal one, so At swaps its
// arguments.
inline Point At(int x, int y) { return Point{SInt16(y), SInt16(x)}; }

// Fixture that makes the application before each test, either with the framework's test resource
// set or through MakeApp.
class WindowTest : public apptest::AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        // withFixtureSet is read here, so a derived fixture must set it before SetUp runs.
        if (withFixtureSet) {
            // The framework's test resource set: real fonts and pictures.
            for (const char* ext : {".erf", ".erb", ".erd", ".erm", ".era", ".ers"})
                wyntest::LayHostFile(wyntest::FixturePath(std::string("resources/Test") + ext), std::string(kBase) + ext);
            app = std::make_unique<apptest::TestApp>("Wyn installer", "1.0", "Res", nullptr, false);
        } else {
            MakeApp();
        }
    }
    bool withFixtureSet = false;
    // Runs everything queued, timers due included.
    static void Pump() { macsim::TestApi::DispatchPending(); }
    // Moves the event clock and then pumps, so timers that come due in that interval run before
    // the call returns.
    static void Advance(double seconds)
    {
        macsim::EventClock::Advance(seconds);
        Pump();
    }
};

}  // namespace wndtest
