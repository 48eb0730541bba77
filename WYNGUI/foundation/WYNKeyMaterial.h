// The framework's own encoding of key material as vectors of signed 32-bit words, and
// such vectors in a typed stream. Encoding appends to the vector; decoding reads from a
// position and advances it, and fails (false) on a vector that ends too early or holds
// a count that does not fit.
//
//   Integer          sign word (1 for zero or more, -1 for less), word count n, then the n
//                    words of the magnitude, least significant first. A sign word of 0 or
//                    less decodes as negative.
//   OID              arc count, then the arcs.
//   RSA public key   the algorithm's OID, the count 2, then n and e.
//   RSA private key  the algorithm's OID, the count 8, then n, e, d, p, q, dp, dq, u.
//   Other material   not supported: CryptoPP::NotImplemented is thrown, except for ASN.1
//                    material, which answers false.
//
// In a stream: a tagged int count, then each word as a tagged int.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace CryptoPP {
class Integer;
class OID;
class RSAFunction;
class InvertibleRSAFunction;
class CryptoMaterial;
class AsymmetricAlgorithm;
class ASN1Object;
}  // namespace CryptoPP

class WYNStream;

typedef std::vector<int32_t> WYNLongVector;

bool LongEncode(const CryptoPP::Integer& value, WYNLongVector& words);
bool LongDecode(CryptoPP::Integer& value, const WYNLongVector& words, size_t& position);
bool LongEncode(const CryptoPP::OID& value, WYNLongVector& words);
bool LongDecode(CryptoPP::OID& value, const WYNLongVector& words, size_t& position);
bool LongEncode(const CryptoPP::RSAFunction& key, WYNLongVector& words);
bool LongDecode(CryptoPP::RSAFunction& key, const WYNLongVector& words, size_t& position);
bool LongEncode(const CryptoPP::InvertibleRSAFunction& key, WYNLongVector& words);
bool LongDecode(CryptoPP::InvertibleRSAFunction& key, const WYNLongVector& words,
                size_t& position);
// Dispatch on the material's real kind (see above).
bool LongEncode(const CryptoPP::CryptoMaterial& material, WYNLongVector& words);
bool LongDecode(CryptoPP::CryptoMaterial& material, const WYNLongVector& words,
                size_t& position);
// An algorithm (a signer, a verifier) forwards to its key material.
bool LongEncode(const CryptoPP::AsymmetricAlgorithm& algorithm, WYNLongVector& words);
bool LongDecode(CryptoPP::AsymmetricAlgorithm& algorithm, const WYNLongVector& words,
                size_t& position);

bool WriteVectorLongs(const WYNLongVector& words, WYNStream& stream);
// Appends the stored words; false for a negative count, one larger than the stream can
// hold, or at the first failed read.
bool ReadVectorLongs(WYNLongVector& words, WYNStream& stream);
