/*
 * Builds Crypto++ Rijndael encryptors and decryptors for the stored key length; each call returns
 * a new object owned by the caller.
 */
#include "FixedRoundsCipherFactory.h"

#include <cryptopp/rijndael.h>

std::unique_ptr<CryptoPP::BlockTransformation> FixedRoundsCipherFactory::NewEncryption(
    const uint8_t* key) const
{
    return std::make_unique<CryptoPP::Rijndael::Encryption>(key, m_keyLength);
}

std::unique_ptr<CryptoPP::BlockTransformation> FixedRoundsCipherFactory::NewDecryption(
    const uint8_t* key) const
{
    return std::make_unique<CryptoPP::Rijndael::Decryption>(key, m_keyLength);
}
