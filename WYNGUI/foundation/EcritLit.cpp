/*
 * Writes and reads fixed-size values one byte at a time on a C stream, so the file's byte order
 * never depends on the host. Each value's bits are copied into an unsigned integer of its size,
 * then shifted out byte by byte; reading shifts them back in and copies the bits into the value.
 */
#include "EcritLit.h"

#include <cstring>

int bIsMacBuild = 0;

namespace {

// The unsigned integer of a value's size, for its bits.
template <size_t N> struct Unsigned;
template <> struct Unsigned<2> { typedef uint16_t type; };
template <> struct Unsigned<4> { typedef uint32_t type; };

template <typename T>
void Write(FILE* stream, T value)
{
    // memcpy carries a float's exact bit pattern, where a cast would convert its value to an
    // integer.
    typename Unsigned<sizeof(T)>::type raw;
    std::memcpy(&raw, &value, sizeof value);
    uint32_t bits = raw;
    unsigned char bytes[4];
    for (size_t i = 0; i < sizeof(T); ++i) {
        // Each byte takes the shift for its place. WORD 0x1234 with bIsMacBuild zero gets shifts 8
        // then 0, giving the bytes 0x12 then 0x34; a non-zero flag reverses them.
        size_t shift = bIsMacBuild ? 8 * i : 8 * (sizeof(T) - 1 - i);
        bytes[i] = static_cast<unsigned char>(bits >> shift);
    }
    std::fwrite(bytes, 1, sizeof(T), stream);
}

template <typename T>
void Read(FILE* stream, T& value, int swap)
{
    unsigned char bytes[sizeof(T)];
    // A short read returns before any bits are built, which is what leaves the caller's value
    // untouched at the end of the stream.
    if (std::fread(bytes, 1, sizeof(T), stream) != sizeof(T))
        return;
    typename Unsigned<sizeof(T)>::type bits = 0;
    for (size_t i = 0; i < sizeof(T); ++i) {
        size_t shift = swap ? 8 * i : 8 * (sizeof(T) - 1 - i);
        bits = decltype(bits)(bits | uint32_t(bytes[i]) << shift);
    }
    std::memcpy(&value, &bits, sizeof value);
}

}  // namespace

static_assert(sizeof(float) == 4 && sizeof(int) == 4 && sizeof(short) == 2, "value sizes");

void EcritBYTE(FILE* stream, BYTE value) { std::fputc(value, stream); }
void EcritShort(FILE* stream, short value) { Write(stream, value); }
void EcritWORD(FILE* stream, WORD value) { Write(stream, value); }
void EcritInt(FILE* stream, int value) { Write(stream, value); }
void EcritDWORD(FILE* stream, DWORD value) { Write(stream, value); }
void EcritLONG(FILE* stream, LONG value) { Write(stream, value); }
void EcritFloat(FILE* stream, float value) { Write(stream, value); }

void EcritString(FILE* stream, const WCHAR* text, int count)
{
    for (int i = 0; text && i < count; ++i)
        Write(stream, uint16_t(text[i]));
}

// The swap flag is ignored because a single byte has no order.
void LitBYTE(FILE* stream, BYTE& value, int)
{
    int c = std::fgetc(stream);
    if (c != EOF)
        value = BYTE(c);
}
void LitShort(FILE* stream, short& value, int swap) { Read(stream, value, swap); }
void LitWORD(FILE* stream, WORD& value, int swap) { Read(stream, value, swap); }
void LitInt(FILE* stream, int& value, int swap) { Read(stream, value, swap); }
void LitDWORD(FILE* stream, DWORD& value, int swap) { Read(stream, value, swap); }
void LitLONG(FILE* stream, LONG& value, int swap) { Read(stream, value, swap); }
void LitFloat(FILE* stream, float& value, int swap) { Read(stream, value, swap); }
