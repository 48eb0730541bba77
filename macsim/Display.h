// The screen of the window server. Headless by default: the screen is the main device's
// pixel map, into which the windows are composed by level and z-order whenever someone
// looks (the test API, a screenshot, the X11 display). With DISPLAY set, or
// MACSIM_DISPLAY=x11, an X11 window shows the screen and X11 input becomes events
// (DisplayX11.h); MACSIM_DISPLAY=headless keeps the screen headless in any case. Any other
// value of MACSIM_DISPLAY but an empty one stops the program before main, with status 2.
#pragma once

#include "ScreenChrome.h"
#include "Windows.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace macsim {

class DisplayX11;

// A copy of pixels: rows top-down, each pixel 0xAARRGGBB.
struct ScreenImage {
    int width = 0;
    int height = 0;
    std::vector<UInt32> pixels;
    UInt32 At(int h, int v) const { return pixels[size_t(v) * size_t(width) + size_t(h)]; }
};

class Display {
public:
    static Display& Get();

    // Chooses headless or X11 from the environment, once; later calls do nothing. When X11
    // is asked for and no X server answers, says so on standard error and ends the process
    // with status 2.
    void Start();
    // Switches to an X11 window on the named display (empty: $DISPLAY); false, staying
    // headless, when no X server answers.
    bool UseX11(const std::string& displayName);
    void UseHeadless();
    // Whether an X11 window shows the screen: false again once its X server went away, which
    // ends the run as a failure (RunWatch::EndForFailure).
    bool IsX11() const;
    // With the X11 display: waits until its window is mapped; false after the time-out or
    // when the screen is headless.
    bool WaitUntilShown(int milliseconds);

    // Something changed on screen in this global rectangle; safe from any thread.
    void Invalidate(const Rect& global);
    // Composes the changes into the screen and answers a copy of it.
    ScreenImage Screen();
    // Composes the changes into the screen's pixel map; the X11 display calls it too.
    void Compose();
    // The composed screen's area that changed since the last call, for the X11 display.
    bool TakeChangedArea(Rect& area);

    // While held (counted), the screen is not composed.
    void Hold();
    void Release();

    // MACSIM_SHOTS: a window was shown for the first time; its screenshot is written once
    // the event loop has nothing to do (or quits), so that it shows what the window painted.
    void WindowShownFirstTime();
    // Called by the event loop before it waits and when it quits: takes what the menu bar
    // shows (the menus are the main thread's) and writes pending screenshots.
    void Idle();
    // Writes the composed screen as a PNG file; false on failure.
    bool WriteScreenshot(const std::string& hostPath);

    // Back to headless with nothing pending (between tests).
    void Reset();

private:
    Display();
    ~Display();
    void MarkScreenChanged(const Rect& global);
    // On the main thread: takes what the menu bar shows, redrawing it when that changed.
    void NoteMenuBar();

    std::mutex composeMutex_;   // one composer at a time
    std::mutex dirtyMutex_;     // a leaf lock: nothing else is taken under it
    Rect dirty_{};              // to compose
    Rect changed_{};            // composed, not yet shown by X11
    MenuBarText menuBar_;       // under dirtyMutex_
    std::map<WindowRef, std::string> drawnTitles_;  // under composeMutex_
    std::atomic<int> hold_{0};
    std::atomic<int> pendingShots_{0};
    int shotNumber_ = 0;
    bool started_ = false;
    std::shared_ptr<DisplayX11> x11_;  // read with atomic_load from any thread
};

}  // namespace macsim
