// The record of a run: what it reads back is what the run recorded, whatever its fields
// hold, and a record is read whole or not at all, however a kill left it.
#include "KeptNames.h"
#include "RunRecord.h"
#include "TestRoot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::string kRecords = "/Library/Preferences/Wyn installer";

// A record laid by hand, a link a line, as a kill or a user leaves one.
std::string PlantRecord(const std::vector<std::string>& lines, const std::string& name = "run-1-AAAAAAAA.record")
{
    const std::string folder = wyntest::HostPath(kRecords + "/" + name);
    fs::create_directories(folder);
    char number[32];
    for (size_t i = 0; i < lines.size(); ++i) {
        std::snprintf(number, sizeof number, "%06zu", i + 1);
        EXPECT_EQ(::symlink(lines[i].c_str(), (folder + "/" + number).c_str()), 0);
    }
    return folder;
}

// Fields holding what separates or escapes them come back as they were.
TEST(RunRecord, ReadsBackWhatTheRunRecorded)
{
    RunRecord& record = RunRecord::Current();
    ASSERT_TRUE(record.Begin("/Applications/My Product"));
    ASSERT_TRUE(record.Add({"home", kept::kReplacedFiles, "/Applications/My Product/.wynkept-Ab12Cd"}));
    ASSERT_TRUE(record.Add({"store", kept::kReplacedFiles, "/Users/ann/Documents/100% new\tand\nmore/.wynkept-x"}));
    ASSERT_TRUE(record.Add({"registry", "-"}));
    ASSERT_TRUE(record.Add({"value", "2", "1", "Path", "", "a %20 b", "SOFTWARE\\My Product"}));
    ASSERT_TRUE(record.Add({"key", "2", "SOFTWARE\\My Product"}));
    ASSERT_TRUE(record.SetState(RunRecord::State::kUndoing));
    record.End(true);

    const std::vector<std::string> left = RunRecord::Left();
    ASSERT_EQ(left.size(), 1u);
    RunRecord::Read read;
    ASSERT_TRUE(RunRecord::Load(left[0], read));
    EXPECT_EQ(read.tag, kept::RunTag());
    EXPECT_EQ(read.destination, "/Applications/My Product");
    EXPECT_EQ(read.state, RunRecord::State::kUndoing);
    ASSERT_EQ(read.folders.size(), 1u);
    EXPECT_EQ(read.folders[0].home, "/Applications/My Product/.wynkept-Ab12Cd");
    EXPECT_EQ(read.folders[0].notes,
              (std::vector<std::string>{"store /Users/ann/Documents/100% new\tand\nmore/.wynkept-x",
                                        "tag " + kept::RunTag()}));
    ASSERT_EQ(read.keys.size(), 2u);
    EXPECT_EQ(read.keys[0].path, "SOFTWARE\\My Product");
    EXPECT_EQ(read.keys[0].name, "Path");
    EXPECT_TRUE(read.keys[0].existed);
    EXPECT_EQ(read.keys[0].before, "");
    EXPECT_EQ(read.keys[0].after, "a %20 b");
    EXPECT_EQ(read.keys[1].name, "");

    // Set right: the keys are not given back again over what later installs write.
    ASSERT_TRUE(RunRecord::MarkDone(left[0], "keys"));
    ASSERT_TRUE(RunRecord::Load(left[0], read));
    EXPECT_TRUE(read.keys.empty());
    EXPECT_TRUE(RunRecord::Remove(left[0]));
    EXPECT_TRUE(RunRecord::Left().empty());
    EXPECT_FALSE(fs::exists(wyntest::HostPath("/Library/Preferences/Wyn installer")));
}

// A record an earlier installer wrote is read as it meant it: an empty registry base, as a
// product with a file of its own but no name for it gave, is the machine's file, as "-" was;
// a log's path joined to a destination typed with a slash too many (the volume's root
// among them) names the log; a destination is taken as it was typed, whatever it holds.
TEST(RunRecord, ARecordAnEarlierInstallerWroteIsReadAsItMeantIt)
{
    const struct {
        const char* what;
        std::string line;
        std::string destination, base, log;
    } cases[] = {
        {"a registry base of no name", "registry %", "/", "", ""},
        {"the machine's registry", "registry -", "/", "", ""},
        {"a registry file of the product's", "registry Demo.reg", "/", "Demo.reg", ""},
        {"the log at the volume's root", "log-new //.uninstallinfos.log", "/", "", "/.uninstallinfos.log"},
        {"a doubled slash", "log-new /Applications//Demo/.uninstallinfos.log", "/Applications//Demo/", "",
         "/Applications/Demo/.uninstallinfos.log"},
        {"a relative destination", "state finished", "Applications/Demo", "", ""},
        {"a destination through ..", "state finished", "/Applications/Demo/..", "", ""},
        {"a control character", "state finished", "/Applications/De\x01mo", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(wyntest::HostPath(kRecords));
        RunRecord::Read read;
        std::string why;
        ASSERT_TRUE(RunRecord::Load(
            PlantRecord({"run AAAAAAAA", RunRecord::Line({"destination", c.destination}), c.line}), read, &why))
            << why;
        EXPECT_EQ(read.destination, c.destination);
        EXPECT_EQ(read.hasRegistry, c.line.rfind("registry", 0) == 0);
        EXPECT_EQ(read.registryBase, c.base);
        EXPECT_EQ(read.newLogs, c.log.empty() ? std::vector<std::string>() : std::vector<std::string>{c.log});
    }
    // The machine's file and one of the product's named "-" are told apart.
    EXPECT_NE(RunRecord::BaseField(""), RunRecord::BaseField("-"));
}

// A kill while a record goes leaves it renamed, never part of it under a record's name: the
// next reader passes it over and clears it.
TEST(RunRecord, AKillWhileARecordGoesLeavesNoPartOfIt)
{
    RunRecord& record = RunRecord::Current();
    ASSERT_TRUE(record.Begin("/Applications/My Product"));
    ASSERT_TRUE(record.SetState(RunRecord::State::kFinished));
    record.End(true);
    const std::string file = RunRecord::Left().at(0);
    const std::string gone = file.substr(0, file.rfind('/') + 1) + "gone-" + file.substr(file.rfind("/run-") + 5);
    ASSERT_EQ(::rename(file.c_str(), gone.c_str()), 0);
    ASSERT_EQ(::unlink((gone + "/000003").c_str()), 0);  // its last line went first
    EXPECT_TRUE(RunRecord::Left().empty());
    EXPECT_FALSE(fs::exists(gone));
}

// A value of any length is recorded: a line longer than a link holds goes as its parts and
// its end, and parts that a kill left without their end were never acted on.
TEST(RunRecord, ALongLineIsReadWholeAndACutOneNotAtAll)
{
    const std::string letters(5000, 'a'), spaces(1400, ' ');
    RunRecord& record = RunRecord::Current();
    ASSERT_TRUE(record.Begin("/Applications/My Product"));
    ASSERT_TRUE(record.Add({"registry", "-"}));
    ASSERT_TRUE(record.Add({"value", "2", "1", "Letters", letters, "new", "SOFTWARE\\P"}));
    ASSERT_TRUE(record.Add({"value", "2", "1", "Spaces", spaces, spaces + "x", "SOFTWARE\\P"}));
    record.End(true);
    const std::string file = RunRecord::Left().at(0);
    RunRecord::Read read;
    ASSERT_TRUE(RunRecord::Load(file, read));
    ASSERT_EQ(read.keys.size(), 2u);
    EXPECT_EQ(read.keys[0].before, letters);
    EXPECT_EQ(read.keys[1].before, spaces);
    EXPECT_EQ(read.keys[1].after, spaces + "x");

    // The last line's end cut off by a kill: its parts are dropped, the rest read.
    std::vector<std::string> lines;
    for (const auto& entry : fs::directory_iterator(file))
        lines.push_back(entry.path().string());
    std::sort(lines.begin(), lines.end());
    ASSERT_EQ(::unlink(lines.back().c_str()), 0);
    ASSERT_TRUE(RunRecord::Load(file, read));
    ASSERT_EQ(read.keys.size(), 1u);
    EXPECT_EQ(read.keys[0].before, letters);
    // A line added after them by the next install is read too.
    ASSERT_TRUE(RunRecord::MarkDone(file, "keys"));
    ASSERT_TRUE(RunRecord::Load(file, read));
    EXPECT_TRUE(read.keysDone);
    EXPECT_TRUE(RunRecord::Remove(file));
}

// A line as long as a link holds is one link; a longer one is parts and an end, and what is
// left after a part may itself be too long for an end: each length around those edges is
// written, added to by the next install, and read back whole.
TEST(RunRecord, ALineAtEachEdgeOfItsPartsIsReadWhole)
{
    constexpr size_t kLink = 4095;  // the longest text of one link
    const size_t part = RunRecord::kPartLength;
    for (const size_t length : {kLink, kLink + 1, part + kLink - 1, part + kLink, part + kLink + 1,
                                2 * part + kLink, 2 * part + kLink + 1}) {
        SCOPED_TRACE(length);
        // "value 2 1 N <before> x P": 16 bytes besides what the value held before.
        const std::vector<std::string> value = {"value", "2", "1", "N", std::string(length - 16, 'a'), "x", "P"};
        ASSERT_EQ(RunRecord::Line(value).size(), length);
        RunRecord& record = RunRecord::Current();
        ASSERT_TRUE(record.Begin("/Applications/My Product"));
        ASSERT_TRUE(record.Add({"registry", "-"}));
        ASSERT_TRUE(record.Add(value));
        ASSERT_TRUE(record.SetState(RunRecord::State::kFinished));
        record.End(true);
        const std::string file = RunRecord::Left().at(0);
        ASSERT_TRUE(RunRecord::Append(file, value));
        RunRecord::Read read;
        std::string why;
        ASSERT_TRUE(RunRecord::Load(file, read, &why)) << why;
        EXPECT_EQ(read.state, RunRecord::State::kFinished);
        ASSERT_EQ(read.keys.size(), 2u);
        for (const RunRecord::KeyChange& key : read.keys)
            EXPECT_TRUE(key.before == value[4] && key.after == "x" && key.path == "P");
        EXPECT_TRUE(RunRecord::Remove(file));
    }
}

// Only what the installer writes is read: any other text makes the whole record one that
// is never acted on, with a reason to give the user.
TEST(RunRecord, ARecordOfTextTheInstallerNeverWritesIsNotRead)
{
    const std::vector<std::string> start = {"run AAAAAAAA", "destination /Applications/Demo"};
    const struct {
        const char* what;
        std::vector<std::string> lines;
    } cases[] = {
        {"a NUL byte", {"run AAAAAAAA", "destination /Applications/Demo/file%00"}},
        {"an unknown code", {"run AAAAAAAA", "destination /Applications/Demo%zz"}},
        {"a code cut short", {"run AAAAAAAA", "destination /Applications/Demo%2"}},
        {"a lower-case code", {"run AAAAAAAA", "destination /Applications/My%20product%0a"}},
        {"a code for a letter", {"run AAAAAAAA", "destination /Applications/%44emo"}},
        // In a value's fields, which nothing but the codes limits.
        {"a code for a letter in a value", {"run AAAAAAAA", "destination /Applications/Demo", "registry -",
                                            "value 2 1 Name %41 new SOFTWARE\\Demo"}},
        {"a lower-case code in a value", {"run AAAAAAAA", "destination /Applications/Demo", "registry -",
                                          "value 2 1 Name a%0ab new SOFTWARE\\Demo"}},
        {"a NUL byte in a value", {"run AAAAAAAA", "destination /Applications/Demo", "registry -",
                                   "value 2 1 Name a%00b new SOFTWARE\\Demo"}},
        {"a raw tab", {"run AAAAAAAA", "destination /Applications/De\tmo"}},
        {"an empty field", {"run AAAAAAAA", "destination  /Applications/Demo"}},
        {"a parent folder in a log", {"run AAAAAAAA", "destination /Applications/Demo",
                                      "log-new /Applications/Demo/../Other/.uninstallinfos.log"}},
        {"a base that is not UTF-8", {"run AAAAAAAA", "destination /Applications/Demo", "registry Demo\xff.reg"}},
        {"a base in another folder", {"run AAAAAAAA", "destination /Applications/Demo", "registry ../../x"}},
        {"a key before its base", {"run AAAAAAAA", "destination /Applications/Demo", "key 2 SOFTWARE\\Demo"}},
        {"a root that is no number", {"run AAAAAAAA", "destination /Applications/Demo", "registry -", "key 2x S"}},
        {"a store of another kind", {"run AAAAAAAA", "destination /Applications/Demo", "home .other- /Applications/x"}},
        {"an unknown kind", {"run AAAAAAAA", "destination /Applications/Demo", "remove /Applications"}},
        {"a field too many", {"run AAAAAAAA", "destination /Applications/Demo", "state finished now"}},
        {"an unknown state", {"run AAAAAAAA", "destination /Applications/Demo", "state copying"}},
        {"a tag of another form", {"run AAAA/../", "destination /Applications/Demo"}},
        {"no run line first", {"destination /Applications/Demo", "run AAAAAAAA"}},
        {"a second run line", {"run AAAAAAAA", "destination /Applications/Demo", "run BBBBBBBB"}},
        {"an end without its parts", {"run AAAAAAAA", "destination /Applications/Demo", "=state finished"}},
        {"a part of another length", {"run AAAAAAAA", "destination /Applications/Demo", "+state", "=finished"}},
    };
    RunRecord::Read read;
    ASSERT_TRUE(RunRecord::Load(PlantRecord(start, "run-0-AAAAAAAA.record"), read));
    // The value line of the rows above, with a plain field where they hold a code.
    ASSERT_TRUE(RunRecord::Load(PlantRecord({"run AAAAAAAA", "destination /Applications/Demo", "registry -",
                                             "value 2 1 Name a%0Ab new SOFTWARE\\Demo"},
                                            "run-2-AAAAAAAA.record"),
                                read));
    ASSERT_EQ(read.keys.size(), 1u);
    EXPECT_EQ(read.keys[0].before, "a\nb");
    fs::remove_all(wyntest::HostPath(kRecords + "/run-2-AAAAAAAA.record"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(wyntest::HostPath(kRecords + "/run-1-AAAAAAAA.record"));
        std::string why;
        EXPECT_FALSE(RunRecord::Load(PlantRecord(c.lines), read, &why));
        EXPECT_FALSE(why.empty());
        EXPECT_TRUE(read.destination.empty() && read.keys.empty() && read.newLogs.empty());
    }

    // Lines that are not links named as lines, or a gap between them.
    fs::remove_all(wyntest::HostPath(kRecords + "/run-1-AAAAAAAA.record"));
    const std::string file = PlantRecord(start);
    std::string why;
    ASSERT_EQ(::symlink("state finished", (file + "/000004").c_str()), 0);
    EXPECT_FALSE(RunRecord::Load(file, read, &why));
    EXPECT_NE(why.find("line 3 is missing"), std::string::npos) << why;
    ASSERT_EQ(::unlink((file + "/000004").c_str()), 0);
    for (const char* name : {"3", "0000003", "000003~"}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(::symlink("state finished", (file + "/" + name).c_str()), 0);
        EXPECT_FALSE(RunRecord::Load(file, read));
        ASSERT_EQ(::unlink((file + "/" + name).c_str()), 0);
    }
    wyntest::WriteFile(kRecords + "/run-1-AAAAAAAA.record/000003", "state finished");
    EXPECT_FALSE(RunRecord::Load(file, read));
}

// What stands at a record's name and is no record's folder is never followed nor emptied:
// it is refused, for the reader to set aside, and a record's remains are cleared only of
// their lines.
TEST(RunRecord, NothingButARealFolderIsTakenForARecord)
{
    wyntest::WriteFile("/Users/Shared/keep/a.txt", "a");
    wyntest::WriteFile("/Users/Shared/keep/b.txt", "b");
    const std::string records = wyntest::HostPath(kRecords);
    fs::create_directories(records);
    const std::string keep = wyntest::HostPath("/Users/Shared/keep");
    ASSERT_EQ(::symlink("a.txt", (keep + "/000001").c_str()), 0);  // named as a record's line
    ASSERT_EQ(::symlink(keep.c_str(), (records + "/gone-00000000000000000001-AAAAAAAA.record").c_str()), 0);
    ASSERT_EQ(::symlink(keep.c_str(), (records + "/run-00000000000000000002-AAAAAAAA.record").c_str()), 0);
    ASSERT_EQ(::mkfifo((records + "/run-00000000000000000003-AAAAAAAA.record").c_str(), 0644), 0);
    wyntest::WriteFile(kRecords + "/gone-00000000000000000004-AAAAAAAA.record/000001", "run AAAAAAAA");
    PlantRecord({"run AAAAAAAA"}, "run-00000000000000000005-AAAAAAAA.record");

    std::vector<RunRecord::Refused> refused;
    const std::vector<std::string> left = RunRecord::Left(&refused);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_NE(left[0].find("-00000000000000000005-"), std::string::npos);
    ASSERT_EQ(refused.size(), 4u);
    EXPECT_EQ(wyntest::ReadFile("/Users/Shared/keep/a.txt"), "a");
    EXPECT_EQ(wyntest::ReadFile("/Users/Shared/keep/b.txt"), "b");
    EXPECT_TRUE(fs::is_symlink(keep + "/000001"));
    EXPECT_EQ(wyntest::ReadFile(kRecords + "/gone-00000000000000000004-AAAAAAAA.record/000001"), "run AAAAAAAA");

    // Set aside, none is read again, and nothing is written over the user's: an item of the
    // user's at the name a link would go to stays, and the link takes the next name.
    const std::string users = kRecords + "/unusable-run-00000000000000000002-AAAAAAAA.record";
    wyntest::WriteFile(users, "the user's");
    for (const RunRecord::Refused& each : refused) {
        const std::string aside = RunRecord::SetAside(each.file);
        EXPECT_NE(aside.find("/unusable-"), std::string::npos) << each.file;
    }
    EXPECT_EQ(wyntest::ReadFile(users), "the user's");
    EXPECT_TRUE(fs::is_symlink(wyntest::HostPath(users) + "-1"));
    refused.clear();
    EXPECT_EQ(RunRecord::Left(&refused).size(), 1u);
    EXPECT_TRUE(refused.empty());
    EXPECT_TRUE(fs::is_symlink(records + "/unusable-gone-00000000000000000001-AAAAAAAA.record"));
    EXPECT_EQ(wyntest::ReadFile("/Users/Shared/keep/a.txt"), "a");
}

// A record that cannot be made says why: the records' folder is something else.
TEST(RunRecord, ARecordThatCannotBeMadeSaysWhy)
{
    const std::string records = wyntest::HostPath(kRecords);
    fs::create_directories(fs::path(records).parent_path());
    const std::function<void()> plant[] = {
        [&] { wyntest::WriteFile(kRecords, "a file"); },
        [&] { ASSERT_EQ(::mkfifo(records.c_str(), 0644), 0); },
        [&] {
            fs::create_directories(records + " elsewhere");
            ASSERT_EQ(::symlink((records + " elsewhere").c_str(), records.c_str()), 0);
        },
    };
    for (const auto& lay : plant) {
        fs::remove_all(records);
        lay();
        errno = EAGAIN;
        EXPECT_FALSE(RunRecord::Current().Begin("/Applications/Demo"));
        EXPECT_EQ(errno, ENOTDIR);
    }
    fs::remove_all(records);
}

// A record leaves the records' names before its lines go: a removal cut short (an item in
// its folder that will not go) leaves nothing that reads as a record, never the part of one,
// which would say less than the run did.
TEST(RunRecord, ARemovalCutShortLeavesNoPartOfARecord)
{
    RunRecord& record = RunRecord::Current();
    ASSERT_TRUE(record.Begin("/Applications/My Product"));
    ASSERT_TRUE(record.Add({"home", kept::kReplacedFiles, "/Applications/My Product/.wynkept-Ab12Cd"}));
    ASSERT_TRUE(record.SetState(RunRecord::State::kFinished));
    record.End(true);
    const std::string file = RunRecord::Left().at(0);
    fs::create_directories(file + "/000001-stuck/inside");
    RunRecord::Remove(file);
    EXPECT_TRUE(RunRecord::Left().empty());
    EXPECT_EQ(wyntest::ItemsNamed("run-"), "");
}

}  // namespace
