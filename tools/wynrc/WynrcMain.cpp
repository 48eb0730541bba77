// wynrc: compiles the resource sources of one language into its resource file set, and
// prints resource files back in the source form.
#include "ResourceDump.h"
#include "ResourceIdTable.h"
#include "ResourceScript.h"
#include "SourceText.h"
#include "SourceWords.h"

#include <cstdio>
#include <cstring>

namespace {

// Shown by --help and after a command-line error; adjacent literals join into one text, and the id
// limits and statement forms are printed after it.
const char kHelp[] =
    "usage: wynrc [--partial] SOURCE... OUTPUT-BASE\n"
    "       wynrc --dump FILE\n"
    "\n"
    "Compiles resource sources into the six files of one resource set: OUTPUT-BASE.erb\n"
    "(pictures), .erf (fonts), .erd (dialogs), .erm (menus), .era (accelerators) and .ers\n"
    "(strings), all with the same language word. The sources are checked whole first;\n"
    "nothing is written unless every file is. --dump prints any of the six files back in\n"
    "this form (pictures and fonts as comments describing each record).\n"    "A dialog whose controls draw a picture the set lacks (a button's faces, a check\n"
    "box's tick...) is an error when the set has pictures; --partial makes it a warning,\n"
    "for a set whose pictures are compiled apart.\n"
    "A string, dialog or control text with a character the fonts cannot draw gets a\n"
    "warning naming its line, as it would show as \"?\": they draw U+0000..U+00FF and\n"
    "U+0192, and in a Japanese set (language 3) whose fonts have cjk also U+3000..U+9FFF\n"
    "and U+F900..U+FFEF.\n"
    "\n"
    "A source is plain text, one statement a line. Words are separated by blanks; '#' at\n"
    "the start of a word begins a comment; double quotes group blanks into a word, and\n"
    "inside them \\\" is a quote, \\\\ a backslash and \\uXXXX a character (\\u0007 starts a\n"
    "menu item's shortcut text). Numbers are decimal or 0x hexadecimal. File names are\n"
    "taken from the source's folder unless absolute. A statement with a count (controls=,\n"
    "members=, tabs=, items=) is followed by that many statements and a line \"end\".\n"
    "Texts hold at most 10,000 units with their terminator.\n";

// After the rules, before the statements: the limits the framework's readers set.
void PrintIdLimits(FILE* out)
{
    // The limits come from the same constants the source readers check, so the help follows any
    // change to them.
    std::fprintf(out,
                 "Picture, string, dialog and menu ids run from 0 to %u; a file keeps a slot for\n"
                 "every id up to its largest, so ids close together keep it small. A control's id\n"
                 "is -1 (none) or 0 to %d.\n",
                 unsigned(ResourceLayout::kMaxId), int(ControlLimits::kMaxControlId));
}

const char kStatements[] =
    "\n"
    "  language NUMBER            0 English, 1 French, 2 German, 3 Japanese, 4 Italian,\n"
    "                             5 Spanish; the same in every source of a set\n"
    "      language 1\n"
    "  picture ID FILE.png [parts N] [mask | relative | opaque]\n"
    "      a PNG whose height holds N equal parts stacked top to bottom\n"
    "      picture 1 button.png parts 3\n"
    "  font ID(0..99) FILE.ttf PIXEL-HEIGHT [cjk [FILE.ttf for the CJK glyphs]]\n"
    "      font 0 /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf 12\n"
    "  string ID TEXT\n"
    "      string 20 \"Escape\"\n"
    "  dialog ID x= y= width= height= [minwidth=-1] [minheight=-1] [flags=] [caption=]\n"
    "         controls=N\n"
    "    control KIND id= rect=LEFT,TOP,RIGHT,BOTTOM [flags=] [style=] [font=] [text=]\n"
    "            [tooltip=] [the kind's fields]\n"
    "  end\n"
    "      dialog 10 x=0 y=0 width=300 height=120 flags=0x2003 caption=\"Welcome\" controls=2\n"
    "        control textbutton id=1 rect=210,86,290,110 text=\"OK\"\n"
    "        control group id=5 rect=10,10,200,80 members=1\n"
    "          control checkbox id=6 rect=12,12,190,30 text=\"Remember\"\n"
    "        end\n"
    "      end\n"
    "  menu ID items=N\n"
    "    item command= text= [flags=]  |  separator  |  popup text= items=N ... end\n"
    "  end\n"
    "      menu 1 items=2\n"
    "        item command=100 text=\"&Edit...\\u0007Ctrl+E\"\n"
    "        separator\n"
    "      end\n"
    "  accelerator key= [modifiers=] command= [editable=0|1] [menu=]\n"
    "      accelerator key=69 modifiers=8 command=100 editable=1 menu=1\n"
    "\n"
    "Control kinds and their own fields (after the base fields above; a count field is\n"
    "followed by its block):\n";

// Prints the rules, then the id limits, then the statement forms; the control kinds are added only
// for --help.
void PrintUsage(FILE* out)
{
    std::fputs(kHelp, out);
    PrintIdLimits(out);
    std::fputs(kStatements, out);
}

// One line per kind from the shared kind table that ReadControl uses: its number, its name and
// each field. A gated field shows the flags it needs, and a count field shows its entry statement
// and the entry's fields in braces.
void PrintKinds(FILE* out)
{
    for (const ControlKindSpec& spec : ControlKinds()) {
        std::string line = "  " + std::to_string(spec.kind) + " " + spec.name;
        for (const ControlFieldSpec& field : spec.fields) {
            line += std::string(" ") + field.name + "=";
            if (field.onlyWithFlags)
                line += "N (only with flags " + wynrc::HexWord(field.onlyWithFlags) + ")";
            if (field.entry) {
                line += std::string(" {") + field.entry->word;
                for (const ControlFieldSpec& sub : field.entry->fields)
                    line += std::string(" ") + sub.name + "=";
                line += "}";
            }
        }
        std::fprintf(out, "%s\n", line.c_str());
    }
    std::fputs("  e.g. control tab id=7 rect=10,10,290,100 mode=0 tabwidth=100 tabs=1\n"
               "         tab name=\"General\" controls=1\n"
               "           control edit id=8 rect=20,40,200,60\n"
               "         end\n"
               "       end\n",
               out);
}

}  // namespace

// Exit codes: 0 on success, 1 when a source, a check, a dump or the writing fails, and 2 for a
// command line of the wrong shape.
int main(int argc, char** argv)
{
    // --help and -h count only as the sole argument, and --dump only with exactly one file.
    if (argc == 2 && (!std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h"))) {
        PrintUsage(stdout);
        PrintKinds(stdout);
        return 0;
    }
    std::string error;
    if (argc == 3 && !std::strcmp(argv[1], "--dump")) {
        std::string source;
        if (!wynrc::DumpResourceFile(argv[2], source, error)) {
            std::fprintf(stderr, "wynrc: %s\n", wyntool::Printable(error).c_str());
            return 1;
        }
        std::fputs(source.c_str(), stdout);
        return 0;
    }
    // --partial is recognised only as the first argument. At least one source and the output base
    // must follow: "wynrc a.src out" passes with argc 3, while "wynrc --partial out" needs 4 and
    // gets the usage text.
    const bool partial = argc > 1 && !std::strcmp(argv[1], "--partial");
    const int first = partial ? 2 : 1;
    // A first source that starts with '-' is refused, so an unknown option is not read as a file
    // name.
    if (argc < first + 2 || argv[first][0] == '-') {
        PrintUsage(stderr);
        return 2;
    }
    wynrc::ResourceScript script;
    // Every argument but the last is a source, parsed in order into one set; the first error stops
    // the run before anything is written.
    for (int i = first; i + 1 < argc; ++i) {
        if (!script.Parse(argv[i], error)) {
            std::fprintf(stderr, "wynrc: %s\n", wyntool::Printable(error).c_str());
            return 1;
        }
    }
    // Only a set that has pictures at all is checked: dialogs compiled alone take their
    // pictures from elsewhere.
    if (!script.pictures.empty()) {
        // Each missing picture is printed; with --partial it is only a warning and the compile
        // goes on.
        const std::vector<std::string> missing = script.MissingPictures();
        for (const std::string& line : missing)
            std::fprintf(stderr, "wynrc: %s%s\n", partial ? "warning: " : "", wyntool::Printable(line).c_str());
        if (!missing.empty() && !partial) {
            std::fputs("wynrc: add the pictures, or compile with --partial when another set provides them\n", stderr);
            return 1;
        }
    }
    // A character the fonts lack still compiles: it shows as "?", which the maker may accept.
    for (const std::string& line : script.UndrawableCharacters())
        std::fprintf(stderr, "wynrc: warning: %s\n", wyntool::Printable(line).c_str());
    // The last argument is the output base; any failure in Compile leaves the earlier output files
    // as they were.
    if (!script.Compile(argv[argc - 1], error)) {
        std::fprintf(stderr, "wynrc: %s\n", wyntool::Printable(error).c_str());
        return 1;
    }
    return 0;
}
