// The string file (".ers") of a resource set: the common id table (ResourceIdTable.h),
// and at each record's offset:
//
//   0   4 bytes   unused (written 0)
//   4   4 bytes   n, the number of UTF-16 units that follow, the terminating 0 unit
//                 included
//   8   2n bytes  the text, big-endian, with its terminator
//
// The view reads a mapped file in place; it never reads outside the bytes it was given.
#pragma once

#include "ResourceIdTable.h"
#include "WYNTypes.h"

#include <map>
#include <string>

class StringResourceView {
public:
    StringResourceView(const uint8_t* data, size_t size) : table_(data, size), data_(data), size_(size) {}

    bool Valid() const { return table_.Valid(); }
    int32_t Language() const { return table_.Language(); }

    // Copies min(n, max) units of string `id` as stored, adding no terminator of its own.
    // A record cut short by the end of the file gives the units that are there followed
    // by a terminator (within max). An absent string gives false and buffer[0] = 0.
    bool Copy(uint32_t id, WCHAR* buffer, size_t max) const;
    // The text of string `id` up to its first 0 unit; false and empty when absent.
    bool Get(uint32_t id, std::u16string& text) const;

private:
    ResourceIdTable table_;
    const uint8_t* data_;
    size_t size_;
};

// A whole string file; each text is stored with its terminator.
std::vector<uint8_t> BuildStringResourceFile(int32_t language,
                                             const std::map<uint32_t, std::u16string>& strings);
