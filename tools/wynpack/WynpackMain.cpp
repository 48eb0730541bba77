// wynpack: writes a product's archive files and config.ini from a product description.
#include "ProductWriter.h"
#include "SourceWords.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

const char kHelp[] =
    "usage: wynpack DESCRIPTION OUTPUT-FOLDER\n"
    "\n"
    "Writes <base>.zwyn, its parts <base>1.zwyn ... <base>8.zwyn and config.ini into\n"
    "OUTPUT-FOLDER. The same description and payload always give the same bytes.\n"
    "\n"
    "Nothing is written unless every file is; parts an earlier run of the product left\n"
    "and this one does not make are removed.\n"
    "\n"
    "The description is plain text, one item per line. Words are separated by blanks;\n"
    "'#' at the start of a word begins a comment; double quotes group blanks into a word,\n"
    "and inside them \\\" is a quote, \\\\ a backslash and \\uXXXX a character (any other\n"
    "backslash stands for itself). Relative payload paths are taken from the\n"
    "description's folder.\n"
    "\n"
    "  product base=NAME name=\"LONG NAME\" exe=NAME version=TEXT folder=\"DEFAULT FOLDER\"\n"
    "  folder \"DISPLAY NAME\" payload=PATH dest=SUB\\PATH [part=1..9] [platform=mac|pc|both]\n"
    "      an archived folder; each folder below PATH becomes a folder of its own,\n"
    "      installed at the same place below DEST; without part= the part size places it\n"
    "  copyfolder \"DISPLAY NAME\" source=SUB\\PATH dest=SUB\\PATH\n"
    "      a folder copied from the install source instead of the archive\n"
    "  group \"NAME\" folders=0,1,...        folders by their order in the description\n"
    "  setup \"NAME\" groups=0,...           a setup type (\"Typical\", \"Custom\"...)\n"
    "  download PART url=URL               part 2..9 is not shipped but fetched from URL;\n"
    "                                      it must be 10,000 bytes or more\n"
    "  partsize BYTES                      start a new part before a file passes BYTES\n"
    "  installerfile PATH                  a file stored beside config.ini\n"
    "\n"
    "Texts the installer could not read back (a double quote, a line end, more than 259\n"
    "bytes) are refused with a message.\n";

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
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "wynpack: cannot read %s\n", argv[1]);
        return 1;
    }
    std::ostringstream text;
    text << in.rdbuf();
    std::string base = std::filesystem::absolute(argv[1]).parent_path().string();
    wynpack::ProductDescription description;
    wynpack::ProductFiles files;
    std::string error;
    if (!wynpack::ParseProductDescription(text.str(), base, description, error) ||
        !wynpack::BuildProduct(description, files, error) ||
        !wynpack::WriteProductFiles(files, argv[2], error)) {
        std::fprintf(stderr, "wynpack: %s\n", wyntool::Printable(error).c_str());
        return 1;
    }
    for (const auto& [name, bytes] : files)
        std::printf("%s %zu bytes\n", name.c_str(), bytes.size());
    return 0;
}
