// Builds archive files in memory, in the layout of ArchiveFormat.h: word 0, folder blocks
// of zlib streams with their entry headers, and the 16-byte trailer. The output depends
// only on the input: the same entries give the same bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace wynpack {

// A file of a folder block: its name and its data fork, or (for a damaged fixture) the
// bytes stored in place of the zlib stream.
struct ArchiveEntry {
    std::string name;
    std::string data;
    bool raw = false;  // data go into the block as they are, uncompressed
};

// The zlib-format stream (header, deflate data, Adler-32) of data.
std::string ZlibCompress(const std::string& data, int level);

class ArchiveWriter {
public:
    // Starts a file: word 0 reserved (0 until SetInstallerBlock).
    ArchiveWriter();

    // Appends a folder block and answers its offset. Names are written as given: the
    // writer of products checks them (ProductWriter), tests may want hostile ones.
    uint32_t AddFolder(const std::vector<ArchiveEntry>& entries, int level = 6);
    // Word 0: the block of the installer's own files.
    void SetInstallerBlock(uint32_t offset);
    // The bytes so far (no trailer yet); tests damage them here.
    std::string& Bytes() { return bytes_; }
    size_t Size() const { return bytes_.size(); }

    // The whole file: the bytes with the trailer appended.
    std::string Finish() const;

private:
    std::string bytes_;
};

// Appends the trailer (build number, 0, checksum, size) that makes bytes pass the reader's
// test.
void AppendTrailer(std::string& bytes);
// The sum of the little-endian words of bytes [0, size).
uint32_t WordSum(const std::string& bytes, size_t size);
void PutWordAt(std::string& bytes, size_t at, uint32_t value);

}  // namespace wynpack
