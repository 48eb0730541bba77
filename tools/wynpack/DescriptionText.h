// Checks of the values a product description gives, made while it is read so that a
// message can name the line: a text that config.ini could not carry whole (the reader
// would cut it to its field, split it at a quote or a line end, or drop an unsafe path)
// is refused here rather than written changed.
#pragma once

#include <string>

namespace wynpack {

enum class TextRule {
    kPlain,          // no double quote, line end or NUL
    kRelativePath,   // kPlain, and neither absolute nor holding ".."
    kQuotesAllowed,  // quotes travel as 0xA4, so that byte is refused instead
};

// room is the field's size with its terminator.
bool CheckText(const std::string& text, size_t room, TextRule rule, std::string& why);
// "yes" 1, "no" 0.
bool ParseYesNo(const std::string& word, long long& value, std::string& why);
// A decimal number within a 32-bit int.
bool ParseInt(const std::string& word, long long& value, std::string& why);
// "English,French..." into language bits (1 English, 2 French, 4 German, 8 Japanese).
bool ParseLanguages(const std::string& list, int& mask, std::string& why);

}  // namespace wynpack
