/*
 * Draws a slider as one part of a multi-part picture. The position chooses the part and blends in
 * the following part in proportion to how far the position lies between them. The part count comes
 * from part 0's first word, read by each constructor after the picture number is stored. A press
 * records where the range's minimum would lie, so each later pointer move gives the value from the
 * displacement over the control's width. Painting draws a shaded, recessed frame and then the
 * blended picture inside it.
 */
#include "WYNPictureSliderCtrl.h"

#include "CLR.h"
#include "ControlRecord.h"
#include "WYNDialog.h"
#include "WYNPicture.h"
#include "WYNTrueColorDC.h"

WYNPictureSliderCtrl::WYNPictureSliderCtrl(WYNDialog* dialog, int id, const WYNRect& rect, unsigned picture)
    : WYNSliderCtrl(dialog, id, rect, 0), m_nPicture(picture)
{
    ReadPartCount();
}

WYNPictureSliderCtrl::WYNPictureSliderCtrl(WYNDialog* dialog, const ControlRecord& record)
    : WYNSliderCtrl(dialog, record), m_nPicture(record.extra.Unsigned("picture"))
{
    ReadPartCount();
}

void WYNPictureSliderCtrl::ReadPartCount()
{
    const WYNPicture first(m_nPicture, 0u);
    m_nPartCount = first.firstWord > 0 ? first.firstWord : 1;  // a damaged count shows part 0 alone
}

void WYNPictureSliderCtrl::GetSliderRect(WYNRect* rect) const
{
    *rect = WYNRect(m_rect.left + 2, m_rect.top + 2, m_rect.right - 1, m_rect.bottom - 1);
}

void WYNPictureSliderCtrl::PartShown(int* part, float* weight) const
{
    // The fraction is spread over count-1 gaps. With 5 parts and a fraction of 0.6, f is 2.4, so
    // part 2 is shown with 0.4 of part 3 mixed in. At the maximum, f is 4: the last part, unmixed.
    const float f = RangeFraction(m_fPosition) * float(m_nPartCount - 1);
    // A negative f, from a position below the minimum, falls to part 0.
    int i = f >= 0 ? int(f) : 0;
    if (i >= m_nPartCount)
        i = m_nPartCount - 1;
    *part = i;
    // Only above the part: a position below the minimum shows the first part unmixed.
    *weight = f > float(i) && i < m_nPartCount - 1 ? f - float(i) : 0.0f;
}

float WYNPictureSliderCtrl::GetPositionFromPoint(const WYNPoint& p) const
{
    const int width = m_rect.Width();
    if (width <= 0)
        return m_fMin;
    // Example: range 0 to 100, width 200, drag origin 70. A pointer at x 120 gives 50/200 of 100,
    // so 25. Nothing clamps the result here.
    return (m_fMax - m_fMin) * float(p.x - m_nDragOrigin) / float(width) + m_fMin;
}

// The press fixes where the minimum lies for this drag, so pressing never moves the value.
int WYNPictureSliderCtrl::OnLButtonDown(UINT flags, const WYNPoint& p)
{
    const float range = m_fMax - m_fMin;
    const float along = range != 0 ? float(m_rect.Width()) * (m_fPosition - m_fMin) / range : 0.0f;
    // Example: position 25 in 0 to 100 on a width of 200 puts it 50 pixels along. A press at x 120
    // sets the origin to 70, and GetPositionFromPoint at 120 returns 25 again. An empty range puts
    // the origin at the press.
    m_nDragOrigin = p.x - int(along);
    return WYNSliderCtrl::OnLButtonDown(flags, p);
}

uint32_t WYNPictureSliderCtrl::WriteControl(ControlRecord& record) const
{
    WYNSliderCtrl::WriteControl(record);
    // The base writes the ordinary slider layout. A copy is kept so its six shared fields can be
    // moved into the layout of kind 24, which also holds the picture number. Each of the six names
    // must be present in both layouts.
    const ControlFields slider = record.extra;
    record.kind = 24;
    record.extra = ControlFields::For(record.Spec()->fields);
    for (const char* name : {"minimum", "maximum", "line", "page", "buddy1", "buddy2"})
        record.extra.Find(name)->word = slider.Find(name)->word;
    record.extra.Find("picture")->word = m_nPicture;
    return record.kind;
}

void WYNPictureSliderCtrl::PaintControl(WYNTrueColorDC* dc)
{
    if (IsOutsideDialog(dc))
        return;
    WYNControl::PaintControl(dc);
    int part = 0;
    float weight = 0;
    PartShown(&part, &weight);
    WYNPicture shown(m_nPicture, unsigned(part));
    // Only a nonzero weight costs a second picture. The last part never gets one, so part+1 never
    // passes the count.
    if (weight > 0)
        shown.BlendWithPicture(WYNPicture(m_nPicture, unsigned(part + 1)), weight);
    WYNRect r;
    GetSliderRect(&r);
    const int copy = !m_bEnabled ? WYNTrueColorDC::kDisabled
                                 : (IsHovering() ? WYNTrueColorDC::kHighlight : WYNTrueColorDC::kNormal);
    // The picture fills the slider rectangle, inset two pixels at the top and left and one at the
    // bottom and right, so the frame stays visible.
    dc->CopyPicture(&shown, &r, copy);
}

void WYNPictureSliderCtrl::PaintFullControl(WYNTrueColorDC* dc)
{
    if (IsOutsideDialog(dc))
        return;
    WYNControl::PaintControl(dc);
    if (m_pDialog)
        m_pDialog->EraseBackground(dc, &m_rect);
    PaintFrame(dc);
    PaintControl(dc);
}

namespace {

// Signed amounts added to blue, green and red.
CLR Shade(int blue, int green, int red) { return CLR(uint8_t(int8_t(red)), uint8_t(int8_t(green)), uint8_t(int8_t(blue))); }

}  // namespace

void WYNPictureSliderCtrl::PaintFrame(WYNTrueColorDC* dc)
{
    const WYNRect& r = m_rect;
    const int w = r.Width(), h = r.Height();
    // Darker lines along the top and left and lighter ones along the bottom and right make the
    // frame look sunk in. Shade wraps the signed amounts into bytes.
    dc->DrawHorizontalLineRelative(WYNPoint(r.left + 2, r.top + 1), w - 3, Shade(-25, -35, -35));
    dc->DrawHorizontalLineRelative(WYNPoint(r.left + 2, r.top), w - 3, Shade(-8, -11, -10));
    dc->DrawHorizontalLineRelative(WYNPoint(r.left + 2, r.bottom - 1), w - 3, Shade(15, 27, 29));
    dc->DrawVerticalLineRelative(WYNPoint(r.left, r.top + 1), h - 2, Shade(-8, -11, -10));
    dc->DrawVerticalLineRelative(WYNPoint(r.left + 1, r.top + 2), h - 4, Shade(-26, -35, -35));
    dc->DrawVerticalLineRelative(WYNPoint(r.right - 1, r.top + 1), h - 2, Shade(15, 26, 29));
}
