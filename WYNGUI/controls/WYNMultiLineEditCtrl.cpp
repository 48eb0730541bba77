/*
 * Geometry, wrapping and hit testing for the text area. Lines() asks WYNWrappedLines for line
 * starts at the current text-rectangle width, and most methods here work from those starts with
 * 1-based line numbers, so m_rcText must be current first. CalcRcToWrite shows or hides the bar by
 * the line count, and a shown bar narrows the text, which changes the wrapping.
 */
#include "WYNMultiLineEditCtrl.h"

#include "WYNDialog.h"
#include "WYNFont.h"
#include "WYNWrappedLines.h"

#include <algorithm>

namespace {

// A text area holds more than a field: a paste is bounded all the same.
constexpr int kMaxPasteUnits = 65536;
constexpr int kBarWidth = 14;

}  // namespace

// ---- The bar ----

WYNMultiLineEditCtrl::TListBoxVScroll::TListBoxVScroll(WYNMultiLineEditCtrl* edit, const WYNRect& rect)
    : WYNVScrollBarCtrl(edit->GetParentDialog(), edit->GetControlID(), rect, nullptr, 0), m_pEdit(edit)
{
}

int WYNMultiLineEditCtrl::TListBoxVScroll::SetPosition(float value, bool clamp)
{
    const int top = int(value + 0.5f);
    m_pEdit->SetTopLineIndex(top);
    if (top == -1)
        return 1;
    return WYNVScrollBarCtrl::SetPosition(value, clamp);
}

int WYNMultiLineEditCtrl::TListBoxVScroll::OnMouseMove(UINT, const WYNPoint& p)
{
    if (IsTracking()) {
        // While dragging, a pointer more than 20 pixels left of the bar puts it back where the
        // press started.
        const float value = p.x < m_rect.left - 20 ? m_fPressPosition : GetPositionFromPoint(p);
        SetPosition(value, true);
        return 0;
    }
    // The first move seen while not inside counts as entering without a rectangle test, since the
    // edit only forwards moves that hit the bar.
    if (!m_bPointerInside) {
        m_bPointerInside = m_bHovering = 1;
        MarkForRedraw();
    } else if (!m_rect.PtInRect(p)) {
        m_bPointerInside = m_bHovering = 0;
        MarkForRedraw();
    }
    return 0;
}

// ---- Construction and geometry ----

WYNMultiLineEditCtrl::WYNMultiLineEditCtrl(WYNDialog* dialog, int id, const WYNRect& rect, int fontId, int style)
    : WYNEditCtrl(dialog, id, rect, fontId, style)
{
    m_nFlags |= kReturnInserts;
    Init();
}

WYNMultiLineEditCtrl::WYNMultiLineEditCtrl(WYNDialog* dialog, const ControlRecord& record) : WYNEditCtrl(dialog, record)
{
    Init();
}

WYNMultiLineEditCtrl::WYNMultiLineEditCtrl(WYNControl* templateControl) : WYNEditCtrl(templateControl) { Init(); }

// The bar is no control of the dialog, so nothing else would ever free it.
WYNMultiLineEditCtrl::~WYNMultiLineEditCtrl() = default;

void WYNMultiLineEditCtrl::Init()
{
    m_nTopLine = 0;
    WYNRect bar;
    GetVScrollRect(&bar);
    m_pScrollBar = std::make_unique<TListBoxVScroll>(this, bar);
    m_pScrollBar->Show(false);
    // Starts hidden at position 0; CalcRcToWrite below shows it once the lines outgrow the box.
    m_pScrollBar->UpdatePosition(m_pScrollBar.get(), 0, false);
    m_pScrollBar->SetLineMagnitude(1);
    CalcRcToWrite(0);
}

void WYNMultiLineEditCtrl::GetVScrollRect(WYNRect* rect) const
{
    *rect = WYNRect(m_rect.right - 15, m_rect.top + 2, m_rect.right - 1, m_rect.bottom - 1);
}

// One pixel between lines; without a font the height is 1, so the divisions by it never divide by
// zero.
int WYNMultiLineEditCtrl::LineHeight() const { return (m_pFont ? m_pFont->height : 0) + 1; }

int WYNMultiLineEditCtrl::GetNbDisplayedLines() const { return m_rcText.Height() / LineHeight(); }

std::vector<int> WYNMultiLineEditCtrl::Lines() const
{
    if (!m_pFont)
        return {0};
    return WYNWrappedLines::LineStarts(*m_pFont, m_rcText.Width(), m_sText);
}

void WYNMultiLineEditCtrl::CalcRcToWrite(int rectangleOnly)
{
    if (!rectangleOnly && m_pScrollBar) {
        const int lines = int(Lines().size()), shown = GetNbDisplayedLines();
        if (lines > shown) {
            if (!m_pScrollBar->IsVisible())
                m_pScrollBar->Show(true);
            m_pScrollBar->SetPageMagnitude(float(shown));
            // The range ends at the last possible top line: 10 lines with 4 shown allow tops 0 to
            // 6.
            m_pScrollBar->SetRange(0, float(lines - shown));
        } else {
            if (m_pScrollBar->IsVisible())
                m_pScrollBar->Show(false);
            m_nTopLine = 0;
        }
    }
    const bool bar = m_pScrollBar && m_pScrollBar->IsVisible();
    // Three pixels of margin on the left, top and right, two at the bottom, and the bar's width
    // taken off when it shows.
    m_rcText = WYNRect(m_rect.left + 3, m_rect.top + 3, m_rect.right - 3 - (bar ? kBarWidth : 0), m_rect.bottom - 2);
}

int WYNMultiLineEditCtrl::GetNbLines(int limit)
{
    CalcRcToWrite(-1);
    const std::vector<int> starts = Lines();
    if (limit == -1)
        return int(starts.size());
    const int line = int(std::upper_bound(starts.begin(), starts.end(), limit) - starts.begin());
    return std::max(1, line);
}

int WYNMultiLineEditCtrl::GetFirstPositionInLine(int n)
{
    if (n <= 1)
        return 0;
    const std::vector<int> starts = Lines();
    // Line numbers past the end give the last line's start.
    const int start = starts[size_t(std::min<int>(n, int(starts.size())) - 1)];
    return std::min(start, m_sText.GetLength());
}

WYNString WYNMultiLineEditCtrl::CleanPastedText(const WYNString& text) const
{
    std::u16string kept;
    // Keeps printable units, line feeds and tabs, dropping DEL and other controls (so a CR LF pair
    // leaves only the LF), and stops after kMaxPasteUnits kept units.
    for (int i = 0; i < text.GetLength() && int(kept.size()) < kMaxPasteUnits; ++i)
        if ((text[i] >= 0x20 && text[i] != 0x7F) || text[i] == u'\n' || text[i] == u'\t')
            kept += text[i];
    return WYNString(kept.c_str());
}

// ---- Redraw protocol: the bar paints inside the edit's pass ----

WYNRedrawState WYNMultiLineEditCtrl::ShouldRedraw() const
{
    const WYNRedrawState own = WYNEditCtrl::ShouldRedraw();
    if (!IsVisible() || own != kRedrawClean)
        return own;
    const WYNRedrawState bar = m_pScrollBar->ShouldRedraw();
    // A bar that only needs an erase does not make the edit repaint; any other bar state does, and
    // DoPaintControl then paints the bar.
    return bar == kRedrawClean || bar == kRedrawErase ? WYNRedrawState(kRedrawClean) : bar;
}

void WYNMultiLineEditCtrl::MarkForRedraw()
{
    WYNEditCtrl::MarkForRedraw();
    if (m_pScrollBar)
        m_pScrollBar->MarkForRedraw();
}

void WYNMultiLineEditCtrl::SetControlPos(int x, int y, int width, int height, int flags)
{
    WYNEditCtrl::SetControlPos(x, y, width, height, flags);
    WYNRect bar;
    GetVScrollRect(&bar);
    m_pScrollBar->SetControlPos(bar.left, bar.top, bar.Width(), bar.Height(), 0);
}

// ---- Caret and hit test ----

WYNPoint WYNMultiLineEditCtrl::GetCursorPosition(WYNRect x)
{
    m_nCursor = std::clamp(m_nCursor, 0, m_sText.GetLength());
    const std::vector<int> starts = Lines();
    const int line = int(std::upper_bound(starts.begin(), starts.end(), m_nCursor) - starts.begin());
    const int s = starts[size_t(std::max(1, line) - 1)];
    const int px = x.left + TextWidth(m_sText, s, m_nCursor);
    return WYNPoint(std::clamp(px, x.left, std::max(x.left, x.right)),
                    x.top + (std::max(1, line) - 1 - m_nTopLine) * LineHeight());
}

int WYNMultiLineEditCtrl::FindFirstMatchingLetter(WYNPoint p)
{
    const int count = GetNbLines(-1);
    int line = (p.y - m_rcText.top) / LineHeight() + m_nTopLine + 1;
    if (line >= count)
        line = count;
    const int length = m_sText.GetLength();
    const int s = GetFirstPositionInLine(line);
    const int e = line < count ? GetFirstPositionInLine(line + 1) : length + 1;
    const int x = p.x - m_rcText.left;
    int w = 0, i = s;
    bool found = false;
    while (i < e && i < length) {
        const WCHAR c = m_sText[i];
        const int unit = m_pFont ? (c == u'\t' ? m_pFont->TabAdvance(w) : m_pFont->GetCharWidth(c)) : 0;
        w += unit;
        ++i;
        // Stops at the first unit whose middle lies right of the point (x < w - unit/2, so a unit
        // spanning 20 to 30 catches x up to 24) or at a line feed.
        if (c == u'\n' || 2 * x < 2 * w - unit) {
            found = true;
            break;
        }
    }
    // A point past the end of a line that is not the last lands before that line's last unit; past
    // the last line it goes to the text's end.
    if (found || i == e) {
        m_nCursor = i - 1;
        return found ? 1 : 0;
    }
    PutCursorAtEnd();
    return 0;
}
