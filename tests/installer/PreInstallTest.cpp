// Before the wizard: the billboard groups of the user's language unpacked into the
// temporary Jpegs folder, and the left picture read from there.
#include "InstallTestSupport.h"

#include "InstallerGlobals.h"
#include "JpegTestSupport.h"
#include "ProductWriter.h"
#include "WYNPicture.h"

#include <gtest/gtest.h>

#include <filesystem>

using wyntest::HostPath;
using wyntest::WriteFile;

namespace {

// The data folder sits inside an application bundle on a mounted disc; SetUp lays the built
// archive there and sets strAppFolderPath to it so that OpenArchive can find archive.zwyn.
const char kData[] = "/Volumes/CD1/Setup.app/Contents/Resources/Setup files";

struct PreInstall : InstallerTest {
    void SetUp() override
    {
        InstallerTest::SetUp();
        // The colour and alpha files of the left picture are both 113 by 353, with flat grey and
        // fully opaque samples; the first test expects exactly this size back.
        WriteFile("/Payload/Left/leftimage_rgb.jpg", wyntest::MakeJpeg(113, 353, [](int, int) { return BYTE(90); }));
        WriteFile("/Payload/Left/leftimage_alp.jpg", wyntest::MakeJpeg(113, 353, [](int, int) { return BYTE(255); }));
        WriteFile("/Payload/Slides/slide1.jpg", "slide");
        WriteFile("/Payload/App/readme.txt", "readme\n");
        wynpack::ProductDescription d;
        wynpack::ProductFiles product;
        std::string error;
        // Folders are numbered from zero in the order written, so BillBoards holds Slides (1) and
        // Left (2); Left has dest=Resources, which puts its pictures under Jpegs/Resources.
        ASSERT_TRUE(wynpack::ParseProductDescription(
            "product base=archive name=\"Demo Product\" exe=Demo version=1.0 folder=Demo\n"
            "folder App payload=App dest=App\n"
            "folder Slides payload=Slides\n"
            "folder Left payload=Left dest=Resources\n"
            "group Main folders=0\n"
            "group BillBoards folders=1,2\n"
            "setup Typical groups=0\n",
            HostPath("/Payload"), d, error))
            << error;
        ASSERT_TRUE(wynpack::BuildProduct(d, product, error)) << error;
        WriteFile(std::string(kData) + "/archive.zwyn", product["archive.zwyn"]);
        strAppFolderPath = kData;
        std::string url;
        // Each start-up step must succeed before the next one runs, because ASSERT_TRUE in SetUp
        // returns at the first failure.
        ASSERT_TRUE(install.PrepareTemporaryFolders(nullptr));
        ASSERT_EQ(install.OpenArchive(url, nullptr), 0);
        ASSERT_TRUE(install.ExtractInstallerFiles(nullptr));
        ASSERT_TRUE(install.LoadConfiguration(nullptr));
        // Language 1 is matched against a group's languageMask: the cases' masks 15 and 1 include
        // it, but mask 2 does not.
        install.nLanguage = 1;
    }
    void TearDown() override
    {
        // The global is cleared so that the data path does not carry over into later tests.
        strAppFolderPath.Empty();
        InstallerTest::TearDown();
    }
    // This is the host path of the Jpegs folder under the installer's temporary files; every case
    // empties it before running.
    std::string Jpegs() const { return HostPath(install.strTempFiles.ToString() + "/Jpegs"); }
};

TEST_F(PreInstall, BillboardsOfTheLanguageAndTheLeftPicture)
{
    const struct {
        const char* what;
        int groupLanguages;
        const char* slidesDest;
        const char* tree;
        int imageAlerts;
        bool picture;
    } cases[] = {
        {"every language", 15, "", "Resources/\nResources/leftimage_alp.jpg\nResources/leftimage_rgb.jpg\nslide1.jpg\n", 0,
         true},
        {"the slides in a folder of their own", 1, "Slides", "Resources/\nResources/leftimage_alp.jpg\n"
         "Resources/leftimage_rgb.jpg\nSlides/\nSlides/slide1.jpg\n", 0, true},
        {"another language", 2, "", "", 0, false},
        // A sub-path leaving the folder is refused; the next folder is still unpacked.
        {"a sub-path leaving Jpegs", 15, "../Out", "Resources/\nResources/leftimage_alp.jpg\n"
         "Resources/leftimage_rgb.jpg\n", 1, true},
    };
    for (const auto& c : cases) {
        std::filesystem::remove_all(Jpegs());
        wyntest::ShownMessages().clear();
        // groups[1] is BillBoards, and its first folder is Slides, whose destination sub-path each
        // case sets.
        Groupe* billboards = install.config.groups[1];
        billboards->languageMask = c.groupLanguages;
        billboards->folders[0]->destSubPath = c.slidesDest;
        // PreInstall returns 1 in every case, even when a sub-path is refused; the refusal shows
        // up only as an alert.
        EXPECT_EQ(install.PreInstall(), 1);
        // Tree gives one line per entry, with folders ending in a slash; an empty string means
        // that nothing was unpacked.
        EXPECT_EQ(Tree(Jpegs()), c.tree) << c.what;
        // With "../Out", the escape would land in an Out folder beside Jpegs, so that folder is
        // checked to be absent in every case.
        EXPECT_FALSE(std::filesystem::exists(HostPath(install.strTempFiles.ToString() + "/Out"))) << c.what;
        int imageAlerts = 0;
        // Only the extraction alert is counted; any other shown message is ignored.
        for (const std::string& message : wyntest::ShownMessages())
            imageAlerts += message == "Can't extract images.";
        EXPECT_EQ(imageAlerts, c.imageAlerts) << c.what;
        // When no billboard matches the language, nothing is unpacked and no left picture is
        // loaded.
        ASSERT_EQ(install.pLeftPicture != nullptr, c.picture) << c.what;
        if (c.picture) {
            EXPECT_EQ(install.pLeftPicture->width, 113) << c.what;
            EXPECT_EQ(install.pLeftPicture->height, 353) << c.what;
        }
    }
}

// A product that ships no left picture runs quietly; one whose picture is there and cannot
// be read says so on standard error.
TEST_F(PreInstall, OnlyALeftPictureThatIsThereIsReported)
{
    const struct {
        const char* what;
        const char* colour;  // laid as the left picture's colour file; null: none
        bool noted;
    } cases[] = {
        {"no left picture", nullptr, false},
        {"a damaged left picture", "not a JPEG", true},
    };
    // Mask 2 excludes language 1, so PreInstall unpacks nothing, and only a file laid by hand can
    // stand where the left picture is read.
    install.config.groups[1]->languageMask = 2;  // no billboards of the user's language
    for (const auto& c : cases) {
        std::filesystem::remove_all(Jpegs());
        // A null colour leaves Jpegs empty; otherwise text that is not a JPEG is written as the
        // colour file.
        if (c.colour)
            WriteFile(install.strTempFiles.ToString() + "/Jpegs/Resources/leftimage_rgb.jpg", c.colour);
        testing::internal::CaptureStderr();
        EXPECT_EQ(install.PreInstall(), 1);
        const std::string said = testing::internal::GetCapturedStderr();
        // Only the damaged picture must print "left picture: "; in both cases the picture stays
        // null.
        EXPECT_EQ(said.find("left picture: ") != std::string::npos, c.noted) << c.what << ": " << said;
        EXPECT_EQ(install.pLeftPicture, nullptr) << c.what;
    }
}

}  // namespace
