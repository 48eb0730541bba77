/*
 * Splits the extent shared by two windows by a stored ratio: the leading (top or left) window's
 * share of the rectangle that encloses both. A press on either window's facing edge captures the
 * mouse and records the ratio. Each move erases the inverted band, recomputes the ratio within
 * both windows' minimum sizes and draws the band again, and the release erases it. UpdateWindows
 * turns the ratio into a border coordinate and places both windows on either side of it.
 * WYNWndResizerList maps each window to the splitters on its edges.
 */
#include "WYNWndResizer.h"

#include "QuickDraw.h"
#include "WYNCursor.h"
#include "WYNGdi.h"
#include "WYNWnd.h"

#include <algorithm>
#include <cmath>

WYNWndResizer::WYNWndResizer(WYNWnd* first, WYNWnd* second, EResizerType type, int tolerance)
    : m_eType(type), m_pFirst(first), m_pSecond(second), m_nTolerance(tolerance)
{
    // The ratio starts from the windows' current layout, so Border() matches the existing border
    // before any drag.
    ResetRatio();
}

namespace {

// Screen rectangle of the window; for null it stays as WYNRect's default construction leaves it,
// so the members below still run with one window missing.
WYNRect WindowRect(const WYNWnd* window)
{
    WYNRect rect;
    if (window)
        window->GetWindowRect(&rect);
    return rect;
}

}  // namespace

// Width for a left-right splitter, height for a top-bottom one; Start picks the matching left or
// top edge.
int WYNWndResizer::Extent(const WYNRect& rect) const
{
    return m_eType == eResizerLeftRight ? rect.Width() : rect.Height();
}

int WYNWndResizer::Start(const WYNRect& rect) const { return m_eType == eResizerLeftRight ? rect.left : rect.top; }

// Bounding box of both window rectangles in screen coordinates: (0,0,100,50) and (100,0,300,50)
// give (0,0,300,50).
WYNRect WYNWndResizer::GetEnclosingRect() const
{
    WYNRect a = WindowRect(m_pFirst), b = WindowRect(m_pSecond);
    return WYNRect(std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                   std::max(a.bottom, b.bottom));
}

WYNWnd* WYNWndResizer::GetTopOrLeftWindow() const
{
    if (m_eType != eResizerLeftRight && m_eType != eResizerTopBottom)
        return nullptr;
    // On equal starts m_pSecond counts as leading and GetBottomOrRightWindow answers m_pFirst, so
    // the two never name the same window.
    return Start(WindowRect(m_pFirst)) < Start(WindowRect(m_pSecond)) ? m_pFirst : m_pSecond;
}

WYNWnd* WYNWndResizer::GetBottomOrRightWindow() const
{
    if (m_eType != eResizerLeftRight && m_eType != eResizerTopBottom)
        return nullptr;
    return Start(WindowRect(m_pFirst)) < Start(WindowRect(m_pSecond)) ? m_pSecond : m_pFirst;
}

// A 100-pixel-wide left window in a 400-pixel enclosing rectangle gives 0.25; a zero or negative
// total gives 0.
void WYNWndResizer::ResetRatio()
{
    int total = Extent(GetEnclosingRect());
    m_fRatio = total > 0 ? float(Extent(WindowRect(GetTopOrLeftWindow()))) / float(total) : 0.0f;
}

// Scales the ratio back to a coordinate, truncating toward zero: 0.25 of 400 starting at left 20
// gives 120.
int WYNWndResizer::Border() const
{
    WYNRect all = GetEnclosingRect();
    return int(m_fRatio * float(Extent(all)) + float(Start(all)));
}

// Leading window: the last kBand client pixels before its right or bottom end; trailing window:
// the first kBand after its left or top. With client right 200 the hot x range is 196 to 199.
bool WYNWndResizer::IsFlyingOver(WYNWnd* window, WYNPoint point) const
{
    if (window != m_pFirst && window != m_pSecond)
        return false;
    WYNRect client;
    window->GetClientRect(&client);
    bool leading = window == GetTopOrLeftWindow();
    int at = m_eType == eResizerLeftRight ? point.x : point.y;
    int end = m_eType == eResizerLeftRight ? client.right : client.bottom;
    int begin = m_eType == eResizerLeftRight ? client.left : client.top;
    return leading ? at >= end - kBand && at < end : at >= begin && at < begin + kBand;
}

int WYNWndResizer::OnLButtonDown(WYNWnd* window, UINT, WYNPoint point)
{
    if (!m_bEnabled || !IsFlyingOver(window, point))
        return 1;
    // Capture keeps moves and the release coming to this window while the border is dragged
    // outside it.
    window->SetCapture();
    m_bTracking = 1;
    // The ratio is read again from the layout and kept in m_fRatioAtStart, which TrackRatio
    // restores on a drag too far past a limit.
    ResetRatio();
    m_fRatioAtStart = m_fRatio;
    // This draw shows the band; the draw on release inverts it away.
    DrawResizer();
    return 0;
}

int WYNWndResizer::OnMouseMove(WYNWnd* window, UINT, WYNPoint point)
{
    if (!m_bEnabled)
        return 1;
    // Not dragging: the event is claimed only over the hot edge.
    if (!m_bTracking)
        return IsFlyingOver(window, point) ? 0 : 1;
    // Inverting the old band erases it before the ratio moves; the new band is then inverted.
    DrawResizer();
    TrackRatio(window, point);
    DrawResizer();
    return 0;
}

int WYNWndResizer::OnLButtonUp(WYNWnd* window, UINT, WYNPoint)
{
    if (!m_bEnabled || !m_bTracking)
        return 1;
    window->ReleaseCapture();
    m_bTracking = 0;
    // The last draw erases the band; the ratio keeps its last tracked value, and the windows move
    // only when UpdateWindows runs.
    DrawResizer();
    return 0;
}

void WYNWndResizer::TrackRatio(WYNWnd* window, WYNPoint point)
{
    WYNRect all = GetEnclosingRect();
    WYNRect own = WindowRect(window);
    // With t 400 and minimums 50 and 60 the range is 50 to 340; with tolerance 20, at 30 clamps to
    // 50 (ratio 0.125) while at 25 restores the starting ratio.
    int t = Extent(all);
    if (t <= 0)
        return;
    // Client point into the enclosing rectangle's frame: a trailing window at screen left 100 in
    // an enclosure at 0, clicked at x 10, gives 110.
    int at = m_eType == eResizerLeftRight ? point.x + own.left - all.left : point.y + own.top - all.top;
    auto minimum = [this](const WYNWnd* w) {
        const WYNSize& size = w->GetMinWindowSize();
        return m_eType == eResizerLeftRight ? size.cx : size.cy;
    };
    // Measured in whole pixels, so that an overshoot of exactly the tolerance still stops at
    // the limit.
    int lowest = minimum(GetTopOrLeftWindow());
    // highest never falls below lowest, so the clamp keeps a valid range when both minimums exceed
    // the extent.
    int highest = std::max(lowest, t - minimum(GetBottomOrRightWindow()));
    // A drag far past a limit is taken back; near one it stops at the limit.
    if (lowest - at > m_nTolerance || at - highest > m_nTolerance)
        m_fRatio = m_fRatioAtStart;
    else
        m_fRatio = float(std::clamp(at, lowest, highest)) / float(t);
}

// A 4-pixel band, 2 on each side of the border, across the enclosing rectangle in screen
// coordinates.
WYNRect WYNWndResizer::GetResizerRect() const
{
    WYNRect all = GetEnclosingRect();
    int p = Border();
    if (m_eType == eResizerLeftRight)
        return WYNRect(p - 2, all.top, p + 2, all.bottom);
    return WYNRect(all.left, p - 2, all.right, p + 2);
}

void WYNWndResizer::UpdateWindows()
{
    WYNRect all = GetEnclosingRect();
    int p = Border();
    WYNWnd* lead = GetTopOrLeftWindow();
    WYNWnd* trail = GetBottomOrRightWindow();
    if (!lead || !trail)
        return;
    // Window rectangles are on the screen; a child is placed in its parent's coordinates.
    WYNRect origin;
    // Both windows are placed relative to the leading window's parent when it is a child;
    // otherwise origin is left as default constructed.
    if (WYNWnd* parent = lead->IsChildWindow() ? lead->GetParent() : nullptr)
        parent->GetWindowRect(&origin);
    all.Offset(-origin.left, -origin.top);
    p -= m_eType == eResizerLeftRight ? origin.left : origin.top;
    if (m_eType == eResizerLeftRight) {
        // Enclosure 0 to 400 and border 120 give the lead x 0 width 120 and the trail x 120 width
        // 280; kNoZOrder keeps the stacking order.
        lead->SetWindowPos(nullptr, all.left, all.top, p - all.left, all.Height(), WYNWnd::kNoZOrder);
        trail->SetWindowPos(nullptr, p, all.top, all.right - p, all.Height(), WYNWnd::kNoZOrder);
    } else {
        lead->SetWindowPos(nullptr, all.left, all.top, all.Width(), p - all.top, WYNWnd::kNoZOrder);
        trail->SetWindowPos(nullptr, all.left, p, all.Width(), all.bottom - p, WYNWnd::kNoZOrder);
    }
    // Each window then updates its visible children that need painting.
    lead->UpdateWindow();
    trail->UpdateWindow();
}

void WYNWndResizer::DrawResizer() const
{
    // The band is drawn in the port of the windows' top-level Carbon window, which shows both.
    WYNWnd* top = m_pFirst ? m_pFirst->GetTopLevel() : nullptr;
    WindowRef carbon = top ? top->GetHWND() : nullptr;
    if (!carbon)
        return;
    WYNRect band = GetResizerRect();
    top->ScreenToClient(&band);
    // The current port is saved and restored, so the caller's port is left in place.
    GrafPtr saved = nullptr;
    GetPort(&saved);
    CGrafPtr port = GetWindowPort(carbon);
    SetPort(port);
    static const Pattern kHalfGrey = {{0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA}};
    PenPat(&kHalfGrey);
    // PATINVERT makes the drawing its own inverse, which is why OnMouseMove erases the old band by
    // drawing it again.
    PatBlt(port, band.left, band.top, band.Width(), band.Height(), PATINVERT);
    PenNormal();
    SetPort(saved);
}

void WYNWndResizer::UpdateCursor(const std::vector<WYNWndResizer*>& underMouse)
{
    // An empty list leaves the cursor unchanged; several splitters under the mouse, as where two
    // cross, show the combined cursor.
    if (underMouse.empty())
        return;
    if (underMouse.size() > 1)
        WYNSetCursor(kCursorBoth);
    else
        WYNSetCursor(underMouse[0]->m_eType == eResizerLeftRight ? kCursorLeftRight : kCursorTopBottom);
}

// One entry per window; a window added again gets the splitter appended to its list, with no check
// for the same splitter twice.
void WYNWndResizerList::Add(WYNWnd* window, WYNWndResizer* resizer)
{
    for (Entry& entry : m_aEntries)
        if (entry.window == window) {
            entry.resizers.push_back(resizer);
            return;
        }
    m_aEntries.push_back({window, {resizer}});
}

void WYNWndResizerList::Remove(WYNWnd* window)
{
    m_aEntries.erase(std::remove_if(m_aEntries.begin(), m_aEntries.end(),
                                    [window](const Entry& entry) { return entry.window == window; }),
                     m_aEntries.end());
}

const std::vector<WYNWndResizer*>& WYNWndResizerList::GetWndResizers(const WYNWnd* window) const
{
    // The static empty list gives a valid reference for unknown windows; a returned entry list
    // stays valid only until Add or Remove changes m_aEntries.
    static const std::vector<WYNWndResizer*> kNone;
    for (const Entry& entry : m_aEntries)
        if (entry.window == window)
            return entry.resizers;
    return kNone;
}
