// The options of config.ini a product description sets ("option NUMBER VALUE"): their
// kinds, what each means to the installer, and where each lands in the configuration.
#pragma once

#include "LoadFileParams.h"
#include "ProductWriter.h"

#include <string>

namespace wynpack {

enum class OptionKind {
    kYesNo,    // "yes" or "no"
    kNumber,   // a whole number
    kText,     // a text of 259 bytes at most
    kPath,     // a text that is a relative path staying inside its folder
    kCommand,  // a text of 1999 bytes at most; double quotes allowed
};

struct OptionField {
    int number;
    OptionKind kind;
    const char* meaning;  // for --help
    int LoadFileParams::*value;
    FixedText<260> LoadFileParams::*text;
    FixedText<2000> LoadFileParams::*command;
};

// Every option the reader stores, in number order; options 5, 25 and 37 are not there.
const OptionField* OptionTable(size_t& count);
// Null for a number the reader does not store.
const OptionField* FindOption(int number);

// Checks the value word of an option and stores it; false with the reason.
bool ParseOptionValue(const OptionField& field, const std::string& word, ProductOption& out, std::string& why);
void ApplyOption(const OptionField& field, const ProductOption& value, LoadFileParams& params);

}  // namespace wynpack
