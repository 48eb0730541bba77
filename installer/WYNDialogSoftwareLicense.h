// The licence agreement page: the product's licence text (its file in the language's
// folder, else the built-in one) and a choice between agreeing and not. Next stays off
// until the user has chosen; Next after agreeing goes on, Next after not agreeing ends
// the installer. Return goes on only after agreeing.
#pragma once

#include "WYNDialogConfirmCancel.h"

#include <cstddef>

class WYNDialogSoftwareLicense : public WYNDialogConfirmCancel {
    DECLARE_WYN_MESSAGE_MAP()
public:
    explicit WYNDialogSoftwareLicense(WYNWnd* parent) : WYNDialogConfirmCancel(parent, 11) {}
    void SetupWindow() override;
    void InitDone() override;
    void OnOK() override;
    void OnNext() override;
    void OnYesAgree();
    void OnNoDontAgree();

private:
    WYNString LicenceText() const;
    int bAgreed = 0;
};

// The text of a licence file: UTF-16 after its byte-order mark (FEFF or FFFE; an odd last
// byte is dropped), else UTF-8 with or without its mark; 8-bit text that is not UTF-8 is
// read as Windows Latin-1. A zero unit ends the text.
WYNString DecodeLicenceText(const unsigned char* bytes, size_t size);
