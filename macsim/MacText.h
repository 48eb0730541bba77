// Text conversions used across macsim: Pascal strings and UTF-16 to and from UTF-8.
#pragma once

#include "Alerts.h"

#include <string>

namespace macsim {

// The bytes of a Pascal string (empty for null).
std::string FromPascal(ConstStr255Param text);
// At most 255 bytes of text as a Pascal string.
void ToPascal(const std::string& text, Str255 out);
// UTF-16 to UTF-8; an unpaired surrogate becomes U+FFFD.
std::string Utf16ToUtf8(const UniChar* text, size_t length);
std::u16string Utf8ToUtf16(const std::string& text);

}  // namespace macsim
