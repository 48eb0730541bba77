// The single-line text field: a blinking caret, selection by mouse and keys, typing,
// deleting, the text clipboard and one level of undo. The combo box, the multi-line edit
// and the spin edit build on its fields and protected operations.
//
// Flag 0x800 makes it read-only: it takes the focus and shows its text, nothing more.
#pragma once

#include "WYNControl.h"
#include "WYNCursorHelper.h"

#include <algorithm>

class WYNEditCtrl : public WYNControl, public WYNCursorHelper {
public:
    enum : int { kReadOnly = 0x800 };
    enum : int { kCursorArrow = 1, kCursorIBeam = 2 };
    // Blink period of the caret, in milliseconds.
    static constexpr int kBlinkMs = 500;
    // A paste never brings more units than this into a single-line edit.
    static constexpr int kMaxPasteUnits = 4096;

    WYNEditCtrl(WYNDialog* dialog, int id, const WYNRect& rect, int fontId, int style);
    WYNEditCtrl(WYNDialog* dialog, const ControlRecord& record);
    explicit WYNEditCtrl(WYNControl* templateControl);
    ~WYNEditCtrl() override;

    void DestroyControl() override;
    void SetText(const WCHAR* text) override;
    using WYNControl::GetText;
    void FlipControl() override;
    void SetFocus() override;
    void LoseFocus(bool advance) override;
    int OnLButtonDown(UINT flags, const WYNPoint& p) override;
    int OnLButtonUp(UINT flags, const WYNPoint& p) override;
    int OnLButtonDblClk(UINT flags, const WYNPoint& p) override;
    int OnMouseMove(UINT flags, const WYNPoint& p) override;
    int OnKeyDown(UINT key, UINT repeat, UINT flags) override;
    int OnKeyUp(UINT key, UINT repeat, UINT flags) override;
    int OnChar(UINT ch, UINT repeat, UINT flags) override;
    void OnTimer() override;
    void PaintFullControl(WYNTrueColorDC* dc) override;
    void PaintControl(WYNTrueColorDC* dc) override;
    using WYNControl::PaintControl;
    bool HandlesFocus() const override { return IsVisible() && IsEnabled(); }
    bool IsCommandControl() const override { return true; }
    bool TakesTypedText() const override { return !IsReadOnly(); }
    int VirtualGetDefaultTextAlign() const override { return 2; }

    virtual void DoPaintControl(WYNTrueColorDC* dc, WYNRect inner);
    virtual WYNPoint GetCursorPosition(WYNRect textRect);
    virtual void OnCopy();
    virtual void OnPaste();
    virtual void OnCut();
    virtual void OnAnnul();
    virtual void OnTextModified();
    virtual int FindFirstMatchingLetter(WYNPoint p);
    virtual WYNString DoGetTextToDraw() { return m_sText; }

    void PutCursorAtEnd() { m_nCursor = m_sText.GetLength(); }
    bool SetSel(int first, int last);
    void ClearSel();
    void DeleteSelection();
    void Sauvegarde(bool run);
    void DoPaintFullControl(WYNTrueColorDC* dc, WYNRect rect);

    bool IsReadOnly() const { return (m_nFlags & kReadOnly) != 0; }
    int GetSelStart() const { return m_nSelStart; }
    int GetSelLength() const { return m_nSelLength; }
    int GetCaret() const { return m_nCursor; }
    int GetAnchor() const { return m_nAnchor; }
    int GetFirstVisible() const { return m_nFirstVisible; }
    bool IsCaretShown() const { return m_bCaretShown != 0; }

protected:
    // The width of text[from, to) drawn from a tab origin at its first unit.
    int TextWidth(const WYNString& text, int from, int to) const;
    // Selects [from, to); an empty or reversed range leaves nothing selected.
    void SelectRange(int from, int to);
    // Selects between the anchor and the caret.
    void SelectToAnchor() { SelectRange(std::min(m_nAnchor, m_nCursor), std::max(m_nAnchor, m_nCursor)); }
    void RestartBlink();
    void Snapshot(int newRun);
    void ForwardDelete();
    void WordLeft();
    void WordRight();
    // What a paste may insert: in one line no control characters, and a bounded length.
    virtual WYNString CleanPastedText(const WYNString& text) const;
    bool IsBreak(WCHAR c) const { return c == u' ' || c == u'\n'; }
    bool ShowsSelection() const;
    void ResetFields();

    WYNString m_sSavedText;
    int m_nSavedSelStart = 0;
    int m_nSavedSelLength = 0;
    int m_nSavedCursor = 0;
    int m_nSavedEditRun = 1;
    int m_nSavedFirstVisible = 0;
    int m_nFirstVisible = 0;
    int m_nEditRun = 1;
    int m_nSelStart = 0;
    int m_nSelLength = 0;
    int m_nCursor = 0;
    int m_nAnchor = 0;
    int m_bShiftDown = 0;
    int m_bOptionDown = 0;
    int m_bDblClickPending = 0;
    int m_bFocusClickPending = 0;
    int m_nAlignOffset = 0;
    int m_bCaretShown = 0;
};
