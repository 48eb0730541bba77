// The framework's text type: a reference-counted, copy-on-write string of UTF-16 units.
//
// Copies share one block until one of them writes; reference counts change atomically, so
// copies of one string may live and die on different threads. One string object itself
// must not be written on two threads at once. Indexes and lengths count 16-bit units.
// 8-bit text is UTF-8 on the way in and out.
#pragma once

#include <cstdarg>
#include <string>
#include <type_traits>

#include "WYNArrayBase.h"
#include "WYNStringData.h"
#include "WYNTypes.h"

namespace wynformat {

// The letter wyn_format_takes knows an argument's kind by.
template <typename T>
constexpr char KindOf()
{
    using U = std::decay_t<T>;
    if constexpr (std::is_same_v<U, const WCHAR*> || std::is_same_v<U, WCHAR*>)
        return 's';
    else if constexpr (std::is_floating_point_v<U>)
        return 'f';
    else if constexpr (std::is_integral_v<U> || std::is_enum_v<U>)
        return sizeof(U) <= sizeof(int) ? 'i' : 'l';
    else {
        static_assert(std::is_pointer_v<U> || std::is_null_pointer_v<U>,
                      "only numbers, texts and pointers are formatted");
        return 'p';
    }
}

}  // namespace wynformat

class WYNString {
public:
    // How the string resources of the running application are reached; the windowing
    // layer registers it. Without one, every resource string is the empty text.
    typedef WYNString (*ResourceLoader)(UINT id);
    static void SetResourceLoader(ResourceLoader loader);

    WYNString();
    WYNString(const WYNString& other);
    WYNString(const WCHAR* text);
    WYNString(const WCHAR* units, int count);  // exactly count units, zeros included
    WYNString(WCHAR ch, int count);
    // UTF-8 text; text that is not valid UTF-8 gives the empty string (SetFromSBCS tells).
    WYNString(const char* text);
    WYNString(const unsigned char* text);
    // The first count units of the UTF-8 text's conversion, never half a surrogate pair.
    WYNString(const char* text, int count);
    ~WYNString();

    WYNString& operator=(const WYNString& other);
    WYNString& operator=(const WCHAR* text);
    WYNString& operator=(const char* text);
    WYNString& operator=(const unsigned char* text);
    WYNString& operator=(WCHAR ch);
    WYNString& operator=(char ch);

    // Assigns UTF-8 text; false, leaving the string empty, when the text is not valid
    // UTF-8, so an invalid name is never taken for an empty one.
    bool SetFromSBCS(const char* text);

    // ---- Access ----
    int GetLength() const { return GetData()->length; }
    int GetAllocLength() const { return GetData()->alloc; }
    bool IsEmpty() const { return GetData()->length == 0; }
    void Empty();
    operator const WCHAR*() const { return m_pchData; }
    // No bounds test: index must lie in 0..length-1.
    WCHAR GetAt(int index) const { return m_pchData[index]; }
    WCHAR operator[](int index) const { return m_pchData[index]; }
    void SetAt(int index, WCHAR ch);
    WYNStringData* GetData() const { return reinterpret_cast<WYNStringData*>(m_pchData) - 1; }

    // UTF-8 form in buffer: at most n-1 bytes, cut between whole characters, terminated.
    // False, with the buffer left empty, when the units are not valid UTF-16.
    bool ToSBCS(char* buffer, int n) const;
    std::string ToString() const;  // empty when the units are not valid UTF-16
    bool ToString(std::string& out) const;
    static int SafeStrlen(const WCHAR* text);

    // ---- Comparison (a null text counts as empty) ----
    int Compare(const WCHAR* text) const;
    int CompareNoCase(const WCHAR* text) const;
    int Collate(const WCHAR* text) const;
    int CollateNoCase(const WCHAR* text) const;

    // ---- Concatenation ----
    WYNString& operator+=(const WYNString& text);
    WYNString& operator+=(const WCHAR* text);
    WYNString& operator+=(WCHAR ch);
    WYNString& operator+=(char ch);
    friend WYNString operator+(const WYNString& a, const WYNString& b);
    friend WYNString operator+(const WYNString& a, const WCHAR* b);
    friend WYNString operator+(const WCHAR* a, const WYNString& b);
    friend WYNString operator+(const WYNString& a, WCHAR b);
    friend WYNString operator+(WCHAR a, const WYNString& b);
    friend WYNString operator+(const WYNString& a, char b);
    friend WYNString operator+(char a, const WYNString& b);

    // ---- Direct buffer access ----
    WCHAR* GetBuffer(int minLength);
    // Sets the length to newLength, or to the units before the first zero for -1.
    void ReleaseBuffer(int newLength = -1);
    WCHAR* GetBufferSetLength(int newLength);
    void FreeExtra();
    // Keeps the block private to this string until UnlockBuffer: copies get their own.
    WCHAR* LockBuffer();
    void UnlockBuffer();

    // ---- Search (-1 when not found) ----
    int Find(WCHAR ch, int start = 0) const;
    int ReverseFind(WCHAR ch) const;
    int Find(const WCHAR* sub, int start = 0) const;
    int FindOneOf(const WCHAR* set) const;

    // ---- Editing ----
    int Delete(int index, int count = 1);  // returns the length before
    int Insert(int index, WCHAR ch);       // returns the new length
    int Insert(int index, const WCHAR* text);
    int Replace(WCHAR oldCh, WCHAR newCh);  // return the number replaced
    int Replace(const WCHAR* oldText, const WCHAR* newText);
    int Remove(WCHAR ch);
    void MakeUpper();
    void MakeLower();
    void MakeReverse();
    void TrimLeft();  // blanks and 9 to 13
    void TrimRight();
    void TrimLeft(WCHAR ch);
    void TrimRight(WCHAR ch);
    void TrimLeft(const WCHAR* set);
    void TrimRight(const WCHAR* set);

    // ---- Extraction ----
    WYNString Mid(int first) const;
    WYNString Mid(int first, int count) const;
    WYNString Left(int count) const;
    WYNString Right(int count) const;
    WYNString SpanIncluding(const WCHAR* set) const;
    WYNString SpanExcluding(const WCHAR* set) const;

    // ---- Formatting and resources ----
    void Format(const WCHAR* format, ...);
    void FormatV(const WCHAR* format, va_list args);
    // A format from outside (a resource string, or texts made of them) is checked against
    // the arguments passed; one that asks for more, or for other kinds, or writes through
    // one, is taken as it stands.
    template <typename... Args>
    void FormatChecked(const WCHAR* format, Args... args)
    {
        static constexpr char kinds[] = {wynformat::KindOf<Args>()..., 0};
        FormatCheckedKinds(format, kinds, args...);
    }
    // String formatId of the resources, formatted as FormatChecked does.
    template <typename... Args>
    void Format(UINT formatId, Args... args)
    {
        WYNString format;
        format.LoadString(formatId);
        FormatChecked(format, args...);
    }
    void FormatMessage(const WCHAR* format, ...);
    void FormatMessage(UINT formatId, ...);
    bool LoadString(UINT id);

private:
    void FormatCheckedKinds(const WCHAR* format, const char* kinds, ...);

    struct AdoptTag {};
    WYNString(AdoptTag, WCHAR* units) : m_pchData(units) {}

    // Block management. AllocBuffer and AllocBlock return the units of a new block with
    // one reference; AllocBuffer(0) hands out the shared empty data instead, while
    // AllocBlock always makes a block of its own (for buffers a caller writes into).
    void Init();
    static WCHAR* AllocBuffer(int n);
    static WCHAR* AllocBlock(int n);
    void Release();
    static void Release(WYNStringData* data);
    static void FreeData(WYNStringData* data);
    static bool DecodeSBCS(const char* text, int maxUnits, WCHAR** units);

    void CopyBeforeWrite();
    void AssignCopy(int count, const WCHAR* units);
    void AllocCopy(WYNString& dest, int count, int index, int extra) const;
    void ConcatCopy(int count1, const WCHAR* units1, int count2, const WCHAR* units2);
    void ConcatInPlace(int count, const WCHAR* units);
    int InsertUnits(int index, const WCHAR* units, int count);
    void SetLength(int length);
    void CutLeft(int count);
    void CutRight(int count);

    bool IsShared() const;
    bool IsLocked() const { return GetData()->refs.load(std::memory_order_relaxed) < 0; }
    bool Owns(const WCHAR* p) const;

    WCHAR* m_pchData;
};

WYN_DECLARE_RELOCATABLE(WYNString);

// A new string formatted like WYNString::Format.
WYNString StringFormat(const WCHAR* format, ...);

// A new string formatted like WYNString::FormatChecked.
template <typename... Args>
WYNString StringFormatChecked(const WCHAR* format, Args... args)
{
    WYNString result;
    result.FormatChecked(format, args...);
    return result;
}

// Comparisons by the sign of Compare; a null text counts as empty.
inline bool operator==(const WYNString& a, const WYNString& b) { return a.Compare(b) == 0; }
inline bool operator==(const WYNString& a, const WCHAR* b) { return a.Compare(b) == 0; }
inline bool operator==(const WCHAR* a, const WYNString& b) { return -b.Compare(a) == 0; }
inline bool operator!=(const WYNString& a, const WYNString& b) { return a.Compare(b) != 0; }
inline bool operator!=(const WYNString& a, const WCHAR* b) { return a.Compare(b) != 0; }
inline bool operator!=(const WCHAR* a, const WYNString& b) { return -b.Compare(a) != 0; }
inline bool operator<(const WYNString& a, const WYNString& b) { return a.Compare(b) < 0; }
inline bool operator<(const WYNString& a, const WCHAR* b) { return a.Compare(b) < 0; }
inline bool operator<(const WCHAR* a, const WYNString& b) { return -b.Compare(a) < 0; }
inline bool operator>(const WYNString& a, const WYNString& b) { return a.Compare(b) > 0; }
inline bool operator>(const WYNString& a, const WCHAR* b) { return a.Compare(b) > 0; }
inline bool operator>(const WCHAR* a, const WYNString& b) { return -b.Compare(a) > 0; }
inline bool operator<=(const WYNString& a, const WYNString& b) { return a.Compare(b) <= 0; }
inline bool operator<=(const WYNString& a, const WCHAR* b) { return a.Compare(b) <= 0; }
inline bool operator<=(const WCHAR* a, const WYNString& b) { return -b.Compare(a) <= 0; }
inline bool operator>=(const WYNString& a, const WYNString& b) { return a.Compare(b) >= 0; }
inline bool operator>=(const WYNString& a, const WCHAR* b) { return a.Compare(b) >= 0; }
inline bool operator>=(const WCHAR* a, const WYNString& b) { return -b.Compare(a) >= 0; }
