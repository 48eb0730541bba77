/*
 * Serializes an archive file into one growing byte string. The constructor reserves word 0, and
 * each AddFolder call appends one block and answers its offset. SetInstallerBlock fills word 0
 * afterwards. Finish returns a copy with the trailer added, so the writer can still be used after
 * it.
 */
#include "ArchiveWriter.h"

#include "ArchiveFormat.h"

#include <zlib.h>

#include <stdexcept>

namespace wynpack {

std::string ZlibCompress(const std::string& data, int level)
{
    // compressBound is zlib's worst case for this input size; compress2 replaces size with the
    // number of bytes it wrote, and the resize keeps only those.
    uLongf size = compressBound(uLong(data.size()));
    std::string out(size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(&out[0]), &size,
                  reinterpret_cast<const Bytef*>(data.data()), uLong(data.size()), level) != Z_OK)
        throw std::runtime_error("compression failed");
    out.resize(size);
    return out;
}

void PutWordAt(std::string& bytes, size_t at, uint32_t value)
{
    archive::PutWord(reinterpret_cast<unsigned char*>(&bytes[at]), value);
}

static void AppendWord(std::string& bytes, uint32_t value)
{
    bytes.append(4, '\0');
    PutWordAt(bytes, bytes.size() - 4, value);
}

uint32_t WordSum(const std::string& bytes, size_t size)
{
    return archive::AddWords(0, reinterpret_cast<const unsigned char*>(bytes.data()), size);
}

void AppendTrailer(std::string& bytes)
{
    // The checksum covers everything before it, including the build number and the zero word, and
    // the size word repeats that length. Example: a 100-byte body becomes 116 bytes, with 108 in
    // the last word.
    AppendWord(bytes, archive::kBuildNumber);
    AppendWord(bytes, 0);
    const uint32_t size = uint32_t(bytes.size());
    AppendWord(bytes, WordSum(bytes, size));
    AppendWord(bytes, size);
}

ArchiveWriter::ArchiveWriter() { AppendWord(bytes_, 0); }

uint32_t ArchiveWriter::AddFolder(const std::vector<ArchiveEntry>& entries, int level)
{
    // Checked before the block's offset is cast to 32 bits.
    if (bytes_.size() > UINT32_MAX)
        throw std::runtime_error("archive file larger than 4 GB");
    const uint32_t block = uint32_t(bytes_.size());
    AppendWord(bytes_, uint32_t(entries.size()));
    for (const ArchiveEntry& entry : entries) {
        // The entry's first word is filled in once the data are appended: it holds the file offset
        // just past them.
        const size_t headerWord = bytes_.size();
        AppendWord(bytes_, 0);
        bytes_ += entry.raw ? entry.data : ZlibCompress(entry.data, level);
        // The twelve bytes are for the three words that follow, so every offset written stays
        // within 32 bits.
        if (bytes_.size() + 12 + entry.name.size() > UINT32_MAX)
            throw std::runtime_error("archive file larger than 4 GB");
        PutWordAt(bytes_, headerWord, uint32_t(bytes_.size()));
        AppendWord(bytes_, 0);
        AppendWord(bytes_, 0);
        AppendWord(bytes_, uint32_t(entry.name.size()));
        bytes_ += entry.name;
    }
    return block;
}

void ArchiveWriter::SetInstallerBlock(uint32_t offset) { PutWordAt(bytes_, 0, offset); }

std::string ArchiveWriter::Finish() const
{
    std::string out = bytes_;
    AppendTrailer(out);
    return out;
}

}  // namespace wynpack
