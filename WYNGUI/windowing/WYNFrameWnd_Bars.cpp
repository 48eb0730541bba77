// The frame's control bars: the list, their docking around the child window, their files.
#include "WYNApplication.h"
#include "WYNControlBar.h"
#include "WYNFile.h"
#include "WYNFindFile.h"
#include "WYNFrameWnd.h"
#include "WYNMRUFiles.h"
#include "WYNStatusBar.h"
#include "WYNStdio.h"

#include <algorithm>
#include <string>

// The bar is appended before its window is created, so it takes the last rank and also takes the
// frame's ownership.
int WYNFrameWnd::AddControlBar(WYNControlBar* bar)
{
    m_aControlBars.push_back(bar);
    bar->Create(kStyleChild, 0);
    return bar->GetBarID();
}

void WYNFrameWnd::AddPopupControlBar(WYNControlBar* bar)
{
    m_aControlBars.push_back(bar);
    // The bar is appended last like a docked bar, but its window is created with its own style
    // value instead of kStyleChild, and no id is returned.
    bar->Create(int(0x80000004u), 0);
}

void WYNFrameWnd::RemoveControlBar(WYNControlBar* bar)
{
    // Erase-remove takes out every occurrence. The frame's destructor will no longer delete the
    // bar.
    m_aControlBars.erase(std::remove(m_aControlBars.begin(), m_aControlBars.end(), bar), m_aControlBars.end());
}

WYNControlBar* WYNFrameWnd::GetControlBarFromRank(int index) const
{
    // A negative or too-large rank gives null.
    return index >= 0 && index < int(m_aControlBars.size()) ? m_aControlBars[size_t(index)] : nullptr;
}

WYNControlBar* WYNFrameWnd::GetControlBarFromID(int id) const
{
    // Returns the first bar with a matching id, or null if none matches.
    for (WYNControlBar* bar : m_aControlBars)
        if (bar->GetBarID() == id)
            return bar;
    return nullptr;
}

bool WYNFrameWnd::FindMeAPlace(WYNControlBar* bar, const WYNPoint& point, int placement)
{
    const auto old = std::find(m_aControlBars.begin(), m_aControlBars.end(), bar);
    if (old == m_aControlBars.end())
        return false;
    const size_t from = size_t(old - m_aControlBars.begin());
    // Ranks 0 and 1 are never targets. Example with [A,B,C,D,E]: B dropped on D (i=3) gives
    // [A,C,D,E] and then [A,C,D,B,E]; E dropped on C (i=2) gives [A,B,E,C,D].
    for (size_t i = 2; i < m_aControlBars.size(); ++i) {
        WYNControlBar* other = m_aControlBars[i];
        WYNRect r;
        other->GetWindowRect(&r);
        if (other == bar || other->IsPopup() || other->GetPlacement() != placement || !r.PtInRect(point))
            continue;
        m_aControlBars.erase(m_aControlBars.begin() + long(from));
        // Before a bar that came first; after one that came later, which moved up by one.
        m_aControlBars.insert(m_aControlBars.begin() + long(i), bar);
        return true;
    }
    return false;
}

void WYNFrameWnd::DropControlBar(WYNControlBar* bar, const WYNPoint& point, const WYNPoint& grab)
{
    if (std::find(m_aControlBars.begin(), m_aControlBars.end(), bar) == m_aControlBars.end())
        return;
    // The first shown, docked bar that has a side and lies under the point decides the dock side,
    // and the dropped bar then moves next to it in the list.
    for (WYNControlBar* other : m_aControlBars) {
        WYNRect r;
        other->GetWindowRect(&r);
        if (other == bar || other->IsPopup() || !other->IsDisplayed() || !other->HasSide() || !r.PtInRect(point))
            continue;
        bar->Dock(other->GetPlacement());
        FindMeAPlace(bar, point, other->GetPlacement());
        PlaceElements();
        return;
    }
    WYNRect client;
    GetClientRect(&client);
    ClientToScreen(&client);
    int side = -1;
    if (client.PtInRect(point)) {
        // This array is indexed by the side constants eBarTop through eBarRight, so its order must
        // follow theirs. Example: with the client area from 0 to 800 and x = 5, the left distance
        // of 5 is under kDockBand. The smallest qualifying distance wins, and a tie keeps the
        // earlier side.
        const int distances[] = {point.y - client.top, client.bottom - 1 - point.y, point.x - client.left,
                                 client.right - 1 - point.x};
        for (int s = eBarTop; s <= eBarRight; ++s)
            if (distances[s] < kDockBand && (side < 0 || distances[s] < distances[side]))
                side = s;
    }
    if (side >= 0)
        bar->Dock(side);
    else
        bar->Float(WYNPoint(point.x - grab.x, point.y - grab.y));
    PlaceElements();
}

void WYNFrameWnd::UpdateControlBars()
{
    // Each bar is updated from a copy of the list.
    for (WYNControlBar* bar : std::vector<WYNControlBar*>(m_aControlBars))
        bar->OnWYNUpdateCmdUI(this, true);
}

void WYNFrameWnd::OnWYNMenuSelect(UINT item, UINT flags)
{
    constexpr UINT kPopupItem = 0x10, kSeparator = 0x800, kNoItem = 0xFFFFFFFFu;
    constexpr int kHintUnits = 500;
    WYNStatusBar* status = pWYNApplication ? pWYNApplication->GetStatusBar() : nullptr;
    // Commands of 5000 and above, an all-ones flags value, a missing status bar or menu, and
    // separators leave the hint as it was.
    if (item >= 5000 || !status || flags == kNoItem || !GetMenu() || (flags & kSeparator))
        return;
    if (flags & kPopupItem) {
        status->SetHintText(nullptr);
        return;
    }
    WYNString hint;
    const auto& lists = pWYNApplication->m_aMRUFiles;
    // Uses the first recent-file list holding the command. For example, with a first command of
    // 100, item 102 gives that list's text followed by slot 2's path.
    auto list = std::find_if(lists.begin(), lists.end(), [&](WYNMRUFiles* l) { return l->HoldsCommand(int(item)); });
    if (list != lists.end()) {
        hint = pWYNApplication->GetString(UINT((*list)->GetFirstCommandID()));
        hint += (*list)->GetMRUItemFilename(int(item) - (*list)->GetFirstCommandID());
    } else if (item != 0) {
        hint = pWYNApplication->GetString(item);
    }
    // A hint of 500 or more units is cut to 499.
    if (hint.GetLength() >= kHintUnits)
        hint = WYNString(static_cast<const WCHAR*>(hint), kHintUnits - 1);
    status->SetHintText(hint);
}

WYNRect WYNFrameWnd::LayOutBars(bool dockedOnly,
                                const std::function<void(WYNControlBar*, const WYNRect&)>& place) const
{
    // Starts from the client area. Each shown bar's desired rect is cut from the side it sits on,
    // so earlier bars take their space first. Example: in 800×600, a bar at (0,0,800,30) has its
    // bottom below area.bottom, so area.top becomes 30. Empty rects are skipped and not placed.
    WYNRect area;
    GetClientRect(&area);
    for (WYNControlBar* bar : m_aControlBars) {
        if (!bar->IsDisplayed() || (dockedOnly && bar->IsPopup()))
            continue;
        const WYNRect r = bar->GetDesiredRect(area);
        if (r.IsEmpty())
            continue;
        if (r.left > area.left)
            area.right = r.left;
        if (r.top > area.top)
            area.bottom = r.top;
        if (r.right < area.right)
            area.left = r.right;
        if (r.bottom < area.bottom)
            area.top = r.bottom;
        if (place)
            place(bar, r);
    }
    return area;
}

bool WYNFrameWnd::WriteResource()
{
    if (!pWYNApplication)
        return false;
    WYNString folder = pWYNApplication->GetModuleFolder();
    folder += u"ControlBar\\";
    // Makes sure the folder exists before the old files are searched for.
    WYNCreateDirectory(folder);
    {
        // The scope ends the search before any new files are written.
        WYNString pattern = folder;
        pattern += u"*.bar";
        WYNFindFile saved(pattern);
        WYNString name;
        int isFolder = 0;
        while (saved.GetNextFile(&name, &isFolder))
            if (!isFolder)
                WYNDeleteFile(name);
    }
    bool all = true;
    for (size_t i = 0; i < m_aControlBars.size(); ++i) {
        WYNString path = folder;
        path += u"persobar";
        // The rank is written in decimal: rank 12 gives persobar12.bar.
        for (char digit : std::to_string(i))
            path += WCHAR(digit);
        path += u".bar";
        FILE* file = WYNfopen(path, "wb");
        if (!file) {
            all = false;
            continue;
        }
        // A failure does not stop the loop, and `&& all` comes last so every bar is still written
        // and every file is still closed.
        all = m_aControlBars[i]->WriteBarFile(file) && all;
        all = std::fclose(file) == 0 && all;
    }
    return all;
}
