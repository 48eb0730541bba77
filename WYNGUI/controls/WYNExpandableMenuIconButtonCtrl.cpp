/*
 * A double icon button whose second mode pops up the menu whose id comes from the record's "menu"
 * field, instead of sending a command. ChangeButtonState opens the menu on entering eSecond.
 * ShowMenu then puts the button back to idle, and Notify reports only in eFirst. PaintIcon adds a
 * mark picture over part-picture icons, and WriteControl stores the menu id as kind 30.
 */
#include "WYNExpandableMenuIconButtonCtrl.h"

#include "ControlRecord.h"
#include "WYNDialog.h"
#include "WYNMenu.h"
#include "WYNPicture.h"
#include "WYNTrueColorDC.h"

WYNExpandableMenuIconButtonCtrl::WYNExpandableMenuIconButtonCtrl(WYNDialog* dialog, const ControlRecord& record)
    : WYNDoubleIconButtonCtrl(dialog, record)
{
    m_nCommand2 = record.extra.Int("menu");
}

int WYNExpandableMenuIconButtonCtrl::Notify(int code, void* param)
{
    // Reports are dropped in any mode but eFirst, and when there is no dialog.
    return GetMode() == eFirst && m_pDialog ? m_pDialog->Notify(code, m_nID, param) : 0;
}

void WYNExpandableMenuIconButtonCtrl::ChangeButtonState(int mode)
{
    WYNDoubleIconButtonCtrl::ChangeButtonState(mode);
    if (mode == eSecond)
        ShowMenu();
    MarkForRedraw();
}

void WYNExpandableMenuIconButtonCtrl::ShowMenu()
{
    if (!m_pDialog)
        return;
    const WYNPoint corner = m_pDialog->PointToScreen(WYNPoint(m_rect.left, m_rect.top));
    // Anchor at two-thirds across and down the button; the platform Point takes vertical before
    // horizontal.
    const WYNPoint anchor(corner.x + int(m_rect.Width() * 0.667), corner.y + int(m_rect.Height() * 0.667));
    WYNMenu* menu = new WYNMenu(m_nCommand2, nullptr, false);
    menu->TrackPopupMenu(m_pDialog, Point{SInt16(anchor.y), SInt16(anchor.x)});
    // Once TrackPopupMenu returns, the menu is deleted and the button is reset: timer killed, a
    // mouse-leave sent at the anchor, and the state back to idle.
    delete menu;
    KillTimer();
    WYNDoubleIconButtonCtrl::OnMouseLeave(m_pDialog->PointToClient(anchor));
    WYNDoubleIconButtonCtrl::ChangeButtonState(eIdle);
    m_pDialog->UpdateWindow();
}

void WYNExpandableMenuIconButtonCtrl::PaintIcon(WYNTrueColorDC* dc, EButtonState state, const WYNRect& icon)
{
    WYNIconButtonCtrl::PaintIcon(dc, state, icon);
    // The mark (picture 162) is added only for part pictures, and not on scaled buttons.
    if (m_nPartPicture == -1 || (m_nFlags & kScaled))
        return;
    const WYNPicture mark(162, 0);
    if (IsEnabled())
        dc->CopyPicture(&mark, &icon);
    else
        dc->CopyPictureAlpha(&mark, &icon, 0.3f, WYNTrueColorDC::kDisabled);
}

uint32_t WYNExpandableMenuIconButtonCtrl::WriteControl(ControlRecord& record) const
{
    // As in the expandable button: the base writes, the three picture words are kept in the
    // kind-30 layout, and the menu id is added.
    WYNIconButtonCtrl::WriteControl(record);
    ControlFields fields = record.extra;
    record.kind = 30;
    record.extra = ControlFields::For(record.Spec()->fields);
    for (const char* name : {"picture", "partpicture", "iconpart"})
        record.extra.Find(name)->word = fields.Find(name)->word;
    record.extra.Find("menu")->word = uint32_t(m_nCommand2);
    return record.kind;
}
