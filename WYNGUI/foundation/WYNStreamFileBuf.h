// The file buffer at the bottom of a file stream: a File Manager fork opened through
// WYNCreateFile, read and written through a cache of ten 8 KiB blocks, so that small
// typed values cost no system call. A block reaches the file only when it is evicted or
// at Flush/CloseFile; both report a write-back that failed.
#pragma once

#include "Files.h"
#include "WYNStreamBuf.h"
#include "WYNTypes.h"

#include <memory>

class WYNStreamFileBuf : public WYNStreamBuf {
public:
    static constexpr int kCacheBlocks = 10;
    static constexpr int64_t kBlockSize = 8192;
    static constexpr size_t kMaxPath = 260;

    // Opens path (Windows form, shorter than kMaxPath units) as the stream type says. bigEndian is the stream's flag:
    // a type-10 file sets it from its first byte (or writes 0x01 into an empty file).
    WYNStreamFileBuf(EStreamType type, LPCWSTR path, bool* bigEndian);
    ~WYNStreamFileBuf() override;

    WYNStreamFileBuf(const WYNStreamFileBuf&) = delete;
    WYNStreamFileBuf& operator=(const WYNStreamFileBuf&) = delete;

    bool IsOK() const override { return m_refNum != 0 && m_refNum != -1; }
    int64_t Tell() const override;
    void Seek(int64_t offset, ESeekOrigin origin) override;
    bool EndOfStream() const override { return EndOfFile(); }
    int64_t GetLength() const override { return GetFileSize(); }
    WYNStreamBuf* GetPhysicalStreamBuf() override { return this; }
    WYNStreamBuf* ReleasePhysicalStreamBuf() override { return this; }
    bool Close() override { return !IsOK() || CloseFile(); }

    bool EndOfFile() const;
    // Writes every dirty block back; false at the first that could not be written.
    bool Flush();
    // Writes every dirty block back and closes the file, even when a write-back failed;
    // false when anything could not be written or the close failed.
    bool CloseFile();
    // Deletes the file by its path; the buffer must be closed first.
    bool DeleteFile();
    // Truncates the file to 0 bytes and empties the cache; the position is kept.
    bool EmptyFile();
    int32_t GetFileHandle() const { return m_refNum; }
    // Copies at most capacity units of the path; no terminator when the path fills it.
    void GetFileName(WCHAR* buffer, size_t capacity) const;
    bool FileExists() const;
    // The file's end, or further when the cache holds bytes past it.
    int64_t GetFileSize() const;
    // Times in seconds since 1970; 0 when the path does not resolve.
    int64_t GetFileCreationTime() const;
    int64_t GetFileLastAccessTime() const;
    int64_t GetFileLastWriteTime() const;

protected:
    size_t DoRead(void* buffer, size_t n) override;
    size_t DoWrite(const void* data, size_t n) override;

private:
    // The data of a block is only meaningful up to filled; Load zeroes the rest. It is
    // allocated when the block is first used, so a small file costs one block.
    struct CacheBlock {
        std::unique_ptr<uint8_t[]> data;
        int64_t start = 0;   // a multiple of kBlockSize
        int64_t filled = 0;  // valid bytes from start
        bool used = false;
        bool dirty = false;
        int32_t age = 0;     // 1 for the block touched last, 0 for one never used

        void Forget() { start = filled = 0, used = dirty = false, age = 0; }
    };

    bool Open(LPCWSTR path);
    void DecideAppendHeader(bool* bigEndian);
    bool CanRead() const;
    bool CanWrite() const;
    void Touch(int i);
    int ChooseBlock();
    bool Load(int i, int64_t start);
    bool FillTail(CacheBlock& block, bool& reachedEnd);
    bool WriteBack(CacheBlock& block);
    int64_t CatalogDate(FSCatalogInfoBitmap which) const;

    std::unique_ptr<CacheBlock[]> m_cache;
    WCHAR m_path[kMaxPath] = {};
    int32_t m_refNum = -1;
    int64_t m_position = 0;
    bool m_endOfFile = false;
};
