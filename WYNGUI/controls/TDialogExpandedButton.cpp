/*
 * PopUp sizes the window from the cell pictures, grabs what lies beneath into m_pSnapshot and
 * frames it with the left, right and middle pictures; every later erase blits from that snapshot.
 * Each item is painted into its cell with a hover-aware cell look and the owner's icon. Mouse
 * moves track m_nHovered, repaint the old and new cells and arm one tooltip, which DisplayTooltip
 * consumes. A release hides the palette through the owner and acts on the item hit.
 */
#include "TDialogExpandedButton.h"

#include "WYNApplication.h"
#include "WYNExpandableIconButtonCtrl.h"
#include "WYNMessageMapHelper.h"
#include "WYNPicture.h"
#include "WYNTrueColorDC.h"

#include <algorithm>

namespace {
constexpr UINT kTooltipTimer = 0;  // the window's own tooltip timer
}  // namespace

TDialogExpandedButton::TDialogExpandedButton(WYNWnd* parent, int count, int picture)
    : WYNDialog(parent, -1, -1), m_nItems(count), m_nPicture(picture)
{
}

TDialogExpandedButton::~TDialogExpandedButton()
{
    delete m_pSnapshot;
    m_pSnapshot = nullptr;
}

// A palette of one item is that item's cell alone; of more, the first and last cells with
// the inner ones between.
WYNSize TDialogExpandedButton::ComputeDialogSize() const
{
    // Counts of zero or less are sized as one item.
    const WYNPicture first(110, 0), last(111, 0), inner(112, 0), middle(109, 0);
    const int n = std::max(m_nItems, 1);
    const int width = n == 1 ? first.width + 9 : first.width + last.width + (n - 2) * inner.width + 9;
    return WYNSize(width, middle.height);
}

WYNRect TDialogExpandedButton::CellRect(int i) const
{
    const WYNPicture first(110, 0), last(111, 0), inner(112, 0);
    if (i == 0)
        return WYNRect(0, 0, first.width, first.height);
    // For a single item the first branch has already answered, so only rows of two or more reach
    // the last-cell case.
    if (i == m_nItems - 1) {
        const int x = first.width + (m_nItems - 2) * inner.width;
        return WYNRect(x, 0, x + last.width, last.height);
    }
    // Inner cells follow the first: with a first width of 30 and an inner width of 20, item 3
    // starts at x = 70.
    const int x = first.width + (i - 1) * inner.width;
    return WYNRect(x, 0, x + inner.width, inner.height);
}

int TDialogExpandedButton::FindIconOver(const WYNPoint& p) const
{
    const WYNPicture first(110, 0), inner(112, 0);
    if (p.y < 0 || p.y > inner.height || p.x < 0)
        return -1;
    if (p.x < first.width)
        return m_nItems > 0 ? 0 : -1;
    // Past the first cell, points map by inner width, and std::max keeps a zero width from
    // dividing. With first 30 and inner 20, x = 75 gives 45 / 20 + 1 = 3.
    const int k = (p.x - first.width) / std::max(int(inner.width), 1) + 1;
    return k < m_nItems ? k : -1;
}

int TDialogExpandedButton::FindPicButton(int i)
{
    // The icon's part count is read once, from the picture's first word, and kept.
    if (m_nIconParts == -1)
        m_nIconParts = WYNPicture(unsigned(m_nPicture), 0).firstWord;
    if (m_pOwner && m_pOwner->GetPartPicture() != -1)
        return i;
    // The hovered item shows the part m_nItems further on when the icon has that many parts; with
    // 4 items, hovered item 1 shows part 5.
    return i == m_nHovered && i + m_nItems < m_nIconParts ? i + m_nItems : i;
}

void TDialogExpandedButton::PopUp(const WYNPoint& anchor)
{
    // Cleared so no item from an earlier opening is drawn hovered.
    m_nHovered = -1;
    const WYNSize size = ComputeDialogSize();
    SetWindowPos(nullptr, anchor.x, anchor.y, size.cx, size.cy, 0x14, true);
    WYNRect client;
    GetClientRect(&client);
    // Moved to origin 0,0 so the snapshot and the frame pictures share one coordinate space.
    client = WYNRect(0, 0, client.Width(), client.Height());
    delete m_pSnapshot;
    m_pSnapshot = new WYNTrueColorDC(&client, false);
    // The background is grabbed before anything is drawn into it: the frame is composed on this
    // copy, and DoEraseBackground restores cells from it later.
    m_pSnapshot->GetBackground(this, &client);
    const WYNPicture left(107, 0), right(108, 0), middle(109, 0);
    const WYNRect l(0, 0, left.width, left.height);
    m_pSnapshot->CopyPicture(&left, &l);
    const WYNRect r(client.right - right.width, 0, client.right, right.height);
    m_pSnapshot->CopyPicture(&right, &r);
    const WYNRect m(l.right, 0, r.left, middle.height);
    if (!m.IsEmpty())
        m_pSnapshot->ExtrudePictureHorizontally(&middle, &m);
    // With a back buffer the whole snapshot is pushed to the window first, so the icons painted
    // next land on the frame.
    if (HasBackBuffer()) {
        WYNTrueColorDC dc(this);
        DoEraseBackground(&dc, &client);
    }
    DoPaintDialog();
    if (GetHWND())
        BringToFront(GetHWND());
    ShowWindow(4);
}

void TDialogExpandedButton::Hide()
{
    // Stops the tooltip timer so no tooltip appears for a hidden palette.
    KillTimer(kTooltipTimer);
    ShowWindow(0);
    delete m_pSnapshot;
    m_pSnapshot = nullptr;
}

void TDialogExpandedButton::DoEraseBackground(WYNTrueColorDC* dc, const WYNRect* rect)
{
    if (!m_pSnapshot || !rect)
        return;
    // Clipped to both the snapshot and the destination, so the blit stays inside each.
    const WYNRect r = WYNRect::Intersection(WYNRect::Intersection(*rect, m_pSnapshot->Bounds()), dc->Bounds());
    if (!r.IsEmpty())
        m_pSnapshot->BlitToTrueColor(dc, &r, &r, WYNTrueColorDC::kNormal);
}

void TDialogExpandedButton::PaintDialog()
{
    WYNDialog::PaintDialog();
    DoPaintDialog();
}

void TDialogExpandedButton::DoPaintDialog()
{
    for (int i = 0; i < m_nItems; ++i)
        PaintIcon(i);
}

void TDialogExpandedButton::PaintIcon(int i)
{
    // Index -1, the value for no hover, is ignored, so callers may repaint the old and new hover
    // without checking.
    if (!HasBackBuffer() || i < 0 || i >= m_nItems)
        return;
    const WYNRect cell = CellRect(i);
    const unsigned id = i == 0 ? 110 : i == m_nItems - 1 ? 111 : 112;
    WYNTrueColorDC dc(this);
    DoEraseBackground(&dc, &cell);
    const WYNPicture look(id, i == m_nHovered ? 1 : 0);
    dc.CopyPicture(&look, &cell);
    const WYNPicture icon(unsigned(m_nPicture), unsigned(FindPicButton(i)));
    // The icon sits 3 pixels in from the first cell's left end and at the left edge of every other
    // cell.
    const int x = cell.left + (i == 0 ? 3 : 0);
    const WYNRect at(x, cell.top, x + icon.width, cell.top + icon.height);
    dc.CopyPicture(&icon, &at);
    // Invalidating and updating push the cell to the screen now rather than at the next paint.
    InvalidateRect(&cell);
    UpdateWindow();
}

void TDialogExpandedButton::DoButtonUp(UINT, const WYNPoint& p)
{
    if (!m_pOwner)
        return;
    WYNExpandableIconButtonCtrl* owner = m_pOwner;
    // Any release closes the palette, even one outside every item; only a hit on one of the
    // owner's buttons then selects it and runs its action.
    owner->HideExpandedButtons();
    const int item = FindIconOver(p);
    if (item < 0 || item >= owner->GetNbButton())
        return;
    owner->SetCurrentButton(item);
    owner->ButtonAction();
}

int TDialogExpandedButton::OnWYNLButtonUp(UINT flags, WYNPoint p)
{
    DoButtonUp(flags, p);
    // The owner's dialog then gets the same release, at its point (1, 1) rather than at the
    // pointer.
    if (m_pOwner && m_pOwner->GetParentDialog())
        m_pOwner->GetParentDialog()->OnWYNLButtonUp(flags, WYNPoint(1, 1));
    return 0;
}

int TDialogExpandedButton::OnWYNRButtonUp(UINT flags, WYNPoint p)
{
    DoButtonUp(flags, p);
    if (m_pOwner && m_pOwner->GetParentDialog())
        m_pOwner->GetParentDialog()->OnWYNRButtonUp(flags, WYNPoint(1, 1));
    return 0;
}

// The hover is followed first, so that the tooltip shown next, at once after another one
// closed or after the window's rest of 600 ms, names the item under the pointer now.
int TDialogExpandedButton::OnWYNMouseMove(UINT flags, WYNPoint p)
{
    const int item = FindIconOver(p);
    if (item != m_nHovered) {
        const int old = m_nHovered;
        m_nHovered = item;
        PaintIcon(old);
        PaintIcon(item);
        m_bTooltipPending = 1;
        if (m_pOwner && m_pOwner->GetParentDialog()) {
            // A hovered item is reported to the owner's dialog with its action, -1 past the
            // owner's buttons; leaving every item is reported to the owner instead.
            if (item >= 0)
                m_pOwner->GetParentDialog()->Notify(
                    eMsgHover, item < m_pOwner->GetNbButton() ? m_pOwner->GetActionAt(item) : -1, reinterpret_cast<void*>(1));
            else
                m_pOwner->Notify(eMsgHover, nullptr);
        }
    }
    // While the pointer stays on the control whose tooltip is shown, the base handling is skipped
    // and that tooltip stays.
    if (const WYNControl* shown = GetControlAt(m_nTooltipControl)) {
        if (shown->IsPointInControl(p))
            return 0;
        m_nTooltipSuppressed = kNoControl;
        CloseTooltip();
    }
    WYNWnd::OnWYNMouseMove(flags, p);  // restarts the rest, or shows at once after a close
    return 0;
}

void TDialogExpandedButton::DisplayTooltip(const WCHAR*)
{
    KillTimer(kTooltipTimer);
    // Without a pending change of item nothing is shown, so each hover gives at most one tooltip.
    if (!m_bTooltipPending)
        return;
    m_bTooltipPending = 0;
    if (!pWYNApplication)
        return;
    pWYNApplication->m_Tooltip.HideTooltip(nullptr);
    if (m_nHovered < 0 || !m_pOwner)
        return;
    const WYNString text = m_pOwner->GetItemToolTip(m_nHovered);
    if (!text.IsEmpty())
        pWYNApplication->m_Tooltip.ShowTooltip(this, PointToScreen(TooltipPoint()), text, nullptr);
}

bool TDialogExpandedButton::ReleaseCapture()
{
    // Answers whether a control held the capture before the release.
    const bool had = m_nCaptureControlID != kNoControl;
    m_nCaptureControlID = kNoControl;
    WYNWnd::ReleaseCapture();
    return had;
}
