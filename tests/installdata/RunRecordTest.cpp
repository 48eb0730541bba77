// The record of a run: what it reads back is what the run recorded, whatever its fields
// hold, and a record is read whole or not at all, however a kill left it.
#include "KeptNames.h"
#include "RunRecord.h"
#include "TestRoot.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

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
