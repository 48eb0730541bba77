// The dialog file (".erd") of a resource set: the common id table (ResourceIdTable.h),
// and at each record's offset R:
//
//   R       4 bytes   S: where the control records begin, counted from R + 4 (36 + 2n)
//   R + 4   4 × 4     x, y, width, height (signed)
//   R + 20  4 × 2     minimum width and height (signed; -1 the default)
//   R + 28  4 bytes   dialog flags
//   R + 32  4 bytes   n, the caption's units (no terminator)
//   R + 36  2n bytes  the caption
//   then    4 bytes   c, the number of control records
//   R + 4 + S         c control records (ControlRecord.h)
//
// A dialog file of its own holds its dialog as record 0.
#pragma once

#include "ControlRecord.h"
#include "ResourceIdTable.h"

#include <map>
#include <string>
#include <vector>

struct DialogRecord {
    int32_t x = 0, y = 0, width = 0, height = 0;
    int32_t minWidth = -1, minHeight = -1;
    uint32_t flags = 0;
    std::u16string caption;
    std::vector<ControlRecord> controls;
};

// Reads dialog `id` of a whole dialog file in memory; Damaged with a message when the
// record or one of its controls does not fit the file.
ResourceFind ReadDialogResource(const uint8_t* data, size_t size, uint32_t id, DialogRecord& dialog,
                                std::string& error);
// One dialog record at the cursor (which ends at the file's end).
bool ReadDialogRecord(ResourceReader& in, DialogRecord& dialog, std::string& error);

void WriteDialogRecord(ResourceWriter& out, const DialogRecord& dialog);
std::vector<uint8_t> BuildDialogResourceFile(int32_t language, const std::map<uint32_t, DialogRecord>& dialogs);
