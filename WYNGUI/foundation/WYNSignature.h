// RSA signatures (PKCS #1 v1.5 with SHA-1) of signed key records, checked against the
// public key of the encryption settings (WYNCryptSettings).
#pragma once

#include "WYNKeyMaterial.h"

#include <cryptopp/osrng.h>
#include <cryptopp/rsa.h>
#include <cryptopp/sha.h>

#include <cstddef>
#include <cstdint>
#include <memory>

typedef CryptoPP::RSASS<CryptoPP::PKCS1v15, CryptoPP::SHA1>::Verifier WYNRSAVerifier;
typedef CryptoPP::RSASS<CryptoPP::PKCS1v15, CryptoPP::SHA1>::Signer WYNRSASigner;

// Whether the signature is the settings' key's signature of the message. False when no
// usable public key is set. The verifier is built at the first call and built again only
// when the public key setting changes.
bool RSAVerifyMessage(const uint8_t* message, size_t messageLength, const uint8_t* signature,
                      size_t signatureLength);

// A verifier over the public key decoded from the settings; null when it cannot be decoded.
std::unique_ptr<WYNRSAVerifier> GetRSAPublicKey();
// Appends the settings' public key words; true.
bool ReadPublicKeyFromKeyRoom(WYNLongVector& words);
// The verifier's public key, word-encoded, as a vector in the stream.
bool WriteRSAPublicKey(const WYNRSAVerifier& verifier, WYNStream& stream);

// The process-wide random pool, seeded from the system.
CryptoPP::RandomNumberGenerator& GlobalRNG();
