// Conversions between the framework's 16-bit text (UTF-16) and 8-bit text, the small
// multibyte layer (US-ASCII and EUC-JP), and the composition of decomposed Unicode
// sequences into precomposed characters.
//
// The framework's 8-bit text ("SBCS") is UTF-8 everywhere. Buffer rooms are counted in
// the buffer's own units and include the terminator.
#pragma once

#include "WYNTypes.h"

// ---- UTF-8 and the other 8-bit encodings ----

// The 8-bit encodings SBCSToUnicodeWithEncoding understands.
enum SBCSEncoding : int {
    kSBCSEncodingUTF8 = 0,
    kSBCSEncodingWindowsLatin1 = 1,  // Windows-1252
};

// Writes the UTF-8 form of text into buffer: at most n-1 bytes, cut only between whole
// characters, then a terminator. A null text or buffer, or n below 1, does nothing. Text
// that is not valid UTF-16 (an unpaired surrogate) gives the empty text.
void UnicodeToSBCS(const WCHAR* text, char* buffer, int n);

// UnicodeToSBCS that tells empty input from invalid input: false (buffer left empty when
// there is one) for invalid UTF-16, a null text or buffer, or n below 1; true otherwise,
// also when the text had to be cut to fit.
bool UnicodeToSBCSChecked(const WCHAR* text, char* buffer, int n);

// Decodes the terminated 8-bit text in the given encoding into buffer: at most n-1 units,
// cut only between whole characters, then a terminator. A null text or buffer, or n below
// 1, does nothing. Text that is not valid in the encoding gives the empty text.
void SBCSToUnicodeWithEncoding(const char* text, WCHAR* buffer, int n, SBCSEncoding encoding);

// SBCSToUnicodeWithEncoding that reports invalid input (and a null text or buffer, or n
// below 1) as false, leaving the buffer empty when there is one.
bool SBCSToUnicodeWithEncodingChecked(const char* text, WCHAR* buffer, int n,
                                      SBCSEncoding encoding);

// UTF-8 to UTF-16 (SBCSToUnicodeForC is the same under a plain C name).
void SBCSToUnicode(const char* text, WCHAR* buffer, int n);
bool SBCSToUnicodeChecked(const char* text, WCHAR* buffer, int n);
extern "C" void SBCSToUnicodeForC(const char* text, WCHAR* buffer, int n);

// Windows-1252 to UTF-16.
void PCSBCSToUnicode(const char* text, WCHAR* buffer, int n);

// The Win32 platform query; this platform is never NT.
bool IsNT();

// Widens the bytes before text's terminator, at most n of them, one unit per byte (0 to
// 255), then writes a terminator; returns n. buffer holds at least min(strlen, n) + 1.
int _mbstowcsz(WCHAR* buffer, const char* text, int n);

// ---- The multibyte layer ----
//
// Every converter takes (destination, source, source count, destination room) and returns
// what it wrote:
// - a null source converts nothing and returns 0; a null destination measures (nothing is
//   written, the room is unlimited);
// - a negative source count means no limit; a source count or room of 0 returns 0;
// - conversion runs until the source's terminator has been converted (it is written and
//   counted), the source count is used up, or the room is full.
// Source counts and results count characters (an EUC-JP two-byte code counts once); the
// room of an 8-bit destination counts bytes.

// 2 means US-ASCII; every other value means EUC-JP.
typedef int K_Encoding;
const K_Encoding K_ENCODING_EUCJP = 1;
const K_Encoding K_ENCODING_USASCII = 2;

int K_USASCII_MultiByteToUnicode(WCHAR* dst, const char* src, int srcCount, int room);
int K_USASCII_UnicodeToMultiByte(char* dst, const WCHAR* src, int srcCount, int room);
int K_EUCJP_MultiByteToUnicode(WCHAR* dst, const char* src, int srcCount, int room);
int K_EUCJP_UnicodeToMultiByte(char* dst, const WCHAR* src, int srcCount, int room);
int K_MultiByteToUnicode(WCHAR* dst, const char* src, int srcCount, int room,
                         K_Encoding encoding);
int K_UnicodeToMultiByte(char* dst, const WCHAR* src, int srcCount, int room,
                         K_Encoding encoding);

// Convert the whole terminated source into a new cleared heap block (release it with
// free()); *out receives the block. The result is the block's size in bytes, 0 with a null
// *out for a null source, and -1 with a null *out on failure.
int K_MultiByteToUnicodeAlloc(WCHAR** out, const char* src, K_Encoding encoding);
int K_UnicodeToMultiByteAlloc(char** out, const WCHAR* src, K_Encoding encoding);

// ---- Unicode composition ----

// Composes the first n units of units into destination (over units itself when
// destination is null), the longest composing sequence winning at each position, and
// terminates the result; returns the number of units produced (never more than n).
int UnicodeComposition(WCHAR* units, int n, WCHAR* destination);

// Table look-ups of one, two, three or four units; true and *out set when found.
bool UnicodeCharacterComposition1(WCHAR unit, WCHAR* out);
bool UnicodeCharacterComposition2(WCHAR first, WCHAR second, WCHAR* out);
bool UnicodeCharacterComposition3(WCHAR first, WCHAR second, WCHAR third, WCHAR* out);
bool UnicodeCharacterComposition4(WCHAR first, WCHAR second, WCHAR third, WCHAR fourth,
                                  WCHAR* out);
