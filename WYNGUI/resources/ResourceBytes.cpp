/*
 * Encodes and decodes the big-endian numbers and UTF-16 texts of resource files. ResourceReader
 * keeps pos_ ≤ size_ at all times. Any read that would pass the end clears ok_ for good, after
 * which every read yields 0 or false. ResourceWriter only appends, except for PatchU32.
 */
#include "ResourceBytes.h"

uint32_t ReadBigEndian32(const uint8_t* at) {
    return (uint32_t(at[0]) << 24) | (uint32_t(at[1]) << 16) | (uint32_t(at[2]) << 8) | at[3];
}

uint32_t ResourceReader::U32() {
    // Writing the test as size_ - pos_ cannot overflow, because pos_ never exceeds size_.
    if (!ok_ || size_ - pos_ < 4) {
        ok_ = false;
        return 0;
    }
    uint32_t value = ReadBigEndian32(data_ + pos_);
    pos_ += 4;
    return value;
}

uint8_t ResourceReader::U8() {
    if (!ok_ || size_ == pos_) {
        ok_ = false;
        return 0;
    }
    return data_[pos_++];
}

bool ResourceReader::Units(uint32_t count, std::u16string& out) {
    // Halving the remaining bytes, instead of doubling count, keeps a count near 2^32 from
    // wrapping.
    if (!ok_ || (size_ - pos_) / 2 < count) {
        ok_ = false;
        return false;
    }
    out.resize(count);
    for (uint32_t i = 0; i < count; ++i)
        out[i] = char16_t((data_[pos_ + 2 * i] << 8) | data_[pos_ + 2 * i + 1]);
    pos_ += size_t(count) * 2;
    return true;
}

bool ResourceReader::Skip(size_t bytes) {
    if (!ok_ || size_ - pos_ < bytes) {
        ok_ = false;
        return false;
    }
    pos_ += bytes;
    return true;
}

bool ResourceReader::Seek(size_t position) {
    if (!ok_ || position > size_) {
        ok_ = false;
        return false;
    }
    pos_ = position;
    return true;
}

ResourceReader ResourceReader::Sub(size_t bytes) {
    // Failing here also fails this cursor, so the caller's single Ok() check catches a record that
    // overruns its container.
    if (!ok_ || size_ - pos_ < bytes) {
        ok_ = false;
        ResourceReader failed;
        failed.Fail();
        return failed;
    }
    ResourceReader sub(data_ + pos_, bytes);
    pos_ += bytes;
    return sub;
}

void ResourceWriter::U32(uint32_t value) {
    bytes_.push_back(uint8_t(value >> 24));
    bytes_.push_back(uint8_t(value >> 16));
    bytes_.push_back(uint8_t(value >> 8));
    bytes_.push_back(uint8_t(value));
}

void ResourceWriter::Units(const std::u16string& text) {
    for (char16_t unit : text) {
        bytes_.push_back(uint8_t(unit >> 8));
        bytes_.push_back(uint8_t(unit));
    }
}

void ResourceWriter::Bytes(const std::vector<uint8_t>& bytes) {
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
}

void ResourceWriter::Bytes(const uint8_t* data, size_t size) {
    bytes_.insert(bytes_.end(), data, data + size);
}

void ResourceWriter::PadTo(size_t size) {
    // Padding never shrinks, so a buffer already past `size` is left as it is.
    if (bytes_.size() < size) bytes_.resize(size, 0);
}

void ResourceWriter::PatchU32(size_t at, uint32_t value) {
    // An offset outside what has been written is ignored.
    if (at + 4 > bytes_.size()) return;
    bytes_[at] = uint8_t(value >> 24);
    bytes_[at + 1] = uint8_t(value >> 16);
    bytes_[at + 2] = uint8_t(value >> 8);
    bytes_[at + 3] = uint8_t(value);
}
