/*
 * The constructor hides every visible window in the application's list that is neither a frame nor
 * a child, and remembers each one. The destructor shows again only those still in that list, so
 * windows destroyed in between are never touched.
 */
#include "WYNHidePalettes.h"

#include "WYNApplication.h"
#include "WYNWnd.h"

#include <algorithm>

WYNHidePalettes::WYNHidePalettes(WYNWnd*)
{
    if (!pWYNApplication)
        return;
    for (WYNWnd* window : std::vector<WYNWnd*>(pWYNApplication->m_aWindows)) {
        if (window->IsFrameWnd() || window->IsChildWindow() || !window->IsWindowVisible())
            continue;
        window->ShowWindow(0);
        m_aHidden.push_back(window);
    }
}

WYNHidePalettes::~WYNHidePalettes()
{
    if (!pWYNApplication)
        return;
    const auto& live = pWYNApplication->m_aWindows;
    for (WYNWnd* window : m_aHidden)
        if (std::find(live.begin(), live.end(), window) != live.end())
            window->ShowWindow(5);
}
