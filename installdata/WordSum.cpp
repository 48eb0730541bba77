#include "WordSum.h"

#include "ArchiveFormat.h"
#include "RunParts.h"

#include <algorithm>
#include <cerrno>
#include <memory>
#include <unistd.h>
#include <vector>

namespace {

// Large enough that each read costs little per byte, small enough to stay in a core's cache
// while it is summed; and a buffer of few pages, as the sum runs beside the program's start,
// when each new page costs a fault that the window buffers' mappings wait on.
constexpr int64_t kBlock = 128 << 10;
// Below this a thread costs more than it saves.
constexpr int64_t kPerThread = 4 << 20;

// Sums [from, to); from is a multiple of kBlock, so every block but the file's last holds
// whole words.
bool SumRange(int fd, int64_t from, int64_t to, uint32_t& sum)
{
    std::unique_ptr<unsigned char[]> buffer(new unsigned char[size_t(kBlock)]);
    uint32_t total = 0;
    while (from < to) {
        const size_t n = size_t(std::min(kBlock, to - from));
        size_t filled = 0;
        while (filled < n) {
            const ssize_t got = ::pread(fd, buffer.get() + filled, n - filled, off_t(from + int64_t(filled)));
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                return false;
            filled += size_t(got);
        }
        total = archive::AddWords(total, buffer.get(), n);
        from += int64_t(n);
    }
    sum = total;
    return true;
}

}  // namespace

bool SumFileWords(int fd, int64_t size, uint32_t& sum, unsigned threads)
{
    if (size < 0)
        return false;
    const int64_t blocks = (size + kBlock - 1) / kBlock;
    const int64_t parts = std::max<int64_t>(1, std::min<int64_t>(int64_t(threads), size / kPerThread));
    std::vector<uint32_t> sums(size_t(parts), 0);
    std::vector<char> read(size_t(parts), 0);  // each written by one thread, read after the joins
    auto range = [&](int64_t p) {
        const int64_t from = std::min(size, blocks * p / parts * kBlock);
        const int64_t to = std::min(size, blocks * (p + 1) / parts * kBlock);
        read[size_t(p)] = SumRange(fd, from, to, sums[size_t(p)]);
    };
    RunParts(size_t(parts), [&](size_t p) { range(int64_t(p)); });
    uint32_t total = sum;
    for (int64_t k = 0; k < parts; ++k) {
        if (!read[size_t(k)])
            return false;
        total += sums[size_t(k)];
    }
    sum = total;
    return true;
}
