// Mouse enter and leave for a windowless control: while the pointer is over the control
// it holds its dialog's mouse capture, so it also sees the move that takes the pointer
// away.
#pragma once

#include "WYNPoint.h"
#include "WYNTypes.h"

class WYNControl;

class WYNMouseHoverHelper {
public:
    virtual ~WYNMouseHoverHelper() = default;

    virtual void OnMouseEnter(WYNPoint) {}
    virtual void OnMouseLeave(WYNPoint) {}
    // Every move the dialog gives the control goes here; always consumed (0).
    virtual int OnHelperMouseMove(WYNControl* control, UINT flags, WYNPoint p);

    bool IsHovering() const { return m_bHovering != 0; }

protected:
    int m_bHovering = 0;
    WYNControl* m_pControl = nullptr;
};
