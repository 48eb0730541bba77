/*
 * A single-line text field: m_sText, with the caret in m_nCursor, the anchor in m_nAnchor, and a
 * selection as start plus length. OnKeyDown handles movement, modifier state and Insert and
 * Delete, while OnChar handles typed units and control codes. Edit paths take a Snapshot into the
 * m_sSaved* fields before changing text, and OnAnnul swaps current and saved state for one level
 * of undo. m_nEditRun records whether the last edits were typing (1) or deleting (0), so a run of
 * either kind shares one snapshot.
 */
#include "WYNEditCtrl.h"

#include "AppServices.h"
#include "WYNApplication.h"
#include "WYNDialog.h"
#include "WYNFont.h"
#include "WYNMessageMapHelper.h"
#include "WYNTextClipboard.h"
#include "WYNTrueColorDC.h"

namespace {

enum : UINT {
    kKeyInsert = 0,
    kKeyEnd = 5,
    kKeyHome = 6,
    kKeyLeft = 7,
    kKeyBackspace = 8,
    kKeyRight = 11,
    kKeyDeleteForward = 14,
    kKeyShift = 16,
    kKeyOption = 18,
    kKeyMacDelete = 46,
};

}  // namespace

WYNEditCtrl::WYNEditCtrl(WYNDialog* dialog, int id, const WYNRect& rect, int fontId, int style)
    : WYNControl(dialog, id, rect, fontId, style, 0), WYNCursorHelper(kCursorIBeam)
{
    // Resynchronises caret, selection and undo copy with the text the base constructor set.
    ResetFields();
}

WYNEditCtrl::WYNEditCtrl(WYNDialog* dialog, const ControlRecord& record)
    : WYNControl(dialog, record), WYNCursorHelper(kCursorIBeam)
{
    ResetFields();
}

WYNEditCtrl::WYNEditCtrl(WYNControl* templateControl) : WYNControl(templateControl), WYNCursorHelper(kCursorIBeam)
{
    ResetFields();
}

WYNEditCtrl::~WYNEditCtrl() { KillTimer(); }

void WYNEditCtrl::ResetFields()
{
    // The saved copy equals the live one, so an undo right after construction changes nothing
    // visible.
    m_sSavedText = m_sText;
    m_nSavedSelStart = m_nSavedSelLength = 0;
    m_nSavedCursor = m_sText.GetLength();
    m_nSavedEditRun = 1;
    m_nSavedFirstVisible = m_nFirstVisible = 0;
    m_nEditRun = 1;
    m_nSelStart = m_nSelLength = 0;
    m_nCursor = m_nAnchor = m_sText.GetLength();
    m_bShiftDown = m_bOptionDown = m_bDblClickPending = m_bFocusClickPending = 0;
    m_nAlignOffset = m_bCaretShown = 0;
}

void WYNEditCtrl::DestroyControl()
{
    KillTimer();
    WYNControl::DestroyControl();
}

void WYNEditCtrl::SetText(const WCHAR* text)
{
    WYNControl::SetText(text);
    m_nFirstVisible = 0;
    m_nSelStart = 0;
    // With focus, the whole text becomes selected; without focus, the caret and selection go to
    // the start. The saved state is aligned too, so an undo cannot bring back the text that was
    // there before SetText.
    m_nSelLength = m_nCursor = HasFocus() ? m_sText.GetLength() : 0;
    m_sSavedText = m_sText;
    m_nSavedSelStart = m_nSelStart;
    m_nSavedSelLength = m_nSelLength;
    m_nSavedCursor = m_nCursor;
    m_nSavedFirstVisible = m_nFirstVisible;
    MarkForRedraw();
}

void WYNEditCtrl::FlipControl() { SetControlPos(m_rect.top, m_rect.left, m_rect.Width(), m_rect.Height(), 0); }

void WYNEditCtrl::SetFocus()
{
    // The whole text is selected even if the dialog refuses the focus. The caret blinks only when
    // focus was accepted and the field is editable.
    const int accepted = m_pDialog ? m_pDialog->SetFocusControlID(m_nID) : 0;
    m_nSelStart = 0;
    m_nSelLength = m_nCursor = m_sText.GetLength();
    m_bFocusClickPending = 1;
    MarkForRedraw();
    if (accepted && !IsReadOnly()) {
        m_bCaretShown = 1;
        SetTimer(kBlinkMs);
    }
}

void WYNEditCtrl::LoseFocus(bool advance)
{
    if (!IsReadOnly())
        KillTimer();
    WYNControl::LoseFocus(advance);
    MarkForRedraw();
}

void WYNEditCtrl::OnTimer()
{
    m_bCaretShown = !m_bCaretShown;
    MarkForRedraw();
}

void WYNEditCtrl::RestartBlink()
{
    // Each key restarts the blink in the shown phase, so the caret stays visible while typing.
    if (IsReadOnly())
        return;
    KillTimer();
    m_bCaretShown = 1;
    SetTimer(kBlinkMs);
}

// ---- Selection and editing ----

bool WYNEditCtrl::SetSel(int first, int last)
{
    // The end is inclusive. With "abc", SetSel(0, 2) selects 3 units, SetSel(0, 3) is rejected,
    // and SetSel(1, -1) leaves an empty selection at 1.
    if (first < 0 || last >= m_sText.GetLength() || (last < first && last != -1))
        return false;
    m_nSelStart = first;
    m_nSelLength = last == -1 ? 0 : last - first + 1;
    MarkForRedraw();
    return true;
}

void WYNEditCtrl::SelectRange(int from, int to)
{
    // SetSel has no way to say "nothing"; a move back onto the anchor must still drop the
    // selection, or the next key would replace text the user no longer sees selected.
    if (to <= from) {
        m_nSelStart = std::max(0, from);
        m_nSelLength = 0;
        MarkForRedraw();
        return;
    }
    // to is exclusive and SetSel is inclusive, hence to - 1. A to beyond the text makes SetSel
    // refuse and leaves the selection unchanged.
    SetSel(from, to - 1);
}

void WYNEditCtrl::ClearSel()
{
    // A negative caret leaves the selection as it is.
    if (m_nCursor < 0)
        return;
    m_nSelStart = m_nCursor;
    m_nSelLength = 0;
    MarkForRedraw();
}

void WYNEditCtrl::DeleteSelection()
{
    if (m_nSelLength == 0 || IsReadOnly())
        return;
    const int length = m_sText.GetLength();
    // Clamping copes with selection fields left stale by a shorter text. For example, with length
    // 5, start 4 and a selection length of 3, only 1 unit is deleted.
    const int start = std::clamp(m_nSelStart, 0, length);
    const int count = std::clamp(m_nSelLength, 0, length - start);
    m_nCursor = start;
    m_sText.Delete(start, count);
    ClearSel();
    m_nAnchor = m_nCursor;
}

void WYNEditCtrl::Snapshot(int newRun)
{
    m_nEditRun = newRun;
    m_sSavedText = m_sText;
    m_nSavedSelStart = m_nSelStart;
    m_nSavedSelLength = m_nSelLength;
    m_nSavedCursor = m_nCursor;
    m_nSavedEditRun = newRun;
    m_nSavedFirstVisible = m_nFirstVisible;
}

void WYNEditCtrl::Sauvegarde(bool run)
{
    // Takes a snapshot only when the current run matches run, and the snapshot flips the run.
    // Sauvegarde(true) during typing starts a new undo point marked as a delete run.
    if (m_nEditRun == int(run))
        Snapshot(run ? 0 : 1);
}

void WYNEditCtrl::OnAnnul()
{
    // Swapping rather than copying means a second undo restores the state the first one removed.
    std::swap(m_sText, m_sSavedText);
    std::swap(m_nSelStart, m_nSavedSelStart);
    std::swap(m_nSelLength, m_nSavedSelLength);
    std::swap(m_nCursor, m_nSavedCursor);
    std::swap(m_nEditRun, m_nSavedEditRun);
    std::swap(m_nFirstVisible, m_nSavedFirstVisible);
    MarkForRedraw();
    OnTextModified();
}

void WYNEditCtrl::OnTextModified() { Notify(eMsgChanged, nullptr); }

void WYNEditCtrl::ForwardDelete()
{
    // Only the first delete after typing takes a snapshot, so one undo reverts a whole run of
    // deletes.
    if (m_nEditRun == 1)
        Snapshot(0);
    m_nCursor = std::clamp(m_nCursor, 0, m_sText.GetLength());
    if (m_nSelLength == 0 && m_nCursor < m_sText.GetLength())
        m_sText.Delete(m_nCursor, 1);
    else
        DeleteSelection();
    OnTextModified();
    m_nAnchor = m_nCursor;
}

void WYNEditCtrl::WordLeft()
{
    if (m_nCursor <= 0)
        return;
    int p = -1;
    // The scan starts two units left of the caret, so a break just before it is stepped over. With
    // "ab cd" and the caret at 5, it finds the space at 2 and lands on 3. From 3, it finds no
    // break and lands on 0.
    for (int i = std::min(m_nCursor, m_sText.GetLength()) - 2; i >= 0; --i)
        if (IsBreak(m_sText[i])) {
            p = i;
            break;
        }
    m_nCursor = p + 1;
}

void WYNEditCtrl::WordRight()
{
    const int length = m_sText.GetLength();
    // With "ab cd" and the caret at 0, the space at 2 puts the caret at 3. From 3, no break is
    // found and the caret lands at 5. From 4 (length - 1) it does not move.
    if (m_nCursor >= length - 1)
        return;
    int q = length - 1;
    for (int i = m_nCursor + 1; i < length; ++i)
        if (IsBreak(m_sText[i])) {
            q = i;
            break;
        }
    m_nCursor = q + 1;
}

// ---- Clipboard ----

void WYNEditCtrl::OnCopy()
{
    // Copy is refused with an empty selection, and also when the field is read-only.
    if (m_nSelLength == 0 || IsReadOnly())
        return;
    WYNTextClipboard clipboard;
    if (clipboard.IsClipboardAvailable())
        clipboard.SetText(m_sText.Mid(m_nSelStart, m_nSelLength));
    MarkForRedraw();
}

void WYNEditCtrl::OnCut()
{
    if (m_nSelLength == 0 || IsReadOnly())
        return;
    if (m_nEditRun == 1)
        Snapshot(0);
    WYNTextClipboard clipboard;
    if (clipboard.IsClipboardAvailable())
        clipboard.SetText(m_sText.Mid(m_nSelStart, m_nSelLength));
    DeleteSelection();
    MarkForRedraw();
    OnTextModified();
}

WYNString WYNEditCtrl::CleanPastedText(const WYNString& text) const
{
    std::u16string kept;
    // Drops units below 0x20 and 0x7F, and stops once kMaxPasteUnits are kept. A pasted "a\tb\n"
    // becomes "ab".
    for (int i = 0; i < text.GetLength() && int(kept.size()) < kMaxPasteUnits; ++i)
        if (text[i] >= 0x20 && text[i] != 0x7F)
            kept += text[i];
    return WYNString(kept.c_str());
}

void WYNEditCtrl::OnPaste()
{
    if (IsReadOnly())
        return;
    WYNTextClipboard clipboard;
    if (!clipboard.IsDataAvailable())
        return;
    const WYNString text = CleanPastedText(clipboard.GetText());
    // A beep reports a clipboard with nothing insertable; the text and selection stay as they
    // were.
    if (text.IsEmpty()) {
        SysBeep(1);
        return;
    }
    DeleteSelection();
    m_nCursor = std::clamp(m_nCursor, 0, m_sText.GetLength());
    // The caret is clamped before Insert, since it may lie past a text shortened by
    // DeleteSelection.
    m_sText.Insert(m_nCursor, text);
    m_nCursor += text.GetLength();
    m_nSelStart = m_nCursor;
    m_nSelLength = 0;
    MarkForRedraw();
    OnTextModified();
}

// ---- Keyboard ----

int WYNEditCtrl::OnKeyDown(UINT key, UINT, UINT)
{
    RestartBlink();
    // With Option held, C, V, X and Z are ignored here without a redraw.
    if (m_bOptionDown && (key == 'C' || key == 'V' || key == 'X' || key == 'Z'))
        return 0;
    const bool moves = key == kKeyInsert || key == kKeyEnd || key == kKeyHome || key == kKeyLeft ||
                       key == kKeyRight || key == kKeyDeleteForward || key == kKeyMacDelete;
    // A read-only field ignores movement and deletion keys, but still records Shift and Option
    // state.
    if (moves && IsReadOnly())
        return 0;
    const int length = m_sText.GetLength();
    switch (key) {
    case kKeyInsert:
        // Option+Insert copies and Shift+Insert pastes; plain Insert does nothing but redraw.
        if (m_bOptionDown)
            OnCopy();
        else if (m_bShiftDown)
            OnPaste();
        break;
    case kKeyEnd:
        if (m_bShiftDown)
            SelectRange(m_nAnchor, length);
        else
            m_nSelLength = 0, m_nAnchor = length;
        m_nCursor = length;
        break;
    case kKeyHome:
        if (m_bShiftDown)
            SelectRange(0, m_nAnchor);
        else
            m_nSelLength = 0, m_nAnchor = 0;
        // Home also scrolls back to the first unit.
        m_nCursor = m_nFirstVisible = 0;
        break;
    case kKeyLeft:
    case kKeyRight:
        if (m_bOptionDown)
            key == kKeyLeft ? WordLeft() : WordRight();
        else if (key == kKeyLeft && m_nCursor > 0)
            --m_nCursor;
        else if (key == kKeyRight && m_nCursor < length)
            ++m_nCursor;
        // Shift extends from the fixed anchor to the new caret, so a selection can shrink and grow
        // again across the anchor.
        if (m_bShiftDown)
            SelectToAnchor();
        else
            m_nSelLength = 0, m_nAnchor = m_nCursor;
        break;
    case kKeyDeleteForward:
    case kKeyMacDelete:  // the Mac's forward-Delete key does what its Windows twin does
        if (m_bShiftDown || m_bOptionDown)
            OnCut();
        else
            ForwardDelete();
        break;
    case kKeyShift:
        m_bShiftDown = 1;
        break;
    case kKeyOption:
        m_bOptionDown = 1;
        break;
    default:
        // Backspace and the printable codes (32 to 255, except 127 and 112 to 123) return 0 with
        // no redraw; every other key returns 1.
        if (key == kKeyBackspace || (key >= 32 && key <= 255 && key != 127 && (key < 112 || key > 123)))
            return 0;
        return 1;
    }
    MarkForRedraw();
    return 0;
}

int WYNEditCtrl::OnKeyUp(UINT key, UINT, UINT)
{
    if (key == kKeyShift)
        m_bShiftDown = 0;
    else if (key == kKeyOption)
        m_bOptionDown = 0;
    // Every key returns 1 here, including Shift and Option.
    return 1;
}

int WYNEditCtrl::OnChar(UINT ch, UINT, UINT)
{
    if (IsReadOnly())
        return 0;
    // A zero code is inserted as a space.
    if (ch == 0)
        ch = u' ';
    switch (ch) {
    case 1:  // Command-A
        SelectRange(0, m_sText.GetLength());
        m_nCursor = m_sText.GetLength();
        break;
    // Code 3 copies the selection without changing the text or the undo run.
    case 3:
        OnCopy();
        break;
    case kKeyBackspace:
        if (m_nEditRun == 1)
            Snapshot(0);
        m_nCursor = std::clamp(m_nCursor, 0, m_sText.GetLength());
        // For example, with "abc", the caret at 2 and no selection, 'b' is deleted and the caret
        // moves to 1; a selection is deleted instead.
        if (m_nSelLength == 0 && m_nCursor > 0)
            m_sText.Delete(--m_nCursor, 1);
        else
            DeleteSelection();
        OnTextModified();
        m_nAnchor = m_nCursor;
        break;
    // Code 16 returns 1 before the redraw, with nothing changed.
    case 16:
        return 1;
    case 22:
        // A paste counts as typing, so it takes a new undo point only after a delete run.
        if (m_nEditRun == 0)
            Snapshot(1);
        OnPaste();
        break;
    case 24:
        OnCut();
        break;
    case 26:
        OnAnnul();
        break;
    default:
        // The first typed unit after a delete run takes a snapshot, so one undo removes a whole
        // run of typing.
        if (m_nEditRun == 0)
            Snapshot(1);
        DeleteSelection();
        m_nCursor = std::clamp(m_nCursor, 0, m_sText.GetLength());
        m_sText.Insert(m_nCursor, WCHAR(ch));
        // The anchor follows the caret, so a later Shift move selects from just after the typed
        // unit.
        m_nAnchor = ++m_nCursor;
        OnTextModified();
        break;
    }
    MarkForRedraw();
    return 0;
}
