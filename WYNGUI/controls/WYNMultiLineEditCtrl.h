// The text area: an edit whose text wraps at words into lines of the box's width, shown
// from a top line, with a vertical scroll bar of its own (no control of the dialog) that
// shows when the lines do not fit.
//
// Flag 0x400: Return inserts a line feed; without it only Shift+Return does and Return
// goes to the dialog.
#pragma once

#include "WYNEditCtrl.h"
#include "WYNVScrollBarCtrl.h"

#include <memory>
#include <vector>

class WYNMultiLineEditCtrl : public WYNEditCtrl {
public:
    enum : int { kReturnInserts = 0x400 };

    // The bar: its position is the top line; it carries the edit's identifier.
    class TListBoxVScroll : public WYNVScrollBarCtrl {
    public:
        TListBoxVScroll(WYNMultiLineEditCtrl* edit, const WYNRect& rect);
        int SetPosition(float value, bool clamp) override;
        int OnMouseMove(UINT flags, const WYNPoint& p) override;
        bool IsPointerInside() const { return m_bPointerInside != 0; }

    private:
        int m_bPointerInside = 0;
        WYNMultiLineEditCtrl* m_pEdit;
    };

    WYNMultiLineEditCtrl(WYNDialog* dialog, int id, const WYNRect& rect, int fontId, int style);
    WYNMultiLineEditCtrl(WYNDialog* dialog, const ControlRecord& record);
    explicit WYNMultiLineEditCtrl(WYNControl* templateControl);
    ~WYNMultiLineEditCtrl() override;

    WYNRedrawState ShouldRedraw() const override;
    void MarkForRedraw() override;
    void SetControlPos(int x, int y, int width, int height, int flags) override;
    int OnLButtonDown(UINT flags, const WYNPoint& p) override;
    int OnLButtonUp(UINT flags, const WYNPoint& p) override;
    int OnLButtonDblClk(UINT flags, const WYNPoint& p) override;
    int OnMouseMove(UINT flags, const WYNPoint& p) override;
    int OnMouseWheel(UINT flags, short delta, const WYNPoint& p) override;
    int OnKeyDown(UINT key, UINT repeat, UINT flags) override;
    void OnTimer() override;
    void DoPaintControl(WYNTrueColorDC* dc, WYNRect inner) override;
    WYNPoint GetCursorPosition(WYNRect textRect) override;
    int FindFirstMatchingLetter(WYNPoint p) override;
    virtual void ResizeControl() {}

    void CalcRcToWrite(int rectangleOnly);
    void GetVScrollRect(WYNRect* rect) const;
    int GetNbDisplayedLines() const;
    int GetNbLines(int limit);
    int GetFirstPositionInLine(int n);
    void SetTopLineIndex(int line) { m_nTopLine = line; }
    int GetTopLineIndex() const { return m_nTopLine; }
    const WYNRect& GetTextRect() const { return m_rcText; }
    TListBoxVScroll* GetScrollBar() const { return m_pScrollBar.get(); }

protected:
    WYNString CleanPastedText(const WYNString& text) const override;

private:
    void Init();
    int LineHeight() const;
    // The start of every line at the current text rectangle.
    std::vector<int> Lines() const;
    bool BarEvent(const WYNPoint& p) const;
    // Moves the view a line at a time until the caret's line shows.
    void FollowCaret();
    void DrawLine(WYNTrueColorDC* dc, WYNRect line, int s, int e, bool selection);

    std::unique_ptr<TListBoxVScroll> m_pScrollBar;
    WYNRect m_rcText;
    int m_nTopLine = 0;
    // A press went to the bar: its repeat ticks, which arrive under this edit's
    // identifier, belong to it until the release.
    int m_bBarPressed = 0;
};
