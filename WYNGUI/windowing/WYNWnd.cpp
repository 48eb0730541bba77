#include "WYNWnd.h"

#include "InvalidateWin.h"
#include "QIXWinList.h"
#include "Timers.h"
#include "WYNApplication.h"
#include "WYNThread.h"

#include <algorithm>

namespace {

void WindowTimerProc(EventLoopTimerRef, void* userData)
{
    WYNApplication::WindowTimerFired(static_cast<WYNApplication::sMacTimer*>(userData));
}

}  // namespace

WYNWnd::WYNWnd(WYNWnd* parent, int id) : m_pParent(parent), m_nID(id)
{
    if (pWYNApplication)
        pWYNApplication->m_aWindows.push_back(this);
    QIXWinList::Get().Add(this);
}

WYNWnd::~WYNWnd()
{
    if (pWYNApplication) {
        auto& timers = pWYNApplication->m_aTimers;
        for (auto it = timers.begin(); it != timers.end();) {
            if ((*it)->window == this) {
                RemoveEventLoopTimer((*it)->timer);
                delete *it;
                it = timers.erase(it);
            } else {
                ++it;
            }
        }
        auto& windows = pWYNApplication->m_aWindows;
        windows.erase(std::remove(windows.begin(), windows.end(), this), windows.end());
    }
    OnWYNDestroyWindow();
}

int WYNWnd::OnWYNDestroyWindow()
{
    if (pWYNApplication)
        pWYNApplication->FlushWindowMessages(this, -1, -1);
    QIXWinList::Get().Remove(this);
    return 1;
}

void WYNWnd::UpdateWindow() { m_bNeedsUpdate = 0; }

bool WYNWnd::PostDelayedNotification(int message, int id, void* param)
{
    return pWYNApplication && pWYNApplication->PostDelayedNotification(this, message, id, param);
}

bool WYNWnd::SetTimer(int id, int milliseconds)
{
    if (!pWYNApplication)
        return false;
    KillTimer(id);
    auto* entry = new WYNApplication::sMacTimer{this, id + kWindowTimerBase, nullptr};
    EventTimerInterval period = milliseconds * kEventDurationMillisecond;
    if (InstallEventLoopTimer(GetCurrentEventLoop(), period, period, NewEventLoopTimerUPP(WindowTimerProc), entry,
                              &entry->timer) != noErr) {
        delete entry;
        return false;
    }
    pWYNApplication->m_aTimers.push_back(entry);
    return true;
}

bool WYNWnd::KillTimer(int id)
{
    if (!pWYNApplication)
        return false;
    auto& timers = pWYNApplication->m_aTimers;
    for (auto it = timers.begin(); it != timers.end(); ++it) {
        if ((*it)->window == this && (*it)->id == id + kWindowTimerBase) {
            OSStatus removed = RemoveEventLoopTimer((*it)->timer);
            delete *it;
            timers.erase(it);
            return removed == noErr;
        }
    }
    return false;
}

void WYNWnd::InvalidateRect(const WYNRect* rect)
{
    if (pWYNApplication && GetCurrentThreadId() != pWYNApplication->m_nMainThreadID) {
        if (rect)
            pWYNApplication->DelayedCall(InvalidateWin(this, *rect));
        return;
    }
    WYNRect area = rect ? *rect : WYNRect(0, 0, 0x7FFF, 0x7FFF);
    if (m_bUpdateRectKnown) {
        m_rectUpdate = WYNRect(std::min(m_rectUpdate.left, area.left), std::min(m_rectUpdate.top, area.top),
                               std::max(m_rectUpdate.right, area.right), std::max(m_rectUpdate.bottom, area.bottom));
    } else {
        m_rectUpdate = area;
        m_bUpdateRectKnown = 1;
    }
    m_bNeedsUpdate = 1;
}

int WYNWnd::OnWYNChar(UINT, UINT, UINT) { return 1; }

bool WYNWnd::GetInlineInputArea(WYNRect*, int*) { return false; }
