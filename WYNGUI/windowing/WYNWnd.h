// The framework's window: a Win32-like object over one Carbon window. This holds what the
// application core relies on (the live-window set, notifications, timers, invalidation
// handed over from worker threads, the quit question and typed characters); creation,
// event dispatch, focus and placement build on it.
#pragma once

#include "WYNMessageMapHelper.h"
#include "WYNRect.h"
#include "WYNString.h"
#include "WYNTypes.h"
#include "Windows.h"

class WYNWnd : public WYNMessageMapHelper {
public:
    // Stored ids of window timers lie above the control timers' ids.
    static constexpr int kWindowTimerBase = 60000;

    // Builds the object only: it joins the application's window list and the live-window
    // set; the Carbon window comes later.
    WYNWnd(WYNWnd* parent, int id);
    ~WYNWnd() override;
    WYNWnd(const WYNWnd&) = delete;
    WYNWnd& operator=(const WYNWnd&) = delete;

    WindowRef GetHWND() const { return m_hWnd; }
    WYNWnd* GetParent() const { return m_pParent; }
    int GetID() const { return m_nID; }

    // Leaves the notification queue and the live-window set; 1.
    virtual int OnWYNDestroyWindow();
    virtual int CanClose() { return 1; }
    // Paints what is pending and copies it to the window.
    virtual void UpdateWindow();

    // ProcessWYNMessage(message, id, param, true), now.
    int Notify(int message, int id, void* param) { return ProcessWYNMessage(message, id, param, true); }
    // Queued for the application's idle step; false when an equal one is pending.
    bool PostDelayedNotification(int message, int id, void* param);

    // A repeating timer of the application's event loop; ticks arrive at OnTimer.
    bool SetTimer(int id, int milliseconds);
    bool KillTimer(int id);
    virtual void OnTimer(UINT storedId) { OnWYNTimer(storedId - kWindowTimerBase); }
    virtual void OnWYNTimer(UINT) {}

    // Client coordinates; null for the whole client area. From any thread: off the main
    // thread it is handed to the main thread, which acts only if the window still lives.
    void InvalidateRect(const WYNRect* rect);

    // Input handlers answer 0 when they used the event.
    virtual int OnWYNChar(UINT key, UINT repeat, UINT flags);

    // Where text being composed by an input method shows: the screen rectangle of the
    // window's focused control and the height of its font. False when nothing in the window
    // takes typed text, so the input method's events are passed on.
    virtual bool GetInlineInputArea(WYNRect* screenRect, int* fontHeight);
    // The inline input window took the focus for a moment; the control gets it back.
    virtual void RestoreInlineInputFocus() {}

    // Set while the window is being closed; a closing window gets no kill-focus call.
    int m_bClosing = 0;

protected:
    friend class WYNApplication;  // makes the inline input window

    WYNWnd* m_pParent = nullptr;
    WYNString m_sTitle;
    int m_nID = -1;
    int m_bVisible = 0;
    WYNRect m_rectUpdate;
    int m_bUpdateRectKnown = 0;
    WindowRef m_hWnd = nullptr;
    int m_bNeedsUpdate = 0;
};
