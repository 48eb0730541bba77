// A resource file mapped whole into memory, read-only and private: nothing the program does
// can write through to the file, and a change made to the file by someone else while it is
// mapped is the file's owner's business, not a way into ours.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class ResourceFileMapping {
public:
    ResourceFileMapping() = default;
    ~ResourceFileMapping() { Close(); }
    ResourceFileMapping(const ResourceFileMapping&) = delete;
    ResourceFileMapping& operator=(const ResourceFileMapping&) = delete;

    // Maps the file at a simulated path; false, leaving nothing mapped, when it cannot be
    // opened or mapped. An empty file maps to no bytes and counts as mapped.
    bool Open(const std::string& macPath);
    void Close();
    void Swap(ResourceFileMapping& other);

    bool IsMapped() const { return mapped_; }
    const uint8_t* Data() const { return data_; }
    size_t Size() const { return size_; }

private:
    int fd_ = -1;
    const uint8_t* data_ = nullptr;
    size_t size_ = 0;
    bool mapped_ = false;
};
