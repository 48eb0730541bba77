/*
 * Tests the config-line lexer. ReadNextWord splits a line into words at separators and quotes, and
 * ReadNextLineKeepTrailingComments yields a file's lines. ReadNextToken reads words straight from
 * a stream, and small helpers turn escape bytes, quotes and platform names. The two helpers below
 * run the readers over a string, so each table case compares whole lists of words or lines.
 */
#include "ConfigLexer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Every word of a line, as the reader gives them.
std::vector<std::string> Words(const std::string& line)
{
    std::vector<std::string> words;
    char word[kConfigLineSize];
    // Each call fills word and returns where the next read starts, or null once no word is left.
    // The loop stops on that null, so a line whose first word ends it, such as "ab\"cd\" e", gives
    // an empty list.
    for (const char* p = ReadNextWord(line.c_str(), word, sizeof word); p;
         p = ReadNextWord(p, word, sizeof word))
        words.push_back(word);
    return words;
}

std::vector<std::string> Lines(const std::string& bytes)
{
    // fmemopen serves the string's bytes as a read-only stream, so the line reader runs as it
    // would on a file. The cast only fits the function's non-const buffer parameter.
    FILE* file = fmemopen(const_cast<char*>(bytes.data()), bytes.size(), "r");
    std::vector<std::string> lines;
    static char line[kConfigLineSize];
    while (ReadNextLineKeepTrailingComments(file, line, sizeof line))
        lines.push_back(line);
    std::fclose(file);
    return lines;
}

using List = std::vector<std::string>;

}  // namespace

TEST(ConfigLexer, WordsOfALine)
{
    // Each case pairs a line with its expected words. Separators include ',', '|', '(', ')' and
    // '=' as well as blanks, so "Label a,b|c(d)e=f" gives seven words.
    const struct {
        const char* line;
        List words;
    } cases[] = {
        {"Label a,b|c(d)e=f", {"Label", "a", "b", "c", "d", "e", "f"}},
        {"Dest \"Program Files\" x", {"Dest", "Program Files", "x"}},
        {"a \"\" b", {"a", "", "b"}},
        {"a // comment b", {"a"}},
        {"a b//c", {"a", "b//c"}},                   // "//" inside a word is kept
        {"caf\xC3\xA9 x", {"caf", "x"}},             // bytes above 0x7F separate words
        {"\"caf\xC3\xA9\" x", {"caf\xC3\xA9", "x"}}, // unless quoted
        {"ab\"cd\" e", {}},                          // a quote opening mid-word ends the line
        {"x ab\"cd\" e", {"x"}},
        {"a\\\"b c\" d", {"a\\b c", "d"}},           // ...unless escaped by a backslash
        {"\"open to the end", {"open to the end"}},
        {"a \a b", {"a"}},                           // BEL ends the line's words
        {"a \n b", {"a"}},
        {"  \t ", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Words(c.line), c.words) << c.line;
}

TEST(ConfigLexer, MissingWordLeavesTheOutputAndTheLineEnded)
{
    char word[8] = "keep";
    const char* p = ReadNextWord("only", word, sizeof word);
    ASSERT_NE(p, nullptr);
    // The first read wrote "only" into word, so the marker is put back before checking that the
    // next read leaves it alone.
    std::strcpy(word, "keep");
    EXPECT_EQ(ReadNextWord(p, word, sizeof word), nullptr);
    EXPECT_STREQ(word, "keep");
    EXPECT_EQ(ReadNextWord(nullptr, word, sizeof word), nullptr);
    EXPECT_STREQ(word, "keep");
}

TEST(ConfigLexer, LongWordsAreBoundByTheirField)
{
    std::string line = "x " + std::string(3500, 'w') + " tail";
    FixedText<260> field;
    // The inner call reads "x". The outer one meets the 3500-byte word, which a 260-byte field
    // cuts to 259 characters plus the terminator. The returned pointer still lies past the whole
    // word, so the next read gets "tail".
    const char* p = ReadNextWord(ReadNextWord(line.c_str(), field), field);
    EXPECT_EQ(field.Length(), 259u);
    ReadNextWord(p, field);
    EXPECT_STREQ(field, "tail");
}

// Lines end at LF, CR LF or a lone CR. Empty, tab-only, comment, control-byte and high-byte lines
// are skipped. The file's last line comes back even when blank, and spaces alone count as text.
TEST(ConfigLexer, LinesOfAFile)
{
    const struct {
        const char* name;
        std::string bytes;
        List lines;
    } cases[] = {
        {"LF", "a\nb\n", {"a", "b"}},
        {"CR LF", "a\r\nb\r\n", {"a", "b"}},
        {"lone CR", "a\rb\r", {"a", "b"}},
        {"blank line at the end", "a\n\n\t", {"a", "\t"}},
        {"no end", "a\nb", {"a", "b"}},
        {"blank and comment lines", "\n\t\n// note\na\n\x01\nb", {"a", "b"}},
        {"a line of high bytes is blank", "\xC3\xA9\xC3\xA9\na", {"a"}},
        {"blank line at the end is returned", "a\n// last", {"a", "// last"}},
        {"spaces are not blank", "  \na", {"  ", "a"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Lines(c.bytes), c.lines) << c.name;
}

TEST(ConfigLexer, OverlongLineLosesItsByteAtTheLimit)
{
    std::string bytes = std::string(3999, 'a') + "X" + "rest\nnext\n";
    List lines = Lines(bytes);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], std::string(3999, 'a'));
    EXPECT_EQ(lines[1], "rest");
    EXPECT_EQ(lines[2], "next");
}

// The 6-byte buffer keeps five characters, so the quoted token "two words" comes back as "two w".
// An unclosed quote runs to the end of the stream.
TEST(ConfigLexer, OlderTokenReader)
{
    std::string bytes = "\r\n  first \"two words\"\nlongtoken\n\"unclosed";
    FILE* file = fmemopen(&bytes[0], bytes.size(), "r");
    char token[6];
    std::vector<std::string> tokens;
    while (ReadNextToken(file, token, sizeof token))
        tokens.push_back(token);
    std::fclose(file);
    EXPECT_EQ(tokens, (List{"first", "two w", "longt", "unclo"}));
}

// RedoLineReturn turns the bytes 0x0E and 0x0B into CR and LF, and DegommeLineReturn turns them
// back. ReplaceQuotes swaps 0xA4 and '"' both ways. str2platform matches names exactly, so a name
// differing only in case gives 0.
TEST(ConfigLexer, EscapesAndPlatforms)
{
    char text[] = "a\x0E" "b\x0B" "c";
    RedoLineReturn(text);
    EXPECT_STREQ(text, "a\rb\nc");
    DegommeLineReturn(text);
    EXPECT_STREQ(text, "a\x0E" "b\x0B" "c");

    // "ä" is C3 A4: its A4 is not an escaped quote.
    char quoted[] = "\xA4/A b\xA4 J\xC3\xA4ger \"x\"";
    ReplaceQuotes(quoted);
    EXPECT_STREQ(quoted, "\"/A b\" J\xC3\xA4ger \xA4x\xA4");

    EXPECT_EQ(str2platform("platformMac"), 0);
    EXPECT_EQ(str2platform("platformPC"), 1);
    EXPECT_EQ(str2platform("platformPCMAC"), 2);
    EXPECT_EQ(str2platform("platformpc"), 0);
}
