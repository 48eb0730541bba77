// Cursors over the bytes of the framework's resource files. Every number in them is a
// 32-bit big-endian integer and every text UTF-16 big-endian, whatever the host.
#pragma once

#include "WYNTypes.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Reads forward through a file or through one record of it. A read that would pass the
// end fails the cursor: it gives 0 or nothing from then on, so a parser reads a whole
// record and checks Ok() once.
class ResourceReader {
public:
    ResourceReader() = default;
    ResourceReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    uint32_t U32();
    int32_t I32() { return static_cast<int32_t>(U32()); }
    uint8_t U8();
    // `count` units into `out` (host order); fails without touching `out` when they are
    // not all there.
    bool Units(uint32_t count, std::u16string& out);
    bool Skip(size_t bytes);
    bool Seek(size_t position);
    // A cursor over the next `bytes` bytes, which this cursor passes over; a failed,
    // empty cursor when they are not all there.
    ResourceReader Sub(size_t bytes);

    bool Ok() const { return ok_; }
    void Fail() { ok_ = false; }
    size_t Position() const { return pos_; }
    size_t Size() const { return size_; }
    size_t Remaining() const { return ok_ ? size_ - pos_ : 0; }
    const uint8_t* Data() const { return data_; }

private:
    const uint8_t* data_ = nullptr;
    size_t size_ = 0;
    size_t pos_ = 0;
    bool ok_ = true;
};

// Appends numbers and texts in the files' byte order.
class ResourceWriter {
public:
    void U32(uint32_t value);
    void I32(int32_t value) { U32(static_cast<uint32_t>(value)); }
    void U8(uint8_t value) { bytes_.push_back(value); }
    void Units(const std::u16string& text);
    void Bytes(const std::vector<uint8_t>& bytes);
    void Bytes(const uint8_t* data, size_t size);
    void PadTo(size_t size);
    void PatchU32(size_t at, uint32_t value);
    size_t Position() const { return bytes_.size(); }
    std::vector<uint8_t>& Bytes() { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
};

uint32_t ReadBigEndian32(const uint8_t* at);
