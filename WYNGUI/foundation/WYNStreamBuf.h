// The buffers under a WYNStream form a chain: a file or memory buffer at the bottom and,
// optionally, layers (WYNStreamLayer) stacked on it, each owning the buffer below it. The
// stream talks only to the head of the chain.
#pragma once

#include "WYNStreamType.h"

#include <cstddef>
#include <cstdint>

enum ESeekOrigin : int32_t {
    eSeekBegin = 0,
    eSeekCurrent = 1,
    eSeekEnd = 2,
};

class WYNStreamBuf {
public:
    explicit WYNStreamBuf(EStreamType type) : m_type(type) {}
    virtual ~WYNStreamBuf() = default;

    WYNStreamBuf(const WYNStreamBuf&) = default;
    WYNStreamBuf& operator=(const WYNStreamBuf&) = default;

    size_t Read(void* buffer, size_t n) { return DoRead(buffer, n); }
    size_t Write(const void* data, size_t n) { return DoWrite(data, n); }

    EStreamType GetType() const { return m_type; }

    virtual bool IsOK() const = 0;
    virtual bool IsEmpty() const { return m_size == 0; }
    virtual int64_t Tell() const = 0;
    virtual void Seek(int64_t offset, ESeekOrigin origin) = 0;
    virtual bool EndOfStream() const = 0;
    // The whole length of what this buffer reads or writes; -1 when it cannot be known.
    virtual int64_t GetLength() const = 0;
    virtual bool IsEncrypted() const { return false; }
    virtual bool IsCompressed() const { return false; }

    // Chain protocol. The bottom buffer (file or memory) answers itself as the physical
    // buffer; a layer asks the buffer below.
    virtual WYNStreamBuf* GetPhysicalStreamBuf() { return nullptr; }
    // A layer hands the buffer directly below it to the caller, who then owns it.
    virtual WYNStreamBuf* ReleaseStreamBuf() { return nullptr; }
    // Hands out the bottom buffer; the layer directly above it forgets it, so the caller
    // may delete the rest of the chain without losing the bottom buffer.
    virtual WYNStreamBuf* ReleasePhysicalStreamBuf() { return nullptr; }

    // Ends the buffer's work (a layer writes out what it holds; a file buffer writes back
    // its cache and closes the file). False when anything could not be written.
    virtual bool Close() { return true; }

protected:
    virtual size_t DoRead(void* buffer, size_t n) = 0;
    virtual size_t DoWrite(const void* data, size_t n) = 0;

    EStreamType m_type;
    // The file's size when opened, or the bytes written to a memory block.
    int64_t m_size = 0;
};
