/*
 * A byte stream over a chain of WYNStreamBuf layers. m_buffer is the top layer, and
 * GetPhysicalStreamBuf reaches the bottom file or memory buffer, which read adapters or zlib
 * adapters may sit on. Typed values go out as a 2-byte tag followed by the value. Multi-byte
 * values are byte-reversed whenever the stream's order (m_bigEndian) differs from the host's.
 * Header file streams carry one leading byte naming that order: Init writes it and Adapt reads it.
 * The stream owns m_buffer until ReleaseBuffer hands it out, and progress monitoring goes through
 * the process-wide WYNStreamProgress hook.
 */
#include "WYNStream.h"

#include "WYNPath.h"
#include "WYNStreamFileBuf.h"
#include "WYNStreamMemoryBuf.h"
#include "WYNStreamProgress.h"
#include "WYNStreamReadAdapter.h"
#include "WYNStreamZAdapter.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

bool HostIsBigEndian()
{
    // On a big-endian host the high byte 0x01 is stored first, so the first byte in memory tells
    // the order.
    const uint16_t probe = 0x0102;
    uint8_t first;
    std::memcpy(&first, &probe, 1);
    return first == 0x01;
}

void ReverseBytes(uint8_t* p, size_t n)
{
    std::reverse(p, p + n);
}

// Each element is reversed in place while the elements keep their order. For example, count 2 with
// size 4 reverses bytes 0–3 and then bytes 4–7.
void ReverseElements(uint8_t* p, size_t count, size_t elementSize)
{
    for (size_t i = 0; i < count; ++i)
        ReverseBytes(p + i * elementSize, elementSize);
}

// The longest untagged text, in units with its terminator.
constexpr size_t kMaxUntaggedUnits = 260;

}  // namespace

WYNStream::WYNStream() = default;

WYNStream::WYNStream(EStreamType type, const void* memory, int64_t length, BYTE byteOrder)
{
    Init(type, memory, length, byteOrder);
}

// Init's result is discarded here; for a header-writing type, the header byte is already written
// by the time this returns.
WYNStream::WYNStream(EStreamType type, LPCWSTR path, BYTE byteOrder)
{
    Init(type, path, byteOrder);
}

// Takes ownership of buffer. With a null buffer, the type is memory-write and every read or write
// returns 0.
WYNStream::WYNStream(WYNStreamBuf* buffer, bool bigEndian)
    : m_buffer(buffer), m_type(buffer ? buffer->GetType() : eStreamMemoryWrite),
      m_bigEndian(bigEndian)
{
}

WYNStream::~WYNStream()
{
    // Monitoring is ended before the buffer is closed and deleted.
    if (m_progressOn)
        SeQIXProgressMonitor(false, 0);
    if (m_buffer)
        m_buffer->Close();
    DeleteChain();
}

void WYNStream::DeleteChain()
{
    delete m_buffer;
    // Cleared so that the destructor or a later Init does not delete the same layer twice.
    m_buffer = nullptr;
}

WYNStreamBuf* WYNStream::ReleaseBuffer()
{
    // The caller takes ownership; the stream is left with no buffer, so reads and writes return 0.
    WYNStreamBuf* buffer = m_buffer;
    m_buffer = nullptr;
    return buffer;
}

WYNStream& WYNStream::operator=(const WYNStream& other)
{
    if (this == &other)
        return *this;
    DeleteChain();
    m_type = other.m_type;
    m_bigEndian = other.m_bigEndian;
    // Only a memory-backed source is copied, and only its physical buffer. Layers above it are not
    // copied, and a file source leaves this stream with no buffer.
    WYNStreamBuf* physical = other.m_buffer ? other.m_buffer->GetPhysicalStreamBuf() : nullptr;
    if (auto* memory = dynamic_cast<WYNStreamMemoryBuf*>(physical))
        m_buffer = new WYNStreamMemoryBuf(*memory);
    return *this;
}

void WYNStream::Init(EStreamType type, const void* memory, int64_t length, BYTE byteOrder)
{
    DeleteChain();
    // Any type other than memory-read becomes memory-write.
    m_type = type == eStreamMemoryRead ? eStreamMemoryRead : eStreamMemoryWrite;
    // byteOrder 1 means big-endian; any other value means little-endian.
    m_bigEndian = byteOrder == 1;
    m_buffer = new WYNStreamMemoryBuf(m_type, memory, length);
}

bool WYNStream::Init(EStreamType type, LPCWSTR path, BYTE byteOrder)
{
    DeleteChain();
    m_type = type;
    m_bigEndian = byteOrder == 1;
    if (type == eStreamFileWriteHeader || type == eStreamFileWrite)
        m_bigEndian = byteOrder == 0 || byteOrder == 1;
    auto* file = new WYNStreamFileBuf(type, path, &m_bigEndian);
    m_buffer = file;
    // Type 8 creates its file empty: there is no header to read, only one to write.
    if (type == eStreamFileReadHeader || type == eStreamFileReadPlain)
        Adapt();
    // Returns false for every type other than the two header-writing ones, and for those when the
    // file did not open.
    if ((type != eStreamFileWriteHeader && type != eStreamFileReadWriteHeader) || !file->IsOK())
        return false;
    const BYTE header = m_bigEndian ? kHeaderBigEndian : kHeaderLittleEndian;
    return Write(&header, 1) == 1;
}

// Decodes the header byte: when it is valid the stream reads the innermost layer
// directly; otherwise the adapter stays on top and reads the file from its first byte.
void WYNStream::Adapt()
{
    // m_buffer points at the adapter before the check, so that on a bad header the adapter, which
    // wraps the old buffer, remains owned by the stream.
    auto* adapter = new WYNStreamReadAdapter(m_buffer, &m_bigEndian);
    m_buffer = adapter;
    if (adapter->IsOK()) {
        m_buffer = adapter->ReleaseStreamBuf();
        delete adapter;
    }
}

// --- raw access -----------------------------------------------------------------------

size_t WYNStream::Read(void* buffer, size_t n)
{
    // A missing buffer or a zero count returns 0 without calling the layer.
    return m_buffer && n ? m_buffer->Read(buffer, n) : 0;
}

size_t WYNStream::Write(const void* data, size_t n)
{
    return m_buffer && n ? m_buffer->Write(data, n) : 0;
}

bool WYNStream::NeedsSwap() const
{
    return m_bigEndian != HostIsBigEndian();
}

size_t WYNStream::ReadSwap(void* buffer, size_t n)
{
    size_t got = Read(buffer, n);
    // Bytes are reversed only when all n arrived; a short read leaves them in stream order.
    if (got == n && NeedsSwap())
        ReverseBytes(static_cast<uint8_t*>(buffer), n);
    return got;
}

size_t WYNStream::WriteSwap(const void* data, size_t n)
{
    if (!NeedsSwap())
        return Write(data, n);
    uint8_t copy[16];
    // Values up to 16 bytes are reversed in a stack copy. Larger ones go to WriteArray as a single
    // n-byte element, which is reversed in its heap copy.
    if (n > sizeof copy)
        return WriteArray(data, 1, n);
    std::memcpy(copy, data, n);
    ReverseBytes(copy, n);
    return Write(copy, n);
}

size_t WYNStream::ReadArray(void* buffer, size_t count, size_t elementSize)
{
    // Rejects a zero element size, and any count whose byte total would overflow size_t.
    if (elementSize == 0 || count > SIZE_MAX / elementSize)
        return 0;
    size_t bytes = count * elementSize;
    int64_t left = BytesLeft();
    // An unknown length (-1) skips this check. With a known length that is too short, nothing is
    // read and 0 is returned.
    if (left >= 0 && uint64_t(left) < bytes)
        return 0;
    size_t got = Read(buffer, bytes);
    // Only whole elements are reversed. For example, got 10 with elementSize 4 reverses two
    // elements and leaves the last 2 bytes as read.
    if (NeedsSwap() && elementSize > 1)
        ReverseElements(static_cast<uint8_t*>(buffer), got / elementSize, elementSize);
    return got;
}

size_t WYNStream::WriteArray(const void* data, size_t count, size_t elementSize)
{
    if (elementSize == 0 || count > SIZE_MAX / elementSize)
        return 0;
    if (!NeedsSwap() || elementSize == 1)
        return Write(data, count * elementSize);
    // The caller's array is never touched: elements are reversed in a copy, a piece at a
    // time.
    const size_t perPiece = std::max<size_t>(1, 16384 / elementSize);
    std::vector<uint8_t> piece(perPiece * elementSize);
    const uint8_t* src = static_cast<const uint8_t*>(data);
    size_t written = 0;
    for (size_t done = 0; done < count;) {
        size_t k = std::min(perPiece, count - done);
        std::memcpy(piece.data(), src + done * elementSize, k * elementSize);
        ReverseElements(piece.data(), k, elementSize);
        size_t w = Write(piece.data(), k * elementSize);
        written += w;
        // A short write ends the loop. The total counts the bytes actually written, including a
        // partial piece.
        if (w != k * elementSize)
            break;
        done += k;
    }
    return written;
}

int64_t WYNStream::Tell() const
{
    return m_buffer ? m_buffer->Tell() : 0;
}

void WYNStream::Seek(int64_t offset, ESeekOrigin origin)
{
    if (m_buffer)
        m_buffer->Seek(offset, origin);
}

bool WYNStream::EndOfFile() const
{
    return !m_buffer || m_buffer->EndOfStream();
}

int64_t WYNStream::BytesLeft() const
{
    if (!m_buffer)
        return 0;
    int64_t length = m_buffer->GetLength();
    // A negative layer length means unknown, reported as -1. Otherwise the remainder never drops
    // below 0, even when the position lies past the end.
    if (length < 0)
        return -1;
    return std::max<int64_t>(0, length - m_buffer->Tell());
}

bool WYNStream::Close()
{
    return !m_buffer || m_buffer->Close();
}

// --- typed values ---------------------------------------------------------------------

bool WYNStream::ReadTag(int16_t tag)
{
    int16_t stored;
    // The stored tag is swapped to host order before the comparison, so tags match as numbers
    // whatever the stream's order.
    return ReadSwap(&stored, 2) == 2 && stored == tag;
}

bool WYNStream::WriteTag(int16_t tag)
{
    return WriteSwap(&tag, 2) == 2;
}

bool WYNStream::ReadByte(BYTE& v)
{
    return ReadTag(kTagByte) && Read(&v, 1) == 1;
}

bool WYNStream::WriteByte(BYTE v)
{
    // One raw byte; no swap is needed.
    return WriteTag(kTagByte) && Write(&v, 1) == 1;
}

bool WYNStream::ReadShort(int16_t& v)
{
    return ReadTag(kTagShort) && ReadSwap(&v, 2) == 2;
}

bool WYNStream::WriteShort(int16_t v)
{
    return WriteTag(kTagShort) && WriteSwap(&v, 2) == 2;
}

bool WYNStream::ReadInt(int32_t& v)
{
    return ReadTag(kTagInt) && ReadSwap(&v, 4) == 4;
}

bool WYNStream::WriteInt(int32_t v)
{
    return WriteTag(kTagInt) && WriteSwap(&v, 4) == 4;
}

bool WYNStream::ReadFloat(float& v)
{
    return ReadTag(kTagFloat) && ReadSwap(&v, 4) == 4;
}

bool WYNStream::WriteFloat(float v)
{
    return WriteTag(kTagFloat) && WriteSwap(&v, 4) == 4;
}

bool WYNStream::ReadDouble(double& v)
{
    return ReadTag(kTagDouble) && ReadSwap(&v, 8) == 8;
}

bool WYNStream::WriteDouble(double v)
{
    return WriteTag(kTagDouble) && WriteSwap(&v, 8) == 8;
}

bool WYNStream::ReadInts(int16_t tag, int32_t* v, int count)
{
    if (!ReadTag(tag))
        return false;
    for (int i = 0; i < count; ++i) {
        // A single tag covers all count values. Values read before a failure stay in v.
        if (ReadSwap(&v[i], 4) != 4)
            return false;
    }
    return true;
}

bool WYNStream::WriteInts(int16_t tag, const int32_t* v, int count)
{
    if (!WriteTag(tag))
        return false;
    for (int i = 0; i < count; ++i) {
        if (WriteSwap(&v[i], 4) != 4)
            return false;
    }
    return true;
}

bool WYNStream::ReadPoint(WYNPoint& v)
{
    int32_t parts[2];
    bool ok = ReadInts(kTagPoint, parts, 2);
    // v is assigned only when both coordinates were read; on failure it keeps its old value, as it
    // does in ReadSize and ReadRect.
    if (ok)
        v = WYNPoint(parts[0], parts[1]);
    return ok;
}

bool WYNStream::WritePoint(const WYNPoint& v)
{
    const int32_t parts[2] = {v.x, v.y};
    return WriteInts(kTagPoint, parts, 2);
}

bool WYNStream::ReadSize(WYNSize& v)
{
    int32_t parts[2];
    bool ok = ReadInts(kTagSize, parts, 2);
    if (ok)
        v = WYNSize(parts[0], parts[1]);
    return ok;
}

bool WYNStream::WriteSize(const WYNSize& v)
{
    const int32_t parts[2] = {v.cx, v.cy};
    return WriteInts(kTagSize, parts, 2);
}

bool WYNStream::ReadRect(WYNRect& v)
{
    int32_t parts[4];
    bool ok = ReadInts(kTagRect, parts, 4);
    if (ok)
        v = WYNRect(parts[0], parts[1], parts[2], parts[3]);
    return ok;
}

bool WYNStream::WriteRect(const WYNRect& v)
{
    const int32_t parts[4] = {v.left, v.top, v.right, v.bottom};
    return WriteInts(kTagRect, parts, 4);
}

bool WYNStream::ReadColor(CLR& v)
{
    BYTE rgb[3];
    // The colour is stored as three raw bytes, r, g and b, with no swap.
    if (!ReadTag(kTagColor) || Read(rgb, 3) != 3)
        return false;
    v.r = rgb[0];
    v.g = rgb[1];
    v.b = rgb[2];
    return true;
}

bool WYNStream::WriteColor(const CLR& v)
{
    const BYTE rgb[3] = {v.r, v.g, v.b};
    return WriteTag(kTagColor) && Write(rgb, 3) == 3;
}

// --- strings --------------------------------------------------------------------------

// Reads the count of a string (tag already read) and checks that its unitSize-byte units
// are all still in the stream.
bool WYNStream::ReadCount(int32_t& n, int64_t unitSize)
{
    // Negative counts are rejected. n is at most INT32_MAX, so the int64 product cannot overflow,
    // and the check is skipped when the length is unknown.
    if (ReadSwap(&n, 4) != 4 || n < 0)
        return false;
    int64_t left = BytesLeft();
    return left < 0 || int64_t(n) * unitSize <= left;
}

bool WYNStream::WriteString(LPCWSTR text)
{
    size_t length = 0;
    // text must not be null. The stored count includes the terminator, so "ab" gives n 3 and 6
    // bytes of units.
    while (text[length])
        ++length;
    if (length >= size_t(INT32_MAX))
        return false;
    int32_t n = int32_t(length + 1);
    return WriteTag(kTagString) && WriteSwap(&n, 4) == 4 &&
           WriteArray(text, size_t(n), 2) == size_t(n) * 2;
}

bool WYNStream::ReadString(std::u16string& text)
{
    text.clear();
    // The start is remembered so that the read can always end just past the whole record.
    int64_t start = Tell();
    int32_t n;
    if (!ReadTag(kTagString) || !ReadCount(n, 2))
        return false;
    std::u16string units(size_t(n), u'\0');
    bool complete = ReadArray(units.data(), size_t(n), 2) == size_t(n) * 2;
    // Assigning from c_str stops at the first zero unit, so text holds only the units before any
    // embedded zero.
    text.assign(units.c_str());
    // The 6 bytes are the 2-byte tag plus the 4-byte count. For example, n 3 seeks to start plus
    // 12, even after a short read.
    Seek(start + 6 + 2 * int64_t(n), eSeekBegin);
    return complete;
}

bool WYNStream::ReadString(WYNString* text)
{
    std::u16string units;
    bool ok = ReadString(units);
    *text = WYNString(units.c_str());
    return ok;
}

bool WYNStream::ReadString(WCHAR* buffer, size_t capacity)
{
    std::u16string text;
    bool ok = ReadString(text);
    if (capacity == 0)
        return ok;
    // Truncates to capacity minus one units and terminates. Capacity 4 with "hello" gives "hel";
    // with capacity 0 the buffer is untouched but the record is still consumed.
    size_t k = std::min(text.size(), capacity - 1);
    std::memcpy(buffer, text.data(), k * 2);
    buffer[k] = 0;
    return ok;
}

bool WYNStream::WriteSBCSString(const char* text)
{
    size_t length = std::strlen(text);
    if (length >= size_t(INT32_MAX))
        return false;
    int32_t n = int32_t(length + 1);
    return WriteTag(kTagString) && WriteSwap(&n, 4) == 4 && Write(text, size_t(n)) == size_t(n);
}

bool WYNStream::ReadSBCSString(char* buffer, size_t capacity)
{
    if (capacity > 0)
        buffer[0] = 0;
    int64_t start = Tell();
    int32_t n;
    if (!ReadTag(kTagString) || !ReadCount(n, 1))
        return false;
    // At most capacity bytes are read. Capacity 4 with stored "hello" reads "hell" and writes 0 at
    // index 3, giving "hel"; complete refers only to those 4 bytes.
    size_t k = std::min(size_t(n), capacity);
    bool complete = Read(buffer, k) == k;
    if (capacity > 0)
        buffer[k < capacity ? k : capacity - 1] = 0;
    // Skips to the end of the stored record, whatever was copied.
    Seek(start + 6 + int64_t(n), eSeekBegin);
    return complete;
}

bool WYNStream::ReadWCHARString(WCHAR* buffer, size_t capacity)
{
    if (capacity == 0)
        return false;
    WCHAR units[kMaxUntaggedUnits];
    size_t count = 0;
    bool complete = true;
    // Untagged text: units are read until a zero unit, a failed read, or 260 units.
    while (count < kMaxUntaggedUnits) {
        if (ReadSwap(&units[count], 2) != 2) {
            complete = false;
            break;
        }
        if (units[count++] == 0)
            break;
    }
    size_t k = std::min(count, capacity);
    // count includes the terminator, so k minus one units are copied. For example, stored "ab"
    // with capacity 10 gives count 3 and copies 2 units.
    if (k > 0)
        std::memcpy(buffer, units, (k - 1) * 2);
    // When nothing was read, the buffer still ends up as an empty string.
    buffer[k > 0 ? k - 1 : 0] = 0;
    return complete;
}

bool WYNStream::ReadWCHARBlok(WCHAR* buffer, size_t n)
{
    if (n == 0 || n > kMaxUntaggedUnits)
        return false;
    bool complete = ReadArray(buffer, n, 2) == n * 2;
    // The last unit is forced to zero whatever the stream held.
    buffer[n - 1] = 0;
    return complete;
}

bool WYNStream::WriteWCHARBlok(LPCWSTR text, size_t n)
{
    if (n == 0 || n > kMaxUntaggedUnits)
        return false;
    // The block is written from a zero-padded copy: the caller's text may be shorter than
    // the block.
    WCHAR block[kMaxUntaggedUnits] = {};
    // At most n minus one units are copied, stopping at text's terminator; the rest stays zero, so
    // the block always ends in a zero unit.
    for (size_t i = 0; i + 1 < n && text[i]; ++i)
        block[i] = text[i];
    return WriteArray(block, n, 2) == n * 2;
}

uint16_t WYNStream::GetNextChunkID()
{
    uint16_t id;
    size_t got = ReadSwap(&id, 2);
    // A peek: whatever was read is sought back, so nothing is consumed. 0xFFFF means fewer than 2
    // bytes were available.
    if (got > 0)
        Seek(-int64_t(got), eSeekCurrent);
    return got == 2 ? id : 0xFFFF;
}

// --- files ----------------------------------------------------------------------------

WYNStreamFileBuf* WYNStream::FileBuf()
{
    // File operations act on the bottom layer and find nothing when that layer is not a file
    // buffer.
    return m_buffer ? dynamic_cast<WYNStreamFileBuf*>(m_buffer->GetPhysicalStreamBuf())
                    : nullptr;
}

bool WYNStream::CloseFile()
{
    // Monitoring is ended before the file is closed, as it is in DeleteFile and EmptyFile.
    if (m_progressOn)
        SeQIXProgressMonitor(false, 0);
    return Close();
}

bool WYNStream::DeleteFile()
{
    if (m_progressOn)
        SeQIXProgressMonitor(false, 0);
    WYNStreamFileBuf* file = FileBuf();
    return file && file->DeleteFile();
}

bool WYNStream::EmptyFile()
{
    if (m_progressOn)
        SeQIXProgressMonitor(false, 0);
    WYNStreamFileBuf* file = FileBuf();
    return file && file->EmptyFile();
}

int32_t WYNStream::GetFileHandle()
{
    WYNStreamFileBuf* file = FileBuf();
    return file ? file->GetFileHandle() : 0;
}

void WYNStream::GetFileName(WCHAR* buffer, size_t capacity)
{
    if (WYNStreamFileBuf* file = FileBuf())
        file->GetFileName(buffer, capacity);
}

bool WYNStream::FileExists()
{
    WYNStreamFileBuf* file = FileBuf();
    return file && file->FileExists();
}

int64_t WYNStream::GetFileSize()
{
    WYNStreamFileBuf* file = FileBuf();
    return file ? file->GetFileSize() : 0;
}

int64_t WYNStream::GetFileCreationTime()
{
    WYNStreamFileBuf* file = FileBuf();
    return file ? file->GetFileCreationTime() : 0;
}

int64_t WYNStream::GetFileLastAccessTime()
{
    WYNStreamFileBuf* file = FileBuf();
    return file ? file->GetFileLastAccessTime() : 0;
}

int64_t WYNStream::GetFileLastWriteTime()
{
    WYNStreamFileBuf* file = FileBuf();
    return file ? file->GetFileLastWriteTime() : 0;
}

bool TestFileExists(LPCWSTR path)
{
    // The temporary stream is destroyed on return, which closes the file it opened.
    WYNStream s(eStreamFileRead, path, 0);
    return s.FileExists();
}

bool TestStrippedFileExists(LPCWSTR path)
{
    std::u16string stripped(path);
    // Everything from the last line feed on is dropped, so "a.txt\nextra" tests "a.txt". path must
    // not be null.
    size_t lineFeed = stripped.rfind(u'\n');
    if (lineFeed != std::u16string::npos)
        stripped.resize(lineFeed);
    return TestFileExists(stripped.c_str());
}

void SwapWCHAR(WCHAR* units, size_t n)
{
    // Swaps the two bytes of each unit, for example 0x1234 to 0x3412. It stops after n units or at
    // a zero unit, which stays zero.
    for (size_t i = 0; i < n && units[i]; ++i)
        units[i] = WCHAR((units[i] << 8) | (units[i] >> 8));
}

void FormatFileName(WCHAR* path)
{
    ConvertToMacFS(path);
}

void FormatFileName(char* path)
{
    ConvertToMacFS(path);
}

void UnformatFileName(WCHAR* path)
{
    ConvertToWinFS(path);
}

void UnformatFileName(char* path)
{
    ConvertToWinFS(path);
}

// --- memory streams -------------------------------------------------------------------

WYNStreamMemoryBuf* WYNStream::MemoryBuf()
{
    // Like FileBuf, this looks at the bottom layer, so it finds memory even under adapters.
    return m_buffer ? dynamic_cast<WYNStreamMemoryBuf*>(m_buffer->GetPhysicalStreamBuf())
                    : nullptr;
}

const uint8_t* WYNStream::GetReadMemoryPtr()
{
    WYNStreamMemoryBuf* memory = MemoryBuf();
    return memory ? memory->GetReadMemoryPtr() : nullptr;
}

uint8_t** WYNStream::GetWriteMemoryHandlePtr()
{
    WYNStreamMemoryBuf* memory = MemoryBuf();
    return memory ? memory->GetWriteMemoryHandlePtr() : nullptr;
}

bool WYNStream::DuplicateMemoryData(void** copy)
{
    WYNStreamMemoryBuf* memory = MemoryBuf();
    return memory && memory->DuplicateMemoryData(copy);
}

void WYNStream::GrowBy(int64_t step)
{
    if (WYNStreamMemoryBuf* memory = MemoryBuf())
        memory->GrowBy(step);
}

void WYNStream::DeleteMemoryWriteBlock()
{
    if (WYNStreamMemoryBuf* memory = MemoryBuf())
        memory->DeleteMemoryWriteBlock();
}

int64_t WYNStream::MakeMemoryRead()
{
    WYNStreamMemoryBuf* memory = MemoryBuf();
    if (!memory)
        return 0;
    // Layers above the memory buffer are released from it and deleted, and the memory buffer
    // becomes the only layer.
    if (m_buffer != memory) {
        m_buffer->ReleasePhysicalStreamBuf();
        DeleteChain();
        m_buffer = memory;
    }
    m_type = eStreamMemoryRead;
    return memory->MakeMemoryRead();
}

bool WYNStream::MakeMemoryWrite()
{
    WYNStreamMemoryBuf* memory = MemoryBuf();
    if (!memory)
        return false;
    if (m_buffer != memory) {
        m_buffer->ReleasePhysicalStreamBuf();
        DeleteChain();
        m_buffer = memory;
    }
    m_type = eStreamMemoryWrite;
    memory->MakeMemoryWrite();
    return true;
}

bool WYNStream::EndOfMemoryStream()
{
    WYNStreamMemoryBuf* memory = MemoryBuf();
    return !memory || memory->EndOfStream();
}

int64_t WYNStream::WriteDataFromStream(WYNStream& source)
{
    uint8_t piece[1024];
    int64_t copied = 0;
    // Copies in 1 KiB pieces until the source ends or a read returns nothing. Any short write
    // returns 0, even after earlier pieces were written.
    while (!source.EndOfFile()) {
        size_t got = source.Read(piece, sizeof piece);
        if (got == 0)
            break;
        if (Write(piece, got) != got)
            return 0;
        copied += int64_t(got);
    }
    return copied;
}

// --- layers ---------------------------------------------------------------------------

bool WYNStream::AddZCompresser(bool writeHeaders, int level)
{
    // The zlib layer goes only onto a top layer whose type allows writing layers. The result is
    // the layer's IsOK, and the layer stays pushed even when that is false.
    if (!m_buffer || !IsLayerWriteType(m_buffer->GetType()))
        return false;
    auto* layer = new WYNStreamZAdapter(m_buffer, m_bigEndian, writeHeaders, level);
    PushLayer(layer);
    return layer->IsOK();
}

bool WYNStream::RemoveZCompresser()
{
    auto* layer = dynamic_cast<WYNStreamZAdapter*>(m_buffer);
    if (!layer)
        return false;
    // Compression is ended while the layer still holds its inner buffer. Removal works only when a
    // zlib layer is on top.
    bool written = layer->EndCompression();
    m_buffer = layer->ReleaseStreamBuf();
    delete layer;
    return written;
}

bool WYNStream::AddZDecompresser(int64_t maxContent)
{
    if (!m_buffer || !IsLayerReadType(m_buffer->GetType()))
        return false;
    auto* layer = new WYNStreamZAdapter(m_buffer, m_bigEndian, false, 0, maxContent);
    PushLayer(layer);
    return layer->IsOK();
}

bool WYNStream::RemoveZDecompresser()
{
    auto* layer = dynamic_cast<WYNStreamZAdapter*>(m_buffer);
    if (!layer)
        return false;
    // The result of ending decompression is not checked, so the call returns true whenever a zlib
    // layer was on top.
    layer->EndDecompression();
    m_buffer = layer->ReleaseStreamBuf();
    delete layer;
    return true;
}

// --- progress -------------------------------------------------------------------------

int64_t WYNStream::PhysicalLength()
{
    WYNStreamBuf* physical = m_buffer ? m_buffer->GetPhysicalStreamBuf() : nullptr;
    // Memory streams and a missing buffer report 0, and a negative length is clamped to 0.
    if (!physical || MemoryBuf())
        return 0;
    return std::max<int64_t>(0, physical->GetLength());
}

double WYNStream::SeQIXProgressMonitor(bool on, double maximum)
{
    // Asking for the state already in force changes nothing and returns the physical length.
    if (on == m_progressOn)
        return double(PhysicalLength());
    WYNStreamProgress* hook = WYNStreamProgress::Get();
    m_progressOn = on;
    if (!on) {
        m_progressMaximum = -1;
        if (hook)
            hook->End();
        return -1.0;
    }
    // A maximum of -1.0 means the physical length; any other value is truncated to an integer.
    m_progressMaximum = maximum == -1.0 ? PhysicalLength() : int64_t(maximum);
    if (hook) {
        // The label follows m_type: file-read types show the reading label and everything else
        // shows the writing label.
        bool reading = IsFileReadStreamType(m_type);
        hook->Begin(m_progressMaximum, reading ? WYNStreamProgress::kReadingLabel
                                               : WYNStreamProgress::kWritingLabel);
    }
    return double(m_progressMaximum);
}

void WYNStream::UpdateProgressMonitor(int64_t position)
{
    WYNStreamProgress* hook = WYNStreamProgress::Get();
    // Updates are passed on only while monitoring is on and a hook exists.
    if (m_progressOn && hook)
        hook->Update(position);
}
