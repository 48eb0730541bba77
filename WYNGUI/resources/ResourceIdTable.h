// The layout shared by the picture, font, dialog, menu and string files of a resource
// set:
//
//   offset 0            4 bytes    resource language: 0 English, 1 French, 2 German,
//                                  3 Japanese, 4 Italian, 5 Spanish
//   offset 4            252 bytes  unused
//   offset 256 + 4 × id 4 bytes    absolute offset of the record of `id`, 0xFFFFFFFF
//                                  when the id has no record
//
// The files hold no count of ids: the table ends where the first record begins, so a
// slot at or past the smallest record offset belongs to a record, not to the table. Nor
// does a slot past kMaxId's.
// (The accelerator file keeps the header but has a count and fixed records instead.)
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace ResourceLayout {
constexpr uint32_t kHeaderSize = 256;
constexpr uint32_t kNoRecord = 0xFFFFFFFFu;
// The largest id of a table. A file has a slot for every id up to its largest, and a
// reader walks the slots to find the table's end on every look-up: the bound keeps a table
// within 256 KB and that walk short, whatever a damaged file claims.
constexpr uint32_t kMaxId = 0xFFFF;
}

// What a look-up of an id found: its record, no record, or a slot whose offset lies
// outside the file or inside the table.
enum class ResourceFind { Found, Absent, Damaged };

class ResourceIdTable {
public:
    ResourceIdTable(const uint8_t* data, size_t size);

    // The file is long enough for its header.
    bool Valid() const { return valid_; }
    int32_t Language() const { return language_; }
    // Number of id slots before the first record (or the end of the file), kMaxId + 1 at
    // most.
    uint32_t SlotCount() const { return slots_; }
    // Absolute offset of the record of `id`; nothing when the id has no record, its slot
    // lies outside the table, or the offset lies outside the file.
    std::optional<uint32_t> RecordOffset(uint32_t id) const;
    // The same, telling an id without a record from a slot that holds a bad offset.
    ResourceFind Find(uint32_t id, uint32_t& offset) const;

private:
    const uint8_t* data_;
    size_t size_;
    bool valid_ = false;
    int32_t language_ = 0;
    uint32_t slots_ = 0;
};

// A whole file: header with the language, the id table up to the highest id, then the
// records in id order.
std::vector<uint8_t> BuildIdTableFile(int32_t language,
                                      const std::map<uint32_t, std::vector<uint8_t>>& records);
