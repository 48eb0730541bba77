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

class WYNColorCtrl : public WYNControl, public WYNMouseHoverHelper {
public:
    enum : int { kReadOnly = 0x800, kFrameless = 0x8000000 };
    enum : int { kMenuID = 1, kCmdEdit = 100, kCmdReset = 101, kCmdCopy = 102, kCmdPaste = 103 };
    static const CLR csclrUndefined;
    static WYNClipboardFormat cscfColor;

    WYNColorCtrl(WYNDialog* dialog, int id, const WYNRect& rect, CLR* colour, int fontId, int style);
    WYNColorCtrl(WYNDialog* dialog, const ControlRecord& record);
    WYNColorCtrl(WYNControl* templateControl, CLR* colour);
    ~WYNColorCtrl() override = default;

    void FlipControl() override;
    uint32_t WriteControl(ControlRecord& record) const override;
    void OnKillFocus() override;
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

    void OnReset();
    bool OnCopy();
    bool OnPaste();

private:
    void ClearHover();

    CLR* m_pColor;
    CLR m_clrOwn = csclrUndefined;
    int m_bHollow = 0;
    // Nothing in the control's callers sets these before the menu needs them.
    int m_bPaste = 1;
    CLR m_clrReset = csclrUndefined;
};
