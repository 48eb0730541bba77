/*
 * Keeps a numeric value in the up-down helper and shows it as text built from m_sFormat. Keys, the
 * wheel and the button step the value through the helper, which ends in UpdatePosition or
 * SetPosition. SetPosition sends the value to the buddies first, then applies it here and rewrites
 * the text. Typing works the other way: OnTextModified parses the text into m_fPosition and passes
 * it on to the buddies. With variable increment on, each step first recomputes the line or page
 * magnitude from the current value.
 */
#include "WYNUpDownEditCtrl.h"

#include "ControlRecord.h"
#include "SpinValueText.h"
#include "WYNDialog.h"
#include "WYNMessageMapHelper.h"
#include "WYNPicture.h"
#include "WYNSystemInfo.h"

#include <algorithm>

namespace {

enum : UINT { kKeyUp = 10, kKeyDown = 12 };
// Bounds of a typed value: wide enough for any float text the parser lets through.
constexpr float kTypedBound = 1e20f;

// GetAsyncKeyState returns a negative value while the queried key is held, so this is true while
// either of the two buttons is down.
bool MouseButtonDown() { return GetAsyncKeyState(1) < 0 || GetAsyncKeyState(2) < 0; }

}  // namespace

// A null format becomes the empty string, so m_sFormat always holds a valid string.
WYNUpDownEditCtrl::WYNUpDownEditCtrl(WYNDialog* dialog, int id, const WYNRect& rect, const WCHAR* format,
                                     bool hasButton, bool variableIncrement, int fontId, int style)
    : WYNEditCtrl(dialog, id, rect, fontId, style), m_sFormat(format ? format : u""),
      m_bVariableIncrement(variableIncrement), m_bHasButton(hasButton)
{
    SetDefaults();
}

// Buddies, format and minimum increment come from the record's extra fields, and the two option
// bits come from record.flags.
WYNUpDownEditCtrl::WYNUpDownEditCtrl(WYNDialog* dialog, const ControlRecord& record)
    : WYNEditCtrl(dialog, record), m_nBuddy1(record.extra.Int("buddy1")), m_nBuddy2(record.extra.Int("buddy2")),
      m_sFormat(record.extra.Text("format").c_str()), m_bVariableIncrement((record.flags & kVariableIncrement) != 0),
      m_fMinIncrement(record.extra.Float("increment")), m_bHasButton((record.flags & kHasButton) != 0)
{
    // The defaults run first, and then the record's range and magnitudes replace them; the
    // position keeps the default of 100.
    SetDefaults();
    m_fMin = record.extra.Float("minimum");
    m_fMax = record.extra.Float("maximum");
    m_fLineMagnitude = record.extra.Float("line");
    m_fPageMagnitude = record.extra.Float("page");
}

void WYNUpDownEditCtrl::SetDefaults()
{
    m_fMin = 0;
    m_fMax = 100;
    // The value starts at the top of the default range, 0 to 100.
    m_fPosition = 100;
    m_fLineMagnitude = 5;
    m_fPageMagnitude = 25;
}

void WYNUpDownEditCtrl::SetFormatSpecifier(const WCHAR* format)
{
    // The shown text is not reformatted here; it changes on the next UpdatePosition.
    m_sFormat = format ? format : u"";
    MarkForRedraw();
}

void WYNUpDownEditCtrl::GetFormatSpecifier(WCHAR* buffer, int size) const
{
    if (!buffer || size <= 0)
        return;
    // n counts the terminator. With a 5-character format and size 4, n is 4, and the store below
    // ends the text after 3 characters. With size 10, n is 6, so the copied terminator already
    // ends the text.
    const int n = std::min(m_sFormat.GetLength() + 1, size);
    std::copy_n(static_cast<const WCHAR*>(m_sFormat), n, buffer);
    buffer[size - 1] = 0;
}

// ---- Value and stepping ----

float WYNUpDownEditCtrl::GetBaseIncrement(float value, bool up) const
{
    // The step is taken from the value, the direction, the line magnitude and the minimum
    // increment, all through SpinBaseIncrement.
    return SpinBaseIncrement(value, up, m_fLineMagnitude, m_fMinIncrement);
}

void WYNUpDownEditCtrl::IncrementLine()
{
    // The magnitude is set before the helper steps, so the step fits the value as it is now.
    if (m_bVariableIncrement)
        SetLineMagnitude(GetBaseIncrement(m_fPosition, true));
    WYNKbdUpDownHelper::IncrementLine();
}

void WYNUpDownEditCtrl::DecrementLine()
{
    if (m_bVariableIncrement)
        SetLineMagnitude(GetBaseIncrement(m_fPosition, false));
    WYNKbdUpDownHelper::DecrementLine();
}

void WYNUpDownEditCtrl::IncrementPage()
{
    // A page step is five base steps.
    if (m_bVariableIncrement)
        SetPageMagnitude(5.0f * GetBaseIncrement(m_fPosition, true));
    WYNKbdUpDownHelper::IncrementPage();
}

void WYNUpDownEditCtrl::DecrementPage()
{
    if (m_bVariableIncrement)
        SetPageMagnitude(5.0f * GetBaseIncrement(m_fPosition, false));
    WYNKbdUpDownHelper::DecrementPage();
}

void WYNUpDownEditCtrl::SetBuddyPosition(float value, bool clamp)
{
    if (!m_pDialog)
        return;
    // Both buddy slots are visited; -1 marks an empty slot, and a slot holding this control's own
    // id is skipped.
    for (const int id : {m_nBuddy1, m_nBuddy2}) {
        if (id == -1 || id == m_nID)
            continue;
        WYNControl* buddy = m_pDialog->GetControlFromID(id);
        // A buddy that lacks the up-down helper is skipped.
        auto* helper = dynamic_cast<WYNKbdUpDownHelper*>(buddy);
        if (!helper)
            continue;
        // UpdatePosition is used rather than SetPosition, which on this class would send the value
        // on to the buddy's own buddies.
        helper->UpdatePosition(this, value, clamp);
        buddy->MarkForRedraw();
    }
}

int WYNUpDownEditCtrl::UpdatePosition(WYNControl* from, float value, bool clamp)
{
    // The helper applies and may clamp the value, and the text is then built from the resulting
    // m_fPosition, so a clamped value is what gets shown.
    const int result = WYNKbdUpDownHelper::UpdatePosition(from, value, clamp);
    SetText(FormatSpinValue(m_sFormat, double(m_fPosition)));
    return result;
}

int WYNUpDownEditCtrl::SetPosition(float value, bool clamp)
{
    // Buddies receive the raw value and clamp flag before this control updates itself.
    SetBuddyPosition(value, clamp);
    return UpdatePosition(this, value, clamp);
}

// While a mouse button is still down, for example during a drag, the change is reported as
// tracking; otherwise it is reported as a final change.
void WYNUpDownEditCtrl::NotifyPositionChange() { Notify(MouseButtonDown() ? eMsgTracking : eMsgChanged, nullptr); }

void WYNUpDownEditCtrl::OnTextModified()
{
    // Empty text leaves the position as it is. Limite bounds the parsed text to ±kTypedBound, not
    // to the control's range, and buddies are asked to clamp.
    if (!m_sText.IsEmpty()) {
        m_fPosition = Limite(m_sText, -kTypedBound, kTypedBound);
        SetBuddyPosition(m_fPosition, true);
    }
    WYNEditCtrl::OnTextModified();
}

// ---- Keys and wheel ----

int WYNUpDownEditCtrl::OnKeyDown(UINT key, UINT repeat, UINT flags)
{
    // Sauvegarde runs when one of the two listed keys follows a different key, so holding or
    // repeating the same key calls it only once.
    if (key != UINT(m_nLastKey) && (key == kKeyUp || key == kKeyDown))
        Sauvegarde(m_nEditRun != 0);
    m_nLastKey = int(key);
    // When the edit handles the key itself (it returns 0), no step is taken.
    if (WYNEditCtrl::OnKeyDown(key, repeat, flags) == 0)
        return 0;
    const int result = OnHelperKeyDown(key, repeat, flags);
    // The text is read back after the step so that buddies follow the new value.
    OnTextModified();
    return result;
}

int WYNUpDownEditCtrl::OnMouseWheel(UINT flags, short delta, const WYNPoint& p)
{
    // The wheel is always reported as handled.
    OnHelperMouseWheel(flags, delta, p);
    return 0;
}

// ---- Geometry ----

void WYNUpDownEditCtrl::GetEditRect(WYNRect* rect) const
{
    *rect = m_rect;
    // The edit area leaves 9 pixels for the button, or 1 pixel when there is no button.
    rect->right -= m_bHasButton ? 9 : 1;
}

void WYNUpDownEditCtrl::GetButtonRect(WYNRect* rect) const
{
    // The button sits at the top-right corner, one pixel down, with the size of the button
    // picture.
    const WYNPicture picture(kButtonPicture, 0);
    *rect = WYNRect(m_rect.right - picture.width, m_rect.top + 1, m_rect.right, m_rect.top + 1 + picture.height);
}

bool WYNUpDownEditCtrl::IsPointInUpDownButton(const WYNPoint& p) const
{
    if (!m_bHasButton)
        return false;
    WYNRect button;
    GetButtonRect(&button);
    return button.PtInRect(p);
}
