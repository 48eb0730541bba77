// Vector forms of the plain copy, of the alpha transfer of plain copies, of relative lines
// and of the conversion to a port's pixel order, four pixels at a time with SSE2 and eight with AVX2
// where the processor has it (chosen once, at the first call). The alpha form has the
// arithmetic of AlphaTransfer<PixelCopy>: in 16-bit lanes, opaque source pixels (fourth
// byte 0) keep their colour, the others mix ((255 − a)·s + a·d) >> 8. The copies keep the
// destination's fourth byte.
#include "PixelTransfer.h"

#include <algorithm>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

namespace wyndraw {

namespace {

// Source and destination widened to 16-bit lanes; each pixel's transparency is spread over
// its four lanes.
__attribute__((target("avx2"))) inline __m256i BlendAVX2(__m256i sw, __m256i dw)
{
    // Shuffling 16-bit lanes with 0xFF copies each pixel's fourth lane, its transparency byte,
    // into all four of its lanes.
    const __m256i a = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(sw, 0xFF), 0xFF);
    const __m256i inv = _mm256_sub_epi16(_mm256_set1_epi16(255), a);
    // The sum never exceeds 255·255 = 65025, so it fits an unsigned lane and the logical shift is
    // right: with a = 128, s = 200, d = 100 it is 127·200 + 128·100 = 38200, which gives 149.
    return _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(inv, sw), _mm256_mullo_epi16(a, dw)), 8);
}

inline __m128i BlendSSE2(__m128i sw, __m128i dw)
{
    // The same arithmetic as BlendAVX2, on two pixels per register.
    const __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(sw, 0xFF), 0xFF);
    const __m128i inv = _mm_sub_epi16(_mm_set1_epi16(255), a);
    return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(inv, sw), _mm_mullo_epi16(a, dw)), 8);
}

__attribute__((target("avx2"))) int AlphaRowAVX2(BYTE* d, const BYTE* s, int n)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i fourth = _mm256_set1_epi32(int(0xFF000000u));
    int i = 0;
    // Only whole blocks of eight pixels (32 bytes) are done here; the caller finishes the
    // remaining n − i pixels one at a time.
    for (; i + 8 <= n; i += 8, d += 32, s += 32) {
        const __m256i sp = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s));
        const __m256i dp = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d));
        // Unpacking against zero widens bytes to 16-bit lanes within each 128-bit half, and packus
        // packs them back per half in the same order, so each pixel returns to its place; the
        // results are at most 255, so saturation never clips.
        const __m256i mixed =
            _mm256_packus_epi16(BlendAVX2(_mm256_unpacklo_epi8(sp, zero), _mm256_unpacklo_epi8(dp, zero)),
                                BlendAVX2(_mm256_unpackhi_epi8(sp, zero), _mm256_unpackhi_epi8(dp, zero)));
        // A pixel whose fourth byte is 0 is opaque, and the 32-bit compare sets all of its bytes.
        const __m256i opaque = _mm256_cmpeq_epi32(_mm256_and_si256(sp, fourth), zero);
        // blendv takes a byte from sp wherever the mask byte's high bit is set, so opaque pixels
        // keep their source colour unmixed.
        const __m256i colour = _mm256_blendv_epi8(mixed, sp, opaque);
        // The fourth mask puts the destination's fourth byte back into every pixel.
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), _mm256_blendv_epi8(colour, dp, fourth));
    }
    // The number of pixels written; 0 when n < 8.
    return i;
}

int AlphaRowSSE2(BYTE* d, const BYTE* s, int n)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i fourth = _mm_set1_epi32(int(0xFF000000u));
    int i = 0;
    for (; i + 4 <= n; i += 4, d += 16, s += 16) {
        const __m128i sp = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
        const __m128i dp = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d));
        const __m128i mixed = _mm_packus_epi16(BlendSSE2(_mm_unpacklo_epi8(sp, zero), _mm_unpacklo_epi8(dp, zero)),
                                               BlendSSE2(_mm_unpackhi_epi8(sp, zero), _mm_unpackhi_epi8(dp, zero)));
        const __m128i opaque = _mm_cmpeq_epi32(_mm_and_si128(sp, fourth), zero);
        // SSE2 has no byte blend, so the same selections are made with and, andnot and or.
        const __m128i colour = _mm_or_si128(_mm_and_si128(opaque, sp), _mm_andnot_si128(opaque, mixed));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d),
                         _mm_or_si128(_mm_andnot_si128(fourth, colour), _mm_and_si128(fourth, dp)));
    }
    return i;
}

__attribute__((target("avx2"))) int CopyRowAVX2(BYTE* d, const BYTE* s, int n)
{
    const __m256i fourth = _mm256_set1_epi32(int(0xFF000000u));
    int i = 0;
    for (; i + 8 <= n; i += 8, d += 32, s += 32) {
        const __m256i sp = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s));
        const __m256i dp = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d));
        // A pure selection: source colour bytes, destination fourth byte, with no mixing.
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), _mm256_blendv_epi8(sp, dp, fourth));
    }
    return i;
}

int CopyRowSSE2(BYTE* d, const BYTE* s, int n)
{
    const __m128i fourth = _mm_set1_epi32(int(0xFF000000u));
    int i = 0;
    for (; i + 4 <= n; i += 4, d += 16, s += 16) {
        const __m128i sp = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
        const __m128i dp = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d),
                         _mm_or_si128(_mm_andnot_si128(fourth, sp), _mm_and_si128(fourth, dp)));
    }
    return i;
}

__attribute__((target("avx2"))) int PortRowAVX2(BYTE* d, const BYTE* s, int n)
{
    // The byte shuffle works within each 128-bit half, so the index table repeats for both halves;
    // an index with its high bit set writes 0, which the OR with first turns into 255, giving the
    // same bytes as the scalar loop in PortRowFromSurface.
    const __m256i order = _mm256_setr_epi8(-128, 2, 1, 0, -128, 6, 5, 4, -128, 10, 9, 8, -128, 14, 13, 12,
                                           -128, 2, 1, 0, -128, 6, 5, 4, -128, 10, 9, 8, -128, 14, 13, 12);
    const __m256i first = _mm256_set1_epi32(0xFF);
    int i = 0;
    for (; i + 8 <= n; i += 8, d += 32, s += 32) {
        const __m256i sp = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), _mm256_or_si256(_mm256_shuffle_epi8(sp, order), first));
    }
    return i;
}

// Without a byte shuffle: each pixel's bytes moved by shifts within its 32-bit lane.
int PortRowSSE2(BYTE* d, const BYTE* s, int n)
{
    const __m128i first = _mm_set1_epi32(0xFF);
    const __m128i second = _mm_set1_epi32(0xFF00);
    const __m128i third = _mm_set1_epi32(0xFF0000);
    int i = 0;
    for (; i + 4 <= n; i += 4, d += 16, s += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
        // Within each 32-bit pixel, byte 0 moves to byte 3, byte 1 to byte 2 and byte 2 to byte 1;
        // the masks drop what the shifts carry along, and first sets byte 0 to 255.
        const __m128i blue = _mm_slli_epi32(v, 24);
        const __m128i green = _mm_and_si128(_mm_slli_epi32(v, 8), third);
        const __m128i red = _mm_and_si128(_mm_srli_epi32(v, 8), second);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d),
                         _mm_or_si128(_mm_or_si128(blue, green), _mm_or_si128(red, first)));
    }
    return i;
}

bool HasAVX2()
{
    // The static local is initialised once, at the first call, under C++ thread-safe
    // initialisation; later calls only read it.
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2;
}

int PortRowVector(BYTE* d, const BYTE* s, int n, int widestBits)
{
    // A widestBits below 256 forces the SSE2 form even on a host that has AVX2.
    return HasAVX2() && widestBits >= 256 ? PortRowAVX2(d, s, n) : PortRowSSE2(d, s, n);
}

}  // namespace

int PlainCopyRowVector(BYTE* d, const BYTE* s, int n, int widestBits)
{
    return HasAVX2() && widestBits >= 256 ? CopyRowAVX2(d, s, n) : CopyRowSSE2(d, s, n);
}

int AlphaCopyRowVector(BYTE* d, const BYTE* s, int n, int widestBits)
{
    return HasAVX2() && widestBits >= 256 ? AlphaRowAVX2(d, s, n) : AlphaRowSSE2(d, s, n);
}

void AddOffsetsRun(BYTE* d, ptrdiff_t step, int n, const CLR& o)
{
    // The offsets split by sign, so that two saturating byte operations hold each channel
    // at 0..255 (-128 becomes a subtraction of 128, which fits a byte).
    auto part = [](int8_t v, bool positive) { return BYTE(positive ? std::max(0, int(v)) : std::max(0, -int(v))); };
    // Each offset byte is read as signed, so a channel byte of 0xE2 is −30: sub gets 30 for that
    // channel and add gets 0.
    const int8_t b = int8_t(o.b), g = int8_t(o.g), r = int8_t(o.r);
    // The fourth byte is 0 in both add and sub, so it passes through unchanged; each channel is
    // non-zero in at most one of them, so adding then subtracting equals ClampByte(d + o): 250
    // with +20 gives 255, and 100 with −30 gives 70.
    const __m128i add = _mm_set1_epi32(int(uint32_t(part(b, true)) | uint32_t(part(g, true)) << 8 |
                                           uint32_t(part(r, true)) << 16));
    const __m128i sub = _mm_set1_epi32(int(uint32_t(part(b, false)) | uint32_t(part(g, false)) << 8 |
                                           uint32_t(part(r, false)) << 16));
    int i = 0;
    // Only contiguous pixels (step 4) take the four-at-a-time path; any other step, and the
    // remainder, go one pixel at a time.
    if (step == 4)
        for (; i + 4 <= n; i += 4, d += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_subs_epu8(_mm_adds_epu8(v, add), sub));
        }
    for (; i < n; ++i, d += step) {
        int32_t pixel;
        // memcpy reads and writes the four bytes without requiring d to be aligned.
        std::memcpy(&pixel, d, 4);
        pixel = _mm_cvtsi128_si32(_mm_subs_epu8(_mm_adds_epu8(_mm_cvtsi32_si128(pixel), add), sub));
        std::memcpy(d, &pixel, 4);
    }
}

}  // namespace wyndraw

#else

namespace wyndraw {
void AddOffsetsRun(BYTE* d, ptrdiff_t step, int n, const CLR& o)
{
    // The same clamped sums as the vector form; the fourth byte is not touched.
    for (int i = 0; i < n; ++i, d += step) {
        d[0] = ClampByte(d[0] + int8_t(o.b));
        d[1] = ClampByte(d[1] + int8_t(o.g));
        d[2] = ClampByte(d[2] + int8_t(o.r));
    }
}
// Without x86 vectors these report 0 pixels done, so the callers' scalar loops handle every pixel
// of the row.
int PlainCopyRowVector(BYTE*, const BYTE*, int, int) { return 0; }
int AlphaCopyRowVector(BYTE*, const BYTE*, int, int) { return 0; }
namespace {
int PortRowVector(BYTE*, const BYTE*, int, int) { return 0; }
}  // namespace
}  // namespace wyndraw

#endif

namespace wyndraw {

void PortRowFromSurface(BYTE* d, const BYTE* s, int n, int widestBits)
{
    // The vector form does whole blocks; the loop then finishes the rest, or all of a row shorter
    // than one block, as 255 followed by the source's red, green and blue.
    const int done = PortRowVector(d, s, n, widestBits);
    d += 4 * done;
    s += 4 * done;
    for (int i = done; i < n; ++i, d += 4, s += 4) {
        d[0] = 255;
        d[1] = s[2];
        d[2] = s[1];
        d[3] = s[0];
    }
}

}  // namespace wyndraw
