/*
 * Edits a caller's colour in place through two linked sets of value controls,
 * hue/lightness/saturation and red/green/blue, plus custom fields built over placeholder controls.
 * SetupWindow swaps in the fields and fills both sets of values. OnWYNCommand then recomputes
 * whichever set the user did not touch through the CLR, refreshes the preview and fields, and on
 * committed changes pushes the colour to the owning swatch. OK rereads red, green and blue and
 * reports eMsgChanged; Cancel restores the colour copied at construction.
 */
#include "WYNColorSelectionDialog.h"

#include "WYNColorCtrl.h"
#include "WYNGdi.h"
#include "WYNMessageMapHelper.h"

// m_clrStart is a copy kept for OnCancel, while m_pColor aliases the caller's colour, so every
// edit lands in it at once.
WYNColorSelectionDialog::WYNColorSelectionDialog(WYNColorCtrl* owner, CLR* colour)
    : WYNDialog(owner->GetParentDialog(), kResourceID, 7), m_pOwner(owner), m_clrStart(*colour), m_pColor(colour)
{
    m_pColor->ToHLS(m_fHue, m_fLum, m_fSat);
}

// Returns nullptr when the resource has no control with this id, leaving the matching member
// pointer null for callers to test.
template <class C> C* WYNColorSelectionDialog::ReplacePlaceholder(int id)
{
    WYNControl* old = GetControlFromID(id);
    if (!old)
        return nullptr;
    // The new control is built from the old one while it still exists; the old one is destroyed
    // and freed only after the replacement has taken its place.
    C* made = new C(this, old);
    ReplaceControl(made, old);
    old->DestroyControl();
    delete old;
    made->SetupControl();
    return made;
}

void WYNColorSelectionDialog::SetupWindow()
{
    WYNDialog::SetupWindow();
    m_pHueSat = ReplacePlaceholder<WYNColorSelectionCtrl>(kHueSatField);
    m_pLum = ReplacePlaceholder<WYNLumSelectionCtrl>(kLumStrip);
    // The pointer measures on the strip, so it needs one.
    if (m_pLum)
        m_pPointer = ReplacePlaceholder<WYNLumRegleCtrl>(kLumPointer);
    // A resource whose control 101 is something else gets no preview rather than a crash.
    m_pPreview = dynamic_cast<WYNColorCtrl*>(GetControlFromID(kPreview));
    // Both sets are written from the stored colour so they agree before any user input.
    WriteHLS();
    WriteRGB();
    if (m_pPreview)
        m_pPreview->SetColor(*m_pColor);
    if (WYNControl* strip = GetControlFromID(kLumStrip))
        strip->MarkForRedraw();
}

void WYNColorSelectionDialog::WriteHLS()
{
    // The stored components are scaled to 0..255 positions; for example, a lightness of 0.5 is
    // written as 127.9995.
    SetDlgItemPosition(kHue, m_fHue * kWriteFactor);
    SetDlgItemPosition(kLum, m_fLum * kWriteFactor);
    SetDlgItemPosition(kSat, m_fSat * kWriteFactor);
}

void WYNColorSelectionDialog::WriteRGB()
{
    SetDlgItemPosition(kRed, m_pColor->r);
    SetDlgItemPosition(kGreen, m_pColor->g);
    SetDlgItemPosition(kBlue, m_pColor->b);
}

void WYNColorSelectionDialog::MarkFieldsForRedraw()
{
    for (int id : {kHueSatField, kLumStrip, kLumPointer})
        if (WYNControl* c = GetControlFromID(id))
            c->MarkForRedraw();
}

// Positions come from value controls bounded to 0..255; a position outside still gives a
// channel in range.
static uint8_t Channel(float position)
{
    // A NaN or negative position gives 0. For example, 300 gives 255 and 12.7 truncates to 12.
    if (!(position > 0))
        return 0;
    return position >= 255 ? 255 : uint8_t(position);
}

int WYNColorSelectionDialog::OnWYNCommand(int message, int id, void* param)
{
    if (message != eMsgChanged && message != eMsgTracking)
        return WYNDialog::OnWYNCommand(message, id, param);
    // Touching a red, green or blue control derives the hue, lightness and saturation values and
    // rewrites only those, so the controls being dragged are never written back; the reverse holds
    // for the other branch.
    if (id == kRed || id == kGreen || id == kBlue) {
        m_pColor->r = Channel(GetDlgItemPosition(kRed));
        m_pColor->g = Channel(GetDlgItemPosition(kGreen));
        m_pColor->b = Channel(GetDlgItemPosition(kBlue));
        m_pColor->ToHLS(m_fHue, m_fLum, m_fSat);
        WriteHLS();
    } else {
        m_fHue = GetDlgItemPosition(kHue) * kReadFactor;
        m_fLum = GetDlgItemPosition(kLum) * kReadFactor;
        m_fSat = GetDlgItemPosition(kSat) * kReadFactor;
        m_pColor->FromHLS(m_fHue, m_fLum, m_fSat);
        WriteRGB();
    }
    if (m_pPreview)
        m_pPreview->SetColor(*m_pColor);
    MarkFieldsForRedraw();
    // Plain tracking messages only refresh the dialog; the owner hears of a change only once it is
    // committed.
    if (message == eMsgChanged)
        Modified();
    return 0;
}

bool WYNColorSelectionDialog::ConfineDrag(const WYNUserDisplayCtrl& field, const WYNPoint& p)
{
    WYNRect d;
    field.GetUserDisplayRect(&d);
    // A drag starting outside the display is not confined.
    if (!d.PtInRect(p))
        return false;
    // The display rectangle is in dialog coordinates, so only its top-left is converted and the
    // width and height carry over.
    const WYNPoint a = PointToScreen(WYNPoint(d.left, d.top));
    const WYNRect screen(a.x, a.y, a.x + d.Width(), a.y + d.Height());
    ClipCursor(&screen);
    return true;
}

// Used after SetHueSat or SetLum: writes those values, then derives the red, green and blue values
// from them, in that order.
void WYNColorSelectionDialog::ReactualiserElement()
{
    WriteHLS();
    m_pColor->FromHLS(m_fHue, m_fLum, m_fSat);
    WriteRGB();
    if (m_pPreview)
        m_pPreview->SetColor(*m_pColor);
    Modified();
}

void WYNColorSelectionDialog::Modified()
{
    m_pOwner->SetColor(*m_pColor);
    m_pOwner->Notify(eMsgTracking, nullptr);
}

void WYNColorSelectionDialog::OnOK()
{
    // The colour is rebuilt from the red, green and blue controls as they stand before the owner
    // gets eMsgChanged.
    m_pColor->r = Channel(GetDlgItemPosition(kRed));
    m_pColor->g = Channel(GetDlgItemPosition(kGreen));
    m_pColor->b = Channel(GetDlgItemPosition(kBlue));
    m_pOwner->Notify(eMsgChanged, nullptr);
    EndDialog(eCmdOK);
}

void WYNColorSelectionDialog::OnCancel()
{
    *m_pColor = m_clrStart;
    // Restores the owner's swatch to the starting colour as well, since every earlier edit had
    // already reached it.
    Modified();
    EndDialog(eCmdCancel);
}
