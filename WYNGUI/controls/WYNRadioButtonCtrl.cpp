/*
 * Implements a radio button as a toggle button that, once selected, clears the other radio buttons
 * next to it in the dialog's control order. The group is walked backward and forward from this
 * button until a non-radio control, or this button itself, is reached. Selection comes through
 * ButtonAction, the arrow keys or SetToggleDown(true). Painting draws either a push button or a
 * frame, an interior part and a dot beside the caption.
 */
#include "WYNRadioButtonCtrl.h"

#include "CLR.h"
#include "WYNDialog.h"
#include "WYNPicture.h"
#include "WYNTrueColorDC.h"

namespace {
const CLR kDarkText(45, 47, 62), kLightText(90, 95, 125);

WYNRadioButtonCtrl* AsRadio(WYNControl* c) { return dynamic_cast<WYNRadioButtonCtrl*>(c); }
}  // namespace

WYNRadioButtonCtrl::WYNRadioButtonCtrl(WYNDialog* dialog, int id, const WYNRect& rect, int fontId, int style)
    : WYNTextButtonCtrl(dialog, id, rect, fontId, style)
{
    m_bToggle = 1;
}

WYNRadioButtonCtrl::WYNRadioButtonCtrl(WYNDialog* dialog, const ControlRecord& record)
    : WYNTextButtonCtrl(dialog, record)
{
    m_bToggle = 1;
}

bool WYNRadioButtonCtrl::HandlesFocus() const
{
    // The button takes focus only while selected or being pressed.
    return IsVisible() && IsEnabled() && (m_bToggleDown || m_bPressed);
}

void WYNRadioButtonCtrl::ManageRadioBuddies()
{
    if (!m_pDialog)
        return;
    // Clearing calls SetToggleDown(false), which does not walk the group again. Disabled or hidden
    // buttons keep their state.
    auto clear = [](WYNRadioButtonCtrl* r) {
        if (r->IsEnabled() && r->IsVisible())
            r->SetToggleDown(false);
    };
    // The walk stops at the first non-radio neighbour, or at this button when it comes back round
    // to it.
    for (WYNRadioButtonCtrl* r = AsRadio(m_pDialog->GetPreviousControl(this)); r && r != this;
         r = AsRadio(m_pDialog->GetPreviousControl(r)))
        clear(r);
    for (WYNRadioButtonCtrl* r = AsRadio(m_pDialog->GetNextControl(this)); r && r != this;
         r = AsRadio(m_pDialog->GetNextControl(r)))
        clear(r);
}

void WYNRadioButtonCtrl::SetToggleDown(bool down)
{
    WYNButtonCtrl::SetToggleDown(down);
    if (down)
        ManageRadioBuddies();
}

void WYNRadioButtonCtrl::ButtonAction()
{
    // A selected button ignores a second click, so the user cannot clear it.
    if (m_bToggleDown)
        return;
    // The others are cleared before the base action runs for this button.
    ManageRadioBuddies();
    WYNButtonCtrl::ButtonAction();
    MarkForRedraw();
}

int WYNRadioButtonCtrl::OnKeyDown(UINT key, UINT, UINT)
{
    if (key != kKeyUp && key != kKeyDown)
        return 1;
    if (!m_pDialog)
        return 0;
    // An arrow toward a control that is not a radio button does nothing, yet the key still counts
    // as handled.
    WYNControl* next = key == kKeyUp ? m_pDialog->GetPreviousActiveControl(this) : m_pDialog->GetNextActiveControl(this);
    if (WYNRadioButtonCtrl* r = AsRadio(next)) {
        r->ButtonAction();
        r->SetFocus();
        r->MarkForRedraw();
    }
    return 0;
}

void WYNRadioButtonCtrl::PaintButtonState(WYNTrueColorDC* dc, EButtonState state)
{
    if (IsButtonType()) {
        PaintPushButton(dc, state);
        return;
    }
    const bool enabled = IsEnabled() != 0;
    if (m_pDialog)
        m_pDialog->EraseBackground(dc, &m_rect);
    const WYNPicture frame(13, 0);
    WYNRect at = m_rect;
    dc->CopyPicture(&frame, &at);
    // Hovering shows interior part 1 and a press shows part 2. A selected or disabled button
    // always shows part 0.
    int part = m_bHovering ? 1 : 0;
    if (state == ePressed)
        part = 2;
    if (state == eToggled || !enabled)
        part = 0;
    const WYNPicture interior(14, unsigned(part));
    WYNRect inner = m_rect;
    inner.Offset(1, 2);
    dc->CopyPicture(&interior, &inner, enabled ? WYNTrueColorDC::kNormal : WYNTrueColorDC::kDisabled);
    WYNRect mark = m_rect;
    mark.Offset(0, 1);
    WYNRect text = m_rect;
    // The caption starts 3 pixels past the frame picture.
    text.left += frame.width + 3;
    const WYNPicture dot(15, 0);
    const bool marked = state == ePressed || state == eToggled;
    const bool hasText = m_pFont && !m_sText.IsEmpty();
    if (!enabled) {
        if (hasText)
            dc->TextOut(m_pFont, &text, m_sText, m_nStyle, IsDown() ? kDarkText : kLightText, 0.4f);
        if (marked)
            dc->CopyPictureAlpha(&dot, &mark, 0.4f);
        return;
    }
    if (hasText)
        dc->TextOut(m_pFont, &text, m_sText, m_nStyle, state == eNormal ? kLightText : kDarkText, 0.0f);
    if (marked)
        dc->CopyPicture(&dot, &mark);
}
