// A bar of controls docked at one side of the frame window, or floating as a pop-up. Its
// controls send their commands to the frame; hovering one shows its hint in the status
// bar. The frame owns its bars, lays them out and saves them into bar files.
#pragma once

#include "WYNDialog.h"

#include <cstdio>

class WYNFrameWnd;

enum EControlBarPlacement { eBarTop = 0, eBarBottom = 1, eBarLeft = 2, eBarRight = 3 };

class WYNControlBar : public WYNDialog {
public:
    // The style a floating bar's window is made with.
    static constexpr unsigned kPopupStyle = 0x80000004u;

    WYNControlBar(WYNFrameWnd* frame, int resourceId, int placement, const WCHAR* ownFile = nullptr);
    ~WYNControlBar() override;

    // Moves the bar, keeping its size.
    virtual void SetPos(int x, int y);
    virtual int IsHorizontal() const { return m_bHorizontal; }
    virtual void NotLButtonUp() { m_bBarDragging = 0; }
    virtual void PutToHorizontal();
    virtual void PutToVertical();
    // Wraps the controls into rows at the width, which is taken only when it is enough to
    // move a run up a row (a positive width) or down one (a negative width); otherwise the
    // rows keep the bar's width. SquarizeV is the same with columns and the height.
    virtual void Squarize(int width);
    virtual void SquarizeV(int height);
    // Paints the whole bar and every control anew.
    virtual void Draw();
    // 0 a plain bar, 2 a status bar.
    virtual int GetFormat() const { return 0; }
    // The records of the bar's controls, as the bar file lists them.
    virtual void WriteControlBar(FILE* file);
    // Where the bar goes inside the area left by the bars before it; empty when it is not
    // shown or has no side.
    virtual WYNRect GetDesiredRect(const WYNRect& area) const;

    // Asks the target about every command control's command; with the flag, a command
    // nobody handles disables its control.
    virtual void OnWYNUpdateCmdUI(WYNMessageMapHelper* target, bool disableIfUnhandled);

    // The style is kept as the bar's style word: negative for a floating bar.
    int Create(int style, int unused) override;
    void SetupWindow() override;
    // A control without a tooltip of its own shows the label of the frame menu's item
    // with its command.
    int GetTooltipFromPoint(WYNPoint p, int* index, WCHAR* text, int size) const override;
    // The label of the frame menu's item with the command; false when there is none.
    bool GetMenuTooltip(int command, WCHAR* buffer, int size) const;
    // One gradient runs under all the bars of the frame, so docked bars continue it.
    void DoEraseBackground(WYNTrueColorDC* dc, const WYNRect* rect) override;
    int OnWYNHover(int id, bool entered) override;
    int OnWYNCommand(int message, int id, void* param) override;
    int OnWYNLButtonDown(UINT flags, WYNPoint point) override;
    // Ends a drag of the bar: the frame docks it or lets it float where it was let go.
    int OnWYNLButtonUp(UINT flags, WYNPoint point) override;
    // Return and Escape never end a bar.
    void OnOK() override {}
    void OnCancel() override {}

    // Shows or hides the bar in the frame, laying the frame out again on a change.
    void DisplayBar(bool show);
    bool IsDisplayed() const { return m_bDisplayed != 0; }
    int GetPlacement() const { return m_nPlacement; }
    bool HasSide() const { return m_nPlacement >= eBarTop && m_nPlacement <= eBarRight; }
    // A floating bar; the frame's child area leaves room only for docked ones.
    bool IsPopup() const { return m_nStyleWord < 0; }
    int GetBarID() const { return m_nBarID; }
    void SetClickCommand(int command) { m_nClickCommand = command; }
    bool IsBarDragging() const { return m_bBarDragging != 0; }
    // A floating bar's window with its top-left corner at the screen point.
    void Float(const WYNPoint& topLeft);
    // Docks the bar at a side, laid out along it; the frame places it next.
    void Dock(int placement);
    // The whole bar file: header, the bar as a dialog record, its controls. False when a
    // write failed.
    bool WriteBarFile(FILE* file);

protected:
    // Whether the bar file lists the control.
    virtual bool IsSavedControl(const WYNControl*) const { return true; }
    std::vector<WYNControl*> SavedControls() const;
    // A press that began a drag of the bar's window makes it a drag of the bar.
    void NoteDragStart(const WYNPoint& point);
    void Rehost(bool popup, const WYNRect& rect);
    void Wrap(bool rows, int request);

    int m_bBarDragging = 0;
    int m_nBarID;
    int m_nClickCommand = -1;
    WYNString m_sName;
    int m_bDisplayed = 1;
    int m_nPlacement;
    int m_bHorizontal;
    // Where the bar was grabbed, from its window's corner.
    WYNPoint m_ptGrab;

private:
    static int nextBarID;
};
