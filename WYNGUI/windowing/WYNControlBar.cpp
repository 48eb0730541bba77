/*
 * Implements a bar of controls on top of WYNDialog that is docked at a side of a frame or floats
 * as a pop-up. PutToHorizontal and PutToVertical lay the controls out in a row or a column,
 * flipping each control when the orientation changes. GetDesiredRect gives the frame the strip the
 * bar takes out of the remaining area. Commands, hover hints and update queries go to the parent
 * window, the status bar and the frame menu. WriteBarFile writes a header and a dialog record and
 * patches in the control count; WriteControlBar then adds one record per saved control.
 */
#include "WYNControlBar.h"

#include "../controls/WYNControl.h"
#include "ControlRecord.h"
#include "DialogResourceFile.h"
#include "WYNApplication.h"
#include "WYNControlBarUI.h"
#include "WYNFrameWnd.h"
#include "WYNMenu.h"
#include "WYNStatusBar.h"
#include "WYNTrueColorDC.h"

#include <algorithm>

// Every new bar takes the next id, counting up from 0; ids are never reused.
int WYNControlBar::nextBarID = 0;

WYNControlBar::WYNControlBar(WYNFrameWnd* frame, int resourceId, int placement, const WCHAR* ownFile)
    : WYNDialog(frame, resourceId, -1, ownFile),
      m_nBarID(nextBarID++),
      m_nPlacement(placement),
      m_bHorizontal(placement == eBarLeft || placement == eBarRight ? 0 : 1)
{
}

WYNControlBar::~WYNControlBar()
{
    if (m_hWnd || IsInitialised())
        DestroyWindow();
}

void WYNControlBar::SetPos(int x, int y) { SetWindowPos(nullptr, x, y, 0, 0, kNoSize | kNoZOrder); }

void WYNControlBar::PutToHorizontal()
{
    // Controls are placed in a row from x = 15 at y = 6. For example, widths 20 and 30 end at x =
    // 65, so a pop-up becomes 71 wide and tallest + 12 high. A docked bar is not resized here.
    int x = 15, tallest = 0;
    for (WYNControl* c : m_aControls) {
        if (!m_bHorizontal)
            c->FlipControl();
        const WYNRect r = c->GetControlRect();
        c->SetControlPos(x, 6, r.Width(), r.Height(), 0);
        x += r.Width();
        tallest = std::max(tallest, r.Height());
    }
    if (IsPopup())
        SetWindowPos(nullptr, 0, 0, x + 6, tallest + 12, kNoMove | kNoZOrder);
    m_bHorizontal = 1;
}

void WYNControlBar::PutToVertical()
{
    // Controls are placed in a column from y = 15 at x = 6, and the window is resized whether
    // docked or not. For example, heights 20 and 30 give a height of 71 and a width of widest +
    // 12.
    int y = 15, widest = 0;
    for (WYNControl* c : m_aControls) {
        if (m_bHorizontal)
            c->FlipControl();
        const WYNRect r = c->GetControlRect();
        c->SetControlPos(6, y, r.Width(), r.Height(), 0);
        y += r.Height();
        widest = std::max(widest, r.Width());
    }
    SetWindowPos(nullptr, 0, 0, widest + 12, y + 6, kNoMove | kNoZOrder);
    m_bHorizontal = 0;
}

void WYNControlBar::Draw()
{
    WYNRect all;
    GetClientRect(&all);
    // The whole client area is invalidated and every control is marked, so PaintDialog redraws
    // everything and UpdateWindow shows it at once.
    InvalidateRect(&all);
    for (WYNControl* c : m_aControls)
        c->MarkForFullRedraw();
    PaintDialog();
    UpdateWindow();
}

std::vector<WYNControl*> WYNControlBar::SavedControls() const
{
    std::vector<WYNControl*> saved;
    for (WYNControl* c : m_aControls)
        if (IsSavedControl(c))
            saved.push_back(c);
    return saved;
}

void WYNControlBar::WriteControlBar(FILE* file)
{
    ResourceWriter out;
    for (WYNControl* c : SavedControls()) {
        ControlRecord record;
        c->WriteControl(record);
        WriteControlRecord(out, record);
    }
    // With no saved controls, nothing is written.
    if (!out.Bytes().empty())
        std::fwrite(out.Bytes().data(), 1, out.Bytes().size(), file);
}

WYNRect WYNControlBar::GetDesiredRect(const WYNRect& area) const
{
    // A hidden bar, or one with a placement outside 0–3, takes no room.
    if (!m_bDisplayed || !HasSide())
        return WYNRect();
    WYNRect client;
    GetClientRect(&client);
    // The bar keeps its own thickness and spans the area's length. For example, with area
    // (0,0,800,600) and a 30-high bottom bar, the result is (0,570,800,600). The default case
    // covers eBarRight.
    const int w = client.Width(), h = client.Height();
    switch (m_nPlacement) {
    case eBarTop: return WYNRect(area.left, area.top, area.right, area.top + h);
    case eBarBottom: return WYNRect(area.left, area.bottom - h, area.right, area.bottom);
    case eBarLeft: return WYNRect(area.left, area.top, area.left + w, area.bottom);
    default: return WYNRect(area.right - w, area.top, area.right, area.bottom);
    }
}

void WYNControlBar::OnWYNUpdateCmdUI(WYNMessageMapHelper* target, bool disableIfUnhandled)
{
    if (!target)
        return;
    // The loop runs over a copy, so a handler that changes the control list during the query does
    // not disturb it.
    for (WYNControl* c : std::vector<WYNControl*>(m_aControls)) {
        if (!c->IsCommandControl())
            continue;
        WYNControlBarUI ui(c->GetControlID(), this, c);
        ui.DoUpdate(target, disableIfUnhandled);
    }
}

int WYNControlBar::Create(int style, int unused)
{
    // The style is stored before creation because IsPopup reads its sign.
    m_nStyleWord = style;
    return WYNDialog::Create(style, unused);
}

void WYNControlBar::SetupWindow()
{
    WYNDialog::SetupWindow();
    // Once set up, the controls take the parent's answers, and commands no one handles are
    // disabled.
    OnWYNUpdateCmdUI(m_pParent, true);
}

bool WYNControlBar::GetMenuTooltip(int command, WCHAR* buffer, int size) const
{
    WYNMenu* menu = m_pParent ? m_pParent->GetMenu() : nullptr;
    TMenuItem* item = menu ? menu->GetMenuItem(command) : nullptr;
    if (!item || !buffer || size <= 0)
        return false;
    // The label is cut to size - 1 units and terminated. For example, size 5 and "Open File" give
    // "Open".
    const int n = std::min(item->m_sLabel.GetLength(), size - 1);
    const WCHAR* label = item->m_sLabel;
    std::copy_n(label, n, buffer);
    buffer[n] = 0;
    return true;
}

int WYNControlBar::GetTooltipFromPoint(WYNPoint p, int* index, WCHAR* text, int size) const
{
    *index = kNoControl;
    // Controls later in the list are tried first, so they win where controls overlap.
    for (int i = int(m_aControls.size()) - 1; i >= 0; --i) {
        WYNControl* c = m_aControls[size_t(i)];
        if (!c->IsPointInControl(p))
            continue;
        int got = c->GetTooltip(text, size, p);
        if (!got)
            got = GetMenuTooltip(c->GetControlID(), text, size) ? 1 : 0;
        if (got) {
            *index = i;
            return got;
        }
    }
    return 0;
}

void WYNControlBar::DoEraseBackground(WYNTrueColorDC* dc, const WYNRect* rect)
{
    WYNRect gradient;
    GetGradationRect(&gradient);
    // Nothing is painted outside the gradient rectangle.
    const WYNRect clip = WYNRect::Intersection(*rect, gradient);
    if (clip.IsEmpty())
        return;
    // A child bar takes the parent's client rectangle, in its own coordinates, as the gradient, so
    // neighbouring bars share one gradient. The clip still limits painting to this bar.
    if (m_bIsChild && m_pParent) {
        WYNRect outer;
        m_pParent->GetClientRect(&outer);
        m_pParent->ClientToScreen(&outer);
        ScreenToClient(&outer);
        gradient = outer;
    }
    dc->FillRectTopLeftToBottomRightGradation(&gradient, &clip, CLR(212, 214, 229), CLR(247, 248, 252));
}

int WYNControlBar::OnWYNHover(int id, bool entered)
{
    WYNStatusBar* status = pWYNApplication ? pWYNApplication->GetStatusBar() : nullptr;
    if (status) {
        // The hint string's id is the control's id.
        if (entered)
            status->SetHintText(pWYNApplication->GetString(UINT(id)));
        else
            status->SetHintText(nullptr);
    }
    return 1;
}

int WYNControlBar::OnWYNCommand(int message, int id, void*)
{
    // The command goes to the parent, and its result is returned; without a parent the result is
    // 0.
    return m_pParent ? m_pParent->ProcessWYNMessage(message, id, nullptr, true) : 0;
}

int WYNControlBar::OnWYNLButtonDown(UINT flags, WYNPoint point)
{
    const int used = WYNDialog::OnWYNLButtonDown(flags, point);
    NoteDragStart(point);
    // The click command is posted, as message 1, only when the dialog used the press and a command
    // is set.
    if (used != 0 && m_nClickCommand != -1 && m_pParent)
        m_pParent->PostDelayedNotification(1, m_nClickCommand, nullptr);
    return used;
}

void WYNControlBar::DisplayBar(bool show)
{
    // Showing it again or hiding it again changes nothing and does not lay out the frame.
    if (int(show) == m_bDisplayed)
        return;
    m_bDisplayed = show;
    // Only a frame parent is laid out again.
    if (m_pParent && m_pParent->IsFrameWnd())
        static_cast<WYNFrameWnd*>(m_pParent)->PlaceElements();
}

bool WYNControlBar::WriteBarFile(FILE* file)
{
    constexpr size_t kDialogTable = 0x100;
    ResourceWriter out;
    out.I32(m_nPlacement);
    out.I32(GetFormat());
    out.U8(uint8_t(m_bDisplayed));
    out.U8(IsPopup() ? 1 : 0);
    out.U8(uint8_t(IsHorizontal()));
    // After the header fields, filler bytes run up to the fixed offset kDialogTable.
    while (out.Position() < kDialogTable)
        out.U8(3);
    // Written at kDialogTable, this word holds the offset just past itself.
    out.U32(uint32_t(kDialogTable + 4));
    DialogRecord dialog;
    dialog.x = m_rectWindow.left;
    dialog.y = m_rectWindow.top;
    dialog.width = m_rectWindow.Width();
    dialog.height = m_rectWindow.Height();
    dialog.minWidth = m_sizeMin.cx;
    dialog.minHeight = m_sizeMin.cy;
    dialog.flags = GetDialogFlags();
    dialog.caption = static_cast<const WCHAR*>(m_sTitle);
    // The records follow the count, written by WriteControlBar for the same controls.
    WriteDialogRecord(out, dialog);
    // The last four bytes written are overwritten with the number of saved controls.
    out.PatchU32(out.Position() - 4, uint32_t(SavedControls().size()));
    // A short write returns false before any control record is written.
    if (std::fwrite(out.Bytes().data(), 1, out.Bytes().size(), file) != out.Bytes().size())
        return false;
    WriteControlBar(file);
    // The result comes from the stream's error state, which also covers WriteControlBar's
    // unchecked writes.
    return std::ferror(file) == 0;
}
