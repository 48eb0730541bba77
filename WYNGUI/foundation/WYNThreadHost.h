// What a worker thread needs from the layer that owns windows: the application keeps a
// list of running threads, and carries out a redraw a thread asked for on the main thread.
// The windowing layer registers one host with WYNThread::SetHost; without a host threads
// run unlisted and redraw requests wait.
#pragma once

#include "WYNRect.h"

class WYNDialog;
class WYNThread;

class WYNThreadHost {
public:
    virtual ~WYNThreadHost() = default;
    // Called on the worker, around Run.
    virtual void ThreadStarted(WYNThread* thread) = 0;
    virtual void ThreadEnded(WYNThread* thread) = 0;
    // Called on the main thread: copy the rectangle of the dialog's back buffer to its
    // window and invalidate the dialog.
    virtual void RedrawDialog(WYNDialog* dialog, const WYNRect& rect) = 0;
};
