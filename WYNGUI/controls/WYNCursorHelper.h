// A hover helper that shows its own cursor while the pointer is over an enabled control
// and gives the previous one back when the pointer leaves.
#pragma once

#include "WYNMouseHoverHelper.h"

// Shares its hover helper (virtual) with a button it is mixed into.
class WYNCursorHelper : public virtual WYNMouseHoverHelper {
public:
    explicit WYNCursorHelper(int cursor) : m_nCursor(cursor), m_nPreviousCursor(cursor) {}

    void OnMouseEnter(WYNPoint p) override;
    // Gives the cursor back whenever this helper set it, also when the control was
    // disabled meanwhile: otherwise its cursor would stay over the whole screen.
    void OnMouseLeave(WYNPoint p) override;
    void SetControlCursor(int id);
    int GetControlCursor() const { return m_nCursor; }

protected:
    int m_nCursor;
    int m_nPreviousCursor;
    int m_bCursorShown = 0;
};
