/*
 * A dialog up-down button that steps a float position between a minimum and a maximum. It is built
 * either from a control record, which gives the range, the line and page steps (scaled by
 * kMagnitudeScale) and two buddy control ids, or from a template control at a fixed size, and
 * WriteControl stores the same fields back. A click without movement increments by one line in the
 * upper half and decrements in the lower half. Pressing and then moving vertically past a
 * threshold starts a drag instead: the cursor is hidden and captured, and it is warped back to the
 * press point after each step. Painting picks picture frames by enabled, hovered, pressed and
 * dragging state, and by the half under the pointer.
 */
#include "WYNUpDownButtonCtrl.h"

#include "ControlRecord.h"
#include "PointerAssociation.h"
#include "WYNBuddyUpdate.h"
#include "WYNCursor.h"
#include "WYNDialog.h"
#include "WYNMessageMapHelper.h"
#include "WYNPicture.h"
#include "WYNSystemInfo.h"
#include "WYNTrueColorDC.h"
#include "Windows.h"

#include <cstdlib>
#include <cstring>

WYNUpDownButtonCtrl::WYNUpDownButtonCtrl(WYNDialog* dialog, const ControlRecord& record)
    : WYNButtonCtrl(dialog, record), WYNCursorHelper(kCursor)
{
    SetDefaults();
    SetStoredRange(record.extra.Float("minimum"), record.extra.Float("maximum"));
    m_fLineMagnitude = record.extra.Float("line") * kMagnitudeScale;
    m_fPageMagnitude = record.extra.Float("page") * kMagnitudeScale;
    m_nBuddy1 = record.extra.Int("buddy1");
    m_nBuddy2 = record.extra.Int("buddy2");
}

WYNUpDownButtonCtrl::WYNUpDownButtonCtrl(WYNControl* templateControl)
    : WYNButtonCtrl(templateControl), WYNCursorHelper(kCursor)
{
    SetDefaults();
    // A control made from a template gets the fixed kWidth by kHeight size.
    m_rect.right = m_rect.left + kWidth;
    m_rect.bottom = m_rect.top + kHeight;
}

void WYNUpDownButtonCtrl::SetDefaults()
{
    m_fMin = 0;
    m_fMax = 100;
    // The position starts at the top of the default range.
    m_fPosition = 100;
    m_fLineMagnitude = 5;
    m_fPageMagnitude = 25;
}

void WYNUpDownButtonCtrl::FlipControl()
{
    WYNControl::SetControlPos(m_rect.top, m_rect.left, m_rect.Height(), m_rect.Width(), 0);
}

// The magnitudes go back as the record gave them, so reading what was written keeps the
// steps the button had.
uint32_t WYNUpDownButtonCtrl::WriteControl(ControlRecord& record) const
{
    WYNControl::WriteControl(record);
    record.kind = 9;
    record.extra = ControlFields::For(record.Spec()->fields);
    const float floats[] = {m_fMin, m_fMax, m_fLineMagnitude / kMagnitudeScale, m_fPageMagnitude / kMagnitudeScale};
    const char* names[] = {"minimum", "maximum", "line", "page"};
    // memcpy puts the float's bit pattern into the 32-bit word unchanged, with no numeric
    // conversion.
    for (int i = 0; i < 4; ++i)
        std::memcpy(&record.extra.Find(names[i])->word, &floats[i], sizeof(float));
    record.extra.Find("buddy1")->word = uint32_t(m_nBuddy1);
    record.extra.Find("buddy2")->word = uint32_t(m_nBuddy2);
    return record.kind;
}

int WYNUpDownButtonCtrl::SetPosition(float value, bool clamp)
{
    // Both buddies get the value before the button's own position is updated; the clamp flag is
    // passed only to the button's own update.
    UpdateBuddyPosition(m_pDialog, m_nBuddy1, this, value, true);
    UpdateBuddyPosition(m_pDialog, m_nBuddy2, this, value, true);
    return UpdatePosition(this, value, clamp);
}

void WYNUpDownButtonCtrl::NotifyPositionChange()
{
    // A negative GetAsyncKeyState result means the key is held, so a change made while either key
    // is down is sent as tracking, otherwise as a final change.
    const bool buttonDown = GetAsyncKeyState(1) < 0 || GetAsyncKeyState(2) < 0;
    Notify(buttonDown ? eMsgTracking : eMsgChanged, nullptr);
}

int WYNUpDownButtonCtrl::OnLButtonDown(UINT flags, const WYNPoint& p)
{
    WYNButtonCtrl::OnLButtonDown(flags, p);
    // The anchor is taken only when the base button accepted the press, and any earlier drag flag
    // is cleared.
    if (m_bPressed) {
        m_bDragging = 0;
        m_ptAnchor = p;
        WYNSetCursor(kDragCursor);
    }
    return 0;
}

void WYNUpDownButtonCtrl::WarpToAnchor()
{
    if (!m_pDialog)
        return;
    const WYNPoint s = m_pDialog->PointToScreen(m_ptAnchor);
    CGWarpMouseCursorPosition(CGPoint{CGFloat(s.x), CGFloat(s.y)});
    // A warp may leave the mouse detached from the pointer for a moment; the drag reads
    // the very next move.
    CGAssociateMouseAndMouseCursorPosition(true);
}

int WYNUpDownButtonCtrl::OnMouseMove(UINT flags, const WYNPoint& p)
{
    if (!m_bPressed) {
        MarkForRedraw();
        return WYNCursorHelper::OnHelperMouseMove(this, flags, p);
    }
    const int dy = p.y - m_ptAnchor.y;
    if (!m_bDragging) {
        // A move shorter than the system metric keeps the press a plain click, which OnLButtonUp
        // then handles by half.
        if (std::abs(dy) < GetSystemMetrics(4))
            return 0;
        m_bDragging = 1;
        // The drag takes capture and hides the cursor, and the warp lines the pointer up with the
        // anchor before any step.
        SetCapture();
        WYNShowCursor(false);
        WarpToAnchor();
        MarkForRedraw();
    }
    // Moving down decreases, up increases; the pointer goes back to the anchor after a
    // step, so each further step takes another stretch of movement.
    if (dy > kPageStep)
        DecrementPage();
    else if (dy > kLineStep)
        DecrementLine();
    else if (dy < -kPageStep)
        IncrementPage();
    else if (dy < -kLineStep)
        IncrementLine();
    else
        return 0;
    // Warping back to the anchor makes the next dy start from zero; the page tests come before the
    // line tests, so one move takes at most one step.
    WarpToAnchor();
    return 0;
}

int WYNUpDownButtonCtrl::OnLButtonUp(UINT flags, const WYNPoint& p)
{
    if (m_bPressed) {
        if (m_bDragging) {
            WYNShowCursor(true);
            ReleaseCapture();
        } else if (float(p.y) > float(m_rect.top) + float(m_rect.Height()) * 0.5f) {
            DecrementLine();
        } else {
            IncrementLine();
        }
        WYNSetCursor(1);
    }
    // The drag flag is cleared on every release, pressed or not.
    m_bDragging = 0;
    return WYNButtonCtrl::OnLButtonUp(flags, p);
}

void WYNUpDownButtonCtrl::OnMouseLeave(WYNPoint p)
{
    if (m_bPressed)
        return;  // a drag keeps its press wherever the pointer goes
    WYNButtonCtrl::OnMouseLeave(p);
    WYNCursorHelper::OnMouseLeave(p);
}

void WYNUpDownButtonCtrl::PaintButtonState(WYNTrueColorDC* dc, EButtonState)
{
    if (m_pDialog)
        m_pDialog->EraseBackground(dc, &m_rect);
    WYNRect all = m_rect;
    // A disabled or unhovered button shows frame 0 over its whole rect, drawn with the disabled
    // copy type when disabled.
    if (!IsEnabled() || !m_bHovering) {
        const WYNPicture normal(31u, 0u);
        dc->CopyPicture(&normal, &all, IsEnabled() ? WYNTrueColorDC::kNormal : WYNTrueColorDC::kDisabled);
        return;
    }
    // While dragging, the pressed frame covers both halves, whichever half the pointer is over.
    if (m_bPressed && m_bDragging) {
        const WYNPicture pressed(31u, 2u);
        dc->CopyPicture(&pressed, &all);
        return;
    }
    WYNPoint at;
    // The cursor is read in screen coordinates and turned into client coordinates to choose the
    // half.
    WYNGetCursorPos(&at);
    if (m_pDialog)
        m_pDialog->ScreenToClient(&at);
    const int middle = m_rect.top + m_rect.Height() / 2;
    const bool overUpper = at.y < middle;
    const WYNPicture normal(31u, 0u), active(31u, m_bPressed ? 2u : 1u);
    // Each half is drawn from its own half of the picture.
    WYNRect upper(m_rect.left, m_rect.top, m_rect.right, middle);
    WYNRect lower(m_rect.left, middle, m_rect.right, m_rect.bottom);
    // The lower half's source starts one upper-half height down the picture.
    const WYNPoint lowerOffset(0, middle - m_rect.top);
    dc->CopyPicture(overUpper ? &active : &normal, &upper);
    dc->CopyPicture(overUpper ? &normal : &active, &lower, WYNTrueColorDC::kNormal, &lowerOffset);
}
