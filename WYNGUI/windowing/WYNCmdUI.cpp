#include "WYNCmdUI.h"

#include "WYNMessageMapHelper.h"

bool WYNCmdUI::DoUpdate(WYNMessageMapHelper* target, bool disableIfNoHandler)
{
    if (target->ProcessWYNMessage(eMsgUpdateCmdUI, m_nID, this, true))
        return true;
    // Unanswered: the command stays as it is unless nothing at all would run it.
    if (disableIfNoHandler && !FindCommandHandler(target)) {
        Enable(false);
        return false;
    }
    return true;
}

bool WYNCmdUI::FindCommandHandler(WYNMessageMapHelper* target)
{
    for (int message = eMsgCommand; message <= eMsgAutoRepeat; ++message)
        if (target->ProcessWYNMessage(message, m_nID, nullptr, false))
            return true;
    return false;
}
