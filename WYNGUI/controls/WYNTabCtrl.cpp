/*
 * Implements the tab strip: it builds tabs and their member controls from a record, lays out tab
 * widths, switches which tab's members are shown, writes itself back to a record and paints the
 * band, end caps and tabs. ArrangeTabs sets the visible tabs' widths inside GetActiveControlArea,
 * and GetTabRect places each tab after the widths of the visible tabs before it, so every hit test
 * and paint depends on that layout being current. Each member's `show` field holds the visibility
 * it should have whenever its tab is displayed. DisplayTab records that visibility when hiding a
 * tab and applies it when showing one. `m_bChanging` is set around these switches so that
 * IsChangingShowState, and through it KeepsShowWish, can tell the strip's own show changes apart
 * from the application's.
 */
#include "WYNTabCtrl.h"

#include "CLR.h"
#include "ColorTables.h"
#include "ControlRecord.h"
#include "WYNControlFactory.h"
#include "WYNDialog.h"
#include "WYNFont.h"
#include "WYNMessageMapHelper.h"
#include "WYNPicture.h"
#include "WYNTrueColorDC.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// Coordinates summed from outside values (widths, rectangles of a resource) stay in range.
int Clamp(int64_t v) { return int(std::max<int64_t>(INT_MIN / 2, std::min<int64_t>(INT_MAX / 2, v))); }

enum : int { kCapWidth = 7, kStripHeight = 17 };

// Null unless the dialog is a child window whose parent is itself a dialog; only then can a filler
// be placed.
WYNDialog* ParentDialogOf(WYNDialog* dialog)
{
    return dialog && dialog->IsChildWindow() ? dynamic_cast<WYNDialog*>(dialog->GetParent()) : nullptr;
}

int WindowWidth(const WYNDialog* dialog)
{
    WYNRect r;
    dialog->GetWindowRect(&r);
    return r.Width();
}

}  // namespace

// Searching backwards means a control listed twice is found at its last entry.
int WYNTabCtrl::STab::FindControl(const WYNControl* control) const
{
    for (int i = controls.GetSize() - 1; i >= 0; --i)
        if (controls[i].control == control)
            return i;
    return -1;
}

WYNTabCtrl::WYNTabCtrl(WYNDialog* dialog, int id, const WYNRect& rect, int fontId, int style)
    : WYNControl(dialog, id, rect, fontId, style, 0)
{
}

WYNTabCtrl::WYNTabCtrl(WYNDialog* dialog, const ControlRecord& record) : WYNControl(dialog, record)
{
    // Mode and fixed width are read before any tab is added, because AddControlToTab and
    // ArrangeTabs below depend on them.
    m_eMode = ETabAlignmentMode(record.extra.Int("mode"));
    m_nFixedWidth = record.extra.Int("tabwidth");
    for (const ControlFields& tab : record.extra.Entries("tabs")) {
        STab t;
        t.name = WYNString(tab.Text("name").c_str());
        const int index = m_aTabs.Add(t);
        // Members the factory cannot build are skipped silently. Because `m_nSelected` is still 0,
        // only tab 0's members are shown here.
        for (const ControlRecord& member : tab.Controls("controls"))
            if (WYNControl* c = CreateControlFromResource(dialog, member))
                AddControlToTab(index, c);
    }
    ArrangeTabs();
    AddFillerToParent();
}

// Takes over the template's place in the dialog before copying its tabs. The member controls are
// then re-parented to this strip. The template is destroyed and deleted here, so callers must not
// touch it afterwards.
WYNTabCtrl::WYNTabCtrl(WYNTabCtrl* old) : WYNControl(old->m_pDialog, old->m_nID, old->m_rect, 0, old->m_nStyle, old->m_nFlags)
{
    m_pFont = old->m_pFont;
    m_bVisible = old->m_bVisible;
    m_bEnabled = old->m_bEnabled;
    m_sText = old->m_sText;
    m_sTooltip = old->m_sTooltip;
    m_pParentControl = old->m_pParentControl;
    m_bChanging = old->IsChangingShowState();
    if (m_pDialog)
        m_pDialog->ReplaceControl(this, old);
    m_eMode = old->m_eMode;
    m_nFixedWidth = old->m_nFixedWidth;
    m_nSelected = old->m_nSelected;
    m_nHovered = old->m_nHovered;
    m_aTabs = old->m_aTabs;
    for (STab& tab : m_aTabs)
        for (STab::STabControlInfo& info : tab.controls)
            info.control->SetParentControl(this);
    // The strip's height is reset before the layout is recomputed. No filler is created for the
    // new strip.
    m_rect.bottom = m_rect.top + 23;
    ArrangeTabs();
    // DestroyControl on the template removes and frees its filler, since the filler is not taken
    // over.
    old->DestroyControl();
    delete old;
}

WYNTabCtrl::~WYNTabCtrl() = default;

// A filler is added only when the strip spills past the child dialog's left or right edge and the
// parent is wider than the child. It covers the parent's width minus one pixel at each side, at
// the strip's height, converted to parent coordinates through the screen.
void WYNTabCtrl::AddFillerToParent()
{
    WYNDialog* parent = ParentDialogOf(m_pDialog);
    if (!parent)
        return;
    const int w = WindowWidth(m_pDialog), parentWidth = WindowWidth(parent);
    if ((m_rect.left >= 0 && m_rect.right <= w) || parentWidth <= w)
        return;
    const WYNPoint topLeft = parent->PointToClient(m_pDialog->PointToScreen(WYNPoint(m_rect.left, m_rect.top)));
    const int top = topLeft.y, bottom = Clamp(int64_t(top) + m_rect.Height());
    m_pFiller = new WYNTabCtrl(parent, -1, WYNRect(1, top, parentWidth - 1, bottom), 0, GetDefaultTextAlign());
    parent->AddControl(m_pFiller);
}

// The filler is removed from its parent before it is deleted, and the pointer is cleared so that a
// second call frees nothing.
void WYNTabCtrl::DestroyControl()
{
    if (m_pFiller) {
        if (WYNDialog* parent = m_pFiller->GetParentDialog())
            parent->RemoveControl(m_pFiller);
        delete m_pFiller;
        m_pFiller = nullptr;
    }
    WYNControl::DestroyControl();
}

int WYNTabCtrl::DialogWidth() const { return m_pDialog ? WindowWidth(m_pDialog) : 0; }

int WYNTabCtrl::TextWidth(const WYNString& text) const
{
    if (!m_pFont)
        return 0;
    int w = 0;
    // A tab character's advance comes from the width so far, so tab stops depend on the text that
    // precedes them.
    for (const WCHAR* p = text; p && *p; ++p)
        w += *p == u'\t' ? m_pFont->TabAdvance(w) : m_pFont->GetCharWidth(*p);
    return w;
}

WYNRect WYNTabCtrl::GetActiveControlArea() const
{
    WYNRect area = m_rect;
    const int w = DialogWidth();
    // A strip that spills past the dialog is only cut to the dialog's width, with no frame insets
    // and no caps.
    if (area.left < 0 || area.right > w) {
        area.left = std::max(int(area.left), 0);
        area.right = std::min(int(area.right), w);
        return area;
    }
    // Example: dialog width 400, rect 0..400, framed dialog. The frame gives 10..380. Then 10 > 6
    // adds a cap, giving 17, and 380 < 394 removes one, giving 373.
    if ((area.left == 0 || area.right == w) && m_pDialog && (m_pDialog->GetDialogFlags() & WYNDialog::kFrame)) {
        area.left += 10;
        area.right -= 20;
    }
    if (area.left > 6)
        area.left += kCapWidth;
    if (area.right < w - 6)
        area.right -= kCapWidth;
    return area;
}

int WYNTabCtrl::GetVisibleTabCount() const
{
    int n = 0;
    for (const STab& t : m_aTabs)
        n += t.visible != 0;
    return n;
}

void WYNTabCtrl::ArrangeTabs()
{
    const WYNRect area = GetActiveControlArea();
    const int64_t areaWidth = int64_t(area.right) - area.left;
    const int v = GetVisibleTabCount();
    switch (m_eMode) {
    case eEvenWidths:
        if (v > 0) {
            // Running totals are truncated so the widths add up to the area exactly. Example: 100
            // over 3 tabs gives 33, 33, 34.
            const double step = double(areaWidth) / v;
            double acc = 0;
            for (STab& t : m_aTabs)
                if (t.visible) {
                    t.width = Clamp(int64_t(std::trunc(acc + step)) - int64_t(std::trunc(acc)));
                    acc += step;
                }
        }
        break;
    case eNameWidths:
        for (STab& t : m_aTabs)
            if (t.visible)
                t.width = TextWidth(t.name) + 40;
        break;
    case eFixedWidth:
        for (STab& t : m_aTabs)
            if (t.visible)
                t.width = m_nFixedWidth;
        break;
    case eNamePlusShare:
        if (v > 0) {
            double sum = 0;
            for (STab& t : m_aTabs)
                if (t.visible) {
                    t.width = TextWidth(t.name) + 20;
                    sum += t.width;
                }
            // Example: area 300 and name widths 50 and 70 give 70 and 90 (sum 160). The share is
            // trunc(140 / 2) = 70, so the widths become 140 and 160.
            const int share = Clamp(int64_t(std::trunc((double(areaWidth) - sum) / v)));
            for (STab& t : m_aTabs)
                if (t.visible)
                    t.width = Clamp(int64_t(t.width) + share);
        }
        break;
    default: break;
    }
    // Hidden tabs keep their last width, which GetTabRect still uses when asked for a hidden tab's
    // own rect.
    MarkForRedraw();
}

void WYNTabCtrl::SetTabAlignmentMode(ETabAlignmentMode mode)
{
    m_eMode = mode;
    ArrangeTabs();
}

bool WYNTabCtrl::GetTabRect(int index, WYNRect* rect) const
{
    if (index < 0 || index >= m_aTabs.GetSize())
        return false;
    // Only visible tabs before `index` move it right, so a hidden tab's rect starts where the next
    // visible one does.
    int64_t left = GetActiveControlArea().left;
    for (int i = 0; i < index; ++i)
        if (m_aTabs[i].visible)
            left += m_aTabs[i].width;
    *rect = WYNRect(Clamp(left), m_rect.top, Clamp(left + m_aTabs[index].width), m_rect.bottom);
    return true;
}

int WYNTabCtrl::GetTabFromPoint(const WYNPoint& p) const
{
    if (!m_rect.PtInRect(p))
        return -1;
    WYNRect r;
    for (int i = 0; i < m_aTabs.GetSize(); ++i)
        if (m_aTabs[i].visible && GetTabRect(i, &r) && r.PtInRect(p))
            return i;
    return -1;
}

bool WYNTabCtrl::IsPointInControl(const WYNPoint& p) const
{
    WYNRect last;
    // The point must also lie left of the last tab's right edge, even if that tab is hidden. With
    // no tabs, GetTabRect(-1) fails and the answer is false.
    return m_bVisible && m_rect.PtInRect(p) && GetTabRect(m_aTabs.GetSize() - 1, &last) && p.x < last.right;
}

void WYNTabCtrl::SelectTab(int index)
{
    if (index == m_nSelected || index < 0 || index >= m_aTabs.GetSize())
        return;
    // The old tab is hidden first so its members' current visibility is recorded before the index
    // changes. Notify code 1 is sent after the new tab is shown.
    m_bChanging = 1;
    DisplayTab(m_nSelected, false);
    m_nSelected = index;
    DisplayTab(index, true);
    Notify(1, nullptr);
    MarkForRedraw();
    m_bChanging = 0;
}

bool WYNTabCtrl::DisplayTab(int index, bool show)
{
    if (index < 0 || index >= m_aTabs.GetSize())
        return false;
    for (STab::STabControlInfo& info : m_aTabs[index].controls) {
        if (!show) {
            // Records the member's current visibility so that the next display of this tab
            // restores it.
            info.show = info.control->IsVisible();
            info.control->Show(false);
        } else if (info.show) {
            info.control->Show(true);
        }
    }
    return true;
}

void WYNTabCtrl::ShowTab(int index, bool show)
{
    if (index < 0 || index >= m_aTabs.GetSize() || m_aTabs[index].visible == int(show))
        return;
    m_aTabs[index].visible = show;
    // Moves the selection to the next visible tab after it, wrapping around. If none is visible,
    // tab 0 is chosen.
    if (!show && index == m_nSelected) {
        int next = 0;
        for (int i = (index + 1) % m_aTabs.GetSize(); i != index; i = (i + 1) % m_aTabs.GetSize())
            if (m_aTabs[i].visible) {
                next = i;
                break;
            }
        SelectTab(next);
    }
    // Layout is skipped when every tab is hidden, leaving the old widths in place.
    if (GetVisibleTabCount() > 0)
        ArrangeTabs();
}

void WYNTabCtrl::InsertTab(const WCHAR* name, int index)
{
    const int count = m_aTabs.GetSize();
    if (index < 0 || index > count)
        index = count;
    STab t;
    t.name = WYNString(name ? name : u"");
    m_aTabs.InsertAt(index, t);
    // The tab on display stays the selected one.
    if (count > 0 && index <= m_nSelected)
        ++m_nSelected;
    ArrangeTabs();
}

bool WYNTabCtrl::DeleteTab(int index)
{
    if (index < 0 || index >= m_aTabs.GetSize())
        return false;
    m_aTabs.RemoveAt(index);
    const int count = m_aTabs.GetSize();
    if (index < m_nSelected) {
        --m_nSelected;
    } else if (index == m_nSelected) {
        // The deleted tab's controls keep their state; the tab now in its place shows its own.
        m_nSelected = std::max(0, std::min(index, count - 1));
        if (count > 0 && m_bVisible) {
            m_bChanging = 1;
            DisplayTab(m_nSelected, true);
            m_bChanging = 0;
        }
    }
    ArrangeTabs();
    return true;
}

void WYNTabCtrl::ShowControl(WYNControl* control, bool show)
{
    // Nothing is recorded when there are no tabs or when the displayed tab itself is hidden.
    if (m_aTabs.IsEmpty() || !m_aTabs[m_nSelected].visible)
        return;
    // A hidden strip keeps the wishes of its displayed tab too, for when it is shown.
    for (int i = 0; i < m_aTabs.GetSize(); ++i) {
        // The displayed tab of a visible strip is skipped, because its members show directly and
        // their visibility is recorded when the tab is hidden.
        if (i == m_nSelected && m_bVisible)
            continue;
        STab& tab = m_aTabs[i];
        for (STab::STabControlInfo& info : tab.controls)
            if (info.control == control)
                info.show = show;
    }
}

bool WYNTabCtrl::SetTabName(int index, const WCHAR* name)
{
    if (index < 0 || index >= m_aTabs.GetSize())
        return false;
    m_aTabs[index].name = WYNString(name ? name : u"");
    ArrangeTabs();
    return true;
}

bool WYNTabCtrl::GetTabName(int index, WCHAR* buffer, int size) const
{
    if (index < 0 || index >= m_aTabs.GetSize() || !buffer || size <= 0)
        return false;
    const WYNString& name = m_aTabs[index].name;
    // Example: a 10-unit name with size 4 copies 3 units, then the terminator at index 3.
    const int n = std::min(name.GetLength(), size - 1);
    std::copy_n(static_cast<const WCHAR*>(name), n, buffer);
    buffer[n] = 0;
    return true;
}

bool WYNTabCtrl::SetTabWidth(int index, int width)
{
    if (index < 0 || index >= m_aTabs.GetSize())
        return false;
    switch (m_eMode) {
    case eEvenWidths:
    case eNameWidths:
    // Widths in these modes come from the layout itself, so nothing is changed. `index` is only
    // range-checked, because the fixed width applies to every tab.
    case eNamePlusShare: return false;
    case eFixedWidth: m_nFixedWidth = width; break;
    default: break;
    }
    ArrangeTabs();
    return true;
}

int WYNTabCtrl::GetTabWidth(int index) const
{
    return index >= 0 && index < m_aTabs.GetSize() ? m_aTabs[index].width : -1;
}

bool WYNTabCtrl::AddControlToTab(int index, WYNControl* control)
{
    if (index < 0 || index >= m_aTabs.GetSize() || !control)
        return false;
    // The member's visibility at the time it is added becomes its wish. It is shown only if its
    // tab is the selected one.
    const STab::STabControlInfo info{control, int(control->IsVisible())};
    control->Show(index == m_nSelected);
    control->SetParentControl(this);
    m_aTabs[index].controls.Add(info);
    return true;
}

bool WYNTabCtrl::RemoveControlFromTab(int index, WYNControl* control)
{
    if (index < 0 || index >= m_aTabs.GetSize())
        return false;
    STab& tab = m_aTabs[index];
    const int i = tab.FindControl(control);
    if (i < 0)
        return false;
    // A member of a non-selected tab is hidden by the strip, so it gets its recorded wish back
    // once the strip lets go of it.
    if (index != m_nSelected) {
        m_bChanging = 1;
        control->Show(tab.controls[i].show != 0);
        m_bChanging = 0;
    }
    tab.controls.RemoveAt(tab.FindControl(control));
    return true;
}

bool WYNTabCtrl::IsControlInVisibleTab(const WYNControl* control) const
{
    return m_bVisible && !m_aTabs.IsEmpty() && m_aTabs[m_nSelected].FindControl(control) >= 0;
}

int WYNTabCtrl::GetOwnerTabIndex(const WYNControl* control) const
{
    for (int i = 0; i < m_aTabs.GetSize(); ++i)
        if (m_aTabs[i].FindControl(control) >= 0)
            return i;
    return -1;
}

bool WYNTabCtrl::IsChangingShowState() const
{
    return (m_pParentControl && m_pParentControl->IsChangingShowState()) || m_bChanging;
}

void WYNTabCtrl::RemoveControlIfExists(WYNControl* control)
{
    for (STab& tab : m_aTabs)
        for (int i = tab.controls.GetSize() - 1; i >= 0; --i) {
            // Members are asked first, since they may be containers themselves. Walking backwards
            // keeps RemoveAt from skipping an entry.
            tab.controls[i].control->RemoveControlIfExists(control);
            if (tab.controls[i].control == control)
                tab.controls.RemoveAt(i);
        }
}

void WYNTabCtrl::ReplaceControlIfExists(WYNControl* newControl, WYNControl* oldControl)
{
    for (STab& tab : m_aTabs)
        for (STab::STabControlInfo& info : tab.controls) {
            // The swap recurses into members first, then replaces this strip's own references, in
            // every tab.
            info.control->ReplaceControlIfExists(newControl, oldControl);
            if (info.control == oldControl)
                info.control = newControl;
        }
}

void WYNTabCtrl::FlipControl() { SetControlPos(m_rect.top, m_rect.left, m_rect.Width(), m_rect.Height(), 0); }

uint32_t WYNTabCtrl::WriteControl(ControlRecord& record) const
{
    WYNControl::WriteControl(record);
    // Each tab becomes an entry in the layout of the spec's last field, and each member writes
    // itself into a nested record.
    record.kind = 29;
    record.extra = ControlFields::For(record.Spec()->fields);
    record.extra.Find("mode")->word = uint32_t(m_eMode);
    record.extra.Find("tabwidth")->word = uint32_t(m_nFixedWidth);
    ControlValue* tabs = record.extra.Find("tabs");
    const ControlEntryLayout* layout = record.Spec()->fields.back().entry;
    for (const STab& tab : m_aTabs) {
        ControlFields entry = ControlFields::For(layout->fields);
        entry.Find("name")->text = static_cast<const WCHAR*>(tab.name);
        std::vector<ControlRecord>& members = entry.Find("controls")->controls;
        for (const STab::STabControlInfo& info : tab.controls) {
            members.emplace_back();
            info.control->WriteControl(members.back());
        }
        tabs->entries.push_back(std::move(entry));
    }
    return record.kind;
}

void WYNTabCtrl::Show(bool show)
{
    if (int(show) == m_bVisible)
        return;
    if (show) {
        // Member controls are shown only if the base call really made the strip visible.
        WYNControl::Show(true);
        // A strip whose own container kept the wish shows nothing of its tabs either.
        if (m_bVisible)
            DisplayTab(m_nSelected, true);
        return;
    }
    // Members are hidden, with their visibility recorded, before the strip itself hides.
    DisplayTab(m_nSelected, false);
    WYNControl::Show(false);
}

int WYNTabCtrl::OnLButtonDown(UINT, const WYNPoint& p)
{
    if (IsPointInControl(p)) {
        const int tab = GetTabFromPoint(p);
        if (tab >= 0 && tab != m_nSelected)
            SelectTab(tab);
        // Focus is taken on any click inside the tabs, including a click on the tab already
        // selected. The click always reports 0.
        SetFocus();
    }
    return 0;
}

int WYNTabCtrl::OnMouseMove(UINT flags, const WYNPoint& p)
{
    const int tab = GetTabFromPoint(p);
    // The hovered index changes only over a tab, so a gap between tabs keeps the last hovered tab
    // highlighted.
    if (tab >= 0 && tab != m_nHovered) {
        m_nHovered = tab;
        MarkForRedraw();
        if (m_pDialog)
            m_pDialog->CloseTooltip();
    }
    // Right of the last tab lies what is below the strip: the strip lets the mouse go there.
    if (!IsPointInControl(p)) {
        // Captured moves that leave the tabs release the capture, send the hover message and clear
        // the hover index. The move is reported as 1 either way.
        if (IsCapture()) {
            m_bHovering = 0;
            ReleaseCapture();
            Invalidate();
            Notify(eMsgHover, nullptr);
            OnMouseLeave(p);
        }
        return 1;
    }
    return OnHelperMouseMove(this, flags, p);
}

void WYNTabCtrl::OnMouseLeave(WYNPoint)
{
    if (m_nHovered != -1)
        MarkForRedraw();
    m_nHovered = -1;
}

// Starts one step away from `from`, so a `from` of -1 or the tab count searches from an end.
// Returns -1 at either end.
int WYNTabCtrl::NextVisible(int from, int step) const
{
    for (int i = from + step; i >= 0 && i < m_aTabs.GetSize(); i += step)
        if (m_aTabs[i].visible)
            return i;
    return -1;
}

int WYNTabCtrl::OnKeyDown(UINT key, UINT, UINT)
{
    int target = -1;
    switch (key) {
    // 5 picks the last visible tab, 6 the first, 7 and 12 the previous, and 10 and 11 the next.
    // Other keys return 1. Keys that find no target still return 0.
    case 5: target = NextVisible(m_aTabs.GetSize(), -1); break;
    case 6: target = NextVisible(-1, 1); break;
    case 7:
    case 12: target = NextVisible(m_nSelected, -1); break;
    case 10:
    case 11: target = NextVisible(m_nSelected, 1); break;
    default: return 1;
    }
    if (target >= 0)
        SelectTab(target);
    return 0;
}

void WYNTabCtrl::PaintFullControl(WYNTrueColorDC* dc)
{
    if (IsOutsideDialog(dc))
        return;
    // The full pass paints the caps and the band across the whole rect. PaintControl then paints
    // the band again over the active area.
    if (GetVisibleTabCount() > 0)
        PaintTabControlBackground(dc, true);
    PaintControl(dc);
}

void WYNTabCtrl::PaintControl(WYNTrueColorDC* dc)
{
    if (IsOutsideDialog(dc))
        return;
    WYNControl::PaintControl(dc);
    // A filler strip (id -1) paints its background even though it has no tabs.
    if (m_nID == -1 || GetVisibleTabCount() > 0)
        PaintTabControlBackground(dc, false);
    for (int i = 0; i < m_aTabs.GetSize(); ++i)
        if (m_aTabs[i].visible)
            PaintTab(dc, i);
}

void WYNTabCtrl::PaintTabControlBackground(WYNTrueColorDC* dc, bool full)
{
    if (!m_pDialog)
        return;
    const int copy = m_bEnabled ? WYNTrueColorDC::kNormal : WYNTrueColorDC::kDisabled;
    const int w = DialogWidth();
    WYNRect r = full ? m_rect : GetActiveControlArea();
    WYNRect span = m_rect;
    if (full) {
        // The band is kept one pixel inside the dialog at each side.
        if (r.left <= 0)
            r.left = 1;
        if (r.right > w)
            r.right = w - 1;
        // A cap is drawn only at an end more than 6 pixels from the dialog's edge, the same rule
        // GetActiveControlArea uses. Its lower pictures start 15 pixels below the top.
        const struct {
            bool at;
            WYNRect cap;
            unsigned top, lower, edge;
        } caps[] = {
            {r.left > 6, WYNRect(r.left, r.top, r.left + kCapWidth, r.bottom), 24, 26, 28},
            {r.right < w - 6, WYNRect(r.right - kCapWidth, r.top, r.right, r.bottom), 25, 27, 29},
        };
        for (const auto& c : caps) {
            if (!c.at)
                continue;
            m_pDialog->EraseBackground(dc, &c.cap);
            const WYNPicture top(c.top, 0), lower(c.lower, 0), edge(c.edge, 0);
            dc->CopyPicture(&top, &c.cap, copy);
            const WYNRect below(c.cap.left, c.cap.top + 15, c.cap.right, c.cap.bottom);
            dc->CopyPicture(&lower, &below, copy);
            dc->CopyPicture(&edge, &below, copy);
        }
        // After the caps, the band and the gradient span start and end inside them.
        if (caps[0].at)
            r.left = span.left = r.left + kCapWidth;
        if (caps[1].at)
            r.right = span.right = r.right - kCapWidth;
    }
    const WYNRect band(r.left, r.top, r.right, r.top + kStripHeight);
    dc->FillRectHorizontalGradation(&band, &span, CLR(235, 235, 244), CLR(179, 185, 208));
    const WYNRect foot(r.left, r.bottom - 2, r.right, r.bottom);
    // The strip's bottom two rows are erased to the dialog's background.
    m_pDialog->DoEraseBackground(dc, &foot);

    CLR lines[8] = {CLR(18, 16, 10),    CLR(25, 23, 14),    CLR(238, 239, 245), CLR(242, 243, 247),
                    CLR(182, 203, 217), CLR(183, 213, 239), CLR(138, 162, 208), CLR(242, 245, 250)};
    if (!m_bEnabled)
        for (CLR& c : lines) {
            c.r = BYTE(int(0.4f * c.r + 0.6f * disabled[c.r]));
            c.g = BYTE(int(0.4f * c.g + 0.6f * disabled[c.g]));
            c.b = BYTE(int(0.4f * c.b + 0.6f * disabled[c.g]));
        }
    const int length = r.right - r.left;
    const int relative[] = {1, 2, 7, 8}, solid[] = {3, 4, 5, 6};
    // Eight rows just above the bottom: offsets 1, 2, 7 and 8 take colours 0 to 3, and offsets 3
    // to 6 take colours 4 to 7.
    for (int i = 0; i < 4; ++i) {
        dc->DrawHorizontalLineRelative(WYNPoint(r.left, r.bottom - relative[i]), length, lines[i]);
        dc->DrawHorizontalLine(WYNPoint(r.left, r.bottom - solid[i]), length, lines[4 + i]);
    }
    if (m_pDialog->GetDialogFlags() & WYNDialog::kFrame)
        m_pDialog->DrawFrame(dc, band);
}

void WYNTabCtrl::PaintTab(WYNTrueColorDC* dc, int i)
{
    const int copy = m_bEnabled ? WYNTrueColorDC::kNormal : WYNTrueColorDC::kDisabled;
    WYNRect t;
    GetTabRect(i, &t);
    const bool selected = i == m_nSelected;
    if (selected) {
        // Except at the first or last visible tab, the selected tab's pictures reach 2 pixels into
        // its neighbours. The upper row ends 8 pixels above the bottom and the lower row 2 pixels
        // above it.
        const bool first = NextVisible(i, -1) < 0, last = NextVisible(i, 1) < 0;
        const WYNPicture p16(16, 0), p17(17, 0), p18(18, 0), p20(20, 0), p21(21, 0), p22(22, 0);
        const WYNRect upper(first ? t.left : t.left - 2, t.bottom - 8 - p21.height, t.right + 2, t.bottom - 8);
        const WYNRect lower(first ? t.left + 2 : t.left, t.bottom - 2 - p17.height, t.right, t.bottom - 2);
        dc->CopyPicture(&p20, &upper, copy);
        dc->CopyPicture(&p16, &lower, copy);
        const WYNRect upperMid(upper.left + p20.width, upper.top, upper.right - p22.width, upper.bottom);
        const WYNRect lowerMid(lower.left + p16.width, lower.top, lower.right - p18.width, lower.bottom);
        // The middle pieces are stretched only when the end pictures leave room between them.
        if (!upperMid.IsEmpty())
            dc->ExtrudePictureHorizontally(&p21, &upperMid, copy);
        if (!lowerMid.IsEmpty())
            dc->ExtrudePictureHorizontally(&p17, &lowerMid, copy);
        const WYNRect upperEnd(t.right + 2 - p22.width, upper.top, last ? t.right : t.right + 2, upper.bottom);
        const WYNRect lowerEnd(lowerMid.right, lower.top, last ? t.right - 2 : t.right, lower.bottom);
        dc->CopyPicture(&p22, &upperEnd, copy);
        dc->CopyPicture(&p18, &lowerEnd, copy);
    } else {
        const int j = NextVisible(i, 1);
        WYNRect next;
        // A separator is drawn only between two unselected neighbours. It is centred between their
        // centres; for tabs 0..100 and 100..200 it sits at 100 minus half its width.
        if (j >= 0 && j != m_nSelected && GetTabRect(j, &next)) {
            const WYNPicture sep(23, 0);
            const int left = int((double(t.left) + t.right + next.left + next.right) * 0.25 - sep.width * 0.5);
            const WYNRect at(left, t.bottom - 8 - sep.height, left + sep.width, t.bottom - 8);
            dc->CopyPicture(&sep, &at, copy);
        }
    }
    if (!m_pFont)
        return;
    const WYNRect text = selected ? WYNRect(t.left + 2, t.top, t.right, t.bottom - 5)
                                  : WYNRect(t.left, t.top, t.right, t.bottom - 7);
    // Hover takes precedence over selection when choosing the text colour.
    const CLR colour = i == m_nHovered ? CLR(45, 47, 62) : selected ? CLR(0, 0, 0) : CLR(90, 95, 125);
    dc->TextOut(m_pFont, &text, m_aTabs[i].name, 2, colour);
}
