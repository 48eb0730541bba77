/*
 * Loads a plug-in bundle from the simulated volume through CoreFoundation and calls its three
 * exported C functions. It checks the path the folder search writes, the choose-folder dialog it
 * shows, and that it never writes past the size it is given. SetUp resets the simulated system,
 * creates the plug-ins folder, lays the built plug-in as the bundle's executable, then loads the
 * bundle and resolves the exports. Tests queue dialog answers through TestApi before each call.
 */
#include "Bundles.h"
#include "Folders.h"
#include "Navigation.h"
#include "TestApi.h"
#include "TestRoot.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

const char kBundle[] = "/Applications/Setup.app/Contents/Resources/Setup files/Tarvik.wyn";
// Bytes in the whole guarded buffer; every size Search is given stays below it (the largest is
// 520), so the tail can catch overruns.
constexpr size_t kGuarded = 600;

// The exports are called through these casts unchecked, so each type must match the real export's
// parameters and return type.
typedef int (*SearchInstallPathProc)(const char*, char*, int);
typedef int (*SelectKalmoFolderProc)(char*, int);
typedef void (*GetPathFromRegistryProc)(char*, int);

// The plug-in laid where a product's data folder holds it and loaded as the installer does.
class TarvikTest : public testing::Test {
protected:
    void SetUp() override
    {
        macsim::TestApi::Reset();
        // An empty file inside the plug-ins folder makes that folder exist, so choosing it
        // succeeds while the sibling Missing folder does not.
        wyntest::WriteFile("/Applications/Kalmo 3D/Plugins/Nimbo.plugin", "");
        wyntest::LayHostFile(WYN_TARVIK, std::string(kBundle) + "/Contents/MacOS/Tarvik");
        CFStringRef path = CFStringCreateWithCString(kCFAllocatorDefault, kBundle, kCFStringEncodingUTF8);
        CFURLRef url = CFURLCreateWithFileSystemPath(kCFAllocatorDefault, path, kCFURLPOSIXPathStyle, true);
        bundle_ = CFBundleCreate(kCFAllocatorDefault, url);
        CFRelease(url);
        CFRelease(path);
        // A fatal failure ends SetUp and gtest then skips the test body, so no test calls through
        // a null export.
        ASSERT_NE(nullptr, bundle_);
        ASSERT_TRUE(CFBundleLoadExecutable(bundle_));
        search_ = reinterpret_cast<SearchInstallPathProc>(Function("SearchInstallPath"));
        select_ = reinterpret_cast<SelectKalmoFolderProc>(Function("SelectKalmoFolder"));
        registry_ = reinterpret_cast<GetPathFromRegistryProc>(Function("GetPathFromRegistry"));
        ASSERT_TRUE(search_ && select_ && registry_);
    }
    void TearDown() override
    {
        // bundle_ stays null when CFBundleCreate failed in SetUp.
        if (bundle_)
            CFRelease(bundle_);
        macsim::SetFolderForTest(kApplicationsFolderType, "");
        macsim::TestApi::Reset();
    }

    // Looks up an export by its ASCII C name; the result is null when the bundle has no such
    // symbol.
    void* Function(const char* name)
    {
        CFStringRef text = CFStringCreateWithCString(kCFAllocatorDefault, name, kCFStringEncodingASCII);
        void* address = CFBundleGetFunctionPointerForName(bundle_, text);
        CFRelease(text);
        return address;
    }

    // SearchInstallPath into a buffer of size bytes inside a larger guarded one: the result,
    // the text, and whether anything past size was touched.
    int Search(int size, std::string& text, bool& overrun)
    {
        // Every byte starts as 0x7f, so a byte from size up to kGuarded that differs afterwards
        // was written by the plug-in.
        std::vector<char> buffer(kGuarded, '\x7f');
        int result = search_("ignored", buffer.data(), size);
        // strnlen stops at size, so a result without a terminator is cut there instead of read
        // into the guard bytes.
        text.assign(buffer.data(), strnlen(buffer.data(), size_t(size)));
        overrun = false;
        for (size_t i = size_t(size); i < kGuarded; ++i)
            overrun = overrun || buffer[i] != '\x7f';
        return result;
    }

    CFBundleRef bundle_ = nullptr;
    SearchInstallPathProc search_ = nullptr;
    SelectKalmoFolderProc select_ = nullptr;
    GetPathFromRegistryProc registry_ = nullptr;
};

const std::string kPlugins = "/Applications/Kalmo 3D/Plugins";

}  // namespace

TEST_F(TarvikTest, AnswersTheInstallFolderInsideTheChosenOne)
{
    // kPlugins has 30 characters, so fits is 31, and fits + 5 leaves room for just the first five
    // characters of the suffix.
    const int fits = int(kPlugins.size()) + 1;  // the path and its terminator, no suffix
    const struct {
        const char* answer;  // null: nobody answers
        int size;
        int result;
        std::string text;
    } cases[] = {
        {"/Applications/Kalmo 3D/Plugins", 520, 1, kPlugins + "/Nimbo 2.0 Demo"},
        {"/applications/kalmo 3d/plugins", 520, 1, kPlugins + "/Nimbo 2.0 Demo"},  // as spelled on disk
        {"", 520, 0, ""},  // cancelled
        {nullptr, 520, 0, ""},
        {"/Applications/Kalmo 3D/Missing", 520, 0, ""},
        {"/Applications/Kalmo 3D/Plugins", fits + 5, 1, kPlugins + "/Nimb"},  // the suffix is cut
        {"/Applications/Kalmo 3D/Plugins", fits, 1, kPlugins},
        {"/Applications/Kalmo 3D/Plugins", fits - 1, 0, ""},  // the folder's own path does not fit
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.answer ? c.answer : "(no answer)") + " in " + std::to_string(c.size));
        // With no answer queued the dialog gets none and the search returns 0, as on a cancel.
        if (c.answer)
            macsim::TestApi::AnswerChooseFolder(c.answer);
        std::string text;
        bool overrun = true;
        EXPECT_EQ(c.result, Search(c.size, text, overrun));
        // Text is compared only on success; failing calls are held to the guard check alone.
        if (c.result) {
            EXPECT_EQ(c.text, text);
        }
        EXPECT_FALSE(overrun);
    }
}

TEST_F(TarvikTest, OpensTheDialogAtTheMachinesApplications)
{
    // These files make two folders under the user's home and a root Programme folder exist; the
    // dialog opens at the root folder named like the reported one, or at /Applications.
    wyntest::WriteFile("/Users/anna/Applications/x", "");
    wyntest::WriteFile("/Users/anna/Programme/x", "");
    wyntest::WriteFile("/Programme/x", "");
    const struct {
        const char* reported;  // the Applications folder the system reports
        const char* opensAt;
    } cases[] = {
        {"", "/Applications"},
        {"/Users/anna/Applications", "/Applications"},
        {"/Users/anna/Programme", "/Programme"},
    };
    for (const auto& c : cases) {
        macsim::SetFolderForTest(kApplicationsFolderType, c.reported);
        // Forgets earlier dialogs so each case sees exactly the one its own call shows.
        macsim::ForgetChooseFolderDialogs();
        char out[520];
        // No answer is queued, so each call ends cancelled and returns 0; only the dialog's
        // settings are checked.
        EXPECT_EQ(0, search_(nullptr, out, sizeof out));
        std::vector<macsim::ShownChooseFolder> shown = macsim::ShownChooseFolderDialogs();
        ASSERT_EQ(1u, shown.size()) << c.reported;
        EXPECT_EQ(c.opensAt, shown[0].defaultLocation) << c.reported;
        EXPECT_EQ("Nimbo 2.0 Installation", shown[0].windowTitle);
        EXPECT_EQ("Please select Kalmo 3D plugins folder.", shown[0].message);
        EXPECT_EQ("Wyn installer", shown[0].clientName);
    }

    // No folder of that name at the root: no dialog, and the answer stays for the next one.
    macsim::SetFolderForTest(kApplicationsFolderType, "/Users/anna/Apps");
    macsim::ForgetChooseFolderDialogs();
    macsim::TestApi::AnswerChooseFolder(kPlugins);
    char out[520];
    EXPECT_EQ(0, search_(nullptr, out, sizeof out));
    EXPECT_TRUE(macsim::ShownChooseFolderDialogs().empty());
    std::string left;
    EXPECT_TRUE(macsim::TestApi::TakeChooseFolderAnswer(left));
}

TEST_F(TarvikTest, TheOtherExportsChooseAloneOrDoNothing)
{
    macsim::TestApi::AnswerChooseFolder(kPlugins);
    char out[520];
    // SelectKalmoFolder writes the chosen path with no suffix, and a zero size makes it return 0.
    ASSERT_EQ(1, select_(out, sizeof out));
    EXPECT_EQ(kPlugins, out);
    EXPECT_EQ(0, select_(out, 0));

    // Known text in the buffer shows whether GetPathFromRegistry writes anything.
    std::strcpy(out, "unchanged");
    registry_(out, sizeof out);
    EXPECT_STREQ("unchanged", out);
}
