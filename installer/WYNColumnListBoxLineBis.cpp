#include "WYNColumnListBoxLineBis.h"

#include "WYNDialogCustomSetup.h"

int WYNColumnListBoxLineBis::OnLButtonDown(UINT flags, const WYNPoint& p)
{
    const int ticked = m_bCheckState;
    // The line's own handler inverts the tick when the click hits the box, and only then.
    const int answer = WYNColumnListBoxLine::OnLButtonDown(flags, p);
    if (m_bCheckState != ticked && m_pList)
        if (auto* page = dynamic_cast<WYNDialogCustomSetup*>(m_pList->GetParentDialog()))
            page->GroupTicked(*this);
    return answer;
}
