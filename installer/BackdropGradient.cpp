/*
 * Fills a 4-byte-per-pixel surface one row at a time, with each row a single colour that steps
 * evenly from `from` to `to` over the height. The striped variant also shifts rows by a repeating
 * offset.
 */
#include "BackdropGradient.h"

#include "WYNTrueColorDC.h"

#include <algorithm>

namespace {

// Rows after the first are offset by -7, 0, +7, 0 in turn.
int StripeOffset(int row)
{
    static const int kOffsets[4] = {-7, 0, 7, 0};
    // Row 0 is never shifted. Row 5 reuses row 1's -7 because (5-1)%4 is 0.
    return row == 0 ? 0 : kOffsets[(row - 1) % 4];
}

void Paint(WYNTrueColorDC* dc, CLR from, CLR to, bool stripes)
{
    if (!dc || !dc->bits || dc->width <= 0 || dc->height <= 0)
        return;
    float channel[3] = {float(from.b), float(from.g), float(from.r)};
    // With red going from 0 to 200 over a height of 100, the step is 2. The last row gets 198,
    // never quite 200.
    const float step[3] = {(float(to.b) - float(from.b)) / float(dc->height),
                           (float(to.g) - float(from.g)) / float(dc->height),
                           (float(to.r) - float(from.r)) / float(dc->height)};
    for (int row = 0; row < dc->height; ++row) {
        const int offset = stripes ? StripeOffset(row) : 0;
        BYTE value[4] = {0, 0, 0, 0};
        for (int c = 0; c < 3; ++c)  // a stripe near white or black stays in range
            value[c] = BYTE(std::clamp(int(channel[c] + float(offset)), 0, 255));
        // Rows start `rowBytes` apart, which can exceed width times 4.
        BYTE* pixel = dc->bits + size_t(row) * size_t(dc->rowBytes);
        for (int x = 0; x < dc->width; ++x, pixel += 4)
            std::copy(value, value + 4, pixel);
        for (int c = 0; c < 3; ++c)
            channel[c] += step[c];
    }
}

}  // namespace

void MakeOSXDeg(WYNTrueColorDC* dc, CLR from, CLR to)
{
    Paint(dc, from, to, true);
}

void MakeDeg(WYNTrueColorDC* dc, CLR from, CLR to)
{
    Paint(dc, from, to, false);
}
