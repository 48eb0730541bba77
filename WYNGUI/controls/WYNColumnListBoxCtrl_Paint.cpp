// The column list's painting: its title bar, and a line pass of its own that decides the
// bars again and draws every visible line once the view has moved.
#include "WYNColumnListBoxCtrl.h"

#include "WYNDialog.h"
#include "WYNFont.h"
#include "WYNPicture.h"
#include "WYNTrueColorDC.h"

#include <algorithm>

namespace {
const CLR kScrolledBack(242, 243, 250);

bool Redraws(WYNRedrawState s) { return s == kRedrawChanged || s == kRedrawFull || s == kRedrawNever; }
}  // namespace

void WYNColumnListBoxCtrl::DrawItemBox(WYNTrueColorDC* dc)
{
    WYNListBoxCtrl::DrawItemBox(dc);
    DrawColumnsTitle(dc);
}

void WYNColumnListBoxCtrl::DrawColumnsTitle(WYNTrueColorDC* dc)
{
    const WYNRect base = BaseListRect();
    WYNRect dst(base.left, base.top, base.right + 1, base.top + kTitleHeight);
    if (m_pVScroll && m_pVScroll->IsVisible())
        dst.right += 14;
    const int drawn = std::max(dst.Width(), ComputeMaxItemWidth() + 16);
    const WYNRect whole(0, 0, drawn, kTitleHeight);
    WYNTrueColorDC bar(&whole, false);
    bar.FillRectHorizontalGradation(&whole, &whole, CLR(235, 235, 244), CLR(179, 185, 208));
    const bool sorted = (m_nFlags & kSorted) != 0;
    WYNRect cell(0, 0, 0, 15);
    for (int k = 0; k < GetColumnCount() && cell.left <= drawn; ++k) {
        const Column& c = *m_aColumns[size_t(k)];
        cell.right = cell.left + c.GetWidth() - 2;
        float coverage = 0.0f;
        if (sorted && k != m_nHotTitle)
            coverage = k == m_nSortColumn ? 0.8f : 0.6f;
        WYNRect textRect = cell;
        if (sorted) {
            const WYNPicture arrow(c.m_bDescending ? 152u : 151u, 0u);
            textRect.right -= arrow.width + 4;
            if (k == m_nSortColumn) {
                const int font = m_pFont ? m_pFont->height : 0;
                const int t = cell.bottom - font + c.m_bDescending == 0 ? 4 : 5;
                const WYNRect at(cell.right - arrow.width - 4, t, cell.right, cell.bottom);
                bar.CopyAlphaOnlyColors(&arrow, &at, CLR(0, 0, 0));
            }
        }
        bar.TextOut(m_pFont, &textRect, c.GetString(), c.GetTitleAlignment(), CLR(45, 47, 62), coverage);
        cell.left = cell.right + 2;
        if (cell.left <= drawn) {
            const WYNPicture separator(23u, 0u);
            const WYNRect at(cell.right - 1, 0, cell.right + 3, 15);
            bar.CopyPicture(&separator, &at);
        }
    }
    const WYNRect src(m_nFirstTextPixel, 0, drawn, kTitleHeight);
    bar.BlitToTrueColor(dc, &dst, &src, WYNTrueColorDC::kNormal);
    if (m_pDialog)
        m_pDialog->InvalidateRect(&dst);
}

// The lines do not change with the title under the pointer: the titles alone are drawn,
// at once, and the dialog copies them out.
void WYNColumnListBoxCtrl::RedrawTitles()
{
    if (m_pDialog && m_pDialog->HasBackBuffer() && m_bVisible) {
        WYNTrueColorDC dc(m_pDialog);
        DrawColumnsTitle(&dc);
    }
    MarkForRedraw();
}

void WYNColumnListBoxCtrl::MoveBars()
{
    const WYNRect vr = GetVScrollRect(), hr = GetHScrollRect();
    m_pVScroll->SetControlPos(vr.left, vr.top, vr.Width(), vr.Height(), kNoErase);
    m_pHScroll->SetControlPos(hr.left, hr.top, hr.Width(), hr.Height(), kNoErase);
}

// The bars follow what the lines need now: the vertical one while a line lies outside the
// view, the horizontal one while the widest line does not fit.
void WYNColumnListBoxCtrl::DecideBars()
{
    const int n = GetCount();
    const WYNRect list = GetListRect();
    const bool needV = n > 0 && (LastVisibleItem() != n - 1 || LineTop(n - 1) + m_aLines.back()->Height() > list.bottom ||
                                 m_nFirstVisibleHidden > 0);
    if (m_pVScroll->IsVisible() && !needV) {
        m_pVScroll->WYNControl::Show(false);
        MoveBars();
    }
    if (m_pHScroll->IsVisible() && m_nMaxItemWidth <= BaseListRect().Width()) {
        m_pHScroll->WYNControl::Show(false);
        MoveBars();
    }
    if (!m_pVScroll->IsVisible() && needV) {
        m_pVScroll->WYNControl::Show(true);
        MoveBars();
    }
    if (!m_pHScroll->IsVisible() && m_nMaxItemWidth > GetListRect().Width()) {
        m_pHScroll->WYNControl::Show(true);
        MoveBars();
    }
}

void WYNColumnListBoxCtrl::PaintOwnBars(WYNTrueColorDC* dc)
{
    for (WYNControl* bar : {static_cast<WYNControl*>(m_pVScroll), static_cast<WYNControl*>(m_pHScroll)})
        if (bar && bar->IsVisible() && Redraws(bar->GetRedrawStatus()))
            bar->PaintControl(dc);
}

// Unlike the list box, the lines uncovered by a scroll are not tracked: any move of the
// view draws every line in it, each line the list's item height.
void WYNColumnListBoxCtrl::PaintControl(WYNTrueColorDC* dc)
{
    if (IsOutsideDialog(dc))
        return;
    const bool sameLayout = m_nPaintedLineCount == GetCount() && m_nPaintedFirstTextPixel == m_nFirstTextPixel;
    const bool sameView = sameLayout && m_ptPaintedScrollOffset == m_ptScrollOffset;
    if (sameView && m_nPaintedHotItem == m_nHotItem && m_nPaintedCaretItem == m_nCaretItem &&
        m_aPaintedSelection == m_aSelection) {
        PaintOwnBars(dc);  // a bar's own hover still shows
        return;
    }
    if (!m_pVScroll || !m_pHScroll)
        return;
    DecideBars();
    WYNRect item = GetItemRect();
    item.right += 3;
    WYNTrueColorDC offscreen(&item, false);
    if (!sameLayout)
        DrawItemBox(dc);
    if (Redraws(m_nRedraw)) {
        const WYNRect r = GetListRect();
        if (m_ptPaintedScrollOffset != m_ptScrollOffset) {
            dc->FillRect(&r, kScrolledBack);
            if (m_pDialog)
                m_pDialog->InvalidateRect(&r);
        }
        const int last = LastVisibleItem();
        for (int i = m_nFirstVisibleItem; i <= last && i < GetCount(); ++i) {
            if (sameView && !LineStateChanged(i))
                continue;
            const int y = LineTop(i);
            const WYNRect dst(r.left, y, r.right, y + m_nItemHeight);
            const WYNRect src(item.left + std::max(m_nFirstTextPixel, 0), 0, item.right, m_nItemHeight);
            DrawLineOffscreenAndBlit(i, dc, &offscreen, r, dst, src);
        }
        m_aLinesToRepaint.clear();
    }
    WYNControl::PaintControl(dc);
    PaintOwnBars(dc);
    RememberPainted();
}
