/*
 * Keeps decoded picture parts in memory, so building the same picture again copies from RAM
 * without a file read. Fetch scans the records once. It serves a hit, adds a newly read part to
 * the matching record, or reads a new record. When the cache is full, it then evicts the least
 * recently used record noted during the scan. nTotalCount counts Fetch calls and is stamped into
 * lastUse on each access.
 */
#include "WYNPictureCache.h"

#include "WYNPicture.h"

#include <cstring>
#include <vector>

WYNArray<WYNPictureCache::Picture*> WYNPictureCache::arr;
int32_t WYNPictureCache::nTotalCount = 0;
long WYNPictureCache::reads = 0;

namespace {
// Frees the records at exit, after the last picture was built and before the array goes.
struct CacheReaper {
    ~CacheReaper() { WYNPictureCache::Clear(); }
} reaper;
}  // namespace

namespace {

BYTE* CopyBlock(const std::vector<BYTE>& block)
{
    BYTE* p = new BYTE[block.size()];
    std::memcpy(p, block.data(), block.size());
    return p;
}

}  // namespace

void WYNPictureCache::Free(Picture* record)
{
    for (Part* p : record->parts) {
        delete[] p->block;
        delete p;
    }
    delete record;
}

void WYNPictureCache::CopyInto(const Picture& record, const Part& part, WYNPicture& into)
{
    const WYNPictureHeader& h = record.header;
    into.Allocate(h.width, h.height, h.rowBytes, h.flags);
    // The part block was read as rowBytes × height of this same header, so ByteCount bytes are
    // there to copy.
    std::memcpy(into.bits, part.block, into.ByteCount());
    into.firstWord = h.firstWord;
}

bool WYNPictureCache::Fetch(const std::string& macPath, uint32_t id, uint32_t part, WYNPicture& into)
{
    ++nTotalCount;
    // The least recently used record, later ones winning ties, in case one must go.
    int candidate = -1;
    // nTotalCount was just raised above every stored stamp, so any record can become the
    // candidate.
    int32_t oldest = nTotalCount;
    for (int i = 0; i < arr.GetSize(); ++i) {
        Picture* record = arr[i];
        if (record->id == int32_t(id)) {
            for (Part* p : record->parts) {
                if (p->number == int32_t(part)) {
                    record->lastUse = nTotalCount;
                    CopyInto(*record, *p, into);
                    return true;
                }
            }
            WYNPictureHeader header;
            std::vector<BYTE> block;
            ++reads;
            // A failed read changes nothing: the record keeps its parts and into stays as it was.
            if (!WYNPictureFile::ReadPart(macPath, id, part, header, block))
                return false;
            // A new part keeps the header values read with the first one.
            Part* added = new Part{int32_t(part), CopyBlock(block)};
            record->parts.Add(added);
            record->lastUse = nTotalCount;
            CopyInto(*record, *added, into);
            return true;
        }
        if (record->lastUse <= oldest) {
            oldest = record->lastUse;
            candidate = i;
        }
    }

    WYNPictureHeader header;
    std::vector<BYTE> block;
    ++reads;
    if (!WYNPictureFile::ReadPart(macPath, id, part, header, block))
        return false;
    Picture* record = new Picture{int32_t(id), header, nTotalCount, {}};
    record->parts.Add(new Part{int32_t(part), CopyBlock(block)});
    // Eviction comes only after a successful read, so a resource that cannot be read never pushes
    // a picture out.
    if (arr.GetSize() >= kMaxPictures && candidate >= 0) {
        Free(arr[candidate]);
        arr.RemoveAt(candidate);
    }
    arr.Add(record);
    CopyInto(*record, *record->parts[0], into);
    return true;
}

void WYNPictureCache::Clear()
{
    for (Picture* record : arr)
        Free(record);
    arr.RemoveAll();
}

int WYNPictureCache::PictureCount() { return arr.GetSize(); }
long WYNPictureCache::FileReads() { return reads; }

bool WYNPictureCache::Holds(uint32_t id)
{
    for (Picture* record : arr)
        if (record->id == int32_t(id))
            return true;
    return false;
}
