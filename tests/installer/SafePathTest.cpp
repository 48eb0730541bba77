// Paths from the configuration joined to their folder: never out of it, never through a link.
#include "SafePath.h"

#include "TestRoot.h"

#include <gtest/gtest.h>

#include <unistd.h>

TEST(SafePath, JoinUnderKeepsPathsInsideTheirRoot)
{
    // Only "real" exists, so the "real\new" case shows that a joined path may end in a part not
    // made yet.
    wyntest::WriteFile("/Dest/real/file.txt", "x");
    // The link points at "/" of the tree; a join that names it, alone or as a folder on the way,
    // is refused.
    ASSERT_EQ(symlink("/", wyntest::HostPath("/Dest/link").c_str()), 0);
    const struct {
        const char* root;
        const char* relative;
        const char* joined;  // null: refused
    } cases[] = {
        {"/Dest", "", "/Dest"},
        {"/Dest/", "App\\Sub", "/Dest/App/Sub"},
        {"/Dest", "App/./Sub\\\\x", "/Dest/App/Sub/x"},
        {"/", "Applications", "/Applications"},
        {"/Dest", "real\\new", "/Dest/real/new"},
        {"/Dest", "..\\Other", nullptr},
        {"/Dest", "a\\..\\..\\b", nullptr},
        {"/Dest", "/etc", nullptr},
        {"/Dest", "\\etc", nullptr},
        {"/Dest", "link", nullptr},
        {"/Dest", "link\\etc", nullptr},
        {"", "App", nullptr},
    };
    for (const auto& c : cases) {
        // Seeded so that a refused join can be seen to leave the output untouched.
        WYNString out("unchanged");
        // The return value alone reports success, true exactly when the table has a joined path.
        EXPECT_EQ(JoinUnder(WYNString(c.root), c.relative, out), c.joined != nullptr)
            << c.root << " + " << c.relative;
        EXPECT_EQ(out.ToString(), c.joined ? c.joined : "unchanged") << c.relative;
    }
}
