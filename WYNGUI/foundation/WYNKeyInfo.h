// Key information records: what an encryption layer or encrypted chunk stores ahead of
// its encrypted body so that a reader holding the same stream key derives the same AES key.
//
// Record (typed values in the byte order of the stream):
//   1 tagged byte   kind: 0 unsigned, anything else signed
//   2 tagged int    N1: unsigned, length of the record label; signed, of the message
//   3 N1 + 1 bytes  that text with its NUL (a reader takes at most 64)
//   4 tagged int    N2: unsigned, 1; signed, length of the signature
//   5 N2 + 1 bytes  unsigned, "0" and its NUL; signed, the RSA signature of the message
//                   and one more byte (a reader takes at most 208)
//   6 tagged int    count a, below the derivation's bound
//   7 tagged int    count b, below the derivation's first total
//   8 tagged byte   byte 24 of the derived key, a check that both sides derived the same
#pragma once

#include "WYNString.h"
#include "WYNTypes.h"

#include <cstdint>

class WYNStream;

constexpr int kStreamKeyLength = 32;
// The shortest usable stream key text, in units.
constexpr int kMinStreamKeyText = 16;

// The application's stream key text (set once by the application at start); an empty
// text clears it. Kept in memory only.
void WYNSetStreamKey(LPCWSTR keyText);
WYNString WYNGetStreamKey();
// Whether the application's stream key is set and long enough.
bool WYNHasStreamKey();

// Derives the 32-byte key from the key text (null: the application's) and the counts;
// false when the key text is shorter than 16 units or a count is out of range.
bool GenerateKey(uint8_t* key, int32_t b, int32_t a, bool signedKind, const char* passPhrase,
                 LPCWSTR keyText);

// Writes an unsigned record and derives its key; false for the signed kind (this program
// cannot sign), when there is no usable key text, or when a write fails.
bool GenerateAndWriteKeyInfo(WYNStream& stream, uint8_t* key, bool signedKind,
                             LPCWSTR keyText);
// Reads a record and derives its key from the application's stream key; false when there
// is none, the record is damaged or too long, a signature does not verify, or the check
// byte differs.
bool ReadAndInterpretKeyInfo(WYNStream& stream, uint8_t* key);
