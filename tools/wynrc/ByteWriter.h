// Builds a resource file in memory, numbers big-endian, and patches words already written.
#pragma once

#include <cstdint>
#include <string>

namespace wynrc {

class ByteWriter {
public:
    void Word(uint32_t v)
    {
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes_.push_back(char(uint8_t(v >> shift)));
    }
    void Unit(uint16_t v)
    {
        bytes_.push_back(char(uint8_t(v >> 8)));
        bytes_.push_back(char(uint8_t(v)));
    }
    void Byte(uint8_t v) { bytes_.push_back(char(v)); }
    void Bytes(const void* data, size_t n) { bytes_.append(static_cast<const char*>(data), n); }
    void Zeros(size_t n) { bytes_.append(n, '\0'); }
    void PatchWord(size_t at, uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            bytes_[at + size_t(i)] = char(uint8_t(v >> (24 - 8 * i)));
    }
    size_t Size() const { return bytes_.size(); }
    const std::string& Data() const { return bytes_; }

    // The 256-byte header every file of the resource file set begins with.
    void Header(uint32_t language)
    {
        Word(language);
        Zeros(252);
    }

private:
    std::string bytes_;
};

}  // namespace wynrc
