// A small reinstall ended outright at every change it makes to the file system, then the
// next install, stopped as its copy begins: once that has ended, the earlier install stands
// whole or the new one does (its files byte for byte with the user's Finder information,
// its uninstall log, its key, all of the same one), nothing kept aside or half written is
// left anywhere, no run record stays, and the startup volume's room is what its files leave.
//
// The rows run the same kills over five stories: a plain reinstall; one whose uninstall log
// finds no room, so that it undoes itself after its keys; the next install itself killed at
// each of its changes after a few kills of the first two; an install into another folder,
// sharing the Documents folder, made between the kill and the next install; and the second
// again, with the disk still as full as the killed run left it when the next install comes.
// Each row is split in shards that CTest runs side by side.
#include "FileSidecar.h"
#include "Folders.h"
#include "KeptNames.h"
#include "ProductDisc.h"
#include "TestRoot.h"
#include "WizardScript.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using wyntest::HostPath;
using wyntest::ReadHostFile;
using namespace wyne2e;

namespace {

constexpr UInt64 kCapacity = 8 << 20;
const std::string kDestination = Places::kDestination;
const std::string kOther = "/Applications/Other";
// The folder of the records the installer keeps of its runs.
const std::string kRecords = "/Library/Preferences/Wyn installer";

// The simulated roots inside the test's own: the reference states, a reinstall killed at a
// moment, the case's copy.
const std::string kX = "/X", kY = "/Y", kO = "/O", kKilled = "/Killed", kCase = "/Case";

// The product's folder in the user's Documents, as the installer names it.
std::string DocsFolder() { return macsim::HomeFolder() + "/Documents/Wyn software/E2E Product 1.0/Docs"; }

// One product, two payloads: the same names, bytes of the same length that differ, in the
// destination and in the user's Documents.
std::vector<PayloadFile> PayloadOf(char mark)
{
    auto text = [mark](const std::string& what) { return what + " (payload " + mark + ")\n"; };
    std::string binary;
    for (int i = 0; i < 600; ++i)
        binary += char((i * 13 + mark) & 0xFF);
    return {
        {"Application", "Read Me.txt", text("Read me first")},
        {"Shared", "Shared/Both.txt", text("Both platforms share this")},
        {"Shared", "Shared/Deep/shape.dat", binary},
        {"Docs", "Docs/Doc notes.txt", text("In the user's Documents")},
        {"Docs", "Docs/Letters/letter.txt", text("A letter kept with the product")},
        {"Docs", "Docs/sheet.bin", binary + "\r\n"},
    };
}

// The install command holds the next install just before its first file while the test
// wants it held, and says so on the disc, so that the stop comes as its copy begins.
const char kHoldCommand[] =
    "sh -c 'if [ -e \"$1/hold\" ]; then touch \"$1/copy-begins\"; exec sleep 60; fi' sh \"<INSTALLSRC>\"";

ProductShape ShapeOf(char mark)
{
    ProductShape shape;
    shape.onlyFiles = PayloadOf(mark);
    shape.payloadKey = std::string("payload ") + mark;
    shape.shellCommand = kHoldCommand;
    return shape;
}

// ---- Roots -------------------------------------------------------------------------------

// A copy of a whole simulated root; the disc's files, which no run writes, are linked.
void CopyRoot(const std::string& from, const std::string& to)
{
    const fs::path source = HostPath(from), target = HostPath(to);
    fs::remove_all(target);
    fs::create_directories(target);
    for (auto it = fs::recursive_directory_iterator(source); it != fs::recursive_directory_iterator(); ++it) {
        const fs::path relative = fs::relative(it->path(), source), into = target / relative;
        if (it->is_symlink())
            fs::copy_symlink(it->path(), into);
        else if (it->is_directory())
            fs::create_directory(into, it->path());
        else if (*relative.begin() == "Volumes")
            fs::create_hard_link(it->path(), into);
        else
            fs::copy_file(it->path(), into);
    }
}

// Lays the product's disc in the test's root and moves it into a simulated root, as
// /Volumes/CD1 there.
void LayDiscIn(const std::string& root, char mark)
{
    std::string archive, error;
    ASSERT_TRUE(LayProductDisc(ShapeOf(mark), archive, error)) << error;
    const fs::path disc = HostPath(root + Places::kDisc);
    fs::remove_all(disc);
    fs::create_directories(disc.parent_path());
    fs::rename(HostPath(Places::kDisc), disc);
    for (const char* made : {"/Build", "/Volumes", "/.macsim-mounts"})
        fs::remove_all(HostPath(made));
}

// ---- Runs --------------------------------------------------------------------------------

std::string Into(const std::string& destination)
{
    return Click(kSetupType, "268 287") + "\nkey a cmd\n" + Type(destination);
}
std::string RoomStep(UInt64 room) { return "room \"/\" " + std::to_string(room); }

std::string InstallInto(const std::string& destination)
{
    return UpToSetupType() + On(kSetupType, {Into(destination), Click(kSetupType, kNext)}) + Finish();
}
// Given so much room as the setup type page is left; the failure's box is read and
// answered, waited for so many seconds.
std::string InstallWithRoom(UInt64 room, int seconds = 60)
{
    return UpToSetupType() + On(kSetupType, {RoomStep(room), Into(kDestination), Click(kSetupType, kNext)}) +
           "wait-window \"Wyn installer\" " + std::to_string(seconds) + "\n" + ReadAndAnswer();
}
// The next install, held as its copy begins; room given first when not 0, as a user who
// cleared the disk.
std::string NextInstall(UInt64 room)
{
    return UpToSetupType() +
           On(kSetupType, {room ? RoomStep(room) : "", Into(kDestination), Click(kSetupType, kNext)}) +
           "wait-dialog 99 30\n";
}

std::string Said(const ProgramRun& run)
{
    std::string errors = run.errors;
    while (!errors.empty() && errors.back() == '\n')
        errors.pop_back();
    return "status " + std::to_string(run.status) + (errors.empty() ? "" : ", saying \"" + errors + "\"");
}


// The next install over a root: held as its copy begins, and stopped there.
Outcome RunNext(const std::string& root, UInt64 room, unsigned long kill = 0, bool count = false)
{
    const std::string disc = root + Places::kDisc;
    wyntest::WriteFile(disc + "/hold", "");
    const std::string begins = HostPath(disc + "/copy-begins");
    fs::remove(begins);
    Outcome outcome = RunIn(root, NextInstall(room), kill, count, {[&] { return fs::exists(begins); }, {SIGTERM}});
    fs::remove(HostPath(disc + "/hold"));
    fs::remove(begins);
    return outcome;
}


// ---- What a root holds -------------------------------------------------------------------

// Each thing the checks compare, by a name a person can look for: the product's files
// ("Destination/Read Me.txt") with their companions ("... Finder info"), the uninstall log,
// the product's key. A missing one is absent.
using Snapshot = std::map<std::string, std::string>;

const std::string kFinderInfo = " Finder info";
const std::string kLog = "the uninstall log";
const std::string kKey = "the product's key";

// The product's section of the registry file.
std::string ProductKey(const std::string& registry)
{
    const size_t at = registry.find("E2E Product 1.0");
    if (at == std::string::npos)
        return "";
    const size_t start = registry.rfind('\n', at) == std::string::npos ? 0 : registry.rfind('\n', at) + 1;
    const size_t end = registry.find("\n[", at);
    return registry.substr(start, end == std::string::npos ? std::string::npos : end + 1 - start);
}

void AddFolder(Snapshot& snapshot, const std::string& host, const std::string& shown)
{
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(host, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (kept::IsReservedName(name) || name.rfind(".uninstallinfos.log", 0) == 0) {
            it.disable_recursion_pending();
            continue;
        }
        if (macsim::IsSidecarName(name) || !it->is_regular_file() || it->is_symlink())
            continue;
        const std::string item = shown + "/" + fs::relative(it->path(), host).string();
        snapshot[item] = ReadHostFile(it->path().string());
        const std::string companion = macsim::SidecarPath(it->path().string());
        snapshot[item + kFinderInfo] = fs::exists(companion) ? ReadHostFile(companion) : "";
    }
}

Snapshot SnapshotOf(const std::string& root, bool withDocuments = true)
{
    Snapshot snapshot;
    const std::string destination = HostPath(root + kDestination);
    AddFolder(snapshot, destination, "Destination");
    if (withDocuments)
        AddFolder(snapshot, HostPath(root + DocsFolder()), "Documents/Docs");
    if (fs::exists(destination + "/.uninstallinfos.log"))
        snapshot[kLog] = ReadHostFile(destination + "/.uninstallinfos.log");
    const std::string key = ProductKey(ReadHostFile(HostPath(root + Places::kRegistry)));
    if (!key.empty())
        snapshot[kKey] = key;
    return snapshot;
}

// A value shown short: text as it reads, a companion by its type and creator.
std::string Shown(const std::string& name, const std::string* value)
{
    if (!value)
        return "missing";
    const std::string& v = *value;
    if (name.size() > kFinderInfo.size() && name.compare(name.size() - kFinderInfo.size(), kFinderInfo.size(),
                                                         kFinderInfo) == 0) {
        if (v.empty())
            return "none";
        if (v.size() < 12)
            return "a companion of " + std::to_string(v.size()) + " bytes";
        return "'" + v.substr(4, 4) + "'/'" + v.substr(8, 4) + "'" +
               (v.size() > 32 ? " with a fork of " + std::to_string(v.size() - 32) + " bytes" : "");
    }
    std::string text;
    for (char c : v.substr(0, 48))
        text += c == '\n' ? std::string("\\n") : (c >= ' ' && c < 127) ? std::string(1, c) : std::string("?");
    return "\"" + text + (v.size() > 48 ? "...\"" : "\"") + " (" + std::to_string(v.size()) + " bytes)";
}

const std::string* Find(const Snapshot& s, const std::string& name)
{
    const auto it = s.find(name);
    return it == s.end() ? nullptr : &it->second;
}

// What differs from both references, and whether what matches one matches the same one.
void CompareWithReferences(const Snapshot& now, const Snapshot& x, const Snapshot& y, std::vector<std::string>& out,
                           const std::function<bool(const std::string&)>& skip = nullptr)
{
    std::set<std::string> names;
    for (const Snapshot* s : {&now, &x, &y})
        for (const auto& entry : *s)
            if (!skip || !skip(entry.first))
                names.insert(entry.first);
    std::vector<std::string> onlyX, onlyY;
    for (const std::string& name : names) {
        const std::string *n = Find(now, name), *a = Find(x, name), *b = Find(y, name);
        const bool asX = (n && a) ? *n == *a : n == a, asY = (n && b) ? *n == *b : n == b;
        if (!asX && !asY)
            out.push_back(name + " is " + Shown(name, n) + ", X has " + Shown(name, a) + ", Y " + Shown(name, b));
        else if (!asY)
            onlyX.push_back(name);
        else if (!asX)
            onlyY.push_back(name);
    }
    if (!onlyX.empty() && !onlyY.empty()) {
        // The fewer name what strayed from the rest.
        const bool fewerAsX = onlyX.size() < onlyY.size();
        std::string mixed = "a mix of the two: ";
        for (const std::string& name : fewerAsX ? onlyX : onlyY)
            mixed += name + " is " + Shown(name, Find(now, name)) + ", ";
        out.push_back(mixed + "as " + (fewerAsX ? "X" : "Y") + " has it, while " +
                      std::to_string((fewerAsX ? onlyY : onlyX).size()) + " more are as " + (fewerAsX ? "Y" : "X") +
                      " has them");
    }
}

// Every item of an install's own names left below a host folder.
std::string LeftOver(const std::string& host)
{
    std::string found;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(host, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (kept::IsReservedName(name) || name.rfind(".uninstallinfos.log.", 0) == 0) {
            found += (found.empty() ? "" : ", ") + fs::relative(it->path(), host).string();
            it.disable_recursion_pending();
        }
    }
    return found;
}

// The room the startup volume's table holds against what its files hold.
std::string RoomDiffers(const std::string& root)
{
    UInt64 capacity = 0;
    long long room = 0;
    bool found = false;
    std::istringstream lines(ReadHostFile(HostPath(root + "/.macsim-mounts")));
    for (std::string line; std::getline(lines, line);) {
        std::vector<std::string> fields;
        std::istringstream split(line);
        for (std::string field; std::getline(split, field, '\t');)
            fields.push_back(field);
        if (fields.size() >= 6 && fields[1] == "/") {
            room = std::strtoll(fields[3].c_str(), nullptr, 10);
            capacity = std::strtoull(fields[5].c_str(), nullptr, 10);
            found = fields[3] != "-";
        }
    }
    if (!found)
        return "the mount table holds no room figure for /";
    const fs::path top = HostPath(root);
    UInt64 held = 0;
    for (auto it = fs::recursive_directory_iterator(top); it != fs::recursive_directory_iterator(); ++it) {
        const fs::path relative = fs::relative(it->path(), top);
        const std::string first = relative.begin()->string();
        if (first == "Volumes" || first.rfind(".macsim", 0) == 0) {
            it.disable_recursion_pending();
            continue;
        }
        if (!it->is_regular_file() || it->is_symlink())
            continue;
        const UInt64 size = it->file_size();
        held += macsim::IsSidecarName(it->path().filename().string()) ? (size > 32 ? size - 32 : 0) : size;
    }
    if (room + (long long)held == (long long)capacity)
        return "";
    return "the room of / is " + std::to_string(room) + " in the mount table, but its files leave " +
           std::to_string((long long)capacity - (long long)held) + " of its capacity " + std::to_string(capacity);
}

// ---- The references ----------------------------------------------------------------------

enum Row { kPlain = 1, kLogFindsNoRoom, kNextKilled, kAnotherFolderBetween, kDiskStillFull };

const char* RowName(Row row)
{
    switch (row) {
    case kPlain: return "a plain reinstall";
    case kLogFindsNoRoom: return "a reinstall whose log finds no room";
    case kNextKilled: return "the next install killed";
    case kDiskStillFull: return "a failed reinstall on a disk still full when the next install comes";
    default: return "an install into another folder between";
    }
}

// The reinstall a row's cases kill: the disk left still full is the one the reinstall whose
// log finds no room fills.
Row KilledIn(Row row) { return row == kDiskStillFull ? kLogFindsNoRoom : row; }

// The rows, and the shards each is split in: enough that each shard, two or three runs a
// case and a few more for its references, ends well within CTest's time on a loaded
// machine. The runs whose log finds no room are the longest, and a walk to their room
// comes before the cases of the shards that need it.
struct RowPlan {
    Row row;
    const char* title;
    int shards;
};
constexpr RowPlan kRows[] = {{kPlain, "PlainReinstall", 28},
                             {kLogFindsNoRoom, "LogFindsNoRoom", 40},
                             {kNextKilled, "NextInstallKilled", 60},
                             {kAnotherFolderBetween, "AnotherFolderBetween", 40},
                             {kDiskStillFull, "DiskStillFull", 40}};

int ShardsOf(Row row)
{
    for (const RowPlan& plan : kRows)
        if (plan.row == row)
            return plan.shards;
    return 1;
}

// The moments of a killed reinstall that the next install is itself killed after, each placed
// by a share of the unkilled run's changes, so that no run is spent looking for it: a little
// before halfway through the plain reinstall it is copying; past four fifths, its files are
// all in place, what it kept aside has gone and its record is going; three quarters
// through the one whose log finds no room, its undo has taken the keys back and is putting
// the files back. Each moment spans a tenth of the run or more, so a run that makes a few
// changes more or less still falls in it; the killed run's record tells whether it did, so
// that a change in the installer's steps is seen rather than tested past.
struct Moment {
    const char* what;
    Row row;       // the reinstall killed: kPlain or kLogFindsNoRoom
    double share;  // of its changes made before the kill
};
constexpr Moment kMoments[] = {{"mid-copy", kPlain, 0.45}, {"near the end", kPlain, 0.86},
                               {"in the undo", kLogFindsNoRoom, 0.75}};
constexpr int kMomentCount = int(sizeof kMoments / sizeof kMoments[0]);

struct References {
    Snapshot x, y, o;
    unsigned long changes = 0;  // of the reinstall the row's cases kill, unkilled
    UInt64 logRoom = 0;         // the room a reinstall is given for its log to find none
    // The next install's row: the moment its shard kills the next install after, the change
    // the reinstall was killed before in kKilled, and the changes the next install makes there.
    const Moment* moment = nullptr;
    unsigned long n = 0, nextChanges = 0;
};

// X: x installed on a volume of a capacity, then the user's Finder information set on each
// of its files, and y's disc in the drive. Y: X after a whole reinstall.
void LayX()
{
    LayDiscIn(kX, 'x');
    wyntest::WriteFile(kX + "/.macsim-mounts", "/dev/disk0\t/\tfixed\t-\t1\t" + std::to_string(kCapacity) +
                                                 "\n/dev/disk1\t" + Places::kDisc + "\tremovable\n");
    const Outcome first = RunIn(kX, InstallInto(kDestination));
    ASSERT_EQ(first.run.status, 0) << first.run.errors;
    LayDiscIn(kX, 'y');
    int index = 0;
    for (const std::string& folder : {kDestination, DocsFolder()})
        for (auto it = fs::recursive_directory_iterator(HostPath(kX + folder)); it != fs::recursive_directory_iterator();
             ++it) {
            const std::string name = it->path().filename().string();
            if (!it->is_regular_file() || macsim::IsSidecarName(name) || name == ".uninstallinfos.log")
                continue;
            char creator[8];  // "U" and three digits: a root holds far fewer files
            std::snprintf(creator, sizeof creator, "U%03d", ++index % 1000);
            UInt8 info[16] = {'T', 'E', 'X', 'T'};
            std::copy(creator, creator + 4, info + 4);
            ASSERT_EQ(macsim::WriteSidecarInfo(it->path().string(), info, nullptr), 0) << it->path();
        }
    ASSERT_GE(index, 6);
}

// The room at the setup type page for which the reinstall's files and keys fit, and its
// uninstall log does not. Each failure's box says how much more its step needs, the keys'
// and the log's exactly: walked up by those figures, the runs fail at the copy, then at the
// keys, then at the log (whose writing finds the registry file's room given back, so it
// must be larger than that), and then go through. The last room that failed is the log's;
// its run's changes are counted, and the run that went through is Y, the whole reinstall.
void WalkToTheLogsRoom(References& refs)
{
    UInt64 room = 0;
    for (const PayloadFile& f : PayloadOf('y'))
        room += f.bytes.size();
    std::string walked;
    for (int probe = 0; probe < 40; ++probe) {
        CopyRoot(kX, kCase);
        const Outcome run = RunIn(kCase, InstallWithRoom(room, 15), 0, true);
        walked += " " + std::to_string(room) + ": " + Said(run.run) + ";";
        // The room that fails nothing brings the run to its last page, where the script,
        // still waiting for a failure's box, gives up: the install is whole there.
        const bool whole = run.run.status == 0 ||
                           (run.run.status == 3 && run.run.errors.find("(dialog " + std::to_string(kComplete) + ")") !=
                                                       std::string::npos);
        if (whole) {
            refs.y = SnapshotOf(kCase);
            break;
        }
        const std::vector<std::string> texts = TextsRead(run.run);
        const size_t needs = texts.empty() ? std::string::npos : texts[0].find("needs ");
        const double more = needs == std::string::npos ? 0 : std::strtod(texts[0].c_str() + needs + 6, nullptr);
        if (run.run.status != 2 || more < 1 || texts[0].find(" bytes", needs) == std::string::npos)
            break;
        refs.logRoom = room;
        refs.changes = run.changes;
        room += UInt64(more);
    }
    if (refs.logRoom == 0 || refs.y.empty())
        ADD_FAILURE() << "no room fails the reinstall's uninstall log alone: the log ("
                      << (Find(refs.y, kLog) ? Find(refs.y, kLog)->size() : 0)
                      << " bytes) must be larger than the registry file; the rooms tried:" << walked;
    std::printf("[ references ] a reinstall given %llu bytes of room: %lu changes; the rooms tried:%s\n",
                (unsigned long long)refs.logRoom, refs.changes, walked.c_str());
}

// The lines of the run records left in a root, each as its kind and fields read.
std::vector<std::string> RecordLines(const std::string& root)
{
    std::vector<std::string> lines;
    std::error_code ec;
    for (const auto& record : fs::directory_iterator(HostPath(root + kRecords), ec))
        for (const auto& line : fs::directory_iterator(record.path(), ec))
            if (line.is_symlink())
                lines.push_back(fs::read_symlink(line.path(), ec).string());
    return lines;
}

// What the root killed at a moment holds that the moment does not; empty when it is in it.
std::string NotInTheMoment(const Moment& moment, const References& refs, const std::string& root)
{
    const std::vector<std::string> lines = RecordLines(root);
    const auto has = [&](const std::string& line) { return std::count(lines.begin(), lines.end(), line) > 0; };
    const Snapshot now = SnapshotOf(root);
    size_t same = 0, all = 0;
    for (const auto& [name, bytes] : refs.y)
        if (name.rfind("Destination/", 0) == 0 || name.rfind("Documents/", 0) == 0) {
            ++all;
            same += Find(now, name) && *Find(now, name) == bytes;
        }
    const bool keyOfY = Find(now, kKey) && Find(refs.y, kKey) && *Find(now, kKey) == *Find(refs.y, kKey);
    const std::string figures = std::to_string(same) + " of Y's " + std::to_string(all) + " files, " +
                                (keyOfY ? "Y's key" : "not Y's key") + ", " + std::to_string(lines.size()) +
                                " record lines" + (has("state finished") ? " finished" : "") +
                                (has("state undoing") ? " undoing" : "");
    const bool keptAside = LeftOver(HostPath(root)).find(kept::kReplacedFiles) != std::string::npos;
    bool in = false;
    if (moment.row == kLogFindsNoRoom)
        in = has("state undoing") && !keyOfY;
    else if (moment.share < 0.5)
        in = !lines.empty() && !has("state finished") && same > 0 && same < all;
    else
        in = !lines.empty() && same == all && keyOfY && !keptAside;
    return in ? "" : figures;
}

References Referenced(Row row, int shard)
{
    References refs;
    LayX();
    if (::testing::Test::HasFatalFailure())
        return refs;
    refs.x = SnapshotOf(kX);
    if (row == kNextKilled)
        refs.moment = &kMoments[shard % kMomentCount];
    const Row killed = refs.moment ? refs.moment->row : KilledIn(row);
    if (killed == kLogFindsNoRoom) {
        WalkToTheLogsRoom(refs);
    } else {
        CopyRoot(kX, kY);
        const Outcome whole = RunIn(kY, InstallInto(kDestination), 0, true);
        EXPECT_EQ(whole.run.status, 0) << whole.run.errors;
        refs.changes = whole.changes;
        refs.y = SnapshotOf(kY);
        std::printf("[ references ] a whole reinstall: %lu changes\n", whole.changes);
    }
    if (row == kAnotherFolderBetween) {
        CopyRoot(kX, kO);
        const Outcome other = RunIn(kO, InstallInto(kOther));
        EXPECT_EQ(other.run.status, 0) << other.run.errors;
        refs.o = SnapshotOf(kO);
    }
    if (refs.moment && refs.changes) {
        const Moment& m = *refs.moment;
        refs.n = std::max(1UL, (unsigned long)(refs.changes * m.share));
        CopyRoot(kX, kKilled);
        RunIn(kKilled, killed == kPlain ? InstallInto(kDestination) : InstallWithRoom(refs.logRoom), refs.n);
        const std::string notIn = NotInTheMoment(m, refs, kKilled);
        if (!notIn.empty())
            ADD_FAILURE() << RowName(killed) << " killed at N=" << refs.n << " of its " << refs.changes
                          << " changes is no longer " << m.what << " (it left " << notIn
                          << "): its place in the count wants moving";
        CopyRoot(kKilled, kCase);
        refs.nextChanges = RunNext(kCase, killed == kPlain ? 0 : kCapacity / 2, 0, true).changes;
        std::printf("[ references ] killed %s (%s) at N=%lu: the next install makes %lu changes\n", m.what,
                    RowName(killed), refs.n, refs.nextChanges);
    }
    std::fflush(stdout);
    return refs;
}

// ---- The cases ---------------------------------------------------------------------------

struct Shard {
    Row row;
    int shard;
};

void PrintTo(const Shard& s, std::ostream* out) { *out << "row " << int(s.row) << " shard " << s.shard; }

class EveryMoment : public ::testing::TestWithParam<Shard> {};

// What differs in the case's root once its runs are over; empty when it is whole.
std::vector<std::string> Differences(const References& refs, bool anotherFolder)
{
    std::vector<std::string> out;
    const Snapshot now = SnapshotOf(kCase);
    if (!anotherFolder) {
        CompareWithReferences(now, refs.x, refs.y, out);
    } else {
        // The Documents folder and the key are the later install's; the destination is X or Y.
        CompareWithReferences(now, refs.x, refs.y, out, [](const std::string& name) {
            return name.rfind("Documents/", 0) == 0 || name == kKey;
        });
        std::set<std::string> names;
        for (const Snapshot* s : {&now, &refs.o})
            for (const auto& entry : *s)
                if (entry.first.rfind("Documents/", 0) == 0 || entry.first == kKey)
                    names.insert(entry.first);
        for (const std::string& name : names) {
            const std::string *n = Find(now, name), *o = Find(refs.o, name);
            if (!(n && o ? *n == *o : n == o))
                out.push_back(name + " is " + Shown(name, n) + ", not the other folder's install's " + Shown(name, o));
        }
    }
    const std::string left = LeftOver(HostPath(kCase));
    if (!left.empty())
        out.push_back("left over: " + left);
    std::string records;
    std::error_code ec;
    for (const auto& item : fs::directory_iterator(HostPath(kCase + kRecords), ec)) {
        const std::string name = item.path().filename().string();
        if (name.rfind("run-", 0) == 0 || name.rfind("gone-", 0) == 0)
            records += (records.empty() ? "" : ", ") + name;
    }
    if (!records.empty())
        out.push_back("run records left: " + records);
    const std::string room = RoomDiffers(kCase);
    if (!room.empty())
        out.push_back(room);
    return out;
}

std::string Joined(const std::vector<std::string>& lines)
{
    std::string out;
    for (const std::string& line : lines)
        out += "\n    " + line;
    return out;
}

TEST_P(EveryMoment, TheEarlierInstallOrTheNewStandsWhole)
{
    const Shard& s = GetParam();
    const auto started = std::chrono::steady_clock::now();
    const References refs = Referenced(s.row, s.shard);
    if (HasFailure())
        return;
    const double referenced = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    const std::string plain = InstallInto(kDestination);

    // The next install's row gives each moment its share of the shards; the others deal
    // their kill points round the shards.
    struct Case {
        unsigned long n, m = 0;  // m: the next install killed before its Mth change
    };
    std::vector<Case> cases;
    if (refs.moment) {
        const int shards = ShardsOf(s.row) / kMomentCount, shard = s.shard / kMomentCount;
        for (unsigned long m = 1; m <= refs.nextChanges + 1; ++m)
            if (int(m % shards) == shard)
                cases.push_back({refs.n, m});
    } else {
        for (unsigned long n = 1; n <= refs.changes + 1; ++n)
            if (int(n % ShardsOf(s.row)) == s.shard)
                cases.push_back({n});
    }

    const Row killed = refs.moment ? refs.moment->row : KilledIn(s.row);
    const bool failing = killed == kLogFindsNoRoom;
    // After a reinstall that failed for room the user clears the disk, except in the row
    // where the next install finds it as full as the killed run left it: its recovery must
    // then make do with the room that what the killed run left holds.
    const UInt64 room = failing && s.row != kDiskStillFull ? kCapacity / 2 : 0;
    std::vector<std::pair<std::string, std::string>> failed;  // case, what differed
    for (const Case& c : cases) {
        std::string name = std::string("row ") + std::to_string(int(s.row)) + " (" + RowName(s.row) + "), N=" +
                           std::to_string(c.n);
        if (refs.moment)
            name += " (" + std::string(refs.moment->what) + "), M=" + std::to_string(c.m);
        std::vector<std::string> runs;
        if (refs.moment) {
            // The reinstall was killed at its moment once; each case starts from there.
            CopyRoot(kKilled, kCase);
            RunNext(kCase, room, c.m);
        } else {
            CopyRoot(kX, kCase);
            const Outcome first = RunIn(kCase, failing ? InstallWithRoom(refs.logRoom) : plain, c.n);
            if (!first.run.finished)
                runs.push_back("the killed run did not end: " + Said(first.run));
        }
        if (s.row == kAnotherFolderBetween) {
            const Outcome other = RunIn(kCase, InstallInto(kOther));
            if (other.run.status != 0)
                runs.push_back("the install into " + kOther + " ended with " + Said(other.run));
        }
        const Outcome next = RunNext(kCase, room);
        if (next.run.status != 1)
            runs.push_back("the next install, stopped as its copy began, ended with " + Said(next.run));
        std::vector<std::string> differ = Differences(refs, s.row == kAnotherFolderBetween);
        differ.insert(differ.begin(), runs.begin(), runs.end());
        if (!differ.empty()) {
            ADD_FAILURE() << name << ":" << Joined(differ);
            failed.emplace_back(name, differ[0]);
        }
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("[ summary ] row %d shard %d: %zu cases, %zu failed, %.0f s (%.0f s of references)\n", int(s.row),
                s.shard, cases.size(), failed.size(), seconds, referenced);
}

std::vector<Shard> AllShards()
{
    std::vector<Shard> shards;
    for (const RowPlan& plan : kRows)
        for (int k = 0; k < plan.shards; ++k)
            shards.push_back({plan.row, k});
    return shards;
}

INSTANTIATE_TEST_SUITE_P(EndToEnd, EveryMoment, ::testing::ValuesIn(AllShards()),
                         [](const ::testing::TestParamInfo<Shard>& info) {
                             const int shards = ShardsOf(info.param.row);
                             for (const RowPlan& plan : kRows)
                                 if (plan.row == info.param.row)
                                     return std::string(plan.title) + "_" + std::to_string(info.param.shard) + "of" +
                                            std::to_string(shards);
                             return std::string();
                         });

}  // namespace
