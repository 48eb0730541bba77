#include "TDialogList.h"

#include "WYNApplication.h"
#include "WYNComboBoxCtrl.h"
#include "WYNComboListBoxCtrl.h"
#include "WYNTrueColorDC.h"

TDialogList::TDialogList(WYNComboBoxCtrl* combo) : WYNDialog(combo->GetParentDialog(), -1, -1), m_pCombo(combo) {}

TDialogList::~TDialogList()
{
    if (pWYNApplication && pWYNApplication->m_pOpenPopup == this)
        pWYNApplication->m_pOpenPopup = nullptr;
}

void TDialogList::SetupWindow() { WYNDialog::SetupWindow(); }

WYNComboListBoxCtrl* TDialogList::List() const { return m_pCombo->GetList(); }

bool TDialogList::BarPointerInside() const
{
    const WYNListBoxCtrl* list = List();
    return (list->GetVScroll() && list->GetVScroll()->m_bPointerInside) ||
           (list->GetHScroll() && list->GetHScroll()->m_bPointerInside);
}

void TDialogList::DoEraseBackground(WYNTrueColorDC* dc, const WYNRect* rect)
{
    dc->FillRect(rect, CLR(242, 243, 250));
}

void TDialogList::Show()
{
    m_bOpeningPress = 1;
    m_nSelectionAtOpening = List()->GetCurSel();
}

void TDialogList::Hide() { ShowWindow(0); }

int TDialogList::OnWYNLButtonDown(UINT flags, WYNPoint p)
{
    WYNRect client;
    GetClientRect(&client);
    if (!client.PtInRect(p)) {
        OnCancel();
        return 0;
    }
    List()->OnLButtonDown(flags, p);
    m_pCombo->SetFocus();
    return 0;
}

int TDialogList::OnWYNMouseMove(UINT flags, WYNPoint p)
{
    if (List()->GetControlRect().PtInRect(p)) {
        m_bOpeningPress = 0;
        List()->OnMouseMove(flags, p);
    }
    return 0;
}

int TDialogList::OnWYNLButtonUp(UINT flags, WYNPoint p)
{
    // The release of the press that opened the list chooses nothing.
    if (m_bOpeningPress)
        return 0;
    List()->OnLButtonUp(flags, p);
    if (DoButtonUp(flags, p) == 1) {
        WYNDialog* owner = m_pCombo->GetParentDialog();
        owner->OnWYNRButtonUp(flags, WYNPoint(1, 1));
        owner->OnWYNMouseMove(flags, WYNPoint(1, 1));
        if (List()->IsVisible())
            SetCapture(-1);
    }
    return 0;
}

int TDialogList::OnWYNRButtonUp(UINT flags, WYNPoint p)
{
    List()->OnRButtonUp(flags, p);
    if (DoButtonUp(flags, p) == 1) {
        m_pCombo->GetParentDialog()->OnWYNRButtonUp(flags, WYNPoint(1, 1));
        if (List()->IsVisible())
            SetCapture(-1);
    }
    return 0;
}

int TDialogList::DoButtonUp(UINT, WYNPoint p)
{
    WYNRect button;
    m_pCombo->GetButtonRect(&button);
    WYNDialog* owner = m_pCombo->GetParentDialog();
    const WYNPoint topLeft = PointToClient(owner->PointToScreen(button.TopLeft()));
    button = WYNRect(topLeft.x, topLeft.y, topLeft.x + button.Width(), topLeft.y + button.Height());
    if (button.PtInRect(p))
        return 0;
    WYNRect client;
    GetClientRect(&client);
    if (client.PtInRect(p) && List()->GetListRect().PtInRect(p)) {
        if (!BarPointerInside())
            OnOK();
        return 1;
    }
    if (client.PtInRect(p) && BarPointerInside())
        return 1;
    OnCancel();
    return 1;
}

void TDialogList::OnOK()
{
    ReleaseCapture();
    m_pCombo->SetTextFromList();
    m_pCombo->MarkForRedraw();
    m_pCombo->HideListBox();
    m_pCombo->GetParentDialog()->Notify(eMsgSelChanged, m_pCombo->GetControlID(), nullptr);
}

void TDialogList::OnCancel()
{
    ReleaseCapture();
    m_pCombo->HideListBox();
    m_pCombo->SetSel(m_nSelectionAtOpening);
}
