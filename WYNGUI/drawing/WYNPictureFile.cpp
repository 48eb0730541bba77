#include "WYNPictureFile.h"

#include "Posix.h"
#include "WYNPictureBits.h"

#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class ReadOnlyFile {
public:
    explicit ReadOnlyFile(const std::string& macPath) : fd_(macsim::open(macPath.c_str(), O_RDONLY | O_CLOEXEC)) {}
    ~ReadOnlyFile()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

    bool Open() const { return fd_ >= 0; }
    uint64_t Size() const
    {
        struct stat st;
        return ::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode) ? uint64_t(st.st_size) : 0;
    }
    bool ReadAt(uint64_t offset, void* out, size_t n) const
    {
        auto* p = static_cast<BYTE*>(out);
        while (n > 0) {
            ssize_t got = ::pread(fd_, p, n, off_t(offset));
            if (got <= 0)
                return false;
            p += got;
            offset += uint64_t(got);
            n -= size_t(got);
        }
        return true;
    }
    bool ReadWord(uint64_t offset, uint32_t& value) const
    {
        BYTE b[4];
        if (!ReadAt(offset, b, 4))
            return false;
        value = uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
        return true;
    }

private:
    int fd_;
};

// The record offset of a picture, as the other resource files find theirs: the id table
// holds no count, it ends where the first record begins and at kMaxId's slot, so a slot
// past that end is bytes of some record, never an offset. The table is read in blocks
// until its end; it is short for every file the resource compiler writes.
bool FindRecord(const ReadOnlyFile& file, uint64_t size, uint32_t id, uint32_t& record)
{
    constexpr uint32_t kNoRecord = 0xFFFFFFFFu;
    uint64_t end = std::min<uint64_t>(size, WYNPictureFile::kHeaderSize + 4ull * (uint64_t(WYNPictureFile::kMaxId) + 1));
    uint64_t slot = WYNPictureFile::kHeaderSize;
    bool found = false;
    BYTE block[4096];
    while (slot + 4 <= end) {
        const size_t n = size_t(std::min<uint64_t>(sizeof block, (end - slot) / 4 * 4));
        if (!file.ReadAt(slot, block, n))
            return false;
        for (size_t i = 0; i + 4 <= n && slot + 4 <= end; i += 4) {
            const uint32_t offset = uint32_t(block[i]) << 24 | uint32_t(block[i + 1]) << 16 |
                                    uint32_t(block[i + 2]) << 8 | block[i + 3];
            if (slot == WYNPictureFile::kHeaderSize + 4ull * id) {
                record = offset;
                found = offset != kNoRecord;
            }
            slot += 4;
            if (offset != kNoRecord && offset >= slot && offset < end)
                end = offset;
        }
    }
    // Every slot read lies in the table; an offset into the table names no record.
    return found && record >= std::min(slot, end) && record < size;
}

}  // namespace

bool WYNPictureFile::ReadPart(const std::string& macPath, uint32_t id, uint32_t part,
                              WYNPictureHeader& header, std::vector<BYTE>& block)
{
    if (macPath.empty())
        return false;
    ReadOnlyFile file(macPath);
    if (!file.Open())
        return false;
    const uint64_t size = file.Size();

    uint32_t record = 0;
    if (!FindRecord(file, size, id, record) || uint64_t(record) + kRecordHeaderSize > size)
        return false;

    uint32_t words[4];
    for (int i = 0; i < 4; ++i)
        if (!file.ReadWord(uint64_t(record) + 4u * i, words[i]))
            return false;
    header.firstWord = int32_t(words[0]);
    header.flags = int32_t(words[1]);
    header.width = int32_t(words[2]);
    header.height = int32_t(words[3]);
    if (header.width <= 0 || header.height <= 0 || header.width > kMaxSide || header.height > kMaxSide)
        return false;
    if (header.flags & ~(WYNPictureBits::kTransparency | WYNPictureBits::kRelative | WYNPictureBits::kOneByte))
        return false;
    // The first word counts the parts; a record that says none still holds part 0.
    const uint32_t parts = header.firstWord > 0 ? uint32_t(header.firstWord) : 1;
    if (part >= parts)
        return false;

    header.rowBytes = CalcLargeurLigne(header.width, header.flags);
    const uint64_t partSize = uint64_t(header.rowBytes) * uint64_t(header.height);
    const uint64_t start = uint64_t(record) + kRecordHeaderSize + uint64_t(part) * partSize;
    if (start + partSize > size)
        return false;
    block.resize(size_t(partSize));
    return file.ReadAt(start, block.data(), block.size());
}
