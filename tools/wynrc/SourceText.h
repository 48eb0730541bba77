// Values of a resource source as words: numbers, floats, texts, and the name=value words
// of a statement. Both directions live here, so what the decompiler prints is what the
// source reader takes.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace wynrc {

// Numbers: decimal with an optional "-", or hexadecimal after "0x". False when the word
// is not one or does not fit 32 bits (signed for Int, unsigned for Unsigned).
bool ParseInt(const std::string& word, int32_t& value);
bool ParseUnsigned(const std::string& word, uint32_t& value);
// The id of a picture, string, dialog or menu (`kind`), which the set's id tables hold
// from 0 to ResourceLayout::kMaxId. False when the word is no number, and false with a
// message in `why` when it is a number past the tables.
bool ParseResourceId(const char* kind, const std::string& word, uint32_t& id, std::string& why);
// A float in C notation ("0.2", "-1e3", "inf"); stored as its IEEE bits.
bool ParseFloatBits(const std::string& word, uint32_t& bits);
std::string FloatWord(uint32_t bits);  // the shortest word that reads back to the same bits
std::string HexWord(uint32_t value);   // "0x..." for flag words

// UTF-8 to UTF-16; false with a message for bytes that are not UTF-8 or a 0 character (a
// reader would end the text there).
bool ToUnits(const std::string& utf8, std::u16string& units, std::string& error);
// UTF-16 as one quoted source word; a lone surrogate shows as \uXXXX.
std::string QuoteUnits(const std::u16string& units);
// The character at units[i], a surrogate pair whole (a lone surrogate as itself); i moves
// past it.
char32_t NextCode(const std::u16string& units, size_t& i);

// The name=value words of a statement after its fixed words.
class NamedWords {
public:
    // False with a message for a word without "=" or a name given twice.
    bool Parse(const std::vector<std::string>& words, size_t first, std::string& error);
    // The value of `name`, marking it used; null when absent.
    const std::string* Take(const std::string& name);
    // The first name nobody took; empty when all were.
    std::string Unused() const;

private:
    std::map<std::string, std::string> values_;
    std::vector<std::string> order_;
    std::map<std::string, bool> used_;
};

}  // namespace wynrc
