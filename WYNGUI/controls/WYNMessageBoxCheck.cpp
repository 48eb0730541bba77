/*
 * Keeps remembered answers per key in a file of records, and a box that consults them.
 * WYNGetMessageboxCheckState scans the records for the key. WYNSetMessageBoxCheckState rewrites a
 * matching record's values in place, or appends a new record. The dialog adds its check box in
 * SetupWindow, then either closes at once with the remembered answer or waits. OnOK stores the
 * answer when the box is ticked.
 */
#include "WYNMessageBoxCheck.h"

#include "WYNApplication.h"
#include "WYNApplicationStatics.h"
#include "WYNCheckBoxCtrl.h"
#include "WYNCursor.h"
#include "WYNFile.h"
#include "WYNMessageBox.h"
#include "WYNStream.h"

namespace {

WYNString CheckStatesPath()
{
    // Without an application object the bare file name is used.
    return pWYNApplication ? pWYNApplication->GetModuleFolder() + CheckStatesFileName : CheckStatesFileName;
}

// A negative handle means the file did not open.
bool Opened(WYNStream& s) { return s.GetFileHandle() >= 0; }

}  // namespace

bool sMsgBoxCheckState::Read(WYNStream* s)
{
    BYTE flag = 0;
    int32_t value = -1;
    // The fields change only when both the byte and the int are read.
    if (!s->ReadByte(flag) || !s->ReadInt(value))
        return false;
    remembered = flag != 0;
    answer = value;
    return true;
}

bool sMsgBoxCheckState::Write(WYNStream* s) const { return s->WriteByte(remembered ? 1 : 0) && s->WriteInt(answer); }

bool sMsgBoxCheckState::Skip(WYNStream* s)
{
    sMsgBoxCheckState ignored;
    return ignored.Read(s);
}

sMsgBoxCheckState WYNGetMessageboxCheckState(const char* key)
{
    sMsgBoxCheckState state;
    WYNStream s;
    s.Init(eStreamFileReadHeader, CheckStatesPath(), WYNStream::kHeaderBigEndian);
    if (!Opened(s))
        return state;
    const WYNString wanted(key ? key : "");
    // Offset 0 holds the stream header byte, so records start at 1.
    s.Seek(1, eSeekBegin);
    std::u16string name;
    sMsgBoxCheckState record;
    // The scan stops at the first record that cannot be read whole, and the first record with the
    // key wins.
    while (s.ReadString(name) && record.Read(&s))
        if (name == static_cast<const WCHAR*>(wanted))
            return record;
    return state;
}

void WYNSetMessageBoxCheckState(const char* key, const sMsgBoxCheckState& state)
{
    if (!pWYNApplication)
        return;
    // The folder is created first so the append-mode open can create the file.
    WYNCreateDirectory(pWYNApplication->GetModuleFolder() + WYNString("Environment"));
    WYNStream s;
    s.Init(eStreamFileAppendHeader, CheckStatesPath(), WYNStream::kHeaderBigEndian);
    if (!Opened(s))
        return;
    const WYNString wanted(key ? key : "");
    s.Seek(1, eSeekBegin);
    std::u16string name;
    for (;;) {
        // start marks the record's key and values marks its values, so a match can be rewritten in
        // place. The values have a fixed size (a byte and an int), so the records after it stay
        // where they are.
        const int64_t start = s.Tell();
        if (!s.ReadString(name))
            break;
        const int64_t values = s.Tell();
        sMsgBoxCheckState skipped;
        if (!skipped.Skip(&s)) {
            s.Seek(start, eSeekBegin);  // a cut record is written over
            break;
        }
        if (name == static_cast<const WCHAR*>(wanted)) {
            s.Seek(values, eSeekBegin);
            state.Write(&s);
            s.CloseFile();
            return;
        }
    }
    // When no record has the key, a new one is appended at the end of the file.
    s.Seek(0, eSeekEnd);
    s.WriteString(wanted);
    state.Write(&s);
    s.CloseFile();
}

void WYNResetMessageBoxCheckStates() { WYNDeleteFile(CheckStatesPath()); }

WYNMessageBoxCheckDlg::WYNMessageBoxCheckDlg(const char* key, WYNWnd* parent, const WCHAR* text, const WCHAR* caption,
                                             const WCHAR* checkText, UINT flags, int* result, int helpId, int answer)
    : WYNMessageBoxDlg(parent, text, caption, flags, result, helpId), m_pKey(key),
      m_sCheckText(checkText ? checkText : u""), m_nAnswer(answer)
{
}

WYNMessageBoxCheckDlg::~WYNMessageBoxCheckDlg() = default;

void WYNMessageBoxCheckDlg::SetupWindow()
{
    LayOut();
    WYNControl* leftmost = nullptr;
    for (WYNControl* c : m_aControls) {
        const int id = c->GetControlID();
        // The buttons are in left-to-right order, so the first of these ids found is the leftmost
        // button. The check box runs from x 20 to 15 pixels before that button, inset 4 pixels top
        // and bottom.
        if (id == 107 || id == 102 || id == 108 || id == 104 || id == 105) {
            leftmost = c;
            break;
        }
    }
    if (leftmost) {
        const WYNRect b = leftmost->GetControlRect();
        auto* box = new WYNCheckBoxCtrl(this, kCheckBoxID, WYNRect(20, b.top + 4, b.left - 15, b.bottom - 4), 0, 1);
        box->SetText(m_sCheckText);
        AddControl(box);
    }
    const sMsgBoxCheckState state = WYNGetMessageboxCheckState(m_pKey);
    // A remembered answer of 1 or more passes through OnCancel unchanged, so the box closes with
    // it. For example, a stored 6 answers Yes.
    if (state.remembered) {
        *m_pResult = state.answer;
        OnCancel();
        return;
    }
    // The check box always starts cleared.
    CheckDlgButton(kCheckBoxID, 0);
    if (bAutoCloseDialog)
        OnOK();
}

void WYNMessageBoxCheckDlg::OnOK()
{
    if (*m_pResult == 0)
        *m_pResult = DefaultOKResult();
    if (IsDlgButtonChecked(kCheckBoxID)) {
        sMsgBoxCheckState state;
        state.remembered = true;
        // With m_nAnswer at -1 the result just chosen is stored, for example 7 after No.
        state.answer = m_nAnswer == -1 ? *m_pResult : m_nAnswer;
        WYNSetMessageBoxCheckState(m_pKey, state);
    }
    EndDialog(eCmdOK);
}

void WYNMessageBoxCheckDlg::OnCancel()
{
    // A result already set to 1 or more, by a button or a remembered answer, is kept.
    if (*m_pResult < 1)
        *m_pResult = DefaultCancelResult();
    EndDialog(eCmdCancel);
}

int WYNMessageBoxCheck(const char* key, WYNWnd* parent, const WCHAR* text, const WCHAR* caption,
                       const WCHAR* checkText, UINT flags, int helpId, int answer)
{
    WYNDrainKeyboard();
    const int previous = WYNSetCursor(1);
    if ((flags & 0xFFFF) == 0)
        flags = 1;
    int result = 0;
    {
        WYNMessageBoxCheckDlg box(key, parent, text, caption, checkText, flags, &result, helpId, answer);
        box.DoModal(int(0x80000000), 0);
    }
    WYNSetCursor(previous);
    return result;
}
