/*
 * Reads string records in place from a file in memory, using ResourceIdTable for offsets, and
 * builds string files. Copy and Get both seek past the unused word and read the unit count. They
 * then clamp that count to the bytes actually left in the file.
 */
#include "StringResourceFile.h"

#include "ResourceBytes.h"

#include <algorithm>

bool StringResourceView::Copy(uint32_t id, WCHAR* buffer, size_t max) const {
    std::optional<uint32_t> offset = table_.RecordOffset(id);
    ResourceReader record(data_, size_);
    if (offset) {
        record.Seek(*offset);
        record.U32();
    }
    // Without an offset this reads from the file's start, but the result is thrown away by the
    // check below.
    uint32_t count = record.U32();
    if (!offset || !record.Ok()) {
        if (max > 0) buffer[0] = 0;
        return false;
    }
    size_t present = record.Remaining() / 2;
    bool cut = present < count;
    size_t copy = std::min<size_t>(std::min<size_t>(count, present), max);
    // For example, count 10 with 4 units present and max 4 copies 3 units and puts the terminator
    // at buffer[3].
    if (cut && copy == max && max > 0) --copy;  // room for the terminator
    const uint8_t* units = data_ + record.Position();
    for (size_t i = 0; i < copy; ++i) buffer[i] = WCHAR((units[2 * i] << 8) | units[2 * i + 1]);
    // A complete record gets no terminator here. It arrives only if the stored one fits within
    // max.
    if (cut && copy < max) buffer[copy] = 0;
    return true;
}

bool StringResourceView::Get(uint32_t id, std::u16string& text) const {
    std::optional<uint32_t> offset = table_.RecordOffset(id);
    text.clear();
    if (!offset) return false;
    ResourceReader record(data_, size_);
    record.Seek(*offset + 4);
    uint32_t count = record.U32();
    if (!record.Ok()) return false;
    // A record cut short by the file's end gives only the units that are there.
    uint32_t present = static_cast<uint32_t>(std::min<size_t>(count, record.Remaining() / 2));
    record.Units(present, text);
    text.resize(std::find(text.begin(), text.end(), u'\0') - text.begin());
    return true;
}

std::vector<uint8_t> BuildStringResourceFile(int32_t language,
                                             const std::map<uint32_t, std::u16string>& strings) {
    std::map<uint32_t, std::vector<uint8_t>> records;
    for (const auto& [id, text] : strings) {
        ResourceWriter record;
        // The unused word is written as 0.
        record.U32(0);
        record.U32(static_cast<uint32_t>(text.size() + 1));
        record.Units(text);
        record.Units(std::u16string(1, u'\0'));
        records[id] = std::move(record.Bytes());
    }
    return BuildIdTableFile(language, records);
}
