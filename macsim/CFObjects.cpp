/*
 * Reference-counted CF strings and file URLs. Strings keep UTF-8 text and convert to UTF-16 only
 * when asked for a length or characters, and URLs copy the text of the string they were made from.
 * CFRetain and CFRelease share one lock for every object's count and delete an object through its
 * virtual destructor when the count reaches zero.
 */
#include "CFObjects.h"

#include "MacUnicode.h"

#include <mutex>

struct __CFString : macsim::CFObject {
    std::string text;
};

struct __CFURL : macsim::CFObject {
    std::string path;
};

namespace {

std::mutex gReferences;

bool ValidIn(const char* text, CFStringEncoding encoding)
{
    // Only ASCII is checked; bytes for any other encoding are stored as given, unconverted.
    if (encoding != kCFStringEncodingASCII)
        return true;
    for (const char* c = text; *c; ++c)
        if (UInt8(*c) >= 0x80)
            return false;
    return true;
}

}  // namespace

CFStringRef CFStringCreateWithCString(CFAllocatorRef, const char* text, CFStringEncoding encoding)
{
    if (!text || !ValidIn(text, encoding))
        return nullptr;
    auto string = new __CFString;
    string->text = text;
    return string;
}

CFStringRef CFStringCreateWithCharacters(CFAllocatorRef, const UniChar* chars, CFIndex length)
{
    if (length < 0 || (length && !chars))
        return nullptr;
    auto string = new __CFString;
    string->text = macsim::Utf16ToUtf8Lossy(chars, size_t(length));
    return string;
}

CFURLRef CFURLCreateWithFileSystemPath(CFAllocatorRef, CFStringRef path, CFURLPathStyle style, Boolean)
{
    if (!path || style != kCFURLPOSIXPathStyle)
        return nullptr;
    auto url = new __CFURL;
    url->path = path->text;
    return url;
}

CFIndex CFStringGetLength(CFStringRef string)
{
    // Recomputed on each call: "é" is two UTF-8 bytes but one unit, and a character outside the
    // BMP counts as two units.
    return string ? CFIndex(macsim::Utf8ToUtf16(string->text).size()) : 0;
}

void CFStringGetCharacters(CFStringRef string, CFRange range, UniChar* buffer)
{
    if (!string || !buffer || range.location < 0 || range.length <= 0)
        return;
    std::u16string units = macsim::Utf8ToUtf16(string->text);
    // Copying stops at the string's end and leaves the rest of the buffer untouched.
    for (CFIndex i = 0; i < range.length && size_t(range.location + i) < units.size(); ++i)
        buffer[i] = units[size_t(range.location + i)];
}

CFTypeRef CFRetain(CFTypeRef object)
{
    if (object) {
        std::lock_guard<std::mutex> hold(gReferences);
        ++const_cast<macsim::CFObject*>(static_cast<const macsim::CFObject*>(object))->references;
    }
    return object;
}

void CFRelease(CFTypeRef object)
{
    if (!object)
        return;
    auto* base = const_cast<macsim::CFObject*>(static_cast<const macsim::CFObject*>(object));
    {
        std::lock_guard<std::mutex> hold(gReferences);
        if (--base->references > 0)
            return;
    }
    // Deleted outside the lock because a destructor may release objects it holds, as an array
    // does, and that CFRelease would lock the same non-recursive mutex again.
    delete base;
}

namespace macsim {

std::string TextOfCFString(CFStringRef string) { return string ? string->text : std::string(); }

std::string PathOfCFURL(CFURLRef url) { return url ? url->path : std::string(); }

}  // namespace macsim
