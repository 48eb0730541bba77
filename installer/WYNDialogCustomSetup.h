// The custom setup page: the groups of the setup type named "Custom" as a list of rows to
// tick, with each ticked group's size, their total and the room on the destination's
// volume. Next checks the destination like the setup type page.
#pragma once

#include "WYNDialogConfirmCancel.h"

#include <cstdint>

class InstallType;
class WYNColumnListBoxCtrl;
class WYNColumnListBoxLineBis;

class WYNDialogCustomSetup : public WYNDialogConfirmCancel {
    DECLARE_WYN_MESSAGE_MAP()
public:
    enum : int { kResource = 14, kFreeSpace = 1001, kTotal = 1002, kGroupList = 1006 };
    enum : int { kNameColumnWidth = 223, kSizeColumnWidth = 82 };

    explicit WYNDialogCustomSetup(WYNWnd* parent) : WYNDialogConfirmCancel(parent, kResource) {}
    void SetupWindow() override;
    void OnNext() override;
    void OnBack() override;

    // Label 1001: the free space of the destination's volume, or "?".
    void UpdateFreeSpace();
    // Label 1002: the size of the ticked groups.
    void UpdateTotalUsedSpace();
    // The destination edit changed.
    void TextChange();
    // Browse, then the free space of the folder chosen.
    void browseFolder();
    // Stores the ticks and the destination in the application.
    void dump();
    // A row's check box was clicked: its size column and the total follow its tick.
    void GroupTicked(WYNColumnListBoxLineBis& line);

    WYNColumnListBoxCtrl* GetGroupList() const { return list; }
    int64_t GetSelectedBytes() const { return nSelectedBytes; }

private:
    void ShowGroupSize(WYNColumnListBoxLineBis& line, bool ticked);

    WYNColumnListBoxCtrl* list = nullptr;
    InstallType* customType = nullptr;
    int64_t nSelectedBytes = 0;
};
