// The product description file read by wynpack (the format is shown by "wynpack --help"
// and in tests/fixtures/archive/product.txt). Every value is checked here, so a message
// names the line and the field; BuildProduct then only meets what the files themselves
// decide (a missing payload, a part too large).
#include "DescriptionText.h"
#include "ProductOptions.h"
#include "ProductWriter.h"
#include "RegistryScript.h"
#include "SourceWords.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace wynpack {

namespace {

// Accepts only unsigned decimal digits, at most 15, so stoll cannot overflow; an empty text or a
// sign fails.
bool ToNumber(const std::string& text, long long& value)
{
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos || text.size() > 15)
        return false;
    value = std::stoll(text);
    return true;
}

// Splits a comma list into numbers below 100000. ok only ever goes from true to false, and every
// item is pushed regardless, so the caller must test ok: 0,x gives {0,0} with ok false. An empty
// list gives no indices and leaves ok as it was.
std::vector<int> Indices(const std::string& list, bool& ok)
{
    std::vector<int> out;
    std::stringstream in(list);
    std::string item;
    while (std::getline(in, item, ',')) {
        long long n = 0;
        ok = ok && ToNumber(item, n) && n < 100000;
        out.push_back(int(n));
    }
    return out;
}

// One line of the description: its keyword, its plain words and its KEY=VALUE words.
class Statement {
public:
    // words[0] is the keyword and is left out. A word is split at its first '=', so cmd=a=b sets
    // cmd to a=b. A key given twice keeps its first value, and the key is remembered so Keys can
    // refuse it.
    Statement(int line, const std::vector<std::string>& words, const std::string& baseFolder)
        : words(words.begin() + 1, words.end()), line_(line), baseFolder_(baseFolder)
    {
        for (size_t i = 1; i < words.size(); ++i) {
            size_t eq = words[i].find('=');
            if (eq == std::string::npos)
                plain.push_back(words[i]);
            else if (!values.emplace(words[i].substr(0, eq), words[i].substr(eq + 1)).second)
                repeated_ = words[i].substr(0, eq);
        }
    }

    std::vector<std::string> words;  // after the keyword, as written
    // The words without '=', in order; the table's onePlainWord checks how many there are.
    std::vector<std::string> plain;
    std::map<std::string, std::string> values;
    // Set by Fail; it stays empty when a parser returns false without a message.
    std::string error;

    // Always answers false, so a parser can end with return s.Fail(...) or chain it after ||.
    bool Fail(const std::string& field, const std::string& why) { return FailLine(field + ": " + why); }
    bool FailLine(const std::string& message)
    {
        error = "line " + std::to_string(line_) + ": " + message;
        return false;
    }
    // Refuses a key the statement does not know, and a key given twice.
    bool Keys(std::initializer_list<const char*> allowed)
    {
        // A repeated key is reported before unknown ones, and Keys({}) refuses any KEY=VALUE word.
        if (!repeated_.empty())
            return Fail(repeated_, "given twice");
        for (const auto& entry : values)
            if (std::find_if(allowed.begin(), allowed.end(),
                             [&](const char* key) { return entry.first == key; }) == allowed.end())
                return Fail(entry.first, "not a setting of this line");
        return true;
    }
    bool Text(const std::string& field, const std::string& value, TextRule rule, size_t room = 260)
    {
        std::string why;
        // True when the text passes; otherwise the error names the field.
        return CheckText(value, room, rule, why) || Fail(field, why);
    }
    // The value of key, checked; empty when the key is absent.
    bool Value(const char* key, TextRule rule, std::string& out)
    {
        auto found = values.find(key);
        // An absent key is checked as the empty text.
        out = found == values.end() ? std::string() : found->second;
        return Text(key, out, rule);
    }
    bool YesNo(const char* key, bool& out)
    {
        auto found = values.find(key);
        // out starts as the default, which is kept when the key is absent.
        long long value = out;
        std::string why;
        if (found != values.end() && !ParseYesNo(found->second, value, why))
            return Fail(key, why);
        out = value != 0;
        return true;
    }
    // Relative to the description's folder.
    std::string HostPath(const std::string& path) const
    {
        // Relative paths are joined to the description's folder with '/': fixtures and a.bin give
        // fixtures/a.bin.
        return std::filesystem::path(path).is_absolute() ? path : baseFolder_ + "/" + path;
    }
    bool ReadFile(const std::string& field, const std::string& path, std::string& out)
    {
        std::ifstream in(HostPath(path), std::ios::binary);
        if (!in)
            return Fail(field, "cannot read " + HostPath(path));
        std::ostringstream bytes;
        // Reads the whole file in binary mode, so line ends come through unchanged.
        bytes << in.rdbuf();
        out = bytes.str();
        return true;
    }
    int Line() const { return line_; }

private:
    int line_;
    std::string baseFolder_;
    std::string repeated_;
};

bool ParseProduct(Statement& s, ProductDescription& d)
{
    // The line takes no plain words. Every key is read whether given or not, so a later product
    // line sets every field again, and the absent ones become empty.
    return s.plain.empty() && s.Keys({"base", "name", "exe", "version", "folder"}) &&
           s.Value("base", TextRule::kRelativePath, d.baseName) && s.Value("name", TextRule::kPlain, d.longAppName) &&
           s.Value("exe", TextRule::kPlain, d.exeName) && s.Value("version", TextRule::kPlain, d.versionText) &&
           s.Value("folder", TextRule::kRelativePath, d.defaultFolder);
}

// The file names a copied folder leaves out (skip=) or copies alone (only=).
bool ParseNames(Statement& s, ProductFolder& f)
{
    // A folder either leaves names out or copies only the names given, never both.
    if (s.values.count("skip") && s.values.count("only"))
        return s.Fail("only", "a folder has either skip= or only=");
    f.inclusionList = s.values.count("only") != 0;
    const char* key = f.inclusionList ? "only" : "skip";
    if (!s.values.count(key))
        return true;
    std::stringstream in(s.values[key]);
    std::string name;
    // Each name must be non-empty and have no path separator; skip= with nothing after it gives no
    // item and fails as naming no file.
    while (std::getline(in, name, ',')) {
        if (name.empty() || name.find_first_of("/\\") != std::string::npos)
            return s.Fail(key, "file names without '/' or '\\', separated by commas");
        if (!s.Text(key, name, TextRule::kPlain))
            return false;
        f.names.push_back(name);
    }
    return !f.names.empty() || s.Fail(key, "names no file");
}

bool ParseFolder(Statement& s, bool inArchive, ProductDescription& d)
{
    ProductFolder f;
    // plain[0] exists because the table requires exactly one plain word for folder and copyfolder.
    f.displayName = s.plain[0];
    f.inArchive = inArchive;
    f.line = s.Line();
    long long n = 0;
    // folder and copyfolder accept different keys: payload and part only for the first, and
    // source, skip and only only for the second.
    if (!(inArchive ? s.Keys({"payload", "dest", "part", "platform", "disc", "area", "runafter", "nocopy"})
                    : s.Keys({"source", "dest", "platform", "disc", "area", "runafter", "nocopy", "skip", "only"})) ||
        !s.Text("name", f.displayName, TextRule::kPlain) || !s.Value("dest", TextRule::kRelativePath, f.destSubPath) ||
        !s.YesNo("runafter", f.runAfter) || !s.YesNo("nocopy", f.noCopy))
        return false;
    if (inArchive)
        f.payload = s.HostPath(s.values["payload"]);
    else if (!s.Value("source", TextRule::kRelativePath, f.sourceSubPath) || !ParseNames(s, f))
        return false;
    // Without part=, n is still 0, so the folder's part is 0; disc= then reuses n.
    if (s.values.count("part") && !(ToNumber(s.values["part"], n) && n >= 1 && n <= 9))
        return s.Fail("part", "is 1 to 9");
    f.part = int(n);
    if (s.values.count("disc") && !(ToNumber(s.values["disc"], n) && n >= 1 && n <= 100000))
        return s.Fail("disc", "is a disc number from 1");
    // Without disc=, the folder goes on disc 1.
    f.disc = s.values.count("disc") ? int(n) : 1;
    const std::string& platform = s.values.count("platform") ? s.values["platform"] : "mac";
    // mac gives 0, pc 1 and both 2; any other word becomes -1 and is refused.
    f.platform = platform == "mac" ? 0 : platform == "pc" ? 1 : platform == "both" ? 2 : -1;
    if (f.platform < 0)
        return s.Fail("platform", "is mac, pc or both");
    const std::string& area = s.values.count("area") ? s.values["area"] : "destination";
    static const char* const kAreas[] = {"destination", "temporary", "documents", "pictures"};
    // Gives the index in kAreas, or 4 (one past its end) for an unknown word; documents gives 2.
    f.destArea = int(std::find(std::begin(kAreas), std::end(kAreas), area) - std::begin(kAreas));
    if (f.destArea == 4)
        return s.Fail("area", "is destination, temporary, documents or pictures");
    d.folders.push_back(f);
    return true;
}

bool ParseGroup(Statement& s, ProductDescription& d)
{
    ProductGroup g;
    g.name = s.plain[0];
    bool ok = true;
    // Read before Keys: values[] adds an empty folders entry when the key is absent, which Keys
    // allows, and an empty list gives a group with no folders.
    g.folders = Indices(s.values["folders"], ok);
    std::string why;
    if (!s.Keys({"folders", "selected", "enabled", "languages", "regfile"}) ||
        !s.Text("name", g.name, TextRule::kPlain) || !s.YesNo("selected", g.selected) ||
        !s.YesNo("enabled", g.enabled) || !s.Value("regfile", TextRule::kRelativePath, g.registryFile))
        return false;
    // The index check waits until the other fields are known to be good.
    if (!ok)
        return s.Fail("folders", "indices are numbers separated by commas");
    if (s.values.count("languages") && !ParseLanguages(s.values["languages"], g.languageMask, why))
        return s.Fail("languages", why);
    d.groups.push_back(g);
    return true;
}

bool ParseOption(Statement& s, ProductDescription& d)
{
    long long n = 0;
    // The option's number is the first word after the keyword; the table's lambda has already made
    // sure it exists.
    const std::string name = "option " + s.words[0];
    const OptionField* field = ToNumber(s.words[0], n) ? FindOption(int(n)) : nullptr;
    if (!field)
        return s.Fail(name, "not an option the installer reads (1 to 36, not 5 or 25)");
    // A text may hold '=' (a shell command often does): the value is the second word whole.
    std::string value, why;
    // The value is the second word whole, not split at '=', and Keys is not consulted for option
    // lines.
    if (s.words.size() != 2)
        return s.Fail(name, "give one value, or file=PATH");
    if (s.words[1].compare(0, 5, "file=") != 0) {
        value = s.words[1];
    } else {
        // Only fields with a text or command slot may be read from a file.
        if (field->text == nullptr && field->command == nullptr)
            return s.Fail(name, "only a text option is read from a file");
        if (!s.ReadFile(name, s.words[1].substr(5), value))
            return false;
        // The file's last line end is not part of the text.
        if (!value.empty() && value.back() == '\n')
            value.pop_back();
        // With the '\n' already removed, this strips the CR of a CRLF: abc\r\n gives abc, while
        // abc\n\n keeps one LF.
        if (!value.empty() && value.back() == '\r')
            value.pop_back();
    }
    // Each option number may be set only once, on any line.
    if (d.options.count(field->number))
        return s.Fail(name, "given twice");
    // d.options[number] is created here and filled by ParseOptionValue.
    return ParseOptionValue(*field, value, d.options[field->number], why) || s.Fail(name, why);
}

bool ParseRegistry(Statement& s, ProductDescription& d)
{
    std::string text, why;
    // The script's path is the line's plain word, read relative to the description's folder.
    if (!s.Keys({}) || !s.ReadFile("registry", s.plain[0], text))
        return false;
    return ParseRegistryScript(text, d.registryKeys, why) || s.Fail("registry script " + s.plain[0], why);
}

// The setup-type page matches these names exactly; any other shows a type it cannot
// install with, ticked but disabled. It takes the first type of a name, so a second one
// would never be offered.
bool KnownSetupType(Statement& s, const ProductDescription& d)
{
    const std::string name = "setup " + s.plain[0];
    // Duplicates are checked before unknown names, so a repeated Full is reported as given twice.
    for (const ProductSetupType& earlier : d.setupTypes)
        if (earlier.name == s.plain[0])
            return s.Fail(name, "given twice");
    for (const char* known : {"Typical", "Compact", "Custom", "Full"})
        if (s.plain[0] == known)
            return true;
    return s.Fail(name, "the installer knows only Typical, Compact, Custom and Full");
}

bool ParseSetup(Statement& s, ProductDescription& d)
{
    bool ok = true;
    // As in ParseGroup, values["groups"] adds an empty entry when absent, which Keys allows.
    std::vector<int> groups = Indices(s.values["groups"], ok);
    if (!s.Keys({"groups"}) || !s.Text("name", s.plain[0], TextRule::kPlain) || !KnownSetupType(s, d))
        return false;
    // The type is added before ok is tested; a false answer still ends the whole read.
    d.setupTypes.push_back({s.plain[0], groups});
    return ok || s.Fail("groups", "indices are numbers separated by commas");
}

bool ParseDisc(Statement& s, ProductDescription& d)
{
    long long n = 0;
    // Disc lines must count up from 1: after two discs, only disc 3 is accepted.
    if (!ToNumber(s.plain[0], n) || n != static_cast<long long>(d.discs.size()) + 1)
        return s.Fail("disc " + s.plain[0], "discs are numbered 1, 2, ... in order");
    // values["name"] adds an empty name when absent, which then fails the non-empty test.
    d.discs.push_back(s.values["name"]);
    return s.Keys({"name"}) && s.Text("name", d.discs.back(), TextRule::kPlain) &&
           (!d.discs.back().empty() || s.Fail("name", "a disc needs a name"));
}

bool ParseDownload(Statement& s, ProductDescription& d)
{
    long long n = 0;
    // A part number that is not digits fails without a message, so the caller's cannot-read
    // message is shown.
    if (!ToNumber(s.plain[0], n))
        return false;
    // A later line for the same part replaces its URL, and an empty URL passes.
    d.downloadParts[int(n)] = s.values["url"];
    return s.Keys({"url"}) && s.Text("url", s.values["url"], TextRule::kPlain);
}

bool ParsePartSize(Statement& s, ProductDescription& d)
{
    long long n = 0;
    if (!ToNumber(s.plain[0], n))
        return false;
    // A later partsize line replaces the earlier limit.
    d.partLimit = uint64_t(n);
    return s.Keys({});
}

bool ParseInstallerFile(Statement& s, ProductDescription& d)
{
    // Installer files are resolved against the description's folder and keep the order of their
    // lines.
    d.installerFiles.push_back(s.HostPath(s.plain[0]));
    return s.Keys({});
}

bool ParseLicence(Statement& s, ProductDescription& d)
{
    // The licence path is kept as written, not resolved against the description's folder, and it
    // must be a relative path.
    d.licenceFile = s.plain[0];
    return s.Keys({}) && s.Text("licence", d.licenceFile, TextRule::kRelativePath);
}

bool ParseLanguageList(Statement& s, ProductDescription& d)
{
    std::string why;
    return s.Keys({}) && (ParseLanguages(s.plain[0], d.languageMask, why) || s.Fail("languages", why));
}

bool ParseUninstallExtra(Statement& s, ProductDescription& d)
{
    d.uninstallExtras.push_back(s.plain[0]);
    // The path is stored before it is checked; an unsafe path still fails the whole read.
    return s.Keys({}) && s.Text("uninstallextra", s.plain[0], TextRule::kRelativePath);
}

// Maps a keyword to its parser. When onePlainWord is set and there is not exactly one plain word,
// ParseStatement fails without a message.
struct StatementKind {
    const char* keyword;
    bool (*parse)(Statement& s, ProductDescription& d);
    bool onePlainWord;  // the line is not made out without exactly one
};

// In the order of "wynpack --help".
const StatementKind kStatements[] = {
    {"product", ParseProduct, false},
    {"folder", [](Statement& s, ProductDescription& d) { return ParseFolder(s, true, d); }, true},
    {"copyfolder", [](Statement& s, ProductDescription& d) { return ParseFolder(s, false, d); }, true},
    {"group", ParseGroup, true},
    {"setup", ParseSetup, true},
    {"download", ParseDownload, true},
    {"partsize", ParsePartSize, true},
    {"installerfile", ParseInstallerFile, true},
    {"licence", ParseLicence, true},
    {"languages", ParseLanguageList, true},
    {"disc", ParseDisc, true},
    {"uninstallextra", ParseUninstallExtra, true},
    {"registry", ParseRegistry, true},
    {"option", [](Statement& s, ProductDescription& d) { return !s.words.empty() && ParseOption(s, d); }, false},
};

// A keyword no statement has is most often a slip for one that has it: name that one, or
// all of them.
bool UnknownStatement(const std::string& keyword, Statement& s)
{
    // The known keywords come from the table, so a new statement is offered as a suggestion with
    // no other change.
    const std::vector<std::string> known = DescriptionStatements();
    const std::string nearest = wyntool::NearestWord(keyword, known);
    std::string hint;
    if (!nearest.empty()) {
        hint = "did you mean \"" + nearest + "\"?";
    } else {
        hint = "the statements are ";
        for (size_t i = 0; i < known.size(); ++i)
            hint += (i == 0 ? "" : i + 1 == known.size() ? " and " : ", ") + known[i];
    }
    // The keyword goes through Printable, so control bytes and invalid UTF-8 show as \xHH.
    return s.FailLine("unknown statement \"" + wyntool::Printable(keyword) + "\"; " + hint);
}

bool ParseStatement(const std::string& keyword, Statement& s, ProductDescription& d)
{
    // Keywords match exactly, case included, and the first table entry with the keyword wins.
    for (const StatementKind& kind : kStatements)
        if (keyword == kind.keyword)
            return (!kind.onePlainWord || s.plain.size() == 1) && kind.parse(s, d);
    return UnknownStatement(keyword, s);
}

}  // namespace

std::vector<std::string> DescriptionStatements()
{
    std::vector<std::string> keywords;
    // Keeps the table's order, which is also the order of the list in UnknownStatement.
    for (const StatementKind& kind : kStatements)
        keywords.push_back(kind.keyword);
    return keywords;
}

bool ParseProductDescription(const std::string& text, const std::string& baseFolder,
                             ProductDescription& d, std::string& error)
{
    std::istringstream in(text);
    std::string line;
    // Lines are numbered from 1 for messages; a CR before the LF is dropped by SplitSourceLine.
    for (int number = 1; std::getline(in, line); ++number) {
        std::vector<std::string> words;
        std::string wordError;
        if (!wyntool::SplitSourceLine(line, words, wordError)) {
            error = "line " + std::to_string(number) + ": " + wordError;
            return false;
        }
        // Blank lines and comment-only lines split into no words.
        if (words.empty())
            continue;
        Statement statement(number, words, baseFolder);
        if (!ParseStatement(words[0], statement, d)) {
            error = statement.error;
            // Parsers that fail without a message, for example on a wrong count of plain words,
            // get a generic message that quotes the whole line.
            if (error.empty())
                error = "line " + std::to_string(number) + ": cannot read \"" + wyntool::Printable(line) + "\"";
            // d keeps whatever the earlier lines added to it.
            return false;
        }
    }
    // A product line without base= counts as no product line.
    if (d.baseName.empty()) {
        error = "the description has no product line";
        return false;
    }
    // Without one the installer has nothing to install: every type on its page is greyed.
    if (d.setupTypes.empty()) {
        error = "the description has no setup line";
        return false;
    }
    return true;
}

}  // namespace wynpack
