// Driving controls through their dialog: the platform's pointer and button state set as
// the user would leave it (the controls read it back), the dialog's mouse handlers called
// at client points, timers run by the event loop on the driven clock, and the
// notifications that reach the dialog recorded.
#pragma once

#include "DialogTestSupport.h"
#include "EventClock.h"
#include "InputEvents.h"
#include "TestApi.h"
#include "WYNMessageMapHelper.h"

#include <utility>

namespace ctltest {

class RecordingDialog : public dlgtest::TestDialog {
public:
    RecordingDialog() : TestDialog(-1)
    {
        Create(0, 0);
        SetWindowPos(nullptr, 40, 40, 420, 320, 0, false);
        macsim::TestApi::DispatchPending();
    }
    int ProcessWYNMessage(int message, int id, void* param, bool execute) override
    {
        if (message != eMsgHover)
            notes.emplace_back(message, id);
        return TestDialog::ProcessWYNMessage(message, id, param, execute);
    }
    // The notifications since the last call, as codes.
    std::vector<int> Take()
    {
        std::vector<int> codes;
        for (const auto& n : notes)
            codes.push_back(n.first);
        notes.clear();
        return codes;
    }
    // How many notifications of a code came since the last call; forgets them all.
    int TakeCount(int code)
    {
        int n = 0;
        for (const auto& note : notes)
            n += note.first == code;
        notes.clear();
        return n;
    }
    Point Screen(int x, int y) const
    {
        const WYNPoint s = PointToScreen(WYNPoint(x, y));
        Point p;
        p.h = SInt16(s.x);
        p.v = SInt16(s.y);
        return p;
    }
    void Down(int x, int y, UInt32 modifiers = 0)
    {
        macsim::TestApi::MouseDown(Screen(x, y), modifiers);
        macsim::TestApi::DispatchPending();
        OnWYNLButtonDown(1 | Flags(modifiers), WYNPoint(x, y));
    }
    void Up(int x, int y, UInt32 modifiers = 0)
    {
        macsim::TestApi::MouseUp(Screen(x, y), modifiers);
        macsim::TestApi::DispatchPending();
        OnWYNLButtonUp(Flags(modifiers), WYNPoint(x, y));
    }
    void Move(int x, int y, UInt32 modifiers = 0)
    {
        macsim::TestApi::MouseMove(Screen(x, y), modifiers);
        macsim::TestApi::DispatchPending();
        OnWYNMouseMove((Button() ? 1 : 0) | Flags(modifiers), WYNPoint(x, y));
    }
    void Click(int x, int y, UInt32 modifiers = 0)
    {
        Down(x, y, modifiers);
        Up(x, y, modifiers);
    }
    static UINT Flags(UInt32 modifiers) { return (modifiers & shiftKey ? 4 : 0) | (modifiers & cmdKey ? 8 : 0); }
    static void Wait(double seconds)
    {
        macsim::EventClock::Advance(seconds);
        macsim::TestApi::DispatchPending();
    }

    std::vector<std::pair<int, int>> notes;
};

}  // namespace ctltest
