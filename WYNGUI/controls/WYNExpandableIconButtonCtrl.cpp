/*
 * An icon button holding parallel lists of command ids and tooltips, one per item, plus a current
 * index. Notifications and tooltips use the current item. A press held for kLongPress, or a right
 * press, pops up a palette dialog beside the button. The palette is created on the first show,
 * reused afterwards and deleted with the button, and it takes mouse capture. Any left or right
 * release hides it. FindPicButton picks the icon part for each state, and WriteControl stores the
 * items back into a record.
 */
#include "WYNExpandableIconButtonCtrl.h"

#include "ControlRecord.h"
#include "TDialogExpandedButton.h"
#include "WYNApplication.h"
#include "WYNDialog.h"
#include "WYNMessageMapHelper.h"
#include "WYNPicture.h"
#include "WYNTrueColorDC.h"

WYNExpandableIconButtonCtrl::WYNExpandableIconButtonCtrl(WYNDialog* dialog, int id, const WYNRect& rect, int picture,
                                                         int count, const int* commands, int fontId)
    : WYNIconButtonCtrl(dialog, id, rect, picture, fontId, false, -1, -1)
{
    // Commands are copied from the caller's array of count ints; each item starts with an empty
    // tooltip.
    for (int i = 0; i < count; ++i) {
        m_aActions.Add(commands[i]);
        m_aTooltips.Add(WYNString());
    }
}

WYNExpandableIconButtonCtrl::WYNExpandableIconButtonCtrl(WYNDialog* dialog, const ControlRecord& record)
    : WYNIconButtonCtrl(dialog, record)
{
    // Each entry of the record's "items" list gives one command and its tooltip.
    for (const ControlFields& item : record.extra.Entries("items")) {
        m_aActions.Add(item.Int("command"));
        m_aTooltips.Add(WYNString(item.Text("tooltip").c_str()));
    }
}

// DestroyControl nulls m_pPalette after deleting it, so this destructor never deletes it twice.
WYNExpandableIconButtonCtrl::~WYNExpandableIconButtonCtrl() { delete m_pPalette; }

void WYNExpandableIconButtonCtrl::DestroyControl()
{
    delete m_pPalette;
    m_pPalette = nullptr;
    WYNIconButtonCtrl::DestroyControl();
}

void WYNExpandableIconButtonCtrl::SetCurrentButton(int index)
{
    if (index < 0 || index >= GetNbButton())
        return;
    m_nCurrent = index;
    MarkForRedraw();
}

WYNString WYNExpandableIconButtonCtrl::GetItemToolTip(int index) const
{
    // An out-of-range index gives an empty tooltip.
    return index >= 0 && index < GetNbButton() ? m_aTooltips[index] : WYNString();
}

WYNString WYNExpandableIconButtonCtrl::GetTooltip() const
{
    const WYNString item = GetItemToolTip(m_nCurrent);
    if (item.IsEmpty())
        return m_sTooltip;
    if (m_sTooltip.IsEmpty())
        return item;
    // Both present: the item's tooltip, a newline, then the button's own.
    return item + WYNString(u"\n") + m_sTooltip;
}

int WYNExpandableIconButtonCtrl::Notify(int code, void* param)
{
    if (!m_pDialog)
        return 0;
    // If m_nCurrent is past the item list, the notification goes out under the control's own id.
    const int id = m_nCurrent < GetNbButton() ? m_aActions[m_nCurrent] : m_nID;
    return m_pDialog->Notify(code, id, param);
}

void WYNExpandableIconButtonCtrl::ButtonAction() { Notify(eMsgCommand, nullptr); }

uint32_t WYNExpandableIconButtonCtrl::WriteControl(ControlRecord& record) const
{
    // The base writes the common fields; its picture words are kept, and extra is rebuilt from the
    // spec for kind 12. Items are filled using the entry layout of the spec's last field, which
    // this code takes to be "items".
    WYNIconButtonCtrl::WriteControl(record);
    ControlFields fields = record.extra;
    record.kind = 12;
    record.extra = ControlFields::For(record.Spec()->fields);
    for (const char* name : {"picture", "partpicture", "iconpart"})
        record.extra.Find(name)->word = fields.Find(name)->word;
    ControlValue* items = record.extra.Find("items");
    const ControlEntryLayout* layout = record.Spec()->fields.back().entry;
    for (int i = 0; i < GetNbButton(); ++i) {
        ControlFields entry = ControlFields::For(layout->fields);
        entry.Find("command")->word = uint32_t(m_aActions[i]);
        entry.Find("tooltip")->text = static_cast<const WCHAR*>(m_aTooltips[i]);
        items->entries.push_back(std::move(entry));
    }
    return record.kind;
}

int WYNExpandableIconButtonCtrl::GetIconPartCount()
{
    MeasureIcon();
    return m_nIconParts;
}

int WYNExpandableIconButtonCtrl::FindPicButton(EButtonState state)
{
    const int n = GetNbButton(), c = m_nCurrent, parts = GetIconPartCount();
    if (m_nPartPicture != -1)
        return c;
    // Row k of the picture starts at k * n. With n = 3, c = 1 and 12 parts, pressed gives 1 + 6 =
    // 7; with only 3 parts it falls back to 1. When m_nPartPicture is set, the current index is
    // used as is.
    auto at = [&](int k) { return c + k * n < parts ? c + k * n : c; };
    if (!IsEnabled())
        return at(3);
    switch (state) {
    case eOver: return at(1);
    case ePressed: return at(2);
    default: return c;  // at rest, and while the palette is open
    }
}

void WYNExpandableIconButtonCtrl::PaintIcon(WYNTrueColorDC* dc, EButtonState state, const WYNRect& at)
{
    const WYNPicture icon(unsigned(m_nPicture), unsigned(FindPicButton(state)));
    const WYNRect r(at.left, at.top, at.left + icon.width, at.top + icon.height);
    if (m_nPartPicture == -1) {
        dc->CopyPicture(&icon, &r);
        return;
    }
    // With a part picture, a fixed mark picture (id 113) is laid over the icon's top-left corner.
    // Both are dimmed when disabled, and the mark is left out for scaled buttons.
    const WYNPicture mark(113, 0);
    const WYNRect m(at.left, at.top, at.left + mark.width, at.top + mark.height);
    if (!IsEnabled()) {
        dc->CopyPictureAlpha(&icon, &r, 0.3f, WYNTrueColorDC::kDisabled);
        dc->CopyPictureAlpha(&mark, &m, 0.3f, WYNTrueColorDC::kDisabled);
        return;
    }
    dc->CopyPicture(&icon, &r);
    if (!(m_nFlags & kScaled))
        dc->CopyPicture(&mark, &m);
}

TDialogExpandedButton* WYNExpandableIconButtonCtrl::CreateExpandedButtonDialog()
{
    return new TDialogExpandedButton(m_pDialog, GetNbButton(), m_nPicture);
}

void WYNExpandableIconButtonCtrl::ShowExpandedButtons()
{
    if (!m_pDialog || GetNbButton() == 0)
        return;
    // The button is painted toggled and flushed first, so it shows pressed while the palette
    // opens.
    if (m_pDialog->HasBackBuffer()) {
        WYNTrueColorDC dc(m_pDialog);
        PaintButtonState(&dc, eToggled);
        Invalidate();
        m_pDialog->UpdateWindow();
    }
    // The first show creates the palette, owns it, puts its window in a platform window group and
    // focuses the button.
    if (!m_pPalette) {
        m_pPalette = CreateExpandedButtonDialog();
        m_pPalette->SetOwner(this);
        m_pPalette->Create(int(0x80000000), 0);
        if (WindowRef w = m_pPalette->GetHWND()) {
            SetWindowGroup(w, GetWindowGroupOfClass(1));
            ChangeWindowAttributes(w, 0x220000, 0);
        }
        SetFocus();
    }
    // Anchor at two-thirds across and one third down the button, in screen coordinates. A 30 × 30
    // button at left 10 gives x = 10 + 20 + 2 = 32 and y = top + 10.
    const WYNPoint anchor = m_pDialog->PointToScreen(
        WYNPoint(m_rect.left + int(m_rect.Width() * 0.667) + 2, m_rect.top + int(m_rect.Height() * 0.333)));
    if (pWYNApplication)
        pWYNApplication->PumpWaitingMessages();
    m_pPalette->PopUp(anchor);
    // Capture goes to the palette, so the release over an item reaches it.
    m_pPalette->WYNWnd::SetCapture();
    MarkForRedraw();
}

void WYNExpandableIconButtonCtrl::HideExpandedButtons()
{
    if (!m_pPalette)
        return;
    m_pPalette->ShowWindow(0);
    m_pPalette->ReleaseCapture();
    ReleaseCapture();
    m_pPalette->Hide();
    if (pWYNApplication)
        pWYNApplication->m_Tooltip.HideTooltip(nullptr);
    // Hover and pressed are cleared so the button repaints at rest once the palette is gone.
    m_bHovering = 0;
    m_bPressed = 0;
    MarkForRedraw();
    SetFocus();
}

int WYNExpandableIconButtonCtrl::OnLButtonDown(UINT flags, const WYNPoint& p)
{
    // The timer starts on each press; moving off the button or releasing kills it, so a quick
    // click acts as a plain button press through the base.
    SetTimer(kLongPress);
    SetCapture();
    return WYNIconButtonCtrl::OnLButtonDown(flags, p);
}

int WYNExpandableIconButtonCtrl::OnMouseMove(UINT flags, const WYNPoint& p)
{
    if (!m_rect.PtInRect(p))
        KillTimer();
    return WYNIconButtonCtrl::OnMouseMove(flags, p);
}

void WYNExpandableIconButtonCtrl::OnTimer()
{
    KillTimer();
    ShowExpandedButtons();
}

int WYNExpandableIconButtonCtrl::OnLButtonUp(UINT flags, const WYNPoint& p)
{
    KillTimer();
    ReleaseCapture();
    WYNIconButtonCtrl::OnLButtonUp(flags, p);
    // Every left release ends by hiding the palette; with none open, this does nothing.
    HideExpandedButtons();
    return 0;
}

int WYNExpandableIconButtonCtrl::OnRButtonDown(UINT, const WYNPoint&)
{
    // A right press opens the palette at once, without waiting for the timer.
    ShowExpandedButtons();
    return 0;
}

int WYNExpandableIconButtonCtrl::OnRButtonUp(UINT, const WYNPoint&)
{
    HideExpandedButtons();
    return 0;
}
