// The delayed call a worker thread's invalidation becomes: run on the main thread, it
// invalidates the window only when the window still lives.
#pragma once

#include "WYNRect.h"

class WYNWnd;

class InvalidateWin {
public:
    InvalidateWin(WYNWnd* window, const WYNRect& rect) : window_(window), rect_(rect), whole_(false) {}
    // The whole client area.
    explicit InvalidateWin(WYNWnd* window) : window_(window), whole_(true) {}
    void operator()() const;

private:
    WYNWnd* window_;
    WYNRect rect_;
    bool whole_;
};
