/*
 * Exercises process starting and plug-in loading on the simulated volume. A tiny tool is laid into
 * an application bundle and started from a command line, then watched through its exit, and its
 * argument file is read back. Command lines are checked for where the bundle path ends. A plug-in
 * bundle is loaded and its exports are looked up.
 */
#include "TestRoot.h"
#include "WYNProcess.h"
#include "WYNStream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Lays the tiny program into a bundle on the simulated volume.
void LayTool(const std::string& bundle, const std::string& name)
{
    wyntest::LayHostFile(WYN_TINY_TOOL, bundle + "/Contents/MacOS/" + name);
}

}  // namespace

TEST(Process, StartsABundleWithItsArgumentsAndWaitsForIt)
{
    LayTool("/Applications/Tool.app", "Tool");
    PROCESS_INFORMATION info{};
    ASSERT_EQ(1, WYNCreateProcess(u"\\Applications\\Tool.app -x file", &info));
    EXPECT_FALSE(WYNIsFrontProcess());  // the new application came to the front
    // The version answers only while the started process runs; after the wait it no longer does.
    EXPECT_TRUE(WYNGetProcessVersion(&info));
    WYNWaitForExit(&info);
    EXPECT_EQ("ran", wyntest::ReadFile("/Applications/tool-ran.txt"));
    EXPECT_TRUE(WYNIsFrontProcess());
    EXPECT_FALSE(WYNGetProcessVersion(&info));

    // The text after the bundle path, "-x file", is read back from a scratch file under
    // Applications.
    WYNStream arguments(eStreamFileReadHeader, u"\\Applications\\~arg.tmp", 1);
    std::u16string text;
    ASSERT_TRUE(arguments.ReadString(text));
    EXPECT_EQ(u"-x file", text);
}

TEST(Process, FindsTheApplicationOnlyAtAComponentEndingInDotApp)
{
    LayTool("/Disk/My.apple/Tool Folder/Tool.app", "Tool");
    LayTool("/Disk/Loud/TOOL.APP", "TOOL");
    struct Case {
        const char16_t* line;
        int started;
    } cases[] = {
        {u"\\Disk\\My.apple\\Tool Folder\\Tool.app", 1},  // ".apple" is passed over
        {u"/Disk/My.apple/Tool Folder/Tool.app/Contents/MacOS/Tool", 1},
        {u"\\Disk\\My.apple\\Tool Folder\\Tool", 0},  // no ".app" at all
        {u"\\Applications\\Missing.app -x", 0},
        {u"\\Disk\\Loud\\TOOL.APP", 1},  // the extension in any case
    };
    for (const Case& c : cases) {
        PROCESS_INFORMATION info{};
        // The line is turned into a narrow path only for the failure message, to name the case
        // that failed.
        EXPECT_EQ(c.started, WYNCreateProcess(c.line, &info)) << fs::path(std::u16string(c.line)).string();
        if (c.started)
            WYNWaitForExit(&info);
    }
    // No case leaves the argument scratch file behind, not even the failed line that carried "-x".
    EXPECT_FALSE(fs::exists(wyntest::HostPath("/Applications/~arg.tmp")));
}

TEST(Process, LoadsAPlugInAndCallsAnExport)
{
    wyntest::LayHostFile(WYN_TINY_PLUGIN, "/Library/Plug-ins/Tiny.wyn/Contents/MacOS/Tiny");

    HMODULE plugin = WYNLoadLibrary(u"\\Library\\Plug-ins\\Tiny.wyn");
    ASSERT_NE(nullptr, plugin);
    // The export is cast to a function returning a C string, which is how the plug-in's name
    // export is called.
    auto name = reinterpret_cast<const char* (*)()>(GetProcAddress(plugin, "WynTinyName"));
    ASSERT_NE(nullptr, name);
    EXPECT_STREQ("tiny", name());
    EXPECT_EQ(nullptr, GetProcAddress(plugin, "Missing"));
    EXPECT_EQ(nullptr, WYNLoadLibraryEx(u"\\Library\\Plug-ins\\Other.wyn", nullptr, 0));
}
