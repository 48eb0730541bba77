/*
 * Implements a reference-counted, copy-on-write UTF-16 string. m_pchData points at the units of a
 * heap block that begins with a WYNStringData header (refs, length, alloc), and GetData steps back
 * over that header. Every empty string shares one static block, and each string holds one counted
 * reference to its block. Before changing units, an edit goes through CopyBeforeWrite, AssignCopy,
 * ConcatInPlace or GetBuffer to get a block it does not share, and Release frees a block when its
 * last reference goes. A negative count marks a locked block, which copies and assignments
 * duplicate instead of sharing.
 */
#include "WYNString.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <functional>
#include <new>
#include <string_view>

#include "TextEncoding.h"
#include "WideCLib.h"

namespace {

// The block every empty string points at. Its permanent reference is there from the
// start (constant-initialised, so no string made during static initialisation can see it
// unset) and keeps it from ever being freed; its units are never written.
struct EmptyBlock {
    WYNStringData header;
    WCHAR terminator;
};
// One reference, length and alloc both zero, and a zero terminator.
EmptyBlock WYNEmptyStringData = {{{1}, 0, 0}, 0};

WYNStringData* EmptyData()
{
    return &WYNEmptyStringData.header;
}

// Atomic, so the loader can be registered on one thread and read by LoadString on another; the
// release store pairs with LoadString's acquire load.
std::atomic<WYNString::ResourceLoader> g_resourceLoader{nullptr};

// OrEmpty puts this in place of a null pointer, so the C library calls never receive null.
const WCHAR kNoText[] = {0};

inline const WCHAR* OrEmpty(const WCHAR* text)
{
    return text ? text : kNoText;
}

inline bool IsBlank(WCHAR u)
{
    // The space plus units 9 to 13 (tab, line feed, vertical tab, form feed, carriage return).
    return u == 32 || (u >= 9 && u <= 13);
}

inline bool InSet(const WCHAR* set, WCHAR u)
{
    // The zero test is needed because wcschr also matches the set's own terminator, which would
    // put a zero unit in every set.
    return u != 0 && wcschr(set, u) != nullptr;
}

inline bool IsHighSurrogate(WCHAR u)
{
    // The first half of a surrogate pair; DecodeSBCS uses it to avoid cutting a pair in two.
    return u >= 0xD800 && u <= 0xDBFF;
}

inline void CopyUnits(WCHAR* to, const WCHAR* from, int count)
{
    if (count > 0)
        std::memcpy(to, from, size_t(count) * sizeof(WCHAR));
}

// memmove, not memcpy: callers shift units within one block, where the ranges overlap.
inline void MoveUnits(WCHAR* to, const WCHAR* from, int count)
{
    if (count > 0)
        std::memmove(to, from, size_t(count) * sizeof(WCHAR));
}

}  // namespace

// ---- Blocks and references ----

void WYNString::SetResourceLoader(ResourceLoader loader)
{
    g_resourceLoader.store(loader, std::memory_order_release);
}

void WYNString::Init()
{
    // Takes a reference on the shared empty block, so the string always points at valid units.
    m_pchData = AllocBuffer(0);
}

WCHAR* WYNString::AllocBuffer(int n)
{
    if (n <= 0) {
        // The count can be relaxed because this block is never freed.
        EmptyData()->refs.fetch_add(1, std::memory_order_relaxed);
        return EmptyData()->units();
    }
    return AllocBlock(n);
}

WCHAR* WYNString::AllocBlock(int n)
{
    n = std::max(n, 0);
    // The header and n+1 units in one allocation, the extra unit being the terminator; for n = 5
    // that is the header plus six units.
    char* raw = new char[sizeof(WYNStringData) + (size_t(n) + 1) * sizeof(WCHAR)];
    WYNStringData* data = new (raw) WYNStringData{{1}, n, n};
    data->units()[n] = 0;
    return data->units();
}

void WYNString::Release()
{
    // Release first, then Init, so the string never points at a freed block.
    Release(GetData());
    Init();
}

void WYNString::Release(WYNStringData* data)
{
    // A locked block (-1) drops to -2 here and is freed like any last reference.
    if (data->refs.fetch_sub(1, std::memory_order_acq_rel) <= 1)
        FreeData(data);
}

void WYNString::FreeData(WYNStringData* data)
{
    // The static block is never deleted, even if its count reaches zero.
    if (data == EmptyData())
        return;
    data->~WYNStringData();
    // Destroyed and deleted as the char array AllocBlock made it from.
    delete[] reinterpret_cast<char*>(data);
}

bool WYNString::IsShared() const
{
    const WYNStringData* data = GetData();
    // The empty block always counts as shared, so no write ever reaches its static units.
    return data == EmptyData() || data->refs.load(std::memory_order_acquire) > 1;
}

bool WYNString::Owns(const WCHAR* p) const
{
    // std::less_equal gives a total order even for pointers outside the block, unlike raw <=. The
    // range ends at the terminator slot.
    std::less_equal<const WCHAR*> le;
    return p != nullptr && le(m_pchData, p) && le(p, m_pchData + GetData()->alloc);
}

void WYNString::CopyBeforeWrite()
{
    WYNStringData* old = GetData();
    // Only a block with other references is copied. A sole or locked (-1) owner writes in place.
    // The copy's alloc equals its length.
    if (old->refs.load(std::memory_order_acquire) > 1) {
        m_pchData = AllocBuffer(old->length);
        CopyUnits(m_pchData, old->units(), old->length);
        Release(old);
    }
}

void WYNString::SetLength(int length)
{
    WYNStringData* data = GetData();
    if (data == EmptyData())
        return;  // length 0 already; the shared units stay untouched
    data->length = length;
    m_pchData[length] = 0;
}

void WYNString::AssignCopy(int count, const WCHAR* units)
{
    WYNStringData* old = GetData();
    // Sharing, or a block too small, gives a new block of exactly count units; otherwise the units
    // are written in place.
    if (IsShared() || count > old->alloc) {
        m_pchData = AllocBuffer(count);
        CopyUnits(m_pchData, units, count);
        Release(old);  // after the copy: units may lie in the old block
        return;
    }
    // memmove, because units may point into this string's own block.
    MoveUnits(m_pchData, units, count);
    SetLength(count);
}

void WYNString::AllocCopy(WYNString& dest, int count, int index, int extra) const
{
    WYNStringData* old = dest.GetData();
    // Copies units index..index+count-1 into a new block of dest's, then releases dest's old
    // block.
    dest.m_pchData = AllocBuffer(count + extra);
    CopyUnits(dest.m_pchData, m_pchData + index, count);
    Release(old);
}

void WYNString::ConcatCopy(int count1, const WCHAR* units1, int count2, const WCHAR* units2)
{
    WYNStringData* old = GetData();
    m_pchData = AllocBuffer(count1 + count2);
    CopyUnits(m_pchData, units1, count1);
    CopyUnits(m_pchData + count1, units2, count2);
    // Released last, because units1 or units2 may lie in the old block (ConcatInPlace passes
    // m_pchData).
    Release(old);
}

void WYNString::ConcatInPlace(int count, const WCHAR* units)
{
    if (count <= 0)
        return;
    WYNStringData* data = GetData();
    // The fallback block is exactly the combined length, so a following append to it copies again.
    if (IsShared() || data->length + count > data->alloc) {
        ConcatCopy(data->length, m_pchData, count, units);
        return;
    }
    MoveUnits(m_pchData + data->length, units, count);
    SetLength(data->length + count);
}

// ---- Construction and assignment ----

WYNString::WYNString()
{
    Init();
}

WYNString::WYNString(const WYNString& other)
{
    WYNStringData* data = other.GetData();
    // A locked block is never shared: the copy gets units of its own.
    if (data->refs.load(std::memory_order_relaxed) >= 0) {
        data->refs.fetch_add(1, std::memory_order_relaxed);
        m_pchData = other.m_pchData;
    } else {
        Init();
        // Init first, so AllocCopy has a block to release.
        other.AllocCopy(*this, data->length, 0, 0);
    }
}

WYNString::WYNString(const WCHAR* text)
{
    int n = SafeStrlen(text);
    m_pchData = AllocBuffer(n);
    CopyUnits(m_pchData, text, n);
}

WYNString::WYNString(const WCHAR* units, int count)
{
    // A null pointer gives the empty string whatever count says.
    if (units == nullptr)
        count = 0;
    m_pchData = AllocBuffer(count);
    CopyUnits(m_pchData, units, count);
}

WYNString::WYNString(WCHAR ch, int count)
{
    // A count of zero or less gives the shared empty string.
    m_pchData = AllocBuffer(count);
    if (count > 0)
        std::fill_n(m_pchData, count, ch);
}

WYNString::WYNString(const char* text)
{
    // INT_MAX sets no limit on the number of units.
    DecodeSBCS(text, INT_MAX, &m_pchData);
}

WYNString::WYNString(const unsigned char* text)
{
    DecodeSBCS(reinterpret_cast<const char*>(text), INT_MAX, &m_pchData);
}

WYNString::WYNString(const char* text, int count)
{
    if (count <= 0)
        Init();
    else
        DecodeSBCS(text, count, &m_pchData);
}

WYNString::~WYNString()
{
    Release(GetData());
}

bool WYNString::DecodeSBCS(const char* text, int maxUnits, WCHAR** units)
{
    size_t bytes = text ? std::strlen(text) : 0;
    // Null or empty text gives the empty string and true. Text of INT_MAX bytes or more gives the
    // empty string and false.
    if (bytes == 0 || bytes >= size_t(INT_MAX)) {
        *units = AllocBuffer(0);
        return bytes == 0;
    }
    // UTF-8 never needs more units than it has bytes.
    WCHAR* block = AllocBlock(int(bytes));
    // Invalid text makes valid false, and n is forced to 0 below.
    bool valid = SBCSToUnicodeChecked(text, block, int(bytes) + 1);
    int n = valid ? SafeStrlen(block) : 0;
    if (n > maxUnits) {
        n = maxUnits;
        // For example, with maxUnits 3 and the units A, B, high, low, n becomes 3, ends on the
        // high half, and drops to 2.
        if (IsHighSurrogate(block[n - 1]))
            --n;  // never keep half of a pair
    }
    if (n == 0) {
        // The block is still private with one reference, so it is freed directly. valid is true
        // here when valid text was cut to nothing.
        FreeData(reinterpret_cast<WYNStringData*>(block) - 1);
        *units = AllocBuffer(0);
        return valid;
    }
    WYNStringData* data = reinterpret_cast<WYNStringData*>(block) - 1;
    // alloc stays at the byte count, so the block may keep spare room.
    data->length = n;
    block[n] = 0;
    *units = block;
    return true;
}

WYNString& WYNString::operator=(const WYNString& other)
{
    // Nothing to do when both already use the same units.
    if (m_pchData == other.m_pchData)
        return *this;
    WYNStringData* mine = GetData();
    WYNStringData* theirs = other.GetData();
    // The block is shared only when neither side is locked. Otherwise the units are copied, into
    // this string's own block when they fit.
    if (mine->refs.load(std::memory_order_relaxed) >= 0 &&
        theirs->refs.load(std::memory_order_relaxed) >= 0) {
        // The new reference is taken before the old one is dropped.
        theirs->refs.fetch_add(1, std::memory_order_relaxed);
        m_pchData = other.m_pchData;
        Release(mine);
    } else {
        AssignCopy(theirs->length, other.m_pchData);
    }
    return *this;
}

WYNString& WYNString::operator=(const WCHAR* text)
{
    AssignCopy(SafeStrlen(text), text);
    return *this;
}

WYNString& WYNString::operator=(const char* text)
{
    // Goes through the constructor, so invalid UTF-8 assigns the empty string.
    return *this = WYNString(text);
}

WYNString& WYNString::operator=(const unsigned char* text)
{
    return *this = WYNString(text);
}

WYNString& WYNString::operator=(WCHAR ch)
{
    AssignCopy(1, &ch);
    return *this;
}

WYNString& WYNString::operator=(char ch)
{
    // The cast through unsigned char maps bytes 0x80 to 0xFF to units 128 to 255 instead of
    // sign-extending them.
    return *this = WCHAR(static_cast<unsigned char>(ch));
}

bool WYNString::SetFromSBCS(const char* text)
{
    WCHAR* units;
    bool valid = DecodeSBCS(text, INT_MAX, &units);
    *this = WYNString(AdoptTag(), units);
    return valid;
}

// ---- Access and conversion ----

void WYNString::Empty()
{
    if (GetLength() == 0)
        return;
    // A locked string keeps its block and only its length drops; any other string goes back to the
    // shared empty block.
    if (IsLocked())
        SetLength(0);
    else
        Release();
}

void WYNString::SetAt(int index, WCHAR ch)
{
    CopyBeforeWrite();
    m_pchData[index] = ch;
}

bool WYNString::ToSBCS(char* buffer, int n) const
{
    return UnicodeToSBCSChecked(m_pchData, buffer, n);
}

bool WYNString::ToString(std::string& out) const
{
    // A unit takes at most three bytes of UTF-8 (a pair of two takes four).
    size_t room = size_t(GetLength()) * 3 + 1;
    if (room > size_t(INT_MAX)) {
        out.clear();
        return false;
    }
    std::string buffer(room, '\0');
    bool valid = UnicodeToSBCSChecked(m_pchData, &buffer[0], int(room));
    // Trimmed to the converter's terminated output.
    buffer.resize(std::strlen(buffer.c_str()));
    out.swap(buffer);
    return valid;
}

std::string WYNString::ToString() const
{
    std::string out;
    ToString(out);
    return out;
}

int WYNString::SafeStrlen(const WCHAR* text)
{
    return text ? int(wcslen(text)) : 0;
}

// ---- Comparison ----

int WYNString::Compare(const WCHAR* text) const
{
    // OrEmpty makes a null text compare as the empty one.
    return wcscmp(m_pchData, OrEmpty(text));
}

int WYNString::CompareNoCase(const WCHAR* text) const
{
    return wcsicmp(m_pchData, OrEmpty(text));
}

int WYNString::Collate(const WCHAR* text) const
{
    return wcscoll(m_pchData, OrEmpty(text));
}

int WYNString::CollateNoCase(const WCHAR* text) const
{
    return wcsicoll(m_pchData, OrEmpty(text));
}

// ---- Concatenation ----

WYNString& WYNString::operator+=(const WYNString& text)
{
    ConcatInPlace(text.GetLength(), text.m_pchData);
    return *this;
}

WYNString& WYNString::operator+=(const WCHAR* text)
{
    ConcatInPlace(SafeStrlen(text), text);
    return *this;
}

WYNString& WYNString::operator+=(WCHAR ch)
{
    ConcatInPlace(1, &ch);
    return *this;
}

WYNString& WYNString::operator+=(char ch)
{
    return *this += WCHAR(static_cast<unsigned char>(ch));
}

WYNString operator+(const WYNString& a, const WYNString& b)
{
    // result starts on the empty block, which ConcatCopy releases after filling a new one.
    WYNString result;
    result.ConcatCopy(a.GetLength(), a.m_pchData, b.GetLength(), b.m_pchData);
    return result;
}

WYNString operator+(const WYNString& a, const WCHAR* b)
{
    WYNString result;
    result.ConcatCopy(a.GetLength(), a.m_pchData, WYNString::SafeStrlen(b), b);
    return result;
}

WYNString operator+(const WCHAR* a, const WYNString& b)
{
    WYNString result;
    result.ConcatCopy(WYNString::SafeStrlen(a), a, b.GetLength(), b.m_pchData);
    return result;
}

WYNString operator+(const WYNString& a, WCHAR b)
{
    WYNString result;
    result.ConcatCopy(a.GetLength(), a.m_pchData, 1, &b);
    return result;
}

WYNString operator+(WCHAR a, const WYNString& b)
{
    WYNString result;
    result.ConcatCopy(1, &a, b.GetLength(), b.m_pchData);
    return result;
}

WYNString operator+(const WYNString& a, char b)
{
    return a + WCHAR(static_cast<unsigned char>(b));
}

WYNString operator+(char a, const WYNString& b)
{
    return WCHAR(static_cast<unsigned char>(a)) + b;
}

// ---- Direct buffer access ----

WCHAR* WYNString::GetBuffer(int minLength)
{
    minLength = std::max(minLength, 0);
    WYNStringData* old = GetData();
    if (IsShared() || minLength > old->alloc) {
        int length = old->length;
        // The new block holds max(minLength, length) units. The copy of length+1 units brings the
        // terminator along, and the length is then set back. For example, length 3 and minLength
        // 10 give alloc 10 and length 3.
        m_pchData = AllocBlock(std::max(minLength, length));
        CopyUnits(m_pchData, old->units(), length + 1);
        GetData()->length = length;
        Release(old);
    }
    return m_pchData;
}

void WYNString::ReleaseBuffer(int newLength)
{
    // Keeps a shared block from being changed by the terminator SetLength writes.
    CopyBeforeWrite();
    const int alloc = GetData()->alloc;
    if (newLength == -1) {
        // Bounded by the block, in case the writer left no terminator.
        newLength = 0;
        while (newLength < alloc && m_pchData[newLength] != 0)
            ++newLength;
    }
    // Clamped to 0..alloc; ReleaseBuffer(50) on a block with alloc 10 sets length 10.
    SetLength(std::min(std::max(newLength, 0), alloc));
}

WCHAR* WYNString::GetBufferSetLength(int newLength)
{
    newLength = std::max(newLength, 0);
    GetBuffer(newLength);
    // Units between the old length and newLength keep whatever the block held.
    SetLength(newLength);
    return m_pchData;
}

void WYNString::FreeExtra()
{
    WYNStringData* old = GetData();
    // Shrinks only when there is spare room; a zero length moves to the shared empty block.
    if (old->alloc > old->length) {
        m_pchData = AllocBuffer(old->length);
        CopyUnits(m_pchData, old->units(), old->length);
        Release(old);
    }
}

WCHAR* WYNString::LockBuffer()
{
    // GetBuffer hands the empty string a block of its own, so the shared empty data is
    // never the one marked.
    WCHAR* units = GetBuffer(0);
    // GetBuffer left this block private, so overwriting its count with -1 loses no other
    // reference.
    GetData()->refs.store(-1, std::memory_order_relaxed);
    return units;
}

void WYNString::UnlockBuffer()
{
    if (IsLocked())
        GetData()->refs.store(1, std::memory_order_relaxed);
}

// ---- Search ----

int WYNString::Find(WCHAR ch, int start) const
{
    start = std::max(start, 0);
    if (start >= GetLength())
        return -1;
    // The view covers all length units, so zero units inside the string are searched as well.
    size_t at = std::u16string_view(m_pchData, size_t(GetLength())).find(ch, size_t(start));
    return at == std::u16string_view::npos ? -1 : int(at);
}

int WYNString::ReverseFind(WCHAR ch) const
{
    size_t at = std::u16string_view(m_pchData, size_t(GetLength())).rfind(ch);
    return at == std::u16string_view::npos ? -1 : int(at);
}

int WYNString::Find(const WCHAR* sub, int start) const
{
    start = std::max(start, 0);
    if (start >= GetLength())
        return -1;
    // wcsstr stops at the first zero unit; an empty sub matches at start.
    const WCHAR* hit = wcsstr(m_pchData + start, OrEmpty(sub));
    return hit ? int(hit - m_pchData) : -1;
}

int WYNString::FindOneOf(const WCHAR* set) const
{
    const WCHAR* hit = wcspbrk(m_pchData, OrEmpty(set));
    return hit ? int(hit - m_pchData) : -1;
}

// ---- Editing ----

int WYNString::Delete(int index, int count)
{
    const int length = GetLength();
    index = std::max(index, 0);
    if (count > 0 && index < length) {
        // For example, with length 5, Delete(3, 10) removes 2 units and returns 5.
        count = std::min(count, length - index);
        CopyBeforeWrite();
        MoveUnits(m_pchData + index, m_pchData + index + count, length - index - count);
        SetLength(length - count);
    }
    return length;
}

int WYNString::Insert(int index, WCHAR ch)
{
    return InsertUnits(index, &ch, 1);
}

int WYNString::Insert(int index, const WCHAR* text)
{
    return InsertUnits(index, text, SafeStrlen(text));
}

int WYNString::InsertUnits(int index, const WCHAR* units, int count)
{
    const int length = GetLength();
    if (count == 0)
        return length;
    // An index past the end appends; Insert(99, ...) adds at the end.
    index = std::min(std::max(index, 0), length);

    WYNString kept;  // units taken from this very string must survive the move below
    if (Owns(units)) {
        kept = WYNString(units, count);
        units = kept;
    }
    // GetBuffer may free the old block, which is why a units pointer into it was copied first.
    GetBuffer(length + count);  // grows to exactly the new length when full
    MoveUnits(m_pchData + index + count, m_pchData + index, length - index);
    CopyUnits(m_pchData + index, units, count);
    SetLength(length + count);
    return length + count;
}

int WYNString::Replace(WCHAR oldCh, WCHAR newCh)
{
    if (oldCh == newCh)
        return 0;
    const int length = GetLength();
    // Counted first, so a string with nothing to replace is never copied.
    int count = int(std::count(m_pchData, m_pchData + length, oldCh));
    if (count == 0)
        return 0;
    CopyBeforeWrite();
    std::replace(m_pchData, m_pchData + length, oldCh, newCh);
    return count;
}

int WYNString::Replace(const WCHAR* oldText, const WCHAR* newText)
{
    const std::u16string_view from(OrEmpty(oldText));
    // An empty or null oldText replaces nothing.
    if (from.empty())
        return 0;
    // Copies: either text may lie in this string's own block.
    const std::u16string to(OrEmpty(newText));
    const std::u16string_view units(m_pchData, size_t(GetLength()));

    std::u16string result;
    int count = 0;
    size_t done = 0;
    // Matches are found left to right and never overlap: replacing "aa" in "aaa" matches once, at
    // 0, and the search goes on from 2.
    for (size_t at = units.find(from); at != std::u16string_view::npos;
         at = units.find(from, done)) {
        result.append(units.substr(done, at - done));
        result.append(to);
        done = at + from.size();
        ++count;
    }
    if (count == 0)
        return 0;
    result.append(units.substr(done));
    // result is separate from this string's block, so the view read above stayed valid until here.
    AssignCopy(int(result.size()), result.data());
    return count;
}

int WYNString::Remove(WCHAR ch)
{
    const int length = GetLength();
    if (std::find(m_pchData, m_pchData + length, ch) == m_pchData + length)
        return 0;
    CopyBeforeWrite();
    WCHAR* end = std::remove(m_pchData, m_pchData + length, ch);
    int kept = int(end - m_pchData);
    SetLength(kept);
    // For example, removing '-' from "a-b-c" keeps 3 units and returns 2.
    return length - kept;
}

void WYNString::MakeUpper()
{
    if (IsEmpty())
        return;
    CopyBeforeWrite();
    wcsupr(m_pchData);
}

void WYNString::MakeLower()
{
    if (IsEmpty())
        return;
    CopyBeforeWrite();
    wcslwr(m_pchData);
}

void WYNString::MakeReverse()
{
    if (IsEmpty())
        return;
    CopyBeforeWrite();
    wcsrev(m_pchData);
}

void WYNString::CutLeft(int count)
{
    // count must not exceed the length; the Trim callers pass the number of units they matched.
    if (count <= 0)
        return;
    const int length = GetLength();
    CopyBeforeWrite();
    MoveUnits(m_pchData, m_pchData + count, length - count);
    SetLength(length - count);
}

void WYNString::CutRight(int count)
{
    if (count <= 0)
        return;
    CopyBeforeWrite();
    SetLength(GetLength() - count);
}

void WYNString::TrimLeft()
{
    WCHAR* end = m_pchData + GetLength();
    // When every unit is blank, the cut covers the whole string.
    CutLeft(int(std::find_if_not(m_pchData, end, IsBlank) - m_pchData));
}

void WYNString::TrimRight()
{
    const WCHAR* p = m_pchData + GetLength();
    while (p > m_pchData && IsBlank(p[-1]))
        --p;
    CutRight(int(m_pchData + GetLength() - p));
}

void WYNString::TrimLeft(WCHAR ch)
{
    WCHAR* end = m_pchData + GetLength();
    CutLeft(int(std::find_if(m_pchData, end, [ch](WCHAR u) { return u != ch; }) - m_pchData));
}

void WYNString::TrimRight(WCHAR ch)
{
    const WCHAR* p = m_pchData + GetLength();
    while (p > m_pchData && p[-1] == ch)
        --p;
    CutRight(int(m_pchData + GetLength() - p));
}

void WYNString::TrimLeft(const WCHAR* set)
{
    // A null set trims nothing. InSet never matches a zero unit.
    if (set == nullptr)
        return;
    WCHAR* end = m_pchData + GetLength();
    CutLeft(int(std::find_if(m_pchData, end, [set](WCHAR u) { return !InSet(set, u); }) -
                m_pchData));
}

void WYNString::TrimRight(const WCHAR* set)
{
    if (set == nullptr)
        return;
    const WCHAR* p = m_pchData + GetLength();
    while (p > m_pchData && InSet(set, p[-1]))
        --p;
    CutRight(int(m_pchData + GetLength() - p));
}

// ---- Extraction ----

WYNString WYNString::Mid(int first) const
{
    // For example, with length 5, Mid(-2) becomes Mid(-2, 5), which clamps to the whole string.
    return Mid(first, GetLength() - std::max(first, 0));
}

WYNString WYNString::Mid(int first, int count) const
{
    const int length = GetLength();
    first = std::max(first, 0);
    count = std::max(count, 0);
    // first equal to the length still gives an empty result, with count 0.
    if (first > length)
        return WYNString();
    count = std::min(count, length - first);
    // The whole string shares this block instead of copying it.
    if (first == 0 && count == length)
        return *this;
    WYNString result;
    AllocCopy(result, count, first, 0);
    return result;
}

WYNString WYNString::Left(int count) const
{
    return Mid(0, count);
}

WYNString WYNString::Right(int count) const
{
    // For example, with length 5, Right(2) becomes Mid(3, 2).
    count = std::min(std::max(count, 0), GetLength());
    return Mid(GetLength() - count, count);
}

WYNString WYNString::SpanIncluding(const WCHAR* set) const
{
    // wcsspn counts the leading units found in the set.
    return Left(int(wcsspn(m_pchData, OrEmpty(set))));
}

WYNString WYNString::SpanExcluding(const WCHAR* set) const
{
    return Left(int(wcscspn(m_pchData, OrEmpty(set))));
}

// ---- Formatting and resources ----

void WYNString::FormatV(const WCHAR* format, va_list args)
{
    // Measuring with the formatter itself makes the reserved room exact for every
    // conversion it knows; the measuring pass walks its own copy of the arguments.
    va_list measure;
    va_copy(measure, args);
    // A null format measures as 0 and empties the string.
    int length = format ? wyn_vsnwprintf(nullptr, 0, format, measure) : 0;
    va_end(measure);
    // An empty result or a formatter error (a negative count) leaves the string empty.
    if (length <= 0) {
        Empty();
        return;
    }

    // The result is formatted into a block of its own: the format and the arguments may
    // point into this string's current block.
    WYNString result(AdoptTag(), AllocBlock(length));
    wyn_vsnwprintf(result.m_pchData, size_t(length) + 1, format, args);
    // Sets the length to the units before the first zero the formatter wrote.
    result.ReleaseBuffer(-1);
    // A locked string keeps its block and takes a copy. Otherwise the blocks are swapped, and
    // result's destructor releases the old one.
    if (IsLocked())
        AssignCopy(result.GetLength(), result.m_pchData);
    else
        std::swap(m_pchData, result.m_pchData);
}

void WYNString::Format(const WCHAR* format, ...)
{
    va_list args;
    va_start(args, format);
    FormatV(format, args);
    va_end(args);
}

void WYNString::FormatCheckedKinds(const WCHAR* format, const char* kinds, ...)
{
    // When the arguments do not match the kinds the format asks for, the format text is assigned
    // as it stands.
    if (!wyn_format_takes(format, kinds)) {
        *this = format;
        return;
    }
    va_list args;
    va_start(args, kinds);
    FormatV(format, args);
    va_end(args);
}

WYNString StringFormat(const WCHAR* format, ...)
{
    WYNString result;
    va_list args;
    va_start(args, format);
    result.FormatV(format, args);
    va_end(args);
    return result;
}

void WYNString::FormatMessage(const WCHAR*, ...) {}

void WYNString::FormatMessage(UINT, ...) {}

bool WYNString::LoadString(UINT id)
{
    // The acquire load pairs with the release store in SetResourceLoader. It returns false when
    // there is no loader or the loaded string is empty.
    ResourceLoader loader = g_resourceLoader.load(std::memory_order_acquire);
    *this = loader ? loader(id) : WYNString();
    return !IsEmpty();
}
