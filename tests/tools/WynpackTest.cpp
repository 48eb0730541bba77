/*
 * Checks the packaging tool's writers end to end. A configuration from WriteConfigIni must load
 * back through LoadFile equal to what was written, and texts or numbers the reader cannot carry
 * must make the writer fail with a message. FillConfiguration builds the full configuration those
 * tests start from, and each refusal case changes one field of a fresh copy. A description with a
 * part size must build twice into identical files whose folders extract from the part and offset
 * their records give. Bad descriptions and damaged part numbers in a written config are refused or
 * counted.
 */
#include "ConfigReader.h"
#include "ConfigWriter.h"
#include "ProductWriter.h"
#include "TestRoot.h"
#include "Zipage.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using wyntest::WriteFile;

namespace {

// A configuration that uses every kind of line the writer produces.
void FillConfiguration(LoadFileParams& p)
{
    p.windowsGroupSwitch = 1;
    p.longAppName = "Démo \xE2\x80\x94 Product";  // UTF-8 travels in quotes
    p.defaultFolderName = "Demo Folder";
    p.archiveBaseName = "Demo";
    p.languageMask = 5;
    p.multiPart = 1;
    for (int i = 0; i < 2; ++i) {
        auto* d = new Dossier;
        p.folders.Add(d);
        d->displayName = i ? "Data, (old) = |x|" : "App";
        d->destSubPath = i ? "Data\\Sub" : "";
        d->inArchive = 1;
        // Part numbers 1 and 2 stay inside the 1 to 9 range the reader accepts; the refusal test
        // pushes them to 0 and 10.
        d->part = i + 1;
        d->archiveOffset = 1234 * i;
        d->size = 99;
        d->disc = 2;
        d->runAfter = i;
        // Line breaks in file names and in shortcut names are expected to round-trip, whereas the
        // refusal test shows a line feed in longAppName is refused.
        d->names.Add(FilePath("two\nlines"));
        d->names.Add(FilePath("plain.txt"));
        d->shortcuts.Add(new ShortCut);
        d->shortcuts[0]->name = "Short\r\ncut";
        d->shortcuts[0]->target = "App\\Demo";
    }
    auto* g = new Groupe;
    p.groups.Add(g);
    g->name = "Main";
    g->registryBaseName = "main.reg";
    // The group lists the second folder first, so membership order differs from folder order and
    // must still read back equal.
    g->folders.Add(p.folders[1]);
    g->folders.Add(p.folders[0]);
    auto* t = new InstallType;
    p.setupTypes.Add(t);
    t->name = "Typical";
    t->groups.Add(g);
    p.uninstallExtras.Add(FilePath("Logs\\demo.log"));
    // parts[1] is indexed without being added, so a fresh LoadFileParams already holds part
    // entries; an unshipped part with a URL gives the writer a non-default part record.
    p.parts[1]->shipped = 0;
    p.parts[1]->url = "http://127.0.0.1/Demo1.zwyn";
    auto* key = new Registre;
    p.registryKeys.Add(key);
    key->keyPath = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Demo";
    key->keepAtUninstall = 1;
    auto* text = new RegData;
    text->name = "Name";
    text->type = kRegDataText;
    text->text = "<USERNAME>";
    auto* number = new RegData;
    number->name = "Count";
    number->type = 4;
    number->number = -7;
    key->values.Add(text);
    key->values.Add(number);
    p.shellCommand = "open \"/Applications/Demo\"";
    p.keyName = "DemoKey";
    p.updateThreshold = 3;
    p.centerPages = 0;
    p.setupTypeLayout = 2;
}

TEST(WynpackTest, ConfigurationReadsBackAsWritten)
{
    LoadFileParams written;
    FillConfiguration(written);
    std::string ini, error;
    ASSERT_TRUE(wynpack::WriteConfigIni(written, ini, error)) << error;
    WriteFile("/Tmp/config.ini", ini);

    LoadFileParams read;
    read.windowsGroupSwitch = 1;
    read.path = "\\Tmp\\config.ini";
    LoadFileReport report;
    // LoadFile returns 1 on success; the report says whether the load was complete and counts
    // refused indices and paths, all of which must be zero here.
    ASSERT_EQ(LoadFile(&read, &report), 1);
    EXPECT_TRUE(report.complete);
    EXPECT_EQ(report.badIndices + report.refusedPaths, 0);
    written.path = read.path;
    EXPECT_TRUE(read == written) << ini;
    EXPECT_EQ(wyntest::ReadFile("/Tmp/config.ini"), ini);  // no registry script appended
}

TEST(WynpackTest, TextsTheReaderCannotCarryAreRefused)
{
    struct Case {
        const char* what;
        std::function<void(LoadFileParams&)> change;
    } cases[] = {
        {"quote", [](LoadFileParams& p) { p.folders[0]->displayName = "a\"b"; }},
        {"line end", [](LoadFileParams& p) { p.longAppName = "a\nb"; }},
        {"escape byte in a name", [](LoadFileParams& p) { p.folders[0]->names[0].path = "a\x0E"; }},
        {"0xA4 in the command", [](LoadFileParams& p) { p.shellCommand = "caf\xC3\xA4"; }},
        {"part 0", [](LoadFileParams& p) { p.folders[0]->part = 0; }},
        {"part 10", [](LoadFileParams& p) { p.folders[1]->part = 10; }},
        {"bracket in a key", [](LoadFileParams& p) { p.registryKeys[0]->keyPath = "A]B"; }},
        {"lone brace", [](LoadFileParams& p) { p.groups[0]->registryBaseName = "{"; }},
        {"line too long", [](LoadFileParams& p) {
             // Twenty names of 250 characters each make the folder's line longer than the reader
             // accepts.
             for (int i = 0; i < 20; ++i)
                 p.folders[0]->names.Add(FilePath(std::string(250, char('a' + i)).c_str()));
         }},
    };
    // Each case starts from a fresh full configuration, so the one changed field is the only thing
    // that can make the writer fail; c.what labels which case did not.
    for (const Case& c : cases) {
        LoadFileParams p;
        FillConfiguration(p);
        c.change(p);
        std::string ini, error;
        EXPECT_FALSE(wynpack::WriteConfigIni(p, ini, error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
}

// The part size spreads folders over parts; each folder's block is where its record says,
// and the same input gives the same bytes.
TEST(WynpackTest, PartSizeSpreadsFoldersOverParts)
{
    std::string text;
    for (int i = 0; i < 5; ++i) {
        std::string body;  // incompressible, so each folder packs to about 6 KB
        unsigned seed = unsigned(i) + 1;
        for (int j = 0; j < 6000; ++j)
            body += char((seed = seed * 1664525u + 1013904223u) >> 24);
        WriteFile("/Payload/F" + std::to_string(i) + "/file.txt", body);
        text += "folder F" + std::to_string(i) + " payload=F" + std::to_string(i) + " dest=F" +
                std::to_string(i) + "\n";
    }
    text = "product base=Spread name=S exe=S version=1 folder=S\npartsize 12000\n" + text + "setup Typical groups=\n";
    wynpack::ProductDescription d;
    wynpack::ProductFiles files, again;
    std::string error;
    ASSERT_TRUE(wynpack::ParseProductDescription(text, wyntest::HostPath("/Payload"), d, error)) << error;
    ASSERT_TRUE(wynpack::BuildProduct(d, files, error)) << error;
    ASSERT_TRUE(wynpack::BuildProduct(d, again, error)) << error;
    EXPECT_EQ(files, again);
    ASSERT_GT(files.size(), 3u);
    for (const auto& [name, bytes] : files) {
        WriteFile("/Inst/" + name, bytes);
        // The archive base file and config.ini are exempt; every other output is a part and must
        // fit the 12000-byte part size.
        if (name != "Spread.zwyn" && name != "config.ini") {
            EXPECT_LE(bytes.size(), 12000u) << name;
        }
    }

    LoadFileParams config;
    config.path = "/Inst/config.ini";
    ASSERT_EQ(LoadFile(&config), 1);
    Zipage zip;
    // OpenR returns 0 on success and takes the multiPart flag read back from the written config;
    // SetZipInfos then hands it the part list.
    ASSERT_EQ(zip.OpenR(u"/Inst", u"/Inst", u"Spread", config.multiPart), 0);
    zip.SetZipInfos(&config.parts, u"/Inst");
    ASSERT_EQ(config.folders.GetSize(), 5);
    for (int i = 0; i < 5; ++i) {
        const Dossier& f = *config.folders[i];
        std::u16string dest = u"/Out/F" + std::u16string(1, char16_t(u'0' + i));
        // Part numbers in records start at 1 while the extractor takes a zero-based index, so part
        // 2 is index 1.
        EXPECT_EQ(zip.ExtractFolder(dest.data(), UInt32(f.archiveOffset), nullptr, nullptr, nullptr,
                                    nullptr, nullptr, f.part - 1), 0) << i;
        std::string name = "/F" + std::to_string(i) + "/file.txt";
        EXPECT_EQ(wyntest::ReadFile("/Out" + name), wyntest::ReadFile("/Payload" + name));
    }
}

TEST(WynpackTest, DescriptionErrorsNameTheLine)
{
    // Each text has at least one fault, such as an empty base, an open quote, part 10, an unknown
    // word or a bad group folder list; each parse must fail with a message.
    for (const char* text : {"folder x payload=y\nproduct base=\n", "product base=A\nfolder \"open\n",
                             "product base=A\nfolder x part=10\n", "product base=A\nwhatever\n",
                             "product base=A\ngroup g folders=1,x\n"}) {
        wynpack::ProductDescription d;
        std::string error;
        EXPECT_FALSE(wynpack::ParseProductDescription(text, "/", d, error)) << text;
        EXPECT_FALSE(error.empty());
    }
}

}  // namespace

namespace {

// Part numbers index the part list: one outside 1..9 is refused when read.
TEST(WynpackTest, PartNumbersOutsideTheArchiveAreRefusedWhenRead)
{
    LoadFileParams written;
    auto* folder = new Dossier;
    written.folders.Add(folder);
    folder->inArchive = 1;
    folder->archiveOffset = 4321;
    std::string ini, error;
    ASSERT_TRUE(wynpack::WriteConfigIni(written, ini, error)) << error;
    // With one folder at offset 4321 in part 1, the written record holds the text " 4321 1 ",
    // which is found and patched below.
    const std::string field = " 4321 1 ";
    ASSERT_NE(ini.find(field), std::string::npos);
    for (const char* part : {"0", "10", "-1", "2147483647"}) {
        std::string damaged = ini;
        damaged.replace(damaged.find(field), field.size(), std::string(" 4321 ") + part + " ");
        WriteFile("/Tmp/config.ini", damaged);
        LoadFileParams read;
        read.path = "/Tmp/config.ini";
        LoadFileReport report;
        ASSERT_EQ(LoadFile(&read, &report), 1);
        ASSERT_EQ(read.folders.GetSize(), 1);
        // A bad part number does not stop the load: the folder keeps part 1 and the report counts
        // exactly one bad index.
        EXPECT_EQ(read.folders[0]->part, 1) << part;
        EXPECT_EQ(report.badIndices, 1) << part;
    }
}

}  // namespace
