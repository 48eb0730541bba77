// The XOR pattern that masks an encryption layer's plain content while it is held in
// memory. The pattern comes from a linear congruential generator, so the seed and the
// pattern length (stored at the end of the content) rebuild it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class WYNStreamXORCrypter {
public:
    // The longest pattern a stored layer may ask for.
    static constexpr int32_t kMaxMaskLength = 65536;

    WYNStreamXORCrypter() = default;
    // A pattern of length bytes from the seed.
    WYNStreamXORCrypter(int32_t seed, int32_t length);

    // As the constructor, but a seed of -1 takes the tick count. False (the mask is then
    // empty and masks nothing) for a length outside 1..kMaxMaskLength.
    bool Init(int32_t seed, int32_t length);

    // The next pattern byte: bits 16 to 23 of state * 22695477 + 1.
    uint8_t Rand();

    // out[i] = in[i] XOR pattern[(offset + i) % length]; in and out may be the same.
    void Encrypt(const uint8_t* in, uint8_t* out, size_t n, int64_t offset) const;
    void Decrypt(const uint8_t* in, uint8_t* out, size_t n, int64_t offset) const
    {
        Encrypt(in, out, n, offset);
    }

    void GetSeedAndMaskSize(int32_t& seed, int32_t& length) const;
    const std::vector<uint8_t>& GetPattern() const { return m_mask; }

private:
    bool Build(int32_t seed, int32_t length);

    int32_t m_seed = -1;
    uint32_t m_state = 0xFFFFFFFFu;
    int32_t m_maskLength = -1;
    std::vector<uint8_t> m_mask;
};
