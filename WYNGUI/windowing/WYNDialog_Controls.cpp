// The dialog's control list (paint order, reverse hit-test order and Tab order) and the
// item accessors by id.
#include "WYNDialog.h"

#include "../controls/WYNControl.h"
#include "WYNTrueColorDC.h"

#include <algorithm>

WYNControl* WYNDialog::GetControlAt(int index) const
{
    // The index is checked against both ends, so a negative index or one past the end gives
    // nullptr. That is why an index that names no control (as with the focus and tooltip fields)
    // is harmless here.
    return index >= 0 && index < int(m_aControls.size()) ? m_aControls[size_t(index)] : nullptr;
}

// Appends the control at the end of the list, which is the top of the paint order. It only
// invalidates the control's own rect.
void WYNDialog::AddControl(WYNControl* control)
{
    if (!control)
        return;
    m_aControls.push_back(control);
    // A control added before the dialog is initialised is not set up here.
    if (m_bInitialised)
        control->SetupControl();
    const WYNRect r = control->GetControlRect();
    InvalidateRect(&r);
}

// The control goes only into the background list and gets the background flag. It is not put into
// m_aControls, so it is not hit-tested, focused or deleted by CleanUp through this call.
void WYNDialog::AddControlToBackground(WYNControl* control)
{
    m_aBackground.push_back(control);
    control->SetFlags(control->GetFlags() | WYNControl::kBackground);
}

void WYNDialog::InsertControlAt(WYNControl* control, int index)
{
    // An index at or past the end appends the control. It is then moved to sit just right of the
    // previous last control, at that control's top.
    if (m_aControls.empty() || index >= int(m_aControls.size())) {
        WYNControl* last = m_aControls.empty() ? nullptr : m_aControls.back();
        m_aControls.push_back(control);
        if (m_bInitialised)
            control->SetupControl();
        const WYNRect own = control->GetControlRect();
        if (last) {
            const WYNRect l = last->GetControlRect();
            control->SetControlPos(l.right, l.top, own.Width(), own.Height(), 0);
        }
        const WYNRect r = control->GetControlRect();
        InvalidateRect(&r);
        return;
    }
    index = std::max(index, 0);
    // The new control takes over the top-left of the control it displaces. Each later control
    // shifts right by the new control's width. For example, inserting a 40-wide control at index
    // 2, where the old control sat at (100,10), puts it at (100,10) and adds 40 to the left of
    // every control from index 3 on.
    const WYNRect old = m_aControls[size_t(index)]->GetControlRect();
    m_aControls.insert(m_aControls.begin() + index, control);
    // These fields hold list indices, not ids, so each one at or after the insertion point moves
    // up by one to keep naming the same control.
    for (int* i : {&m_nFocusControl, &m_nTooltipControl, &m_nTooltipSuppressed})
        if (*i >= index)
            ++*i;
    if (m_bInitialised)
        control->SetupControl();
    const WYNRect own = control->GetControlRect();
    control->SetControlPos(old.left, old.top, own.Width(), own.Height(), 0);
    for (size_t i = size_t(index) + 1; i < m_aControls.size(); ++i) {
        const WYNRect r = m_aControls[i]->GetControlRect();
        m_aControls[i]->SetControlPos(r.left + own.Width(), r.top, r.Width(), r.Height(), 0);
    }
    InvalidateRect(nullptr);
}

void WYNDialog::RemoveControl(WYNControl* control)
{
    const int index = GetControlIndex(control);
    if (index < 0)
        return;
    if (control->GetControlID() == m_nCaptureControlID)
        control->ReleaseCapture();
    // Index fields that point at the removed control are cleared before the erase below. Those
    // pointing past it drop by one after the erase, so they keep naming the same control.
    for (int* i : {&m_nFocusControl, &m_nTooltipControl, &m_nTooltipSuppressed})
        if (*i == index)
            *i = kNoControl;
    m_aBackground.erase(std::remove(m_aBackground.begin(), m_aBackground.end(), control), m_aBackground.end());
    for (WYNControl* c : m_aControls)
        if (c != control)
            c->RemoveControlIfExists(control);
    if (control->IsContainer())
        for (WYNControl* c : m_aControls)
            if (c->GetParentControl() == control)
                c->SetParentControl(nullptr);
    // The background is redrawn over the control's rect only while the back buffer exists. This
    // happens before the erase, while the control is still valid.
    if (control->IsVisible() && m_pBackBuffer) {
        WYNTrueColorDC dc(this);
        const WYNRect r = control->GetControlRect();
        EraseBackground(&dc, &r);
    }
    m_aControls.erase(m_aControls.begin() + index);
    for (int* i : {&m_nFocusControl, &m_nTooltipControl, &m_nTooltipSuppressed})
        if (*i > index)
            --*i;
}

void WYNDialog::ReplaceControl(WYNControl* newControl, WYNControl* oldControl)
{
    const int index = GetControlIndex(oldControl);
    if (index < 0)
        return;
    // The new control keeps the old one's index, so the focus and tooltip indices need no change.
    m_aControls[size_t(index)] = newControl;
    std::replace(m_aBackground.begin(), m_aBackground.end(), oldControl, newControl);
    if (WYNControl* parent = newControl->GetParentControl())
        parent->ReplaceControlIfExists(newControl, oldControl);
    // Children of the old container are moved to the new one, so none is left pointing at the
    // replaced control.
    if (oldControl->IsContainer())
        for (WYNControl* c : m_aControls)
            if (c->GetParentControl() == oldControl)
                c->SetParentControl(newControl);
}

void WYNDialog::CleanUp()
{
    // The dialog deletes every control in its list, so it owns them.
    for (WYNControl* c : m_aControls)
        delete c;
    m_aControls.clear();
    // The background list only points at controls just deleted.
    m_aBackground.clear();
    m_nCaptureControlID = kNoControl;
    m_nFocusControl = m_nTooltipControl = m_nTooltipSuppressed = kNoControl;
    delete[] m_pBackBuffer;
    m_pBackBuffer = nullptr;
    m_sizeBackBuffer = WYNSize();
}

bool WYNDialog::HasControlWithID(int id) const { return GetControlFromID(id) != nullptr; }

WYNControl* WYNDialog::GetControlFromID(int id) const
{
    for (WYNControl* c : m_aControls)
        if (c->GetControlID() == id)
            return c;
    return nullptr;
}

int WYNDialog::GetNextFreeControlID() const
{
    // Ids are searched linearly from 10000 up to 59999; -1 means every id in that range is taken.
    for (int id = 10000; id < 60000; ++id)
        if (!HasControlWithID(id))
            return id;
    return -1;
}

int WYNDialog::GetControlIndex(const WYNControl* control) const
{
    // The list is scanned from the end, so a pointer listed twice gives its topmost index. The
    // result is -1 when the pointer is absent.
    for (size_t i = m_aControls.size(); i-- > 0;)
        if (m_aControls[i] == control)
            return int(i);
    return -1;
}

WYNControl* WYNDialog::GetNextControl(const WYNControl* control) const
{
    if (m_aControls.empty())
        return nullptr;
    const int i = GetControlIndex(control);
    // An unknown control gives i = -1, so the result is the first control; the last control wraps
    // to index 0.
    return m_aControls[size_t(i + 1) % m_aControls.size()];
}

WYNControl* WYNDialog::GetPreviousControl(const WYNControl* control) const
{
    if (m_aControls.empty())
        return nullptr;
    const int i = GetControlIndex(control);
    // Both the first control and an unknown one give the last control.
    return m_aControls[i <= 0 ? m_aControls.size() - 1 : size_t(i - 1)];
}

void WYNDialog::SetDlgItemText(int id, const WCHAR* text)
{
    if (WYNControl* c = GetControlFromID(id))
        c->SetText(text);
}

void WYNDialog::GetDlgItemText(int id, WCHAR* buffer, int size) const
{
    if (WYNControl* c = GetControlFromID(id))
        c->GetText(buffer, size);
    else if (buffer && size > 0)
        buffer[0] = 0;
}

WYNString WYNDialog::GetDlgItemText(int id) const
{
    WYNControl* c = GetControlFromID(id);
    return c ? c->GetText() : WYNString();
}

void WYNDialog::ShowDlgItem(int id, bool show)
{
    if (WYNControl* c = GetControlFromID(id))
        c->Show(show);
}

bool WYNDialog::IsDlgItemVisible(int id) const
{
    WYNControl* c = GetControlFromID(id);
    return c && c->IsVisible();
}

void WYNDialog::EnableDlgItem(int id, bool enable)
{
    if (WYNControl* c = GetControlFromID(id))
        c->Enable(enable);
}

bool WYNDialog::IsDlgItemEnabled(int id) const
{
    WYNControl* c = GetControlFromID(id);
    return c && c->IsEnabled();
}

void WYNDialog::CheckDlgButton(int id, unsigned check)
{
    WYNControl* c = GetControlFromID(id);
    if (c && c->IsToggle())
        c->SetToggleDown(check != 0);
}

int WYNDialog::IsDlgButtonChecked(int id) const
{
    WYNControl* c = GetControlFromID(id);
    if (!c || !c->IsToggle())
        return 0;
    const int down = c->IsToggleDown();
    // Any value other than 0 or 1 from IsToggleDown is reported as 2, so a return of 3 gives 2.
    return down == 0 ? 0 : down == 1 ? 1 : 2;
}

void WYNDialog::SetDlgItemPosition(int id, float position)
{
    if (WYNControl* c = GetControlFromID(id))
        c->SetItemPosition(position);
}

float WYNDialog::GetDlgItemPosition(int id) const
{
    float position = 0.0f;
    if (WYNControl* c = GetControlFromID(id))
        if (!c->GetItemPosition(&position))
            position = 0.0f;
    return position;
}

WYNRect WYNDialog::GetDlgItemRect(int id) const
{
    WYNControl* c = GetControlFromID(id);
    return c ? c->GetControlRect() : WYNRect();
}
