// wynrc: compiles the resource source of one language into its resource files.
#include "ResourceScript.h"

#include <cstdio>
#include <cstring>

namespace {

const char kHelp[] =
    "usage: wynrc SOURCE OUTPUT-BASE\n"
    "\n"
    "Compiles a resource source into OUTPUT-BASE.erb (pictures) and OUTPUT-BASE.erf\n"
    "(fonts). Nothing is written unless the whole source compiles.\n"
    "\n"
    "The source is plain text, one statement a line. Words are separated by blanks; '#'\n"
    "at the start of a word begins a comment; double quotes group blanks into a word, and\n"
    "inside them \\\" is a quote, \\\\ a backslash and \\uXXXX a character. File names are\n"
    "taken from the source's folder unless absolute.\n"
    "\n"
    "  language NUMBER\n"
    "      0 English, 1 French, 2 German, 3 Japanese, 4 Italian, 5 Spanish\n"
    "      language 1\n"
    "  picture ID FILE.png [parts N] [mask | relative | opaque]\n"
    "      a PNG whose height holds N equal parts stacked top to bottom\n"
    "      picture 1 button.png parts 3\n"
    "  font ID(0..99) FILE.ttf PIXEL-HEIGHT [cjk [FILE.ttf for the CJK glyphs]]\n"
    "      font 0 /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf 12\n";

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && (!std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h"))) {
        std::fputs(kHelp, stdout);
        return 0;
    }
    if (argc != 3) {
        std::fputs(kHelp, stderr);
        return 2;
    }
    wynrc::ResourceScript script;
    std::string error;
    if (!script.Parse(argv[1], error) || !script.Compile(argv[2], error)) {
        std::fprintf(stderr, "wynrc: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
