/*
 * An icon button whose action opens a pop-up menu. ShowMenu builds the menu through the virtual
 * BuildMenu, tracks it two-thirds across and down the button, and deletes it. With
 * m_bShowMenuOnLeftClick set, which is the default, a left or right press calls ButtonAction, and
 * this opens the menu. With it clear, a left press arms a timer. A release before the timer fires
 * does the plain button action, and the timer firing opens the menu instead. m_bTimerArmed links
 * the press, the release and the timer.
 */
#include "WYNMenuIconButtonCtrl.h"

#include "ControlRecord.h"
#include "WYNApplication.h"
#include "WYNDialog.h"
#include "WYNMenu.h"
#include "WYNPicture.h"
#include "WYNTrueColorDC.h"

WYNMenuIconButtonCtrl::WYNMenuIconButtonCtrl(WYNDialog* dialog, int id, int menuID, const WYNRect& rect, int picture,
                                             int fontId, bool toggle, int partPicture)
    : WYNIconButtonCtrl(dialog, id, rect, picture, fontId, toggle, partPicture, -1), m_nMenuID(menuID)
{
}

WYNMenuIconButtonCtrl::WYNMenuIconButtonCtrl(WYNDialog* dialog, const ControlRecord& record)
    : WYNIconButtonCtrl(dialog, record), m_nMenuID(record.extra.Int("menu"))
{
}

WYNMenu* WYNMenuIconButtonCtrl::BuildMenu(int menuID) { return new WYNMenu(menuID, nullptr, false); }

void WYNMenuIconButtonCtrl::ShowMenu()
{
    if (pWYNApplication)
        pWYNApplication->m_Tooltip.HideTooltip(nullptr);
    if (!m_pDialog)
        return;
    const WYNPoint corner = m_pDialog->PointToScreen(WYNPoint(m_rect.left, m_rect.top));
    // Point takes y first. A 30 × 30 button at screen (100, 200) gives {220, 120}, since int(30 ×
    // 0.667) is 20.
    const Point where{SInt16(corner.y + int(m_rect.Height() * 0.667)), SInt16(corner.x + int(m_rect.Width() * 0.667))};
    WYNMenu* menu = BuildMenu(m_nMenuID);
    menu->TrackPopupMenu(m_pDialog, where);
    // The caller owns the menu BuildMenu returns, so it is deleted here once tracking returns.
    delete menu;
    m_bHovering = 0;
    m_pDialog->UpdateWindow();
}

int WYNMenuIconButtonCtrl::OnLButtonDown(UINT flags, const WYNPoint& p)
{
    if (!m_bShowMenuOnLeftClick) {
        SetTimer(kLongPress);
        m_bTimerArmed = 1;
        SetCapture();
        // The base class then handles the press like any icon button's.
        return WYNIconButtonCtrl::OnLButtonDown(flags, p);
    }
    if (m_rect.PtInRect(p) && IsEnabled()) {
        m_bPressed = 1;
        MarkForRedraw();
        SetFocus();
        ButtonAction();
    }
    return 0;
}

int WYNMenuIconButtonCtrl::OnLButtonUp(UINT, const WYNPoint& p)
{
    if (m_bTimerArmed) {
        // A release inside a pressed button calls WYNButtonCtrl's action directly, so this class's
        // override does not open the menu.
        if (m_bPressed && m_rect.PtInRect(p))
            WYNButtonCtrl::ButtonAction();
        KillTimer();
        ReleaseCapture();
        m_bTimerArmed = 0;
    }
    if (m_bPressed) {
        MarkForRedraw();
        m_bPressed = 0;
    }
    return 0;
}

// Held long enough: the menu, and no plain click when the button is let go.
void WYNMenuIconButtonCtrl::OnTimer()
{
    // Clearing m_bTimerArmed and m_bPressed leaves the later button-up with nothing to do.
    KillTimer();
    m_bTimerArmed = 0;
    ReleaseCapture();
    m_bPressed = 0;
    ShowMenu();
}

int WYNMenuIconButtonCtrl::OnRButtonDown(UINT, const WYNPoint& p)
{
    if (m_rect.PtInRect(p) && IsEnabled()) {
        m_bPressed = 1;
        MarkForRedraw();
        SetFocus();
        ButtonAction();
    }
    return 0;
}

int WYNMenuIconButtonCtrl::OnRButtonUp(UINT, const WYNPoint&)
{
    if (m_bPressed) {
        MarkForRedraw();
        m_bPressed = 0;
    }
    return 0;
}

void WYNMenuIconButtonCtrl::ButtonAction()
{
    ShowMenu();
    MarkForRedraw();
}

void WYNMenuIconButtonCtrl::PaintControl(WYNTrueColorDC* dc)
{
    WYNIconButtonCtrl::PaintControl(dc);
    if ((m_nFlags & kScaled) || IsOutsideDialog(dc))
        return;
    const EButtonState state = GetButtonState();
    // The arrow is drawn at 0.7 opacity in the normal state, 1.0 under the pointer, and 0.9
    // otherwise.
    const float opacity = state == eNormal ? 0.7f : state == eOver ? 1.0f : 0.9f;
    const WYNPicture arrow(161, 0);
    const WYNRect at(m_rect.right - 16, m_rect.bottom - 11, m_rect.right, m_rect.bottom);
    dc->CopyPictureAlpha(&arrow, &at, opacity);
}

uint32_t WYNMenuIconButtonCtrl::WriteControl(ControlRecord& record) const
{
    WYNIconButtonCtrl::WriteControl(record);
    // The base class's fields are kept aside because record.extra is replaced by fresh fields for
    // kind 13. The picture fields are then copied across by name, and the menu id is added.
    ControlFields fields = record.extra;
    record.kind = 13;
    record.extra = ControlFields::For(record.Spec()->fields);
    for (const char* name : {"picture", "partpicture", "iconpart"})
        record.extra.Find(name)->word = fields.Find(name)->word;
    record.extra.Find("menu")->word = uint32_t(m_nMenuID);
    return record.kind;
}
