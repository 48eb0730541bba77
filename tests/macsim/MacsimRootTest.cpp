/*
 * Checks how simulated Mac paths are normalized and mapped onto the host folder named by
 * MACSIM_ROOT. NormalizeMacPath must reduce absolute paths to a canonical form and must refuse
 * empty, relative or NUL-containing paths without touching its output. HostPath and
 * MacPathFromHost convert between the two sides under the test root, and with MACSIM_ROOT unset
 * both leave paths as they are.
 */
#include "MacsimRoot.h"
#include "TestRoot.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

struct NormalizeCase {
    const char* in;
    const char* out;  // nullptr: refused
};

TEST(MacsimRoot, NormalizesSimulatedPaths)
{
    // Repeated and trailing slashes collapse, and "." is dropped. ".." removes the previous name
    // and stops at the root, while "..." is an ordinary name.
    const NormalizeCase cases[] = {
        {"/", "/"},
        {"/Applications", "/Applications"},
        {"//Applications///Nimbo/", "/Applications/Nimbo"},
        {"/a/./b/.", "/a/b"},
        {"/a/b/../c", "/a/c"},
        {"/../../etc/passwd", "/etc/passwd"},
        {"/a/../..", "/"},
        {"/Volumes/CD1/..", "/Volumes"},
        {"/a/...", "/a/..."},
        {"", nullptr},
        {"relative/path", nullptr},
        {"./x", nullptr},
    };
    for (const NormalizeCase& c : cases) {
        // The sentinel proves that a refused path leaves the output unchanged.
        std::string out = "untouched";
        bool ok = macsim::NormalizeMacPath(c.in, out);
        if (c.out) {
            EXPECT_TRUE(ok) << c.in;
            EXPECT_EQ(out, c.out) << c.in;
        } else {
            EXPECT_FALSE(ok) << c.in;
            EXPECT_EQ(out, "untouched") << c.in;
        }
    }
    std::string out;
    // Building the string with length 4 keeps the embedded NUL; a C string would stop at "/a".
    EXPECT_FALSE(macsim::NormalizeMacPath(std::string("/a\0b", 4), out));
}

TEST(MacsimRoot, MapsUnderTheTestRoot)
{
    const std::string& root = wyntest::Root();
    ASSERT_FALSE(root.empty());
    EXPECT_EQ(macsim::Root(), root);

    std::string host;
    ASSERT_TRUE(macsim::HostPath("/Applications/Nimbo", host));
    EXPECT_EQ(host, root + "/Applications/Nimbo");
    ASSERT_TRUE(macsim::HostPath("/", host));
    EXPECT_EQ(host, root);
    // ".." can never climb out of the simulated volume.
    ASSERT_TRUE(macsim::HostPath("/../../..", host));
    EXPECT_EQ(host, root);

    std::string mac;
    ASSERT_TRUE(macsim::MacPathFromHost(root + "/Volumes/CD1/x", mac));
    EXPECT_EQ(mac, "/Volumes/CD1/x");
    ASSERT_TRUE(macsim::MacPathFromHost(root, mac));
    EXPECT_EQ(mac, "/");
    EXPECT_FALSE(macsim::MacPathFromHost("/etc/passwd", mac));
    EXPECT_FALSE(macsim::MacPathFromHost(root + "x/y", mac));  // a sibling sharing the prefix
}

TEST(MacsimRoot, DefaultsToTheHostRoot)
{
    // Unsetting MACSIM_ROOT changes mapping for every later test, so the root is restored right
    // after the two calls and before the checks.
    std::string saved = wyntest::Root();
    unsetenv("MACSIM_ROOT");
    std::string host, mac;
    EXPECT_TRUE(macsim::HostPath("/usr/lib", host));
    EXPECT_TRUE(macsim::MacPathFromHost("/usr/lib", mac));
    setenv("MACSIM_ROOT", saved.c_str(), 1);
    EXPECT_EQ(host, "/usr/lib");
    EXPECT_EQ(mac, "/usr/lib");
}

}  // namespace
