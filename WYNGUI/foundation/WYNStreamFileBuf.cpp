/*
 * Implements the file buffer at the bottom of a chain: a file opened through WYNCreateFile and
 * then driven by Mac File Manager calls on its reference number, with a small cache of
 * block-aligned pieces in front of it. Reads and writes go only through cached blocks, which are
 * loaded on demand and evicted oldest first; dirty blocks reach the file only on eviction, Flush
 * or CloseFile. m_position is the buffer's own position, and the file mark is set before every
 * transfer. GetFileSize also counts cached bytes past the file's end, so growth that has not been
 * written back still counts. The path is kept for deletion and for the catalogue dates.
 */
#include "WYNStreamFileBuf.h"

#include "Files.h"
#include "WYNFile.h"
#include "WYNPath.h"

#include <algorithm>
#include <cstring>

namespace {

struct OpenMode {
    DWORD access;
    DWORD disposition;
};

// The write types open their (new) file for reading too: the cache reads a block back
// before it changes part of it, so a block written again after its eviction keeps the
// bytes around the change. The stream itself still never reads through them.
OpenMode OpenModeFor(EStreamType type)
{
    if (IsFileReadStreamType(type))
        return {GENERIC_READ, OPEN_EXISTING};
    if (type == eStreamFileAppendHeader || type == eStreamFileAppend)
        return {GENERIC_READ | GENERIC_WRITE, OPEN_ALWAYS};
    return {GENERIC_READ | GENERIC_WRITE, CREATE_ALWAYS};
}

}  // namespace

WYNStreamFileBuf::WYNStreamFileBuf(EStreamType type, LPCWSTR path, bool* bigEndian)
    : WYNStreamBuf(type), m_cache(new CacheBlock[kCacheBlocks])
{
    // Memory types get no file, only a reference number of 0; every file operation below then does
    // nothing or answers 0.
    if (IsMemoryStreamType(type)) {
        m_refNum = 0;
        return;
    }
    // A path too long to keep whole is refused: a cut path would name another file, and
    // DeleteFile goes by the kept path.
    size_t length = 0;
    // The scan stops at kMaxPath, so an overlong path is not read any further than needed to
    // refuse it.
    while (path && path[length] && length < kMaxPath)
        ++length;
    if (!path || length >= kMaxPath)
        return;
    std::copy(path, path + length, m_path);
    if (!Open(path))
        return;
    // The append types open the file where it is and then move to its end; the header type first
    // settles the byte order from offset 0.
    if (type == eStreamFileAppendHeader)
        DecideAppendHeader(bigEndian);
    if (type == eStreamFileAppendHeader || type == eStreamFileAppend)
        Seek(0, eSeekEnd);
    // A snapshot taken at open, after any header byte has been cached.
    m_size = GetFileSize();
}

WYNStreamFileBuf::~WYNStreamFileBuf()
{
    // Failures of the write-back are lost here; a caller that needs them calls CloseFile first.
    if (IsOK())
        CloseFile();
}

bool WYNStreamFileBuf::Open(LPCWSTR path)
{
    OpenMode mode = OpenModeFor(m_type);
    HANDLE h = WYNCreateFile(path, mode.access, FILE_SHARE_READ, nullptr, mode.disposition,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    // -1 marks the absence of a file; FileExists tests for it.
    m_refNum = h == INVALID_HANDLE_VALUE ? -1 : WYNFileRefNum(h);
    return IsOK();
}

// An empty file gets the header byte of a big-endian stream; an existing one keeps its own.
void WYNStreamFileBuf::DecideAppendHeader(bool* bigEndian)
{
    uint8_t first;
    // Reads at offset 0 of a file that has just been opened. A first byte of 0xFF, or any byte
    // other than 0x01, gives little-endian.
    if (DoRead(&first, 1) == 1) {
        *bigEndian = first == 0x01;
        return;
    }
    const uint8_t header = 0x01;
    *bigEndian = true;
    Seek(0, eSeekBegin);
    // The header byte is only cached as dirty; it reaches the file when its block is written back.
    DoWrite(&header, 1);
}

bool WYNStreamFileBuf::CanRead() const
{
    return IsOK() && (IsFileReadStreamType(m_type) || IsFileReadWriteStreamType(m_type));
}

bool WYNStreamFileBuf::CanWrite() const
{
    return IsOK() && (IsFileWriteStreamType(m_type) || IsFileReadWriteStreamType(m_type));
}

int64_t WYNStreamFileBuf::Tell() const
{
    return IsMemoryStreamType(m_type) ? 0 : m_position;
}

void WYNStreamFileBuf::Seek(int64_t offset, ESeekOrigin origin)
{
    if (IsMemoryStreamType(m_type))
        return;
    int64_t target;
    switch (origin) {
    case eSeekBegin: target = offset; break;
    case eSeekCurrent: target = m_position + offset; break;
    case eSeekEnd:
        m_size = GetFileSize();
        target = m_size + offset;
        break;
    default: return;
    }
    if (target < 0)
        return;
    m_position = target;
    // Seeking back inside the file clears the end flag left by an earlier short read, so reading
    // can resume.
    if (m_endOfFile && m_position < GetFileSize())
        m_endOfFile = false;
}

bool WYNStreamFileBuf::EndOfFile() const
{
    // Write-only types never report an end.
    if (!IsFileReadStreamType(m_type) && !IsFileReadWriteStreamType(m_type))
        return false;
    return m_endOfFile || m_position >= GetFileSize();
}

int64_t WYNStreamFileBuf::GetFileSize() const
{
    if (!IsOK())
        return 0;
    SInt64 end = 0;
    if (GetEOF(SInt16(m_refNum), &end) != noErr)
        end = 0;
    int64_t size = end;
    // Dirty blocks can reach past the on-disk end: an end of 100 and a block at 0 filled to 150
    // give 150.
    for (int i = 0; i < kCacheBlocks; ++i) {
        if (m_cache[i].used)
            size = std::max(size, m_cache[i].start + m_cache[i].filled);
    }
    return size;
}

bool WYNStreamFileBuf::FileExists() const
{
    return !IsMemoryStreamType(m_type) && m_refNum != -1;
}

// The block touched last gets age 1; every block touched more recently than this one
// was grows one older.
void WYNStreamFileBuf::Touch(int i)
{
    // Only blocks at this block's age or younger grow older, so the order stays strict: ages 1, 2
    // and 3, with the age-2 block touched, become 2, 1 and 3.
    const int32_t age = m_cache[i].age;
    for (int j = 0; j < kCacheBlocks; ++j) {
        if (m_cache[j].used && m_cache[j].age <= age)
            ++m_cache[j].age;
    }
    m_cache[i].age = 1;
}

// The first unused block, else the oldest (the lowest index among equals). A dirty victim
// is written back first; -1 when that fails.
int WYNStreamFileBuf::ChooseBlock()
{
    int victim = 0;
    for (int i = 0; i < kCacheBlocks; ++i) {
        if (!m_cache[i].used)
            return i;
        // A higher age is older, and the strict comparison keeps the lowest index among equal
        // ages.
        if (m_cache[i].age > m_cache[victim].age)
            victim = i;
    }
    // When the write-back fails, the caller gets -1 and stops with the bytes done so far, and the
    // victim keeps its data.
    if (m_cache[victim].dirty && !WriteBack(m_cache[victim]))
        return -1;
    return victim;
}

// Reads the aligned block at start into slot i; the bytes past the file's end read as zeros.
bool WYNStreamFileBuf::Load(int i, int64_t start)
{
    CacheBlock& block = m_cache[i];
    if (!block.data)
        block.data.reset(new uint8_t[kBlockSize]);
    block.used = false;
    block.dirty = false;
    block.start = start;
    block.filled = 0;
    SInt32 count = SInt32(kBlockSize);
    // SetFPos answers eofErr when the start lies past the file's end; the block is then empty but
    // still usable for writes.
    OSErr err = SetFPos(SInt16(m_refNum), fsFromStart, start);
    if (err == noErr)
        err = FSRead(SInt16(m_refNum), &count, block.data.get());
    else if (err == eofErr)
        count = 0;
    if (err != noErr && err != eofErr)
        return false;
    block.filled = count;
    // With the zeros, a gap that a later write leaves between filled and its own bytes is written
    // back as zeros, not as stale buffer bytes.
    std::memset(block.data.get() + count, 0, size_t(kBlockSize - count));
    block.used = true;
    return true;
}

// Reads the file into the unfilled tail of a block; reachedEnd when nothing more was there.
bool WYNStreamFileBuf::FillTail(CacheBlock& block, bool& reachedEnd)
{
    // Continues from the block's filled end, so a block that was only partly filled picks up bytes
    // the file has gained since.
    SInt32 count = SInt32(kBlockSize - block.filled);
    OSErr err = SetFPos(SInt16(m_refNum), fsFromStart, block.start + block.filled);
    if (err == noErr)
        err = FSRead(SInt16(m_refNum), &count, block.data.get() + block.filled);
    else if (err == eofErr)
        count = 0;
    if (err != noErr && err != eofErr)
        return false;
    block.filled += count;
    reachedEnd = count == 0;
    return true;
}

bool WYNStreamFileBuf::WriteBack(CacheBlock& block)
{
    OSErr err = SetFPos(SInt16(m_refNum), fsFromStart, block.start);
    // The file is extended to the block's start so that FSWrite can place the block there.
    if (err == eofErr) {
        // The block starts past the file's end: the file grows up to it first.
        err = SetEOF(SInt16(m_refNum), block.start);
        if (err == noErr)
            err = SetFPos(SInt16(m_refNum), fsFromStart, block.start);
    }
    SInt32 count = SInt32(block.filled);
    if (err == noErr)
        err = FSWrite(SInt16(m_refNum), &count, block.data.get());
    // A short write counts as a failure and leaves the block dirty.
    if (err != noErr || count != SInt32(block.filled))
        return false;
    block.dirty = false;
    return true;
}

size_t WYNStreamFileBuf::DoRead(void* buffer, size_t n)
{
    if (!CanRead()) {
        // Setting the end flag makes callers that loop until the end stop on a stream that cannot
        // read.
        m_endOfFile = true;
        return 0;
    }
    uint8_t* out = static_cast<uint8_t*>(buffer);
    size_t done = 0;
    while (done < n && !m_endOfFile) {
        int served = -1;
        for (int i = 0; i < kCacheBlocks && served < 0; ++i) {
            CacheBlock& block = m_cache[i];
            // A block serves any position in its aligned span, even past its filled bytes; the
            // tail is then filled from the file before anything new is loaded.
            if (!block.used || m_position < block.start || m_position >= block.start + kBlockSize)
                continue;
            if (m_position >= block.start + block.filled) {
                bool reachedEnd = false;
                if (!FillTail(block, reachedEnd))
                    return done;
                if (reachedEnd) {
                    m_endOfFile = true;
                    return done;
                }
            }
            served = i;
        }
        if (served < 0) {
            served = ChooseBlock();
            // The start is the position rounded down to a multiple of kBlockSize (for a block size
            // of 4096, position 5000 loads the block at 4096), so each span is cached in at most
            // one block.
            if (served < 0 || !Load(served, m_position - m_position % kBlockSize))
                return done;
            // A load that read nothing means the position is at or past the file's end; k below is
            // then 0 and the loop stops on the flag.
            if (m_cache[served].filled == 0)
                m_endOfFile = true;
        }
        CacheBlock& block = m_cache[served];
        int64_t available = block.start + block.filled - m_position;
        size_t k = available > 0 ? std::min(size_t(available), n - done) : 0;
        std::memcpy(out + done, block.data.get() + (m_position - block.start), k);
        Touch(served);
        m_position += int64_t(k);
        done += k;
    }
    return done;
}

size_t WYNStreamFileBuf::DoWrite(const void* data, size_t n)
{
    if (!CanWrite())
        return 0;
    const uint8_t* in = static_cast<const uint8_t*>(data);
    size_t done = 0;
    while (done < n) {
        int target = -1;
        for (int i = 0; i < kCacheBlocks && target < 0; ++i) {
            const CacheBlock& block = m_cache[i];
            if (block.used && m_position >= block.start && m_position < block.start + kBlockSize)
                target = i;
        }
        if (target < 0) {
            target = ChooseBlock();
            // The block is read from the file before part of it is changed, so the bytes around
            // the change survive its write-back; this is why the write types open their files for
            // reading too.
            if (target < 0 || !Load(target, m_position - m_position % kBlockSize))
                return done;
        }
        CacheBlock& block = m_cache[target];
        int64_t offset = m_position - block.start;
        // A write that crosses a block boundary goes on in the next block on the next turn of the
        // loop.
        size_t k = std::min(size_t(kBlockSize - offset), n - done);
        std::memcpy(block.data.get() + offset, in + done, k);
        // filled only grows; bytes skipped between the old filled end and this write stay zero
        // from Load.
        block.filled = std::max(block.filled, offset + int64_t(k));
        block.dirty = true;
        Touch(target);
        m_position += int64_t(k);
        done += k;
    }
    return done;
}

bool WYNStreamFileBuf::Flush()
{
    for (int i = 0; i < kCacheBlocks; ++i) {
        if (m_cache[i].used && m_cache[i].dirty && !WriteBack(m_cache[i]))
            return false;
    }
    return true;
}

bool WYNStreamFileBuf::CloseFile()
{
    if (!IsOK())
        return true;
    // Every block gets its chance even after one failed: write back what can be.
    bool written = true;
    for (int i = 0; i < kCacheBlocks; ++i) {
        if (m_cache[i].used && m_cache[i].dirty)
            written = WriteBack(m_cache[i]) && written;
        // Each block is forgotten after its attempt, whether or not its write-back succeeded.
        m_cache[i].Forget();
    }
    bool closed = FSClose(SInt16(m_refNum)) == noErr;
    m_refNum = -1;
    return written && closed;
}

bool WYNStreamFileBuf::DeleteFile()
{
    // Deleting needs the file closed and a kept path.
    if (IsOK() || !m_path[0])
        return false;
    return WYNDeleteFile(m_path) != 0;
}

bool WYNStreamFileBuf::EmptyFile()
{
    if (!IsOK())
        return false;
    // The cache is dropped without being written back, so pending writes cannot bring old content
    // back. The position is kept: a later write past 0 lands past the new end, and WriteBack
    // extends the file up to it.
    for (int i = 0; i < kCacheBlocks; ++i)
        m_cache[i].Forget();
    m_size = 0;
    m_endOfFile = false;
    return SetEOF(SInt16(m_refNum), 0) == noErr;
}

void WYNStreamFileBuf::GetFileName(WCHAR* buffer, size_t capacity) const
{
    size_t length = 0;
    while (m_path[length])
        ++length;
    // The terminator is copied only when it fits: with capacity 4 and a 10-unit path, four path
    // units are copied and no terminator.
    std::copy(m_path, m_path + std::min(capacity, length + 1), buffer);
}

// A catalogue date of the file as seconds since 1970; 0 when its path does not resolve.
int64_t WYNStreamFileBuf::CatalogDate(FSCatalogInfoBitmap which) const
{
    // Catalogue dates count from 1904.
    constexpr int64_t kSeconds1904To1970 = 2082844800;
    FSRef ref;
    FSCatalogInfo info;
    if (!m_path[0] || FSRefFromFullPathName(m_path, &ref) != noErr ||
        FSGetCatalogInfo(&ref, which, &info, nullptr, nullptr, nullptr) != noErr)
        return 0;
    const UTCDateTime& date = which == kFSCatInfoCreateDate   ? info.createDate
                              : which == kFSCatInfoAccessDate ? info.accessDate
                                                              : info.contentModDate;
    // The seconds are highSeconds shifted above the 32 bits of lowSeconds; the fraction is
    // dropped, and the epoch is moved from 1904 to 1970.
    return (int64_t(date.highSeconds) << 32 | date.lowSeconds) - kSeconds1904To1970;
}

int64_t WYNStreamFileBuf::GetFileCreationTime() const
{
    return CatalogDate(kFSCatInfoCreateDate);
}

int64_t WYNStreamFileBuf::GetFileLastAccessTime() const
{
    return CatalogDate(kFSCatInfoAccessDate);
}

int64_t WYNStreamFileBuf::GetFileLastWriteTime() const
{
    // The last write time is the content modification date.
    return CatalogDate(kFSCatInfoContentMod);
}
