// A text field of the install data: N bytes of UTF-8 with its terminator, held in place so
// records stay plain data. Every write is bounded by the field; a longer text is cut at the
// last whole UTF-8 character that fits, never past the field.
#pragma once

#include <cstddef>
#include <cstring>

// Length of the well-formed UTF-8 character starting at p (at most avail bytes), or 0
// when the bytes there do not form one.
size_t Utf8CharLength(const unsigned char* p, size_t avail);

// The length of the longest prefix of text (at most room bytes) that does not end inside a
// UTF-8 character. Bytes that are not well-formed UTF-8 count one by one.
size_t Utf8FitLength(const char* text, size_t length, size_t room);

template <size_t N>
class FixedText {
    static_assert(N > 1, "a text field holds at least one byte and its terminator");

public:
    static constexpr size_t kSize = N;

    FixedText() { m_text[0] = 0; }
    FixedText(const char* text) { Set(text); }

    void Set(const char* text) { Set(text, text ? std::strlen(text) : 0); }
    void Set(const char* text, size_t length)
    {
        size_t n = text ? Utf8FitLength(text, length, N - 1) : 0;
        std::memmove(m_text, text ? text : "", n);
        m_text[n] = 0;
    }
    FixedText& operator=(const char* text)
    {
        Set(text);
        return *this;
    }
    template <size_t M>
    FixedText& operator=(const FixedText<M>& other)
    {
        Set(other.c_str());
        return *this;
    }

    void Clear() { m_text[0] = 0; }
    bool IsEmpty() const { return m_text[0] == 0; }
    size_t Length() const { return std::strlen(m_text); }

    const char* c_str() const { return m_text; }
    operator const char*() const { return m_text; }
    // For editing in place; the caller keeps the terminator inside the N bytes.
    char* Buffer() { return m_text; }

    bool operator==(const FixedText& other) const { return std::strcmp(m_text, other.m_text) == 0; }
    bool operator!=(const FixedText& other) const { return !(*this == other); }
    bool operator==(const char* text) const { return std::strcmp(m_text, text ? text : "") == 0; }
    bool operator!=(const char* text) const { return !(*this == text); }

private:
    char m_text[N];
};
