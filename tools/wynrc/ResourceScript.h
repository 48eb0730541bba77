// The resource source of one language: a text file of statements (the format is shown by
// "wynrc --help"). Several source files may make one resource set; they must agree on
// its language. File names are relative to the source's folder unless absolute.
//
// Compiling writes the six files of the set, <base>.erb, .erf, .erd, .erm, .era and .ers,
// all with the same language word, or none of them.
#pragma once

#include "AcceleratorResourceFile.h"
#include "DialogResourceFile.h"
#include "FontCompiler.h"
#include "MenuResourceFile.h"
#include "PictureCompiler.h"
#include "SourceBlocks.h"

#include <map>
#include <string>
#include <vector>

namespace wynrc {

class ResourceScript {
public:
    struct PictureEntry {
        uint32_t id;
        std::string file;
        int parts;
        PictureKind kind;
        std::string source;  // the source file and line, for messages
        int line;
    };
    struct FontEntry {
        uint32_t id;
        std::string file;
        int height;
        bool cjk;
        std::string cjkFile;
        std::string source;
        int line;
    };

    // Reads a source file and adds its statements to the set; false with
    // "file:line: message" on the first error. The whole source is checked before
    // anything is compiled or written.
    bool Parse(const std::string& scriptPath, std::string& error);
    bool ParseText(const std::string& text, const std::string& folder, const std::string& name, std::string& error);
    // Compiles every resource, then writes the six files: a resource that fails to
    // compile leaves every output file as it was.
    bool Compile(const std::string& outputBase, std::string& error) const;
    // One line per control of a dialog that draws a picture the set lacks.
    std::vector<std::string> MissingPictures() const;
    // One line per character of a string, dialog or control text that the set's fonts
    // show as "?", naming the file and the line; each character once a line.
    std::vector<std::string> UndrawableCharacters() const;

    uint32_t language = 0;
    std::vector<PictureEntry> pictures;
    std::vector<FontEntry> fonts;
    std::map<uint32_t, std::u16string> strings;
    std::map<uint32_t, DialogRecord> dialogs;
    std::map<uint32_t, MenuRecord> menus;
    std::vector<AcceleratorRecord> accelerators;
    std::vector<PlacedText> drawnTexts;  // every text the fonts draw, in source order

private:
    // Each adds one statement's resource; a message on error.
    std::string ReadLanguage(const SourceLine& line, const std::string& name);
    std::string ReadPicture(const SourceLine& line, const std::string& folder, const std::string& name);
    std::string ReadFont(const SourceLine& line, const std::string& folder, const std::string& name);
    std::string ReadString(const SourceLine& line, const std::string& name);

    std::string languageWhere_;  // where the language was set; empty until then
};

}  // namespace wynrc
