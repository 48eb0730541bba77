/*
 * A one-pixel-per-column gauge that keeps its value as a band from m_fLow to m_fHigh, one column
 * (1/Columns()) wide. SetPosition moves the band only when a value falls outside it, and
 * invalidates just the columns between the count drawn and the count now due. PaintControl then
 * draws those columns, or groove over them, and records the new count in m_nColumnsDrawn.
 * PaintFullControl redraws frame and groove, resets the count and repaints the columns. Calls from
 * other threads are queued through a shared Anchor that the destructor clears.
 */
#include "WYNGaugeCtrl.h"

#include "WYNApplication.h"
#include "WYNDialog.h"
#include "WYNPicture.h"
#include "WYNThread.h"
#include "WYNTrueColorDC.h"

#include <algorithm>
#include <cmath>

namespace {

// Picture ids for the frame, the groove and a single column.
enum : unsigned {
    kFrameLeft = 154,
    kFrameMiddle = 155,
    kFrameRight = 156,
    kGrooveLeft = 157,
    kGrooveMiddle = 158,
    kGrooveRight = 159,
    kColumn = 160,
};

}  // namespace

WYNGaugeCtrl::WYNGaugeCtrl(WYNDialog* dialog, const ControlRecord& record)
    : WYNControl(dialog, record), m_pAnchor(std::make_shared<Anchor>(Anchor{this}))
{
    Init();
}

WYNGaugeCtrl::WYNGaugeCtrl(WYNDialog* dialog, int id, const WYNRect& rect, int fontId, int style, int flags)
    : WYNControl(dialog, id, rect, fontId, style, flags), m_pAnchor(std::make_shared<Anchor>(Anchor{this}))
{
    Init();
}

// Clears the anchor, so a queued call that runs after the gauge is gone does nothing.
WYNGaugeCtrl::~WYNGaugeCtrl() { m_pAnchor->gauge = nullptr; }

void WYNGaugeCtrl::Init()
{
    // The height always comes from the frame's middle picture, whatever the given rectangle said.
    m_rect.bottom = m_rect.top + WYNPicture(kFrameMiddle, 0).height;
    m_fLow = 0.0f;
    // A gauge too narrow for a column keeps a step of the whole value and shows nothing.
    m_fStep = Columns() > 0 ? 1.0f / float(Columns()) : 1.0f;
    m_fHigh = m_fStep;
}

void WYNGaugeCtrl::SetPosition(float position)
{
    // Off the main thread nothing is touched here. The lambda holds its own copy of the anchor and
    // the position, and calls back in on the main thread.
    if (pWYNApplication && GetCurrentThreadId() != pWYNApplication->m_nMainThreadID) {
        std::shared_ptr<Anchor> anchor = m_pAnchor;
        pWYNApplication->DelayedCall([anchor, position] {
            if (anchor->gauge)
                anchor->gauge->SetPosition(position);
        });
        return;
    }
    // NaN and any value within the band, both ends included, are ignored; with a band of 0.23 to
    // 0.24, both 0.235 and 0.24 change nothing.
    if (std::isnan(position) || (m_fLow <= position && position <= m_fHigh))
        return;
    // The value is clamped to 0..1 and floored to a step: with a step of 0.01, 0.237 gives a band
    // of 0.23 to 0.24, and 1.5 gives a low of 1.0.
    const float c = std::min(std::max(position, 0.0f), 1.0f);
    m_fLow = std::floor(c / m_fStep) * m_fStep;
    m_fHigh = m_fLow + m_fStep;
    // A hidden gauge or one with no dialog still keeps the new band; only the repaint is skipped.
    if (!m_bVisible || !m_pDialog)
        return;
    // Only the columns that change reach the window, not the whole gauge.
    const WYNRect changed = ChangedArea(ShownColumns());
    m_pDialog->InvalidateRect(&changed);
    // The redraw state is raised only from clean; any other state is left as it was.
    if (m_nRedraw == kRedrawClean)
        m_nRedraw = kRedrawChanged;
}

int WYNGaugeCtrl::ShownColumns() const
{
    // The 0.001 absorbs float error in low/step; a disabled gauge counts zero columns, and the
    // result is clamped to 0..Columns().
    const int n = m_bEnabled ? int(m_fLow / m_fStep + 0.001f) : 0;
    return std::min(std::max(n, 0), Columns());
}

// When the gauge grows from d to n columns, the area is the new columns' strip at T+6: for d 10
// and n 25, x runs from L+18 to L+33. When it shrinks, the area is the groove from n to d at T+4,
// one pixel wider.
WYNRect WYNGaugeCtrl::ChangedArea(int n) const
{
    const int L = m_rect.left, T = m_rect.top, d = m_nColumnsDrawn;
    if (n > d)
        return WYNRect(L + d + 8, T + 6, L + n + 8, T + 6 + WYNPicture(kColumn, 0).height);
    return WYNRect(L + n + 8, T + 4, L + d + 9, T + 4 + WYNPicture(kGrooveMiddle, 0).height);
}

bool WYNGaugeCtrl::SetItemPosition(float position)
{
    SetPosition(position);
    return true;
}

// Reports the low end of the band, not the value passed: after 0.237 with a step of 0.01 it reads
// 0.23.
bool WYNGaugeCtrl::GetItemPosition(float* position) const
{
    *position = m_fLow;
    return true;
}

void WYNGaugeCtrl::PaintControl(WYNTrueColorDC* dc)
{
    WYNControl::PaintControl(dc);
    if (!m_bVisible || !m_pDialog || IsOutsideDialog(dc))
        return;
    const int n = ShownColumns();
    const int d = m_nColumnsDrawn;
    const int L = m_rect.left, T = m_rect.top;
    WYNRect changed = ChangedArea(n);
    m_pDialog->InvalidateRect(&changed);
    if (n > d) {
        const WYNPicture column(kColumn, 0);
        // Draws columns d+1 to n, each one pixel wide at x L+i+7, with every column where i % 3 is
        // 2 fainter (0.2 instead of 0.5).
        for (int i = d + 1; i <= n; ++i) {
            const WYNRect at(L + i + 7, T + 6, L + i + 8, T + 6 + column.height);
            dc->CopyPictureAlpha(&column, &at, i % 3 == 2 ? 0.2f : 0.5f);  // a stripe every third column
        }
    } else {
        // When shrinking, or when the count is unchanged, the groove's middle picture is stretched
        // over the changed area, covering the removed columns.
        const WYNPicture groove(kGrooveMiddle, 0);
        dc->DrawPicture(groove, changed, WYNRect(0, 0, groove.width, groove.height), changed,
                        m_bEnabled ? WYNTrueColorDC::kNormal : WYNTrueColorDC::kDisabled, 1.0f);
    }
    // Only the difference from this count is drawn next time, so it must match what is on screen.
    m_nColumnsDrawn = n;
}

void WYNGaugeCtrl::PaintFullControl(WYNTrueColorDC* dc)
{
    // Calls WYNControl::PaintControl rather than this class's override, so no columns are drawn
    // until the end.
    WYNControl::PaintControl(dc);
    if (!m_bVisible || !m_pDialog || IsOutsideDialog(dc))
        return;
    m_pDialog->EraseBackground(dc, &m_rect);
    const WYNRect R = m_rect;
    const int kNormal = WYNTrueColorDC::kNormal;
    const WYNPicture left(kFrameLeft, 0), middle(kFrameMiddle, 0), right(kFrameRight, 0);
    dc->DrawPicture(left, WYNPoint(R.left, R.top), WYNRect(0, 0, left.width, left.height), R, kNormal, 1.0f);
    dc->DrawPicture(middle, WYNRect(R.left + left.width, R.top, R.right - right.width, R.bottom),
                    WYNRect(0, 0, middle.width, middle.height), R, kNormal, 1.0f);
    dc->DrawPicture(right, WYNRect(R.right - right.width, R.top, R.right, R.bottom),
                    WYNRect(0, 0, right.width, right.height), R, kNormal, 1.0f);

    const int mode = m_bEnabled ? kNormal : int(WYNTrueColorDC::kDisabled);
    const WYNPicture gl(kGrooveLeft, 0), gm(kGrooveMiddle, 0), gr(kGrooveRight, 0);
    // The groove sits 3 pixels in from each side and 4 pixels below the top, as tall as its left
    // picture.
    const int top = R.top + 4, bottom = R.top + 4 + gl.height;
    dc->DrawPicture(gl, WYNRect(R.left + 3, top, R.left + 3 + gl.width, bottom), WYNRect(0, 0, gl.width, gl.height), R,
                    mode, 1.0f);
    dc->DrawPicture(gm, WYNRect(R.left + 3 + gl.width, top, R.right - gr.width - 3, bottom),
                    WYNRect(0, 0, gm.width, gm.height), R, mode, 1.0f);
    dc->DrawPicture(gr, WYNRect(R.right - gr.width - 3, top, R.right - 3, bottom), WYNRect(0, 0, gr.width, gr.height),
                    R, mode, 1.0f);
    // Resetting the count makes PaintControl draw every column from the first; at a low of 0 there
    // are none, so the call is skipped.
    m_nColumnsDrawn = 0;
    if (m_fLow != 0.0f)
        PaintControl(dc);
}
