// wynpack, wynrc and the script that makes a product's language folders with wynrc, run as
// programs: what they print, their exit codes, and that a failed run leaves the output
// folder as it was.
#include "ControlKinds.h"
#include "FontCompiler.h"
#include "ProductWriter.h"
#include "ResourceIdTable.h"
#include "SourceWords.h"
#include "TestRoot.h"
#include "ToolRun.h"
#include "WYNFont.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using tooltest::RunTool;
using wyntest::HostPath;
using wyntest::ListTree;
using wyntest::WriteFile;

// A system TrueType file the tests give wynrc as a font source, so the tests that use it need it
// on the host.
const std::string kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Each case runs one program and checks its exit code, that exactly one of its streams carries the
// text, and that the text holds each expected piece. A help request exits 0 on stdout; no
// arguments, or a lone argument to wynrc, exit 2 on stderr.
TEST(ToolPrograms, HelpGoesToStdoutAndBadUsageToStderr)
{
    const struct {
        const char* program;
        std::vector<std::string> args;
        int exitCode;
        bool onStdout;
        std::vector<std::string> shows;
    } cases[] = {
        {WYN_WYNPACK,
         {"--help"},
         0,
         true,
         {"usage: wynpack", "  product base=", "  folder ", "  copyfolder ", "  group ", "  setup ", "  download 2 url=",
          "  partsize ", "  installerfile ", "  licence ", "  languages ", "  disc 1 name=", "  uninstallextra ",
          "  registry ", "  option 2 no", "  option 35 file=",
          "  35 text   a shell command run by tcsh before the files are copied, in\n"
          "            tcsh's syntax: `date`, not $(date) (1999 bytes; quotes allowed)\n"}},
        {WYN_WYNPACK, {}, 2, false, {"usage: wynpack"}},
        {WYN_WYNRC,
         {"--help"},
         0,
         true,
         {"usage: wynrc", "language 1", "picture 1 ", "font 0 ", "string 20 ", "dialog 10 ", "control textbutton ",
          "menu 1 ", "item command=", "separator", "popup text=", "accelerator key=", "29 tab ", "tab name="}},
        {WYN_WYNRC, {"-h"}, 0, true, {"usage: wynrc"}},
        {WYN_WYNRC, {"a"}, 2, false, {"usage: wynrc", " ids run from 0 to ", "  string ID TEXT"}},
    };
    for (const auto& c : cases) {
        const tooltest::ToolRun run = RunTool(c.program, c.args);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.program;
        // onStdout picks where the texts must appear. The next check requires the other stream to
        // be empty, so help never reaches stderr and a usage error never reaches stdout.
        const std::string& stream = c.onStdout ? run.out : run.err;
        EXPECT_TRUE((c.onStdout ? run.err : run.out).empty()) << c.program;
        for (const std::string& text : c.shows)
            EXPECT_NE(stream.find(text), std::string::npos) << c.program << " lacks " << text;
    }

    // The limits the readers set, and every statement the description reader knows.
    const std::string wynrc = RunTool(WYN_WYNRC, {"--help"}).out;
    // These texts are built from the constants the readers use, so the help must follow any change
    // to those limits.
    const std::string ids = "ids run from 0 to " + std::to_string(ResourceLayout::kMaxId) + ";";
    const std::string controls = "is -1 (none) or 0 to " + std::to_string(ControlLimits::kMaxControlId) + ".";
    for (const std::string& text : {ids, controls})
        EXPECT_NE(wynrc.find(text), std::string::npos) << "wynrc --help lacks " << text;
    const std::string wynpack = RunTool(WYN_WYNPACK, {"--help"}).out;
    // Every statement the description reader accepts must start a help line as two spaces, its
    // name and a space, so a statement added to the reader without help fails here.
    for (const std::string& keyword : wynpack::DescriptionStatements())
        EXPECT_NE(wynpack.find("\n  " + keyword + " "), std::string::npos) << "wynpack --help lacks " << keyword;
}

// A second run with fewer parts removes the part the first run left.
TEST(ToolPrograms, WynpackWritesTheFixtureProductAndRemovesEarlierParts)
{
    // The fixture product has two parts, and the first run lays out the main archive, Demo1.zwyn
    // and config.ini.
    const std::string out = HostPath("/out");
    tooltest::ToolRun run = RunTool(WYN_WYNPACK, {wyntest::FixturePath("archive/product.txt"), out});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(ListTree(out), "Demo.zwyn\nDemo1.zwyn\nconfig.ini\n");

    WriteFile("/src/App/a.txt", "a");
    WriteFile("/src/one.txt", "product base=Demo name=D exe=D version=1 folder=D\nfolder App payload=App dest=App\n"
                              "group Base folders=0\nsetup Typical groups=0\n");
    // This description names no part, so the run writes a single archive, and the Demo1.zwyn left
    // by the first run must be removed.
    run = RunTool(WYN_WYNPACK, {HostPath("/src/one.txt"), out});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(ListTree(out), "Demo.zwyn\nconfig.ini\n");

    // The last file's name is taken by a folder: nothing is replaced.
    const std::string before = wyntest::ReadFile("/out/Demo.zwyn");
    // A folder holding a file now takes the name of the fixture's second part. The third run must
    // exit 1, name that path, and leave both the listing and Demo.zwyn's bytes as they were.
    WriteFile("/out/Demo1.zwyn/keep", "");
    run = RunTool(WYN_WYNPACK, {wyntest::FixturePath("archive/product.txt"), out});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("Demo1.zwyn: exists and is not a file"), std::string::npos) << run.err;
    EXPECT_EQ(ListTree(out), "Demo.zwyn\nDemo1.zwyn/\nDemo1.zwyn/keep\nconfig.ini\n");
    EXPECT_EQ(wyntest::ReadFile("/out/Demo.zwyn"), before);
}

TEST(ToolPrograms, WynpackErrorsNameTheLineAndWriteNothing)
{
    WriteFile("/src/App/a.txt", "a");
    WriteFile("/src/Data/d.txt", "d");
    WriteFile("/src/Docs/Guide.txt", "guide");
    // Names starting with prefixes the installer keeps for itself. Each folder below ships one, as
    // a file, as a folder (Kit) or deeper down (Copy/Sub), and the case naming that folder must be
    // refused with its host path.
    WriteFile("/src/Docs/.~side~.Guide.txt", "would stand as Guide.txt's fork");
    WriteFile("/src/Kit/.~side~.Sub/k.txt", "k");
    WriteFile("/src/Prefs/.wynkept-abcdef/Settings/prefs.plist", "prefs");
    WriteFile("/src/Logs/.uninstallinfos.log.kept-Ab3xYz", "log");
    WriteFile("/src/Part/.wynpart-Ab12Cd", "would be taken for a killed run's scratch file");
    WriteFile("/src/Copy/Sub/.wyncopy-Qw12Er", "so would this");
    const std::string head = "product base=Demo name=D exe=D version=1 folder=D\n";
    // Each case is a whole description. Problems are reported by line number, and by file path for
    // payload contents. An unknown statement close to a known one gets a "did you mean" line, and
    // the setup names are case-sensitive.
    const struct {
        std::string description;
        std::vector<std::string> shows;
    } cases[] = {
        {head + "folder App payload=App dest=App part=1\nfolder Data payload=Data dest=Data part=2\n"
                "download 2 url=http://127.0.0.1/Demo1.zwyn\nsetup Typical groups=\n",
         {"download part 2", "9,999", "ship it instead of splitting"}},
        {head + "folder \"Missing one\" payload=Nowhere dest=X\nsetup Typical groups=\n",
         {"line 2: folder \"Missing one\"", "Nowhere"}},
        {head + "folder App\x01 \xff\n", {"line 2: cannot read", "\\x01", "\\xFF"}},
        {head + "folder \"App\n", {"line 2: unclosed quote"}},
        {head + "folder Docs payload=Docs dest=Docs\nsetup Typical groups=\n",
         {HostPath("/src/Docs/.~side~.Guide.txt") + ": a name starting \".~side~.\" is kept for"}},
        {head + "folder Kit payload=Kit dest=Kit\nsetup Typical groups=\n",
         {HostPath("/src/Kit/.~side~.Sub") + ": a name starting"}},
        {head + "folder Prefs payload=Prefs dest=Prefs\nsetup Typical groups=\n",
         {HostPath("/src/Prefs/.wynkept-abcdef") + ": a name starting \".wynkept-\" is kept for the installer's"}},
        {head + "folder Logs payload=Logs dest=Logs\nsetup Typical groups=\n",
         {HostPath("/src/Logs/.uninstallinfos.log.kept-Ab3xYz") + ": a name starting \".uninstallinfos.log.kept-\""}},
        {head + "folder Part payload=Part dest=Part\nsetup Typical groups=\n",
         {HostPath("/src/Part/.wynpart-Ab12Cd") + ": a name starting \".wynpart-\" is kept for the installer's"}},
        {head + "folder Copy payload=Copy dest=Copy\nsetup Typical groups=\n",
         {HostPath("/src/Copy/Sub/.wyncopy-Qw12Er") + ": a name starting \".wyncopy-\""}},
        {head + "folder App payload=App dest=App\nsetup Standard groups=\n",
         {"line 3: setup Standard", "Typical, Compact, Custom and Full"}},
        {head + "folder App payload=App dest=App\nsetup typical groups=\n", {"line 3: setup typical"}},
        {head + "folder App payload=App dest=App\ngroup Base folders=0\n", {"the description has no setup line"}},
        {head + "setup Typical groups=\nsetup Custom groups=\nsetup Typical groups=\n",
         {"line 4: setup Typical: given twice"}},
        {head + "license License.txt\nsetup Typical groups=\n",
         {"wynpack: " + HostPath("/src/product.txt") +
          ": line 2: unknown statement \"license\"; did you mean \"licence\"?\n"}},
    };
    // An archive from an earlier run, which every failing case must leave in place, byte for byte.
    WriteFile("/out/Demo.zwyn", "from an earlier run");
    for (const auto& c : cases) {
        WriteFile("/src/product.txt", c.description);
        const tooltest::ToolRun run = RunTool(WYN_WYNPACK, {HostPath("/src/product.txt"), HostPath("/out")});
        EXPECT_EQ(run.exitCode, 1) << c.description;
        for (const std::string& text : c.shows)
            EXPECT_NE(run.err.find(text), std::string::npos) << run.err;
        // The unreadable line's control byte must appear only escaped (\x01, \xFF), never raw, in
        // the error text.
        EXPECT_EQ(run.err.find('\x01'), std::string::npos);
        EXPECT_EQ(ListTree(HostPath("/out")), "Demo.zwyn\n");
        EXPECT_EQ(wyntest::ReadFile("/out/Demo.zwyn"), "from an earlier run");
    }
}

TEST(ToolPrograms, WynrcCompilesOrLeavesTheEarlierFiles)
{
    const std::string base = HostPath("/out/app");
    WriteFile("/src/good.wrc", "language 2\nfont 0 " + kDejaVu + " 10\n");
    // A good compile first, to set the listing and font bytes every failing case is measured
    // against.
    tooltest::ToolRun run = RunTool(WYN_WYNRC, {HostPath("/src/good.wrc"), base});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string files = ListTree(HostPath("/out"));
    EXPECT_NE(files.find("app.erb\n"), std::string::npos) << files;
    EXPECT_NE(files.find("app.erf\n"), std::string::npos) << files;
    // No name containing "partial" may remain, so the compile leaves no scratch file beside its
    // outputs.
    EXPECT_EQ(files.find("partial"), std::string::npos) << files;
    const std::string fonts = wyntest::ReadFile("/out/app.erf");

    const struct {
        std::string source;
        std::vector<std::string> shows;
    } cases[] = {
        {"# nothing but a comment\n\n", {"bad.wrc: no statement"}},
        {"language 0\npicture 1 missing.png\n", {"bad.wrc:2: picture 1", "missing.png"}},
        {"language 0\nfont 0 nofont.ttf 12\n", {"bad.wrc:2: font 0"}},
        {"language 0\n\x01whatever\n", {"bad.wrc:2: unknown statement", "\\x01whatever"}},
    };
    // All cases write to the same base. A failed compile that wrote anything would change the
    // listing or app.erf's bytes.
    for (const auto& c : cases) {
        WriteFile("/src/bad.wrc", c.source);
        run = RunTool(WYN_WYNRC, {HostPath("/src/bad.wrc"), base});
        EXPECT_EQ(run.exitCode, 1) << c.source;
        for (const std::string& text : c.shows)
            EXPECT_NE(run.err.find(text), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find('\x01'), std::string::npos);
        EXPECT_EQ(ListTree(HostPath("/out")), files);
        EXPECT_EQ(wyntest::ReadFile("/out/app.erf"), fonts);
    }
}

// A dialog compiled with its pictures may not draw one the set lacks: a check box in a
// group without its tick is refused, unless the set is compiled in parts.
TEST(ToolPrograms, WynrcRefusesControlsWhosePicturesTheSetLacks)
{
    std::string pictures = "language 0\n";
    // The same PNG serves as all six pictures, since only their presence in the set matters here.
    for (int id = 1; id <= 6; ++id)  // a text button's six pictures, and no check box's
        pictures += "picture " + std::to_string(id) + " " + wyntest::FixturePath("installer/welcome.png") + "\n";
    WriteFile("/src/pictures.wrc", pictures);
    WriteFile("/src/dialogs.wrc", "language 0\n"
                                  "dialog 10 x=0 y=0 width=300 height=120 controls=2\n"
                                  "  control textbutton id=1 rect=210,86,290,110 text=\"OK\"\n"
                                  "  control group id=5 rect=10,10,200,80 members=1\n"
                                  "    control checkbox id=6 rect=12,12,190,30 text=\"Remember\"\n"
                                  "  end\n"
                                  "end\n");
    const std::string base = HostPath("/out/app");
    // The pictures and the dialogs are compiled as one set. The check box's three missing pictures
    // are each named, the OK button (control 1) is not, --partial is suggested, and /out is not
    // even created.
    tooltest::ToolRun run = RunTool(WYN_WYNRC, {HostPath("/src/pictures.wrc"), HostPath("/src/dialogs.wrc"), base});
    EXPECT_EQ(run.exitCode, 1);
    for (const char* id : {"72", "73", "74"})
        EXPECT_NE(run.err.find(std::string("wynrc: dialog 10: control 6 (checkbox) draws picture ") + id),
                  std::string::npos)
            << run.err;
    EXPECT_EQ(run.err.find("control 1 "), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("--partial"), std::string::npos) << run.err;
    EXPECT_FALSE(std::filesystem::exists(HostPath("/out")));

    // Dialogs alone take their pictures from another set.
    run = RunTool(WYN_WYNRC, {HostPath("/src/dialogs.wrc"), base});
    // Compiled without any pictures, the dialogs pass silently: the check applies only when the
    // set has pictures of its own.
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");

    // With --partial, the same set compiles and writes app.erd, and each missing picture becomes a
    // warning.
    run = RunTool(WYN_WYNRC, {"--partial", HostPath("/src/pictures.wrc"), HostPath("/src/dialogs.wrc"), base});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find("wynrc: warning: dialog 10: control 6 (checkbox) draws picture 74"), std::string::npos)
        << run.err;
    EXPECT_NE(ListTree(HostPath("/out")).find("app.erd\n"), std::string::npos);
}

// The maker's guide runs make_sample_resources.py over its own sources and licences. A run
// that cannot make every language asked for says why, one line each, and writes nothing.
TEST(ToolPrograms, LanguageFoldersAreMadeWholeOrNotAtAll)
{
    const std::string resources = WYN_SAMPLE_RESOURCES;
    // The licence folder beside the sample resources is normalised lexically because the expected
    // "missing" line must match the script's path string exactly.
    const std::string licences = std::filesystem::path(resources + "/../product/licence").lexically_normal().string();
    for (const char* source : {"strings.wrc", "menus.wrc"})
        wyntest::LayHostFile(resources + "/English/" + source, std::string("/src/English/") + source);
    WriteFile("/src/English/dialogs.wrc", "language 0\n"
                                          "dialog 10 x=0 y=0 width=300 height=120 controls=1\n"
                                          "  control frobbutton id=1 rect=10,10,90,30\n"
                                          "end\n");
    for (const char* source : {"dialogs.wrc", "strings.wrc", "menus.wrc"})
        WriteFile(std::string("/src/Japanese/") + source, "language 3\n");
    // An empty Japanese licence counts as present. /empty holds a file but no language folder.
    WriteFile("/lic/Japanese.txt", "");
    WriteFile("/empty/notes.txt", "");
    // Output from an earlier run: License.txt is a file the script makes, and notes.txt is one it
    // does not.
    WriteFile("/out/Languages/French/License.txt", "from an earlier run");
    WriteFile("/out/Languages/French/notes.txt", "the maker's own");
    const std::string before = ListTree(HostPath("/out"));
    const std::vector<std::string> script = {resources + "/make_sample_resources.py", "--wynrc", WYN_WYNRC};
    const std::string unknown = ": not a language the installer knows (English, French, German, Japanese)";
    // Each case holds the whole expected stderr. Language names are case-sensitive, since "french"
    // is refused while French is known. All refused languages are reported in one run, and a
    // language missing several inputs lists them on one line as dialogs, strings, menus, then
    // licence.
    const struct {
        std::vector<std::string> args;
        std::vector<std::string> lines;  // the whole of standard error
    } cases[] = {
        {{"--sources", HostPath("/src"), "--languages", "English"},
         {"wynrc: " + HostPath("/src/English/dialogs.wrc") + ":3: unknown control kind \"frobbutton\""}},
        {{"--licences", HostPath("/nowhere"), "--languages", "English,French"},
         {"make_sample_resources.py: English: missing " + HostPath("/nowhere/English.txt"),
          "make_sample_resources.py: French: missing " + HostPath("/nowhere/French.txt")}},
        {{"--languages", "Spanish"}, {"make_sample_resources.py: Spanish" + unknown}},
        // The sample ships no German.
        {{"--languages", "English,German,french"},
         {"make_sample_resources.py: french" + unknown,
          "make_sample_resources.py: German: missing " + resources + "/German/dialogs.wrc, " + resources +
              "/German/strings.wrc, " + resources + "/German/menus.wrc, " + licences + "/German.txt"}},
        {{"--sources", HostPath("/src"), "--licences", HostPath("/lic"), "--languages", "Japanese"},
         {"make_sample_resources.py: Japanese: its fonts need a face with Japanese glyphs; name one with "
          "--cjk-font FILE"}},
        {{"--sources", HostPath("/src"), "--licences", HostPath("/lic"), "--languages", "Japanese", "--cjk-font",
          HostPath("/nofont.ttf")},
         {"make_sample_resources.py: Japanese: missing " + HostPath("/nofont.ttf")}},
        {{"--sources", HostPath("/empty")},
         {"make_sample_resources.py: " + HostPath("/empty") +
          ": no language folder to make (English, French, German or Japanese)"}},
    };
    // The output folder goes last. Every case must exit 1, print exactly its lines, and leave /out
    // and the earlier License.txt untouched.
    for (const auto& c : cases) {
        std::vector<std::string> args = script;
        args.insert(args.end(), c.args.begin(), c.args.end());
        args.push_back(HostPath("/out"));
        const tooltest::ToolRun run = RunTool(WYN_PYTHON, args);
        std::string expected;
        for (const std::string& line : c.lines)
            expected += line + "\n";
        EXPECT_EQ(run.exitCode, 1) << c.lines[0];
        EXPECT_EQ(run.err, expected);
        EXPECT_EQ(ListTree(HostPath("/out")), before);
        EXPECT_EQ(wyntest::ReadFile("/out/Languages/French/License.txt"), "from an earlier run");
    }

    // A whole folder replaces the files it makes and keeps the others; the sample's French
    // texts all draw.
    std::vector<std::string> args = script;
    // Only French, with the sample's own sources and licences.
    args.insert(args.end(), {"--languages", "French", HostPath("/out")});
    const tooltest::ToolRun run = RunTool(WYN_PYTHON, args);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    // The expected listing is the six Setup files and License.txt, with the maker's notes.txt
    // kept, and License.txt's old bytes replaced.
    std::string made = "Languages/\nLanguages/French/\nLanguages/French/License.txt\n";
    for (const char* ext : {"era", "erb", "erd", "erf", "erm", "ers"})
        made += std::string("Languages/French/Setup.") + ext + "\n";
    EXPECT_EQ(ListTree(HostPath("/out")), made + "Languages/French/notes.txt\n");
    EXPECT_NE(wyntest::ReadFile("/out/Languages/French/License.txt"), "from an earlier run");
}

// German and Japanese made from a maker's sources: each file carries the language's word
// (2, 3), only the Japanese fonts have CJK blocks, and the licence characters those fonts
// cannot draw are warned about with their lines.
TEST(ToolPrograms, GermanAndJapaneseGetTheirLanguageWordAndFonts)
{
    const std::string resources = WYN_SAMPLE_RESOURCES;
    const struct {
        const char* language;
        int32_t word;
        std::string licence;
    } languages[] = {
        {"German", 2, "Lizenz\nDas \xE2\x80\x9EWerk\xE2\x80\x9C \xE2\x80\x93 gut\n\xE6\x97\xA5\xE6\x9C\xAC\n"},
        // A byte-order mark before the UTF-8 is no character of the text.
        {"Japanese", 3, "\xEF\xBB\xBF\xE6\x97\xA5\xE6\x9C\xAC\nl\xE2\x80\x99\xC3\xA9t\xC3\xA9\n"},
    };
    for (const auto& l : languages) {
        for (const char* source : {"dialogs.wrc", "strings.wrc", "menus.wrc"}) {
            std::string text = wyntest::ReadHostFile(resources + "/English/" + source);
            const size_t at = text.find("\nlanguage 0\n");
            ASSERT_NE(at, std::string::npos) << source;
            // 12 is the length of "\nlanguage 0\n": newline, eight letters, space, digit, newline.
            // The English sources are taken whole and relabelled with the language's word.
            text.replace(at, 12, "\nlanguage " + std::to_string(l.word) + "\n");
            WriteFile("/src/" + std::string(l.language) + "/" + source, text);
        }
        WriteFile("/lic/" + std::string(l.language) + ".txt", l.licence);
    }
    const tooltest::ToolRun run =
        RunTool(WYN_PYTHON, {resources + "/make_sample_resources.py", "--wynrc", WYN_WYNRC, "--sources",
                             HostPath("/src"), "--licences", HostPath("/lic"), "--cjk-font", kDejaVu, "--languages",
                             "German,Japanese", HostPath("/out")});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string german = "make_sample_resources.py: warning: " + HostPath("/lic/German.txt");
    const std::string tail = " cannot be drawn by the fonts; it shows as \"?\"";
    const std::string onlyJapanese = " (only the Japanese resources draw it)";
    // Warnings come in file and line order. The German licence's line-3 characters get the note
    // that only Japanese resources draw them. The same two characters open the Japanese licence
    // and raise no warning, nor does its byte-order mark, because the Japanese fonts have CJK
    // blocks.
    EXPECT_EQ(run.err, german + ":2: \"\xE2\x80\x9E\" (U+201E)" + tail + "\n" +
                           german + ":2: \"\xE2\x80\x9C\" (U+201C)" + tail + "\n" +
                           german + ":2: \"\xE2\x80\x93\" (U+2013)" + tail + "\n" +
                           german + ":3: \"\xE6\x97\xA5\" (U+65E5)" + tail + onlyJapanese + "\n" +
                           german + ":3: \"\xE6\x9C\xAC\" (U+672C)" + tail + onlyJapanese + "\n" +
                           "make_sample_resources.py: warning: " + HostPath("/lic/Japanese.txt") +
                           ":2: \"\xE2\x80\x99\" (U+2019)" + tail + "\n");

    for (const auto& l : languages) {
        const std::string folder = "/out/Languages/" + std::string(l.language);
        for (const char* ext : {"era", "erb", "erd", "erf", "erm", "ers"}) {
            const std::string file = wyntest::ReadFile(folder + "/Setup." + ext);
            // Every output file must parse as a resource id table and carry its language's word.
            const ResourceIdTable table(reinterpret_cast<const uint8_t*>(file.data()), file.size());
            ASSERT_TRUE(table.Valid()) << folder << " " << ext;
            EXPECT_EQ(table.Language(), l.word) << folder << " " << ext;
        }
        const std::string fonts = wyntest::ReadFile(folder + "/Setup.erf");
        // Loaded with CJK allowed, only the Japanese set's three fonts report CJK blocks.
        // Unloading after each language keeps the font file from reaching later checks.
        WYNFont::SetFontFile(reinterpret_cast<const BYTE*>(fonts.data()), fonts.size(), true);
        for (unsigned id : {0u, 1u, 2u})
            EXPECT_EQ(WYNFont(id).HasCJK(), l.word == 3) << l.language << " font " << id;
        WYNFont::SetFontFile(nullptr, 0, false);
    }
    // The licence as the installer reads it: UTF-16 after one byte-order mark.
    const std::string licence = wyntest::ReadFile("/out/Languages/Japanese/License.txt");
    ASSERT_GE(licence.size(), 4u);
    // The first four bytes are one byte-order mark and then the first character of the text, so
    // the UTF-8 mark of the source is not carried over as a character.
    EXPECT_EQ(licence.substr(0, 4), std::string("\xFF\xFE\xE5\x65", 4));
}

// Texts the fonts cannot draw compile with a warning naming the line; menus are drawn by
// the system and are not checked. Whether the CJK blocks draw depends on the set.
TEST(ToolPrograms, WynrcWarnsOfCharactersTheFontsCannotDraw)
{
    WriteFile("/src/texts.wrc",
              "string 1 \"l\xE2\x80\x99\xC5\x93uvre \xE2\x80\x94 l\xE2\x80\x99\xC3\xA9t\xC3\xA9\"\n"
              "string 2 \"\xC6\x92 \xC3\xA9 \xC3\xBF \\u0009 \\u0092 \\u0007\"\n"
              "string 3 \"\xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x98\x80\"\n"
              "dialog 10 x=0 y=0 width=300 height=120 caption=\"Accord\xE2\x80\xA6\" controls=3\n"
              "  control textbutton id=1 rect=210,86,290,110 text=\"Oui\xE2\x80\x99\" tooltip=\"\xE2\x80\x99 "
              "\xE2\x82\xAC\"\n"
              "  control updownedit id=2 rect=10,10,90,30 format=\"%.1f \xE2\x82\xAC\"\n"
              "  control tab id=3 rect=10,40,290,80 mode=0 tabwidth=100 tabs=1\n"
              "    tab name=\"G\xC3\xA9n\xC3\xA9ral\xE2\x80\x93\" controls=0\n"
              "    end\n"
              "  end\n"
              "end\n"
              "menu 1 items=1\n"
              "  item command=100 text=\"Menu\xE2\x80\x99\"\n"
              "end\n");
    const std::string at = "wynrc: warning: " + HostPath("/src/texts.wrc") + ":";
    // Builds one expected warning line. shown defaults to a single "?", and hint is appended for
    // the ideographs.
    auto warning = [&](int line, const std::string& character, const char* code, const char* shown = "?",
                       const char* hint = "") {
        return at + std::to_string(line) + ": \"" + character + "\" (" + code + ") cannot be drawn by the fonts; " +
               "it shows as \"" + shown + "\"" + hint + "\n";
    };
    const char* cjk = " (only a Japanese set, language 3, with cjk fonts draws it)";
    const std::string before = warning(1, "\xE2\x80\x99", "U+2019") + warning(1, "\xC5\x93", "U+0153") +
                               warning(1, "\xE2\x80\x94", "U+2014");
    const std::string ideographs =
        warning(3, "\xE6\x97\xA5", "U+65E5", "?", cjk) + warning(3, "\xE6\x9C\xAC", "U+672C", "?", cjk);
    const std::string after = warning(3, "\xF0\x9F\x98\x80", "U+1F600", "??") + warning(4, "\xE2\x80\xA6", "U+2026") +
                              warning(5, "\xE2\x80\x99", "U+2019") + warning(5, "\xE2\x82\xAC", "U+20AC") +
                              warning(6, "\xE2\x82\xAC", "U+20AC") + warning(8, "\xE2\x80\x93", "U+2013");
    const struct {
        std::string head;  // the set's language and fonts
        // The ideographs draw for a language 3 set with no font line, or with a font marked cjk.
        // They do not draw for language 1, or for a language 3 font without the mark.
        bool ideographsDraw;
    } cases[] = {
        {"language 1\n", false},
        {"language 3\n", true},  // fonts from another set, taken to be Japanese ones
        {"language 3\nfont 0 " + kDejaVu + " 8\n", false},
        {"language 3\nfont 0 " + kDejaVu + " 8 cjk\n", true},
    };
    for (const auto& c : cases) {
        WriteFile("/src/head.wrc", c.head);
        const tooltest::ToolRun run =
            RunTool(WYN_WYNRC, {HostPath("/src/head.wrc"), HostPath("/src/texts.wrc"), HostPath("/out/app")});
        EXPECT_EQ(run.exitCode, 0) << c.head << run.err;
        EXPECT_EQ(run.err, before + (c.ideographsDraw ? "" : ideographs) + after) << c.head;
        // Warnings do not stop the strings file, app.ers, from being written.
        EXPECT_NE(ListTree(HostPath("/out")).find("app.ers\n"), std::string::npos) << c.head;
    }
}

// What the fonts draw, the rule the tools warn by and the script's copy of it agree on
// every character.
TEST(ToolPrograms, TheToolsWarnByTheFontsOwnRule)
{
    // A font with every table full, each glyph one pixel at its own place.
    wynrc::FontResource font;
    // Every glyph's bits are placed separately in the built file, which is what lets the loop
    // below tell a real glyph from the '?' fallback by address.
    font.height = 1;
    auto fill = [](wynrc::GlyphTable& table, int n) {
        table.widths.assign(size_t(n), 1);
        table.glyphs.assign(size_t(n), {255});
    };
    fill(font.latin, 256);
    font.cjk = true;
    fill(font.cjk1, WYNFont::kCJK1Count);
    fill(font.cjk2, WYNFont::kCJK2Count);
    std::string file, error;
    // The font file is for language 3, the only language whose fonts carry CJK tables.
    ASSERT_TRUE(wynrc::BuildFontFile(3, {font}, file, error)) << error;

    std::string ranges;  // the drawn ranges, without the CJK blocks and with them
    for (const bool withCJK : {false, true}) {
        WYNFont::SetFontFile(reinterpret_cast<const BYTE*>(file.data()), file.size(), withCJK);
        const WYNFont loaded(0);
        const BYTE* question = loaded.GetCharBits(u'?');
        int disagreements = 0;
        uint32_t first = 0;
        bool open = false;
        char text[32];
        // The loop runs one past 0xFFFF and counts 0x10000 as not drawing, so a range still open
        // at the top is closed.
        for (uint32_t code = 0; code <= 0x10000; ++code) {
            const bool draws = code < 0x10000 && WYNFont::Draws(WCHAR(code), withCJK);
            // A code counts as drawn by the font when its glyph code leads to bits other than '?'s
            // own. '?' itself is always counted as drawn.
            const bool own = code == '?' || loaded.GetCharBits(WYNFont::GlyphCode(WCHAR(code))) != question;
            if (code < 0x10000 && draws != own) {
                EXPECT_LT(++disagreements, 5) << std::hex << "U+" << code;
            }
            if (draws && !open)
                first = code, open = true;
            if (!draws && open) {
                // A range is closed at code - 1 when drawing stops. For example, drawing 0 to 0xFF
                // then stopping at 0x100 appends "0-FF ".
                std::snprintf(text, sizeof text, "%X-%X ", unsigned(first), unsigned(code - 1));
                ranges += text;
                open = false;
            }
        }
        ranges += "\n";
    }
    WYNFont::SetFontFile(nullptr, 0, false);
    // One line per pass, first without CJK and then with it, each range followed by a space.
    EXPECT_EQ(ranges, "0-FF 192-192 \n0-FF 192-192 3000-9FFF F900-FFEF \n");

    // The script's drawable is walked over all of Unicode, with 0x110000 as the closing sentinel,
    // and prints one line per mode. Its output equals the C++ string only if drawable also draws
    // nothing above 0xFFFF.
    const char* program = "import sys\n"
                          "sys.path.insert(0, sys.argv[1])\n"
                          "from make_sample_resources import drawable\n"
                          "for japanese in (False, True):\n"
                          "    ranges, first = '', None\n"
                          "    for code in range(0x110001):\n"
                          "        draws = code <= 0x10FFFF and drawable(code, japanese)\n"
                          "        if draws and first is None:\n"
                          "            first = code\n"
                          "        if not draws and first is not None:\n"
                          "            ranges += '%X-%X ' % (first, code - 1)\n"
                          "            first = None\n"
                          "    print(ranges)\n";
    // -B keeps Python from writing bytecode caches into the sample folder, and the folder is
    // passed as argv[1] for the import.
    const tooltest::ToolRun run = RunTool(WYN_PYTHON, {"-B", "-c", program, WYN_SAMPLE_RESOURCES});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, ranges);
}

TEST(ToolPrograms, BothToolsSplitWordsAlike)
{
    const struct {
        const char* line;
        std::vector<std::string> words;
    } cases[] = {
        {"  a\tb  c\r", {"a", "b", "c"}},
        {"name=\"Demo Product\" x", {"name=Demo Product", "x"}},
        {"\"\" # a comment \"", {""}},
        {"a#b # c", {"a#b"}},
        {"dest=Sub\\Path \"C:\\Folder\"", {"dest=Sub\\Path", "C:\\Folder"}},
        {"\"say \\\"hi\\\" \\\\ \\u0007\\u00e9\"", {"say \"hi\" \\ \x07\xC3\xA9"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> words;
        std::string error;
        ASSERT_TRUE(wyntool::SplitSourceLine(c.line, words, error)) << c.line << ": " << error;
        EXPECT_EQ(words, c.words) << c.line;
    }
    for (const char* bad : {"\"open", "\"\\u12\"", "\"\\uD800\""}) {
        std::vector<std::string> words;
        std::string error;
        EXPECT_FALSE(wyntool::SplitSourceLine(bad, words, error)) << bad;
        EXPECT_FALSE(error.empty());
    }
    // What the decompiler quotes reads back as it was.
    for (const std::string text : {"plain", "with \"quotes\" and \\", "bell\x07 tab\t", "caf\xC3\xA9"}) {
        std::vector<std::string> words;
        std::string error;
        ASSERT_TRUE(wyntool::SplitSourceLine("x " + wyntool::QuoteWord(text), words, error)) << error;
        EXPECT_EQ(words, (std::vector<std::string>{"x", text}));
    }
    // Printable escapes a control byte and a byte that starts no valid UTF-8 sequence as uppercase
    // \xHH, but keeps a whole UTF-8 character as it is.
    EXPECT_EQ(wyntool::Printable("a\x01\xff\xC3\xA9"), "a\\x01\\xFF\xC3\xA9");
}

}  // namespace
