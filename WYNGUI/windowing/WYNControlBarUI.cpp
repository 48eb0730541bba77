/*
 * Passes a command's enable state on to the control it stands for.
 */
#include "WYNControlBarUI.h"

#include "../controls/WYNControl.h"

void WYNControlBarUI::Enable(bool enable)
{
    // A null control is skipped, and IsEnabled's int result is turned into a bool before it is
    // compared.
    if (m_pControl && (m_pControl->IsEnabled() != 0) != enable)
        m_pControl->Enable(enable);
}
