// wynpack, wynrc and the script that makes a product's language folders with wynrc, run as
// programs: what they print, their exit codes, and that a failed run leaves the output
// folder as it was.
#include "SourceWords.h"
#include "TestRoot.h"
#include "ToolRun.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using tooltest::RunTool;
using wyntest::HostPath;
using wyntest::ListTree;
using wyntest::WriteFile;

const std::string kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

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
          "  registry ", "  option 2 no", "  option 35 file=", "  35 text   a shell command"}},
        {WYN_WYNPACK, {}, 2, false, {"usage: wynpack"}},
        {WYN_WYNRC,
         {"--help"},
         0,
         true,
         {"usage: wynrc", "language 1", "picture 1 ", "font 0 ", "string 20 ", "dialog 10 ", "control textbutton ",
          "menu 1 ", "item command=", "separator", "popup text=", "accelerator key=", "29 tab ", "tab name="}},
        {WYN_WYNRC, {"-h"}, 0, true, {"usage: wynrc"}},
        {WYN_WYNRC, {"a"}, 2, false, {"usage: wynrc"}},
    };
    for (const auto& c : cases) {
        const tooltest::ToolRun run = RunTool(c.program, c.args);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.program;
        const std::string& stream = c.onStdout ? run.out : run.err;
        EXPECT_TRUE((c.onStdout ? run.err : run.out).empty()) << c.program;
        for (const std::string& text : c.shows)
            EXPECT_NE(stream.find(text), std::string::npos) << c.program << " lacks " << text;
    }
}

// A second run with fewer parts removes the part the first run left.
TEST(ToolPrograms, WynpackWritesTheFixtureProductAndRemovesEarlierParts)
{
    const std::string out = HostPath("/out");
    tooltest::ToolRun run = RunTool(WYN_WYNPACK, {wyntest::FixturePath("archive/product.txt"), out});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(ListTree(out), "Demo.zwyn\nDemo1.zwyn\nconfig.ini\n");

    WriteFile("/src/App/a.txt", "a");
    WriteFile("/src/one.txt", "product base=Demo name=D exe=D version=1 folder=D\nfolder App payload=App dest=App\n"
                              "group Base folders=0\nsetup Typical groups=0\n");
    run = RunTool(WYN_WYNPACK, {HostPath("/src/one.txt"), out});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(ListTree(out), "Demo.zwyn\nconfig.ini\n");

    // The last file's name is taken by a folder: nothing is replaced.
    const std::string before = wyntest::ReadFile("/out/Demo.zwyn");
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
    const std::string head = "product base=Demo name=D exe=D version=1 folder=D\n";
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
        {head + "folder App payload=App dest=App\nsetup Standard groups=\n",
         {"line 3: setup Standard", "Typical, Compact, Custom and Full"}},
        {head + "folder App payload=App dest=App\nsetup typical groups=\n", {"line 3: setup typical"}},
        {head + "folder App payload=App dest=App\ngroup Base folders=0\n", {"the description has no setup line"}},
        {head + "setup Typical groups=\nsetup Custom groups=\nsetup Typical groups=\n",
         {"line 4: setup Typical: given twice"}},
    };
    WriteFile("/out/Demo.zwyn", "from an earlier run");
    for (const auto& c : cases) {
        WriteFile("/src/product.txt", c.description);
        const tooltest::ToolRun run = RunTool(WYN_WYNPACK, {HostPath("/src/product.txt"), HostPath("/out")});
        EXPECT_EQ(run.exitCode, 1) << c.description;
        for (const std::string& text : c.shows)
            EXPECT_NE(run.err.find(text), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find('\x01'), std::string::npos);
        EXPECT_EQ(ListTree(HostPath("/out")), "Demo.zwyn\n");
        EXPECT_EQ(wyntest::ReadFile("/out/Demo.zwyn"), "from an earlier run");
    }
}

TEST(ToolPrograms, WynrcCompilesOrLeavesTheEarlierFiles)
{
    const std::string base = HostPath("/out/app");
    WriteFile("/src/good.wrc", "language 2\nfont 0 " + kDejaVu + " 10\n");
    tooltest::ToolRun run = RunTool(WYN_WYNRC, {HostPath("/src/good.wrc"), base});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string files = ListTree(HostPath("/out"));
    EXPECT_NE(files.find("app.erb\n"), std::string::npos) << files;
    EXPECT_NE(files.find("app.erf\n"), std::string::npos) << files;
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
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");

    run = RunTool(WYN_WYNRC, {"--partial", HostPath("/src/pictures.wrc"), HostPath("/src/dialogs.wrc"), base});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find("wynrc: warning: dialog 10: control 6 (checkbox) draws picture 74"), std::string::npos)
        << run.err;
    EXPECT_NE(ListTree(HostPath("/out")).find("app.erd\n"), std::string::npos);
}

// The maker's guide runs make_sample_resources.py over its own sources and licences.
TEST(ToolPrograms, LanguageFoldersAreMadeWholeOrNotAtAll)
{
    const std::string resources = WYN_SAMPLE_RESOURCES;
    for (const char* source : {"strings.wrc", "menus.wrc"})
        wyntest::LayHostFile(resources + "/English/" + source, std::string("/src/English/") + source);
    WriteFile("/src/English/dialogs.wrc", "language 0\n"
                                          "dialog 10 x=0 y=0 width=300 height=120 controls=1\n"
                                          "  control frobbutton id=1 rect=10,10,90,30\n"
                                          "end\n");
    WriteFile("/out/Languages/French/License.txt", "from an earlier run");
    WriteFile("/out/Languages/French/notes.txt", "the maker's own");
    const std::string before = ListTree(HostPath("/out"));
    const std::vector<std::string> script = {resources + "/make_sample_resources.py", "--wynrc", WYN_WYNRC};
    const struct {
        std::vector<std::string> args;
        std::string shows;
    } cases[] = {
        {{"--sources", HostPath("/src")}, "dialogs.wrc:3: unknown control kind \"frobbutton\""},
        {{"--licences", HostPath("/nowhere")},
         "make_sample_resources.py: " + HostPath("/nowhere/English.txt") + ": No such file or directory"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = script;
        args.insert(args.end(), c.args.begin(), c.args.end());
        args.insert(args.end(), {"--languages", "English,French", HostPath("/out")});
        const tooltest::ToolRun run = RunTool(WYN_PYTHON, args);
        EXPECT_EQ(run.exitCode, 1) << c.shows;
        EXPECT_NE(run.err.find(c.shows), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find("Traceback"), std::string::npos) << run.err;
        EXPECT_EQ(ListTree(HostPath("/out")), before);
        EXPECT_EQ(wyntest::ReadFile("/out/Languages/French/License.txt"), "from an earlier run");
    }

    // A whole folder replaces the files it makes and keeps the others.
    std::vector<std::string> args = script;
    args.insert(args.end(), {"--languages", "French", HostPath("/out")});
    const tooltest::ToolRun run = RunTool(WYN_PYTHON, args);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::string made = "Languages/\nLanguages/French/\nLanguages/French/License.txt\n";
    for (const char* ext : {"era", "erb", "erd", "erf", "erm", "ers"})
        made += std::string("Languages/French/Setup.") + ext + "\n";
    EXPECT_EQ(ListTree(HostPath("/out")), made + "Languages/French/notes.txt\n");
    EXPECT_NE(wyntest::ReadFile("/out/Languages/French/License.txt"), "from an earlier run");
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
    EXPECT_EQ(wyntool::Printable("a\x01\xff\xC3\xA9"), "a\\x01\\xFF\xC3\xA9");
}

}  // namespace
