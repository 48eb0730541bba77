// Texts shown on the installer's pages.
#pragma once

#include "WYNTypes.h"

#include <cstddef>

// The size in the largest unit it exceeds: "%.2f %s" with the GB, MB or KB unit above
// 2^30, 2^20 or 1024 bytes, else "%d %s" with the bytes unit. At most room units with the
// terminator go to out.
void FormatSize(double bytes, WCHAR* out, size_t room, const WCHAR* bytesUnit,
                const WCHAR* kbUnit, const WCHAR* mbUnit, const WCHAR* gbUnit);

// The host of "scheme://host/path": the text between the URL's second slash and the next
// one (or the end); empty when the URL has fewer than two slashes. At most room bytes with
// the terminator go to out.
void GetSiteFromUrl(const char* url, char* out, size_t room);
