// A message box with a "do not ask again" check box. Once the user ends it with the box
// ticked, the answer is kept in "Environment\MBCheckStates.prv" under the caller's key,
// and later boxes with that key answer at once without showing.
//
// The file: the stream header byte, then one record per key in the order keys were
// first stored: {String key, Byte remembered, Int answer}; a record is rewritten in place.
#pragma once

#include "WYNMessageBoxDlg.h"

class WYNStream;

struct sMsgBoxCheckState {
    bool remembered = false;
    int32_t answer = -1;

    bool Read(WYNStream* s);
    bool Write(WYNStream* s) const;
    bool Skip(WYNStream* s);
};

class WYNMessageBoxCheckDlg : public WYNMessageBoxDlg {
public:
    static constexpr int kCheckBoxID = 1101;

    // answer is the result to remember, -1 for the one the user chose.
    WYNMessageBoxCheckDlg(const char* key, WYNWnd* parent, const WCHAR* text, const WCHAR* caption,
                          const WCHAR* checkText, UINT flags, int* result, int helpId, int answer);
    ~WYNMessageBoxCheckDlg() override;

    void SetupWindow() override;
    // Stores the answer when the box is ticked, then ends the dialog once.
    void OnOK() override;
    // Keeps an answer already chosen; never remembers.
    void OnCancel() override;

protected:
    const char* m_pKey;
    WYNString m_sCheckText;
    int m_nAnswer;
};

int WYNMessageBoxCheck(const char* key, WYNWnd* parent, const WCHAR* text, const WCHAR* caption,
                       const WCHAR* checkText, UINT flags, int helpId, int answer);
// The record of the key, or {false, -1}.
sMsgBoxCheckState WYNGetMessageboxCheckState(const char* key);
// Stores the record of the key; nothing when the file cannot be opened.
void WYNSetMessageBoxCheckState(const char* key, const sMsgBoxCheckState& state);
// Forgets every remembered answer.
void WYNResetMessageBoxCheckStates();
