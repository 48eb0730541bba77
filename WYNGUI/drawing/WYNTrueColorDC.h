// The framework's software drawing surface: a 32-bit pixel buffer (blue, green, red, fourth
// byte; rows bottom-up, rowBytes = 4 × width) with fills, picture transfers in several modes,
// text, lines, gradients, scrolling, copies between surfaces, and the blit to a window.
// Coordinates are top-down; rectangles exclude their right column and bottom row. Every
// write is clipped to the surface. A surface takes no lock and belongs to the thread that
// paints with it.
#pragma once

#include "CCriticalSection.h"
#include "QuickDraw.h"
#include "CLR.h"
#include "ColorTables.h"
#include "WYNArray.h"
#include "WYNPicture.h"
#include "WYNPoint.h"
#include "WYNRect.h"


class WYNDialog;
class WYNFont;
class WYNOpenGLWindow;
class WYNWnd;

class WYNTrueColorDC : public WYNPicture {
public:
    enum ECopyPictureType { kNormal = 0, kHighlight = 1, kDisabled = 2 };

    // TextOut flags.
    enum : int {
        kTextCentre = 0x2,
        kTextRight = 0x4,
        kTextInvert = 0x8,
        kTextMultiply = 0x10,
        kTextItalic = 0x20,
        kTextUnderline = 0x80,
        kTextUnderlineWords = 0x100,
    };

    // The dialog layer tells a surface over a dialog where the dialog's back buffer is and
    // how large the dialog is (its window rectangle).
    struct DialogBuffer {
        BYTE* pixels = nullptr;
        int32_t width = 0;
        int32_t height = 0;
    };
    typedef DialogBuffer (*DialogBufferHook)(WYNDialog* dialog);
    static void SetDialogBufferHook(DialogBufferHook hook);
    // The window layer converts a point of a window's client area to screen coordinates.
    typedef WYNPoint (*ClientToScreenHook)(WYNWnd* window, const WYNPoint& client);
    static void SetClientToScreenHook(ClientToScreenHook hook);

    BYTE* buffer = nullptr;
    int32_t owns = 0;

    // Borrows the dialog's back buffer (at least 4 × width × height bytes).
    explicit WYNTrueColorDC(WYNDialog* dialog);
    // A zero-filled buffer of its own, the size of rect; transparency marks the fourth
    // byte as transparency.
    WYNTrueColorDC(const WYNRect* rect, bool transparency);
    // Borrows a caller's buffer of 4 × width × height bytes.
    WYNTrueColorDC(BYTE* pixels, int32_t w, int32_t h);
    ~WYNTrueColorDC();
    WYNTrueColorDC(const WYNTrueColorDC&) = delete;
    // Copies the other surface's pixels; the sizes must match (only the common bytes move).
    WYNTrueColorDC& operator=(const WYNTrueColorDC& other);

    WYNRect Bounds() const { return WYNRect(0, 0, width, height); }

    // ---- Fills ----
    void FillRect(const WYNRect* rect, const CLR& colour);
    void FillRectAlpha(const WYNRect* rect, const CLR& colour, float opacity);
    void FillRectRelative(const WYNRect* rect, const CLR& offsets);
    // alpha is a transparency: 0 applies the offsets in full, 1 not at all.
    void FillRectRelativeAlpha(const WYNRect* rect, const CLR& offsets, float alpha);
    void FillRectWithTexture(const WYNPicture& texture, const WYNRect& rect, const WYNPoint& origin);

    // ---- Pictures ----
    // The general form: source rectangle S of picture scaled (nearest pixel) onto the
    // destination T, clipped to C and the surface. A source given right-to-left or
    // bottom-to-top is drawn mirrored.
    void DrawPicture(const WYNPictureBits& picture, WYNRect dst, WYNRect src, WYNRect clip,
                     int copyType, float opacity);
    void DrawPicture(const WYNPictureBits& p, const WYNRect& dst, const WYNPoint& from, const WYNRect& clip,
                     int copyType, float opacity);
    void DrawPicture(const WYNPictureBits& p, const WYNPoint& at, const WYNRect& src, const WYNRect& clip,
                     int copyType, float opacity);
    void DrawPicture(const WYNPictureBits& p, const WYNRect& dst, const WYNRect& src, int copyType, float opacity);
    void DrawPicture(const WYNPictureBits& p, const WYNRect& dst, const WYNPoint& from, int copyType, float opacity);
    void DrawPicture(const WYNPictureBits& p, const WYNPoint& at, const WYNRect& src, int copyType, float opacity);
    void DrawPicture(const WYNPictureBits& p, const WYNRect& dst, int copyType, float opacity);
    void DrawPicture(const WYNPictureBits& p, const WYNPoint& at, int copyType, float opacity);
    void DrawPicture(const WYNPictureBits& p, int copyType, float opacity);

    void CopyPicture(const WYNPicture* p, const WYNRect* dst, int copyType = kNormal, const WYNPoint* offset = nullptr);
    void CopyPictureAlpha(const WYNPicture* p, const WYNRect* dst, float opacity, int copyType = kNormal,
                          const WYNPoint* offset = nullptr);
    void ExtrudePictureHorizontally(const WYNPicture* p, const WYNRect* dst, int copyType = kNormal,
                                    const WYNPoint* offset = nullptr);
    void ExtrudePictureHorizontallyAlpha(const WYNPicture* p, const WYNRect* dst, float opacity,
                                         int copyType = kNormal, const WYNPoint* offset = nullptr);
    void ExtrudePictureVertically(const WYNPicture* p, const WYNRect* dst, int copyType = kNormal,
                                  const WYNPoint* offset = nullptr);
    void ExtrudePictureVerticallyAlpha(const WYNPicture* p, const WYNRect* dst, float opacity,
                                       int copyType = kNormal, const WYNPoint* offset = nullptr);

    // Widens (heightens) a picture to dst by repeating single columns (rows) at the cuts.
    void DrawHEnlargedPicture(const WYNPicture& p, WYNRect dst, WYNPoint origin, const WYNRect& clip,
                              const int* cuts, int count);
    void DrawHEnlargedPicture(const WYNPicture& p, const WYNRect& dst, const WYNRect& clip, const int* cuts, int count);
    void DrawHEnlargedPicture(const WYNPicture& p, const WYNRect& dst, const int* cuts, int count);
    void DrawHEnlargedPicture(const WYNPicture& p, const WYNRect& dst, int cut);
    void DrawVEnlargedPicture(const WYNPicture& p, WYNRect dst, WYNPoint origin, const WYNRect& clip,
                              const int* cuts, int count);
    void DrawVEnlargedPicture(const WYNPicture& p, const WYNRect& dst, const WYNRect& clip, const int* cuts, int count);
    void DrawVEnlargedPicture(const WYNPicture& p, const WYNRect& dst, const int* cuts, int count);
    void DrawVEnlargedPicture(const WYNPicture& p, const WYNRect& dst, int cut);

    // Paints colour through a one-byte mask whose bytes are transparencies (0 full colour),
    // or through the fourth bytes of a four-byte picture. With an offset, the mask is read
    // from that offset on.
    void CopyAlphaOnlyColors(const WYNPicture* mask, const WYNRect* dst, const CLR& colour,
                             const WYNPoint* offset = nullptr);

    // ---- Text ----
    // Draws one line of text; returns the width drawn. A scale of 0 leaves coverage as is.
    int TextOut(const WYNFont* font, const WYNRect* rect, const WCHAR* text, int flags, const CLR& colour,
                float scale = 0.0f, int tabOrigin = 0);

    // ---- Pixels, lines, outlines ----
    void DrawPixel(const WYNPoint& p, const CLR& colour);
    void DrawPixelRelative(const WYNPoint& p, const CLR& offsets);
    void DrawHorizontalLine(const WYNPoint& p, int length, const CLR& colour);
    void DrawVerticalLine(const WYNPoint& p, int length, const CLR& colour);
    void DrawHorizontalLineRelative(const WYNPoint& p, int length, const CLR& offsets);
    void DrawVerticalLineRelative(const WYNPoint& p, int length, const CLR& offsets);
    // Moves the count adjacent columns from p.x, column i by offsets[i], over the n rows
    // from p.y, a row at a time; only pixels on the surface change.
    void DrawColumnsRelative(const WYNPoint& p, int n, const CLR* offsets, int count);
    void DrawRect(const WYNRect& r, const CLR& colour);
    void DrawRecessedFrame(const WYNRect& r);
    void DrawLine(const WYNPoint& a, const WYNPoint& b, const CLR& colour);

    // ---- Gradients, curves, shadow ----
    void FillRectHorizontalGradation(const WYNRect* fill, const WYNRect* reference, const CLR& c1, const CLR& c2);
    void FillRectTopLeftToBottomRightGradation(const WYNRect* reference, const WYNRect* fill, const CLR& c1,
                                               const CLR& c2);
    void TraceCurvefX(int x0, const WYNArray<double>& values, const CLR& colour);
    void FillBackGroundfX(int x0, const WYNArray<double>& values, const WYNPoint& point, const CLR& above,
                          const CLR& below, const CLR& outside);
    void DrawShadow(const WYNRect* rect, const WYNRect* clip, int size, float strength);

    // ---- Moving pixels ----
    // Moves the content of area by (-delta.x, -delta.y); the uncovered band keeps its pixels.
    void ScrollArea(const WYNPoint& delta, const WYNRect& area);
    void ScrollArea(const WYNPoint& delta);
    // Copies source (null: the whole surface) into target at dst, pairing the left and
    // bottom edges.
    void BlitToTrueColor(WYNTrueColorDC* target, const WYNRect* dst, const WYNRect* src, int copyType);

    // ---- Screen and windows ----
    // Copies the screen pixels under rect of the window's client area into the same rect
    // of this surface (a 32-bit screen).
    void GetBackground(WYNWnd* window, const WYNRect* rect, WYNPoint* unused = nullptr);
    // Copies rect of this surface to the port at rect moved by (dx, dy), under csSetToDevice.
    void SetToDevice(GrafPtr port, const WYNRect* rect, int dx, int dy);
    void SetToOpenGLDevice(WYNOpenGLWindow* window, const WYNRect* rect, int dx, int dy);

    // The framework's one lock around QuickDraw work on ports (WYNDeviceLock).
    static CCriticalSection& csSetToDevice;

private:
    void Adopt(BYTE* pixels, int32_t w, int32_t h, bool own, int32_t f);
    // The rectangle clipped to the surface; empty (all zero) when nothing is left.
    WYNRect ClipToSurface(const WYNRect& r) const;
    void ReplicateFirstRow(const WYNRect& r);
    template <class Transfer>
    void FillRectHelper(const WYNRect* rect, const CLR& colour, const Transfer& t);
    template <class Transfer>
    void DrawPictureHelper(const WYNPictureBits& p, const WYNRect& t, const WYNRect& s, const WYNRect& d,
                           const Transfer& transfer);
    template <class Colour>
    void DrawPictureWith(const WYNPictureBits& p, const WYNRect& t, const WYNRect& s, const WYNRect& d,
                         Colour colour, bool alpha, float opacity);
    void DrawEnlarged(const WYNPicture& p, WYNRect dst, WYNPoint origin, const WYNRect& clip, const int* cuts,
                      int count, bool vertical);
    void DrawLineRun(int x, int y, int n, bool vertical, const CLR& colour, bool relative);
};
