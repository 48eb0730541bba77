/*
 * Finds records in the shared id-table layout and builds files in it. The constructor reads the
 * language and measures the table once. RecordOffset and Find then check each slot against that
 * measured size and the file's size. BuildIdTableFile writes the header, fills the table with
 * kNoRecord, and patches in each record's offset as the record is appended.
 */
#include "ResourceIdTable.h"

#include "ResourceBytes.h"

#include <algorithm>

using namespace ResourceLayout;

ResourceIdTable::ResourceIdTable(const uint8_t* data, size_t size) : data_(data), size_(size) {
    // An invalid table keeps slots_ at 0, so every look-up answers Absent.
    if (!data || size < kHeaderSize) return;
    valid_ = true;
    language_ = static_cast<int32_t>(ReadBigEndian32(data));
    // The table runs until the first record, kMaxId's slot at most; records lie after the
    // table, so scanning slots while they stay below the smallest offset seen finds its
    // end in one pass.
    size_t end = std::min(size, kHeaderSize + 4 * (size_t(kMaxId) + 1));
    size_t slot = kHeaderSize;
    while (slot + 4 <= end) {
        uint32_t offset = ReadBigEndian32(data + slot);
        slot += 4;
        // Offsets below the scanned slot are ignored. For example, if slot 0 holds 264, end
        // becomes 264 and the scan stops after slot 1, giving 2 slots.
        if (offset != kNoRecord && offset >= slot && offset < end) end = offset;
    }
    // An offset off a slot boundary, such as 262, leaves only the whole slots before it, here 1.
    slots_ = static_cast<uint32_t>((std::min(slot, end) - kHeaderSize) / 4);
}

std::optional<uint32_t> ResourceIdTable::RecordOffset(uint32_t id) const {
    if (!valid_ || id >= slots_) return std::nullopt;
    uint32_t offset = ReadBigEndian32(data_ + kHeaderSize + size_t(id) * 4);
    // An offset pointing into the table itself counts as damage, like one past the file's end.
    if (offset == kNoRecord || offset < kHeaderSize + size_t(slots_) * 4 || offset >= size_)
        return std::nullopt;
    return offset;
}

ResourceFind ResourceIdTable::Find(uint32_t id, uint32_t& offset) const {
    if (!valid_ || id >= slots_) return ResourceFind::Absent;
    // The raw slot is checked first, so kNoRecord reads as Absent while any other bad offset reads
    // as Damaged.
    if (ReadBigEndian32(data_ + kHeaderSize + size_t(id) * 4) == kNoRecord) return ResourceFind::Absent;
    std::optional<uint32_t> found = RecordOffset(id);
    if (!found) return ResourceFind::Damaged;
    offset = *found;
    return ResourceFind::Found;
}

std::vector<uint8_t> BuildIdTableFile(int32_t language,
                                      const std::map<uint32_t, std::vector<uint8_t>>& records) {
    ResourceWriter out;
    out.I32(language);
    out.PadTo(kHeaderSize);
    // Ids between records that have no record keep kNoRecord in their slots.
    uint32_t slots = records.empty() ? 0 : records.rbegin()->first + 1;
    for (uint32_t id = 0; id < slots; ++id) out.U32(kNoRecord);
    for (const auto& [id, bytes] : records) {
        // Records follow the table in ascending id order, each at the absolute position where it
        // is appended.
        out.PatchU32(kHeaderSize + size_t(id) * 4, static_cast<uint32_t>(out.Position()));
        out.Bytes(bytes);
    }
    return std::move(out.Bytes());
}
