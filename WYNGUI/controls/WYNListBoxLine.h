// One line of a list box: its text, an optional check box with its tick, and its height.
// The list owns its lines, draws each into an off-screen surface of its own and hands it
// the input that falls on it; derived lines draw and measure themselves differently.
#pragma once

#include "CLR.h"
#include "WYNPoint.h"
#include "WYNRect.h"
#include "WYNString.h"
#include "WYNTypes.h"

class WYNListBoxCtrl;
class WYNTrueColorDC;

class WYNListBoxLine {
public:
    WYNListBoxLine(WYNListBoxCtrl* list, const WCHAR* text, bool showCheckBox);
    WYNListBoxLine(WYNListBoxCtrl* list, bool showCheckBox);
    virtual ~WYNListBoxLine() = default;

    virtual void DrawItem(WYNTrueColorDC* dc, const CLR& text, const CLR& background, const WYNRect* rect);
    virtual int GetItemWidth() const;
    virtual const WYNListBoxCtrl* GetList() const { return m_pList; }
    virtual WYNListBoxCtrl* GetList() { return m_pList; }
    virtual int OnLButtonDown(UINT flags, const WYNPoint& p);
    virtual int OnLButtonUp(UINT flags, const WYNPoint& p);
    virtual int OnLButtonDblClk(UINT, const WYNPoint&) { return 1; }
    virtual int OnRButtonDown(UINT, const WYNPoint&) { return 1; }
    virtual int OnRButtonUp(UINT, const WYNPoint&) { return 1; }
    virtual int OnMouseMove(UINT flags, const WYNPoint& p);
    virtual int OnMouseWheel(UINT, short, const WYNPoint&) { return 1; }
    virtual int OnSysKeyDown(UINT, UINT, UINT) { return 1; }
    virtual int OnKeyDown(UINT, UINT, UINT) { return 1; }
    virtual int OnKeyUp(UINT, UINT, UINT) { return 1; }
    virtual int OnChar(UINT, UINT, UINT) { return 1; }
    virtual void OnCheckBoxSelected();

    void Init();
    void ShowCheckBox(bool show);
    void SetHeight(int height);
    int Height() const { return m_nHeight; }
    WYNPoint Origin() const;
    bool IsSelected() const;
    WYNRect Rect() const;
    bool operator==(const WYNListBoxLine& other) const { return m_sText == other.m_sText; }
    WYNListBoxLine& operator=(const WYNListBoxLine& other)
    {
        m_sText = other.m_sText;
        return *this;
    }
    void GetCheckBoxRect(WYNRect* rect) const;
    void CheckLine(bool check);

    WYNString m_sText;
    WYNListBoxCtrl* m_pList = nullptr;
    int m_bShowCheckBox = 0;
    int m_bCheckState = 0;
    int m_bOverCheckBox = 0;
    int m_bPressedOnCheckBox = 0;
    int m_nHeight = 0;
    int m_bInList = 0;  // set by the list while the line is in its array

protected:
    // Whether a point of the dialog lies over the box (only x counts: the list forwards
    // events to the line under the pointer).
    bool IsOnCheckBox(const WYNPoint& p) const;
    int IndexInList() const;
    // Draws the check box for a line whose text is drawn in `text`; returns the box's
    // right edge.
    int PaintCheckBox(WYNTrueColorDC* dc, const CLR& text);
};
