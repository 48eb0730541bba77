// C streams opened by framework paths: UTF-16 or UTF-8, Windows or POSIX form, relative to
// the current directory, matched without regard to case (WYNPath.h). Opening never changes
// a file's mode; a file created here gets 0644 under the umask.
#pragma once

#include "WYNTypes.h"

#include <cstdio>

// Null (errno set) when the path is too long, not valid text, or fopen fails. A UTF-16
// mode holds at most 19 units.
FILE* WYNfopen(const WCHAR* path, const char* mode);
FILE* WYNfopen(const WCHAR* path, const WCHAR* mode);
FILE* WYNfopen(const char* path, const char* mode);
FILE* WYNfopen(const char* path, const WCHAR* mode);

// fgets, then one trailing CR or LF is removed (of "\r\n" the CR stays).
char* WYNfgets(char* buffer, int size, FILE* stream);
