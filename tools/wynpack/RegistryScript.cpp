/*
 * Parses a registry script line by line into ProductRegistryKey records appended to the caller's
 * list. A line whose first non-blank character is '[' is read whole, as the end marker or by
 * ParseKeyLine. Any other line is split into words, skipped when it has none, and given to
 * ParseValueLine, whose value joins the key read last. The first bad line stops the parse with its
 * number and reason.
 */
#include "RegistryScript.h"

#include "DescriptionText.h"
#include "SourceWords.h"

#include <sstream>

namespace wynpack {

namespace {

// Its sizeof is 11 with the terminating null, so sizeof kEnd + 1 is 12, the length of
// "[ENDREGBASE]" with both brackets.
const char kEnd[] = "ENDREGBASE";

// The key line's path and flags; why is set when the line is not one.
bool ParseKeyLine(const std::string& line, ProductRegistryKey& key, std::string& why)
{
    // The caller passes only lines whose first non-blank character is '[', so open is that
    // bracket; for "[Demo] WINREG" open is 0, close 5 and the path "Demo".
    size_t open = line.find_first_not_of(" \t");
    size_t close = line.find(']', open);
    if (close == std::string::npos) {
        why = "a key line ends its path with ']'";
        return false;
    }
    key.path = line.substr(open + 1, close - open - 1);
    // A path holding ENDREGBASE is refused, so no key can pass for the end marker; why is still
    // empty when a test before CheckText failed, and the fixed reason is used.
    if (key.path.empty() || key.path.find('[') != std::string::npos ||
        key.path.find(kEnd) != std::string::npos || !CheckText(key.path, 260, TextRule::kPlain, why)) {
        why = "key path \"" + key.path + "\": " + (why.empty() ? "empty, or holding '[' or ENDREGBASE" : why);
        return false;
    }
    std::vector<std::string> words;
    // The flags may come in any order or repeat; with none given both stay false.
    if (!wyntool::SplitSourceLine(line.substr(close + 1), words, why))
        return false;
    for (const std::string& word : words) {
        if (word == "WINREG") {
            key.windowsOnly = true;
        } else if (word == "DONTUNINSTALL") {
            key.keepAtUninstall = true;
        } else {
            why = "after a key only WINREG and DONTUNINSTALL may stand, not \"" + word + "\"";
            return false;
        }
    }
    return true;
}

// A value line needs exactly three words; a text value (type 1) keeps number 0, and on failure the
// caller drops the half-filled record.
bool ParseValueLine(const std::vector<std::string>& words, ProductRegistryValue& value, std::string& why)
{
    long long type = 0, number = 0;
    if (words.size() != 3) {
        why = "a value line is NAME TYPE VALUE";
        return false;
    }
    if (!CheckText(words[0], 260, TextRule::kPlain, why)) {
        why = "value name \"" + words[0] + "\": " + why;
        return false;
    }
    if (!ParseInt(words[1], type, why)) {
        why = "value type " + why;
        return false;
    }
    value.name = words[0];
    value.type = int(type);
    if (type == 1) {
        value.text = words[2];
        if (!CheckText(value.text, 260, TextRule::kPlain, why)) {
            why = "value \"" + value.name + "\": " + why;
            return false;
        }
    } else if (!ParseInt(words[2], number, why)) {
        why = "value \"" + value.name + "\" of type " + words[1] + " " + why;
        return false;
    }
    value.number = int(number);
    return true;
}

}  // namespace

// haveKey covers only keys of this call, so a value can never attach to a key already in the list
// from an earlier script.
bool ParseRegistryScript(const std::string& text, std::vector<ProductRegistryKey>& keys, std::string& error)
{
    std::istringstream in(text);
    std::string line;
    bool ended = false, haveKey = false;
    for (int number = 1; std::getline(in, line); ++number) {
        std::string why;
        std::vector<std::string> words;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        size_t first = line.find_first_not_of(" \t");
        // Key lines are never split into words: their path is taken raw between the brackets.
        bool keyLine = first != std::string::npos && line[first] == '[';
        if (!keyLine && !wyntool::SplitSourceLine(line, words, why)) {
            error = "line " + std::to_string(number) + ": " + why;
            return false;
        }
        if (!keyLine && words.empty())
            continue;
        // After [ENDREGBASE] any line with words, another key line included, is refused; blank and
        // comment-only lines are still skipped above.
        if (ended) {
            why = "nothing may follow [ENDREGBASE]";
        } else if (keyLine && line.compare(first, sizeof kEnd + 1, std::string("[") + kEnd + "]") == 0) {
            ended = true;
            if (line.find_first_not_of(" \t", first + sizeof kEnd + 1) != std::string::npos)
                why = "nothing may follow [ENDREGBASE]";
        } else if (keyLine) {
            ProductRegistryKey key;
            if (ParseKeyLine(line, key, why)) {
                keys.push_back(key);
                haveKey = true;
            }
        } else if (!haveKey) {
            why = "a value line before the first key";
        } else {
            ProductRegistryValue value;
            if (ParseValueLine(words, value, why))
                keys.back().values.push_back(value);
        }
        // Keys appended before the bad line stay in the caller's list.
        if (!why.empty()) {
            error = "line " + std::to_string(number) + ": " + why;
            return false;
        }
    }
    return true;
}

}  // namespace wynpack
