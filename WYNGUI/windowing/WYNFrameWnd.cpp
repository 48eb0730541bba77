#include "WYNFrameWnd.h"

#include "WYNApplication.h"

WYNRect WYNFrameWnd::rectDefault(0, 0, 800, 600);

WYNFrameWnd::WYNFrameWnd(const WYNSize& initialSize) : WYNWnd(nullptr, -1), m_sizeInitial(initialSize) {}

int WYNFrameWnd::CanClose() { return pWYNApplication && pWYNApplication->CanClose() ? 1 : 0; }

void WYNFrameWnd::OnWYNActivate(bool) {}
