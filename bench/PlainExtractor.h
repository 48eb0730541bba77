// The reference the install benchmarks compare with: a plain extractor doing the install's
// work with zlib and POSIX calls alone. It checks the main file's trailer (its word sum, in
// large reads split across its threads), reads every entry of each folder block, inflates
// each zlib stream into a file made the way the install makes it (without a name in its
// folder, linked into place once whole) and checks each stream's end, on a given number of
// threads pulling entries from one shared counter.
#pragma once

#include "ArchiveFormat.h"

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace benchplain {

struct Block {
    std::string partHost;  // the part file holding the block
    uint32_t offset;       // the block in it
    std::string outHost;   // the folder its files go to (made when missing)
};

namespace detail {

constexpr size_t kBuffer = 262144;
constexpr int64_t kSumBlock = 1 << 20;

struct Job {
    int fd;
    int64_t start, end;
    int folderFd;
    std::string name;
};

inline void ReadExactly(int fd, void* out, size_t n, int64_t at)
{
    if (::pread(fd, out, n, off_t(at)) != ssize_t(n))
        throw std::runtime_error("plain extractor: short read of the archive");
}

inline uint32_t WordAt(int fd, int64_t at)
{
    unsigned char word[4];
    ReadExactly(fd, word, 4, at);
    return archive::GetWord(word);
}

// Sums words [from, to) of fd; from is a multiple of kSumBlock.
inline uint32_t SumRange(int fd, int64_t from, int64_t to)
{
    std::unique_ptr<unsigned char[]> buffer(new unsigned char[size_t(kSumBlock)]);
    uint32_t sum = 0;
    for (; from < to; from += kSumBlock) {
        const size_t n = size_t(std::min(kSumBlock, to - from));
        ReadExactly(fd, buffer.get(), n, from);
        for (size_t i = 0; i + 4 <= n; i += 4)
            sum += archive::GetWord(buffer.get() + i);
    }
    return sum;
}

inline void CheckTrailer(const std::string& partHost, unsigned threads)
{
    const int fd = ::open(partHost.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw std::runtime_error("plain extractor: cannot open " + partHost);
    const int64_t length = int64_t(std::filesystem::file_size(partHost));
    const int64_t size = length - 8;
    const int64_t blocks = (size + kSumBlock - 1) / kSumBlock;
    std::vector<uint32_t> sums(threads);
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t)
        pool.emplace_back([&, t] {
            sums[t] = SumRange(fd, std::min(size, blocks * t / threads * kSumBlock),
                               std::min(size, blocks * (t + 1) / threads * kSumBlock));
        });
    for (std::thread& thread : pool)
        thread.join();
    uint32_t sum = 0;
    for (uint32_t s : sums)
        sum += s;
    const bool good = sum == WordAt(fd, length - 8) && WordAt(fd, length - 4) == uint32_t(size);
    ::close(fd);
    if (!good)
        throw std::runtime_error("plain extractor: bad trailer in " + partHost);
}

inline void Inflate(const Job& job, z_stream& z, unsigned char* in, unsigned char* out)
{
    const int file = ::openat(job.folderFd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0644);
    if (file < 0)
        throw std::runtime_error("plain extractor: cannot make a file for " + job.name);
    inflateReset(&z);
    z.avail_in = 0;
    int64_t position = job.start;
    int status = Z_OK;
    while (status == Z_OK) {
        if (z.avail_in == 0) {
            const size_t n = size_t(std::min<int64_t>(int64_t(kBuffer), job.end - position));
            if (n == 0)
                break;
            ReadExactly(job.fd, in, n, position);
            position += int64_t(n);
            z.next_in = in;
            z.avail_in = uInt(n);
        }
        z.next_out = out;
        z.avail_out = uInt(kBuffer);
        status = inflate(&z, Z_NO_FLUSH);
        const size_t produced = kBuffer - z.avail_out;
        if (produced && ::write(file, out, produced) != ssize_t(produced))
            throw std::runtime_error("plain extractor: write failed: " + job.name);
    }
    if (status != Z_STREAM_END || z.avail_in != 0 || position != job.end)
        throw std::runtime_error("plain extractor: damaged stream: " + job.name);
    const std::string self = "/proc/self/fd/" + std::to_string(file);
    if (::linkat(AT_FDCWD, self.c_str(), job.folderFd, job.name.c_str(), AT_SYMLINK_FOLLOW) != 0)
        throw std::runtime_error("plain extractor: cannot name " + job.name);
    ::close(file);
}

}  // namespace detail

// Extracts every block on threads threads (the calling one among them); throws on failure.
inline void Extract(const std::string& mainPartHost, const std::vector<Block>& blocks, unsigned threads)
{
    using namespace detail;
    threads = std::max(1u, threads);
    CheckTrailer(mainPartHost, threads);
    std::map<std::string, int> parts;
    std::vector<int> folders;
    std::vector<Job> jobs;
    for (const Block& block : blocks) {
        int& fd = parts[block.partHost];
        if (fd == 0 && (fd = ::open(block.partHost.c_str(), O_RDONLY | O_CLOEXEC)) < 0)
            throw std::runtime_error("plain extractor: cannot open " + block.partHost);
        std::filesystem::create_directories(block.outHost);
        folders.push_back(::open(block.outHost.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        const uint32_t count = WordAt(fd, block.offset);
        int64_t position = int64_t(block.offset) + 4;
        for (uint32_t e = 0; e < count; ++e) {
            const int64_t header = WordAt(fd, position);
            const uint32_t length = WordAt(fd, header + 8);
            std::string name(length, '\0');
            ReadExactly(fd, &name[0], length, header + 12);
            jobs.push_back({fd, position + 4, header, folders.back(), name});
            position = header + 12 + length;
        }
    }
    std::atomic<size_t> next{0};
    std::atomic<bool> failed{false};
    std::string failure;
    auto work = [&] {
        std::unique_ptr<unsigned char[]> in(new unsigned char[kBuffer]), out(new unsigned char[kBuffer]);
        z_stream z{};
        inflateInit(&z);
        try {
            for (size_t j; !failed && (j = next++) < jobs.size();)
                Inflate(jobs[j], z, in.get(), out.get());
        } catch (const std::exception& e) {
            if (!failed.exchange(true))
                failure = e.what();
        }
        inflateEnd(&z);
    };
    std::vector<std::thread> pool;
    for (unsigned t = 1; t < threads; ++t)
        pool.emplace_back(work);
    work();
    for (std::thread& thread : pool)
        thread.join();
    for (int fd : folders)
        ::close(fd);
    for (auto& part : parts)
        ::close(part.second);
    if (failed)
        throw std::runtime_error(failure);
}

}  // namespace benchplain
