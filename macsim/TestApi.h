// The test API of the window server: it stands in for the user. It injects mouse and key
// input, answers alerts, folder choices and pop-up menus, and reads what is on screen.
// MACSIM_SCRIPT (Script.h) drives the same calls from a text file.
#pragma once

namespace macsim {

class TestApi {
public:
    // Back to a fresh process: no windows, menus, timers, queued events, handlers of the
    // application target or Apple-event handlers; the host clock; nothing pressed.
    static void Reset();
};

}  // namespace macsim
