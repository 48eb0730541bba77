/*
 * Maps a file into memory read-only and private, and keeps its descriptor open until Close, which
 * the destructor also calls. Open closes any earlier mapping first, so a failed Open leaves the
 * object empty. Swap exchanges all four fields, so a caller can map a new file into a temporary
 * and exchange it in one step.
 */
#include "ResourceFileMapping.h"

#include "Posix.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>
#include <utility>

bool ResourceFileMapping::Open(const std::string& macPath)
{
    Close();
    int fd = macsim::open(macPath.c_str(), O_RDONLY);
    if (fd < 0)
        return false;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    size_t size = static_cast<size_t>(st.st_size);
    void* data = nullptr;
    // mmap refuses a zero length, so an empty file keeps data_ null and still counts as mapped.
    if (size > 0) {
        data = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
        if (data == MAP_FAILED) {
            ::close(fd);
            return false;
        }
    }
    fd_ = fd;
    data_ = static_cast<const uint8_t*>(data);
    size_ = size;
    mapped_ = true;
    return true;
}

void ResourceFileMapping::Close()
{
    // data_ is null for an empty file, so only a real mapping is unmapped.
    if (data_)
        munmap(const_cast<uint8_t*>(data_), size_);
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    data_ = nullptr;
    size_ = 0;
    mapped_ = false;
}

void ResourceFileMapping::Swap(ResourceFileMapping& other)
{
    std::swap(fd_, other.fd_);
    std::swap(data_, other.data_);
    std::swap(size_, other.size_);
    std::swap(mapped_, other.mapped_);
}
