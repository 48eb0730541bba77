// The application's main window: a document window holding at most one child window that
// fills it. Messages sent to it go to that child first, then to the application. Closing it
// quits the application when the application allows; collapsing it hides the other
// top-level windows until it is expanded again.
#pragma once

#include "WYNHidePalettes.h"
#include "WYNSize.h"
#include "WYNWnd.h"

#include <functional>
#include <memory>
#include <vector>

class WYNControlBar;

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
    // Docks the shown bars in list order around the client area and moves the child window
    // over what they leave.
    void PlaceElements();
    // What the docked bars leave of the client area, moving nothing.
    void GetChildRect(WYNRect* out) const;

    // ---- Control bars (owned, in layout order) ----
    // Creates the bar's window as a child and answers the bar's id.
    int AddControlBar(WYNControlBar* bar);
    // Creates it floating.
    void AddPopupControlBar(WYNControlBar* bar);
    // Takes the bar out of the list without deleting it.
    void RemoveControlBar(WYNControlBar* bar);
    WYNControlBar* GetControlBarFromRank(int index) const;
    WYNControlBar* GetControlBarFromID(int id) const;
    int GetControlBarCount() const { return int(m_aControlBars.size()); }
    // The status bar's hint for the menu item under the pointer: a recent file's path
    // after its list's text, a command's own string, none over a pop-up item.
    void OnWYNMenuSelect(UINT item, UINT flags) override;
    // A bar dropped at the screen point goes next to the docked bar of the placement under
    // it (from rank 2 on): before it when that one came first, else after it. True when
    // the bar moved in the list.
    bool FindMeAPlace(WYNControlBar* bar, const WYNPoint& point, int placement);
    // A bar let go at the screen point, grabbed at grab from its corner: over a docked bar
    // it docks at that bar's side next to it, within kDockBand of a side of the client
    // area it docks at that side, elsewhere it floats there.
    void DropControlBar(WYNControlBar* bar, const WYNPoint& point, const WYNPoint& grab);
    static constexpr int kDockBand = 16;
    // Each bar asks the frame about its commands (every idle pass).
    void UpdateControlBars();
    // Saves every bar as "persobar<rank>.bar" in the module folder's ControlBar folder,
    // after removing the bar files saved before. False when the folder is not there.
    bool WriteResource();

    // The frame's own window events: shown (24), bounds changed (27), collapse (66),
    // expanded (70), close (72), minimum size (81). Always noErr.
    OSStatus FrameMessage(EventHandlerCallRef call, EventRef event, WYNFrameWnd* frame);

protected:
    // The area left once the shown bars (the docked ones only, or all) are cut off; each
    // bar's place goes to place when given.
    WYNRect LayOutBars(bool dockedOnly, const std::function<void(WYNControlBar*, const WYNRect&)>& place) const;

    std::vector<WYNControlBar*> m_aControlBars;
    WYNWnd* m_pChild = nullptr;
    WYNSize m_sizeInitial;
    int m_nReserved = 0;
    std::unique_ptr<WYNHidePalettes> m_pHidden;
};
