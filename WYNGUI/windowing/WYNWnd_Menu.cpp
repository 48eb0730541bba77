// A window's own menu: the menu bar while the window installs it, and its context menu.
#include "WYNWnd.h"

#include "WYNMenu.h"

int WYNWnd::SetMenu(WYNMenu* menu)
{
    if (menu != m_pMenu)
        delete m_pMenu;
    m_pMenu = menu;
    if (m_pMenu)
        m_pMenu->SetMenu(this, true);
    return 1;
}

int WYNWnd::SetMenu(int menuID) { return SetMenu(new WYNMenu(menuID, nullptr, true)); }

void WYNWnd::DisplayPopupMenu(const WYNPoint& point)
{
    if (!m_pMenu || IsFrameWnd())
        return;
    m_pMenu->TrackPopupMenu(this, Point{SInt16(point.y), SInt16(point.x)});
}
