// The product payload the install benchmarks share: 4,060 files in four folders, 216 MB
// of text and binary data, the same bytes on every run.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace benchpayload {

struct FileKind {
    std::string folder;
    int count;
    size_t size;
    bool text;
    std::string prefix;  // of its file names, so that kinds can share a folder
};
// 20 + 80 + 16 + 100 MB.
inline const FileKind kKinds[] = {
    {"SmallText", 2000, 10000, true, ""},
    {"LargeText", 40, 2000000, true, ""},
    {"SmallData", 2000, 8000, false, ""},
    {"LargeData", 20, 5000000, false, ""},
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

// A payload of another size and shape: the counts of the kinds above scaled to about files
// files, their sizes to about megabytes MB in all; with oneFolder every file lies in one
// folder.
inline std::vector<FileKind> ShapedKinds(double megabytes, size_t files, bool oneFolder)
{
    std::vector<FileKind> kinds;
    double bytes = 0;
    size_t defaultFiles = 0;
    for (const FileKind& kind : kKinds)
        defaultFiles += size_t(kind.count);
    for (const FileKind& kind : kKinds) {
        FileKind shaped = kind;
        shaped.count = std::max(1, int(double(kind.count) * double(files) / double(defaultFiles) + 0.5));
        bytes += double(shaped.count) * double(kind.size);
        if (oneFolder) {
            shaped.folder = "All";
            shaped.prefix = kind.folder;
        }
        kinds.push_back(shaped);
    }
    for (FileKind& kind : kinds)
        kind.size = std::max<size_t>(1, size_t(double(kind.size) * megabytes * 1e6 / bytes));
    return kinds;
}

inline std::string FileName(const FileKind& kind, int i) { return kind.prefix + "f" + std::to_string(i); }

struct Written {
    uint64_t bytes = 0;
    size_t files = 0;
};

// Writes every kind's files into folder/<kind.folder>/<FileName>.
inline Written WritePayload(const std::filesystem::path& folder,
                            const std::vector<FileKind>& kinds = {std::begin(kKinds), std::end(kKinds)})
{
    Written w;
    unsigned seed = 1;
    for (const FileKind& kind : kinds) {
        const std::filesystem::path dir = folder / kind.folder;
        std::filesystem::create_directories(dir);
        for (int i = 0; i < kind.count; ++i) {
            std::ofstream(dir / FileName(kind, i), std::ios::binary) << Content(kind.size, kind.text, ++seed);
            w.bytes += kind.size;
        }
        w.files += size_t(kind.count);
    }
    return w;
}

}  // namespace benchpayload
