// The per-pixel transfers of the drawing context. A transfer is a small value type whose
// call operator writes blue, green and red of a destination pixel from a source pixel (four
// bytes each: blue, green, red, fourth byte); none ever writes the destination's fourth
// byte. Colour transfers (PixelCopy, PixelCopyHighlight, PixelCopyDisabled) also offer
// Color(), the colour X they give a source pixel, so the opacity and alpha wrappers can mix
// X with the destination. The loops that apply them are templates over these types, so each
// mode gets its own loop with the transfer inlined.
#pragma once

#include "CLR.h"
#include "ColorTables.h"
#include "WYNTypes.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace wyndraw {

inline BYTE ClampByte(int v) { return BYTE(v < 0 ? 0 : (v > 255 ? 255 : v)); }

struct PixelCopy {
    void Color(const BYTE* s, BYTE* x) const
    {
        x[0] = s[0];
        x[1] = s[1];
        x[2] = s[2];
    }
    void operator()(BYTE* d, const BYTE* s) const { Color(s, d); }
};

struct PixelCopyHighlight {
    void Color(const BYTE* s, BYTE* x) const
    {
        x[0] = highlight[s[0]];
        x[1] = highlight[s[1]];
        x[2] = highlight[s[2]];
    }
    void operator()(BYTE* d, const BYTE* s) const { Color(s, d); }
};

// Grey through the disabled table, keeping 40 % of the original colour. The sums are fused
// with the product before them, in this order, so the bytes are the same on every host.
struct PixelCopyDisabled {
    static BYTE Channel(BYTE c, float grey)
    {
        return BYTE(int(std::fmaf(0.4f, float(c), grey)));
    }
    static float Grey(const BYTE* s)
    {
        float lum = std::fmaf(0.35f, float(s[2]), std::fmaf(0.15f, float(s[0]), 0.5f * float(s[1])));
        return 0.6f * float(disabled[int(lum)]);
    }
    void Color(const BYTE* s, BYTE* x) const
    {
        float grey = Grey(s);
        x[0] = Channel(s[0], grey);
        x[1] = Channel(s[1], grey);
        x[2] = Channel(s[2], grey);
    }
    void operator()(BYTE* d, const BYTE* s) const { Color(s, d); }
};

// Relative pictures hold signed offsets added to the destination.
struct PixelCopyRelative {
    void operator()(BYTE* d, const BYTE* s) const
    {
        for (int c = 0; c < 3; ++c)
            d[c] = ClampByte(int(d[c]) + int(int8_t(s[c])));
    }
};

struct PixelCopyRelativeOpacity {
    float k;
    void operator()(BYTE* d, const BYTE* s) const
    {
        for (int c = 0; c < 3; ++c)
            d[c] = ClampByte(int(float(d[c]) + k * float(int8_t(s[c]))));
    }
};

template <class T>
struct OpacityTransfer {
    T t;
    int op, inv;
    void operator()(BYTE* d, const BYTE* s) const
    {
        BYTE x[3];
        t.Color(s, x);
        for (int c = 0; c < 3; ++c)
            d[c] = BYTE((op * x[c] + inv * d[c]) >> 8);
    }
};

// The source's fourth byte is its transparency: 0 opaque, 255 invisible.
template <class T>
struct AlphaTransfer {
    T t;
    void operator()(BYTE* d, const BYTE* s) const
    {
        BYTE x[3];
        t.Color(s, x);
        int a = s[3];
        if (a == 0) {
            d[0] = x[0];
            d[1] = x[1];
            d[2] = x[2];
            return;
        }
        for (int c = 0; c < 3; ++c)
            d[c] = BYTE(((255 - a) * x[c] + a * d[c]) >> 8);
    }
};

template <class T>
struct AlphaOpacityTransfer {
    T t;
    int op;
    void operator()(BYTE* d, const BYTE* s) const
    {
        int e = (op * (255 - s[3])) >> 8;
        if (e == 0)
            return;
        BYTE x[3];
        t.Color(s, x);
        for (int c = 0; c < 3; ++c)
            d[c] = BYTE((e * x[c] + (255 - e) * d[c]) >> 8);
    }
};

// An opacity outside 0..1 is held at the nearer end rather than wrapping round a byte.
inline int OpacityByte(float opacity)
{
    float v = opacity * 255.0f;
    return v <= 0.0f ? 0 : (v >= 255.0f ? 255 : int(v));
}

template <class T>
OpacityTransfer<T> MakeOpacity(T t, float opacity)
{
    int op = OpacityByte(opacity);
    return OpacityTransfer<T>{t, op, 255 - op};
}

template <class T>
AlphaTransfer<T> MakeAlpha(T t)
{
    return AlphaTransfer<T>{t};
}

template <class T>
AlphaOpacityTransfer<T> MakeAlphaOpacity(T t, float opacity)
{
    return AlphaOpacityTransfer<T>{t, OpacityByte(opacity)};
}

// Applies a transfer to a run of n pixels read left to right (step +4 bytes) or backwards.
template <class Transfer>
inline void TransferRow(const Transfer& t, BYTE* d, const BYTE* s, int n)
{
    for (int i = 0; i < n; ++i, d += 4, s += 4)
        t(d, s);
}

// Copies the colour bytes of the longest run of whole vector blocks, keeping the
// destination's fourth bytes (PixelTransfer.cpp); returns the number of pixels it did.
int PlainCopyRowVector(BYTE* d, const BYTE* s, int n, int widestBits = 256);

// The plain copy keeps the destination's fourth byte, so it moves whole pixels under a mask.
inline void TransferRow(const PixelCopy& t, BYTE* d, const BYTE* s, int n)
{
    const int done = PlainCopyRowVector(d, s, n);
    d += 4 * done;
    s += 4 * done;
    for (int i = done; i < n; ++i, d += 4, s += 4)
        t(d, s);
}

// Blends the longest run of whole vector blocks of AlphaTransfer<PixelCopy> that the host
// offers (PixelTransfer.cpp) and returns the number of pixels it did; widestBits limits the
// vectors used (tests run the narrower form on hosts that have the wider one).
int AlphaCopyRowVector(BYTE* d, const BYTE* s, int n, int widestBits = 256);

// Pictures with transparency are the common case of control faces.
inline void TransferRow(const AlphaTransfer<PixelCopy>& t, BYTE* d, const BYTE* s, int n)
{
    const int done = AlphaCopyRowVector(d, s, n);
    d += 4 * done;
    s += 4 * done;
    for (int i = done; i < n; ++i, d += 4, s += 4)
        t(d, s);
}

// Converts n surface pixels (blue, green, red, fourth byte) to a port's (255, red, green,
// blue), the order QuickDraw worlds hold; widestBits as above.
void PortRowFromSurface(BYTE* d, const BYTE* s, int n, int widestBits = 256);

// Adds the signed offsets of o (blue, green and red read as int8_t) to n pixels, step bytes
// apart, each channel held at 0..255, the fourth byte kept: a relative line.
void AddOffsetsRun(BYTE* d, ptrdiff_t step, int n, const CLR& o);

}  // namespace wyndraw
