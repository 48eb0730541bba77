/*
 * A check box that doubles as the title of a frame, whose members live in a WYNGroupCtrl it owns
 * when built from a record with kHasMembers. Every change of tick, enable state or visibility is
 * passed on to that group, keeping the members enabled only while the box is both enabled and
 * ticked. GetCheckBoxRect limits clicks and hover to the title area. PaintFullControl draws the
 * border from pictures 114-122 around the title. WriteControl nests the member records so the
 * frame reads back whole.
 */
#include "WYNFrameCheckBoxCtrl.h"

#include "ControlRecord.h"
#include "WYNControlFactory.h"
#include "WYNDialog.h"
#include "WYNFont.h"
#include "WYNGroupCtrl.h"
#include "WYNMessageMapHelper.h"
#include "WYNPicture.h"
#include "WYNTrueColorDC.h"

#include <algorithm>

WYNFrameCheckBoxCtrl::WYNFrameCheckBoxCtrl(WYNDialog* dialog, int id, const WYNRect& rect, int fontId, int style)
    : WYNCheckBoxCtrl(dialog, id, rect, fontId, style)
{
    // The flag is set, but no group is made here, so m_pGroup stays null and every forwarding
    // method below skips it for a box built this way.
    m_nFlags |= kHasMembers;
}

WYNFrameCheckBoxCtrl::WYNFrameCheckBoxCtrl(WYNDialog* dialog, const ControlRecord& record)
    : WYNCheckBoxCtrl(dialog, record)
{
    // Without the flag no group is made and the record's members are not read.
    if (!(m_nFlags & kHasMembers))
        return;
    m_pGroup = new WYNGroupCtrl(dialog, -1);
    // With the box as its parent, the group's IsChangingShowState also asks the box.
    m_pGroup->SetParentControl(this);
    // The group takes the box's state first, so AddControlToGroup hides or disables each member to
    // match the box.
    m_pGroup->Enable(IsEnabled() != 0);
    m_pGroup->Show(IsVisible());
    for (const ControlRecord& member : record.extra.Controls("members"))
        if (WYNControl* c = CreateControlFromResource(dialog, member)) {
            // AddControlToGroup stores the member's current state as its wish, so each member is
            // remembered as enabled even if the group then disables it.
            c->Enable(true);
            m_pGroup->AddControlToGroup(c);
        }
    // Narrows the group to enabled-and-ticked; a box just read from a record is unticked, so its
    // members end up disabled.
    EnableGroup();
}

// The group is the box's own; its members belong to the dialog.
WYNFrameCheckBoxCtrl::~WYNFrameCheckBoxCtrl() { delete m_pGroup; }

uint32_t WYNFrameCheckBoxCtrl::WriteControl(ControlRecord& record) const
{
    WYNControl::WriteControl(record);
    // Record kind 31, which is also the return value.
    record.kind = 31;
    // The extra fields are rebuilt from the record's spec, replacing what the base call wrote
    // there, before the members list is looked up in them.
    record.extra = ControlFields::For(record.Spec()->fields);
    // The members go with the record, so that it reads back as the same frame.
    if (m_pGroup && (m_nFlags & kHasMembers)) {
        std::vector<ControlRecord>& members = record.extra.Find("members")->controls;
        // Members are written in group order, each through its own WriteControl, so nested groups
        // carry their members too.
        for (int i = 0; i < m_pGroup->GetMemberCount(); ++i) {
            members.emplace_back();
            m_pGroup->GetMember(i).control->WriteControl(members.back());
        }
    }
    return record.kind;
}

void WYNFrameCheckBoxCtrl::EnableGroup()
{
    // For example, a ticked box that is disabled leaves its group disabled, and so does an enabled
    // box that is unticked.
    if (m_pGroup)
        m_pGroup->Enable(IsEnabled() && IsToggleDown());
}

void WYNFrameCheckBoxCtrl::Show(bool show)
{
    // Visibility passes to the group unchanged; the tick does not affect it.
    WYNCheckBoxCtrl::Show(show);
    if (m_pGroup)
        m_pGroup->Show(show);
}

void WYNFrameCheckBoxCtrl::Enable(bool enable)
{
    // The base updates the box first, and the group then gets the new state only if the box is
    // also ticked.
    WYNCheckBoxCtrl::Enable(enable);
    if (m_pGroup)
        m_pGroup->Enable(enable && IsToggleDown());
}

void WYNFrameCheckBoxCtrl::SetToggleDown(bool down)
{
    // After every tick change the group is re-evaluated, whether the change came from code or from
    // ButtonAction's click path.
    WYNCheckBoxCtrl::SetToggleDown(down);
    EnableGroup();
}

void WYNFrameCheckBoxCtrl::ButtonAction()
{
    WYNCheckBoxCtrl::ButtonAction();
    EnableGroup();
}

WYNRect WYNFrameCheckBoxCtrl::GetCheckBoxRect() const
{
    // The title starts after the corner picture's width and is one font line high; its width is
    // the box picture, the text (tabs advance from the running width) and 4 pixels, clipped to 4
    // pixels inside the right edge. For example, with the left edge plus corner at 16, a box 14
    // wide, text 60 wide and a right edge at 200, r.right is min(94, 196), which is 94.
    const WYNPicture corner(114, 0), box(72, 0);
    const int fh = m_pFont ? m_pFont->height : 0;
    WYNRect r(m_rect.left + corner.width, m_rect.top, 0, m_rect.top + fh);
    int w = 0;
    for (const WCHAR* p = m_sText; m_pFont && p && *p; ++p)
        w += *p == u'\t' ? m_pFont->TabAdvance(w) : m_pFont->GetCharWidth(*p);
    r.right = std::min(r.left + box.width + w + 4, m_rect.right - 4);
    return r;
}

int WYNFrameCheckBoxCtrl::OnLButtonDown(UINT flags, const WYNPoint& p)
{
    // Presses outside the title never reach the check box, so clicks on the border or inside the
    // frame cannot toggle it.
    return GetCheckBoxRect().PtInRect(p) ? WYNCheckBoxCtrl::OnLButtonDown(flags, p) : 1;
}

int WYNFrameCheckBoxCtrl::OnLButtonUp(UINT flags, const WYNPoint& p)
{
    if (GetCheckBoxRect().PtInRect(p))
        return WYNCheckBoxCtrl::OnLButtonUp(flags, p);
    // A press that ends off the title is cancelled rather than left pressed.
    if (m_bPressed) {
        m_bPressed = 0;
        MarkForRedraw();
    }
    return 1;
}

int WYNFrameCheckBoxCtrl::OnMouseMove(UINT flags, const WYNPoint& p)
{
    // Inside the title with capture already held, nothing is repeated. On first entry the control
    // captures the mouse, marks hover and sends eMsgHover with 1; leaving while captured undoes
    // this and sends eMsgHover with nullptr.
    const bool inside = GetCheckBoxRect().PtInRect(p);
    if (inside) {
        if (IsCapture())
            return 0;
        m_bHovering = 1;
        MarkForRedraw();
        SetCapture();
        Invalidate();
        Notify(eMsgHover, reinterpret_cast<void*>(1));
        OnMouseEnter(p);
        return 0;
    }
    if (IsCapture()) {
        m_bHovering = 0;
        MarkForRedraw();
        ReleaseCapture();
        Invalidate();
        Notify(eMsgHover, nullptr);
    }
    return WYNControl::OnMouseMove(flags, p);
}

void WYNFrameCheckBoxCtrl::PaintFullControl(WYNTrueColorDC* dc)
{
    if (!m_pDialog || IsOutsideDialog(dc))
        return;
    const WYNPicture p114(114, 0), p115(115, 0), p116(116, 0), p117(117, 0), p118(118, 0), p119(119, 0),
        p120(120, 0), p121(121, 0), p122(122, 0);
    const int L = m_rect.left, T = m_rect.top, R = m_rect.right, B = m_rect.bottom;
    // The frame's top edge sits half a font height below the control's top, less one pixel, so it
    // runs level with the middle of the title.
    const int ft = T + (m_pFont ? m_pFont->height / 2 : 0) - 1;
    // These four bands are the top strip, the left and right sides and the bottom strip; they are
    // erased to the dialog background, empty ones skipped, and the inside is left to the member
    // controls.
    const WYNRect bands[] = {
        WYNRect(L, ft, R, ft + p114.height),
        WYNRect(L, ft + p114.height, L + p114.width, B - p116.height),
        WYNRect(R - p115.width, ft + p115.height, R, B - p117.height),
        WYNRect(L, B - p117.height, R, B),
    };
    for (const WYNRect& band : bands)
        if (!band.IsEmpty())
            m_pDialog->EraseBackground(dc, &band);
    // The base draws the box and its text over the erased top band before the border is laid
    // around it.
    WYNControl::PaintFullControl(dc);

    // A disabled frame is drawn at half opacity.
    const float a = m_bEnabled ? 1.0f : 0.5f;
    const WYNRect c = GetCheckBoxRect();
    auto put = [&](const WYNPicture& p, const WYNRect& r) { dc->CopyPictureAlpha(&p, &r, a); };
    put(p114, WYNRect(L, ft, L + p114.width, ft + p114.height));
    // Picture 122 is placed just after the title, and the top edge is extruded from there to the
    // top-right corner. Its start is capped at R minus that picture's width, and the edge is
    // skipped when it comes out empty.
    put(p122, WYNRect(c.right, ft, c.right + p122.width, ft + p122.height));
    const WYNRect top(std::min(c.right + p122.width, R - p122.width), ft, R - p115.width, ft + p120.height);
    if (!top.IsEmpty())
        dc->ExtrudePictureHorizontallyAlpha(&p120, &top, a);
    put(p115, WYNRect(R - p115.width, ft, R, ft + p115.height));
    const WYNRect right(R - p119.width, ft + p115.height, R, B - p117.height);
    if (!right.IsEmpty())
        dc->ExtrudePictureVerticallyAlpha(&p119, &right, a);
    put(p117, WYNRect(R - p117.width, B - p117.height, R, B));
    const WYNRect bottom(L + p116.width, B - p121.height, R - p117.width, B);
    if (!bottom.IsEmpty())
        dc->ExtrudePictureHorizontallyAlpha(&p121, &bottom, a);
    put(p116, WYNRect(L, B - p116.height, L + p116.width, B));
    const WYNRect left(L, ft + p114.height, L + p118.width, B - p116.height);
    if (!left.IsEmpty())
        dc->ExtrudePictureVerticallyAlpha(&p118, &left, a);
}

// Forwarded to the group, which also searches its members' own contents.
void WYNFrameCheckBoxCtrl::RemoveControlIfExists(WYNControl* control)
{
    if (m_pGroup)
        m_pGroup->RemoveControlIfExists(control);
}

void WYNFrameCheckBoxCtrl::ReplaceControlIfExists(WYNControl* newControl, WYNControl* oldControl)
{
    if (m_pGroup)
        m_pGroup->ReplaceControlIfExists(newControl, oldControl);
}
