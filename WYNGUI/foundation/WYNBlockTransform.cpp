/*
 * Enciphers a stream block by block with a cipher from a CipherFactory, in the framed layout the
 * header describes, and deciphers it back. Encryption writes the biased length, the full blocks,
 * the zero-padded last block and its used byte count. Decryption reads the length and checks that
 * the stream holds every block plus the closing count. It then deciphers and writes only the used
 * bytes of the last block. The AES entry points bind both to a 32-byte-key factory.
 */
#include "WYNBlockTransform.h"

#include "FixedRoundsCipherFactory.h"
#include "WYNStream.h"

#include <cryptopp/cryptlib.h>
#include <cryptopp/misc.h>

#include <array>

namespace {

constexpr size_t kBlock = 16;
// Stored lengths are shifted down by this bias, so L = 1 is written as -511.
constexpr int64_t kLengthBias = 512;
constexpr size_t kAESKeyLength = 32;
// Bytes of a tagged int in a stream.
constexpr int64_t kTaggedInt = 6;

// A work block that is wiped when it goes.
struct WorkBlock {
    std::array<uint8_t, kBlock> in{};
    std::array<uint8_t, kBlock> out{};
    // Wiping in the destructor also covers every early return.
    ~WorkBlock()
    {
        CryptoPP::SecureWipeBuffer(in.data(), in.size());
        CryptoPP::SecureWipeBuffer(out.data(), out.size());
    }
};

// Ceiling division: 20 bytes give (20 + 15) / 16 = 2 blocks.
int64_t BlockCount(int64_t length)
{
    return (length + int64_t(kBlock) - 1) / int64_t(kBlock);
}

// Used bytes of the last block: 20 gives 4, while 32 gives 16 rather than 0.
int64_t LastBlockBytes(int64_t length)
{
    int64_t r = length % int64_t(kBlock);
    return r == 0 ? int64_t(kBlock) : r;
}

}  // namespace

bool BlockTransformationEncrypt(const CipherFactory& factory, WYNStream& in, WYNStream& out,
                                const uint8_t* key, int64_t length)
{
    // The biased length must fit the int32 tagged int, and the layout assumes 16-byte blocks.
    if (length < 1 || length - kLengthBias > INT32_MAX || factory.BlockSize() != kBlock)
        return false;
    if (!out.WriteInt(int32_t(length - kLengthBias)))
        return false;
    std::unique_ptr<CryptoPP::BlockTransformation> cipher = factory.NewEncryption(key);
    WorkBlock work;
    const int64_t blocks = BlockCount(length);
    // All blocks but the last are full; the last may be short and is handled below.
    for (int64_t i = 0; i + 1 < blocks; ++i) {
        if (in.Read(work.in.data(), kBlock) != kBlock)
            return false;
        cipher->ProcessBlock(work.in.data(), work.out.data());
        if (out.Write(work.out.data(), kBlock) != kBlock)
            return false;
    }
    const int64_t r = LastBlockBytes(length);
    // Zero-fills so the bytes past r become the padding.
    work.in.fill(0);
    if (in.Read(work.in.data(), size_t(r)) != size_t(r))
        return false;
    cipher->ProcessBlock(work.in.data(), work.out.data());
    return out.Write(work.out.data(), kBlock) == kBlock && out.WriteInt(int32_t(r));
}

int64_t BlockTransformationDecrypt(const CipherFactory& factory, WYNStream& in,
                                   WYNStream& out, const uint8_t* key)
{
    int32_t stored;
    if (factory.BlockSize() != kBlock || !in.ReadInt(stored))
        return 0;
    const int64_t length = int64_t(stored) + kLengthBias;
    if (length < 1)
        return 0;
    const int64_t blocks = BlockCount(length);
    // The blocks and the closing count must be there before anything is deciphered.
    const int64_t left = in.BytesLeft();
    // A negative BytesLeft skips this check; otherwise 20 plain bytes need 2 * 16 + 6 = 38 bytes
    // left.
    if (left >= 0 && blocks * int64_t(kBlock) + kTaggedInt > left)
        return 0;
    std::unique_ptr<CryptoPP::BlockTransformation> cipher = factory.NewDecryption(key);
    WorkBlock work;
    for (int64_t i = 0; i + 1 < blocks; ++i) {
        if (in.Read(work.in.data(), kBlock) != kBlock)
            return 0;
        cipher->ProcessBlock(work.in.data(), work.out.data());
        if (out.Write(work.out.data(), kBlock) != kBlock)
            return 0;
    }
    if (in.Read(work.in.data(), kBlock) != kBlock)
        return 0;
    cipher->ProcessBlock(work.in.data(), work.out.data());
    int32_t r;
    // r must equal what L implies; a count that disagrees marks the body damaged, and nothing of
    // the last block is written.
    if (!in.ReadInt(r) || r < 1 || r > int32_t(kBlock) || r != LastBlockBytes(length))
        return 0;
    if (out.Write(work.out.data(), size_t(r)) != size_t(r))
        return 0;
    return length;
}

int64_t DoEncryptAES(WYNStream& plain, WYNStream& cipher, const uint8_t* key, int64_t length)
{
    FixedRoundsCipherFactory factory(kAESKeyLength);
    return BlockTransformationEncrypt(factory, plain, cipher, key, length) ? length : 0;
}

int64_t DoDecryptAES(WYNStream& cipher, WYNStream& plain, const uint8_t* key)
{
    FixedRoundsCipherFactory factory(kAESKeyLength);
    return BlockTransformationDecrypt(factory, cipher, plain, key);
}
