// The resource source of one language: a text file, one statement a line, "#" starting a
// comment, words separated by blanks, a word with blanks in double quotes. File names are
// relative to the script's folder unless absolute.
//
//   language <n>                               0 English, 1 French, 2 German, 3 Japanese...
//   picture <id> <file.png> [parts <n>] [mask | relative | opaque]
//   font <id> <file.ttf> <pixel height> [cjk [<face for the CJK glyphs>]]
//
// Compiling writes <base>.erb and <base>.erf.
#pragma once

#include "FontCompiler.h"
#include "PictureCompiler.h"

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

    // Reads the script; false with "file:line: message" on the first error.
    bool Parse(const std::string& scriptPath, std::string& error);
    bool ParseText(const std::string& text, const std::string& folder, const std::string& name, std::string& error);
    // Compiles every resource, then writes the files: a resource that fails to compile
    // leaves every output file as it was.
    bool Compile(const std::string& outputBase, std::string& error) const;

    uint32_t language = 0;
    std::vector<PictureEntry> pictures;
    std::vector<FontEntry> fonts;
};

}  // namespace wynrc
