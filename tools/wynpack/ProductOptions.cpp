/*
 * Maps each product option number to its kind, its help text and the LoadFileParams member it
 * fills, through the single table kOptions. A caller finds an entry by number with FindOption,
 * checks and converts the option's value word with ParseOptionValue, then writes the result into
 * the parameters with ApplyOption. OptionTable hands out the whole table, in the order written.
 * ParseOptionValue must run before ApplyOption, because only the former checks a text's length
 * against the fixed buffer it will be copied into.
 */
#include "ProductOptions.h"

#include "DescriptionText.h"

namespace wynpack {

namespace {

typedef LoadFileParams P;

// Each helper sets exactly one of the three member pointers and leaves the other two null.
// ApplyOption relies on this to tell which member to write.
constexpr OptionField YesNo(int n, int P::*field, const char* meaning)
{
    return {n, OptionKind::kYesNo, meaning, field, nullptr, nullptr};
}
constexpr OptionField Number(int n, int P::*field, const char* meaning)
{
    return {n, OptionKind::kNumber, meaning, field, nullptr, nullptr};
}
// Text serves both kText and kPath, since both land in a 260-byte buffer. The kind alone decides
// which check ParseOptionValue applies.
constexpr OptionField Text(int n, OptionKind kind, FixedText<260> P::*field, const char* meaning)
{
    return {n, kind, meaning, nullptr, field, nullptr};
}
constexpr OptionField Command(int n, FixedText<2000> P::*field, const char* meaning)
{
    return {n, OptionKind::kCommand, meaning, nullptr, nullptr, field};
}

// The entries are written in ascending number order, and FindOption returns the first match.
// Multi-line meanings carry a newline plus spaces, so their second line lines up in the help
// output.
const OptionField kOptions[] = {
    YesNo(1, &P::altLicenceIntro, "the licence page shows its alternative introduction"),
    YesNo(2, &P::centerPages, "the wizard's pages are centred on the screen"),
    YesNo(3, &P::option3, "kept, not used"),
    YesNo(4, &P::offerLaunch, "the last page offers to launch the application"),
    YesNo(6, &P::useRegistryFile, "keys go to the registry file of option 7"),
    Text(7, OptionKind::kPath, &P::registryFileName, "the registry file's name"),
    YesNo(8, &P::offerLoginItem, "the last page offers a login item"),
    YesNo(9, &P::userInfoPage, "the user information page is shown and keys are written"),
    YesNo(10, &P::userNameField, "the user name field"),
    YesNo(11, &P::companyField, "the company field"),
    YesNo(12, &P::updateMode, "update mode: an installed version is looked for"),
    Text(13, OptionKind::kText, &P::option13Text, "kept, not used"),
    Number(14, &P::updateThreshold, "the found-version threshold of update mode"),
    YesNo(15, &P::deleteRegistryFile, "the registry file is deleted before keys are written"),
    Text(16, OptionKind::kText, &P::option16Text, "kept, not used"),
    Text(17, OptionKind::kText, &P::sourceSubPath, "the install source's sub-path"),
    YesNo(18, &P::languagePage,
          "the language page; never shown: the installer switches it off\n"
          "            and runs in the system's language (see languages)"),
    YesNo(19, &P::setupTypePage, "the setup type page"),
    Text(20, OptionKind::kText, &P::keyName, "the key name, <KEYREGNAME> in the registry script"),
    YesNo(21, &P::welcomePage, "the welcome page"),
    YesNo(22, &P::licencePage, "the licence page"),
    YesNo(23, &P::copyFiles, "the files are copied"),
    YesNo(24, &P::prefillFromEarlier, "fields are filled from an earlier install"),
    YesNo(26, &P::prefillUserName, "the user name is filled in"),
    YesNo(27, &P::prefillCompany, "the company is filled in"),
    YesNo(28, &P::prefillDestination, "the destination is filled in"),
    Text(29, OptionKind::kText, &P::option29Text, "kept, not used"),
    Text(30, OptionKind::kText, &P::option30Text, "kept, not used"),
    Number(31, &P::setupTypeLayout, "the layout of the setup type page"),
    Text(32, OptionKind::kText, &P::option32Text, "kept, not used"),
    Text(33, OptionKind::kText, &P::option33Text, "kept, not used"),
    Text(34, OptionKind::kText, &P::option34Text, "kept, not used"),
    Command(35, &P::shellCommand,
            "a shell command run by tcsh before the files are copied, in\n"
            "            tcsh's syntax: `date`, not $(date)"),
    Command(36, &P::option36Text, "kept, not used"),
};

}  // namespace

const OptionField* OptionTable(size_t& count)
{
    // The count is taken from the array itself, 34 entries here, so adding a row needs no other
    // change.
    count = sizeof kOptions / sizeof kOptions[0];
    return kOptions;
}

const OptionField* FindOption(int number)
{
    // This is a linear scan; with a few dozen rows, no index is kept.
    for (const OptionField& field : kOptions)
        if (field.number == number)
            return &field;
    return nullptr;
}

bool ParseOptionValue(const OptionField& field, const std::string& word, ProductOption& out, std::string& why)
{
    switch (field.kind) {
    case OptionKind::kYesNo:
        // Yes/no values are stored as a number in out.number, the same field that kNumber uses.
        return ParseYesNo(word, out.number, why);
    case OptionKind::kNumber:
        return ParseInt(word, out.number, why);
    case OptionKind::kText:
        out.text = word;
        // The limit passed to CheckText matches the FixedText<260> the value is later copied into.
        // The text is stored in out even when the check fails, so callers must honour the false
        // result.
        return CheckText(word, 260, TextRule::kPlain, why);
    case OptionKind::kPath:
        out.text = word;
        return CheckText(word, 260, TextRule::kRelativePath, why);
    case OptionKind::kCommand:
        out.text = word;
        // Commands get the larger 2000-byte limit of FixedText<2000>, and unlike plain texts they
        // may contain double quotes.
        return CheckText(word, 2000, TextRule::kQuotesAllowed, why);
    }
    // This is reached only for a kind value outside the enumerators listed.
    return false;
}

void ApplyOption(const OptionField& field, const ProductOption& value, LoadFileParams& params)
{
    // The pointers are tested in order value, text, command, so the final branch assumes command
    // is set. That holds for every row built by the helpers above.
    if (field.value)
        params.*field.value = int(value.number);
    else if (field.text)
        params.*field.text = value.text.c_str();
    else
        params.*field.command = value.text.c_str();
}

}  // namespace wynpack
