/*
 * Fills the XOR pattern from a linear congruential generator seeded by the caller, then applies it
 * at a byte offset, so that any slice of content can be masked or unmasked on its own.
 */
#include "WYNStreamXORCrypter.h"

#include "WYNSystemInfo.h"

WYNStreamXORCrypter::WYNStreamXORCrypter(int32_t seed, int32_t length)
{
    Build(seed, length);
}

bool WYNStreamXORCrypter::Init(int32_t seed, int32_t length)
{
    return Build(seed == -1 ? int32_t(GetTickCount()) : seed, length);
}

bool WYNStreamXORCrypter::Build(int32_t seed, int32_t length)
{
    m_mask.clear();
    // The seed is kept even when the length is refused, so GetSeedAndMaskSize then answers that
    // seed with length -1.
    m_maskLength = -1;
    m_seed = seed;
    m_state = uint32_t(seed);
    if (length < 1 || length > kMaxMaskLength)
        return false;
    m_maskLength = length;
    m_mask.resize(size_t(length));
    for (uint8_t& b : m_mask)
        b = Rand();
    return true;
}

uint8_t WYNStreamXORCrypter::Rand()
{
    m_state = m_state * 22695477u + 1u;
    return uint8_t(m_state >> 16);
}

void WYNStreamXORCrypter::Encrypt(const uint8_t* in, uint8_t* out, size_t n,
                                  int64_t offset) const
{
    if (m_mask.empty()) {
        if (in != out)
            for (size_t i = 0; i < n; ++i)
                out[i] = in[i];
        return;
    }
    const int64_t length = int64_t(m_mask.size());
    // The double modulo keeps a negative offset inside the pattern: offset -1 with length 4 gives
    // ((-1 % 4) + 4) % 4 = 3.
    int64_t at = ((offset % length) + length) % length;
    for (size_t i = 0; i < n; ++i) {
        out[i] = in[i] ^ m_mask[size_t(at)];
        if (++at == length)
            at = 0;
    }
}

void WYNStreamXORCrypter::GetSeedAndMaskSize(int32_t& seed, int32_t& length) const
{
    seed = m_seed;
    length = m_maskLength;
}
