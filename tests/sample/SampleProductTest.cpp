// The sample product's archive and configuration, read back as the installer reads them:
// the configuration through the config reader, every archived folder unpacked to the
// bytes the build laid out, and the left picture pair decoded into the wizard's box.
#include "SampleFiles.h"

#include "ConfigReader.h"
#include "LireJPEG.h"
#include "TestRoot.h"
#include "WYNPicture.h"
#include "WYNString.h"
#include "Zipage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <set>
#include <string>

namespace {

using namespace sampletest;

// Host folders supplied by the build: the sample's data folder and the payload the disc was built
// from.
const std::string kData = WYN_SAMPLE_DATA;
const std::string kPayload = std::string(WYN_SAMPLE_DISC) + "/product/payload";

// Lays the data folder's config.ini and archive at /Disc and reads the configuration.
void LoadSample(LoadFileParams& params, LoadFileReport& report)
{
    // The config and the archive are laid side by side at /Disc, where the archive is later opened
    // by its base name.
    wyntest::LayHostFile(kData + "/config.ini", "/Disc/config.ini");
    wyntest::LayHostFile(kData + "/archive.zwyn", "/Disc/archive.zwyn");
    params.path = "/Disc/config.ini";
    // An ASSERT inside a void helper returns only from the helper, so callers wrap it in
    // ASSERT_NO_FATAL_FAILURE to stop the test.
    ASSERT_EQ(LoadFile(&params, &report), 1);
}

// Turns stored backslash separators into slashes for host paths, so "Extras\Docs" becomes
// "Extras/Docs".
std::string Slashes(std::string path)
{
    for (char& c : path)
        if (c == '\\')
            c = '/';
    return path;
}

TEST(SampleProduct, ConfigurationReadsBackWhole)
{
    LoadFileParams p;
    LoadFileReport report;
    ASSERT_NO_FATAL_FAILURE(LoadSample(p, report));
    EXPECT_TRUE(report.complete);
    EXPECT_EQ(report.badIndices, 0);
    EXPECT_EQ(report.refusedPaths, 0);
    EXPECT_STREQ(p.longAppName, "Wyn Sample 1.0");
    EXPECT_STREQ(p.exeName, "Wyn Sample");
    EXPECT_STREQ(p.defaultFolderName, "Wyn Sample");
    EXPECT_STREQ(p.archiveBaseName, "archive");

    // The setup type page enables a type's button only for these exact names; the
    // billboards are found by their group's name.
    std::set<std::string> types, groups;
    // The names go into sets, so the check ignores the order the configuration lists them in.
    for (int i = 0; i < p.setupTypes.GetSize(); ++i)
        types.insert(p.setupTypes[i]->name.c_str());
    for (int i = 0; i < p.groups.GetSize(); ++i)
        groups.insert(p.groups[i]->name.c_str());
    EXPECT_EQ(types, (std::set<std::string>{"Typical", "Compact", "Custom"}));
    EXPECT_EQ(groups, (std::set<std::string>{"Base", "Extras", "BillBoards"}));

    // A folder copied rather than unpacked comes from the disc beside the data folder.
    int copied = 0;
    // Only folders outside the archive are checked against the host disc, and exactly one such
    // folder is expected.
    for (int i = 0; i < p.folders.GetSize(); ++i) {
        const Dossier& d = *p.folders[i];
        if (d.inArchive)
            continue;
        ++copied;
        EXPECT_TRUE(std::filesystem::is_directory(std::string(WYN_SAMPLE_DISC) + "/" + Slashes(d.sourceSubPath.c_str())))
            << d.displayName.c_str();
    }
    EXPECT_EQ(copied, 1);
}

TEST(SampleProduct, EveryArchivedFolderUnpacksToItsPayload)
{
    LoadFileParams p;
    LoadFileReport report;
    ASSERT_NO_FATAL_FAILURE(LoadSample(p, report));
    Zipage zip;
    // Opens the archive by its base name from /Disc, using the multi-part setting the
    // configuration reported.
    ASSERT_EQ(zip.OpenR(u"/Disc", u"/Disc", u"archive", p.multiPart), 0);
    for (int i = 0; i < p.folders.GetSize(); ++i) {
        const Dossier& d = *p.folders[i];
        if (!d.inArchive)
            continue;
        const std::string path = "/Dest/" + std::string(d.destSubPath.c_str());  // ASCII names
        // Each byte is widened to one UTF-16 unit.
        std::u16string dest(path.begin(), path.end());
        // The configuration numbers parts from 1, while ExtractFolder takes a zero-based part
        // index, hence d.part - 1.
        ASSERT_EQ(zip.ExtractFolder(dest.data(), UInt32(d.archiveOffset), nullptr, nullptr, nullptr, nullptr, nullptr,
                                    d.part - 1),
                  0)
            << d.displayName.c_str();
    }

    // Installed path, and where the build laid it.
    const std::pair<const char*, const char*> files[] = {
        {"Read Me.txt", "Application/Read Me.txt"},
        {"Wyn Sample.app/Contents/MacOS/Wyn Sample", "Application/Wyn Sample.app/Contents/MacOS/Wyn Sample"},
        {"Documents/Release notes.txt", "Documents/Release notes.txt"},
        {"Examples/Shapes/circle.dat", "Examples/Shapes/circle.dat"},
        {"Extras/Tips.txt", "Extras/Tips.txt"},
        {"Other installers/Wyn Sample Extras.app/Contents/MacOS/Wyn Sample Extras",
         "Other installers/Wyn Sample Extras.app/Contents/MacOS/Wyn Sample Extras"},
        {"Resources/leftimage_alp.jpg", "Billboards/leftimage_alp.jpg"},
        {"Resources/BillBoard3.jpg", "Billboards/BillBoard3.jpg"},
    };
    // Each pair maps a path under /Dest to one under the payload; the host copy must be non-empty,
    // so an empty extraction cannot match an empty expectation.
    for (const auto& [installed, laid] : files) {
        const std::string expected = HostFile(kPayload + "/" + laid);
        ASSERT_FALSE(expected.empty()) << laid;
        EXPECT_EQ(wyntest::ReadFile(std::string("/Dest/") + installed), expected) << installed;
    }
}

// The built config.ini carries the product's registry script and its shell command as
// written in the description's files.
TEST(SampleProduct, RegistryScriptAndShellCommandReadBack)
{
    std::string command = HostFile(std::string(WYN_SAMPLE_SOURCE) + "/product/shell-command.txt");
    ASSERT_FALSE(command.empty());
    // Drops the trailing CR and LF characters, so the comparison does not depend on the file's
    // line ending; a file of only newlines would become empty here.
    command.erase(command.find_last_not_of("\r\n") + 1);
    wyntest::WriteFile("/Disc/config.ini", HostFile(kData + "/config.ini"));

    LoadFileParams p;
    LoadFileReport report;
    p.path = "/Disc/config.ini";
    ASSERT_EQ(LoadFile(&p, &report), 1);
    EXPECT_TRUE(report.complete);
    EXPECT_EQ(std::string(p.shellCommand.c_str()), command);

    std::string all;
    int kept = 0;
    for (int k = 0; k < p.registryKeys.GetSize(); ++k) {
        const Registre& key = *p.registryKeys[k];
        all += key.keyPath.c_str();
        // keepAtUninstall is summed as an integer, and exactly one key must keep its entries at
        // uninstall.
        kept += key.keepAtUninstall;
        for (int v = 0; v < key.values.GetSize(); ++v)
            all += std::string(" ") + key.values[v]->name.c_str() + "=" + key.values[v]->text.c_str();
    }
    EXPECT_EQ(kept, 1);
    for (const char* placeholder : {"<LONGAPPNAME>", "<VERSION>", "<COMPANY>", "<USERNAME>", "<INSTALLSRC>",
                                    "<INSTALLDST>", "<EXENAME>", "<KEYREGNAME>", "<LANGUAGE>"})
        EXPECT_NE(all.find(placeholder), std::string::npos) << placeholder;
}

TEST(SampleProduct, LeftPicturePairFillsTheWizardsBox)
{
    // The reader gets only the base path; both files of the pair are laid beside it under the same
    // base name.
    wyntest::LayHostFile(kPayload + "/Billboards/leftimage_rgb.jpg", "/Jpegs/Resources/leftimage_rgb.jpg");
    wyntest::LayHostFile(kPayload + "/Billboards/leftimage_alp.jpg", "/Jpegs/Resources/leftimage_alp.jpg");
    // Width and height go in as the wizard box's size and are read back; the picture must come out
    // at the same 113 by 353.
    int width = 113, height = 353;
    std::string warning, error;
    std::unique_ptr<WYNPicture> picture(
        ReadJpegImage(u"/Jpegs/Resources/leftimage", &width, &height, &warning, &error));
    ASSERT_TRUE(picture) << error;
    EXPECT_EQ(warning, "");
    EXPECT_EQ(picture->width, 113);
    EXPECT_EQ(picture->height, 353);
    // Rounded corners see through; the middle is opaque.
    auto transparency = [&](int x, int y) {
        // Rows are stored bottom-up, so row y is read at height - 1 - y; for example (0,0) reads
        // row 352. Each pixel takes 4 bytes, with the fourth one read here.
        return int(picture->bits[(picture->height - 1 - y) * picture->rowBytes + x * 4 + 3]);
    };
    // Both opposite corners must read above 200, and the centre (56,176) must read below 10.
    EXPECT_GT(transparency(0, 0), 200);
    EXPECT_GT(transparency(112, 352), 200);
    EXPECT_LT(transparency(56, 176), 10);
}

TEST(SampleProduct, LicenceFilesAreUtf16AfterTheirMark)
{
    for (const Language& language : kLanguages) {
        const std::string bytes = HostFile(kData + "/Languages/" + language.folder + "/License.txt");
        // At least 4 bytes are needed: 2 for the mark and 2 for the first unit.
        ASSERT_GE(bytes.size(), 4u) << language.folder;
        char16_t mark = 0, first = 0;
        // memcpy reads the units in host byte order, so 0xFEFF matches only when the file's byte
        // order equals the host's.
        std::memcpy(&mark, bytes.data(), 2);
        std::memcpy(&first, bytes.data() + 2, 2);
        EXPECT_EQ(mark, 0xFEFF) << language.folder;
        EXPECT_EQ(first, u'W') << language.folder;
        // An even size means the file holds whole UTF-16 units only.
        EXPECT_EQ(bytes.size() % 2, 0u) << language.folder;
    }
}

}  // namespace
