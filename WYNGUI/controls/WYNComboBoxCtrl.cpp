/*
 * An edit that owns a drop-down list control and opens it in a pop-up dialog window. The list is
 * built with the combo, shares its ID and first reports to the combo's dialog. The first
 * ShowListBox builds the pop-up and moves the list into it, and from then on the pop-up owns the
 * list. While the list is shown, key and character input goes to it, and arrow and paging keys
 * copy its selected text back into the edit. Painting draws the edit part in the text rectangle
 * and a button picture at the right end, chosen by hover and press.
 */
#include "WYNComboBoxCtrl.h"

#include "AppServices.h"
#include "ControlRecord.h"
#include "ComboListPlacement.h"
#include "Menus.h"
#include "QuickDraw.h"
#include "TDialogList.h"
#include "WYNApplication.h"
#include "WYNComboListBoxCtrl.h"
#include "WYNDialog.h"
#include "WYNFont.h"
#include "WYNMessageMapHelper.h"
#include "WYNPicture.h"
#include "WYNSystemInfo.h"
#include "WYNTrueColorDC.h"
#include "Windows.h"

#include <vector>

namespace {

constexpr int kKeyPageUp = 3, kKeyPageDown = 4, kKeyEnd = 5, kKeyHome = 6, kKeyUp = 10, kKeyDown = 12;
constexpr int kCursorArrow = 1;

}  // namespace

WYNComboBoxCtrl::WYNComboBoxCtrl(WYNDialog* dialog, int id, const WYNRect& rect, int fontId, int style)
    : WYNEditCtrl(dialog, id, rect, fontId, style)
{
    // Each constructor builds the list at once, as wide as the combo; SetListRect replaces this
    // height when the list opens.
    CreateList(50, fontId, style);
}

WYNComboBoxCtrl::WYNComboBoxCtrl(WYNDialog* dialog, const ControlRecord& record) : WYNEditCtrl(dialog, record)
{
    // A combo read from a record gives its list style 1, whatever the record's style.
    CreateList(100, int(record.font), 1);
}

WYNComboBoxCtrl::WYNComboBoxCtrl(WYNControl* templateControl) : WYNEditCtrl(templateControl)
{
    CreateList(100, m_pFont ? int(m_pFont->id) : 0, m_nStyle);
}

WYNComboBoxCtrl::~WYNComboBoxCtrl() { DeleteListAndPopup(); }

void WYNComboBoxCtrl::DeleteListAndPopup()
{
    // Once opened, the list belongs to the pop-up's control list.
    if (m_pPopup)
        delete m_pPopup;
    else
        delete m_pList;
    // Nulling both makes a second call do nothing, as when DestroyControl runs before the
    // destructor.
    m_pPopup = nullptr;
    m_pList = nullptr;
}

void WYNComboBoxCtrl::CreateList(int height, int fontId, int style)
{
    m_pList = new WYNComboListBoxCtrl(this, m_nID, WYNRect(0, 0, m_rect.Width(), height), fontId, style);
    // The list is built with no dialog; until it moves into the pop-up it reports to the combo's
    // dialog.
    m_pList->SetParentDialog(m_pDialog);
    // Only the kSorted bit is copied from the combo; the list's other flags stay.
    m_pList->SetFlags((m_pList->GetFlags() & ~kSorted) | (m_nFlags & kSorted));
}

void WYNComboBoxCtrl::DestroyControl()
{
    DeleteListAndPopup();
    WYNControl::DestroyControl();
}

bool WYNComboBoxCtrl::IsListShown() const { return m_pList && m_pPopup && m_pList->IsVisible(); }

void WYNComboBoxCtrl::GetTextRect(WYNRect* rect) const
{
    *rect = m_rect;
    rect->right -= 7;
}

void WYNComboBoxCtrl::GetButtonRect(WYNRect* rect) const
{
    // Picture part 0 serves only for its size: a 16 by 16 picture in (0,0,100,22) gives
    // (84,3,100,19).
    const WYNPicture picture(kButtonPicture, 0);
    *rect = WYNRect(m_rect.right - picture.width, m_rect.top + 3, m_rect.right, m_rect.top + 3 + picture.height);
}

void WYNComboBoxCtrl::GetHotZone(WYNRect* rect) const
{
    GetButtonRect(rect);
    // The hover zone grows the button 3 pixels up, 1 right and 2 down, so (84,3,100,19) becomes
    // (84,0,101,21).
    rect->top -= 3;
    rect->right += 1;
    rect->bottom += 2;
}

int WYNComboBoxCtrl::GetListBoxRect(WYNRect* rect) const
{
    const int ih = m_pList->GetItemHeight();
    // Height is one item height per line, plus one more when the widest line is wider than the
    // combo, then capped by a positive maximum: 8 lines of 16 give 128, a wide line makes 144, and
    // a maximum of 100 makes 100. The default -1 means no cap.
    int h = m_pList->GetCount() * ih;
    if (m_pList->GetMaxItemWidth() > m_rect.Width())
        h += ih;
    if (m_nMaxListHeight > 0 && m_nMaxListHeight < h)
        h = m_nMaxListHeight;
    // PlaceComboList gets the main screen's bottom, the menu bar height and the combo's bottom in
    // screen coordinates to choose between below and above.
    ComboListScreen screen;
    screen.bottom = (*GetGDevice())->gdRect.bottom;
    screen.menuBarHeight = GetMBarHeight();
    screen.comboBottom = m_pDialog->PointToScreen(WYNPoint(0, m_rect.bottom)).y;
    return PlaceComboList(m_rect, h, screen, rect);
}

void WYNComboBoxCtrl::SetTextFromList()
{
    std::vector<WYNString> texts;
    m_pList->GetSelItems(texts);
    WYNString all;
    // Texts are joined with no separator; with nothing selected the text becomes empty.
    for (const WYNString& t : texts)
        all += t;
    SetText(all);
}

void WYNComboBoxCtrl::SetSel(int index)
{
    // Indexes at or past the end change nothing; any negative index clears, not only -1.
    if (index >= m_pList->GetCount())
        return;
    if (index < 0) {
        m_pList->SetSel(-1, false, m_pDialog);
        SetText(u"");
        return;
    }
    m_pList->SetSel(index, true, m_pDialog);
    SetTextFromList();
}

void WYNComboBoxCtrl::SetUserSelection(int index)
{
    // Unlike SetSel, negative indexes are ignored here.
    if (index < 0 || index >= m_pList->GetCount())
        return;
    m_pList->SetUserSelection(index, true, m_pDialog);
    SetTextFromList();
}

void WYNComboBoxCtrl::CreateDialogList()
{
    m_pPopup = new TDialogList(this);
}

void WYNComboBoxCtrl::ShowListBox()
{
    if (!m_pPopup) {
        // The pop-up is built only on the first opening and kept until DeleteListAndPopup.
        CreateDialogList();
        m_pPopup->SetFlags(WYNDialog::kNotShown);
        m_pPopup->Create(int(0x80000000), 0);
        if (WindowRef window = m_pPopup->GetHWND()) {
            // Above every window of the application, and never the active one.
            static WindowGroupRef group = nullptr;
            // The group is static, so one group serves every combo; if creating it fails, a later
            // opening tries again.
            if (!group && CreateWindowGroup(0, &group) == noErr)
                SetWindowGroupLevel(group, CGWindowLevelForKey(kCGMainMenuWindowLevelKey));
            if (group)
                SetWindowGroup(window, group);
            ChangeWindowAttributes(window, 0x20000, 0);
        }
        // From here the pop-up holds the list, so DeleteListAndPopup frees the list through the
        // pop-up.
        m_pList->SetParentDialog(m_pPopup);
        m_pPopup->AddControl(m_pList);
        SetFocus();
    }
    WYNRect rc;
    GetListBoxRect(&rc);
    const WYNPoint topLeft = m_pDialog->PointToScreen(rc.TopLeft());
    if (m_pPopup->GetHWND())
        BringToFront(m_pPopup->GetHWND());
    // The window is as wide as the list, so that its scroll bar is not clipped.
    m_pPopup->SetWindowPos(WYNWnd::wndTopMost, topLeft.x, topLeft.y, rc.Width(), rc.Height(), 0x250, false);
    // Screen updates are held off across the two ShowWindow calls so the step between them is not
    // drawn.
    DisableScreenUpdates();
    m_pPopup->ShowWindow(0);
    m_pPopup->ShowWindow(5);
    EnableScreenUpdates();
    // The application holds the open pop-up until HideListBox clears it.
    if (pWYNApplication)
        pWYNApplication->m_pOpenPopup = m_pPopup;
    m_pPopup->Show();

    // The list fills the pop-up; flag 2 is kKeepSize, so the move to (-2,-2) keeps that size.
    m_pList->SetListRect(WYNRect(0, 0, rc.Width(), rc.Height()), true);
    const WYNRect placed = m_pList->GetControlRect();
    m_pList->SetControlPos(-2, -2, placed.Width(), placed.Height(), 2);
    m_pList->Show(true);
    // Caret and hot line start at the current selection, so the line SetColors lights is the
    // selected one.
    m_pList->m_nCaretItem = m_pList->m_nHotItem = m_pList->GetCurSel();
    // The list takes the mouse capture in the pop-up; HideListBox gives it back to the combo.
    m_pList->SetCapture();
    m_pList->AdjustScrollBars();
    m_pList->RepaintAllLines();
    m_pList->MarkForRedraw();
    m_pList->m_bClickPending = 1;
    m_pList->m_bButtonDown = 0;
    m_pPopup->UpdateWindow();
}

void WYNComboBoxCtrl::HideListBox()
{
    if (pWYNApplication)
        pWYNApplication->m_pOpenPopup = nullptr;
    m_pList->Show(false);
    m_bHovering = 0;
    if (m_pPopup)
        m_pPopup->Hide();
    WYNControl::SetCapture();
    SetFocus();
    if (m_pDialog) {
        // The combo is painted at once with a dialog DC and the window updated, so the closed look
        // shows without waiting for a paint pass.
        WYNTrueColorDC dc(m_pDialog);
        PaintControl(&dc);
        m_pDialog->UpdateWindow();
    }
}

int WYNComboBoxCtrl::OnLButtonDown(UINT flags, const WYNPoint& p)
{
    const int r = WYNEditCtrl::OnLButtonDown(flags, p);
    // The edit handles the press first; a read-only combo then opens on any press, and an editable
    // one toggles only on a press inside the button.
    if (IsReadOnly()) {
        ShowListBox();
        return 0;
    }
    WYNRect button;
    GetButtonRect(&button);
    if (button.PtInRect(p)) {
        if (IsListShown()) {
            HideListBox();
            SetControlCursor(kCursorArrow);
        } else {
            ShowListBox();
        }
    }
    return r;
}

int WYNComboBoxCtrl::OnLButtonUp(UINT flags, const WYNPoint& p)
{
    const int r = WYNEditCtrl::OnLButtonUp(flags, p);
    WYNRect button;
    GetButtonRect(&button);
    if (button.PtInRect(p))
        SetControlCursor(kCursorArrow);
    // Capture is released on every button release, inside the button or not.
    ReleaseCapture();
    return r;
}

int WYNComboBoxCtrl::OnMouseMove(UINT flags, const WYNPoint& p)
{
    WYNRect zone;
    GetHotZone(&zone);
    if (zone.PtInRect(p)) {
        // Inside the hot zone the cursor helper handles the move instead of the edit, and the
        // button is redrawn only when the hover flag changes.
        const int r = OnHelperMouseMove(this, flags, p);
        if (!m_bOverButton) {
            m_bOverButton = 1;
            MarkForRedraw();
        }
        return r;
    }
    if (m_bOverButton) {
        m_bOverButton = 0;
        MarkForRedraw();
    }
    return WYNEditCtrl::OnMouseMove(flags, p);
}

int WYNComboBoxCtrl::OnKeyDown(UINT key, UINT repeat, UINT flags)
{
    const bool shown = IsListShown();
    // While the list is shown it gets the key first, and the combo then acts on the same key.
    const int r = shown ? m_pList->OnKeyDown(key, repeat, flags) : WYNEditCtrl::OnKeyDown(key, repeat, flags);
    const int key32 = int(key);
    if (key32 == kKeyUp || key32 == kKeyDown) {
        if (shown) {
            SetTextFromList();
            MarkForRedraw();
            return 0;
        }
        // With the list closed, the arrows step by one with no wrap: with 5 lines, Down from 2
        // gives 3, Down from 4 and Up from 0 do nothing, and Down with no selection (-1) gives 0.
        const int s = m_pList->GetCurSel();
        const int next = key32 == kKeyUp ? s - 1 : s + 1;
        if ((key32 == kKeyUp && s > 0) || (key32 == kKeyDown && s < m_pList->GetCount() - 1)) {
            m_pList->SetCurSel(next);  // tells the dialog
            // Once the pop-up has been built its OnOK follows the change; before that the text is
            // copied here.
            if (m_pPopup)
                m_pPopup->OnOK();
            else
                SetTextFromList();
        }
        return 0;
    }
    if (key32 == kKeyPageUp || key32 == kKeyPageDown || key32 == kKeyEnd || key32 == kKeyHome) {
        if (shown) {
            SetTextFromList();
            MarkForRedraw();
        }
        return r;
    }
    // Any other key, after the list has had it, closes the list through OnCancel and is consumed.
    if (shown) {
        m_pPopup->OnCancel();
        return 0;
    }
    return r;
}

int WYNComboBoxCtrl::OnKeyUp(UINT key, UINT repeat, UINT flags)
{
    if (IsListShown())
        return m_pList->OnKeyUp(key, repeat, flags);
    return WYNEditCtrl::OnKeyUp(key, repeat, flags);
}

int WYNComboBoxCtrl::OnChar(UINT ch, UINT repeat, UINT flags)
{
    if (IsListShown())
        return m_pList->OnChar(ch, repeat, flags);
    return WYNEditCtrl::OnChar(ch, repeat, flags);
}

int WYNComboBoxCtrl::OnSysKeyDown(UINT, UINT, UINT)
{
    if (IsListShown())
        m_pPopup->OnCancel();
    return 1;
}

uint32_t WYNComboBoxCtrl::WriteControl(ControlRecord& record) const
{
    // The record starts from the base control's fields rather than the edit's, then takes kind 22
    // and that kind's own fields.
    WYNControl::WriteControl(record);
    record.kind = 22;
    record.extra = ControlFields::For(record.Spec()->fields);
    return record.kind;
}

void WYNComboBoxCtrl::OnMouseEnter(WYNPoint p)
{
    WYNRect zone;
    GetHotZone(&zone);
    if (zone.PtInRect(p))
        SetControlCursor(kCursorArrow);
    else
        WYNCursorHelper::OnMouseEnter(p);
}

void WYNComboBoxCtrl::OnMouseLeave(WYNPoint)
{
    // The cursor stays as it is: the pointer may be on its way into the open list.
    m_bOverButton = 0;
    MarkForRedraw();
}

void WYNComboBoxCtrl::PaintFullControl(WYNTrueColorDC* dc)
{
    if (!IsVisible() || IsOutsideDialog(dc))
        return;
    if (m_pDialog)
        m_pDialog->EraseBackground(dc, &m_rect);
    WYNRect text;
    GetTextRect(&text);
    // The edit paints its full look only inside the text rectangle, leaving the button area to
    // PaintControl.
    DoPaintFullControl(dc, text);
    PaintControl(dc);
}

void WYNComboBoxCtrl::DoPaintControl(WYNTrueColorDC* dc, WYNRect)
{
    WYNRect button;
    GetButtonRect(&button);
    if (m_pDialog)
        m_pDialog->EraseBackground(dc, &button);
    WYNRect t;
    GetTextRect(&t);
    if (IsReadOnly())
        SetControlCursor(kCursorArrow);
    // The text is inset 2 pixels at left and top and 1 at right and bottom.
    DrawSelectedItem(dc, WYNRect(t.left + 2, t.top + 2, t.right - 1, t.bottom - 1));
    // Part 2 while the enabled button is hovered with the mouse button held (GetAsyncKeyState(1)
    // negative), 1 while hovered, 0 otherwise.
    const int part = IsEnabled() && m_bOverButton ? (GetAsyncKeyState(1) < 0 ? 2 : 1) : 0;
    const WYNPicture picture(kButtonPicture, unsigned(part));
    dc->DrawPicture(picture, button, WYNRect(0, 0, picture.width, picture.height),
                    IsEnabled() ? WYNTrueColorDC::kNormal : WYNTrueColorDC::kDisabled, 1.0f);
    // An open list is marked too, so it repaints after the combo's text changes.
    if (IsListShown())
        m_pList->MarkForRedraw();
    if (m_pDialog)
        m_pDialog->InvalidateRect(&m_rect);
}
