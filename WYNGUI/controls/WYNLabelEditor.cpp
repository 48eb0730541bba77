/*
 * Builds and runs the in-place label editor. Create sizes the window over the label and fills it
 * with one edit field holding the text, all of it selected, with the field capturing input. OnOK
 * hands the edit's text to LabelChanged and ends the dialog. Losing the focus while m_bEnded is
 * clear cancels.
 */
#include "WYNLabelEditor.h"

#include "WYNCursor.h"
#include "WYNEditCtrl.h"

WYNLabelEditor::WYNLabelEditor(WYNDialog* parent, const WCHAR* label, const WYNRect& rect)
    : WYNDialog(parent, -1, -1), m_sLabel(label ? label : u""), m_rect(rect)
{
    SetFlags(int(GetDialogFlags() | kResizable | kFixedPosition));
}

int WYNLabelEditor::Create(int group)
{
    const int created = WYNDialog::Create(group, 0);
    // A zero from the dialog's Create is passed back as it is, and no edit field is made.
    if (!created)
        return created;
    SetMinWindowSize(WYNSize(5, 14));
    SetWindowPos(nullptr, m_rect.left, m_rect.top, m_rect.Width(), m_rect.Height(), 4);
    WYNRect client;
    GetClientRect(&client);
    m_pEdit = new WYNEditCtrl(this, kEditID, client, 0, 1);
    AddControl(m_pEdit);
    ShowWindow(5);
    m_pEdit->SetCapture();
    SetFocusControlID(kEditID);
    WYNSetCursor(WYNEditCtrl::kCursorIBeam);
    m_pEdit->SetText(m_sLabel);
    m_pEdit->SetSel(0, m_sLabel.GetLength() - 1);
    m_pEdit->PutCursorAtEnd();
    m_pEdit->MarkForRedraw();
    return created;
}

void WYNLabelEditor::OnWYNKillFocus(WYNWnd* newFocus)
{
    WYNDialog::OnWYNKillFocus(newFocus);
    if (!m_bEnded)
        OnCancel();
}

void WYNLabelEditor::OnOK()
{
    // The whole text, however long: a label is never cut to a fixed buffer.
    LabelChanged(GetDlgItemText(kEditID));
    EndDialog(eCmdOK);
}
