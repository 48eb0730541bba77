// wynrc's second half as a user meets it: every record kind and every control kind goes
// source -> binary -> --dump -> the same source; malformed sources are refused with the
// line and field and write nothing; damaged files given to --dump fail, never crash.
#include "ControlKinds.h"
#include "ResourceDump.h"
#include "ResourceIdTable.h"
#include "StringResourceFile.h"
#include "TestRoot.h"
#include "ToolRun.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace {

using tooltest::RunTool;
using wyntest::HostPath;
using wyntest::WriteFile;
using T = ControlFieldType;

std::string Value(const ControlFieldSpec& field, int n)
{
    switch (field.type) {
    case T::Int: return std::to_string(-n);
    case T::Unsigned: return std::to_string(n);
    case T::Byte: return std::to_string(200 + n);
    case T::Float: return n % 2 ? "0.25" : "-1e+09";
    case T::Text: return "\"say \\\"" + std::to_string(n) + "\\\" \\u0007\u00e9\"";
    case T::Format: return "\"%.1f\"";
    default: return "";
    }
}

void Control(uint32_t kind, int depth, std::string& out);

// The layout's fields on the line; a list's block below it, with one member or two entries.
void Fields(const ControlLayout& layout, uint32_t flags, int depth, std::string line, std::string& out)
{
    // Remembers the list-type field whose block is written under the line; a later list field
    // replaces an earlier one.
    const ControlFieldSpec* list = nullptr;
    for (size_t i = 0; i < layout.size(); ++i) {
        const ControlFieldSpec& f = layout[i];
        // A field is written only when all bits of its onlyWithFlags are set: a field needing
        // 0x8000000 appears with flags 0x8000004 but not with 0x4.
        if ((flags & f.onlyWithFlags) != f.onlyWithFlags)
            continue;
        if (f.type == T::Controls || f.type == T::Entries) {
            list = &f;
            // The count written here must match the block below: one member control for Controls,
            // two entries for Entries.
            line += std::string(" ") + f.name + "=" + (f.type == T::Controls ? "1" : "2");
        } else {
            line += std::string(" ") + f.name + "=" + Value(f, int(i) + depth);
        }
    }
    out += line + "\n";
    if (!list)
        return;
    const std::string indent(size_t(depth + 1) * 2, ' ');
    if (list->type == T::Controls)
        Control(15, depth + 1, out);
    else
        for (int e = 0; e < 2; ++e)
            Fields(list->entry->fields, 0, depth + 1, indent + list->entry->word, out);
    out += std::string(size_t(depth) * 2, ' ') + "end\n";
}

// Writes one control at depth, two spaces per level: a line with the common fields, then its
// layout's fields through Fields. The id equals the kind, and text is the kind's className.
void Control(uint32_t kind, int depth, std::string& out)
{
    const ControlKindSpec* spec = FindControlKind(kind);
    // Only kind 31 adds bit 0x8000000, turning on fields gated by it; the flags text written below
    // must spell the same number.
    const uint32_t flags = kind == 31 ? 0x8000004 : 0x4;
    Fields(spec->fields, flags, depth,
           std::string(size_t(depth) * 2, ' ') + "control " + spec->name + " id=" + std::to_string(kind) +
               " rect=-1,2,300,40 flags=0x" + (kind == 31 ? "8000004" : "4") + " style=2 font=1 text=\"" +
               spec->className + "\" tooltip=\"\"",
           out);
}

// Builds one source per file kind in exactly the form --dump prints, so compiling and dumping must
// give each text back byte for byte. Every source declares language 4.
std::map<std::string, std::string> CanonicalSources()
{
    std::string dialogs = "language 4\n";
    // A dialog with zero size, minimum sizes of -1, an empty caption and no controls covers the
    // emptiest record.
    dialogs += "dialog 2 x=0 y=0 width=0 height=0 minwidth=-1 minheight=-1 flags=0x0 caption=\"\" controls=0\nend\n";
    // controls counts one control per kind from the loop plus the extra one appended after it.
    dialogs += "dialog 10 x=-20 y=30 width=400 height=300 minwidth=200 minheight=100 flags=0x2003 "
               "caption=\"Every kind \\\"quoted\\\"\" controls=" +
               std::to_string(ControlKinds().size() + 1) + "\n";
    for (const ControlKindSpec& spec : ControlKinds())
        Control(spec.kind, 1, dialogs);
    // This control has flags 0x0, so its members field, which needs flag 0x8000000, is absent and
    // no block follows.
    dialogs += "  control framecheckbox id=99 rect=0,0,1,1 flags=0x0 style=1 font=0 text=\"\" tooltip=\"\"\nend\n";
    // Menus nest popups two deep with matching item counts, accelerators include a negative
    // command, and strings include an empty text and a character outside 16 bits, all of which
    // must come back as written.
    return {
        {"dialogs", dialogs},
        {"menus", "language 4\nmenu 1 items=4\n  item command=100 text=\"&Edit\\u0007Ctrl+E\" flags=0x0\n"
                  "  separator\n  popup text=\"&More\" items=2\n    item command=101 text=\"Deep\" flags=0x8\n"
                  "    popup text=\"Deeper\" items=1\n      item command=102 text=\"x\" flags=0x1\n    end\n  end\n"
                  "  item command=103 text=\"Last\" flags=0x0\nend\nmenu 4 items=0\nend\n"},
        {"accelerators", "language 4\naccelerator key=69 modifiers=8 command=100 editable=1 menu=1\n"
                         "accelerator key=27 modifiers=0 command=-2 editable=0 menu=0\n"},
        {"strings", "language 4\nstring 0 \"\"\nstring 20 \"Escape\"\nstring 70 \"Don't show \\\"this\\\" again "
                    "\u2014 \U0001F600\"\n"},
    };
}

TEST(WynrcSource, EveryKindComesBackFromDumpAsWritten)
{
    std::vector<std::string> args;
    for (const auto& [name, text] : CanonicalSources()) {
        WriteFile("/src/" + name + ".wrc", text);
        args.push_back(HostPath("/src/" + name + ".wrc"));
    }
    // The last argument is an output base; wynrc adds one extension per file kind to it.
    args.push_back(HostPath("/out/set"));
    tooltest::ToolRun run = RunTool(WYN_WYNRC, args);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Maps each source to the extension its compiled file gets, which --dump also uses to choose
    // how to read the file.
    const std::map<std::string, std::string> extensions{
        {"dialogs", ".erd"}, {"menus", ".erm"}, {"accelerators", ".era"}, {"strings", ".ers"}};
    for (const auto& [name, text] : CanonicalSources()) {
        run = RunTool(WYN_WYNRC, {"--dump", HostPath("/out/set" + extensions.at(name))});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.out, text) << name;
    }
    // The two files without records of their own still carry the set's language.
    for (const char* extension : {".erb", ".erf"}) {
        run = RunTool(WYN_WYNRC, {"--dump", HostPath(std::string("/out/set") + extension)});
        // .erb and .erf get no records from these sources, yet their dump still holds the language
        // line and nothing more.
        EXPECT_EQ(run.out, "language 4\n") << extension;
    }
}

// Groups inside groups down to `levels` below the dialog's own controls.
std::string NestedGroups(int levels)
{
    // For levels 2 the text is the dialog line, two group lines with members=1, the edit control,
    // then three end lines: one per group and one for the dialog.
    std::string text = "dialog 1 x=0 y=0 width=10 height=10 controls=1\n", ends;
    for (int i = 0; i < levels; ++i) {
        text += "control group id=1 members=1\n";
        ends += "end\n";
    }
    return text + "control edit id=2\n" + ends + "end\n";
}

TEST(WynrcSource, MalformedSourcesNameTheLineAndFieldAndWriteNothing)
{
    const std::string dialog = "language 0\ndialog 1 x=0 y=0 width=10 height=10 controls=1\n";
    // Ten thousand characters exceed what one text may hold; the message reports the count in
    // units.
    const std::string tooLong(10000, 'x');
    const struct {
        std::string source;
        std::string shows;
        // Empty means a single source; otherwise it is compiled together with a.wrc into one set.
        std::string second = "";  // a second source of the same set
    } cases[] = {
        {dialog + "  control 16 id=1\nend\n", "a.wrc:3: unknown control kind \"16\""},
        {dialog + "  control knob id=1\nend\n", "a.wrc:3: unknown control kind \"knob\""},
        {dialog + "  control label id=1 text=\"" + tooLong + "\"\nend\n", "a.wrc:3: field \"text\": 10000 units"},
        {"string 5 \"" + tooLong + "\"\n", "a.wrc:1: string 5: 10000 units"},
        {dialog + "  control group id=1 members=2\n    control edit id=2\n  end\nend\n",
         "a.wrc:3: field \"members\": says 2 but 1 follow"},
        {dialog + "  control tab id=1 tabs=1\n    tab name=\"A\" controls=0\n      control edit id=2\n    end\n"
                  "  end\nend\n",
         "a.wrc:4: field \"controls\": says 0 but 1 follow"},
        {"menu 1 items=1\n  popup text=\"P\" items=3\n    separator\n  end\nend\n",
         "a.wrc:2: field \"items\": says 3 but 1 follow"},
        {dialog + "  control framecheckbox id=1 members=0\nend\n", "a.wrc:3: field \"members\": needs flags 0x8000000"},
        {dialog + "  control textbutton id=1 colour=3\nend\n", "a.wrc:3: field \"colour\": not a field of a textbutton"},
        {dialog + "  control textbutton id=1 rect=1,2,3\nend\n", "a.wrc:3: field \"rect\": expected LEFT,TOP"},
        {dialog + "  control label id=1 red=256\nend\n", "a.wrc:3: field \"red\": expected 0 to 255"},
        {dialog + "  control edit id=1\n", "a.wrc:2: the block of this statement has no \"end\""},
        {"accelerator key=1 command=2 editable=2\n", "a.wrc:1: field \"editable\""},
        {"language 0\nstring 1 \"a\"\n", "b.wrc:1: two languages in one set: 0 at ", "language 1\nstring 2 \"b\"\n"},
        {NestedGroups(ControlLimits::kMaxNesting + 1), "a.wrc:18: containers nested deeper than 16"},
    };
    for (const auto& c : cases) {
        WriteFile("/src/a.wrc", c.source);
        std::vector<std::string> args{HostPath("/src/a.wrc")};
        if (!c.second.empty()) {
            WriteFile("/src/b.wrc", c.second);
            args.push_back(HostPath("/src/b.wrc"));
        }
        args.push_back(HostPath("/out/set"));
        const tooltest::ToolRun run = RunTool(WYN_WYNRC, args);
        // A refused source exits with 1 and names file, line and field on stderr.
        EXPECT_EQ(run.exitCode, 1) << c.shows;
        EXPECT_NE(run.err.find(c.shows), std::string::npos) << run.err;
        // /out must stay empty: a refused set writes no file at all, not even for sources that
        // were fine.
        EXPECT_EQ(wyntest::ListTree(HostPath("/out")), "") << c.shows;
    }
    // As deep as a reader follows is fine.
    WriteFile("/src/a.wrc", NestedGroups(ControlLimits::kMaxNesting));
    const tooltest::ToolRun run = RunTool(WYN_WYNRC, {HostPath("/src/a.wrc"), HostPath("/out/set")});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(RunTool(WYN_WYNRC, {"--dump", HostPath("/out/set.erd")}).exitCode, 0);
}

// Reads a whole file as bytes; a file that cannot be opened gives an empty vector.
std::vector<uint8_t> Bytes(const std::string& hostPath)
{
    std::ifstream in(hostPath, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// An id table has a slot for every id up to its largest, and the framework takes a
// control id from 60000 for damage: each such id is refused where it is written.
TEST(WynrcSource, IdsTheReadersRefuseNameTheirLineAndWriteNothing)
{
    // One past the largest id; each case below must fail on the line that names its id.
    const std::string past = std::to_string(ResourceLayout::kMaxId + 1);
    const std::string dialog = "language 0\ndialog 1 x=0 y=0 width=10 height=10 controls=1\n";
    // Control ids accept -1 for none or 0 to kMaxControlId; 60000, -2 and 2147483647 are refused
    // with this text.
    const std::string idRange = "field \"id\": -1 (none) or 0 to " + std::to_string(ControlLimits::kMaxControlId);
    const struct {
        std::string source;
        std::string shows;
    } cases[] = {
        {"string " + past + " \"x\"\n", "a.wrc:1: string " + past + ": "},
        {"language 0\nstring 1 \"a\"\nstring 100000000 \"x\"\n", "a.wrc:3: string 100000000: "},
        {"string 4294967295 \"Hello\"\n", "a.wrc:1: string 4294967295: "},
        {"string 99999999999 \"x\"\n", "a.wrc:1: string 99999999999: "},
        {"dialog 2147483648 x=0 y=0 width=10 height=10 controls=0\nend\n", "a.wrc:1: dialog 2147483648: "},
        {"menu 0x10000 items=0\nend\n", "a.wrc:1: menu 0x10000: "},
        {"menu 0x100000000 items=0\nend\n", "a.wrc:1: menu 0x100000000: "},
        {"menu 4294967295 items=0\nend\n", "a.wrc:1: menu 4294967295: "},
        {"picture " + past + " " + wyntest::FixturePath("installer/welcome.png") + "\n", "a.wrc:1: picture " + past + ": "},
        {dialog + "  control edit id=60000\nend\n", "a.wrc:3: " + idRange},
        {dialog + "  control edit id=-2\nend\n", "a.wrc:3: " + idRange},
        {dialog + "  control group id=1 members=1\n    control edit id=2147483647\n  end\nend\n", "a.wrc:4: " + idRange},
    };
    // Same checks as for malformed sources: exit 1, the line in the message, and nothing under
    // /out.
    for (const auto& c : cases) {
        WriteFile("/src/a.wrc", c.source);
        const tooltest::ToolRun run = RunTool(WYN_WYNRC, {HostPath("/src/a.wrc"), HostPath("/out/set")});
        EXPECT_EQ(run.exitCode, 1) << c.shows;
        EXPECT_NE(run.err.find(c.shows), std::string::npos) << run.err;
        EXPECT_EQ(wyntest::ListTree(HostPath("/out")), "") << c.shows;
    }
}

// Ids far apart, up to the largest of each kind, compile and are found again by --dump and
// by the framework's reader.
TEST(WynrcSource, SparseIdsWithinTheLimitsReadBack)
{
    const std::string last = std::to_string(ResourceLayout::kMaxId);
    const std::string strings = "language 0\nstring 0 \"zero\"\nstring 7 \"seven\"\nstring " + last + " \"last\"\n";
    const std::string menus = "language 0\nmenu 3 items=0\nend\nmenu " + last + " items=0\nend\n";
    WriteFile("/src/strings.wrc", strings);
    WriteFile("/src/menus.wrc", menus);
    // The dialog's id is the largest one, and its controls use both the largest control id and -1.
    WriteFile("/src/dialogs.wrc", "language 0\ndialog " + last + " x=0 y=0 width=10 height=10 controls=2\n"
                                  "  control edit id=" + std::to_string(ControlLimits::kMaxControlId) + "\n"
                                  "  control edit id=-1\nend\n");
    tooltest::ToolRun run = RunTool(WYN_WYNRC, {HostPath("/src/strings.wrc"), HostPath("/src/menus.wrc"),
                                                HostPath("/src/dialogs.wrc"), HostPath("/out/set")});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(RunTool(WYN_WYNRC, {"--dump", HostPath("/out/set.ers")}).out, strings);
    EXPECT_EQ(RunTool(WYN_WYNRC, {"--dump", HostPath("/out/set.erm")}).out, menus);
    run = RunTool(WYN_WYNRC, {"--dump", HostPath("/out/set.erd")});
    // rfind from position 0 only checks a prefix: the dump of the dialog must start with this
    // line.
    EXPECT_EQ(run.out.rfind("language 0\ndialog " + last + " ", 0), 0u) << run.out;
    EXPECT_NE(run.out.find(" id=" + std::to_string(ControlLimits::kMaxControlId) + " "), std::string::npos);

    const std::vector<uint8_t> written = Bytes(HostPath("/out/set.ers"));
    std::u16string text;
    // Reads the compiled file directly with StringResourceView and finds the string at the largest
    // id.
    EXPECT_TRUE(StringResourceView(written.data(), written.size()).Get(ResourceLayout::kMaxId, text));
    EXPECT_EQ(text, u"last");

    // A file made by other means with a slot past the largest id: the reader and --dump
    // both stop at the largest.
    const std::vector<uint8_t> longer =
        BuildStringResourceFile(0, {{1, u"one"}, {ResourceLayout::kMaxId + 1, u"past"}});
    // BuildStringResourceFile writes a slot past kMaxId; the view refuses that id while still
    // finding id 1, and the dump lists only id 1.
    const StringResourceView view(longer.data(), longer.size());
    EXPECT_FALSE(view.Get(ResourceLayout::kMaxId + 1, text));
    EXPECT_TRUE(view.Get(1, text));
    std::string source, error;
    ASSERT_TRUE(wynrc::DumpResourceBytes(".ers", longer, source, error)) << error;
    EXPECT_EQ(source, "language 0\nstring 1 \"one\"\n");
}

// Every cut of each file of a compiled set, and each word of it set to a hostile value:
// --dump answers with a message or a source, never outside the bytes.
TEST(WynrcSource, DamagedFilesGivenToDumpFailClearly)
{
    // A font line joins the four canonical sources in one file, so the compiled set includes a
    // font as well.
    std::string all = "font 0 /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf 9\n";
    for (const auto& [name, text] : CanonicalSources())
        all += text;
    WriteFile("/src/all.wrc", all);
    ASSERT_EQ(RunTool(WYN_WYNRC, {HostPath("/src/all.wrc"), HostPath("/out/set")}).exitCode, 0);

    // Each file of the set is first dumped whole, which must succeed, then every prefix of it is
    // dumped.
    for (const char* extension : {".erd", ".erm", ".era", ".ers", ".erf"}) {
        const std::vector<uint8_t> good = Bytes(HostPath(std::string("/out/set") + extension));
        std::string source, error;
        ASSERT_TRUE(wynrc::DumpResourceBytes(extension, good, source, error)) << error;
        int failed = 0;
        // Files over 20000 bytes are cut at every 97th length, smaller ones at every length.
        const size_t step = good.size() > 20000 ? 97 : 1;
        for (size_t cut = 0; cut < good.size(); cut += step) {
            std::vector<uint8_t> bytes(good.begin(), good.begin() + long(cut));
            if (!wynrc::DumpResourceBytes(extension, bytes, source, error)) {
                ++failed;
                EXPECT_TRUE(source.empty());
                EXPECT_FALSE(error.empty());
            }
        }
        // At least one prefix must be refused; a dump that accepted every cut would not be
        // checking lengths.
        EXPECT_GT(failed, 0) << extension;
        // Each aligned 4-byte word from offset 256 up to 4096 is set to all 0x00, 0xFF or 0x7F
        // bytes; the result is ignored, so only a crash fails here.
        for (size_t at = 256; at + 4 <= good.size() && at < 4096; at += 4) {
            for (uint8_t value : {0x00, 0xFF, 0x7F}) {
                std::vector<uint8_t> bytes = good;
                std::fill(bytes.begin() + long(at), bytes.begin() + long(at) + 4, value);
                wynrc::DumpResourceBytes(extension, bytes, source, error);
            }
        }
    }

    // As a user sees it: the file named, nothing on stdout, exit 1.
    std::vector<uint8_t> cut = Bytes(HostPath("/out/set.erd"));
    // Half a dialog file must exit 1 with nothing on stdout, and the message names the file and
    // the dialog 10 record it stopped in.
    cut.resize(cut.size() / 2);
    WriteFile("/out/cut.erd", std::string(cut.begin(), cut.end()));
    const tooltest::ToolRun run = RunTool(WYN_WYNRC, {"--dump", HostPath("/out/cut.erd")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.out.empty());
    EXPECT_NE(run.err.find("cut.erd: dialog 10"), std::string::npos) << run.err;
}

}  // namespace
