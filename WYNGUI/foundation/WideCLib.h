// The framework's C library for 16-bit text: string functions under the usual C names,
// Win32 extras, number parsing and printing, 16-bit line input and output on C streams, a
// printf engine for 16-bit format texts, and wildcard name matching.
//
// Every wcs* name here is a char16_t overload with C++ linkage, so it never meets the C
// library's 32-bit wchar_t function of the same name. Texts end with a zero unit; pointer
// arguments must not be null unless stated. Case mapping folds the ASCII letters only (what
// the C locale does), for 16-bit units and bytes alike.
#pragma once

#include "WYNTypes.h"

#include <cstdarg>
#include <cstddef>
#include <cstdio>
// Before the overloads below: the C++ library's std:: names for the C functions must be
// bound to the wchar_t ones alone, or its own uses of them become ambiguous.
#include <cwchar>

// ---- Strings ----

size_t wcslen(const WCHAR* s);
int lstrlenW(const WCHAR* s);  // null gives 0
int lstrlenA(const char* s);   // null gives 0
WCHAR* wcscpy(WCHAR* dst, const WCHAR* src);
// Copies at most n units; zero-fills the rest of the n when src is shorter, and writes no
// terminator when src has n units or more.
WCHAR* wcsncpy(WCHAR* dst, const WCHAR* src, size_t n);
WCHAR* wcscat(WCHAR* dst, const WCHAR* src);

// Comparisons give the difference of the first unequal units (after ASCII folding for the
// case-insensitive ones); counted forms compare at most n units and give 0 for n below 1.
int wcscmp(const WCHAR* a, const WCHAR* b);
int wcsncmp(const WCHAR* a, const WCHAR* b, int n);
int wcscoll(const WCHAR* a, const WCHAR* b);
int wcsicmp(const WCHAR* a, const WCHAR* b);
int wcsicoll(const WCHAR* a, const WCHAR* b);
int wcsnicmp(const WCHAR* a, const WCHAR* b, int n);
int stricmp(const char* a, const char* b);
int strnicmp(const char* a, const char* b, int n);

// Searches; the terminator counts as part of s for wcschr and wcsrchr (c = 0 finds it).
const WCHAR* wcschr(const WCHAR* s, WCHAR c);
WCHAR* wcschr(WCHAR* s, WCHAR c);
const WCHAR* wcsrchr(const WCHAR* s, WCHAR c);
WCHAR* wcsrchr(WCHAR* s, WCHAR c);
// Null when s is empty; s itself when sub is empty and s is not.
const WCHAR* wcsstr(const WCHAR* s, const WCHAR* sub);
WCHAR* wcsstr(WCHAR* s, const WCHAR* sub);
const WCHAR* wcspbrk(const WCHAR* s, const WCHAR* set);
WCHAR* wcspbrk(WCHAR* s, const WCHAR* set);
size_t wcsspn(const WCHAR* s, const WCHAR* set);
size_t wcscspn(const WCHAR* s, const WCHAR* set);

// In-place case mapping and reversal; each returns its argument.
WCHAR* wcsupr(WCHAR* s);
WCHAR* wcslwr(WCHAR* s);
char* strupr(char* s);
char* strlwr(char* s);
WCHAR* wcsrev(WCHAR* s);

bool _istdigit(WCHAR u);  // "0" to "9"
bool _istspace(WCHAR u);  // blank or 9 to 13

// ---- Numbers ----

// strtol on 16-bit units, saturating at the 32-bit limits with errno ERANGE; *end (when
// end is not null) gets the position after the last digit, or s when no digit was read.
LONG wcstol(const WCHAR* s, WCHAR** end, int base);
int _wtoi(const WCHAR* s);
// The longest decimal number (sign, digits, point, exponent) at the start of s after white
// space; 0 with *end = s when there is none. Independent of the C locale.
double wcstod(const WCHAR* s, WCHAR** end);
// The decimal form of value; radix is ignored. buffer holds at least 12 units.
WCHAR* _itow(int value, WCHAR* buffer, int radix);
// Formats value with the C library as "%.<precision><type>", type being 'E', 'G', 'e' or
// 'f' when given, else 'g'; at most room-1 bytes and a terminator. Returns buffer.
char* x_gcvt(double value, int precision, int type, char* buffer, size_t room);

// ---- Formatted output ----

// Where the printf engine sends its units.
enum WidePrintMode : int {
    kWidePrintStream = 1,  // each unit as two bytes, most significant first
    kWidePrintBuffer = 2,
};
struct WidePrintTarget {
    FILE* stream = nullptr;  // stream mode
    WCHAR* buffer = nullptr; // buffer mode: units are stored while the count is below limit
    size_t limit = 0;
};

// The engine: formats into target and returns the number of units the whole output has
// (in buffer mode units past the limit are counted but not stored; in stream mode only
// units written in full are counted), or -1 when that number does not fit an int.
// Conversions: d i u o x X, p, e E f g G, c, s (16-bit text), n; sizes "h" (16-bit), "l"
// (32-bit, as plain: the framework's long is 32-bit), "ll" and "I64" (64-bit); "L" is
// ignored. "%S", "%C" and unknown conversions print their letter and take no argument.
int fmt_wprint(WidePrintTarget* target, const WCHAR* format, int mode, va_list args);

// Outputs one unit and returns the updated count.
int print_wchar(WCHAR unit, WidePrintTarget* target, int mode, int count);

// Whether a format from outside (a resource string) can be formatted with arguments of
// the given kinds, one letter each in order: 'i' an integer of int size or less, 'l' a
// 64-bit integer, 'f' a floating value, 's' 16-bit text, 'p' any other pointer. Each
// directive, "*" widths included, must read the next argument of its kind; arguments left
// over are harmless. "%n" never fits, and "%p" fits only a 'p' argument.
bool wyn_format_takes(const WCHAR* format, const char* kinds);

// The bounded core every formatting call of the project goes through: writes at most
// room-1 units and a terminator (nothing when room is 0, so a null buffer measures) and
// returns the length of the whole output, as vsnprintf does (-1 past INT_MAX units).
int wyn_vsnwprintf(WCHAR* buffer, size_t room, const WCHAR* format, va_list args);
int wyn_snwprintf(WCHAR* buffer, size_t room, const WCHAR* format, ...);

// The Win32-style names, kept for code written against them: the buffer must hold the
// whole output. Use the wyn_ forms with a room instead.
int vswprintf(WCHAR* buffer, const WCHAR* format, va_list args);
int swprintf(WCHAR* buffer, const WCHAR* format, ...);

// ---- 16-bit units on C streams (two bytes each, most significant first) ----

// Return the unit, or 0xFFFF when a write fails.
WCHAR uc_fputc(WCHAR unit, FILE* stream);
WCHAR uc_putc(WCHAR unit, FILE* stream);
// Writes the text without its terminator; returns the number of units written.
int fputws(const WCHAR* text, FILE* stream);
// Reads units up to and including a line feed, n-1 units, or the end of the stream, and
// terminates them; null when n is below 1 or the stream ended before any unit.
WCHAR* fgetws(WCHAR* buffer, int n, FILE* stream);

// Scans text with the C library's sscanf (both texts taken as UTF-8, each at most 259
// bytes), argument being its one output pointer; returns sscanf's result.
int swscanf(const WCHAR* text, const WCHAR* format, void* argument);

// ---- Wildcard matching ----

// wcsncmp and wcscmp where "?" on either side matches any unit.
int wcsncmpwithjoker(const WCHAR* a, const WCHAR* b, int n);
int wcscmpwithjoker(const WCHAR* a, const WCHAR* b);
// Matches a file name against a pattern of "*" and "?" without regard to ASCII case.
bool CompareWithStars(const WCHAR* name, const WCHAR* pattern);
