// Texts shown on the installer's pages.
#pragma once

#include "WYNTypes.h"

#include <cstddef>

// The size in the largest unit it exceeds: "%.2f %s" with the GB, MB or KB unit above
// 2^30, 2^20 or 1024 bytes, else "%d %s" with the bytes unit, or with oneByteUnit, when
// given and not empty, for a single byte. At most room units with the terminator go to out.
void FormatSize(double bytes, WCHAR* out, size_t room, const WCHAR* bytesUnit,
                const WCHAR* kbUnit, const WCHAR* mbUnit, const WCHAR* gbUnit,
                const WCHAR* oneByteUnit = nullptr);

// The least size, no smaller than bytes, that FormatSize writes as it is: bytes rounded up
// to a whole byte, or to a hundredth of the unit they are written in. For a figure a
// reader is to give in full, which a rounding down would leave short.
double SizeShownAtLeast(double bytes);

// The host of "scheme://host/path": the text between the URL's second slash and the next
// one (or the end); empty when the URL has fewer than two slashes. At most room bytes with
// the terminator go to out.
void GetSiteFromUrl(const char* url, char* out, size_t room);
