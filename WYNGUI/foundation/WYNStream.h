// WYNStream: the framework's binary reader and writer, over a chain of stream buffers (a
// file or memory buffer at the bottom, optionally compression and encryption layers on
// top; see WYNStreamBuf.h).
//
// Stream file format
// - A file of a header type (2, 3, 6, 8, 10) begins with one header byte: 0x01 (or 0x00)
//   plain big-endian content follows, 0xFF plain little-endian; 0x03/0xFD (0xAB) a
//   compression layer follows, 0x02/0xFE (0xAA) an encryption layer follows (big/little).
//   Each layer's own content starts again with a header byte; the innermost content
//   begins with the plain byte, so the first value always lies at offset 1.
// - Typed values: a 16-bit tag, then the parts; the tag and every multi-byte part in the
//   stream's byte order.
//     tag 0 byte (3 bytes in all)          tag 5 point x, y: int32 (10)
//     tag 1 int16 (4)                      tag 6 size cx, cy: int32 (10)
//     tag 2 int32 (6)                      tag 7 rect l, t, r, b: int32 (18)
//     tag 3 float, IEEE single (6)         tag 8 colour: red, green, blue bytes (5)
//     tag 4 double, IEEE double (10)
//     tag 9 UTF-16 string: int32 n units with the terminator, n units (6 + 2n)
//     tag 9 8-bit string:  int32 n bytes with the NUL, n bytes (6 + n)
//   The two string forms share their tag: the reader must know which one was written.
// - Chunk: uint16 id, int32 length (6 + body, from the first byte of the id), body. The
//   ids 0 to 9 are the typed-value tags, whose length follows from the tag.
#pragma once

#include "CLR.h"
#include "WYNRect.h"
#include "WYNStreamBuf.h"
#include "WYNString.h"
#include "WYNTypes.h"

#include <cstddef>
#include <cstdint>
#include <string>

class WYNStreamFileBuf;
class WYNStreamMemoryBuf;

class WYNStream {
public:
    // Typed-value tags.
    enum : int16_t {
        kTagByte = 0, kTagShort, kTagInt, kTagFloat, kTagDouble,
        kTagPoint, kTagSize, kTagRect, kTagColor, kTagString,
    };
    // Header bytes of plain content.
    static constexpr BYTE kHeaderBigEndian = 0x01;
    static constexpr BYTE kHeaderLittleEndian = 0xFF;

    // No buffer yet, type 1, big-endian; for a later Init.
    WYNStream();
    // Memory stream. Type 0 reads length bytes at memory (not copied, not owned: the
    // memory must outlive the stream); type 1 writes into an own block. Byte order 1
    // selects big-endian, anything else little-endian.
    WYNStream(EStreamType type, const void* memory, int64_t length, BYTE byteOrder);
    // File stream on a Windows-form path. Byte order 1 selects big-endian; for the write
    // types 3 and 5 so does 0; a header byte read from the file overrides it (types 2, 6
    // and 10).
    WYNStream(EStreamType type, LPCWSTR path, BYTE byteOrder);
    // Wraps an existing chain, which the stream then owns (see View for borrowing one).
    WYNStream(WYNStreamBuf* buffer, bool bigEndian);
    virtual ~WYNStream();

    WYNStream(const WYNStream&) = delete;
    // Copies type and byte order, and the bytes of a memory stream into a buffer of its own.
    WYNStream& operator=(const WYNStream& other);

    void Init(EStreamType type, const void* memory, int64_t length, BYTE byteOrder);
    // Reopens the stream on a file; answers whether a header byte was written.
    bool Init(EStreamType type, LPCWSTR path, BYTE byteOrder);

    // A stream over a chain borrowed from its owner for a short while (the layers read and
    // write through such views); it never closes or deletes the chain.
    class View;

    // Raw access.
    size_t Read(void* buffer, size_t n);
    size_t Write(const void* data, size_t n);
    // One multi-byte value: its bytes in the stream's order in the stream, in the host's
    // order in memory. WriteSwap never changes the caller's data.
    size_t ReadSwap(void* buffer, size_t n);
    size_t WriteSwap(const void* data, size_t n);
    // count elements of elementSize bytes, each converted as by ReadSwap/WriteSwap; the
    // answer is in bytes. ReadArray refuses a count that needs more bytes than remain.
    size_t ReadArray(void* buffer, size_t count, size_t elementSize);
    size_t WriteArray(const void* data, size_t count, size_t elementSize);
    int64_t Tell() const;
    void Seek(int64_t offset, ESeekOrigin origin);
    bool EndOfFile() const;
    // The bytes between the position and the end; -1 when the length is unknown.
    int64_t BytesLeft() const;
    // Closes the head buffer, which closes the chain below it; false when something
    // could not be written (a write-back that failed, a layer that could not be written out).
    bool Close();

    // Typed values; true only when the tag matched and every part was transferred. A read
    // whose tag does not match consumes the tag and nothing else.
    bool ReadByte(BYTE& v);
    bool WriteByte(BYTE v);
    bool ReadShort(int16_t& v);
    bool WriteShort(int16_t v);
    bool ReadInt(int32_t& v);
    bool WriteInt(int32_t v);
    bool ReadFloat(float& v);
    bool WriteFloat(float v);
    bool ReadDouble(double& v);
    bool WriteDouble(double v);
    bool ReadPoint(WYNPoint& v);
    bool WritePoint(const WYNPoint& v);
    bool ReadSize(WYNSize& v);
    bool WriteSize(const WYNSize& v);
    bool ReadRect(WYNRect& v);
    bool WriteRect(const WYNRect& v);
    // Red, green and blue; the fourth byte is neither stored nor changed by reading.
    bool ReadColor(CLR& v);
    bool WriteColor(const CLR& v);

    // Strings. A read stands just past the stored string afterwards, however much of it
    // the caller's buffer took; a stored count that is negative or larger than what the
    // stream still holds fails before anything is allocated.
    bool WriteString(LPCWSTR text);
    bool ReadString(std::u16string& text);
    bool ReadString(WYNString* text);
    // Copies at most capacity units, always terminated.
    bool ReadString(WCHAR* buffer, size_t capacity);
    bool WriteSBCSString(const char* text);
    // Copies at most capacity bytes, always terminated.
    bool ReadSBCSString(char* buffer, size_t capacity);
    // Untagged text: units up to and including a zero unit, at most 260.
    bool ReadWCHARString(WCHAR* buffer, size_t capacity);
    // A fixed block of n units (n at most 260) holding a terminated text.
    bool ReadWCHARBlok(WCHAR* buffer, size_t n);
    bool WriteWCHARBlok(LPCWSTR text, size_t n);

    // The next 16-bit value (a tag or chunk id) without consuming it; 0xFFFF when fewer
    // than two bytes remain.
    uint16_t GetNextChunkID();

    // Files (they act on the file buffer at the bottom of the chain and do nothing, or
    // answer 0 or false, for memory streams).
    // Writes back what the cache holds and closes the file; false when anything could
    // not be written.
    bool CloseFile();
    // Removes the file by its path; the stream must be closed first.
    bool DeleteFile();
    // Truncates the file to 0 bytes; the position is kept.
    bool EmptyFile();
    int32_t GetFileHandle();
    void GetFileName(WCHAR* buffer, size_t capacity);
    bool FileExists();
    int64_t GetFileSize();
    int64_t GetFileCreationTime();
    int64_t GetFileLastAccessTime();
    int64_t GetFileLastWriteTime();

    // Memory streams (they act on the memory buffer at the bottom of the chain).
    const uint8_t* GetReadMemoryPtr();
    uint8_t** GetWriteMemoryHandlePtr();
    bool DuplicateMemoryData(void** copy);
    void GrowBy(int64_t step);
    void DeleteMemoryWriteBlock();
    // Cuts the chain down to its memory buffer and reads back what was written from its
    // start; answers the byte count (0 without a memory buffer).
    int64_t MakeMemoryRead();
    // Cuts the chain down to its memory buffer and makes it an empty write buffer.
    bool MakeMemoryWrite();
    bool EndOfMemoryStream();
    // Copies the rest of source; the bytes copied, 0 when a piece could not be written.
    int64_t WriteDataFromStream(WYNStream& source);

    // Compression layer around the rest of the stream, or around a section of it. The
    // decompresser inflates at most maxContent bytes; more fails the layer.
    bool AddZCompresser(bool writeHeaders, int level);
    bool RemoveZCompresser();
    bool AddZDecompresser(int64_t maxContent);
    bool RemoveZDecompresser();

    // Progress display (see WYNStreamProgress): answers the maximum, -1 when turned off.
    double SeQIXProgressMonitor(bool on, double maximum);
    void UpdateProgressMonitor(int64_t position);

    EStreamType GetType() const { return m_type; }
    bool IsBigEndian() const { return m_bigEndian; }
    WYNStreamBuf* GetBuffer() const { return m_buffer; }
    // Hands the chain to the caller, leaving the stream without one.
    WYNStreamBuf* ReleaseBuffer();

protected:
    // Makes buffer the new head of the chain (a layer that owns the old head).
    void PushLayer(WYNStreamBuf* layer) { m_buffer = layer; }
    void DeleteChain();

private:
    WYNStreamMemoryBuf* MemoryBuf();
    WYNStreamFileBuf* FileBuf();
    void Adapt();
    bool NeedsSwap() const;
    bool ReadTag(int16_t tag);
    bool WriteTag(int16_t tag);
    bool ReadInts(int16_t tag, int32_t* v, int count);
    bool WriteInts(int16_t tag, const int32_t* v, int count);
    bool ReadCount(int32_t& n, int64_t unitSize);
    int64_t PhysicalLength();

    WYNStreamBuf* m_buffer = nullptr;
    EStreamType m_type = eStreamMemoryWrite;
    bool m_bigEndian = true;
    bool m_progressOn = false;
    int64_t m_progressMaximum = -1;
};

// Whether a file can be opened for reading at path.
bool TestFileExists(LPCWSTR path);
// The same for the path cut at its last line feed, when it holds one.
bool TestStrippedFileExists(LPCWSTR path);
// Byte-swaps the first n units in place, stopping at the first zero unit.
void SwapWCHAR(WCHAR* units, size_t n);
// Separators of a path turned to the Mac form (slashes) or to the Windows form
// (backslashes), in place.
void FormatFileName(WCHAR* path);
void FormatFileName(char* path);
void UnformatFileName(WCHAR* path);
void UnformatFileName(char* path);

class WYNStream::View : public WYNStream {
public:
    View(WYNStreamBuf* buffer, bool bigEndian) : WYNStream(buffer, bigEndian) {}
    ~View() override { ReleaseBuffer(); }
};
