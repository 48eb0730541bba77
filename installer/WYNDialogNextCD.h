// Asks for the next disc of a product shipped on several. The volume holding the install
// source is ejected (when it can be); a volume of the same device mounted afterwards that
// holds the folder the worker is looking for becomes the install source and ends the
// dialog by itself. Browse and OK end it with 1, Cancel with 2.
#pragma once

#include "WYNDialog.h"
#include "WYNMessageMapHelper.h"

#include <set>
#include <string>

class WYNInstallApp;

class WYNDialogNextCD : public WYNDialog {
    DECLARE_WYN_MESSAGE_MAP()
public:
    enum { kResource = 18, kWatchTimer = 101, kWatchPeriod = 200 };
    WYNDialogNextCD(WYNWnd* parent, WYNInstallApp* app);
    ~WYNDialogNextCD() override;

    void SetupWindow() override;
    void OnWYNTimer(UINT id) override;
    void OnOK() override { EndDialog(1); }
    void OnCancel() override { EndDialog(2); }
    virtual void OnBrowse();

    // The device the source volume was mounted from; empty when none was found.
    const std::string& SourceDevice() const { return sourceDevice_; }

private:
    bool HoldsExpectedFolder(const char* mountPoint) const;

    WYNInstallApp* app_;
    std::string sourceDevice_;
    // The volumes mounted once the source was ejected: a volume still among them is the
    // disc that was asked to go, never the one asked for.
    std::set<std::string> mountedAtStart_;
};
