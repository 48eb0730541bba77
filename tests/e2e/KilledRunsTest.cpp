// Runs killed at moments of their own, then the next install: a run that copies no files but
// writes its keys into a registry file of the product's own, started afresh, killed at each
// of its changes, leaves that file as the earlier install had it or as the run finished it;
// a link copied from the disc, killed once it stands under its scratch name, is there whole
// after the next install and its scratch name is not. Neither leaves a record or anything
// of the installer's own names, and the run of keys alone nothing in the destination.
#include "KeptNames.h"
#include "ProductDisc.h"
#include "TestRoot.h"
#include "WizardScript.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using wyntest::HostPath;
using wyntest::ReadHostFile;
using namespace wyne2e;

namespace {

const std::string kRecords = "/Library/Preferences/Wyn installer";
const std::string kCase = "/Case";

// Lays a product's disc and keeps it in the test's root as /Discs/<name>, out of the way of
// the next one laid.
void KeepDisc(const ProductShape& shape, const std::string& name)
{
    std::string archive, error;
    ASSERT_TRUE(LayProductDisc(shape, archive, error)) << error;
    const fs::path kept = HostPath("/Discs/" + name);
    fs::create_directories(kept.parent_path());
    fs::remove_all(kept);
    fs::rename(HostPath(Places::kDisc), kept);
    fs::remove_all(HostPath("/Build"));
}

// Copies a host tree; the files below a folder named "Volumes" (the discs, which no run
// writes), or all of them when link is set, are hard links of the originals.
void CopyTree(const fs::path& from, const fs::path& to, bool link)
{
    fs::create_directories(to);
    for (const fs::directory_entry& item : fs::directory_iterator(from)) {
        const fs::path into = to / item.path().filename();
        if (item.is_symlink())
            fs::copy_symlink(item.path(), into);
        else if (item.is_directory())
            CopyTree(item.path(), into, link || item.path().filename() == "Volumes");
        else if (link)
            fs::create_hard_link(item.path(), into);
        else
            fs::copy_file(item.path(), into);
    }
}

// A simulated root made afresh as a copy of another (none: empty).
void CopyRoot(const std::string& from, const std::string& to)
{
    fs::remove_all(HostPath(to));
    if (from.empty())
        fs::create_directories(HostPath(to));
    else
        CopyTree(HostPath(from), HostPath(to), false);
}

// Puts a kept disc in the drive of a simulated root, in place of the one there.
void InsertDisc(const std::string& root, const std::string& name)
{
    const fs::path drive = HostPath(root + Places::kDisc);
    fs::remove_all(drive);
    CopyTree(HostPath("/Discs/" + name), drive, true);
    wyntest::WriteFile(root + "/.macsim-mounts",
                       std::string("/dev/disk0\t/\tfixed\n/dev/disk1\t") + Places::kDisc + "\tremovable\n");
}


// What a root holds that a run that ended whole, or was set right, leaves nowhere: items of
// the installer's own names (kept aside, scratch copies) and run records.
std::string LeftBehind(const std::string& root)
{
    std::string found;
    const fs::path top = HostPath(root);
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(top, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name == "Volumes") {
            it.disable_recursion_pending();
            continue;
        }
        if (kept::IsReservedName(name) || it->path().parent_path() == top / kRecords.substr(1))
            found += " " + fs::relative(it->path(), top).string();
    }
    return found;
}

// ---- A run of keys alone -----------------------------------------------------------------

// The product's keys go to a registry file of its own, started afresh by each install: the
// earlier file is kept aside until the run is finished.
const std::string kOwnRegistry = "/Library/Preferences/E2E Product.reg";

ProductShape KeysAlone(const std::string& payloadKey, bool ownFile)
{
    ProductShape shape;
    shape.onlyFiles = {{"Application", "Read Me.txt", "Never copied.\n"}};
    shape.payloadKey = payloadKey;
    shape.moreOptions = "option 23 no\noption 19 no\n";
    if (ownFile)
        shape.moreOptions += "option 6 yes\noption 7 \"E2E Product.reg\"\noption 15 yes\n";
    return shape;
}

const std::string kKeysAloneRun = UpToSetupType() + Finish();

constexpr int kKeysShards = 4;

class KeysAloneKilled : public ::testing::TestWithParam<int> {};

TEST_P(KeysAloneKilled, LeavesTheEarlierRegistryFileOrItsOwnWhole)
{
    KeepDisc(KeysAlone("payload x", true), "x");
    KeepDisc(KeysAlone("payload y", true), "y");
    // The next install is another product of keys alone, into the machine's registry.
    KeepDisc(KeysAlone("next", false), "next");
    if (HasFatalFailure())
        return;
    // X: x installed, y's disc in the drive; Y: X after y's whole run.
    CopyRoot("", "/X");
    InsertDisc("/X", "x");
    const Outcome first = RunIn("/X", kKeysAloneRun);
    ASSERT_EQ(first.run.status, 0) << first.run.errors;
    InsertDisc("/X", "y");
    CopyRoot("/X", "/Y");
    const Outcome whole = RunIn("/Y", kKeysAloneRun, 0, true);
    ASSERT_EQ(whole.run.status, 0) << whole.run.errors;
    const std::string x = ReadHostFile(HostPath("/X" + kOwnRegistry)), y = ReadHostFile(HostPath("/Y" + kOwnRegistry));
    ASSERT_NE(x.find("payload x"), std::string::npos) << x;
    ASSERT_NE(y.find("payload y"), std::string::npos) << y;
    ASSERT_EQ(LeftBehind("/Y"), "");
    std::printf("[ references ] a run of keys alone: %lu changes\n", whole.changes);

    for (unsigned long n = 1; n <= whole.changes; ++n) {
        if (int(n % kKeysShards) != GetParam())
            continue;
        SCOPED_TRACE("killed at change " + std::to_string(n));
        CopyRoot("/X", kCase);
        const Outcome killed = RunIn(kCase, kKeysAloneRun, n);
        EXPECT_NE(killed.run.status, 0) << killed.run.errors;
        InsertDisc(kCase, "next");
        const Outcome next = RunIn(kCase, kKeysAloneRun);
        EXPECT_EQ(next.run.status, 0) << next.run.errors;
        const std::string now = ReadHostFile(HostPath(kCase + kOwnRegistry));
        EXPECT_TRUE(now == x || now == y) << now;
        EXPECT_EQ(LeftBehind(kCase), "");
        // Nothing of such a run goes in the destination, not even the folder.
        EXPECT_EQ(wyntest::ListTree(HostPath(kCase + "/Applications")), "");
    }
}

INSTANTIATE_TEST_SUITE_P(EndToEnd, KeysAloneKilled, ::testing::Range(0, kKeysShards),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::to_string(info.param) + "of" + std::to_string(kKeysShards);
                         });

// ---- A link from the disc ----------------------------------------------------------------

const std::string kLinks = std::string(Places::kDestination) + "/FromDisc";

// The links in the installed folder that the disc's link is copied to.
std::vector<std::string> LinksIn(const std::string& root)
{
    std::vector<std::string> links;
    std::error_code ec;
    for (const fs::directory_entry& item : fs::directory_iterator(HostPath(root + kLinks), ec))
        if (item.is_symlink())
            links.push_back(item.path().filename().string());
    return links;
}

TEST(KilledRuns, ALinkKilledUnderItsScratchNameIsInstalledWholeByTheNextInstall)
{
    ProductShape shape;
    shape.onlyFiles = {{"Application", "Read Me.txt", "Read me first.\n"},
                       {"FromDisc", "FromDisc/From the disc.txt", "Copied from the disc.\n"}};
    KeepDisc(shape, "links");
    ASSERT_EQ(::symlink("From the disc.txt", HostPath("/Discs/links/FromDisc/Link").c_str()), 0);
    const std::string install = UpToSetupType() + On(kSetupType, {Click(kSetupType, kNext)}) + Finish();

    CopyRoot("", "/Clean");
    InsertDisc("/Clean", "links");
    CopyRoot("/Clean", kCase);
    const Outcome whole = RunIn(kCase, install, 0, true);
    ASSERT_EQ(whole.run.status, 0) << whole.run.errors;
    ASSERT_EQ(LinksIn(kCase), std::vector<std::string>{"Link"});

    // The first kill point after which a link stands there is the one just before it is
    // renamed into place: it stands under its scratch name.
    unsigned long low = 1, high = whole.changes;
    while (low < high) {
        const unsigned long n = (low + high) / 2;
        CopyRoot("/Clean", kCase);
        RunIn(kCase, install, n);
        if (LinksIn(kCase).empty())
            low = n + 1;
        else
            high = n;
    }
    CopyRoot("/Clean", kCase);
    const Outcome killed = RunIn(kCase, install, low);
    ASSERT_NE(killed.run.status, 0);
    const std::vector<std::string> scratch = LinksIn(kCase);
    ASSERT_EQ(scratch.size(), 1u);
    ASSERT_NE(scratch[0], "Link") << "killed at change " << low;
    std::printf("[ killed ] at change %lu of %lu, with the link at \"%s\"\n", low, whole.changes, scratch[0].c_str());

    const Outcome next = RunIn(kCase, install);
    ASSERT_EQ(next.run.status, 0) << next.run.errors;
    EXPECT_EQ(LinksIn(kCase), std::vector<std::string>{"Link"});
    EXPECT_EQ(fs::read_symlink(HostPath(kCase + kLinks + "/Link")), "From the disc.txt");
    EXPECT_EQ(LeftBehind(kCase), "");
}

}  // namespace
