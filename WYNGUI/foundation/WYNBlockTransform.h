// The encrypted body of an encryption layer, in the byte order of the streams given:
//   tagged int   L - 512, L the plain length in bytes (at least 1)
//   ceil(L / 16) blocks of 16 bytes, each block enciphered on its own; the last block
//                padded with zero bytes
//   tagged int   r, the bytes of the last block that belong to the plain data (1 to 16)
#pragma once

#include <cstdint>

class CipherFactory;
class WYNStream;

// Reads L bytes of in and writes the body to out; false for L of 0 or on a short read
// or write.
bool BlockTransformationEncrypt(const CipherFactory& factory, WYNStream& in, WYNStream& out,
                                const uint8_t* key, int64_t length);
// Reads a body from in and writes the plain bytes to out; answers L, 0 when the body is
// damaged (L below 1 or larger than in can hold, r that does not fit L, a short read).
int64_t BlockTransformationDecrypt(const CipherFactory& factory, WYNStream& in,
                                   WYNStream& out, const uint8_t* key);

// The layer's forms with AES-256.
int64_t DoEncryptAES(WYNStream& plain, WYNStream& cipher, const uint8_t* key, int64_t length);
int64_t DoDecryptAES(WYNStream& cipher, WYNStream& plain, const uint8_t* key);
