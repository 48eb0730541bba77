// An invisible container: shows, hides, enables, disables and moves its members together,
// remembering each member's own wish so that showing or enabling the group again restores
// the members as they were. The members belong to the dialog, not to the group.
#pragma once

#include "WYNArray.h"
#include "WYNControl.h"

class WYNGroupCtrl : public WYNControl {
public:
    struct SGroupControlInfo {
        WYNControl* control;
        int shown;    // applied when the group is shown
        int enabled;  // applied when the group is enabled
    };

    WYNGroupCtrl(WYNDialog* dialog, int id);
    // Builds the nested member records through the factory.
    WYNGroupCtrl(WYNDialog* dialog, const ControlRecord& record);

    void SetControlPos(int x, int y, int width, int height, int flags) override;
    void FlipControl() override;
    uint32_t WriteControl(ControlRecord& record) const override;
    void Show(bool show) override { Show(show, false); }
    void Enable(bool enable) override { Enable(enable, false); }

    // `all` brings every member along whatever its wish.
    virtual void ShowAll(bool show) { Show(show, true); }
    virtual void Show(bool show, bool all);
    void ShowControl(WYNControl* control, bool show) override;
    virtual void EnableAll(bool enable) { Enable(enable, true); }
    virtual void Enable(bool enable, bool all);
    void EnableControl(WYNControl* control, bool enable) override;
    virtual int AddControlToGroup(WYNControl* control);
    virtual int RemoveControlFromGroup(WYNControl* control);

    bool IsContainer() const override { return true; }
    bool IsChangingShowState() const override;
    bool IsChangingEnableState() const;
    bool KeepsShowWish(WYNControl*) const override { return !IsChangingShowState() && !IsVisible(); }
    bool KeepsEnableWish(WYNControl*) const override { return !IsChangingEnableState() && !IsEnabled(); }
    void RemoveControlIfExists(WYNControl* control) override;
    void ReplaceControlIfExists(WYNControl* newControl, WYNControl* oldControl) override;
    // Searched from the last member; -1 when absent.
    int FindControl(const WYNControl* control) const;
    int GetMemberCount() const { return m_aMembers.GetSize(); }
    const SGroupControlInfo& GetMember(int index) const { return m_aMembers[index]; }

private:
    WYNArray<SGroupControlInfo> m_aMembers;
    int bChangingShow = 0;
    int bChangingEnable = 0;
};
