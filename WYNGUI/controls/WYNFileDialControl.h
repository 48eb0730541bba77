// A control a file dialog places in its custom area: a description the dialog lays out
// against the area and turns into a platform control once the dialog window exists.
#pragma once

#include "Navigation.h"
#include "WYNRect.h"
#include "WYNString.h"

class WYNFileDialControl {
public:
    enum BordAdjust { eNone = 0, eLeft = 1, eTop = 2, eRight = 3, eBottom = 4 };

    // rect is in dialog units, doubled into the custom area's pixels.
    WYNFileDialControl(int id, const WYNRect& rect, const WYNString& title, BordAdjust first = eNone,
                       int firstOffset = 0, BordAdjust second = eNone, int secondOffset = 0);
    virtual ~WYNFileDialControl() = default;

    virtual void DynamicInit() {}
    // Creates the platform control at m_rect in the dialog's window and adds it to the dialog.
    virtual ControlRef MakeControl(NavCBRec* rec);

    void SetTitle(const WYNString& title);
    // The control's text with "\r\n" line ends, at most maximum - 1 units.
    void GetTitle(WYNString& out, int maximum);
    void GetTitle(WCHAR* buffer, int maximum);
    void GetRect(WYNRect& out) const;
    void PostRedraw() { m_bRedrawPending = 1; }

    static WYNString serarien;

    WYNRect m_rect;
    WYNString m_title;
    int m_nID;
    BordAdjust m_firstRule, m_secondRule;
    int m_firstOffset, m_secondOffset;
    int m_nClickClass = 0;
    int m_bRedrawPending = 0;
    ControlRef m_control = nullptr;

protected:
    // Adds a control made in rec's window to the dialog; the control, or null.
    ControlRef Adopt(NavCBRec* rec, OSStatus made, ControlRef control);
    Rect PlatformRect() const;
};

// A UTF-16 text as a CFString the caller releases.
CFStringRef WYNCreateCFString(const WCHAR* text);
WYNString WYNStringFromCF(CFStringRef text);
