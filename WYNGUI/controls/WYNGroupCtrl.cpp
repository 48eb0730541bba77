/*
 * Holds member pointers, each with a remembered shown and enabled wish. Hiding or disabling the
 * group saves each member's current state and then forces it off. Showing or enabling restores
 * only the members whose wish was on, or every member when `all` is set. bChangingShow and
 * bChangingEnable are raised while the group changes its members, and IsChangingShowState,
 * IsChangingEnableState and the Keeps…Wish answers read them. Moves shift every member by the
 * group's own offset. WriteControl nests the member records.
 */
#include "WYNGroupCtrl.h"

#include "ControlRecord.h"
#include "WYNControlFactory.h"

WYNGroupCtrl::WYNGroupCtrl(WYNDialog* dialog, int id)
    : WYNControl(dialog, id, WYNRect(0, 0, 0, 0), 0, GetDefaultTextAlign(), 0)
{
}

WYNGroupCtrl::WYNGroupCtrl(WYNDialog* dialog, const ControlRecord& record) : WYNControl(dialog, record)
{
    for (const ControlRecord& member : record.extra.Controls("members"))
        if (WYNControl* c = CreateControlFromResource(dialog, member))
            AddControlToGroup(c);
}

void WYNGroupCtrl::SetControlPos(int x, int y, int width, int height, int flags)
{
    // The old rectangle is taken before the move so the offset can be applied to each member:
    // moving from (10, 20) to (40, 25) moves every member by 30 and 5.
    const WYNRect old = m_rect;
    WYNControl::SetControlPos(x, y, width, height, flags);
    const int dx = x - old.left, dy = y - old.top;
    for (SGroupControlInfo& m : m_aMembers)
        m.control->MoveOf(dx, dy, 0);
}

// The rectangle stays; only the members trade their axes' offsets.
void WYNGroupCtrl::FlipControl() { SetControlPos(m_rect.top, m_rect.left, m_rect.Width(), m_rect.Height(), 3); }

uint32_t WYNGroupCtrl::WriteControl(ControlRecord& record) const
{
    WYNControl::WriteControl(record);
    // Record kind 28; members are written in group order after the rebuilt fields.
    record.kind = 28;
    record.extra = ControlFields::For(record.Spec()->fields);
    std::vector<ControlRecord>& members = record.extra.Find("members")->controls;
    for (const SGroupControlInfo& m : m_aMembers) {
        members.emplace_back();
        m.control->WriteControl(members.back());
    }
    return record.kind;
}

void WYNGroupCtrl::Show(bool show, bool all)
{
    // Without `all`, asking for the state the group already has does nothing.
    if (!all && int(show) == m_bVisible)
        return;
    // While raised, IsChangingShowState reports true to the base and to the members as they
    // change.
    bChangingShow = 1;
    WYNControl::Show(show);
    // A group whose own container kept the wish stays as it was, and so do its members.
    if (int(show) == m_bVisible) {
        for (SGroupControlInfo& m : m_aMembers) {
            // Hiding saves each member's current visibility as its wish before hiding it, so a
            // member already hidden stays hidden when the group shows again.
            if (!show) {
                m.shown = m.control->IsVisible();
                m.control->Show(false);
            } else if (all || m.shown) {
                m.control->Show(true);
            }
        }
    }
    bChangingShow = 0;
}

void WYNGroupCtrl::Enable(bool enable, bool all)
{
    // Same pattern as Show: without `all`, an unchanged state is a no-op, and the flag marks the
    // change for IsChangingEnableState.
    if (!all && int(enable) == m_bEnabled)
        return;
    bChangingEnable = 1;
    WYNControl::Enable(enable);
    if (int(enable) == m_bEnabled) {
        for (SGroupControlInfo& m : m_aMembers) {
            if (!enable) {
                // Disabling saves each member's current enable state before disabling it, and
                // enabling restores only those saved as enabled, unless `all` is set.
                m.enabled = m.control->IsEnabled();
                m.control->Enable(false);
            } else if (all || m.enabled) {
                m.control->Enable(true);
            }
        }
    }
    bChangingEnable = 0;
}

void WYNGroupCtrl::ShowControl(WYNControl* control, bool show)
{
    // Only the stored wish changes, not the control itself; a control not in the group is ignored.
    const int i = FindControl(control);
    if (i >= 0)
        m_aMembers[i].shown = show;
}

void WYNGroupCtrl::EnableControl(WYNControl* control, bool enable)
{
    const int i = FindControl(control);
    if (i >= 0)
        m_aMembers[i].enabled = enable;
}

int WYNGroupCtrl::AddControlToGroup(WYNControl* control)
{
    // The wish is taken before the group forces its state: a visible control added to a hidden
    // group is hidden now and shown again with the group.
    const SGroupControlInfo info{control, int(control->IsVisible()), control->IsEnabled() ? 1 : 0};
    if (!m_bVisible)
        control->Show(false);
    if (!m_bEnabled)
        control->Enable(false);
    control->SetParentControl(this);
    // There is no check for an existing entry, so adding a control twice gives two entries, and
    // FindControl returns the later one.
    m_aMembers.Add(info);
    return 1;
}

int WYNGroupCtrl::RemoveControlFromGroup(WYNControl* control)
{
    const int i = FindControl(control);
    if (i < 0)
        return 0;
    // Copied before removal so the saved wishes can be applied to the control.
    const SGroupControlInfo info = m_aMembers[i];
    // Out of the group, its own wishes hold again.
    bChangingShow = bChangingEnable = 1;
    control->Show(info.shown != 0);
    control->Enable(info.enabled != 0);
    bChangingShow = bChangingEnable = 0;
    m_aMembers.RemoveAt(FindControl(control));
    return 1;
}

bool WYNGroupCtrl::IsChangingShowState() const
{
    // Any parent control is asked through the virtual IsChangingShowState.
    return (m_pParentControl && m_pParentControl->IsChangingShowState()) || bChangingShow;
}

bool WYNGroupCtrl::IsChangingEnableState() const
{
    // For enable state, only a parent that is a WYNGroupCtrl is asked; any other parent is
    // ignored.
    const auto* parent = dynamic_cast<const WYNGroupCtrl*>(m_pParentControl);
    return (parent && parent->IsChangingEnableState()) || bChangingEnable;
}

void WYNGroupCtrl::RemoveControlIfExists(WYNControl* control)
{
    // Walks backward so RemoveAt does not skip entries. Each member first clears the control from
    // its own contents; matching entries are then dropped without restoring their wishes.
    for (int i = m_aMembers.GetSize() - 1; i >= 0; --i) {
        m_aMembers[i].control->RemoveControlIfExists(control);
        if (m_aMembers[i].control == control)
            m_aMembers.RemoveAt(i);
    }
}

void WYNGroupCtrl::ReplaceControlIfExists(WYNControl* newControl, WYNControl* oldControl)
{
    // Replaces recursively, and a swapped-in control keeps the entry's saved wishes.
    for (SGroupControlInfo& m : m_aMembers) {
        m.control->ReplaceControlIfExists(newControl, oldControl);
        if (m.control == oldControl)
            m.control = newControl;
    }
}

int WYNGroupCtrl::FindControl(const WYNControl* control) const
{
    // Returns the last matching entry's index, or -1 when the control is not a member.
    for (int i = m_aMembers.GetSize() - 1; i >= 0; --i)
        if (m_aMembers[i].control == control)
            return i;
    return -1;
}
