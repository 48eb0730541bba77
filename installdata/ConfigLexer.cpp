/*
 * Splits configuration text into lines and words. ReadNextLineKeepTrailingComments fills a
 * caller's buffer, then ReadNextWord walks it: each call takes the previous call's return as its
 * position, so a null return ends every later read of that line. ReadNextToken reads straight from
 * the file instead, and the other helpers edit a value in place after it is read.
 */
#include "ConfigLexer.h"

#include <cstring>

bool IsIgnoredChar(char byte)
{
    // The signed cast makes bytes 0x80-0xFF negative, so they act as separators.
    return static_cast<signed char>(byte) < 0x21 || byte == ',' || byte == '|' ||
           byte == '(' || byte == ')' || byte == '=';
}

bool IsBlankOrCommentLine(const char* line)
{
    if (line[0] == '/' && line[1] == '/')
        return true;
    for (const char* p = line; *p; ++p)
        if (static_cast<signed char>(*p) >= 0x20)
            return false;
    return true;
}

bool ReadNextLineKeepTrailingComments(FILE* file, char* buffer, int size)
{
    for (;;) {
        if (std::feof(file))
            return false;
        int length = 0;
        buffer[0] = 0;
        int c;
        while ((c = std::getc(file)) != EOF && c != '\r' && c != '\n') {
            buffer[length++] = char(c);
            // A cut line is returned at once, even when it is blank or a comment.
            if (length == size) {
                // The line does not fit: its last byte read gives way to the terminator.
                buffer[size - 1] = 0;
                return true;
            }
        }
        // End of file before any byte: there is no further line, not an empty one.
        if (c == EOF && length == 0)
            return false;
        if (c == '\r') {
            int next = std::getc(file);
            if (next != '\n' && next != EOF)
                std::ungetc(next, file);
        }
        buffer[length] = 0;
        // feof is set only by a read past the end, so a final blank line that ends in LF is
        // skipped, and the call returns false.
        if (!IsBlankOrCommentLine(buffer) || std::feof(file))
            return true;
    }
}

const char* ReadNextWord(const char* position, char* out, size_t outSize)
{
    if (!position)
        return nullptr;
    const char* p = position;
    while (*p && IsIgnoredChar(*p)) {
        // An LF or BEL among the leading separators ends the line's words.
        if (*p == '\n' || *p == '\a')
            return nullptr;
        ++p;
    }
    if (*p == 0 || (p[0] == '/' && p[1] == '/'))
        return nullptr;

    char word[kConfigLineSize];
    size_t length = 0;
    bool quoted = false;
    for (; *p; ++p) {
        if (*p == '"') {
            // A quote opening inside a word ends the line unless a backslash comes before it, and
            // the backslash is kept. An unclosed quote runs to the line's end.
            if (!quoted && length > 0 && word[length - 1] != '\\')
                return nullptr;
            quoted = !quoted;
            continue;
        }
        if (!quoted && IsIgnoredChar(*p))
            break;
        if (length < sizeof word - 1)
            word[length++] = *p;
    }
    // With outSize 0 the word is skipped and out is left untouched.
    if (outSize > 0) {
        size_t n = Utf8FitLength(word, length, outSize - 1);
        std::memcpy(out, word, n);
        out[n] = 0;
    }
    return p;
}

bool ReadNextToken(FILE* file, char* buffer, int size)
{
    if (size < 1)
        return false;
    buffer[0] = 0;
    int c;
    while ((c = std::getc(file)) == '\r' || c == '\n' || c == ' ')
        ;
    if (c == EOF)
        return false;
    bool quoted = c == '"';
    if (quoted)
        c = std::getc(file);
    int length = 0;
    for (; c != EOF; c = std::getc(file)) {
        if (quoted ? c == '"' : (c == '\r' || c == '\n' || c == ' '))
            break;
        // Bytes past size - 1 are still consumed and lost, as is the closing quote or separator.
        if (length < size - 1)
            buffer[length++] = char(c);
    }
    buffer[length] = 0;
    return true;
}

int str2platform(const char* word)
{
    if (std::strcmp(word, "platformPC") == 0)
        return 1;
    if (std::strcmp(word, "platformPCMAC") == 0)
        return 2;
    return 0;
}

void RedoLineReturn(char* text)
{
    for (char* p = text; *p; ++p) {
        if (*p == 0x0E)
            *p = '\r';
        else if (*p == 0x0B)
            *p = '\n';
    }
}

void DegommeLineReturn(char* text)
{
    for (char* p = text; *p; ++p) {
        if (*p == '\r')
            *p = 0x0E;
        else if (*p == '\n')
            *p = 0x0B;
    }
}

void ReplaceQuotes(char* text)
{
    const char kEscapedQuote = char(0xA4);
    unsigned char* p = reinterpret_cast<unsigned char*>(text);
    size_t length = std::strlen(text);
    for (size_t i = 0; i < length;) {
        size_t n = Utf8CharLength(p + i, length - i);
        if (n > 1) {
            i += n;
            continue;
        }
        if (text[i] == '"')
            text[i] = kEscapedQuote;
        else if (text[i] == kEscapedQuote)
            text[i] = '"';
        ++i;
    }
}
