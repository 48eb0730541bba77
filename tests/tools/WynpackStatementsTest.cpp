// The description's statements, each followed through to the field the installer reads:
// description -> wynpack -> config.ini -> the installer's config reader.
#include "ConfigReader.h"
#include "ProductOptions.h"
#include "ProductWriter.h"
#include "TestRoot.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

using wyntest::WriteFile;

namespace {

const std::string kHead = "product base=Demo name=D exe=D version=1 folder=D\n";

// Lays the payload and the files statements read, in /Payload beside the description.
void LayPayload()
{
    WriteFile("/Payload/App/a.txt", "a");
    WriteFile("/Payload/App/Sub/b.txt", "b");
    WriteFile("/Payload/Data/d.txt", "d");
    // A script with two keys: the first has three values (one line ending in CR LF, one of type 4
    // with -7), and the second carries both flags and no values. ENDREGBASE ends the script.
    WriteFile("/Payload/registry.txt",
              "# two keys\n"
              "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Demo\\<LONGAPPNAME>\\<VERSION>]\n"
              "\"Name\" 1 \"<USERNAME>\"\n"
              "\"Path, (x) = |y|\" 1 \"<INSTALLDST>\\<EXENAME>.app\"\r\n"
              "\"Count\" 4 -7\n"
              "[HKEY_CURRENT_USER\\Demo Key] DONTUNINSTALL WINREG\n"
              "[ENDREGBASE]\n");
    // The trailing CR LF checks that the file's last line end is not carried into the command.
    WriteFile("/Payload/command.txt", "echo \"<INSTALLSRC>\" >> \"<INSTALLDST>/log\"\r\n");
    // These four files are made to fail: a command of two lines, a value before any key, an
    // unknown key flag, and a type 4 value that is not a number.
    WriteFile("/Payload/two-lines.txt", "echo a\necho b\n");
    WriteFile("/Payload/value-first.txt", "\"Name\" 1 \"x\"\n");
    WriteFile("/Payload/bad-flag.txt", "[HKEY_CURRENT_USER\\A] KEEP\n");
    WriteFile("/Payload/bad-number.txt", "[HKEY_CURRENT_USER\\A]\n\"N\" 4 many\n");
}

// Packs the description and reads the written config.ini back as the installer does.
bool PackAndRead(const std::string& description, LoadFileParams& read, std::string& error)
{
    // Returns false only when parsing or building fails, with error filled in by wynpack; the load
    // checks below are expectations and do not change the result.
    wynpack::ProductDescription d;
    wynpack::ProductFiles files;
    if (!wynpack::ParseProductDescription(description, wyntest::HostPath("/Payload"), d, error) ||
        !wynpack::BuildProduct(d, files, error))
        return false;
    WriteFile("/Inst/config.ini", files["config.ini"]);
    // The reader is run with the Windows group switch set to 1.
    read.windowsGroupSwitch = 1;
    read.path = "/Inst/config.ini";
    LoadFileReport report;
    EXPECT_EQ(LoadFile(&read, &report), 1);
    EXPECT_TRUE(report.complete);
    // A complete read has no bad indices and no refused paths.
    EXPECT_EQ(report.badIndices + report.refusedPaths, 0);
    return true;
}

// Turns a C string field into std::string, so that EXPECT_EQ compares text and not pointers.
std::string Text(const char* text)
{
    return text;
}

TEST(WynpackStatements, EachStatementReachesItsField)
{
    LayPayload();
    // The App payload holds a Sub folder, so this line yields two folder records: App, then
    // App\Sub.
    const std::string app = "folder App payload=App dest=App ";
    // Each case's lines go between a fixed Data folder and the Base group, so folders[0] is Data,
    // folders[1] App, folders[2] App\Sub, and a case's own group comes before Base.
    struct Case {
        std::string lines;
        std::function<void(const LoadFileParams&)> check;
    } cases[] = {
        {"licence License.txt\n", [](const LoadFileParams& p) { EXPECT_EQ(Text(p.licenceFile), "License.txt"); }},
        {"languages English,French\n", [](const LoadFileParams& p) { EXPECT_EQ(p.languageMask, 3); }},
        {"languages japanese,German\n", [](const LoadFileParams& p) { EXPECT_EQ(p.languageMask, 12); }},
        {"", [](const LoadFileParams& p) {
             // With no licence, languages, disc or registry statement, the mask is 0, a single
             // disc named "Default CD" is made, and there are no keys.
             EXPECT_EQ(p.languageMask, 0);
             ASSERT_EQ(p.discs.GetSize(), 1);
             EXPECT_EQ(Text(p.discs[0].name), "Default CD");
             EXPECT_EQ(p.registryKeys.GetSize(), 0);
         }},
        {app + "area=temporary\n", [](const LoadFileParams& p) { EXPECT_EQ(p.folders[1]->destArea, kDestTemporaryFiles); }},
        {app + "area=documents\n", [](const LoadFileParams& p) { EXPECT_EQ(p.folders[2]->destArea, kDestDocuments); }},
        {app + "area=pictures platform=pc\n", [](const LoadFileParams& p) {
             EXPECT_EQ(p.folders[1]->destArea, kDestPictures);
             EXPECT_EQ(p.folders[1]->platform, kPlatformPC);
             // The Data folder, which gives no area, keeps the install destination.
             EXPECT_EQ(p.folders[0]->destArea, kDestInstall);
         }},
        // The run-after flag marks the folder named, not the folders found inside it.
        {app + "runafter=yes nocopy=yes\n", [](const LoadFileParams& p) {
             ASSERT_EQ(p.folders.GetSize(), 3);
             EXPECT_EQ(Text(p.folders[1]->displayName), "App");
             EXPECT_EQ(p.folders[1]->runAfter, 1);
             EXPECT_EQ(p.folders[2]->runAfter, 0);
             // nocopy reaches both App and its Sub, while runafter stays on App alone.
             EXPECT_EQ(p.folders[1]->noCopy + p.folders[2]->noCopy, 2);
             EXPECT_EQ(p.folders[0]->runAfter + p.folders[0]->noCopy, 0);
         }},
        {"copyfolder Extras source=Extras dest=Extras runafter=yes platform=both\n", [](const LoadFileParams& p) {
             // A copyfolder is copied from the disc, not packed, so inArchive is 0.
             EXPECT_EQ(p.folders[1]->inArchive, 0);
             EXPECT_EQ(p.folders[1]->runAfter, 1);
             EXPECT_EQ(p.folders[1]->platform, kPlatformBoth);
         }},
        {"copyfolder Extras source=Extras dest=Extras skip=\"Thumbs.db,Read me (old).txt\"\n",
         [](const LoadFileParams& p) {
             const Dossier& f = *p.folders[1];
             // skip gives an exclusion list (inclusionList 0); only gives an inclusion list (1).
             // Names with spaces and parentheses stay whole when quoted.
             EXPECT_EQ(f.inclusionList, 0);
             ASSERT_EQ(f.names.GetSize(), 2);
             EXPECT_EQ(Text(f.names[0].path), "Thumbs.db");
             EXPECT_EQ(Text(f.names[1].path), "Read me (old).txt");
         }},
        {"copyfolder Extras source=Extras dest=Extras only=Logo.jpg\n", [](const LoadFileParams& p) {
             EXPECT_EQ(p.folders[1]->inclusionList, 1);
             ASSERT_EQ(p.folders[1]->names.GetSize(), 1);
             EXPECT_EQ(Text(p.folders[1]->names[0].path), "Logo.jpg");
         }},
        {"group Extras folders=0 selected=no enabled=no languages=French regfile=extras.reg\n",
         [](const LoadFileParams& p) {
             // Extras is groups[0] because the case line comes before "group Base"; Base keeps the
             // defaults: selected, enabled, all languages, no registry file.
             const Groupe& g = *p.groups[0];
             EXPECT_EQ(g.selectedByDefault + g.selected + g.enabled, 0);
             EXPECT_EQ(g.languageMask, kLangFrench);
             EXPECT_EQ(Text(g.registryBaseName), "extras.reg");
             const Groupe& base = *p.groups[1];
             EXPECT_EQ(base.selected + base.enabled, 2);
             EXPECT_EQ(base.languageMask, kLangAll);
             EXPECT_EQ(Text(base.registryBaseName), "");
         }},
        {"uninstallextra Logs\\demo.log\nuninstallextra \"Wyn Sample.log\"\n", [](const LoadFileParams& p) {
             ASSERT_EQ(p.uninstallExtras.GetSize(), 2);
             EXPECT_EQ(Text(p.uninstallExtras[0].path), "Logs\\demo.log");
             EXPECT_EQ(Text(p.uninstallExtras[1].path), "Wyn Sample.log");
         }},
        {"option 2 no\noption 14 -3\noption 31 2\noption 7 demo.reg\noption 20 \"Demo Key\"\n",
         [](const LoadFileParams& p) {
             // Option numbers pick the field: 2 takes no as 0, 14 keeps the sign of -3, 7 and 20
             // carry text, and a quoted value loses its quotes.
             EXPECT_EQ(p.centerPages, 0);
             EXPECT_EQ(p.updateThreshold, -3);
             EXPECT_EQ(p.setupTypeLayout, 2);
             EXPECT_EQ(Text(p.registryFileName), "demo.reg");
             EXPECT_EQ(Text(p.keyName), "Demo Key");
             EXPECT_EQ(p.offerLaunch, 1);  // an option not given keeps its default
         }},
        {"option 4 no\noption 8 yes\noption 9 no\noption 18 no\noption 28 yes\noption 17 Setup\n",
         [](const LoadFileParams& p) {
             EXPECT_EQ(p.offerLaunch, 0);
             EXPECT_EQ(p.offerLoginItem, 1);
             EXPECT_EQ(p.userInfoPage, 0);
             EXPECT_EQ(p.languagePage, 0);
             EXPECT_EQ(p.prefillDestination, 1);
             EXPECT_EQ(Text(p.sourceSubPath), "Setup");
         }},
        // Quotes travel; the file's last line end does not.
        {"option 35 file=command.txt\n", [](const LoadFileParams& p) {
             // file= takes the command from that payload file.
             EXPECT_EQ(Text(p.shellCommand), "echo \"<INSTALLSRC>\" >> \"<INSTALLDST>/log\"");
         }},
        {"option 35 \"LC_ALL=C touch \\\"<INSTALLDST>/a b\\\"\"\n", [](const LoadFileParams& p) {
             // Backslash-escaped quotes inside a quoted value become plain quotes in the command.
             EXPECT_EQ(Text(p.shellCommand), "LC_ALL=C touch \"<INSTALLDST>/a b\"");
         }},
        {"registry registry.txt\n", [](const LoadFileParams& p) {
             ASSERT_EQ(p.registryKeys.GetSize(), 2);
             const Registre& first = *p.registryKeys[0];
             EXPECT_EQ(Text(first.keyPath), "HKEY_LOCAL_MACHINE\\SOFTWARE\\Demo\\<LONGAPPNAME>\\<VERSION>");
             // The first key has neither flag, so both fields are 0; the second has DONTUNINSTALL
             // and WINREG, so they sum to 2.
             EXPECT_EQ(first.keepAtUninstall + first.windowsOnly, 0);
             ASSERT_EQ(first.values.GetSize(), 3);
             EXPECT_EQ(Text(first.values[0]->text), "<USERNAME>");
             // A quoted value name keeps its comma, parentheses, equals sign and bars.
             EXPECT_EQ(Text(first.values[1]->name), "Path, (x) = |y|");
             EXPECT_EQ(Text(first.values[1]->text), "<INSTALLDST>\\<EXENAME>.app");
             EXPECT_EQ(first.values[2]->type, 4);
             EXPECT_EQ(first.values[2]->number, -7);
             const Registre& second = *p.registryKeys[1];
             EXPECT_EQ(Text(second.keyPath), "HKEY_CURRENT_USER\\Demo Key");
             EXPECT_EQ(second.keepAtUninstall + second.windowsOnly, 2);
             EXPECT_EQ(second.values.GetSize(), 0);
         }},
    };
    for (const Case& c : cases) {
        // Labels any failure with the lines of the case that produced it.
        SCOPED_TRACE(c.lines);
        LoadFileParams p;
        std::string error;
        ASSERT_TRUE(PackAndRead(kHead + "folder Data payload=Data dest=Data\n" + c.lines +
                                    "group Base folders=0\nsetup Typical groups=0\n",
                                p, error))
            << error;
        c.check(p);
    }
}

// Each option lands on its own line of the file (option N is the Nth line after "Options")
// and is read back into the field the installer takes it from.
TEST(WynpackStatements, EveryOptionLandsOnItsLine)
{
    LayPayload();
    // A default-built LoadFileParams gives each yes/no option's default. The option is written as
    // the opposite word, so a match proves the value was carried and not defaulted: a default of
    // on gives "no", expected as "0".
    const LoadFileParams defaults;
    size_t count = 0;
    const wynpack::OptionField* options = wynpack::OptionTable(count);
    for (size_t i = 0; i < count; ++i) {
        const wynpack::OptionField& o = options[i];
        const std::string n = std::to_string(o.number);
        std::string word, written;
        if (o.kind == wynpack::OptionKind::kYesNo) {
            const bool on = defaults.*o.value != 0;
            word = on ? "no" : "yes";
            written = on ? "0" : "1";
        } else if (o.kind == wynpack::OptionKind::kNumber) {
            // A negative number checks that the sign survives both the writing and the reading.
            word = written = "-5";
        } else {
            // Text options get "t<N>" and are expected in quotes in the file, e.g. option 7 gives
            // "t7".
            word = "t" + n;
            written = "\"t" + n + "\"";
        }
        wynpack::ProductDescription d;
        wynpack::ProductFiles files;
        std::string error;
        // An empty groups= list with no folders keeps the description down to the product and the
        // one option.
        const std::string description = kHead + "option " + n + " " + word + "\nsetup Typical groups=\n";
        ASSERT_TRUE(wynpack::ParseProductDescription(description, wyntest::HostPath("/Payload"), d, error)) << error;
        ASSERT_TRUE(wynpack::BuildProduct(d, files, error)) << error;
        std::vector<std::string> lines;
        std::istringstream in(files["config.ini"]);
        for (std::string line; std::getline(in, line, '\n');)
            lines.push_back(line.substr(0, line.size() - 1));
        // rfind from position 0 is a prefix test; option N sits N lines after this header, e.g.
        // option 14 at header + 14.
        const size_t header = size_t(std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
                                         return line.rfind("Options ", 0) == 0;
                                     }) - lines.begin());
        ASSERT_LT(header + o.number, lines.size());
        EXPECT_EQ(lines[header + o.number], "Option " + written) << "option " << n;

        LoadFileParams p;
        ASSERT_TRUE(PackAndRead(description, p, error)) << error;
        // An option field has one of three member pointers: a number or flag (compared with stoi
        // of the written word, e.g. -5), a text, or a command.
        if (o.value)
            EXPECT_EQ(p.*o.value, std::stoi(written)) << "option " << n;
        else if (o.text)
            EXPECT_EQ(Text(p.*o.text), word) << "option " << n;
        else
            EXPECT_EQ(Text(p.*o.command), word) << "option " << n;
    }
}

TEST(WynpackStatements, BadValuesNameTheLineAndTheField)
{
    LayPayload();
    const std::string app = "folder App payload=App dest=App ";
    const struct {
        std::string line;  // becomes line 2
        std::string shows;
    } cases[] = {
        {"licence /etc/License.txt", "line 2: licence: not a relative path"},
        {"licence \"a\\\"b\"", "line 2: licence: holds a double quote"},
        {"languages English,Klingon", "line 2: languages: \"Klingon\""},
        {"languages ,", "line 2: languages: \"\" is not English"},
        {"disc 2 name=CD", "line 2: disc 2: discs are numbered"},
        {"disc 1", "line 2: name: a disc needs a name"},
        {"disc 1 name=CD label=x", "line 2: label: not a setting"},
        {"uninstallextra ../outside.txt", "line 2: uninstallextra: not a relative path"},
        {"registry missing.txt", "line 2: registry: cannot read"},
        {"registry value-first.txt", "line 2: registry script value-first.txt: line 1: a value line before"},
        {"registry bad-flag.txt", "line 2: registry script bad-flag.txt: line 1: after a key only WINREG"},
        {"registry bad-number.txt", "line 2: registry script bad-number.txt: line 2: value \"N\" of type 4"},
        {"option 5 yes", "line 2: option 5: not an option the installer reads"},
        {"option 38 yes", "line 2: option 38: not an option"},
        {"option n=2 yes", "line 2: option n=2: not an option"},
        {"option 2 maybe", "line 2: option 2: is yes or no"},
        {"option 14 3000000000", "line 2: option 14: is a whole number"},
        {"option 7 /Library/demo.reg", "line 2: option 7: not a relative path"},
        {"option 20 " + std::string(260, 'k'), "line 2: option 20: longer than 259 bytes"},
        {"option 35 " + std::string(2000, 'e'), "line 2: option 35: longer than 1999 bytes"},
        {"option 35 \"caf\xC2\xA4\"", "line 2: option 35: holds the byte 0xA4"},
        {"option 35 file=two-lines.txt", "line 2: option 35: holds a line end"},
        {"option 35", "line 2: option 35: give one value"},
        {"option 2 file=command.txt", "line 2: option 2: only a text option"},
        {"option 2 no\noption 2 yes", "line 3: option 2: given twice"},
        {app + "area=roof", "line 2: area: is destination, temporary"},
        {app + "runafter=1", "line 2: runafter: is yes or no"},
        {app + "dest=/Applications", "line 2: dest: given twice"},
        {"folder App payload=App dest=/Applications", "line 2: dest: not a relative path"},
        {app + "plaform=pc", "line 2: plaform: not a setting of this line"},
        {app + "disc=0", "line 2: disc: is a disc number"},
        {app + "disc=2", "line 2: folder \"App\": disc 2 is not in the CD list"},
        {"copyfolder X source=../X dest=X", "line 2: source: not a relative path"},
        {"copyfolder X source=X dest=X part=2", "line 2: part: not a setting"},
        {"copyfolder X source=X dest=X skip=a only=b", "line 2: only: a folder has either"},
        {"copyfolder X source=X dest=X skip=a,,b", "line 2: skip: file names without"},
        {"copyfolder X source=X dest=X only=Sub/a.txt", "line 2: only: file names without"},
        {"copyfolder X source=X dest=X skip=", "line 2: skip: names no file"},
        {app + "skip=a.txt", "line 2: skip: not a setting"},
        {"group G folders=0 selected=0", "line 2: selected: is yes or no"},
        {"group G folders=0 languages=", "line 2: languages:"},
        {"group G folders=0 regfile=../base.reg", "line 2: regfile: not a relative path"},
        {"group \"" + std::string(260, 'g') + "\" folders=0", "line 2: name: longer than 259 bytes"},
        {"setup \"{\" groups=0", "line 2: name: \"{\" would end"},
        {"product base=Demo name=\"Demo \\u000A\"", "line 2: name: holds a line end"},
        // App holds Sub: its record's name is "<name>\Sub".
        {"folder \"" + std::string(256, 'f') + "\" payload=App dest=App", "line 2: folder \"" + std::string(256, 'f') + "\": Sub: its name"},
    };
    for (const auto& c : cases) {
        LoadFileParams p;
        std::string error;
        // Every bad value is refused while parsing or building, before any config.ini is written.
        EXPECT_FALSE(PackAndRead(kHead + c.line + "\nsetup Typical groups=\n", p, error)) << c.line;
        EXPECT_NE(error.find(c.shows), std::string::npos) << c.line << "\n" << error;
    }
}

// A misspelt statement is the maker's slip, not a file that cannot be read: the message
// names it and the statement meant, or every statement when none is close.
TEST(WynpackStatements, UnknownStatementsNameTheNearestKnownOne)
{
    LayPayload();
    const std::string all = "the statements are product, folder, copyfolder, group, setup, download, partsize, "
                            "installerfile, licence, languages, disc, uninstallextra, registry and option";
    const struct {
        std::string line;  // becomes line 2
        std::string message;
    } cases[] = {
        {"license License.txt", "did you mean \"licence\"?"},
        {"prodcut base=Demo", "did you mean \"product\"?"},
        {"fodler App payload=App dest=App", "did you mean \"folder\"?"},
        {"copyfolders X source=X dest=X", "did you mean \"copyfolder\"?"},
        {"Setup Typical groups=", "did you mean \"setup\"?"},
        {"optoin 2 no", "did you mean \"option\"?"},
        {"disk 1 name=CD", "did you mean \"disc\"?"},
        {"language English", "did you mean \"languages\"?"},
        {"frobnicate x", all},
        {"pic x", all},
        {"\"\" x", all},
    };
    for (const auto& c : cases) {
        LoadFileParams p;
        std::string error;
        EXPECT_FALSE(PackAndRead(kHead + c.line + "\nsetup Typical groups=\n", p, error)) << c.line;
        // The statement word is the text before the first space; the quoted empty word is named as
        // empty in the message.
        const std::string word = c.line.substr(0, c.line.find(' '));
        // Close slips, including a swapped pair of letters, a capital letter or an extra or
        // missing s, get one suggestion; words near no statement, such as pic, get the full list.
        EXPECT_EQ(error, "line 2: unknown statement \"" + (word == "\"\"" ? std::string() : word) + "\"; " +
                             c.message)
            << c.line;
    }
}

// Two discs: each folder names its disc in the CD list; folders copied from the second
// disc and folders unpacked from the archive part it carries come back where they were put.
TEST(WynpackStatements, ProductOnTwoDiscs)
{
    LayPayload();
    LoadFileParams p;
    std::string error;
    ASSERT_TRUE(PackAndRead(kHead +
                                "disc 1 name=\"Demo CD 1\"\n"
                                "disc 2 name=\"Demo CD 2\"\n"
                                "folder App payload=App dest=App part=1\n"
                                "folder Data payload=Data dest=Data part=2 disc=2\n"
                                "copyfolder Extras source=Extras dest=Extras disc=2\n"
                                "copyfolder Goodies source=Goodies dest=Goodies disc=1\n"
                                "group Base folders=0,1,2,3\n"
                                "setup Typical groups=0\n",
                            p, error))
        << error;
    ASSERT_EQ(p.discs.GetSize(), 2);
    EXPECT_EQ(Text(p.discs[0].name), "Demo CD 1");
    EXPECT_EQ(Text(p.discs[1].name), "Demo CD 2");
    // Using part=2 makes the product multi-part.
    EXPECT_EQ(p.multiPart, 1);
    const struct {
        const char* name;
        int disc;
        int part;
    } expected[] = {{"App", 1, 1}, {"App\\Sub", 1, 1}, {"Data", 2, 2}, {"Extras", 2, 1}, {"Goodies", 1, 1}};
    ASSERT_EQ(p.folders.GetSize(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(Text(p.folders[i]->displayName), expected[i].name);
        EXPECT_EQ(p.folders[i]->disc, expected[i].disc) << expected[i].name;
        EXPECT_EQ(p.folders[i]->part, expected[i].part) << expected[i].name;
    }
    // The group names four statements (0 to 3), but holds five records, because App's Sub joins
    // with App.
    EXPECT_EQ(p.groups[0]->folders.GetSize(), 5);
}

}  // namespace
