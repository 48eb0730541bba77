// The dialog's back buffer: background gradient, caption band, bevelled frame and the
// controls, and the copy of what changed to the window.
#include "WYNDialog.h"

#include "../controls/WYNBarButtonCtrl.h"
#include "../controls/WYNControl.h"
#include "../controls/WYNIconButtonCtrl.h"
#include "CSingleLock.h"
#include "QIXWinList.h"
#include "WYNApplication.h"
#include "WYNPaintDC.h"
#include "WYNPicture.h"
#include "WYNThread.h"
#include "WYNTrueColorDC.h"
#include "Windows.h"

#include <algorithm>

namespace {

// Packs signed per-channel values into a CLR through BYTE conversion, which keeps each value
// modulo 256: Rel(-30, -27, -13) holds 226, 229, 243. The tables built with it go only to the
// ...Relative drawing calls.
CLR Rel(int red, int green, int blue) { return CLR(BYTE(red), BYTE(green), BYTE(blue)); }

const CLR kGradientTopLeft(247, 248, 252);
const CLR kGradientBottomRight(212, 214, 229);
const CLR kBandActive(192, 197, 217);
const CLR kBandInactive(230, 231, 241);
const CLR kCaptionTextActive(82, 90, 134);
const CLR kCaptionTextInactive(171, 173, 190);

// Entry k is row k from the top. Here and in the tables below, every loop indexes with k below
// kFrameWidth, so kFrameWidth can be at most six.
const CLR kTopRows[6] = {Rel(23, 22, 13), Rel(22, 20, 12), Rel(19, 18, 11),
                         Rel(16, 15, 9),  Rel(10, 10, 6),  Rel(4, 4, 2)};
// Takes the place of kTopRows[0] for row 0 and column 0 when there is no caption.
const CLR kTopRowWithoutCaption = Rel(-30, -27, -13);
// Entry k is column W - 1 - k; kBottomRows[k] is row H - 1 - k and kLeftColumns[k] is column k.
const CLR kRightColumns[6] = {Rel(-38, -36, -25), Rel(-33, -29, -21), Rel(-25, -24, -16),
                              Rel(-18, -17, -12), Rel(-10, -10, -7),  Rel(-3, -3, -1)};
const CLR kBottomRows[6] = {Rel(-45, -42, -29), Rel(-45, -42, -29), Rel(-40, -36, -25),
                            Rel(-29, -27, -20), Rel(-17, -17, -10), Rel(-4, -4, -3)};
const CLR kLeftColumns[6] = {Rel(-30, -27, -13), Rel(10, 9, 20), Rel(9, 9, 5),
                             Rel(8, 8, 4),       Rel(6, 5, 3),   Rel(2, 2, 1)};
// Used for the left columns inside the caption band; only entry 0 differs from kLeftColumns.
const CLR kLeftColumnsInBand[6] = {Rel(10, 9, 5), Rel(10, 9, 20), Rel(9, 9, 5),
                                   Rel(8, 8, 4),  Rel(6, 5, 3),   Rel(2, 2, 1)};

// Trims a vertical line to clip. A column outside clip draws nothing, a start above clip.top moves
// down and shortens, and the end stops at clip.bottom: from y 5, length 20, clip rows 10 to 18
// gives start 10, length 15, then min(15, 8) = 8.
void DrawClippedVerticalLineRelative(WYNTrueColorDC* dc, WYNPoint p, int length, const CLR& colour,
                                     const WYNRect& clip)
{
    if (p.x < clip.left || p.x >= clip.right)
        return;
    if (p.y < clip.top) {
        length -= clip.top - p.y;
        p.y = clip.top;
    }
    length = std::min(length, clip.bottom - p.y);
    if (length > 0)
        dc->DrawVerticalLineRelative(p, length, colour);
}

// Same trimming across: rows outside clip draw nothing, and the line is cut to clip.left and
// clip.right.
void DrawClippedHorizontalLineRelative(WYNTrueColorDC* dc, WYNPoint p, int length, const CLR& colour,
                                       const WYNRect& clip)
{
    if (p.y < clip.top || p.y >= clip.bottom)
        return;
    if (p.x < clip.left) {
        length -= clip.left - p.x;
        p.x = clip.left;
    }
    length = std::min(length, clip.right - p.x);
    if (length > 0)
        dc->DrawHorizontalLineRelative(p, length, colour);
}

// Only the all-zero rectangle counts here. InvalidateRect uses it to spot a repaint area with
// nothing recorded, which is replaced rather than joined, since joining would stretch the area to
// the origin.
bool IsEmptyRect(const WYNRect& r) { return r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0; }

// Smallest rectangle holding both: (10, 10, 20, 20) and (30, 5, 40, 15) give (10, 5, 40, 20).
WYNRect Bounding(const WYNRect& a, const WYNRect& b)
{
    return WYNRect(std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                   std::max(a.bottom, b.bottom));
}

}  // namespace

// In the window's own coordinates. When framed, kFrameWidth comes off each side; when captioned,
// kCaptionInset more comes off the top.
void WYNDialog::GetClientRect(WYNRect* rect) const
{
    WYNRect r(0, 0, m_rectWindow.Width(), m_rectWindow.Height());
    if (m_nFlags & kFrame)
        r = WYNRect(r.left + kFrameWidth, r.top + kFrameWidth, r.right - kFrameWidth, r.bottom - kFrameWidth);
    if (m_nFlags & kCaption)
        r.top += kCaptionInset;
    *rect = r;
}

// Covers the whole window, starting below kCaptionInset when captioned. The frame is not taken
// off, so the gradient runs under it.
void WYNDialog::GetGradationRect(WYNRect* rect) const
{
    *rect = WYNRect(0, (m_nFlags & kCaption) ? kCaptionInset : 0, m_rectWindow.Width(), m_rectWindow.Height());
}

void WYNDialog::InvalidateRect(const WYNRect* rect)
{
    if (pWYNApplication && GetCurrentThreadId() != pWYNApplication->m_nMainThreadID) {
        // Handed to the main thread, which acts only while the dialog still lives.
        const bool whole = !rect;
        // The rectangle is copied into the deferred call, since the caller's pointer need not
        // outlive it; whole keeps a null request, the whole window, apart from a real rectangle.
        const WYNRect area = rect ? *rect : WYNRect();
        pWYNApplication->DelayedCall([this, whole, area] {
            QIXWinList& live = QIXWinList::Get();
            bool alive;
            {
                // The list's lock is held only for the lookup and is released before the nested
                // InvalidateRect runs.
                CSingleLock lock(&live.Lock());
                lock.Lock();
                alive = live.Contains(this);
            }
            if (alive)
                InvalidateRect(whole ? nullptr : &area);
        });
        return;
    }
    const WYNRect all(0, 0, m_rectWindow.Width(), m_rectWindow.Height());
    // Requests pile up until UpdateWindow copies them out. Null takes the whole window, a first
    // rectangle replaces an all-zero area, and later ones widen it: pending (10, 10, 50, 30) plus
    // (40, 20, 80, 60) becomes (10, 10, 80, 60).
    if (!rect)
        m_rectRepaint = all;
    else if (IsEmptyRect(m_rectRepaint))
        m_rectRepaint = *rect;
    else
        m_rectRepaint = Bounding(m_rectRepaint, *rect);
    WYNWnd::InvalidateRect(&m_rectRepaint);
    // A top-level dialog's window has just been marked with this very rectangle.
    if (m_hWnd && GetTopLevel() != this) {
        // The system rectangle lists its fields top, left, bottom, right, each narrowed to SInt16.
        Rect r{SInt16(m_rectRepaint.top), SInt16(m_rectRepaint.left), SInt16(m_rectRepaint.bottom),
               SInt16(m_rectRepaint.right)};
        InvalWindowRect(m_hWnd, &r);
    }
}

void WYNDialog::UpdateWindow()
{
    // Cleared first, so the flag drops even when nothing can be painted yet.
    m_bNeedsUpdate = 0;
    if (!m_bInitialised || !m_pBackBuffer)
        return;
    {
        // Changed controls go into the back buffer first. The scope ends this context before the
        // copies below open their own on the same buffer.
        WYNTrueColorDC dc(this);
        PaintControls(&dc);
    }
    const WYNRect all(0, 0, m_rectWindow.Width(), m_rectWindow.Height());
    // The pending area is cut to the window: (-5, 0, 30, 20) in a 100 × 80 window gives (0, 0, 30,
    // 20). An empty result becomes the all-zero rectangle that InvalidateRect reads as nothing
    // pending.
    WYNRect r = WYNRect::Intersection(m_rectRepaint, all);
    if (r.IsEmpty())
        r = WYNRect();
    m_rectRepaint = r;
    m_bUpdateRectKnown = 0;
    if (r.IsEmpty())
        return;
    WYNDialog* parent = dynamic_cast<WYNDialog*>(m_pParent);
    if (m_bIsChild && parent && parent->HasBackBuffer()) {
        // A child dialog composes into its parent's buffer and the parent copies it out.
        const WYNPoint screen = PointToScreen(r.TopLeft());
        // Going through screen coordinates gives the area's place in the parent: child point (0,
        // 0) at screen (300, 200) with the parent's client origin at (250, 150) puts dst at (50,
        // 50).
        const WYNPoint at = parent->PointToClient(screen);
        WYNRect dst(at.x, at.y, at.x + r.Width(), at.y + r.Height());
        WYNTrueColorDC mine(this), theirs(parent);
        mine.BlitToTrueColor(&theirs, &dst, &r, WYNTrueColorDC::kNormal);
        WYNPaintDC pdc(parent->GetHWND() ? GetWindowPort(parent->GetHWND()) : nullptr);
        parent->DoBlit(&pdc, &dst);
    } else {
        WYNPaintDC pdc(m_hWnd ? GetWindowPort(m_hWnd) : nullptr);
        DoBlit(&pdc, &r);
    }
    if (m_hWnd) {
        Rect vr{SInt16(r.top), SInt16(r.left), SInt16(r.bottom), SInt16(r.right)};
        // The copied area is marked valid for the window system, and then the pending area is
        // emptied.
        ValidWindowRect(m_hWnd, &vr);
    }
    m_rectRepaint = WYNRect();
}

void WYNDialog::DoBlit(WYNDC* dc, WYNRect* rect)
{
    // Nothing is copied without a device context, a rectangle or a back buffer.
    if (!dc || !dc->GetDC() || !rect || !m_pBackBuffer)
        return;
    WYNTrueColorDC surface(this);
    surface.SetToDevice(dc->GetDC(), rect, 0, 0);
}

void WYNDialog::PaintControls(WYNTrueColorDC* dc)
{
    // Every erase runs before any paint, so erasing one control cannot wipe a neighbour that was
    // painted earlier in the same pass.
    for (size_t i = 0; i < m_aControls.size(); ++i)
        if (m_aControls[i]->ShouldRedraw() == kRedrawErase)
            m_aControls[i]->EraseControl(dc);
    for (size_t i = 0; i < m_aControls.size(); ++i) {
        WYNControl* c = m_aControls[i];
        // ShouldRedraw is asked again after the erases. kRedrawFull and kRedrawNever both paint
        // the whole control; any other answer paints nothing.
        switch (c->ShouldRedraw()) {
        case kRedrawChanged: c->PaintControl(dc); break;
        case kRedrawFull:
        case kRedrawNever: c->PaintFullControl(dc); break;
        default: break;
        }
    }
}

// The bar's buttons of the flags that are set are built afresh at each paint.
void WYNDialog::RemoveBarControls()
{
    // These are the same flag-to-id pairs as in DrawDialogBar's table, so each button built for a
    // set flag is the one removed. Controls holding the ids of unset flags stay.
    static const struct {
        unsigned flag;
        int id;
    } buttons[] = {{kSizeGrip, 13},     {0x40, eCmdNew},     {0x80, eCmdLoad}, {0x100, eCmdSave},
                   {0x8, eCmdOK},       {0x10, eCmdCancel},  {0x20, eCmdHelp}};
    for (const auto& b : buttons) {
        if (!(m_nFlags & b.flag))
            continue;
        if (WYNControl* c = GetControlFromID(b.id)) {
            // The control leaves the list before it is deleted, so the list never holds a freed
            // pointer.
            RemoveControl(c);
            delete c;
        }
    }
}

void WYNDialog::PaintDialog()
{
    if (!m_pBackBuffer)
        return;
    // Old bar buttons go before PaintControls runs, so none is painted at its earlier cell;
    // DrawDialogBar builds them again afterwards.
    if (m_nFlags & (kBarButtons | kSizeGrip))
        RemoveBarControls();
    WYNTrueColorDC dc(this);
    // The whole window is erased before m_bPainting is set, and the close box is rebuilt for the
    // current width before the controls are painted.
    EraseBackground(&dc, nullptr);
    if (m_nFlags & kCloseBox)
        BuildCloseBox();
    // While this is set, EraseBackground returns at once, so nothing drawn from here on is erased
    // under it. Caption, frame and bar follow the controls and lie on top of them.
    m_bPainting = 1;
    PaintControls(&dc);
    if (m_nFlags & (kCaption | kCaptionBand))
        DrawCaption(&dc);
    if (m_nFlags & kFrame)
        DrawFrame(&dc);
    if (m_nFlags & (kBarButtons | kSizeGrip))
        DrawDialogBar(&dc);
    m_bPainting = 0;
}

void WYNDialog::RedrawCompleteDialog()
{
    // A null rectangle marks every control for a full redraw before the whole dialog is painted.
    RedrawOverlappingControls(nullptr);
    PaintDialog();
}

void WYNDialog::RedrawOverlappingControls(const WYNRect* rect)
{
    for (WYNControl* c : m_aControls)
        if (!rect || c->Overlapps(*rect))
            c->MarkForFullRedraw();
}

void WYNDialog::EraseBackground(WYNTrueColorDC* dc, const WYNRect* rect)
{
    // Returns at once while PaintDialog draws. A null rectangle means the whole window; an empty
    // one draws nothing.
    if (m_bPainting || !dc)
        return;
    const int W = m_rectWindow.Width(), H = m_rectWindow.Height();
    const WYNRect r = rect ? *rect : WYNRect(0, 0, W, H);
    if (rect && r.IsEmpty())
        return;
    // A given rectangle ending above kCaptionHeight + 2 needs only band colour, filled from row 0
    // to its bottom across its width, with the top frame rows over it. The colour follows
    // m_bActive, and no background controls are painted.
    if (rect && (m_nFlags & (kCaption | kCaptionBand)) && r.bottom < kCaptionHeight + 2) {
        const WYNRect band(r.left, 0, r.right, r.bottom);
        dc->FillRect(&band, m_bActive ? kBandActive : kBandInactive);
        for (int k = 0; k < kFrameWidth; ++k)
            dc->DrawHorizontalLineRelative(WYNPoint(r.left, k), r.right - r.left, kTopRows[k]);
        return;
    }
    DoEraseBackground(dc, &r);
    // Background controls are painted over the gradient, only where they meet the erased
    // rectangle; hidden ones are skipped.
    for (WYNControl* c : m_aBackground) {
        if (!c->IsVisible())
            continue;
        const WYNRect part = WYNRect::Intersection(c->GetControlRect(), r);
        if (!part.IsEmpty())
            c->PaintControl(dc, part);
    }
}

void WYNDialog::DoEraseBackground(WYNTrueColorDC* dc, const WYNRect* rect)
{
    WYNRect gradient;
    GetGradationRect(&gradient);
    // Only the part of rect inside the gradation rectangle is filled; the gradient's own extent
    // may reach beyond that clip.
    WYNRect clip = WYNRect::Intersection(*rect, gradient);
    if (clip.IsEmpty())
        return;
    WYNDialog* parent = dynamic_cast<WYNDialog*>(m_pParent);
    if (m_bIsChild && parent) {
        // The child continues its parent's gradient.
        WYNRect outer;
        parent->GetGradationRect(&outer);
        // Parent gradation (0, 20, 400, 300) with its top-left at screen (100, 120), and the
        // child's client origin at screen (150, 170), give gradient (-50, -50, 350, 230), so each
        // pixel's colour matches the parent's.
        const WYNPoint tl = PointToClient(parent->PointToScreen(outer.TopLeft()));
        gradient = WYNRect(tl.x, tl.y, tl.x + outer.Width(), tl.y + outer.Height());
    }
    dc->FillRectTopLeftToBottomRightGradation(&gradient, &clip, kGradientTopLeft, kGradientBottomRight);
}

void WYNDialog::SetCaption(const WCHAR* text)
{
    SetWindowText(text);
    // The caption is redrawn at once when there is a band and a buffer; DrawCaption itself marks
    // the band for repaint.
    if ((m_nFlags & (kCaption | kCaptionBand)) && m_pBackBuffer) {
        WYNTrueColorDC dc(this);
        DrawCaption(&dc);
    }
}

void WYNDialog::DrawCaption(WYNTrueColorDC* dc)
{
    // Inactive whenever the application is inactive; with no application object, only m_bActive
    // counts.
    const bool active = m_bActive && (!pWYNApplication || pWYNApplication->m_bActive);
    const int W = m_rectWindow.Width();
    const WYNRect band(0, 0, W, kCaptionHeight);
    dc->FillRect(&band, active ? kBandActive : kBandInactive);
    WYNFont* font = pWYNApplication ? pWYNApplication->GetFont(2) : nullptr;
    if (font && !m_sTitle.IsEmpty()) {
        const WYNRect text(6, 0, W, 18);
        dc->TextOut(font, &text, m_sTitle, 1, active ? kCaptionTextActive : kCaptionTextInactive, 0.0f, 0);
    }
    // A framed dialog gets the top rows across the full width and both side columns only down the
    // band's height; DrawFrame draws the sides from kCaptionHeight down.
    if (m_nFlags & kFrame) {
        for (int k = 0; k < kFrameWidth; ++k) {
            dc->DrawHorizontalLineRelative(WYNPoint(0, k), W, kTopRows[k]);
            dc->DrawVerticalLineRelative(WYNPoint(W - 1 - k, 0), kCaptionHeight, kRightColumns[k]);
            dc->DrawVerticalLineRelative(WYNPoint(k, 0), kCaptionHeight, kLeftColumnsInBand[k]);
        }
    }
    // The band fill may cover the close box, so the close box is painted again on top.
    if (WYNControl* close = GetControlFromID(eCmdClose))
        close->PaintFullControl(dc);
    // Marked so the next UpdateWindow copies the band to the window.
    InvalidateRect(&band);
}

void WYNDialog::DrawFrame(WYNTrueColorDC* dc) { DrawFrame(dc, WYNRect(0, 0, m_rectWindow.Width(), m_rectWindow.Height())); }

void WYNDialog::DrawFrame(WYNTrueColorDC* dc, WYNRect clip)
{
    const int W = m_rectWindow.Width(), H = m_rectWindow.Height();
    // Above the bottom rows the side columns cross no other line (when the two sides do not
    // meet), so they go a row at a time: down one column at a time, every pixel is a new
    // cache line. The bottom rows keep the order in which the lines cross.
    int sides = kCaptionHeight;
    // With room for both sides, the columns from kCaptionHeight to H - kFrameWidth take one call
    // per side. Otherwise sides stays at kCaptionHeight, and the loop below draws every side line
    // from there.
    if (W >= 2 * kFrameWidth) {
        sides = std::max(kCaptionHeight, H - kFrameWidth);
        CLR right[kFrameWidth];
        for (int k = 0; k < kFrameWidth; ++k)
            right[k] = kRightColumns[kFrameWidth - 1 - k];
        auto columns = [&](int x0, const CLR* offsets) {
            // Clipped to clip's columns and rows. offsets skips the columns cut on the left, so
            // clip.left at x0 + 2 starts at the third entry.
            const int from = std::max(x0, clip.left), to = std::min(x0 + kFrameWidth, clip.right);
            const int top = std::max(kCaptionHeight, clip.top), bottom = std::min(sides, clip.bottom);
            if (from < to && top < bottom)
                dc->DrawColumnsRelative(WYNPoint(from, top), bottom - top, offsets + (from - x0), to - from);
        };
        columns(0, kLeftColumns);
        columns(W - kFrameWidth, right);
    }
    // Rows the column calls already covered, which are left out of the right-side lines' length
    // below.
    const int drawn = sides - kCaptionHeight;
    for (int k = 0; k < kFrameWidth; ++k) {
        DrawClippedVerticalLineRelative(dc, WYNPoint(W - 1 - k, sides), H - 21 - k - drawn, kRightColumns[k], clip);
        DrawClippedHorizontalLineRelative(dc, WYNPoint(0, H - 1 - k), W - k, kBottomRows[k], clip);
        DrawClippedVerticalLineRelative(dc, WYNPoint(k, sides), H - sides, kLeftColumns[k], clip);
    }
    // Without kCaption, the frame above kCaptionHeight, which DrawCaption draws for a captioned
    // frame, is drawn here. Row 0 starts at x 1 and column 0 at y 1, so neither of them covers
    // pixel (0, 0).
    if (!(m_nFlags & kCaption)) {
        DrawClippedHorizontalLineRelative(dc, WYNPoint(1, 0), W - 1, kTopRowWithoutCaption, clip);
        for (int k = 1; k < kFrameWidth; ++k)
            DrawClippedHorizontalLineRelative(dc, WYNPoint(0, k), W, kTopRows[k], clip);
        for (int k = 0; k < kFrameWidth; ++k)
            DrawClippedVerticalLineRelative(dc, WYNPoint(W - 1 - k, 0), kCaptionHeight, kRightColumns[k], clip);
        DrawClippedVerticalLineRelative(dc, WYNPoint(0, 1), kCaptionHeight - 1, kTopRowWithoutCaption, clip);
        for (int k = 1; k < kFrameWidth; ++k)
            DrawClippedVerticalLineRelative(dc, WYNPoint(k, 0), kCaptionHeight, kLeftColumns[k], clip);
    }
    const WYNRect all(0, 0, W, H);
    // The whole window is marked, even when clip limited the drawing.
    InvalidateRect(&all);
}

// The close box keeps its distance to the right edge when the dialog is resized.
void WYNDialog::BuildCloseBox()
{
    // The previous close box is deleted first, so each rebuild leaves a single control with
    // eCmdClose.
    if (WYNControl* old = GetControlFromID(eCmdClose)) {
        RemoveControl(old);
        delete old;
    }
    const WYNPicture box(55, 0);
    const int W = m_rectWindow.Width();
    // Sized to picture 55, with its top at y 4 and its right edge kFrameWidth in from the window's
    // right edge.
    const WYNRect r(W - kFrameWidth - box.width, 4, W - kFrameWidth, 4 + box.height);
    auto* close = new WYNIconButtonCtrl(this, eCmdClose, r, 55, 0, false, -1, -1);
    close->SetFlags(close->GetFlags() | 0x4000);
    if (pWYNApplication)
        close->SetTooltip(pWYNApplication->GetString(16));
    AddControl(close);
}

// A strip of picture buttons up the right edge, built from the bottom cell up; the file
// buttons (New, Load, Save) sit apart from Help, Cancel and OK by a 10-pixel spacer.
void WYNDialog::DrawDialogBar(WYNTrueColorDC* dc)
{
    static const struct {
        unsigned flag;
        int id, icon, tooltip;
    } order[] = {{kSizeGrip, 13, 180, 18}, {0x100, eCmdSave, 63, 5}, {0x80, eCmdLoad, 62, 4},
                 {0x40, eCmdNew, 61, 3},   {0x20, eCmdHelp, 54, 2},  {0x10, eCmdCancel, 53, 1},
                 {0x8, eCmdOK, 52, 0}};
    int n = 0;
    for (const auto& b : order)
        n += (m_nFlags & b.flag) ? 1 : 0;
    // With no flagged button there is no bar at all, not even its cap.
    if (n == 0)
        return;
    const WYNPicture p57(57, 0), p58(58, 0), p59(59, 0), p60(60, 0), p66(66, 0), p67(67, 0), p68(68, 0);
    const int W = m_rectWindow.Width(), H = m_rectWindow.Height();
    // The bar's height, cap included, is the larger of the stacked pictures and a share of the
    // window height. With pictures 57, 59 and 60 at 20, 30 and 25 rows, n 3 and H 400: max(100,
    // int(10 + 168)) = 178.
    const int length = std::max(p57.height + p59.height + (n - 1) * p60.height, int(0.5 * p57.height + 0.42 * H));
    // Only the flagged buttons are rebuilt: a dialog's own control that happens to carry a
    // standard id stays.
    RemoveBarControls();

    const int r = W - 1;
    const bool fileButtons = (m_nFlags & 0x1C0) != 0;
    bool spaced = false;
    int built = 0, position = 0, top = H - 1;
    WYNControl* ok = nullptr;
    for (const auto& b : order) {
        if (!(m_nFlags & b.flag))
            continue;
        // Buttons are built in table order from the bottom up. The first set flag takes the bottom
        // cell, copied from picture 68 at picture 59's height; each later cell is extruded from
        // picture 67, picture 60 high, above the last.
        const bool bottom = built == 0;
        const WYNPicture& cellPicture = bottom ? p68 : p67;
        WYNRect cell = bottom ? WYNRect(W - 1 - p68.width, H - 1 - p59.height, W - 1, H - 1)
                              : WYNRect(r - p67.width, top - p60.height, r, top);
        // If any file button is set, then before the first of Help, Cancel and OK the cell moves
        // up 10 rows and picture 58 fills the gap below. The index restarts at 3, or 4 with a size
        // grip, so with only Save below, position 1 jumps to 3.
        if (fileButtons && !spaced && (b.id == eCmdHelp || b.id == eCmdCancel || b.id == eCmdOK)) {
            spaced = true;
            const WYNRect above(r - p67.width, cell.top - 10, r, cell.top);
            const WYNRect gap(r - p58.width, cell.bottom - 10, r, cell.bottom);
            cell.top -= 10;
            cell.bottom -= 10;
            dc->ExtrudePictureVertically(&p67, &above);
            dc->ExtrudePictureVertically(&p58, &gap);
            position = (m_nFlags & kSizeGrip) ? 4 : 3;
        }
        if (bottom)
            dc->CopyPicture(&cellPicture, &cell);
        else
            dc->ExtrudePictureVertically(&cellPicture, &cell);
        int index = position;
        // OK takes one more index when Cancel is set without Help: from 3, Cancel gets 3 and OK
        // gets 5.
        if (b.id == eCmdOK && (m_nFlags & 0x10) && !(m_nFlags & 0x20))
            ++index;
        auto* button = new WYNBarButtonCtrl(this, b.id, cell, b.icon, 0, false, -1, -1);
        button->SetCell(bottom ? 68 : 67, bottom ? 59 : 60, index);
        if (pWYNApplication)
            button->SetTooltip(pWYNApplication->GetString(UINT(b.tooltip)));
        AddControl(button);
        if (b.id == eCmdOK)
            ok = button;
        ++built;
        ++position;
        // top climbs to the cell just placed.
        top = cell.top;
    }

    // d is the rows still missing below the cap. Length 178, picture 57 at 20 rows and 100 rows
    // used (top 300, H 400) give d = 58, filled by stretching pictures 67 and 58.
    const int d = (length - p57.height) - (H - top);
    if (d > 0) {
        const WYNRect extension67(r - p67.width, top - d, r, top);
        const WYNRect extension58(r - p58.width, top - d, r, top);
        dc->ExtrudePictureVertically(&p67, &extension67);
        dc->ExtrudePictureVertically(&p58, &extension58);
        top -= d;
    }
    const WYNRect cap66(r - p66.width, top - p66.height, r, top);
    const WYNRect cap57(r - p57.width, top - p57.height, r, top);
    dc->CopyPicture(&p66, &cap66);
    dc->CopyPicture(&p57, &cap57);
    // OK takes the focus when it was built.
    if (ok)
        ok->SetFocus();
}

void WYNDialog::Activated()
{
    // The caption is redrawn for the new active state, and then every control is told of it.
    if (m_pBackBuffer && (m_nFlags & (kCaption | kCaptionBand))) {
        WYNTrueColorDC dc(this);
        DrawCaption(&dc);
    }
    for (WYNControl* c : m_aControls)
        c->OnActivate(m_bActive != 0);
}
