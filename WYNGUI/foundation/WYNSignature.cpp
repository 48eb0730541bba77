/*
 * Checks RSA signatures against the public key held in WYNCryptSettings and keeps one decoded
 * verifier for the whole process. RSAVerifyMessage reads the key words on every call. Under a
 * mutex, it rebuilds the verifier through GetRSAPublicKey whenever the verifier is null or the
 * words differ from the ones it was built from. A key that cannot be decoded leaves the verifier
 * null, so it is retried on the next call. WriteRSAPublicKey serialises a verifier's key, and
 * GlobalRNG hands out one random pool.
 */
#include "WYNSignature.h"

#include "WYNCryptSettings.h"

#include <mutex>

namespace {

// Guards verifier and verifierKey together, so a verifier is never paired with the words of a
// different key.
std::mutex verifierLock;
std::unique_ptr<WYNRSAVerifier> verifier;
WYNLongVector verifierKey;  // the words the verifier was built from

}  // namespace

bool ReadPublicKeyFromKeyRoom(WYNLongVector& words)
{
    const WYNLongVector stored = WYNCryptSettings::Get().rsaPublicKey;
    words.insert(words.end(), stored.begin(), stored.end());
    return true;
}

std::unique_ptr<WYNRSAVerifier> GetRSAPublicKey()
{
    WYNLongVector words;
    ReadPublicKeyFromKeyRoom(words);
    auto result = std::make_unique<WYNRSAVerifier>();
    size_t position = 0;
    try {
        CryptoPP::RSAFunction& key = result->AccessKey();
        // The key is accepted only if decoding uses every word exactly and both the modulus and
        // the exponent are non-zero. Trailing words, or a zero part, reject it.
        if (!LongDecode(key, words, position) || position != words.size() ||
            key.GetModulus().IsZero() || key.GetPublicExponent().IsZero())
            return nullptr;
    } catch (const CryptoPP::Exception&) {
        return nullptr;
    }
    return result;
}

bool RSAVerifyMessage(const uint8_t* message, size_t messageLength, const uint8_t* signature,
                      size_t signatureLength)
{
    WYNLongVector key;
    ReadPublicKeyFromKeyRoom(key);
    std::lock_guard<std::mutex> hold(verifierLock);
    if (!verifier || key != verifierKey) {
        verifier = GetRSAPublicKey();
        verifierKey = key;
    }
    // The signature must be exactly as long as the verifier's modulus-sized signature, or it is
    // rejected before any arithmetic.
    if (!verifier || !message || !signature ||
        signatureLength != verifier->SignatureLength())
        return false;
    try {
        return verifier->VerifyMessage(message, messageLength, signature, signatureLength);
    } catch (const CryptoPP::Exception&) {
        return false;
    }
}

bool WriteRSAPublicKey(const WYNRSAVerifier& verifier, WYNStream& stream)
{
    WYNLongVector words;
    words.reserve(50);
    return LongEncode(verifier.GetKey(), words) && WriteVectorLongs(words, stream);
}

CryptoPP::RandomNumberGenerator& GlobalRNG()
{
    // A function-local static, constructed once on the first call; the language makes that first
    // construction thread-safe.
    static CryptoPP::AutoSeededRandomPool pool;
    return pool;
}
