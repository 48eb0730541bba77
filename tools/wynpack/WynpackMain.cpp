// wynpack: writes a product's archive files and config.ini from a product description.
#include "ProductOptions.h"
#include "ProductWriter.h"
#include "SourceWords.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// The text ends on "Options (...):" because it is always printed with PrintOptions right after it,
// which supplies the list that heading introduces.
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
    "Each line below is an example; [ ] marks what may be left out. Yes/no settings take\n"
    "yes or no; language lists take English, French, German and Japanese, separated by\n"
    "commas.\n"
    "\n"
    "  product base=Demo name=\"Demo 1.0\" exe=Demo version=1.0 folder=\"Demo Folder\"\n"
    "      the archive base name, the long name, the application's name, the version\n"
    "      text and the name of the folder installed into\n"
    "  folder \"Application\" payload=payload/App dest=App [part=2] [platform=mac|pc|both]\n"
    "         [disc=2] [area=destination|temporary|documents|pictures] [runafter=yes]\n"
    "         [nocopy=yes]\n"
    "      an archived folder; each folder below PATH becomes a folder of its own,\n"
    "      installed at the same place below DEST; without part= the part size places\n"
    "      it; disc= is its disc in the CD list (1 first); area= is where DEST is taken\n"
    "      from; runafter=yes runs the programs found in the folder itself once the\n"
    "      install ends (when the user asks); nocopy=yes leaves it uncopied (a run-after\n"
    "      folder run from the disc)\n"
    "  copyfolder \"Goodies\" source=Goodies dest=Goodies [skip=Thumbs.db,Notes.txt]\n"
    "             [only=Read.txt,Logo.jpg] [platform= disc= area= runafter= nocopy=]\n"
    "      a folder copied from the install source instead of the archive; skip= names\n"
    "      the files left out, only= the files copied alone (names without commas)\n"
    "  group Base folders=0,1 [selected=no] [enabled=no] [languages=English,French]\n"
    "        [regfile=base.reg]\n"
    "      folders by their order in the description; selected= is the group's ticked\n"
    "      state (yes by default); a group outside the install's language is left out;\n"
    "      regfile= names the registry file an installed group writes to; groups whose\n"
    "      name begins with \"BillBo\" hold the billboard pictures\n"
    "  setup Typical groups=0,1            a setup type: Typical, Compact, Custom or Full;\n"
    "                                      one at least, each name once\n"
    "  download 2 url=http://host/Demo1.zwyn\n"
    "      part 2..9 is not shipped but fetched from URL; it must be 10,000 bytes or more\n"
    "  partsize 50000000                   start a new part before a file passes BYTES\n"
    "  installerfile extra/Tarvik.txt      a file stored beside config.ini\n"
    "  licence License.txt                 the licence file in each language folder\n"
    "  languages English,French            the languages the product offers, the\n"
    "      list of the language page (option 18), which the installer never shows. It\n"
    "      does not choose the language: the installer runs in the system's language\n"
    "      when the product ships its folder (Languages/<Language>/<name>.era), and\n"
    "      in English otherwise\n"
    "  disc 1 name=\"Demo CD 1\"             the CD list, in order; without it one disc\n"
    "  uninstallextra Logs\\demo.log        a path below the destination that the\n"
    "                                      uninstall log lists besides the files\n"
    "  registry registry.txt               the registry script in this file: key lines\n"
    "      [KEY PATH] [WINREG] [DONTUNINSTALL], each followed by value lines\n"
    "      \"NAME\" 1 \"TEXT\" or \"NAME\" TYPE NUMBER, up to an optional [ENDREGBASE].\n"
    "      Its words and comments follow the rules above. Placeholders (<USERNAME>,\n"
    "      <COMPANY>, <INSTALLDST>, <LANGUAGE>...) stay as they are; the installer\n"
    "      replaces them\n"
    "  option 2 no                         an option's value (see below): the word\n"
    "                                      after the number, whole, '=' included\n"
    "  option 35 file=shell-command.txt    a text option read from a file, without its\n"
    "                                      last line end\n"
    "\n"
    "Texts the installer could not read back whole (a double quote, a line end, more\n"
    "than 259 bytes, an absolute or \"..\" path where a relative one is read) are refused\n"
    "with the line and the field. Options (unset ones keep the installer's defaults):\n";

// Prints one line per OptionTable entry in table order: two spaces, the number right-aligned in
// two columns, the kind left-aligned in seven, then the meaning; option 2 of kind yes/no starts "
// 2 yes/no " and its meaning follows.
void PrintOptions(FILE* out)
{
    // Indexed by the integer value of OptionKind, so its entries must follow that enumeration's
    // order and a new kind needs a name here; the longest names take six of the seven columns, so
    // a blank always separates kind and meaning.
    static const char* const kKinds[] = {"yes/no", "number", "text", "path", "text"};
    size_t count = 0;
    const wynpack::OptionField* options = wynpack::OptionTable(count);
    // Options of kind kCommand get a note giving their 1999-byte limit and that quotes are allowed
    // in them.
    for (size_t i = 0; i < count; ++i)
        std::fprintf(out, "  %2d %-7s%s%s\n", options[i].number, kKinds[int(options[i].kind)], options[i].meaning,
                     options[i].kind == wynpack::OptionKind::kCommand ? " (1999 bytes; quotes allowed)" : "");
}

}  // namespace

// Exit status is 0 after help or a complete write, 2 for a wrong argument count, with the usage
// sent to stderr, and 1 when the description cannot be read, parsed, built or written.
int main(int argc, char** argv)
{
    // Help is given only for a single argument; with three arguments "--help" is taken as a
    // description file name.
    if (argc == 2 && (!std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h"))) {
        std::fputs(kHelp, stdout);
        PrintOptions(stdout);
        return 0;
    }
    if (argc != 3) {
        std::fputs(kHelp, stderr);
        PrintOptions(stderr);
        return 2;
    }
    // Read in binary so the parser gets the file's bytes unchanged, line ends included.
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "wynpack: cannot read %s\n", argv[1]);
        return 1;
    }
    std::ostringstream text;
    text << in.rdbuf();
    // The path is made absolute first so that a bare name still has a parent: run in /work,
    // "demo/product.txt" gives base /work/demo and "product.txt" gives /work, where parent_path
    // alone would give an empty folder.
    std::string base = std::filesystem::absolute(argv[1]).parent_path().string();
    wynpack::ProductDescription description;
    wynpack::ProductFiles files;
    std::string error;
    // A fault of the description or of what it names is told with the description's name;
    // the output folder's own failures name their file.
    const bool made = wynpack::ParseProductDescription(text.str(), base, description, error) &&
                      wynpack::BuildProduct(description, files, error);
    if (!made)
        error = std::string(argv[1]) + ": " + error;
    // The write is reached only when parse and build both succeeded, so a faulty description
    // leaves the output folder untouched.
    if (!made || !wynpack::WriteProductFiles(files, argv[2], error)) {
        std::fprintf(stderr, "wynpack: %s\n", wyntool::Printable(error).c_str());
        return 1;
    }
    // ProductFiles is a map ordered by byte value, so the report lists "Demo.zwyn", "Demo1.zwyn",
    // then "config.ini": '.' sorts before '1' and capitals before lower case.
    for (const auto& [name, bytes] : files)
        std::printf("%s %zu bytes\n", name.c_str(), bytes.size());
    return 0;
}
