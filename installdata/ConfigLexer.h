// The lexical layer of "config.ini": lines, words and the escapes of values.
//
// A line holds at most kConfigLineSize - 1 bytes; a longer one keeps its first
// kConfigLineSize - 1 bytes, loses the next one, and its rest is read as the next line.
// Lines end in CR, LF or CR LF. Words are separated by any byte whose signed value is
// below 0x21 (controls, the blank and every byte 0x80-0xFF) and by , | ( ) =; inside double
// quotes those bytes belong to the word and the quotes are dropped. "//" at the start of a
// line or a word starts a comment.
#pragma once

#include "FixedText.h"

#include <cstddef>
#include <cstdio>

enum : int { kConfigLineSize = 4000 };

bool IsIgnoredChar(char byte);

// A line made only of bytes whose signed value is below 0x20, or starting with "//".
bool IsBlankOrCommentLine(const char* line);

// The next line that is neither blank (only bytes whose signed value is below 0x20) nor a
// comment; at the end of the file a blank or comment line is returned as it is. False when
// no byte is left. size must be at least 2.
bool ReadNextLineKeepTrailingComments(FILE* file, char* buffer, int size);

// Reads the word at position (within a line) into out, cut to outSize - 1 bytes at a whole
// UTF-8 character, and returns the position just after it. Null when the line has no
// further word, or when position is null (so every later read on the line yields nothing);
// out is then left as it was.
const char* ReadNextWord(const char* position, char* out, size_t outSize);
template <size_t N>
const char* ReadNextWord(const char* position, FixedText<N>& out)
{
    return ReadNextWord(position, out.Buffer(), N);
}

// The older token reader, kept for files of its time: skips CR, LF and blanks, then reads
// a token in double quotes up to the closing quote, or an unquoted one up to CR, LF or a
// blank; at most size - 1 bytes are kept. False when the file ended before a token.
bool ReadNextToken(FILE* file, char* buffer, int size);

// "platformMac" 0, "platformPC" 1, "platformPCMAC" 2, anything else 0.
int str2platform(const char* word);

// Folder names and shortcut texts carry 0x0E for CR and 0x0B for LF, so a value stays on
// one line: RedoLineReturn turns them back, DegommeLineReturn does the reverse.
void RedoLineReturn(char* text);
void DegommeLineReturn(char* text);

// Swaps '"' and 0xA4 both ways (0xA4 stands for a double quote in option texts). Bytes of
// a well-formed multi-byte UTF-8 character are left alone, so 0xA4 inside one stays.
void ReplaceQuotes(char* text);
