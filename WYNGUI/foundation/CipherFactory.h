// Makes keyed block ciphers of one kind, so the block transforms need not know which.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace CryptoPP {
class BlockTransformation;
}

class CipherFactory {
public:
    virtual ~CipherFactory() = default;
    virtual size_t BlockSize() const = 0;
    virtual size_t KeyLength() const = 0;
    // The key holds KeyLength() bytes.
    virtual std::unique_ptr<CryptoPP::BlockTransformation> NewEncryption(
        const uint8_t* key) const = 0;
    virtual std::unique_ptr<CryptoPP::BlockTransformation> NewDecryption(
        const uint8_t* key) const = 0;
};
