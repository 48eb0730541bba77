// The application's main window: a document window holding at most one child window that
// fills it. Messages sent to it go to that child first, then to the application. Closing it
// quits the application when the application allows; collapsing it hides the other
// top-level windows until it is expanded again.
#pragma once

#include "WYNHidePalettes.h"
#include "WYNSize.h"
#include "WYNWnd.h"

#include <memory>

class WYNFrameWnd : public WYNWnd {
public:
    // The frame's rectangle when none is given.
    static WYNRect rectDefault;

    explicit WYNFrameWnd(const WYNSize& initialSize);
    ~WYNFrameWnd() override;

    // A document window with the close, zoom and collapse boxes, resizable; its top stays
    // below the menu bar. A null title gives "MainFrame". True when the window exists.
    virtual bool Create(const char* title, int style, const WYNRect& rect);
    void SetChild(WYNWnd* child) { m_pChild = child; }
    WYNWnd* GetChild() const { return m_pChild; }

    // The child, then the frame's own map, then the application.
    int ProcessWYNMessage(int message, int id, void* param, bool execute) override;
    // The application's answer.
    int CanClose() override;
    void Invalidate(bool erase) override;
    int ShowWindow(int command) override;
    void Resized(const WYNRect* previous) override;
    bool IsFrameWnd() const override { return true; }
    // Painting is the subclass's: these do nothing here.
    virtual void FillFrame() {}
    virtual void ShowOwnedWindows(int) {}
    // The application became active or inactive.
    virtual void OnWYNActivate(bool active);
    // Moves the child window over the client area.
    void PlaceElements();
    void GetChildRect(WYNRect* out) const;

    // The frame's own window events: shown (24), bounds changed (27), collapse (66),
    // expanded (70), close (72), minimum size (81). Always noErr.
    OSStatus FrameMessage(EventHandlerCallRef call, EventRef event, WYNFrameWnd* frame);

protected:
    WYNWnd* m_pChild = nullptr;
    WYNSize m_sizeInitial;
    int m_nReserved = 0;
    std::unique_ptr<WYNHidePalettes> m_pHidden;
};
