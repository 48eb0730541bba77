/*
 * Puts text on the clipboard as UTF-8 through a memory stream, and reads it back either as a
 * WYNString or into a caller's buffer. Both readers go through GetBytes, which cuts the stored
 * bytes at the first zero.
 */
#include "WYNTextClipboard.h"

#include "TextEncoding.h"

#include <string>
#include <vector>

WYNTextClipboardFormat WYNTextClipboard::cfText;

WYNTextClipboard::WYNTextClipboard() : WYNClipboard(&cfText) {}

bool WYNTextClipboard::SetText(LPCWSTR text)
{
    int length = WYNString::SafeStrlen(text);
    // A UTF-16 unit never needs more than 3 UTF-8 bytes (a pair of them needs 4).
    std::vector<char> utf8(size_t(length) * 3 + 1);
    UnicodeToSBCS(text ? text : u"", utf8.data(), int(utf8.size()));
    // The stored length stops at the first zero byte, so no terminator is written.
    size_t n = std::char_traits<char>::length(utf8.data());
    WYNStream stream(eStreamMemoryWrite, nullptr, 0, 1);
    // A short write into the memory stream answers false before anything reaches the clipboard.
    if (stream.Write(utf8.data(), n) != n)
        return false;
    return SetData(stream);
}

bool WYNTextClipboard::GetBytes(std::string& bytes)
{
    if (!IsDataAvailable())
        return false;
    std::unique_ptr<WYNStream> data = GetData();
    const uint8_t* block = data->GetReadMemoryPtr();
    int64_t left = data->BytesLeft();
    if (block && left > 0)
        bytes.assign(reinterpret_cast<const char*>(block), size_t(left));
    bytes.resize(std::char_traits<char>::length(bytes.c_str()));
    return true;
}

WYNString WYNTextClipboard::GetText()
{
    std::string bytes;
    if (!GetBytes(bytes))
        return WYNString();
    return WYNString(bytes.c_str());
}

bool WYNTextClipboard::GetText(WCHAR* buffer, int capacity)
{
    std::string bytes;
    if (!buffer || capacity < 1 || !GetBytes(bytes))
        return false;
    SBCSToUnicode(bytes.c_str(), buffer, capacity);
    // Set so the buffer ends terminated even when the conversion filled all of it.
    buffer[capacity - 1] = 0;
    return true;
}
