// A colour swatch: a recessed frame filled with one colour, the caller's (given by
// pointer) or the control's own. The context menu (menu resource 1) edits, resets, copies
// and pastes it; copied colours travel as the system flavour "WYNc", one tagged colour in a
// memory stream.
//
// Flags: 0x800 read-only (no editing, no focus, no Edit or Paste items); 0x8000000
// frameless (the colour fills the whole control).
#pragma once

#include "CLR.h"
#include "WYNControl.h"
#include "WYNMouseHoverHelper.h"

class WYNClipboardFormat;
class WYNColorSelectionDialog;

class WYNColorCtrl : public WYNControl, public WYNMouseHoverHelper {
public:
    enum : int { kReadOnly = 0x800, kFrameless = 0x8000000 };
    enum : int { kMenuID = 1, kCmdEdit = 100, kCmdReset = 101, kCmdCopy = 102, kCmdPaste = 103 };
    static const CLR csclrUndefined;
    static WYNClipboardFormat cscfColor;

    WYNColorCtrl(WYNDialog* dialog, int id, const WYNRect& rect, CLR* colour, int fontId, int style);
    WYNColorCtrl(WYNDialog* dialog, const ControlRecord& record);
    WYNColorCtrl(WYNControl* templateControl, CLR* colour);
    ~WYNColorCtrl() override;

    void DestroyControl() override;
    void FlipControl() override;
    uint32_t WriteControl(ControlRecord& record) const override;
    void OnKillFocus() override;
    int OnLButtonDown(UINT flags, const WYNPoint& p) override;
    int OnLButtonDblClk(UINT flags, const WYNPoint& p) override;
    int OnRButtonDown(UINT flags, const WYNPoint& p) override;
    int OnMouseMove(UINT flags, const WYNPoint& p) override;
    void PaintFullControl(WYNTrueColorDC* dc) override;
    void PaintControl(WYNTrueColorDC* dc) override;
    bool HandlesFocus() const override { return !IsReadOnly() && IsVisible() && IsEnabled(); }
    bool IsCommandControl() const override { return true; }

    virtual void PaintFrame(WYNTrueColorDC* dc);
    virtual void GetColorRect(WYNRect* rect) const;

    void SetColor(const CLR& colour);
    const CLR& GetColor() const { return *m_pColor; }
    void SetHollow(bool hollow);
    bool IsHollow() const { return m_bHollow != 0; }
    void SetEditedColor(CLR* colour);
    void SetResetColor(const CLR& colour) { m_clrReset = colour; }
    void SetPasteEnabled(bool enable) { m_bPaste = enable; }
    bool IsReadOnly() const { return (m_nFlags & kReadOnly) != 0; }

    // The modeless colour dialog, replacing one still open; none for a read-only swatch.
    void OpenDialog();
    WYNColorSelectionDialog* GetOpenDialog() const { return m_pDialogColor; }
    // The colour dialog run modally; true when it ended with OK.
    bool EditColorModal();

    void OnEdit() { OpenDialog(); }
    void OnReset();
    bool OnCopy();
    bool OnPaste();

private:
    void ClearHover();
    void CloseDialog();

    CLR* m_pColor;
    CLR m_clrOwn = csclrUndefined;
    WYNColorSelectionDialog* m_pDialogColor = nullptr;
    int m_bHollow = 0;
    // Nothing in the control's callers sets these before the menu needs them.
    int m_bPaste = 1;
    CLR m_clrReset = csclrUndefined;
};
