/*
 * Keeps the list box's lines and selection in step. Adding, inserting, deleting and sorting lines
 * go through AddItemToList and RemoveItemFromList, which own the line objects and keep the cached
 * total height and widest line current. ShiftIndices and TidySelection move the selection, caret
 * and hot indices so that they keep naming the same lines. m_aSelection is kept non-empty, with -1
 * standing for nothing selected, and a single-selection list uses only its first entry. SetSel
 * changes the selection quietly, while SetUserSelection and SelItemRange also notify the dialog.
 */
#include "WYNListBoxCtrl.h"

#include "ControlRecord.h"
#include "WYNApplication.h"
#include "WYNDialog.h"
#include "WYNFont.h"
#include "WYNMessageMapHelper.h"

#include <algorithm>

WYNListBoxCtrl::WYNListBoxCtrl(WYNDialog* dialog, int id, const WYNRect& rect, int fontId, int style, int flags)
    : WYNControl(dialog, id, rect, fontId, style, flags)
{
    Init();
}

WYNListBoxCtrl::WYNListBoxCtrl(WYNDialog* dialog, const ControlRecord& record) : WYNControl(dialog, record) { Init(); }

WYNListBoxCtrl::WYNListBoxCtrl(WYNControl* templateControl) : WYNControl(templateControl) { Init(); }

WYNListBoxCtrl::~WYNListBoxCtrl()
{
    // The list owns its lines and its two scroll bars, so all of them are deleted here.
    for (WYNListBoxLine* line : m_aLines)
        delete line;
    delete m_pVScroll;
    delete m_pHScroll;
}

void WYNListBoxCtrl::Init()
{
    m_bHandlesSelection = 1;
    m_nFirstTextPixel = m_nMaxItemWidth = m_bClickPending = m_bButtonDown = 0;
    m_bControlKeyDown = m_bShiftKeyDown = 0;
    m_ptScrollOffset = WYNPoint(0, 0);
    m_nFirstVisibleItem = m_nFirstVisibleHidden = 0;
    // A line is one pixel taller than the font; with no font yet, lines are one pixel tall.
    SetItemHeight((m_pFont ? m_pFont->height : 0) + 1);
    m_nHotItem = m_nCaretItem = -1;
    // The single entry -1 means nothing is selected, yet m_aSelection[0] can still be read.
    m_aSelection.assign(1, -1);
    // A painted line count of -1 is the paint-every-line request, so the first paint draws all
    // lines whatever the other painted copies hold.
    m_nPaintedLineCount = -1;
    m_nPaintedFirstTextPixel = m_nFirstTextPixel;
    m_aPaintedSelection = m_aSelection;
    m_nPaintedCaretItem = m_nCaretItem;
    m_nPaintedHotItem = m_nHotItem;
    m_ptPaintedScrollOffset = m_ptScrollOffset;
    CreateScrollBars();
}

void WYNListBoxCtrl::SetParentDialog(WYNDialog* dialog)
{
    WYNControl::SetParentDialog(dialog);
    // The list's own bars follow it into the new dialog.
    if (m_pVScroll)
        m_pVScroll->SetParentDialog(dialog);
    if (m_pHScroll)
        m_pHScroll->SetParentDialog(dialog);
    // A dialog lower than a line of list would hide the list altogether.
    if (dialog && dialog->GetHWND()) {
        WYNSize least = dialog->GetMinWindowSize();
        // The dialog's minimum height is only raised, never lowered: a minimum of 5 becomes 10,
        // while 20 stays 20.
        least.cy = std::max(least.cy, kLeastDialogHeight);
        dialog->SetMinWindowSize(least);
    }
}

int WYNListBoxCtrl::GetLineIndex(const WYNListBoxLine* line) const
{
    const auto it = std::find(m_aLines.begin(), m_aLines.end(), line);
    return it == m_aLines.end() ? -1 : int(it - m_aLines.begin());
}

void WYNListBoxCtrl::SetItemHeight(int pixels)
{
    m_nItemHeight = pixels;
    for (WYNListBoxLine* line : m_aLines)
        line->SetHeight(pixels);
}

// ---- Items ----

int WYNListBoxCtrl::SortLine(const WCHAR* text)
{
    // -1 means "append at the end". It is returned for an unsorted or empty list and for text that
    // sorts at or after the last line. Comparison ignores case, and null text compares as empty.
    // Example with lines b, d, f and text e: c(0) > 0 and c(2) < 0; probe 1 (d) gives lo=1, probe
    // 2 (f) gives hi=2, so the result is 2, giving b, d, e, f. Text equal to a middle line lands
    // after it.
    if (!(m_nFlags & kSorted) || m_aLines.empty())
        return -1;
    const WYNString t(text ? text : u"");
    auto c = [&](int k) { return t.CompareNoCase(m_aLines[size_t(k)]->m_sText); };
    if (c(0) <= 0)
        return 0;
    if (c(GetCount() - 1) >= 0)
        return -1;
    int lo = 0, hi = GetCount(), mid = 0;
    while (hi - lo > 1) {
        mid = (lo + hi) >> 1;
        if (c(mid) >= 0)
            lo = mid;
        else
            hi = mid;
    }
    // mid is the last line probed, which may be on either side of the place, so one more test
    // picks mid or the line after it.
    return c(mid) <= 0 ? mid : mid + 1;
}

int WYNListBoxCtrl::SortLine(const WYNListBoxLine* line)
{
    if (!(m_nFlags & kSorted) || m_aLines.empty())
        return -1;
    return SortLine(line->m_sText);
}

int WYNListBoxCtrl::AddItem(const WCHAR* text, int mode)
{
    const int position = SortLine(text);
    if (position != -1)
        return InsertItem(position, text, mode);
    // Whether the new line shows a check box follows kCheckBoxLines.
    AddItemToList(-1, new WYNListBoxLine(this, text, (m_nFlags & kCheckBoxLines) != 0), mode);
    AdjustScrollBars();
    MarkForRedraw();
    return GetCount() - 1;
}

int WYNListBoxCtrl::AddItem(WYNListBoxLine* line, int mode)
{
    const int position = SortLine(line);
    if (position != -1)
        return InsertItem(position, line, mode);
    // The list takes ownership of the line.
    line->m_pList = this;
    AddItemToList(-1, line, mode);
    AdjustScrollBars();
    MarkForRedraw();
    return GetCount() - 1;
}

int WYNListBoxCtrl::InsertItem(int index, const WCHAR* text, int mode)
{
    // Index -1 appends, but the mode becomes eAddOnly, so no selection follows.
    if (index == -1)
        return AddItem(text, eAddOnly);
    // An index equal to the count is refused; appending needs -1.
    if (!IsItemValid(index))
        return -1;
    return InsertItem(index, new WYNListBoxLine(this, text, (m_nFlags & kCheckBoxLines) != 0), mode);
}

int WYNListBoxCtrl::InsertItem(int index, WYNListBoxLine* line, int mode)
{
    if (index == -1)
        return AddItem(line, eAddOnly);
    if (!IsItemValid(index)) {
        delete line;  // the list took the line: it must not leak when refused
        return -1;
    }
    line->m_pList = this;
    // Indices move before the insert: a selection {2} with an insert at 1 becomes {3}, which is
    // still the same line.
    ShiftIndices(index, 1);
    AddItemToList(index, line, mode);
    AdjustScrollBars();
    MarkForRedraw();
    return index;
}

// Indices at or after from move by `by`, so that the same lines stay selected, caret and hot.
void WYNListBoxCtrl::ShiftIndices(int from, int by)
{
    for (int& i : m_aSelection)
        if (i >= from)
            i += by;
    if (m_nCaretItem >= from)
        m_nCaretItem += by;
    if (m_nHotItem >= from)
        m_nHotItem += by;
}

void WYNListBoxCtrl::AddItemToList(int index, WYNListBoxLine* line, int mode)
{
    if (index == -1) {
        m_aLines.push_back(line);
        index = GetCount() - 1;
    } else {
        m_aLines.insert(m_aLines.begin() + index, line);
    }
    // A line with height 0 takes the list's item height; a line with its own height keeps it.
    if (line->Height() == 0)
        line->SetHeight(m_nItemHeight);
    line->m_bInList = 1;
    // The total is updated only while it is known; -1 stays -1 until it is measured.
    if (m_nTotalHeight >= 0)
        m_nTotalHeight += line->Height();
    // A new line can only widen the list: no need to measure the others again.
    m_nMaxItemWidth = std::max(m_nMaxItemWidth, line->GetItemWidth());
    // A single-selection list selects through SetCurSel. With eAddAndSelect, a multiple-selection
    // list clears its selection and selects the new line. With eAddAndExtend, it selects from the
    // caret to the new line and moves the caret there.
    if (mode == eAddAndSelect || mode == eAddAndExtend) {
        if (!IsMultipleSelection()) {
            SetCurSel(index);
        } else if (mode == eAddAndSelect) {
            SetSel(-1, false);
            SetUserSelection(index, true);
        } else {
            SelItemRange(m_nCaretItem, index, true);
            m_nCaretItem = index;
        }
        MakeItemVisible(index);
    }
}

void WYNListBoxCtrl::RemoveItemFromList(int index)
{
    // The height is read before the line is deleted.
    if (m_nTotalHeight >= 0)
        m_nTotalHeight -= m_aLines[size_t(index)]->Height();
    delete m_aLines[size_t(index)];
    m_aLines.erase(m_aLines.begin() + index);
    // Removing a line may narrow the list, so every line is measured again.
    ComputeMaxItemWidth();
}

int WYNListBoxCtrl::DeleteItem(int index)
{
    if (!IsItemValid(index))
        return -1;
    RemoveItemFromList(index);
    // The deleted line's own selection passes to the line before it; the tidy-up keeps the
    // selection from holding that line twice.
    if (m_nHotItem == index)
        m_nHotItem = -1;
    ShiftIndices(index, -1);
    if (m_nHotItem < -1)
        m_nHotItem = -1;
    if (m_nCaretItem < -1)
        m_nCaretItem = -1;
    TidySelection();
    const int displayed = GetDisplayedItems();
    // When fewer lines than fit remain from the first visible one, the view moves back to end at
    // the last line. With 20 lines, 8 displayed and the first visible at 15, 20-15 is under 8, so
    // the top becomes 12.
    if (GetCount() - m_nFirstVisibleItem < displayed)
        SetTopIndex(GetCount() > displayed ? GetCount() - displayed : 0);
    if (IsMultipleSelection())
        UpdateSelected();
    AdjustScrollBars();
    MarkForRedraw();
    // Answers the remaining count, or -1 for an invalid index.
    return GetCount();
}

void WYNListBoxCtrl::TidySelection()
{
    std::vector<int> kept;
    for (int i : m_aSelection) {
        // Indices below -1 or past the end are dropped, as are repeats other than -1.
        if (i < -1 || i >= GetCount())
            continue;
        if (i != -1 && std::find(kept.begin(), kept.end(), i) != kept.end())
            continue;
        kept.push_back(i);
    }
    if (kept.empty())
        kept.push_back(-1);
    if (!IsMultipleSelection())
        kept.resize(1);
    m_aSelection = kept;
    // The caret is clamped to the last line; in an empty list it becomes -1.
    if (m_nCaretItem >= GetCount())
        m_nCaretItem = GetCount() - 1;
}

void WYNListBoxCtrl::ResetContent()
{
    for (WYNListBoxLine* line : m_aLines)
        delete line;
    m_aLines.clear();
    // The total height returns to -1, to be measured when needed.
    m_nTotalHeight = -1;
    m_aSelection.assign(1, -1);
    m_ptScrollOffset = WYNPoint(0, 0);
    m_nHotItem = m_nCaretItem = -1;
    m_nFirstVisibleItem = m_nFirstVisibleHidden = 0;
    ComputeMaxItemWidth();
    AdjustScrollBars();
    RepaintAllLines();
    MarkForRedraw();
}

int WYNListBoxCtrl::AddItemListFromResource(int stringId)
{
    // The buffer is zero-filled, so it stays terminated, and stays empty when there is no
    // application.
    WCHAR buffer[5001] = {};
    if (pWYNApplication)
        pWYNApplication->GetString(stringId, buffer, 5000);
    int added = 0;
    const WCHAR* p = buffer;
    // Items are split at '|'. "red|green|blue" adds three, a trailing '|' ends the read, and an
    // empty piece stops it: "a||b" adds only a. Each item goes through AddItem, so a sorted list
    // places it in order.
    while (*p) {
        const WCHAR* end = p;
        while (*end && *end != u'|')
            ++end;
        if (end == p)
            break;
        AddItem(WYNString(p, int(end - p)), eAddOnly);
        ++added;
        if (!*end)
            break;
        p = end + 1;
    }
    return added;
}

int WYNListBoxCtrl::FindItem(int start, const WCHAR* text) const
{
    if (start != -1 && !IsItemValid(start))
        return -1;
    const int n = GetCount();
    for (int k = 1; k <= n; ++k) {
        const int i = start == -1 ? k - 1 : (start + k) % n;
        if (m_aLines[size_t(i)]->m_sText.CompareNoCase(text) == 0)
            return i;
    }
    return -1;
}

int WYNListBoxCtrl::SelectItem(int start, const WCHAR* text)
{
    const int index = FindItem(start, text);
    // A found line is selected (added to a multiple selection) and the dialog is notified.
    if (index != -1)
        SetUserSelection(index, true);
    return index;
}

void WYNListBoxCtrl::DoSort()
{
    std::vector<WYNListBoxLine*> old;
    // The lines are taken out, flagged as not in the list, and re-added one by one through
    // AddItem, so SortLine places each among those already back.
    old.swap(m_aLines);
    m_nTotalHeight = -1;
    for (WYNListBoxLine* line : old)
        line->m_bInList = 0;
    for (WYNListBoxLine* line : old)
        AddItem(line, eAddOnly);
    RepaintAllLines();
    MarkForRedraw();
}

// ---- Selection ----

bool WYNListBoxCtrl::IsSelectedIndex(int index) const
{
    // -1 never counts as a selected index.
    return index >= 0 && std::find(m_aSelection.begin(), m_aSelection.end(), index) != m_aSelection.end();
}

void WYNListBoxCtrl::UpdateSelected()
{
    // -1 is dropped once real entries exist and put back when none are left; the caret clears when
    // nothing is selected.
    if (m_aSelection.size() > 1)
        m_aSelection.erase(std::remove(m_aSelection.begin(), m_aSelection.end(), -1), m_aSelection.end());
    if (m_aSelection.empty())
        m_aSelection.push_back(-1);
    if (m_aSelection[0] == -1)
        m_nCaretItem = -1;
}

int WYNListBoxCtrl::SetSel(int index, bool select, WYNDialog*)
{
    // In a single-selection list the one entry is replaced and the caret follows it; -1 clears the
    // selection.
    if (!IsMultipleSelection()) {
        if (index != -1 && !IsItemValid(index))
            return -1;
        m_nCaretItem = m_aSelection[0] = index;
        MakeItemVisible(index);
        return 1;
    }
    if (index == -1) {
        m_aSelection.clear();
        m_nCaretItem = -1;
        if (select) {
            for (int i = 0; i < GetCount(); ++i)
                m_aSelection.push_back(i);
            m_nCaretItem = 0;
        }
        UpdateSelected();
        return GetCount();
    }
    if (!IsItemValid(index))
        return -1;
    const auto at = std::find(m_aSelection.begin(), m_aSelection.end(), index);
    if (select) {
        if (at == m_aSelection.end())
            m_aSelection.push_back(index);
        m_nCaretItem = index;
        MakeItemVisible(index);
    } else if (at != m_aSelection.end()) {
        m_aSelection.erase(at);
        // After a deselection the caret moves to the last remaining selected entry, or to -1.
        m_nCaretItem = m_aSelection.empty() ? -1 : m_aSelection.back();
        MakeItemVisible(m_nCaretItem);
    }
    UpdateSelected();
    return 1;
}

int WYNListBoxCtrl::SetUserSelection(int index, bool select, WYNDialog* dialog)
{
    const int result = SetSel(index, select, dialog);
    if (result == -1)
        return -1;
    // The notice goes to the given dialog, or else to the list's own.
    WYNDialog* target = dialog ? dialog : m_pDialog;
    if (target)
        target->Notify(eMsgSelChanged, m_nID, nullptr);  // synchronous: the handler sees the new selection
    return result;
}

int WYNListBoxCtrl::SetCurSel(int index)
{
    if (index != -1 && !IsItemValid(index))
        return -1;
    // Selecting this way notifies the dialog. The answer is 0 on success and -1 for an invalid
    // index.
    SetUserSelection(index, true, nullptr);
    MarkForRedraw();
    return 0;
}

void WYNListBoxCtrl::SelItemRange(int first, int last, bool select)
{
    // The range is walked in either direction with both ends included: 5 to 2 visits 5, 4, 3, 2.
    // Each step is quiet, one notice follows at the end, and the caret ends on last.
    const int step = first <= last ? 1 : -1;
    for (int i = first;; i += step) {
        SetSel(i, select);
        if (i == last)
            break;
    }
    m_nCaretItem = last;
    if (m_pDialog)
        m_pDialog->Notify(eMsgSelChanged, m_nID, nullptr);
}

int WYNListBoxCtrl::GetSelCount()
{
    if (!IsMultipleSelection())
        return m_aSelection[0] != -1 ? 1 : 0;
    UpdateSelected();
    // After UpdateSelected, -1 can only be the single entry, so it is subtracted only then.
    return int(m_aSelection.size()) - (m_aSelection[0] == -1 ? 1 : 0);
}

int WYNListBoxCtrl::GetSelItems(std::vector<int>& out)
{
    const int n = GetSelCount();
    // The first n entries are the selected indices; in a single-selection list n is at most 1.
    out.assign(m_aSelection.begin(), m_aSelection.begin() + n);
    return n;
}

int WYNListBoxCtrl::GetSelItems(std::vector<WYNString>& out)
{
    const int n = GetSelCount();
    out.clear();
    for (int k = 0; k < n; ++k)
        out.push_back(m_aLines[size_t(m_aSelection[size_t(k)])]->m_sText);
    return n;
}

uint32_t WYNListBoxCtrl::WriteControl(ControlRecord& record) const
{
    WYNControl::WriteControl(record);
    // The kind is set after the base fills the record and is also the answer.
    record.kind = 27;
    record.extra = ControlFields::For(record.Spec()->fields);
    return record.kind;
}
