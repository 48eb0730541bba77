// Reader of the picture resource file (".erb"). Every number is an unsigned 32-bit
// big-endian integer.
//
//   offset 0             256 bytes  header of the resource file set (word 0: language)
//   offset 256 + 4 × id  4 bytes    absolute offset of the record of picture id,
//                                   0xFFFFFFFF for an id without a picture
//
// The table holds no count: it ends where the first record begins, and at id kMaxId.
//
// Record of a picture, at its offset:
//
//   0   first word: the number of parts N
//   4   flags (WYNPictureBits flags)
//   8   width in pixels
//   12  height in rows
//   16  N parts of P = rowBytes × height bytes each, part 0 first, rowBytes from
//       CalcLargeurLigne(width, flags); each part is a complete pixel block (rows bottom-up,
//       padding included)
//
// The writer is tools/wynrc (PictureCompiler).
#pragma once

#include "WYNTypes.h"

#include <cstdint>
#include <string>
#include <vector>

struct WYNPictureHeader {
    int32_t firstWord = 0;
    int32_t flags = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t rowBytes = 0;
};

class WYNPictureFile {
public:
    static constexpr uint32_t kHeaderSize = 256;
    static constexpr uint32_t kRecordHeaderSize = 16;
    // The largest picture id: the id table has no slot past this one's.
    static constexpr uint32_t kMaxId = 0xFFFF;
    // Pictures wider or taller than this are taken for damage.
    static constexpr int32_t kMaxSide = 16384;

    // Reads part `part` of picture `id` from the file at the simulated path. Every offset,
    // size and the part count are checked against the file; false on any mismatch or a
    // file that cannot be read, and then header and block are left unspecified.
    static bool ReadPart(const std::string& macPath, uint32_t id, uint32_t part,
                         WYNPictureHeader& header, std::vector<BYTE>& block);
};
