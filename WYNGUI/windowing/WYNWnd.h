// The framework's window: a Win32-like object over one Carbon window. A window is top-level
// (its own Carbon window shows) or a child (created with the child style: it has a Carbon
// window too, but shows, paints and is invalidated through its top-level window, the
// nearest ancestor that is not a child).
//
// Input handlers (OnWYN...) answer 0 when they used the event and non-zero to let the caller
// go on. Keys arrive as the framework's key codes, mouse points in client coordinates with
// the flags 1 left, 2 right, 4 Shift, 8 Command (acting as Control), 0x20 Option.
#pragma once

#include "CarbonEvents.h"
#include "WYNMessageMapHelper.h"
#include "WYNPoint.h"
#include "WYNRect.h"
#include "WYNSize.h"
#include "WYNString.h"
#include "WYNTypes.h"
#include "Windows.h"

#include <atomic>
#include <vector>

class WYNDialog;
class WYNMenu;
class WYNTrueColorDC;

struct WINDOWPLACEMENT {
    int32_t length;
    int32_t flags;
    int32_t showCmd;
    int32_t ptMinPosition[2];
    int32_t ptMaxPosition[2];
    int32_t rcNormalPosition[4];
};

class WYNWnd : public WYNMessageMapHelper {
public:
    // Stored ids of window timers lie above the control timers' ids.
    static constexpr int kWindowTimerBase = 60000;
    // Style bits of Create.
    static constexpr int kStyleChild = 0x40000000;
    static constexpr int kStyleVisible = 0x10000000;
    static constexpr int kStyleGrouped = int(0x80000000u);
    static constexpr int kStyleNoShadow = 0x1;
    // Flags of SetWindowPos.
    enum : int { kNoSize = 0x1, kNoMove = 0x2, kNoZOrder = 0x4, kNoActivate = 0x10, kShow = 0x40, kHide = 0x80 };
    // Insert-after markers of SetWindowPos; only wndTop and wndTopMost bring to front.
    static const WYNWnd* const wndTop;
    static const WYNWnd* const wndBottom;
    static const WYNWnd* const wndTopMost;
    static const WYNWnd* const wndNoTopMost;
    // The window most recently activated.
    static WYNWnd* spActiveWindow_;

    // Builds the object only: it joins the application's window list and the live-window
    // set; the Carbon window comes with Create.
    WYNWnd(WYNWnd* parent, int id);
    ~WYNWnd() override;
    WYNWnd(const WYNWnd&) = delete;
    WYNWnd& operator=(const WYNWnd&) = delete;

    WindowRef GetHWND() const { return m_hWnd; }
    WYNWnd* GetParent() const { return m_pParent; }
    int GetID() const { return m_nID; }
    bool IsChildWindow() const { return m_bIsChild != 0; }
    // The window itself, or for a child its nearest ancestor that is not a child.
    WYNWnd* GetTopLevel();
    const std::vector<WYNWnd*>& Children() const { return m_aChildren; }
    const std::vector<WYNWnd*>& OwnedWindows() const { return m_aOwned; }
    // A window that is raised with this one (a modal dialog over it while it runs).
    void AddOwnedWindow(WYNWnd* window);
    void RemoveOwnedWindow(WYNWnd* window);
    WYNWnd* GetModalOwner() const { return m_pModalOwner; }

    // ---- Creation and destruction ----
    // DoCreate, then SetupWindow when it succeeded; DoCreate's answer (non-zero: success).
    // rect is global for a top-level window, relative to the parent's window for a child.
    int Create(WYNWnd* parent, const char* title, int style, const WYNRect& rect);
    virtual int DoCreate(WYNWnd* parent, const char* title, int style, const WYNRect& rect);
    virtual void SetupWindow() {}
    // Disposes of the Carbon window and unhooks the window from the framework; capture,
    // focus and activation go back to the owner. The object survives; may run twice.
    virtual void DestroyWindow();
    // The reaction to an exception escaping the window's code.
    void TerminateWindow();
    // Leaves the notification queue and the live-window set; 1.
    virtual int OnWYNDestroyWindow();
    virtual void OnWYNClose() {}
    virtual int CanClose() { return 1; }
    virtual void RegisterChild(WYNWnd* child);
    virtual void UnregisterChild(WYNWnd* child);
    // Installs WindowMessage on the Carbon window.
    void InstallEventsHandlers();

    // ---- Message boxes parented to this window, captioned with the application name ----
    // The answer is the chosen button's (1 OK, 2 Cancel, 6 Yes, 7 No...). A string id is
    // read from the string resources; with text arguments it is their format.
    int Message(const WCHAR* text, UINT flags);
    int Message(UINT stringId, UINT flags);
    int Message(UINT stringId, const WCHAR* argument, UINT flags);
    int Message(UINT stringId, const WCHAR* first, const WCHAR* second, UINT flags);

    // ---- Notifications and timers ----
    int Notify(int message, int id, void* param) { return ProcessWYNMessage(message, id, param, true); }
    // Queued for the application's idle step; false when an equal one is pending.
    bool PostDelayedNotification(int message, int id, void* param);
    // A repeating timer of the application's event loop under id + 60000; ticks arrive at
    // OnTimer. SetTimer replaces a running timer of the same id.
    virtual bool SetTimer(int id, int milliseconds);
    virtual bool KillTimer(int id);
    virtual void OnTimer(UINT storedId) { OnWYNTimer(storedId - kWindowTimerBase); }
    // Timer 0 shows the tooltip, timer 1 ends it.
    virtual void OnWYNTimer(UINT id);

    // ---- Invalidation and update ----
    // Client coordinates; null for the whole client area. From any thread: off the main
    // thread it is handed to the main thread, which acts only if the window still lives.
    virtual void InvalidateRect(const WYNRect* rect);
    // A QuickDraw rectangle; the integer is not used.
    void InvalidateRect(const Rect* rect, int)
    {
        WYNRect r(rect->left, rect->top, rect->right, rect->bottom);
        InvalidateRect(&r);
    }
    virtual void Invalidate(bool erase);
    void InvalidateWindowAndChildren();
    virtual void ValidateRect(const WYNRect* rect);
    // The known update rectangle, else the Carbon window's update area, in client
    // coordinates; 0 and an empty rectangle when nothing needs painting. out may be null.
    virtual int GetUpdateRect(WYNRect* out, bool erase = false);
    void PrepareGetUpdateRect();
    // Updates the visible children that need it; the base paints nothing of its own.
    virtual void UpdateWindow();
    virtual void FullUpdateWindow();
    bool NeedsUpdate() const { return m_bNeedsUpdate != 0; }

    // ---- Activation and focus ----
    virtual void Activate(bool on);
    bool IsActive() const;
    virtual void Activated() {}
    virtual void SetActiveWindow();
    virtual void BringWindowToTop();
    virtual int SetFocus();
    static int SetFocus(WYNWnd* window);
    virtual WYNWnd* GetFocus() const;
    // The child dialog (depth first) whose focus control takes this window's keys; null.
    virtual WYNDialog* DoGetFocusDialog() const;
    // The same dialog as a window.
    WYNWnd* FocusDialogWnd() const;
    void RemoveFocusFromChildren();
    virtual void OnWYNKillFocus(WYNWnd* newFocus);

    // ---- Capture ----
    // Answers the holder just before this window took the capture (null after a release).
    WYNWnd* SetCapture();
    static WYNWnd* GetCapture();
    virtual bool ReleaseCapture();

    // ---- Visibility, title ----
    // Win32 show commands; answers whether the window was visible.
    virtual int ShowWindow(int command);
    virtual bool IsWindowVisible() const;
    virtual bool IsWindowMaximized() const;
    virtual bool IsWindowMinimized() const;
    int SetEmptyStyle();
    void SetWindowStyle(unsigned);
    virtual void SetWindowText(const WCHAR* text);
    const WYNString& GetWindowText() const { return m_sTitle; }

    // ---- Placement and coordinates ----
    virtual int SetWindowPos(const WYNWnd* insertAfter, int x, int y, int cx, int cy, int flags,
                             bool noPrevious = false);
    void SetWindowRect(const WYNRect& rect);
    // Raises each axis of the window to at least its minimum; 1 when the window grew.
    int SetMinWindowSize(const WYNSize& size);
    const WYNSize& GetMinWindowSize() const { return m_sizeMin; }
    virtual void Resized(const WYNRect*) {}
    virtual void OnWYNSize(UINT, int, int) { Resized(nullptr); }
    virtual void OnWYNSizing(UINT, const Rect* proposed);
    virtual void GetClientRect(WYNRect* out) const;
    virtual void GetWindowRect(WYNRect* out) const { *out = m_rectWindow; }
    virtual void ClientToScreen(WYNPoint* point) const;
    virtual void ClientToScreen(WYNRect* rect) const;
    virtual void ScreenToClient(WYNPoint* point) const;
    virtual void ScreenToClient(WYNRect* rect) const;
    // The framework window under a screen point, front to back; null for none.
    virtual WYNWnd* WindowFromPoint(const WYNPoint& screen) const;
    virtual int GetWindowPlacement(WINDOWPLACEMENT* placement) const;
    WYNWnd* GetParentFrame() const;
    WYNWnd* GetTopLevelFrame() const;
    virtual bool IsFrameWnd() const { return false; }

    // ---- Tooltips ----
    virtual void DisplayTooltip(const WCHAR* text);
    virtual void CloseTooltip();
    virtual void PreventFastTooltipPopup();
    const WYNPoint& TooltipPoint() const { return m_ptTooltip; }

    // ---- Menu and keys ----
    // The window owns the menu given; it becomes the menu bar (WYNWnd_Menu.cpp).
    int SetMenu(WYNMenu* menu);
    int SetMenu(int menuID);
    WYNMenu* GetMenu() const { return m_pMenu; }
    // The window's menu as a context menu at a screen point.
    virtual void DisplayPopupMenu(const WYNPoint& point);
    // A highlighted menu item shows its hint (the string numbered like its command).
    virtual void OnWYNMenuSelect(UINT item, UINT flags);
    // F1 opens the help page of the window id; other keys go up to the application's
    // accelerators. Non-zero when the key was used.
    virtual int ProcessAccelerators(UINT key, UINT repeat, UINT flags);

    // ---- Input ----
    static OSStatus WindowMessage(EventHandlerCallRef call, EventRef event, void* window);
    virtual int OnWYNLButtonDown(UINT flags, WYNPoint point);
    virtual int OnWYNLButtonUp(UINT flags, WYNPoint point);
    virtual int OnWYNLButtonDblClk(UINT, WYNPoint) { return 1; }
    virtual int OnWYNRButtonDown(UINT flags, WYNPoint point);
    virtual int OnWYNRButtonUp(UINT flags, WYNPoint point);
    virtual int OnWYNMouseMove(UINT flags, WYNPoint point);
    virtual int OnWYNSetCursor() { return 0; }
    virtual int OnWYNMouseWheel(UINT flags, short delta, WYNPoint point);
    virtual int OnWYNKeyDown(UINT key, UINT repeat, UINT flags);
    virtual int OnWYNKeyUp(UINT key, UINT repeat, UINT flags);
    virtual int OnWYNChar(UINT key, UINT repeat, UINT flags);
    virtual void OnTabletCursorChange(int) {}
    // This class's own handlers, from a screen point.
    int TransmitLButtonDownMessage(UINT flags, WYNPoint screen);
    int TransmitLButtonUpMessage(UINT flags, WYNPoint screen);
    int TransmitRButtonDownMessage(UINT flags, WYNPoint screen);
    int TransmitRButtonUpMessage(UINT flags, WYNPoint screen);
    int TransmitMouseMoveMessage(UINT flags, WYNPoint screen);
    int TransmitLButtonDblClkMessage(UINT flags, WYNPoint screen);

    // Where text being composed by an input method shows: the screen rectangle of the
    // window's focused control and the height of its font. False when nothing in the window
    // takes typed text, so the input method's events are passed on.
    virtual bool GetInlineInputArea(WYNRect* screenRect, int* fontHeight);
    // The inline input window took the focus for a moment; the control gets it back.
    virtual void RestoreInlineInputFocus() {}

    // ---- What a dialog tells the window machinery ----
    // A dialog overrides these; while one runs modally, the application's m_pModalWnd is its
    // window (set with m_pModalDialog).
    // The dialog behind this window; null for other windows.
    virtual WYNDialog* AsDialog() { return nullptr; }
    // A dialog with a control holding the keyboard focus.
    virtual bool HasFocusControl() const { return false; }
    // Takes the focus away from the dialog's focus control.
    virtual void RemoveFocusControl() {}
    // The whole window was invalidated with its children; a dialog repaints that area.
    virtual void SetPendingRepaint(const WYNRect&) {}

    // ---- Drag and drop ----
    // The window takes drops; the Drag Manager's handlers go on its top-level window once.
    void RegisterDragDrop();
    bool IsDropTarget() const { return m_bDropTarget != 0; }
    // What the Drag Manager's handlers call on the window under the drag, a drop target:
    // the global point and the flavour of the drag's first item. A dialog sends them on
    // to its controls.
    virtual int DragEnter(Point where, UINT flavour) { return OnDragEnter(WYNPoint(where.h, where.v), flavour); }
    virtual int DragOver(Point where, UINT flavour) { return OnDragOver(WYNPoint(where.h, where.v), flavour); }
    virtual void DragLeave(Point where, UINT flavour) { OnDragLeave(WYNPoint(where.h, where.v), flavour); }
    // Non-zero accepts the drop.
    virtual int Drop(void* data, Point, UINT) { return GetFromDragSource(data, 0); }
    virtual int OnDragEnter(WYNPoint, UINT) { return 0; }
    // Over the window as on entering it.
    virtual int OnDragOver(WYNPoint p, UINT flavour)
    {
        DragEnter(Point{SInt16(p.y), SInt16(p.x)}, flavour);
        return 1;
    }
    virtual void OnDragLeave(WYNPoint, UINT) {}
    virtual void OnDrop(WYNPoint, UINT) {}
    virtual int GetFromDragSource(void*, int) { return 0; }
    virtual int GetAcceptableFormat() { return 0; }
    // Drags data of the flavour from this window until the release (cursor: a cursor
    // resource, 0 leaves it). The data stays the caller's. Answers the Drag Manager's result.
    OSErr DragThisHandleThenFree(void* data, UINT flavour, WYNTrueColorDC* image, int cursor);
    static bool IsDragInProgress() { return bDragInProgress != 0; }
    static std::atomic<int> bDragInProgress;
    static std::atomic<int> bDragIsStarted;

    // Set while the window is being closed; a closing window gets no kill-focus call.
    int m_bClosing = 0;

protected:
    friend class WYNApplication;  // makes the inline input window
    friend class WYNFrameWnd;

    // Stores the rectangle as the update rectangle and invalidates it in the Carbon window.
    void InvalidateOwn(const WYNRect& rect);
    // Steps of DestroyWindow.
    void RemoveTimers();
    void HandCaptureAndFocusBack(WYNWnd* parentOfTop);
    void ForgetDeletedRelative();
    // Takes the Drag Manager's handlers off the Carbon window.
    void RemoveDragHandlers();
    OSStatus DispatchMouse(EventHandlerCallRef call, EventRef event);
    OSStatus DispatchKeyboard(EventRef event);
    OSStatus DispatchWindowEvent(EventHandlerCallRef call, EventRef event);
    OSStatus DispatchTablet(EventHandlerCallRef call, EventRef event);
    void MousePress(EventRef event, UINT flags, const WYNPoint& client, Point global);
    bool IsModalWindow() const;

    int m_bActive = 0;
    float m_fPenPressure = 1.0f;
    int m_nTabletPointer = 0;
    WYNWnd* m_pParent = nullptr;
    WYNString m_sTitle;
    int m_bDragging = 0;
    WYNPoint m_ptDragAnchor;
    WYNPoint m_ptTooltip;
    int m_bButtonDown = 0;
    int m_nResizeType = 0;
    WYNSize m_sizeMin{2, 2};
    WYNMenu* m_pMenu = nullptr;
    int m_nID = -1;
    int m_bDropTarget = 0;
    double m_dLastClickTime = 0.0;
    Point m_ptLastClick{0, 0};
    int m_bVisible = 0;
    int m_bDragHandlers = 0;
    WYNWnd* m_pTopLevel = nullptr;
    std::vector<WYNWnd*> m_aChildren;
    int m_bIsChild = 0;
    WYNRect m_rectUpdate;
    int m_bUpdateRectKnown = 0;
    WindowRef m_hWnd = nullptr;
    WYNRect m_rectWindow;
    EventRef m_pCurrentEvent = nullptr;
    int m_bNeedsUpdate = 0;
    WYNWnd* m_pModalOwner = nullptr;
    std::vector<WYNWnd*> m_aOwned;
    EventHandlerRef m_hHandler = nullptr;
    int m_bDestroyingChildren = 0;
};
