/*
 * Show records the selection at opening and marks the opening press, so that press's release is
 * ignored and a cancel can restore the selection. Mouse events reach the list control through this
 * window. A press outside closes it, and moves over the list are passed on and end the opening
 * press. DoButtonUp settles each release: choose, cancel, or stay open for the combo button or a
 * scroll bar. Shadow composes a frame of ten pictures over a grab of what lies behind the window.
 */
#include "TDialogList.h"

#include "WYNApplication.h"
#include "WYNComboBoxCtrl.h"
#include "WYNComboListBoxCtrl.h"
#include "WYNPicture.h"
#include "WYNTrueColorDC.h"

TDialogList::TDialogList(WYNComboBoxCtrl* combo) : WYNDialog(combo->GetParentDialog(), -1, -1), m_pCombo(combo) {}

TDialogList::~TDialogList()
{
    // Clears the application's open-popup pointer if it still names this list, so that pointer is
    // not left on a deleted window.
    if (pWYNApplication && pWYNApplication->m_pOpenPopup == this)
        pWYNApplication->m_pOpenPopup = nullptr;
    DeleteShadow();
}

void TDialogList::DeleteShadow()
{
    delete m_pShadow;
    m_pShadow = nullptr;
}

void TDialogList::SetupWindow()
{
    // Any shadow left from an earlier opening is dropped before setup.
    DeleteShadow();
    WYNDialog::SetupWindow();
}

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
    // Kept so OnCancel can put back the selection from before browsing.
    m_nSelectionAtOpening = List()->GetCurSel();
}

void TDialogList::Hide()
{
    ShowWindow(0);
    DeleteShadow();
}

void TDialogList::Shadow()
{
    WYNRect client;
    GetClientRect(&client);
    const int w = client.Width(), h = client.Height();
    DeleteShadow();
    m_pShadow = new WYNTrueColorDC(&client, false);
    m_pShadow->GetBackground(this, &client);

    const WYNPicture p163(163, 0), p164(164, 0), p165(165, 0), p166(166, 0), p167(167, 0), p168(168, 0),
        p169(169, 0), p170(170, 0), p171(171, 0), p172(172, 0);
    // Corners are copied at their own size and edges stretched between them; stretch skips empty
    // spans when the window is too small for the frame.
    const auto put = [&](const WYNPicture& p, int x, int y) {
        m_pShadow->DrawPicture(p, WYNRect(x, y, x + p.width, y + p.height), WYNTrueColorDC::kNormal, 1.0f);
    };
    const auto stretch = [&](const WYNPicture& p, const WYNRect& r) {
        if (r.Width() > 0 && r.Height() > 0)
            m_pShadow->DrawPicture(p, r, WYNRect(0, 0, p.width, p.height), WYNTrueColorDC::kNormal, 1.0f);
    };
    put(p163, 0, 0);
    stretch(p164, WYNRect(p163.width, 0, w - p165.width - p172.width, p164.height));
    put(p165, w - p165.width - p172.width, 0);
    stretch(p166, WYNRect(0, p163.height, p166.width, h - p168.height - p167.height));
    put(p167, 0, h - p168.height - p167.height);
    put(p168, p163.width, h - p168.height);
    stretch(p169, WYNRect(p163.width + p168.width, h - p168.height, w - p170.width, h));
    put(p170, w - p170.width, h - p168.height);
    stretch(p171, WYNRect(w - p171.width, p165.height + p172.height, w, h - p170.height));
    put(p172, w - p172.width, p165.height);

    WYNTrueColorDC window(this);
    m_pShadow->BlitToTrueColor(&window, &client, &client, WYNTrueColorDC::kNormal);
    // The face stops short of the shadow: 2 and 3 pixels in at the top left, 9 and 11 at the
    // bottom right.
    const WYNRect face(client.left + 2, client.top + 3, client.right - 9, client.bottom - 11);
    window.FillRectTopLeftToBottomRightGradation(&face, &face, CLR(247, 248, 252), CLR(212, 214, 229));
}

int TDialogList::OnWYNLButtonDown(UINT flags, WYNPoint p)
{
    WYNRect client;
    GetClientRect(&client);
    // A press outside the client area cancels, which closes the list and restores the selection.
    if (!client.PtInRect(p)) {
        OnCancel();
        return 0;
    }
    List()->OnLButtonDown(flags, p);
    // Focus returns to the combo, so keyboard input keeps going to it.
    m_pCombo->SetFocus();
    return 0;
}

int TDialogList::OnWYNMouseMove(UINT flags, WYNPoint p)
{
    // Only moves over the list control clear the opening press, so a release after dragging into
    // the list makes a choice.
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
    // When the release settled the list, the owner dialog gets a right release and a move at (1,
    // 1); if the list still shows, capture is taken again.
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
    // The combo's button rectangle is carried from the owner dialog's coordinates to this window's
    // through the screen.
    const WYNPoint topLeft = PointToClient(owner->PointToScreen(button.TopLeft()));
    button = WYNRect(topLeft.x, topLeft.y, topLeft.x + button.Width(), topLeft.y + button.Height());
    // A release on the combo button leaves the list open and answers 0.
    if (button.PtInRect(p))
        return 0;
    WYNRect client;
    GetClientRect(&client);
    if (client.PtInRect(p) && List()->GetListRect().PtInRect(p)) {
        // A release on the list's rows chooses unless a scroll bar has the pointer; either way the
        // list's business is done.
        if (!BarPointerInside())
            OnOK();
        return 1;
    }
    // A release inside the window over a scroll bar keeps the list open.
    if (client.PtInRect(p) && BarPointerInside())
        return 1;
    OnCancel();
    return 1;
}

void TDialogList::OnOK()
{
    // Capture is released before the combo hides the list.
    ReleaseCapture();
    m_pCombo->SetTextFromList();
    m_pCombo->MarkForRedraw();
    m_pCombo->HideListBox();
    // The change is reported only after the combo's text shows the new choice.
    m_pCombo->GetParentDialog()->Notify(eMsgSelChanged, m_pCombo->GetControlID(), nullptr);
}

void TDialogList::OnCancel()
{
    ReleaseCapture();
    m_pCombo->HideListBox();
    m_pCombo->SetSel(m_nSelectionAtOpening);
}
