// The installer program started in the test's root: how it ends when it cannot start,
// a start-up on a small product up to where the wizard begins, and the user's cancel.
#include "InstallTestSupport.h"

#include "JpegTestSupport.h"
#include "PngFile.h"
#include "ProductWriter.h"
#include "RunWatch.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>
#include <sys/wait.h>
#include <unistd.h>

using wyntest::HostPath;
using wyntest::LayHostFile;
using wyntest::ReadFile;
using wyntest::WriteFile;

namespace {

const std::string kBundle = "/Installer/Setup.app";
const std::string kData = kBundle + "/Contents/Resources/Setup files";
const std::string kProgram = kBundle + "/Contents/MacOS/Setup";

struct ProgramRun {
    int status = -1;  // the exit status; -1 when it did not exit
    std::string errors;
};

// Runs the program laid at a simulated path, in this test's root and headless.
// With shots, the screenshots of the windows it shows go into that host folder; with a
// script, its actions drive the run as a user would. The settings are set last.
ProgramRun RunProgram(const std::string& program, const char* locale = "en_US", const std::string& shots = "",
                      const std::string& script = "", const std::map<std::string, std::string>& settings = {})
{
    ProgramRun run;
    const std::string log = HostPath("/program-errors.txt");
    const std::string scriptFile = HostPath("/program-script.txt");
    if (!script.empty())
        WriteFile("/program-script.txt", script);
    // Taken in this root: the settings may name another.
    const std::string host = HostPath(program);
    const pid_t child = fork();
    if (child == 0) {
        setenv("MACSIM_LANGUAGE", locale, 1);
        setenv("MACSIM_DISPLAY", "headless", 1);
        if (!shots.empty())
            setenv("MACSIM_SHOTS", shots.c_str(), 1);
        if (!script.empty())
            setenv("MACSIM_SCRIPT", scriptFile.c_str(), 1);
        for (const auto& [name, value] : settings)
            setenv(name.c_str(), value.c_str(), 1);
        if (!freopen(log.c_str(), "w", stderr) || !freopen("/dev/null", "w", stdout))
            _exit(127);
        execl(host.c_str(), host.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    if (child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status))
        run.status = WEXITSTATUS(status);
    run.errors = ReadFile("/program-errors.txt");
    std::filesystem::remove(log);
    return run;
}

void LayResources(const std::string& language, std::initializer_list<const char*> extensions)
{
    for (const char* ext : extensions)
        LayHostFile(wyntest::FixturePath(std::string("resources/Test") + ext),
                    kData + "/Languages/" + language + "/Setup" + ext);
}

const std::initializer_list<const char*> kAllFiles = {".erf", ".erb", ".erd", ".erm", ".era", ".ers"};

// A product of one folder, with a billboard folder holding the wizard's left picture.
void LayProduct(int leftWidth, int leftHeight)
{
    WriteFile("/Payload/App/readme.txt", "readme\n");
    WriteFile("/Payload/Pictures/Resources/leftimage_rgb.jpg",
              wyntest::MakeJpeg(leftWidth, leftHeight, [](int, int) { return BYTE(200); }));
    wynpack::ProductDescription d;
    wynpack::ProductFiles product;
    std::string error;
    ASSERT_TRUE(wynpack::ParseProductDescription(
        "product base=archive name=\"Demo Product\" exe=Demo version=1.0 folder=Demo\n"
        "folder App payload=App dest=App\n"
        "folder Pictures payload=Pictures\n"
        "group Main folders=0\n"
        "group BillBoards folders=1\n"
        "setup Typical groups=0\n",
        HostPath("/Payload"), d, error))
        << error;
    ASSERT_TRUE(wynpack::BuildProduct(d, product, error)) << error;
    WriteFile(kData + "/archive.zwyn", product["archive.zwyn"]);
    LayHostFile(WYN_TARVIK, kData + "/Tarvik.wyn/Contents/MacOS/Tarvik");
}

// The user answering the installer's message boxes, one after the other.
std::string AnswerBoxes(int count)
{
    std::string script;
    for (int i = 0; i < count; ++i)
        script += "wait-window \"Wyn installer\" 60\nkey Return\nwait-gone \"Wyn installer\" 60\n";
    return script;
}

// The framework's alert for a language folder without its menu file, as standard error
// has it: the alert's title, then its whole text.
const std::string kNoMenuFile =
    "macsim: the alert \"Fatal\" says: A vital file is damaged or destroyed. Please re-install the application.\n"
    "Error opening file \"" + kData + "/Languages/English/Setup.erm\" : No such file or directory\n";

TEST(ProgramStart, FailuresEndWithAStatusAndAReason)
{
    const struct {
        const char* what;
        const char* program;
        std::initializer_list<const char*> english;  // resource files of the English folder
        std::vector<std::string> says;               // on standard error
        std::string script;                          // what the user answers on screen
        int status = kExitFailed;
        std::map<std::string, std::string> settings = {};
    } cases[] = {
        {"outside a bundle", "/Tools/Setup", kAllFiles, {"not inside an application bundle"}, ""},
        // Inside its bundle, but the simulated Mac is elsewhere.
        {"outside MACSIM_ROOT", nullptr, kAllFiles,
         {"Wyn installer: the program must be laid on a disc under MACSIM_ROOT (such as "
          "$MACSIM_ROOT/Volumes/CD1/Setup.app/Contents/MacOS/Setup); it runs from outside it, and MACSIM_ROOT is \"" +
          HostPath("/Elsewhere") + "\"\n"},
         "", kExitFailed, {{"MACSIM_ROOT", HostPath("/Elsewhere")}}},
        {"no accelerator file in any language", nullptr, {".erf", ".erb", ".erd", ".erm", ".ers"},
         {"no language folder has its resource files"}, ""},
        // Before any resource is bound the system's own alert says it.
        {"a set the application cannot use", nullptr, {".era"}, {"resource files of the language cannot be used"},
         "alert 1 60\n"},
        {"a language folder without its menu file", nullptr, {".erf", ".erb", ".erd", ".era", ".ers"},
         {kNoMenuFile, "resource files of the language cannot be used"}, "alert 1 60\n"},
        // Nobody answers the alert: the run ends, and the alert's reason was said all the same.
        {"a language folder without its menu file, the alert unanswered", nullptr,
         {".erf", ".erb", ".erd", ".era", ".ers"},
         {kNoMenuFile, "nothing answered the window \"Fatal\""}, "", macsim::RunWatch::kUnanswered,
         {{"MACSIM_QUIET_SECONDS", "1"}}},
        {"no archive", nullptr, kAllFiles, {"Can't open an archive file."}, AnswerBoxes(1)},
    };
    std::filesystem::create_directories(HostPath("/Elsewhere"));
    for (const auto& c : cases) {
        std::filesystem::remove_all(HostPath("/Installer"));
        const std::string program = c.program ? c.program : kProgram;
        LayHostFile(WYN_INSTALLER, program);
        LayResources("English", c.english);
        const ProgramRun run = RunProgram(program, "en_US", "", c.script, c.settings);
        EXPECT_EQ(run.status, c.status) << c.what << "\n" << run.errors;
        for (const std::string& said : c.says)
            EXPECT_NE(run.errors.find(said), std::string::npos) << c.what << ": " << said << "\n---\n" << run.errors;
    }
}

// Settings that cannot be used stop the program before it starts, naming the setting;
// nothing is written.
TEST(ProgramStart, UnusableSettingsAreRefusedBeforeItStarts)
{
    LayHostFile(WYN_INSTALLER, kProgram);
    LayResources("English", kAllFiles);
    std::filesystem::create_directories(HostPath("/Scripts/Folder"));
    const std::string laid = Tree(wyntest::Root());
    const struct {
        std::map<std::string, std::string> settings;
        int status;
        std::string says;
    } cases[] = {
        {{{"MACSIM_DISPLAY", "bogus"}}, kExitFailed,
         "macsim: MACSIM_DISPLAY must be headless or x11 (or empty: x11 when DISPLAY is set), not \"bogus\"\n"},
        {{{"MACSIM_DISPLAY", "HEADLESS"}}, kExitFailed, "not \"HEADLESS\"\n"},
        {{{"MACSIM_SCRIPT", HostPath("/Scripts/Folder")}}, macsim::RunWatch::kUnanswered,
         "macsim: cannot read the script " + HostPath("/Scripts/Folder") + ": Is a directory\n"},
    };
    for (const auto& c : cases) {
        const ProgramRun run = RunProgram(kProgram, "en_US", "", "", c.settings);
        const std::string setting = c.settings.begin()->first + "=" + c.settings.begin()->second;
        EXPECT_EQ(run.status, c.status) << setting << "\n" << run.errors;
        EXPECT_NE(run.errors.find(c.says), std::string::npos) << setting << "\n" << run.errors;
        EXPECT_EQ(Tree(wyntest::Root()), laid) << setting;
    }
}

TEST(ProgramStart, StartsOnAProductUpToTheWizard)
{
    const struct {
        int width, height;
        bool sizeMessage;
    } cases[] = {
        {113, 353, false},
        {100, 300, true},
    };
    for (const auto& c : cases) {
        std::filesystem::remove_all(HostPath("/Installer"));
        LayHostFile(WYN_INSTALLER, kProgram);
        LayResources("English", kAllFiles);
        LayProduct(c.width, c.height);
        const ProgramRun run = RunProgram(kProgram, "en_US", "", AnswerBoxes(c.sizeMessage ? 2 : 1));
        // The test resources have no welcome page: the run stops there, and says so.
        EXPECT_EQ(run.status, kExitFailed) << run.errors;
        EXPECT_NE(run.errors.find("cannot show the welcome page"), std::string::npos) << run.errors;
        EXPECT_EQ(run.errors.find("Left image size has a wrong size (must have 113*353)") != std::string::npos,
                  c.sizeMessage)
            << run.errors;
        EXPECT_EQ(run.errors.find("Can't extract images."), std::string::npos) << run.errors;
        // Everything the run made for itself is gone; what the product installs is not there yet.
        EXPECT_FALSE(std::filesystem::exists(HostPath("/Installer/Temp")));
        EXPECT_EQ(Tree(HostPath("/private/tmp/TemporaryItems")), "");
        EXPECT_FALSE(std::filesystem::exists(HostPath("/Applications/Demo")));
    }
}

TEST(ProgramStart, StartsOnTheSampleProductInTheSystemLanguage)
{
    // The sample as its disc holds it, the installer's bundle around its data folder.
    const std::string disc = "/Volumes/CD1";
    const std::string data = disc + "/Setup.app/Contents/Resources/Setup files";
    std::filesystem::create_directories(HostPath(data));
    std::filesystem::copy(WYN_SAMPLE_DATA, HostPath(data), std::filesystem::copy_options::recursive);
    LayHostFile(WYN_INSTALLER, disc + "/Setup.app/Contents/MacOS/Setup");
    const struct {
        const char* locale;
        const char* language;  // the resource set the application bound, as it records it
        const char* caption;   // of the welcome page
    } cases[] = {
        {"en_US", "English", "Wyn Sample Setup"},
        {"fr_FR", "French", "Installation de Wyn Sample"},
        {"de_DE", "English", "Wyn Sample Setup"},  // the sample ships no German
    };
    for (const auto& c : cases) {
        const std::string shots = HostPath(std::string("/Shots-") + c.locale);
        // The welcome page comes first; its Cancel, confirmed with Return in the question's
        // box (captioned with the installer's name), ends the run with nothing done.
        const std::string script = std::string("wait-window \"") + c.caption + "\" 30\nclick-in \"" + c.caption +
                                   "\" 454 357\nwait-window \"Wyn installer\" 30\nkey Return\n";
        const ProgramRun run = RunProgram(disc + "/Setup.app/Contents/MacOS/Setup", c.locale, shots, script);
        EXPECT_EQ(run.status, kExitCancelled) << c.locale << "\n" << run.errors;
        EXPECT_FALSE(std::filesystem::exists(HostPath("/Applications/Wyn Sample"))) << c.locale;
        EXPECT_NE(ReadFile("/Library/Preferences/WYN.reg").find(std::string("Language:") + c.language + "\r\n"),
                  std::string::npos)
            << c.locale;
        // The sample's left picture has the size the pages need.
        EXPECT_EQ(run.errors.find("Left image"), std::string::npos) << run.errors;

        // The screen shows the backdrop, whose bottom 4 rows lie beyond the screen's edge:
        // the screen's last rows are the backdrop's rows 4 and 5, the plain first colour
        // and a dark pinstripe.
        macsim::PngImage shot;
        std::string error;
        ASSERT_TRUE(macsim::ReadPng(shots + "/screen-001.png", shot, &error)) << error;
        auto colour = [&shot](int h, int v) {
            const UInt8* p = &shot.argb[(size_t(v) * size_t(shot.width) + size_t(h)) * 4];
            return UInt32(p[1]) << 16 | UInt32(p[2]) << 8 | p[3];
        };
        for (int h : {0, shot.width / 2, shot.width - 1}) {
            EXPECT_EQ(colour(h, shot.height - 1), 0xEBEBF4u) << h;
            EXPECT_EQ(colour(h, shot.height - 2), 0xE4E4EDu) << h;
        }
    }
}

}  // namespace
