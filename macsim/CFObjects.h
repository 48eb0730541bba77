// The few Core Foundation objects the framework hands around: strings and file URLs,
// reference counted and released with CFRelease. Text is kept as UTF-8.
#pragma once

#include "MacTypes.h"

#include <string>

typedef void* CFAllocatorRef;  // as CarbonEvents.h has it
typedef const void* CFTypeRef;
typedef const struct __CFString* CFStringRef;
typedef const struct __CFURL* CFURLRef;
typedef UInt32 CFStringEncoding;
typedef long CFIndex;

#define kCFAllocatorDefault (static_cast<CFAllocatorRef>(nullptr))

enum : CFStringEncoding {
    kCFStringEncodingMacRoman = 0,
    kCFStringEncodingASCII = 0x0600,
    kCFStringEncodingUTF8 = 0x08000100,
};
enum CFURLPathStyle { kCFURLPOSIXPathStyle = 0 };

// Null for a null text, or text that is not valid in the encoding (ASCII: bytes below 0x80).
CFStringRef CFStringCreateWithCString(CFAllocatorRef alloc, const char* text, CFStringEncoding encoding);
// From UTF-16 units; an unpaired surrogate becomes U+FFFD. Null for null units with a length.
CFStringRef CFStringCreateWithCharacters(CFAllocatorRef alloc, const UniChar* chars, CFIndex length);
CFURLRef CFURLCreateWithFileSystemPath(CFAllocatorRef alloc, CFStringRef path, CFURLPathStyle style,
                                       Boolean isDirectory);
// The length of a string in UTF-16 units, and a copy of a range of them.
struct CFRange {
    CFIndex location;
    CFIndex length;
};
inline CFRange CFRangeMake(CFIndex location, CFIndex length) { return CFRange{location, length}; }
CFIndex CFStringGetLength(CFStringRef string);
// Units outside the string are not copied.
void CFStringGetCharacters(CFStringRef string, CFRange range, UniChar* buffer);
CFTypeRef CFRetain(CFTypeRef object);
void CFRelease(CFTypeRef object);

namespace macsim {

// Base of every object above: a count of references and a virtual destructor.
struct CFObject {
    virtual ~CFObject() = default;
    int references = 1;  // guarded by the objects' lock (CFObjects.cpp)
};

// The UTF-8 text of a string, and the simulated path of a file URL; "" for null.
std::string TextOfCFString(CFStringRef string);
std::string PathOfCFURL(CFURLRef url);

}  // namespace macsim
