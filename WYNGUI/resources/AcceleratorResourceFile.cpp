/*
 * Converts an accelerator file between its bytes and an AcceleratorFile. ReadAcceleratorFile reads
 * the language word, jumps to the shared header size, then reads the count and the records.
 * BuildAcceleratorFile writes the same fields in the same order, so a file that is read and then
 * built keeps its records.
 */
#include "AcceleratorResourceFile.h"

#include "ResourceIdTable.h"

namespace {
constexpr size_t kRecordSize = 20;
}

bool ReadAcceleratorFile(const uint8_t* data, size_t size, AcceleratorFile& file, std::string& error) {
    // The output is reset first so that a failed read never leaves records from an earlier file in
    // it.
    file = AcceleratorFile();
    ResourceReader in(data, size);
    file.language = in.I32();
    in.Seek(ResourceLayout::kHeaderSize);
    uint32_t count = in.U32();
    if (!in.Ok()) {
        error = "the file ends before its accelerator count";
        return false;
    }
    // Dividing what is left, rather than multiplying the count by 20, cannot overflow. For a count
    // of 3, 60 bytes must follow the count, so 59 bytes fails before any record is read.
    if (count > in.Remaining() / kRecordSize) {
        error = std::to_string(count) + " accelerators pass the end of the file";
        return false;
    }
    for (uint32_t i = 0; i < count; ++i) {
        AcceleratorRecord record;
        record.key = in.I32();
        record.modifiers = in.I32();
        record.command = in.I32();
        // Any non-zero word reads as true, and building writes it back as 1.
        record.editable = in.U32() != 0;
        record.menu = in.I32();
        file.accelerators.push_back(record);
    }
    return true;
}

std::vector<uint8_t> BuildAcceleratorFile(const AcceleratorFile& file) {
    ResourceWriter out;
    out.I32(file.language);
    // This mirrors the reader's Seek, so the count sits at the header size in both.
    out.PadTo(ResourceLayout::kHeaderSize);
    out.U32(static_cast<uint32_t>(file.accelerators.size()));
    for (const AcceleratorRecord& record : file.accelerators) {
        out.I32(record.key);
        out.I32(record.modifiers);
        out.I32(record.command);
        out.U32(record.editable ? 1 : 0);
        out.I32(record.menu);
    }
    return std::move(out.Bytes());
}
