// Drags over a dialog go to the control under them that takes their flavour.
#include "../controls/WYNControl.h"
#include "WYNDialog.h"
#include "WYNDragDropHelper.h"

#include <algorithm>
#include <utility>

namespace {

WYNPoint ClientPoint(const WYNDialog& dialog, Point where)
{
    WYNPoint p(where.h, where.v);
    dialog.ScreenToClient(&p);
    return p;
}

}  // namespace

int WYNDialog::DragEnter(Point where, UINT flavour)
{
    const WYNPoint p = ClientPoint(*this, where);
    WYNDragDropHelper* previous = m_pDropTarget;
    m_pDropTarget = nullptr;
    for (auto it = m_aControls.rbegin(); it != m_aControls.rend(); ++it) {
        WYNControl* control = *it;
        if (!control || !control->IsPointInControl(p) || !control->IsEnabled())
            continue;
        WYNDragDropHelper* helper = dynamic_cast<WYNDragDropHelper*>(control);
        if (helper && helper->GetAcceptableFormat().Names(flavour)) {
            m_pDropTarget = helper;
            break;
        }
    }
    if (!m_pDropTarget) {
        if (previous) previous->OnDragLeave(p, flavour);
        return 0;
    }
    if (previous && previous != m_pDropTarget) previous->OnDragLeave(p, flavour);
    return previous == m_pDropTarget ? m_pDropTarget->OnDragOver(p, flavour) : m_pDropTarget->OnDragEnter(p, flavour);
}

// Leaving the window leaves its drop target too; a drag coming back finds it anew.
void WYNDialog::DragLeave(Point where, UINT flavour)
{
    if (WYNDragDropHelper* target = std::exchange(m_pDropTarget, nullptr))
        target->OnDragLeave(ClientPoint(*this, where), flavour);
}

int WYNDialog::Drop(void* data, Point where, UINT flavour)
{
    // The target may have gone with its control since the drag last moved.
    const bool present = std::any_of(m_aControls.begin(), m_aControls.end(), [this](WYNControl* c) {
        return c && dynamic_cast<WYNDragDropHelper*>(c) == m_pDropTarget;
    });
    if (!m_pDropTarget || !present || !m_pDropTarget->GetAcceptableFormat().Names(flavour))
        return 0;
    m_pDropTarget->OnDrop(ClientPoint(*this, where), flavour);
    return m_pDropTarget->GetFromDragSource(data, int(flavour));
}
