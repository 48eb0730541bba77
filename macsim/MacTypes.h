// Base types and result codes of the simulated Mac platform, shared by every part of macsim.
#pragma once

#include <cstdint>

typedef uint8_t UInt8;
typedef int8_t SInt8;
typedef uint16_t UInt16;
typedef int16_t SInt16;
typedef uint32_t UInt32;
typedef int32_t SInt32;
typedef uint64_t UInt64;
typedef int64_t SInt64;
typedef unsigned char Boolean;
typedef char16_t UniChar;
typedef uint32_t UniCharCount;
typedef int16_t OSErr;
typedef int32_t OSStatus;
typedef uint32_t FourCharCode;
typedef FourCharCode OSType;
typedef uint32_t ByteCount;
typedef void* Ptr;
typedef Ptr* Handle;

// A four-character code from its text, first character most significant: MacFourCC("TEXT").
constexpr FourCharCode MacFourCC(const char (&s)[5])
{
    return (FourCharCode(UInt8(s[0])) << 24) | (FourCharCode(UInt8(s[1])) << 16) |
           (FourCharCode(UInt8(s[2])) << 8) | FourCharCode(UInt8(s[3]));
}

// QuickDraw geometry: 16-bit, top/left first.
struct Point {
    SInt16 v;
    SInt16 h;
};
struct Rect {
    SInt16 top;
    SInt16 left;
    SInt16 bottom;
    SInt16 right;
};

enum : OSErr {
    noErr = 0,
    paramErr = -50,
    memFullErr = -108,
    ioErr = -36,
    eofErr = -39,
    fnfErr = -43,
    dupFNErr = -48,
    dirNFErr = -120,
    fBsyErr = -47,
    permErr = -54,
    wrPermErr = -61,
    dskFulErr = -34,
    nsvErr = -35,
    bdNamErr = -37,
    afpAccessDenied = -5000,
    userCanceledErr = -128,
};
