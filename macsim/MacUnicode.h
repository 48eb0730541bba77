// UTF-8 and UTF-16 for macsim's own use: host names are UTF-8, File Manager names UTF-16.
#pragma once

#include "MacTypes.h"

#include <string>
#include <string_view>

struct HFSUniStr255;

namespace macsim {

// Invalid bytes become U+FFFD.
std::u16string Utf8ToUtf16(std::string_view text);
// False for a lone surrogate.
bool Utf16ToUtf8(const UniChar* text, size_t length, std::string& out);
// For display texts (titles, menu items): a lone surrogate becomes U+FFFD.
std::string Utf16ToUtf8Lossy(const UniChar* text, size_t length);

// The host name of a File Manager name: '/' (which the Mac allows in names) is stored as
// ':'. False for a name that cannot name an entry: empty, over 255 bytes, ".", "..", or
// holding NUL, ':' or a lone surrogate.
bool HostNameFromUnicode(const UniChar* name, size_t length, std::string& hostName);
// The File Manager name of a host entry (':' shown as '/'); false when it exceeds 255 units.
bool UnicodeFromHostName(std::string_view hostName, HFSUniStr255& name);

}  // namespace macsim
