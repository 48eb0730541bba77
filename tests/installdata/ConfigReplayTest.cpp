// Damaged configuration files: each is read to its end without a crash, a sanitizer
// report or a write past a field.
#include "ConfigReader.h"
#include "ConfigTestSupport.h"
#include "PeakMemory.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

using configtest::Fixture;
using configtest::Load;
using configtest::Replace;

namespace {

void ExpectReadable(const std::string& bytes, const std::string& what)
{
    LoadFileParams p;
    p.windowsGroupSwitch = 0;
    EXPECT_EQ(Load(bytes, p), 1) << what;
    for (const Groupe* group : p.groups)
        for (const Dossier* folder : group->folders)
            EXPECT_GE(p.ObjectToIndex(folder), 0) << what;
    for (const InstallType* setupType : p.setupTypes)
        for (const Groupe* group : setupType->groups)
            EXPECT_GE(p.ObjectToIndexGroupe(group), 0) << what;
}

}  // namespace

TEST(ConfigReplay, TruncatedFilesReadWhatTheyHold)
{
    std::string full = Fixture("full-2.01.ini");
    // Cut anywhere before the option count, a file lacks a section it needs.
    for (size_t length = 0; length < full.find("Options x 37"); length += 7) {
        LoadFileParams p;
        LoadFileReport report;
        ASSERT_EQ(Load(full.substr(0, length), p, &report), 1) << length;
        EXPECT_FALSE(report.complete) << length;
    }
}

TEST(ConfigReplay, OverlongWordsAndLinesStayInTheirFields)
{
    std::string full = Fixture("full-2.01.ini");
    const std::string word(3998, 'w');
    const std::string quoted = "\"" + std::string(3000, 'q') + " " + std::string(990, 'r') + "\"";
    for (const char* target : {"\"Wyn Demo\"", "\"Main Files\"", "ReadMe", "CoreBase",
                               "\"http://example.com/a.zwyn\"", "\"<USERNAME>\"",
                               "\"My Registry.reg\"", "DemoKey", "Typical"}) {
        ExpectReadable(Replace(full, target, word), target);
        ExpectReadable(Replace(full, target, quoted), target);
        ExpectReadable(Replace(full, target, word + word), target);  // a line past the buffer
    }
    LoadFileParams p;
    ASSERT_EQ(Load(Replace(full, "\"Main Files\"", word), p), 1);
    EXPECT_EQ(p.folders[0]->displayName.Length(), 259u);
    ASSERT_EQ(Load(Replace(full, "O35 \"open", "O35 \"" + std::string(2500, 'o')), p), 1);
    EXPECT_EQ(p.shellCommand.Length(), 1999u);
}

TEST(ConfigReplay, HugeCountsAndBadIndices)
{
    std::string full = Fixture("full-2.01.ini");
    const struct {
        const char* from;
        const char* to;
    } damage[] = {
        {"Folders 3", "Folders 2147483647"}, {"Folders 3", "Folders -5"},
        {"Groups 3", "Groups 99999999999999999999"}, {"Setups 2", "Setups 1000000"},
        {"Typical x 2 { 0 1", "Typical x 1000000 { 0 1"}, {"Core x 15 2", "Core x 15 -1"},
        {"123456 2 1", "123456 2000000000 1"}, {"0 1\nReadMe", "0 2000000000\nReadMe"},
        {"Options x 37", "Options x 2147483647"}, {"Discs 2", "Discs 3000000"},
        {"[ENDREGBASE]", "[ENDREG"}, {"Version 2.01", "Version nan"},
        {"Version 2.01", "Version 1e40"}, {"Version 2.01", "Version -inf"},
    };
    for (const auto& d : damage)
        ExpectReadable(Replace(full, d.from, d.to), d.to);
}

// A count far past what follows: each short line after it would become a record of its
// own (several kilobytes each), so the file is refused before any is made.
TEST(ConfigReplay, CountPastTheLinesLeftMakesNoRecords)
{
    const std::string full = Fixture("full-2.01.ini");
    std::string shortLines;
    for (int i = 0; i < 20000; ++i)
        shortLines += "x\n";
    const struct {
        const char* from;
        const char* to;
    } damage[] = {
        {"Folders 3", "Folders 2000000000"},
        {"Groups 3", "Groups 2000000000"},
        {"Setups 2", "Setups 2000000000"},
        {"Discs 2", "Discs 2000000000"},
    };
    for (const auto& d : damage) {
        const std::string text = Replace(full, d.from, d.to);
        const size_t cut = text.find(d.to) + std::string(d.to).size() + 1;
        LoadFileParams p;
        LoadFileReport report;
        ASSERT_EQ(Load(text.substr(0, cut) + shortLines, p, &report), 1) << d.to;
        EXPECT_FALSE(report.complete) << d.to;
        const size_t records = size_t(p.folders.GetSize() + p.groups.GetSize() + p.setupTypes.GetSize() +
                                      p.discs.GetSize());
        EXPECT_LT(records, 20u) << d.to;  // not one for each short line
    }
}

// A count no larger than the lines after it, each line one short word: every line would
// become a record of several kilobytes. Whatever the counts, a read holds at most a fixed
// amount beyond a few times the file, and such a file is damaged; a long list a product
// could have still reads whole.
TEST(ConfigReplay, CountsOfShortLinesStayWithinAFixedBound)
{
    const std::string full = Fixture("full-2.01.ini");
    // The file up to the line that starts with label, that line giving count.
    auto upTo = [&](const std::string& label, int count) {
        return full.substr(0, full.find("\n" + label + " ") + 1) + label + " " + std::to_string(count) + "\n";
    };
    auto repeat = [](const std::string& line, int times) {
        std::string lines;
        lines.reserve(line.size() * size_t(times));
        for (int i = 0; i < times; ++i)
            lines += line;
        return lines;
    };
    const struct {
        const char* what;
        std::string text;
    } shapes[] = {
        {"500,000 groups", upTo("Groups", 500000) + repeat("a\n", 500000)},
        {"2 million groups", upTo("Groups", 2000000) + repeat("a\n", 2000000)},
        {"250,000 folders", upTo("Folders", 250000) + repeat("a\na\n", 250000)},
    };
    for (const auto& shape : shapes) {
        wyntest::WriteFile(configtest::kConfigPath, shape.text);
        LoadFileParams p;
        p.path = configtest::kConfigPath;
        LoadFileReport report;
        const size_t before = wyntest::ResetPeakResident();
        ASSERT_EQ(LoadFile(&p, &report), 1) << shape.what;
        const size_t held = wyntest::PeakResident() - before;
        EXPECT_FALSE(report.complete) << shape.what;
        EXPECT_LT(held, (size_t(64) << 20) + 4 * shape.text.size()) << shape.what;
    }

    std::string groups;
    for (int i = 0; i < 2000; ++i)
        groups += "Group G" + std::to_string(i) + " x 15 1 Base 1 1 { 0\n";
    LoadFileParams p;
    LoadFileReport report;
    ASSERT_EQ(Load(Replace(full, "Groups 3\n", "Groups 2003\n" + groups), p, &report), 1);
    EXPECT_TRUE(report.complete);
    EXPECT_EQ(p.groups.GetSize(), 2003);
}

TEST(ConfigReplay, BinaryJunk)
{
    std::mt19937 random(1234);
    std::string full = Fixture("full-2.01.ini");
    for (int round = 0; round < 40; ++round) {
        std::string junk(size_t(random() % 3000), '\0');
        for (char& byte : junk)
            byte = char(random());
        ExpectReadable(junk, "junk " + std::to_string(round));

        std::string flipped = full;
        for (int i = 0; i < 30; ++i)
            flipped[random() % flipped.size()] = char(random());
        ExpectReadable(flipped, "flipped " + std::to_string(round));
    }
}
