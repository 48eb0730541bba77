// The accelerator file (".era") of a resource set: the 256-byte header of the set (word 0
// the language), then a count and fixed records instead of an id table:
//
//   0x100          4 bytes   N, the number of records
//   0x104 + 20 i   20 bytes  record i: key (virtual-key code), modifiers (0x4 Shift,
//                            0x8 Ctrl, 0x10 Alt), command id, editable (non-zero: true),
//                            menu id; each a 32-bit big-endian integer
#pragma once

#include "ResourceBytes.h"

#include <string>
#include <vector>

struct AcceleratorRecord {
    int32_t key = 0;
    int32_t modifiers = 0;
    int32_t command = 0;
    bool editable = false;
    int32_t menu = 0;
};

struct AcceleratorFile {
    int32_t language = 0;
    std::vector<AcceleratorRecord> accelerators;
};

// Reads a whole accelerator file in memory; false with a message when the header, the
// count or a record does not fit the file.
bool ReadAcceleratorFile(const uint8_t* data, size_t size, AcceleratorFile& file, std::string& error);
std::vector<uint8_t> BuildAcceleratorFile(const AcceleratorFile& file);
