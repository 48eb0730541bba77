/*
 * Parses a resource script into per-kind collections and compiles them into six files that share
 * one output base name. ParseText splits the text into lines of words and dispatches on each
 * line's first word. The SourceCursor reads dialog, menu and accelerator blocks and moves past
 * them; one-line statements return an error message, empty on success, and the loop then calls
 * Next. String texts go into drawnTexts, which the cursor is also given, so that
 * UndrawableCharacters can check them against the fonts. Compile loads every PNG and renders every
 * font before any file is written.
 */
#include "ResourceScript.h"
#include "DialogPictures.h"

#include "OutputFiles.h"
#include "SourceBlocks.h"
#include "SourceText.h"
#include "StringResourceFile.h"
#include "SourceWords.h"
#include "WYNFont.h"

#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <tuple>

namespace wynrc {

namespace {

// Only plain decimal digits are accepted, at most 9 of them, so stol cannot overflow a long:
// "0100" gives 100, while "-1" and "+5" fail.
bool Number(const std::string& word, long max, long& value)
{
    if (word.empty() || word.size() > 9 || word.find_first_not_of("0123456789") != std::string::npos)
        return false;
    value = std::stol(word);
    return value <= max;
}

// A relative name is taken relative to the script's folder; a name starting with '/' and an empty
// name are returned unchanged.
std::string Resolve(const std::string& folder, const std::string& file)
{
    if (file.empty() || file[0] == '/' || folder.empty())
        return file;
    return folder + "/" + file;
}

}  // namespace

bool ResourceScript::Parse(const std::string& scriptPath, std::string& error)
{
    std::ifstream in(scriptPath, std::ios::binary);
    if (!in) {
        error = scriptPath + ": cannot be read";
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    const size_t slash = scriptPath.rfind('/');
    // A script path without a slash resolves its files against ".".
    const std::string folder = slash == std::string::npos ? "." : scriptPath.substr(0, slash);
    return ParseText(text.str(), folder, scriptPath, error);
}

bool ResourceScript::ParseText(const std::string& text, const std::string& folder, const std::string& name,
                               std::string& error)
{
    std::vector<SourceLine> lines;
    {
        std::istringstream in(text);
        std::string line, wordError;
        // Numbering starts at 1 and counts blank lines too, so error messages name real lines;
        // only lines that have words are kept.
        for (int number = 1; std::getline(in, line); ++number) {
            std::vector<std::string> words;
            if (!wyntool::SplitSourceLine(line, words, wordError)) {
                error = name + ":" + std::to_string(number) + ": " + wordError;
                return false;
            }
            if (!words.empty())
                lines.push_back({number, std::move(words)});
        }
    }
    if (lines.empty()) {
        error = name + ": no statement: an empty source makes no resource files";
        return false;
    }
    // drawnTexts is passed to the cursor as well, so texts read inside blocks go into the same
    // list the string statements add to.
    SourceCursor cursor(name, lines, drawnTexts);
    while (!cursor.AtEnd()) {
        const SourceLine& statement = cursor.Line();
        const std::string& word = statement.words[0];
        std::string message;
        uint32_t id = 0;
        // Block statements read their own lines and leave the cursor after them.
        const int number = statement.number;
        // number was saved before the block is read because reading moves the cursor; a duplicate
        // id is reported at the block's first line. emplace returning false means the id is
        // already present.
        if (word == "dialog") {
            DialogRecord dialog;
            if (!cursor.ReadDialog(id, dialog, error))
                return false;
            if (!dialogs.emplace(id, std::move(dialog)).second)
                return cursor.Fail(number, "dialog " + std::to_string(id) + " given twice", error);
            continue;
        }
        if (word == "menu") {
            MenuRecord menu;
            if (!cursor.ReadMenu(id, menu, error))
                return false;
            if (!menus.emplace(id, std::move(menu)).second)
                return cursor.Fail(number, "menu " + std::to_string(id) + " given twice", error);
            continue;
        }
        // Accelerators have no id, so each one is appended without a duplicate check.
        if (word == "accelerator") {
            AcceleratorRecord accelerator;
            if (!cursor.ReadAccelerator(accelerator, error))
                return false;
            accelerators.push_back(accelerator);
            continue;
        }
        // Each one-line reader returns an empty string on success, or the message to report at
        // this statement.
        if (word == "language")
            message = ReadLanguage(statement, name);
        else if (word == "picture")
            message = ReadPicture(statement, folder, name);
        else if (word == "font")
            message = ReadFont(statement, folder, name);
        else if (word == "string")
            message = ReadString(statement, name);
        else
            message = "unknown statement \"" + wyntool::Printable(word) + "\"";
        if (!message.empty())
            return cursor.Fail(statement.number, message, error);
        // Only one-line statements advance here; block readers have already moved the cursor.
        cursor.Next();
    }
    return true;
}

// The language is 0..255. Repeating it with the same value is allowed, and languageWhere_ holds
// the first place it was given, so a conflict names both places; an empty languageWhere_ means
// none has been seen yet.
std::string ResourceScript::ReadLanguage(const SourceLine& line, const std::string& name)
{
    const std::vector<std::string>& w = line.words;
    long v = 0;
    if (w.size() != 2 || !Number(w[1], 255, v))
        return "expected: language <number>";
    if (!languageWhere_.empty() && uint32_t(v) != language)
        return "two languages in one set: " + std::to_string(language) + " at " + languageWhere_ + ", " +
               std::to_string(v) + " here";
    if (languageWhere_.empty())
        languageWhere_ = name + ":" + std::to_string(line.number);
    language = uint32_t(v);
    return "";
}

std::string ResourceScript::ReadPicture(const SourceLine& line, const std::string& folder, const std::string& name)
{
    const std::vector<std::string>& w = line.words;
    long v = 0;
    uint32_t id = 0;
    std::string why;
    if (w.size() < 3 || !ParseResourceId("picture", w[1], id, why))
        return why.empty() ? "expected: picture <id> <file.png> [parts <n>] [mask|relative|opaque]" : why;
    PictureEntry e{id, Resolve(folder, w[2]), 1, PictureKind::Colour, name, line.number};
    // Options may come in any order, and when several kinds are given the last one wins.
    for (size_t i = 3; i < w.size(); ++i) {
        // "parts 4" uses two words. "parts 0", or "parts" as the last word, drops through to the
        // unknown-option message.
        if (w[i] == "parts" && i + 1 < w.size() && Number(w[i + 1], 4096, v) && v >= 1) {
            e.parts = int(v);
            ++i;
        } else if (w[i] == "mask") {
            e.kind = PictureKind::Mask;
        } else if (w[i] == "relative") {
            e.kind = PictureKind::Relative;
        } else if (w[i] == "opaque") {
            e.kind = PictureKind::Opaque;
        } else {
            return "unknown picture option \"" + wyntool::Printable(w[i]) + "\"";
        }
    }
    // Ids are compared linearly against the pictures already read.
    for (const PictureEntry& other : pictures)
        if (other.id == e.id)
            return "picture " + std::to_string(e.id) + " given twice";
    pictures.push_back(e);
    return "";
}

std::string ResourceScript::ReadFont(const SourceLine& line, const std::string& folder, const std::string& name)
{
    const std::vector<std::string>& w = line.words;
    long v = 0, h = 0;
    // Ids 0..99 match the limit of the font file, and the pixel height must be 1..1024.
    if (w.size() < 4 || !Number(w[1], 99, v) || !Number(w[3], 1024, h) || h < 1)
        return "expected: font <id 0..99> <file.ttf> <pixel height> [cjk [<file.ttf>]]";
    FontEntry e{uint32_t(v), Resolve(folder, w[2]), int(h), false, "", name, line.number};
    // The fifth word may only be cjk, optionally followed by a separate CJK face file; more than
    // six words are rejected.
    if (w.size() >= 5) {
        if (w[4] != "cjk" || w.size() > 6)
            return "unknown font option \"" + wyntool::Printable(w[4]) + "\"";
        e.cjk = true;
        if (w.size() == 6)
            e.cjkFile = Resolve(folder, w[5]);
    }
    for (const FontEntry& other : fonts)
        if (other.id == e.id)
            return "font " + std::to_string(e.id) + " given twice";
    fonts.push_back(e);
    return "";
}

std::string ResourceScript::ReadString(const SourceLine& line, const std::string& name)
{
    const std::vector<std::string>& w = line.words;
    uint32_t id = 0;
    std::u16string units;
    std::string why;
    if (w.size() != 3 || !ParseResourceId("string", w[1], id, why))
        return why.empty() ? "expected: string ID \"TEXT\"" : why;
    // ToUnits turns the quoted word into UTF-16 units or gives a reason it cannot.
    if (!ToUnits(w[2], units, why))
        return "string " + std::to_string(id) + ": " + why;
    // The terminator counts toward kMaxTextUnits, so the text may be at most one unit shorter than
    // the limit.
    if (units.size() + 1 > ControlLimits::kMaxTextUnits)
        return "string " + std::to_string(id) + ": " + std::to_string(units.size()) +
               " units, more than 10,000 with the terminator";
    if (!strings.emplace(id, units).second)
        return "string " + std::to_string(id) + " given twice";
    // Empty strings have nothing to draw and are left out of the character check.
    if (!units.empty())
        drawnTexts.push_back({name, line.number, units});
    return "";
}

std::vector<std::string> ResourceScript::MissingPictures() const
{
    std::set<uint32_t> ids;
    for (const auto& e : pictures)
        ids.insert(e.id);
    // The ids of the declared pictures are passed to MissingDialogPictures, which compares them
    // with the dialogs.
    return MissingDialogPictures(dialogs, ids);
}

std::vector<std::string> ResourceScript::UndrawableCharacters() const
{
    // The fonts load their CJK tables only for a Japanese set; a set without fonts of its
    // own is drawn with another's, taken to carry them.
    bool anyCJK = fonts.empty();
    for (const FontEntry& f : fonts)
        anyCJK = anyCJK || f.cjk;
    // CJK glyphs count as drawable only in a set whose language is kCJKLanguage and where some
    // font, or the absence of any font, supplies them.
    const bool withCJK = language == WYNFont::kCJKLanguage && anyCJK;
    std::vector<std::string> lines;
    std::set<std::tuple<std::string, int, char32_t>> told;  // a line's texts share their warnings
    char code[16];
    for (const PlacedText& placed : drawnTexts) {
        const std::u16string& t = placed.text;
        // NextCode moves i past one or two units; a surrogate pair is always reported, because
        // Draws is only asked about single units.
        for (size_t i = 0; i < t.size();) {
            const size_t at = i;
            const char32_t c = NextCode(t, i);
            const std::u16string units = t.substr(at, i - at);
            const bool pair = units.size() == 2;
            if (!pair && WYNFont::Draws(units[0], withCJK))
                continue;
            // The same character on the same line is reported once, even when it appears in
            // several of that line's texts.
            if (!told.insert({placed.source, placed.line, c}).second)
                continue;
            // At least four hex digits are printed, so 0x1F600 gives U+1F600; 16 bytes hold "U+"
            // plus eight digits.
            std::snprintf(code, sizeof code, "U+%04X", unsigned(c));
            std::string line = placed.source + ":" + std::to_string(placed.line) + ": " + QuoteUnits(units) + " (" +
                               code + ") cannot be drawn by the fonts; it shows as \"" + std::string(units.size(), '?') +
                               "\"";
            if (!pair && WYNFont::InCJKBlocks(units[0]))
                line += " (only a Japanese set, language " + std::to_string(WYNFont::kCJKLanguage) +
                        ", with cjk fonts draws it)";
            lines.push_back(line);
        }
    }
    return lines;
}

bool ResourceScript::Compile(const std::string& outputBase, std::string& error) const
{
    // Each loading or rendering error is prefixed with the statement's file and line. The font
    // file is built before anything is written, so a failure leaves existing outputs untouched.
    std::vector<PictureResource> pics;
    for (const auto& e : pictures) {
        PictureResource p;
        if (!LoadPngPicture(e.file, e.id, e.kind, e.parts, p, error)) {
            error = e.source + ":" + std::to_string(e.line) + ": picture " + std::to_string(e.id) + ": " + error;
            return false;
        }
        pics.push_back(std::move(p));
    }
    std::vector<FontResource> fontResources;
    for (const auto& e : fonts) {
        FontResource f;
        if (!RenderFont(e.file, e.id, e.height, e.cjk, e.cjkFile, f, error)) {
            error = e.source + ":" + std::to_string(e.line) + ": font " + std::to_string(e.id) + ": " + error;
            return false;
        }
        fontResources.push_back(std::move(f));
    }
    std::string fontFile;
    if (!BuildFontFile(language, fontResources, fontFile, error))
        return false;
    // The folder and base name are split at the last slash; a base ending in '/' names no file and
    // is rejected.
    const size_t slash = outputBase.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : outputBase.substr(0, slash);
    const std::string base = slash == std::string::npos ? outputBase : outputBase.substr(slash + 1);
    if (base.empty()) {
        error = outputBase + ": the output base names no file";
        return false;
    }
    auto text = [](const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); };
    const int32_t word = int32_t(language);
    // All six files are built, including those whose sets are empty, and written together by
    // WriteOutputFiles.
    std::map<std::string, std::string> files{
        {base + ".erb", BuildPictureFile(language, pics)},
        {base + ".erf", fontFile},
        {base + ".erd", text(BuildDialogResourceFile(word, dialogs))},
        {base + ".erm", text(BuildMenuResourceFile(word, menus))},
        {base + ".era", text(BuildAcceleratorFile({word, accelerators}))},
        {base + ".ers", text(BuildStringResourceFile(word, strings))},
    };
    return wyntool::WriteOutputFiles(folder, files, {}, error);
}

}  // namespace wynrc
