// The application's main window. This holds what the application core relies on: the
// quit question goes to the application, and activation of the application reaches it.
#pragma once

#include "WYNSize.h"
#include "WYNWnd.h"

class WYNFrameWnd : public WYNWnd {
public:
    // The frame's rectangle when none is given.
    static WYNRect rectDefault;

    explicit WYNFrameWnd(const WYNSize& initialSize);

    // The application's answer.
    int CanClose() override;
    // The application became active or inactive.
    virtual void OnWYNActivate(bool active);

protected:
    WYNWnd* m_pChild = nullptr;
    WYNSize m_sizeInitial;
};
