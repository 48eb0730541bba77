/*
 * Checks that WYNErrorLog appends one dated "Error on ..." line per call with printf-style
 * formatting, starts the file again once it has grown past ten million bytes, and quietly drops a
 * message whose log folder does not exist.
 */
#include "TestRoot.h"
#include "WYNErrorLog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <unistd.h>

namespace fs = std::filesystem;

TEST(ErrorLog, AppendsDatedLinesAndRestartsPastTenMillionBytes)
{
    // Creates the Logs folder; the log file itself does not exist yet.
    wyntest::WriteFile("/Logs/keep", "");
    WYNSetErrorLogFileLoc(u"\\Logs\\errorlog.txt");
    WYNErrorLog("copy of %s failed (%d)", "Readme.txt", -43);
    WYNErrorLog("second");
    std::string text = wyntest::ReadFile("/Logs/errorlog.txt");
    EXPECT_TRUE(std::regex_match(text, std::regex("Error on \\w{3} \\w{3} [ \\d]\\d \\d\\d:\\d\\d:\\d\\d \\d{4}: "
                                                  "copy of Readme.txt failed \\(-43\\)\n"
                                                  "Error on [^\n]*: second\n")))
        << text;

    // Grown past the limit (by anyone): the next line starts the file again.
    WYNSetErrorLogFileLoc(nullptr);
    // Sets the file one byte past ten million while no log location is in force.
    ASSERT_EQ(0, ::truncate(wyntest::HostPath("/Logs/errorlog.txt").c_str(), 10000001));
    WYNSetErrorLogFileLoc(u"\\Logs\\errorlog.txt");
    WYNErrorLog("fresh");
    text = wyntest::ReadFile("/Logs/errorlog.txt");
    EXPECT_EQ(0u, text.find("Error on "));
    EXPECT_LT(text.size(), 100u);

    // A log that cannot be opened writes nothing and does not fail.
    WYNSetErrorLogFileLoc(u"\\Nowhere\\errorlog.txt");
    WYNErrorLog("lost");
    // Logging never creates the missing folder.
    EXPECT_FALSE(fs::exists(wyntest::HostPath("/Nowhere")));
    WYNSetErrorLogFileLoc(nullptr);
}
