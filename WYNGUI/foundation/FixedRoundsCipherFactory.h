// AES (Rijndael with 16-byte blocks) under a key of a length fixed at construction.
#pragma once

#include "CipherFactory.h"

class FixedRoundsCipherFactory : public CipherFactory {
public:
    // 16, 24 or 32 bytes.
    explicit FixedRoundsCipherFactory(size_t keyLength) : m_keyLength(keyLength) {}

    size_t BlockSize() const override { return 16; }
    size_t KeyLength() const override { return m_keyLength; }
    std::unique_ptr<CryptoPP::BlockTransformation> NewEncryption(
        const uint8_t* key) const override;
    std::unique_ptr<CryptoPP::BlockTransformation> NewDecryption(
        const uint8_t* key) const override;

private:
    size_t m_keyLength;
};
