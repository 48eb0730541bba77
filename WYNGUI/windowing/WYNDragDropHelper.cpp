/*
 * Ties a drag helper to its control, and starts a drag only when DragDetect, given the press in
 * screen coordinates, reports one.
 */
#include "WYNDragDropHelper.h"

#include "WYNClipboardFormat.h"
#include "../controls/WYNControl.h"
#include "WYNDialog.h"
#include "WYNGdi.h"

WYNDragDropHelper::WYNDragDropHelper(const WYNClipboardFormat& format)
{
    // Only the first format code is set; second stays -1 until SetAcceptableFormat.
    m_acceptable.format.cfFormat = format.GetFlavor();
}

void WYNDragDropHelper::RegisterDragDrop(WYNControl* control)
{
    m_pControl = control;
    if (WYNDialog* dialog = control ? control->GetParentDialog() : nullptr)
        dialog->RegisterDragDrop();
}

bool WYNDragDropHelper::InitiateDrag(const WYNPoint& point)
{
    WYNDialog* dialog = m_pControl ? m_pControl->GetParentDialog() : nullptr;
    if (!dialog)
        return false;
    WYNPoint screen = point;
    dialog->ClientToScreen(&screen);
    if (!DragDetect(dialog, screen))
        return false;
    StartDragging();
    return true;
}
