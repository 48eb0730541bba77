/*
 * Encodes Crypto++ integers, OIDs and RSA keys into the signed 32-bit word vectors described in
 * the header, and moves those vectors through a typed stream. Each composite encoder calls the
 * smaller ones in a fixed order, and each decoder reads them back in that order. Decoders work on
 * a local copy of the position and store it only on success, so a failed decode leaves the
 * caller's position unchanged. The CryptoMaterial overloads pick the RSA form by dynamic_cast, and
 * the AsymmetricAlgorithm overloads forward to them.
 */
#include "WYNKeyMaterial.h"

#include "WYNStream.h"

#include <cryptopp/asn.h>
#include <cryptopp/oids.h>
#include <cryptopp/rsa.h>

namespace {

// Bytes of one tagged int in a stream.
constexpr int64_t kTaggedIntBytes = 6;

// Reads one word and advances. At the end of the vector it returns false and leaves position
// unchanged.
bool Take(const WYNLongVector& words, size_t& position, int32_t& value)
{
    if (position >= words.size())
        return false;
    value = words[position++];
    return true;
}

// The count word that introduces n items, checked against what the vector still holds.
bool TakeCount(const WYNLongVector& words, size_t& position, size_t& count)
{
    int32_t n;
    // The subtraction cannot wrap, because after a successful Take position is at most the size.
    // Rejecting a count larger than what remains keeps the later reads at words[at + i] inside the
    // vector.
    if (!Take(words, position, n) || n < 0 || size_t(n) > words.size() - position)
        return false;
    count = size_t(n);
    return true;
}

// The fold over && encodes left to right and stops at the first false.
template <class... Ints>
bool EncodeAll(WYNLongVector& words, const Ints&... values)
{
    return (LongEncode(values, words) && ...);
}

template <class... Ints>
bool DecodeAll(const WYNLongVector& words, size_t& position, Ints&... values)
{
    return (LongDecode(values, words, position) && ...);
}

// The algorithm's OID and the number of integers that follow it.
bool DecodeKeyHead(const WYNLongVector& words, size_t& position, int32_t expectedCount)
{
    CryptoPP::OID oid;  // read, not compared
    int32_t count;
    // Any OID is accepted; only the count word must match, 2 for a public key and 8 for a private
    // one.
    return LongDecode(oid, words, position) && Take(words, position, count) &&
           count == expectedCount;
}

}  // namespace

// Zero has ByteCount 0 but still gets one word. Bytes are packed least significant first: a 5-byte
// value 0x0102030405 gives n = 2, then the words 0x02030405 and 0x00000001.
bool LongEncode(const CryptoPP::Integer& value, WYNLongVector& words)
{
    const size_t bytes = value.ByteCount();
    const size_t n = bytes == 0 ? 1 : (bytes + 3) / 4;
    words.push_back(value.IsNegative() ? -1 : 1);
    words.push_back(int32_t(n));
    for (size_t w = 0; w < n; ++w) {
        uint32_t word = 0;
        for (size_t b = 0; b < 4; ++b)
            word |= uint32_t(value.GetByte(w * 4 + b)) << (8 * b);
        words.push_back(int32_t(word));
    }
    return true;
}

bool LongDecode(CryptoPP::Integer& value, const WYNLongVector& words, size_t& position)
{
    size_t at = position, n;
    int32_t sign;
    if (!Take(words, at, sign) || !TakeCount(words, at, n))
        return false;
    // Most significant byte first for Crypto++'s decoder.
    std::vector<uint8_t> bytes(n * 4);
    // Byte b of word w lands at index size - 1 - (4w + b).
    for (size_t w = 0; w < n; ++w)
        for (size_t b = 0; b < 4; ++b)
            bytes[bytes.size() - 1 - (w * 4 + b)] = uint8_t(uint32_t(words[at + w]) >> (8 * b));
    value = CryptoPP::Integer(bytes.data(), bytes.size(), CryptoPP::Integer::UNSIGNED);
    if (sign <= 0)
        value = -value;
    position = at + n;
    return true;
}

bool LongEncode(const CryptoPP::OID& value, WYNLongVector& words)
{
    // Each arc is cast to a signed word here and back to word32 by LongDecode.
    const std::vector<CryptoPP::word32>& arcs = value.GetValues();
    words.push_back(int32_t(arcs.size()));
    for (CryptoPP::word32 arc : arcs)
        words.push_back(int32_t(arc));
    return true;
}

bool LongDecode(CryptoPP::OID& value, const WYNLongVector& words, size_t& position)
{
    size_t at = position, n;
    if (!TakeCount(words, at, n))
        return false;
    CryptoPP::OID oid;
    for (size_t i = 0; i < n; ++i)
        oid += CryptoPP::word32(words[at + i]);
    value = oid;
    position = at + n;
    return true;
}

bool LongEncode(const CryptoPP::RSAFunction& key, WYNLongVector& words)
{
    // Both key kinds start with the same OID; the count word after it tells the decoder which form
    // follows.
    LongEncode(CryptoPP::ASN1::rsaEncryption(), words);
    words.push_back(2);
    return EncodeAll(words, key.GetModulus(), key.GetPublicExponent());
}

bool LongDecode(CryptoPP::RSAFunction& key, const WYNLongVector& words, size_t& position)
{
    size_t at = position;
    CryptoPP::Integer n, e;
    if (!DecodeKeyHead(words, at, 2) || !DecodeAll(words, at, n, e))
        return false;
    // Initialize runs only after both integers have decoded.
    key.Initialize(n, e);
    position = at;
    return true;
}

bool LongEncode(const CryptoPP::InvertibleRSAFunction& key, WYNLongVector& words)
{
    LongEncode(CryptoPP::ASN1::rsaEncryption(), words);
    words.push_back(8);
    return EncodeAll(words, key.GetModulus(), key.GetPublicExponent(),
                     key.GetPrivateExponent(), key.GetPrime1(), key.GetPrime2(),
                     key.GetModPrime1PrivateExponent(), key.GetModPrime2PrivateExponent(),
                     key.GetMultiplicativeInverseOfPrime2ModPrime1());
}

bool LongDecode(CryptoPP::InvertibleRSAFunction& key, const WYNLongVector& words,
                size_t& position)
{
    size_t at = position;
    CryptoPP::Integer n, e, d, p, q, dp, dq, u;
    if (!DecodeKeyHead(words, at, 8) || !DecodeAll(words, at, n, e, d, p, q, dp, dq, u))
        return false;
    key.Initialize(n, e, d, p, q, dp, dq, u);
    position = at;
    return true;
}

bool LongEncode(const CryptoPP::CryptoMaterial& material, WYNLongVector& words)
{
    // The private type is tried first because InvertibleRSAFunction derives from RSAFunction.
    // Testing RSAFunction first would encode a private key as its public half.
    if (auto* key = dynamic_cast<const CryptoPP::InvertibleRSAFunction*>(&material))
        return LongEncode(*key, words);
    if (auto* key = dynamic_cast<const CryptoPP::RSAFunction*>(&material))
        return LongEncode(*key, words);
    // Other ASN.1 material answers false; anything else throws NotImplemented.
    if (dynamic_cast<const CryptoPP::ASN1Object*>(&material))
        return false;
    throw CryptoPP::NotImplemented("CryptoMaterial: this object does not support long-encoding");
}

bool LongDecode(CryptoPP::CryptoMaterial& material, const WYNLongVector& words,
                size_t& position)
{
    if (auto* key = dynamic_cast<CryptoPP::InvertibleRSAFunction*>(&material))
        return LongDecode(*key, words, position);
    if (auto* key = dynamic_cast<CryptoPP::RSAFunction*>(&material))
        return LongDecode(*key, words, position);
    if (dynamic_cast<CryptoPP::ASN1Object*>(&material))
        return false;
    throw CryptoPP::NotImplemented("CryptoMaterial: this object does not support long-decoding");
}

bool LongEncode(const CryptoPP::AsymmetricAlgorithm& algorithm, WYNLongVector& words)
{
    return LongEncode(algorithm.GetMaterial(), words);
}

bool LongDecode(CryptoPP::AsymmetricAlgorithm& algorithm, const WYNLongVector& words,
                size_t& position)
{
    // AccessMaterial gives the writable material that the decoded key goes into.
    return LongDecode(algorithm.AccessMaterial(), words, position);
}

bool WriteVectorLongs(const WYNLongVector& words, WYNStream& stream)
{
    // The count is written as a tagged int, so more than INT32_MAX words fails before anything is
    // written.
    if (words.size() > size_t(INT32_MAX) || !stream.WriteInt(int32_t(words.size())))
        return false;
    for (int32_t word : words)
        if (!stream.WriteInt(word))
            return false;
    return true;
}

bool ReadVectorLongs(WYNLongVector& words, WYNStream& stream)
{
    int32_t count;
    if (!stream.ReadInt(count) || count < 0)
        return false;
    // A known remaining byte count rejects, at 6 bytes per tagged int, a count that cannot fit,
    // before reserving: 100 bytes left allow at most 16 words. A negative BytesLeft skips this
    // check.
    int64_t left = stream.BytesLeft();
    if (left >= 0 && int64_t(count) * kTaggedIntBytes > left)
        return false;
    words.reserve(words.size() + size_t(count));
    for (int32_t i = 0; i < count; ++i) {
        int32_t word;
        // On a failed read, the words read so far stay appended.
        if (!stream.ReadInt(word))
            return false;
        words.push_back(word);
    }
    return true;
}
