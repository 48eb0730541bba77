// The product payload the install benchmarks share: 4,060 files in four folders, 216 MB
// of text and binary data, the same bytes on every run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace benchpayload {

struct FileKind {
    const char* folder;
    int count;
    size_t size;
    bool text;
};
// 20 + 80 + 16 + 100 MB.
inline const FileKind kKinds[] = {
    {"SmallText", 2000, 10000, true},
    {"LargeText", 40, 2000000, true},
    {"SmallData", 2000, 8000, false},
    {"LargeData", 20, 5000000, false},
};

// Words for text that compresses like text, noise for data that hardly compresses.
inline std::string Content(size_t size, bool text, unsigned seed)
{
    static const char* kWords[] = {"install ", "archive ", "folder ", "product ", "the ", "of ",
                                   "a ", "file\n", "data ", "version "};
    std::string s;
    s.reserve(size);
    while (s.size() < size) {
        seed = seed * 1664525u + 1013904223u;
        if (text)
            s += kWords[(seed >> 24) % 10];
        else
            s += char(seed >> 24);
    }
    s.resize(size);
    return s;
}

struct Written {
    uint64_t bytes = 0;
    size_t files = 0;
};

// Writes every kind's files into folder/<kind.folder>/f<i>.
inline Written WritePayload(const std::filesystem::path& folder)
{
    Written w;
    unsigned seed = 1;
    for (const FileKind& kind : kKinds) {
        const std::filesystem::path dir = folder / kind.folder;
        std::filesystem::create_directories(dir);
        for (int i = 0; i < kind.count; ++i) {
            std::ofstream(dir / ("f" + std::to_string(i)), std::ios::binary) << Content(kind.size, kind.text, ++seed);
            w.bytes += kind.size;
        }
        w.files += size_t(kind.count);
    }
    return w;
}

}  // namespace benchpayload
