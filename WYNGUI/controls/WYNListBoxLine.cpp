/*
 * Holds one list line's text, height, check box state and hover flags, and paints that line into a
 * buffer that the owning list supplies. Every position comes from the owning list: the top is the
 * sum of the earlier lines' heights minus the list's scroll offset, and the width follows the
 * list's item rect. A change of height is reported to the list as a difference, so the list can
 * keep its height totals. The mouse handlers flip the check box on a press and ask the list to
 * repaint. They return 1 in most cases, so the list still handles the same click.
 */
#include "WYNListBoxLine.h"

#include "WYNDialog.h"
#include "WYNFont.h"
#include "WYNListBoxCtrl.h"
#include "WYNMessageMapHelper.h"
#include "WYNPicture.h"
#include "WYNTrueColorDC.h"

namespace {
// Tab stops are every 50 px in GetItemWidth.
const int kTabStep = 50;
}

WYNListBoxLine::WYNListBoxLine(WYNListBoxCtrl* list, const WCHAR* text, bool showCheckBox)
    : m_sText(text ? text : u""), m_pList(list), m_bShowCheckBox(showCheckBox)
{
    Init();
}

WYNListBoxLine::WYNListBoxLine(WYNListBoxCtrl* list, bool showCheckBox) : WYNListBoxLine(list, u"", showCheckBox) {}

// Clears the check box flags and takes the list's item height, which also notifies the list.
void WYNListBoxLine::Init()
{
    m_bCheckState = m_bOverCheckBox = m_bPressedOnCheckBox = 0;
    if (GetList())
        SetHeight(GetList()->GetItemHeight());
}

void WYNListBoxLine::ShowCheckBox(bool show)
{
    if (int(show) == m_bShowCheckBox)
        return;
    m_bShowCheckBox = show;
    if (m_pList)
        m_pList->Invalidate();
}

void WYNListBoxLine::CheckLine(bool check)
{
    m_bCheckState = check;
    if (m_pList) {
        m_pList->RepaintAllLines();
        m_pList->MarkForRedraw();
    }
}

void WYNListBoxLine::SetHeight(int height)
{
    const int old = m_nHeight;
    m_nHeight = height;
    if (m_pList) {
        // A line already in the list reports the difference, so the list can adjust its totals: a
        // change from 20 to 28 passes 8.
        if (m_bInList)
            m_pList->LineHeightChanged(height - old);
        m_pList->ItemHeightChanged();
    }
}

int WYNListBoxLine::IndexInList() const { return m_pList ? m_pList->GetLineIndex(this) : -1; }

WYNPoint WYNListBoxLine::Origin() const
{
    const int index = IndexInList();
    if (index < 0)
        return WYNPoint(0, 0);
    // Sums the heights of the earlier lines minus the vertical scroll. x is minus the horizontal
    // shift.
    int y = -m_pList->Offset().y;
    for (int i = 0; i < index; ++i)
        y += m_pList->GetLine(i)->Height();
    return WYNPoint(-m_pList->GetFirstTextPixel(), y);
}

bool WYNListBoxLine::IsSelected() const
{
    const int index = IndexInList();
    return index >= 0 && m_pList->IsSelectedIndex(index);
}

WYNRect WYNListBoxLine::Rect() const
{
    const int width = m_pList ? m_pList->GetUnrolledListRect().Width() : 0;
    return WYNRect(0, 0, width + 5, m_nHeight);
}

void WYNListBoxLine::GetCheckBoxRect(WYNRect* rect) const
{
    const WYNRect item = m_pList ? m_pList->GetItemRect() : WYNRect(0, 0, 0, m_nHeight);
    // The check box sits at the bottom left of the item rect, 2 px in, with the picture's size.
    const WYNPicture box(72u, 0u);
    rect->left = item.left + 2;
    rect->right = rect->left + box.width;
    rect->bottom = item.bottom;
    rect->top = rect->bottom - box.height;
}

int WYNListBoxLine::GetItemWidth() const
{
    const WYNFont* font = m_pList ? m_pList->GetFont() : nullptr;
    if (!font)
        return 0;
    const int blank = font->GetCharWidth(u' ');
    int x = 0;
    for (int i = 0; i < m_sText.GetLength(); ++i) {
        if (m_sText[i] != u'\t') {
            x += font->GetCharWidth(m_sText[i]);
            continue;
        }
        // Jumps to the next stop. If that stop is closer than one space, it jumps to the one
        // after: with x at 45 and a 6 px space, x becomes 100.
        const int next = (x / kTabStep + 1) * kTabStep;
        x = next - x < blank ? next + kTabStep : next;
    }
    return x;
}

bool WYNListBoxLine::IsOnCheckBox(const WYNPoint& p) const
{
    if (!m_pList)
        return false;
    WYNRect box;
    GetCheckBoxRect(&box);
    // Only x is tested, measured from the control's left edge.
    const int x = p.x - m_pList->GetControlRect().left;
    return x >= box.left && x < box.right;
}

int WYNListBoxLine::OnLButtonDown(UINT, const WYNPoint& p)
{
    if (!m_bShowCheckBox)
        return 1;
    m_bPressedOnCheckBox = IsOnCheckBox(p);
    // The state flips on the press, and the parent dialog gets a command notification.
    if (m_bPressedOnCheckBox) {
        m_pList->RepaintAllLines();
        m_bCheckState = !m_bCheckState;
        m_pList->MarkForRedraw();
        OnCheckBoxSelected();
    }
    return 1;  // the list still moves its caret
}

// Returns 0 only when the release ends a press that started on the check box.
int WYNListBoxLine::OnLButtonUp(UINT, const WYNPoint&) { return m_bShowCheckBox && m_bPressedOnCheckBox ? 0 : 1; }

int WYNListBoxLine::OnMouseMove(UINT, const WYNPoint& p)
{
    if (!m_bShowCheckBox)
        return 1;
    const int over = IsOnCheckBox(p);
    // Repaints only when the hover state changes.
    if (over != m_bOverCheckBox && m_pList) {
        m_bOverCheckBox = over;
        m_pList->RepaintAllLines();
        m_pList->MarkForRedraw();
    }
    m_bOverCheckBox = over;
    return 1;
}

void WYNListBoxLine::OnCheckBoxSelected()
{
    if (m_pList && m_pList->GetParentDialog())
        m_pList->GetParentDialog()->Notify(eMsgCommand, m_pList->GetControlID(), nullptr);
}

void WYNListBoxLine::DrawItem(WYNTrueColorDC* dc, const CLR& text, const CLR& background, const WYNRect*)
{
    const WYNRect item = m_pList->GetItemRect();
    const WYNRect fill(item.left, item.top, item.right + 3, item.bottom);
    dc->FillRect(&fill, background);
    WYNRect textRect(item.left + 4, item.top, item.right + 2, item.bottom);
    if (m_bShowCheckBox) {
        textRect.left = PaintCheckBox(dc, text) + 2;
    }
    dc->TextOut(m_pList->GetFont(), &textRect, m_sText, 1, text, 0.0f);
}

int WYNListBoxLine::PaintCheckBox(WYNTrueColorDC* dc, const CLR& text)
{
    WYNRect box;
    GetCheckBoxRect(&box);
    const WYNPicture frame(72u, 0u);
    dc->CopyPicture(&frame, &box, WYNTrueColorDC::kNormal);
    box.left += 2;
    box.top += 2;
    // Only a line drawn dark (caret, hot or selected) shows the hover look.
    if (!(text == CLR(45, 47, 62)))
        m_bOverCheckBox = 0;
    const WYNPicture face(73u, m_bOverCheckBox ? 1u : 0u);
    dc->CopyPicture(&face, &box, m_pList->IsEnabled() ? WYNTrueColorDC::kNormal : WYNTrueColorDC::kDisabled);
    if (m_bCheckState) {
        box.left -= 1;
        box.top -= 1;
        const WYNPicture tick(74u, 0u);
        dc->CopyPicture(&tick, &box, m_bOverCheckBox ? WYNTrueColorDC::kHighlight : WYNTrueColorDC::kNormal);
    }
    // Returns the face's right edge, and DrawItem starts the text 2 px after it.
    return box.right;
}
