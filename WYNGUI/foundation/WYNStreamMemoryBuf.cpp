#include "WYNStreamMemoryBuf.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

WYNStreamMemoryBuf::WYNStreamMemoryBuf(EStreamType type, const void* memory, int64_t length)
    : WYNStreamBuf(type)
{
    if (type == eStreamMemoryRead) {
        // The block is only read while the type stays 0; it is never written or freed.
        m_block = static_cast<uint8_t*>(const_cast<void*>(memory));
        m_size = m_block ? std::max<int64_t>(length, 0) : 0;
        return;
    }
    // The block is allocated at the first write: many write streams stay small or empty.
    m_type = eStreamMemoryWrite;
}

WYNStreamMemoryBuf::WYNStreamMemoryBuf(const WYNStreamMemoryBuf& other)
    : WYNStreamBuf(other), m_position(other.m_position), m_growth(other.m_growth)
{
    void* copy = nullptr;
    if (other.DuplicateMemoryData(&copy)) {
        m_block = static_cast<uint8_t*>(copy);
        m_capacity = std::max(other.m_capacity, other.m_size);
        m_owned = true;
    } else {
        m_size = 0;
        m_position = 0;
    }
}

WYNStreamMemoryBuf::~WYNStreamMemoryBuf()
{
    if (m_owned)
        std::free(m_block);
}

int64_t WYNStreamMemoryBuf::Tell() const
{
    return IsMemoryStreamType(m_type) ? m_position : 0;
}

void WYNStreamMemoryBuf::Seek(int64_t offset, ESeekOrigin origin)
{
    if (!IsMemoryStreamType(m_type))
        return;
    int64_t target;
    switch (origin) {
    case eSeekBegin: target = offset; break;
    case eSeekCurrent: target = m_position + offset; break;
    case eSeekEnd: target = m_size + offset; break;
    default: return;
    }
    // A position before the block would make the next transfer touch memory outside it.
    if (target >= 0)
        m_position = target;
}

size_t WYNStreamMemoryBuf::DoRead(void* buffer, size_t n)
{
    if (m_type != eStreamMemoryRead || !m_block || m_position >= m_size)
        return 0;
    size_t k = std::min<size_t>(n, size_t(m_size - m_position));
    std::memcpy(buffer, m_block + m_position, k);
    m_position += int64_t(k);
    return k;
}

// Grows the block, in whole growth steps, so that it holds end bytes. The bytes written so
// far are kept.
bool WYNStreamMemoryBuf::Reserve(int64_t end)
{
    if (m_block && end <= m_capacity)
        return true;
    int64_t capacity = m_block ? m_capacity : 0;
    int64_t steps = (end - capacity + m_growth - 1) / m_growth;
    if (steps < 1)
        steps = 1;
    int64_t grown = capacity + steps * m_growth;
    void* block = m_owned ? std::realloc(m_block, size_t(grown)) : std::malloc(size_t(grown));
    if (!block)
        return false;
    if (!m_owned && m_block && m_size > 0)
        std::memcpy(block, m_block, size_t(m_size));
    m_block = static_cast<uint8_t*>(block);
    m_capacity = grown;
    m_owned = true;
    return true;
}

size_t WYNStreamMemoryBuf::DoWrite(const void* data, size_t n)
{
    if (m_type != eStreamMemoryWrite || n == 0)
        return 0;
    if (n > size_t(INT64_MAX - m_position) || !Reserve(m_position + int64_t(n)))
        return 0;
    // Bytes skipped by a seek past the end read back as zeros, not as old memory.
    if (m_position > m_size)
        std::memset(m_block + m_size, 0, size_t(m_position - m_size));
    std::memcpy(m_block + m_position, data, n);
    m_position += int64_t(n);
    m_size = std::max(m_size, m_position);
    return n;
}

int64_t WYNStreamMemoryBuf::MakeMemoryRead()
{
    m_type = eStreamMemoryRead;
    m_position = 0;
    return m_size;
}

void WYNStreamMemoryBuf::MakeMemoryWrite()
{
    m_type = eStreamMemoryWrite;
    m_position = 0;
    m_size = 0;
}

bool WYNStreamMemoryBuf::DuplicateMemoryData(void** copy) const
{
    if (!m_block)
        return false;
    void* block = std::malloc(size_t(std::max<int64_t>({m_capacity, m_size, 1})));
    if (!block)
        return false;
    if (m_size > 0)
        std::memcpy(block, m_block, size_t(m_size));
    *copy = block;
    return true;
}

void WYNStreamMemoryBuf::DeleteMemoryWriteBlock()
{
    if (m_owned)
        std::free(m_block);
    m_block = nullptr;
    m_capacity = 0;
    m_size = 0;
    m_position = 0;
    m_owned = false;
}
