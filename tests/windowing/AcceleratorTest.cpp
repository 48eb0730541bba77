/*
 * Tests the accelerator table: exact-modifier lookup of commands, shortcut texts and Mac key
 * values, and loading from resources. Tables are built either with Add or from files laid beside
 * the fixture's resource set. They are then queried by index, by key and modifiers, or by command
 * ID. A user file replaces the resource defaults only when it can be read in full.
 */
#include "MenuTestSupport.h"

#include "AcceleratorResourceFile.h"
#include "WYNStream.h"

namespace {

using namespace menutest;

// The same user file is named two ways: the table takes the backslash path, and the test reads and
// writes the slash path directly, so the saved bytes can be inspected and cut.
constexpr const char16_t* kUserFile = u"\\Applications\\Keys.acc";
constexpr const char* kUserFileMac = "/Applications/Keys.acc";

// Collects command IDs in table order, so a whole table, including its order, can be compared in
// one expectation.
std::vector<int> Commands(const WYNAcceleratorMapping& table)
{
    std::vector<int> commands;
    for (int i = 0; i < table.CountAccelerators(); ++i)
        commands.push_back(table.AcceleratorAt(i).CommandID());
    return commands;
}

TEST_F(MenuTest, CommandsMatchOnlyTheirExactModifiers)
{
    MakeApp();
    // Empty paths give an empty table, so indices 0 to 4 below are exactly the five entries added.
    WYNAcceleratorMapping table("", WYNString());
    table.Add(WYNAccelerator('S', WYNAccelerator::kControl, 1, true, 0));
    table.Add(WYNAccelerator('S', WYNAccelerator::kControl, 2, true, 0));  // shadowed by the first
    table.Add(WYNAccelerator('S', WYNAccelerator::kControl | WYNAccelerator::kShift, 3, true, 0));
    table.Add(WYNAccelerator(0x70, 0, 4, true, 0));
    table.Add(WYNAccelerator('Q', 0xFF, 5, true, 0));
    const struct {
        int key;
        bool shift, control, alt;
        int command;
    } cases[] = {
        {'S', false, true, false, 1},  {'S', true, true, false, 3},   {'S', false, false, false, -1},
        {'S', false, true, true, -1},  {0x70, false, false, false, 4}, {0x70, true, false, false, -1},
        {'Q', true, true, true, 5},    {'Q', false, true, true, -1},  {'T', false, true, false, -1},
    };
    // Each case must match all three held flags exactly: control+alt+S gives -1 even though
    // control+S is bound.
    for (const auto& c : cases)
        EXPECT_EQ(table.FindCommand(c.key, c.shift, c.control, c.alt), c.command)
            << char(c.key) << c.shift << c.control << c.alt;
    // The 'Q' entry was added with 0xFF but reads back 0x1C; the text cases below show 0x4, 0x8
    // and 0x10 are Shift, Ctrl and Alt, so all other bits are dropped.
    EXPECT_EQ(table.AcceleratorAt(4).Modifiers(), 0x1C);
    // This overload looks up by key and modifiers only; the probe's command 0 is ignored, and it
    // finds command 3.
    EXPECT_EQ(table.FindCommand(WYNAccelerator('S', WYNAccelerator::kControl | WYNAccelerator::kShift, 0, 0, 0)), 3);
    // FindAccelerator maps a command to its index: command 2 sits at index 1 even though lookups
    // never reach it.
    EXPECT_EQ(table.FindAccelerator(2), 1);
    EXPECT_EQ(table.FindAccelerator(9), -1);
}

TEST_F(MenuTest, ShortcutTextsNameTheKeysOfTheLanguage)
{
    MakeFixtureApp();
    const struct {
        int key, modifiers;
        const char* text;
        int macKey, glyph, macModifiers;
    } cases[] = {
        {'S', 0x1C, "Ctrl+Shift+Alt+S", 'S', 0, 3},
        {0x3B, 0x8, "Ctrl+;", 0x3B, 0, 0},
        {0x70, 0, "F1", 0x7A, 0x6F, 8},
        {0x7B, 0x4, "Shift+F12", 0x6F, 0x7A, 9},
        {0x0D, 0x10, "Alt+Return", 0x24, 0x0B, 10},
        {0x21, 0, "Page Up", 0x74, 0x62, 8},
        {0x2F, 0, "Help", 0x72, 0x67, 8},
        {0x60, 0, "Num 0", 0x52, 0x30, 8},
        {0x68, 0, "Num 8", 0x5B, 0x38, 8},
        {0x6A, 0, "Num *", 0x2A, 0, 8},
        {0x6C, 0, "Separator", 0x6C, 0, 8},
        {0x91, 0, "Scroll Lock", 0, 0, 8},
        {0xBD, 0, "\xC2\xBD", -0x43, 0, 8},  // the low byte as a character
        {0, 0x8, "", 0, 0, 0},
    };
    for (const auto& c : cases) {
        WYNAccelerator accelerator(c.key, c.modifiers, 1, true, 0);
        EXPECT_EQ(accelerator.String().ToString(), c.text) << c.key;
        // MacKey is compared as a signed byte, so for key 0xBD the expected value -0x43 is the
        // same byte as int8_t(0xBD).
        EXPECT_EQ(accelerator.MacKey(), int8_t(c.macKey)) << c.key;
        EXPECT_EQ(accelerator.MacKeyGlyph(), c.glyph) << c.key;
        EXPECT_EQ(accelerator.MacModifers(), c.macModifiers) << c.key;
    }
    // Both directions are checked, because keys such as 0x91 have a shortcut text yet must not
    // count as modifiers.
    for (int key : {0x10, 0x11, 0x12, 0x14, 0x5B, 0xBA})
        EXPECT_TRUE(WYNAccelerator::IsKeyModifier(key)) << key;
    for (int key : {int('A'), int('Z'), int('0'), 0x20, 0x2F, 0x0D, 0x1B, 0x08, 0x09, 0x60, 0x7B, 0x90, 0x91})
        EXPECT_FALSE(WYNAccelerator::IsKeyModifier(key)) << key;
}

TEST_F(MenuTest, UserFileReplacesTheDefaultsOnlyWhenWhole)
{
    MakeFixtureApp();
    const std::string resources = std::string(kBase) + ".era";
    // With no saved user file yet, the three defaults come from the .era resource file.
    WYNAcceleratorMapping defaults(resources.c_str(), WYNString(kUserFile));
    EXPECT_EQ(Commands(defaults), (std::vector<int>{100, 102, 103}));
    EXPECT_TRUE(defaults.AcceleratorAt(0).Editable());
    EXPECT_EQ(defaults.AcceleratorAt(0).MenuID(), 1);

    // The edited copy, not the defaults, is saved, so rereading shows whether Save wrote the
    // edited list.
    WYNAcceleratorMapping edited = defaults;
    edited.RemoveAt(1);
    edited.Add(WYNAccelerator(0x71, 0x4, 300, false, 7));
    ASSERT_TRUE(edited.Save());
    std::string bytes = wyntest::ReadFile(kUserFileMac);
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(bytes[0], '\x01');

    // A fresh table over the same paths now takes the user file. Command 102 is gone and 300 is
    // last, with its key, modifiers, editable flag and menu kept.
    WYNAcceleratorMapping reread(resources.c_str(), WYNString(kUserFile));
    EXPECT_EQ(Commands(reread), (std::vector<int>{100, 103, 300}));
    EXPECT_EQ(reread.AcceleratorAt(2).Key(), 0x71);
    EXPECT_EQ(reread.AcceleratorAt(2).Modifiers(), 0x4);
    EXPECT_FALSE(reread.AcceleratorAt(2).Editable());
    EXPECT_EQ(reread.AcceleratorAt(2).MenuID(), 7);

    // Any cut of the file is damage: the defaults stay, also when it is read again.
    for (size_t cut : {size_t(0), size_t(1), size_t(3), bytes.size() / 2, bytes.size() - 1}) {
        // The cuts cover an empty file, very short files, half the file and one byte short, each
        // written over the good file.
        wyntest::WriteFile(kUserFileMac, bytes.substr(0, cut));
        WYNAcceleratorMapping table(resources.c_str(), WYNString(kUserFile));
        EXPECT_EQ(Commands(table), (std::vector<int>{100, 102, 103})) << cut;
        // A failed Load leaves the loaded defaults in place rather than clearing the table.
        EXPECT_FALSE(table.Load()) << cut;
        EXPECT_EQ(Commands(table), (std::vector<int>{100, 102, 103})) << cut;
    }
    WYNAcceleratorMapping missing(resources.c_str(), WYNString(u"\\Applications\\None.acc"));
    EXPECT_EQ(Commands(missing), (std::vector<int>{100, 102, 103}));
    // A missing resource file gives an empty table rather than a failure.
    WYNAcceleratorMapping nothing("/Applications/None.era", WYNString());
    EXPECT_EQ(nothing.CountAccelerators(), 0);
    // Save fails when the folder of the save path does not exist.
    WYNAcceleratorMapping nowhere("", WYNString(u"\\No folder\\Keys.acc"));
    EXPECT_FALSE(nowhere.Save());

    // Copies and assignment carry the table and both paths.
    WYNAcceleratorMapping assigned("", WYNString());
    assigned = reread;
    EXPECT_EQ(Commands(assigned), (std::vector<int>{100, 103, 300}));
    EXPECT_EQ(assigned.SaveFile().ToString(), WYNString(kUserFile).ToString());
}

TEST_F(MenuTest, ResourceRecordsKeepOnlyTheModifierBits)
{
    MakeApp();
    // Because the records go through the file builder, masking is checked on the load path too:
    // 0xFF reads back 0x1C, and 0x3 reads back 0, since neither 0x1 nor 0x2 is a modifier bit.
    AcceleratorFile file{0, {{'A', 0xFF, 10, true, 1}, {'B', 0x3, 11, false, 2}}};
    std::vector<uint8_t> bytes = BuildAcceleratorFile(file);
    wyntest::WriteFile("/Applications/Keys.era", Bytes(bytes));
    WYNAcceleratorMapping table("/Applications/Keys.era", WYNString());
    ASSERT_EQ(table.CountAccelerators(), 2);
    EXPECT_EQ(table.AcceleratorAt(0).Modifiers(), 0x1C);
    EXPECT_EQ(table.AcceleratorAt(1).Modifiers(), 0);
    EXPECT_FALSE(table.AcceleratorAt(1).Editable());
}

}  // namespace
