// The byte layout of a product archive, shared by its reader (Zipage) and its writer
// (tools/wynpack).
//
// Every integer is an unsigned 32-bit little-endian word; every offset is absolute from the
// start of the file it lies in.
//
//   0           word 0: offset of the folder block holding the installer's own files
//                ("config.ini" among them); only meaningful in the main file
//   ...         folder blocks, at word 0 and at the archive offsets of the configuration
//   length-16   build number (275379 from our writer); not checked
//   length-12   second trailer word; not checked
//   length-8    checksum: sum modulo 2^32 of the words of bytes [0, size), a final partial
//               word left out
//   length-4    size: length - 8, so the sum covers the two first trailer words too
//
// A file whose last seven bytes read "ZAZ.dll" is taken without the trailer test.
//
// Folder block at B:
//   B           N, the number of entries
//   B+4         entry 1: offset H of its header
//   B+8         entry 1: zlib stream (header, deflate data, Adler-32) of the data fork;
//               it ends where its header begins
//   H           unused word
//   H+4         second word (kept while the entry is extracted; not used)
//   H+8         name length L, 1..259
//   H+12        L bytes of name, no terminator
//   H+12+L      entry 2: offset of its header, its zlib stream, and so on
//
// Names are plain file names of one folder: empty, ".", "..", and names holding '/', '\'
// or NUL are refused, so nothing is ever written outside the destination; so is a name
// starting as the simulated Mac's hidden companions do (FileSidecar.h), which would stand
// as the resource fork and Finder information of the item it names, and a name an install
// keeps for its own folders (KeptNames.h), which the next install would take for a killed
// run's leftovers.
//
// Part files: part 0 is "<folder>\<base>.zwyn" (or ".zop"); part k, 1..8, is
// "<folder>\<base><k>.zwyn". A folder's part number in the configuration counts from 1.
#pragma once

#include "FileSidecar.h"
#include "KeptNames.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace archive {

constexpr uint32_t kTrailerSize = 16;
constexpr uint32_t kBuildNumber = 275379;
constexpr uint32_t kMaxNameLength = 259;
constexpr uint32_t kEntryHeaderSize = 12;  // two words and the name length
constexpr int kMaxParts = 9;               // parts 0..8 open at once
constexpr const char kUncheckedTail[] = "ZAZ.dll";
constexpr size_t kUncheckedTailLength = sizeof kUncheckedTail - 1;

inline uint32_t GetWord(const unsigned char* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

inline void PutWord(unsigned char* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<unsigned char>(v >> (8 * i));
}

// Adds the complete little-endian words of a chunk to sum (modulo 2^32). On a
// little-endian host a word in memory is its value, so whole words are added eight at a
// time in independent lanes, which the compiler turns into wide additions.
inline uint32_t AddWords(uint32_t sum, const unsigned char* p, size_t n)
{
    size_t i = 0;
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    uint32_t lanes[8] = {};
    for (; i + sizeof lanes <= n; i += sizeof lanes) {
        uint32_t words[8];
        std::memcpy(words, p + i, sizeof words);
        for (int k = 0; k < 8; ++k)
            lanes[k] += words[k];
    }
    for (uint32_t lane : lanes)
        sum += lane;
#endif
    for (; i + 4 <= n; i += 4)
        sum += GetWord(p + i);
    return sum;
}

// Whether an entry name may become a file of the destination folder.
inline bool IsSafeEntryName(const char* name, size_t length)
{
    if (length == 0 || length > kMaxNameLength)
        return false;
    if ((length == 1 && name[0] == '.') || (length == 2 && name[0] == '.' && name[1] == '.') ||
        macsim::IsSidecarName(std::string_view(name, length)) || kept::IsReservedName(std::string_view(name, length)))
        return false;
    for (size_t i = 0; i < length; ++i)
        if (name[i] == '/' || name[i] == '\\' || name[i] == '\0')
            return false;
    return true;
}

}  // namespace archive
