// What the lower layers reach the application through: string resources for WYNString,
// cursor pictures, the list of running threads with the redraws they leave behind, and
// the progress display of streams. Registered while an application object exists.
#pragma once

#include "WYNStreamProgress.h"
#include "WYNThreadHost.h"

#include <vector>

class WYNStatusBar;

class WYNApplicationHooks : public WYNThreadHost, public WYNStreamProgress {
public:
    static void Register();
    static void Unregister();

    void ThreadStarted(WYNThread* thread) override;
    void ThreadEnded(WYNThread* thread) override;
    void RedrawDialog(WYNDialog* dialog, const WYNRect& rect) override;

    // Progress shows in the frame window's status bar; without one nothing shows. Only
    // the main thread's streams show theirs: the bar is not for other threads to touch.
    void Begin(int64_t maximum, int labelResource) override;
    void Update(int64_t position) override;
    void End() override;

private:
    // The status bar each begun progress went to (null when none), so that an end
    // never ends a progress it did not start.
    std::vector<WYNStatusBar*> m_aShown;
};
