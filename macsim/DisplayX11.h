// The X11 window that shows the screen. It owns its X connection on a thread of its own:
// it puts the changed areas of the composed screen into the window and turns X11 mouse and
// keyboard input into platform events (InputEvents.h). This header stays free of X11 and
// QuickDraw declarations, whose names collide.
//
// A server that goes away is the program's to handle, never the end of the process: writes
// to its connection fail (no SIGPIPE reaches the program), the thread says so once through
// LostServer and ends, and the screen shows nothing from then on.
#pragma once

#include "MacTypes.h"

#include <functional>
#include <memory>
#include <string>

namespace macsim {

class DisplayX11 {
public:
    // Reads a rectangle of the composed screen as 0xAARRGGBB pixels, rows of width.
    using ReadScreen = std::function<void(const Rect& area, UInt32* pixels)>;
    // Composes and answers the area changed since the last call (false: none).
    using TakeChanged = std::function<bool(Rect& area)>;
    // The X server of the display (named) went away while the screen was in use; called once,
    // on the screen's thread, which ends after it.
    using LostServer = std::function<void(const std::string& displayName)>;

    // Connects to the display (empty: $DISPLAY) and opens a window of the screen's size;
    // null when no X server answers.
    static std::shared_ptr<DisplayX11> Open(const std::string& displayName, TakeChanged takeChanged,
                                            ReadScreen readScreen, LostServer lostServer);
    virtual ~DisplayX11() = default;

    // The size of the X screen, which becomes the size of the simulated screen.
    virtual Rect ScreenBounds() const = 0;
    // The X window showing the screen, and whether it is mapped and ready for input.
    virtual unsigned long WindowId() const = 0;
    virtual bool WaitUntilShown(int milliseconds) = 0;
    // The X server went away: nothing is shown, and no input comes, any more.
    virtual bool Lost() const = 0;
    // Wakes the thread to show changes at once.
    virtual void Wake() = 0;
};

}  // namespace macsim
