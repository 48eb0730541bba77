/*
 * Replaces the cursor with the helper's own while the pointer is over an enabled control, keeps
 * the one it replaced, and restores it on leave; SetControlCursor applies a new cursor at once if
 * the pointer is already inside.
 */
#include "WYNCursorHelper.h"

#include "WYNControl.h"
#include "WYNCursor.h"

void WYNCursorHelper::OnMouseEnter(WYNPoint)
{
    if (!m_pControl || !m_pControl->IsEnabled())
        return;
    m_nPreviousCursor = WYNSetCursor(m_nCursor);
    m_bCursorShown = 1;
}

void WYNCursorHelper::OnMouseLeave(WYNPoint)
{
    if (!m_bCursorShown)
        return;
    m_bCursorShown = 0;
    WYNSetCursor(m_nPreviousCursor);
}

void WYNCursorHelper::SetControlCursor(int id)
{
    m_nCursor = id;
    if (m_bHovering && m_pControl && m_pControl->IsEnabled()) {
        const int previous = WYNSetCursor(id);
        // Only the first swap records the cursor it replaced, so a later change never stores the
        // helper's own cursor as the one to restore.
        if (!m_bCursorShown)
            m_nPreviousCursor = previous;
        m_bCursorShown = 1;
    }
}
