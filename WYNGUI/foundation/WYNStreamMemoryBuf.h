// The memory buffer at the bottom of a memory stream. A read buffer (type 0) reads memory
// given by the caller, never past the length given with it; a write buffer (type 1) writes
// into an owned block that grows in steps (2 MiB unless changed). MakeMemoryRead and
// MakeMemoryWrite switch one block between writing and reading it back.
#pragma once

#include "WYNStreamBuf.h"

class WYNStreamMemoryBuf : public WYNStreamBuf {
public:
    static constexpr int64_t kDefaultGrowth = 2097152;

    // Type 0 reads length bytes at memory (not owned). Any other type writes into an own
    // block, of one growth step at the first write; memory and length are not used.
    WYNStreamMemoryBuf(EStreamType type, const void* memory, int64_t length);
    // A copy owns a copy of the other buffer's bytes (its size bytes).
    WYNStreamMemoryBuf(const WYNStreamMemoryBuf& other);
    WYNStreamMemoryBuf& operator=(const WYNStreamMemoryBuf&) = delete;
    ~WYNStreamMemoryBuf() override;

    // A write buffer is ready before its block exists; a read buffer needs its memory.
    bool IsOK() const override { return m_block != nullptr || m_type == eStreamMemoryWrite; }
    int64_t Tell() const override;
    void Seek(int64_t offset, ESeekOrigin origin) override;
    bool EndOfStream() const override { return m_position >= m_size; }
    int64_t GetLength() const override { return m_size; }
    WYNStreamBuf* GetPhysicalStreamBuf() override { return this; }
    WYNStreamBuf* ReleasePhysicalStreamBuf() override { return this; }

    // Turns the buffer into a read buffer over the bytes written so far; answers their count.
    int64_t MakeMemoryRead();
    // Turns the buffer into an empty write buffer, keeping its block.
    void MakeMemoryWrite();
    void GrowBy(int64_t step) { m_growth = step > 0 ? step : kDefaultGrowth; }

    const uint8_t* GetReadMemoryPtr() const { return m_block; }
    // The address of the block pointer: a caller that takes the block over sets it to null
    // and frees the block with std::free.
    uint8_t** GetWriteMemoryHandlePtr() { return &m_block; }
    // A new block (std::malloc, of the buffer's capacity) holding a copy of the bytes
    // written; false when there is no block or no memory.
    bool DuplicateMemoryData(void** copy) const;
    void DeleteMemoryWriteBlock();
    int64_t GetCapacity() const { return m_capacity; }

protected:
    size_t DoRead(void* buffer, size_t n) override;
    size_t DoWrite(const void* data, size_t n) override;

private:
    bool Reserve(int64_t end);

    uint8_t* m_block = nullptr;
    int64_t m_position = 0;
    int64_t m_capacity = 0;
    int64_t m_growth = kDefaultGrowth;
    bool m_owned = false;
};
