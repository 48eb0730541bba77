/*
 * Validates single values of a product description before any config.ini is written. Each function
 * returns false and sets why to a phrase that the caller adds after the field's name and the line
 * number.
 */
#include "DescriptionText.h"

#include "InstallPaths.h"

#include <climits>
#include <sstream>
#include <strings.h>

namespace wynpack {

bool CheckText(const std::string& text, size_t room, TextRule rule, std::string& why)
{
    // Applies the same limits ConfigWriter enforces: room counts the terminator, so room 260
    // allows 259 bytes.
    if (text.size() >= room) {
        why = "longer than " + std::to_string(room - 1) + " bytes";
        return false;
    }
    for (char c : text) {
        if (c == '\r' || c == '\n' || c == 0) {
            why = "holds a line end or a NUL";
            return false;
        }
        if (c == '"' && rule != TextRule::kQuotesAllowed) {
            why = "holds a double quote";
            return false;
        }
        // Only texts whose quotes become 0xA4 must not already hold that byte.
        if (static_cast<unsigned char>(c) == 0xA4 && rule == TextRule::kQuotesAllowed) {
            why = "holds the byte 0xA4, which stands for a double quote";
            return false;
        }
    }
    if (text == "{") {
        why = "\"{\" would end the line's values";
        return false;
    }
    // The path rule is applied last, and only for kRelativePath; the test itself is
    // IsUnsafeRelativePath's.
    if (rule == TextRule::kRelativePath && IsUnsafeRelativePath(text.c_str())) {
        why = "not a relative path that stays inside its folder";
        return false;
    }
    return true;
}

bool ParseYesNo(const std::string& word, long long& value, std::string& why)
{
    if (word != "yes" && word != "no") {
        why = "is yes or no, not \"" + word + "\"";
        return false;
    }
    // Only the exact lowercase words are accepted, so Yes is refused.
    value = word == "yes";
    return true;
}

bool ParseInt(const std::string& word, long long& value, std::string& why)
{
    // Allows an optional leading minus, then digits, up to 11 characters in all. That keeps stoll
    // in range, and the range test then refuses values such as 9999999999.
    size_t digits = word.size() > 0 && word[0] == '-' ? 1 : 0;
    bool ok = word.size() > digits && word.size() <= 11 &&
              word.find_first_not_of("0123456789", digits) == std::string::npos;
    if (ok) {
        value = std::stoll(word);
        ok = value >= INT_MIN && value <= INT_MAX;
    }
    if (!ok)
        why = "is a whole number, not \"" + word + "\"";
    return ok;
}

bool ParseLanguages(const std::string& list, int& mask, std::string& why)
{
    static const char* const kNames[] = {"English", "French", "German", "Japanese"};
    mask = 0;
    std::stringstream in(list);
    std::string item;
    // Case is ignored and each name adds its bit, so english,German gives 1|4 = 5. An empty item,
    // as in English,,French, matches no name and fails; a repeated name adds nothing.
    while (std::getline(in, item, ',')) {
        int bit = 0;
        for (int i = 0; i < 4; ++i)
            if (strcasecmp(item.c_str(), kNames[i]) == 0)
                bit = 1 << i;
        if (!bit) {
            why = "\"" + item + "\" is not English, French, German or Japanese";
            return false;
        }
        mask |= bit;
    }
    // An empty list splits into no items and leaves mask 0.
    if (!mask)
        why = "names no language";
    return mask != 0;
}

}  // namespace wynpack
