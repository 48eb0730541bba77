// The framework's test resource set (tests/fixtures/resources) loads whole through the
// readers the framework uses: pictures and fonts through the drawing layer, dialogs,
// menus, accelerators and strings through the resource records.
#include "AcceleratorResourceFile.h"
#include "DialogResourceFile.h"
#include "MenuResourceFile.h"
#include "StringResourceFile.h"
#include "TestRoot.h"
#include "WYNFont.h"
#include "WYNPicture.h"
#include "WYNPictureFile.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>

namespace {

// Reads the whole fixture; a missing file gives an empty vector, which the size check then fails.
std::vector<uint8_t> Fixture(const std::string& extension) {
    std::ifstream in(wyntest::FixturePath("resources/Test" + extension), std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Collects kinds recursively, through member lists and through the controls held in entries such
// as tabs.
void Kinds(const std::vector<ControlRecord>& controls, std::set<uint32_t>& kinds) {
    for (const ControlRecord& c : controls) {
        kinds.insert(c.kind);
        for (const ControlValue& v : c.extra.values) {
            Kinds(v.controls, kinds);
            for (const ControlFields& entry : v.entries)
                for (const ControlValue& ev : entry.values) Kinds(ev.controls, kinds);
        }
    }
}

TEST(TestResourceSet, EveryFileLoadsWithOneLanguage) {
    for (const char* extension : {".erb", ".erf", ".erd", ".erm", ".era", ".ers"}) {
        std::vector<uint8_t> bytes = Fixture(extension);
        // At least the 256-byte header and one 4-byte slot.
        ASSERT_GE(bytes.size(), 260u) << extension;
        EXPECT_EQ(ReadBigEndian32(bytes.data()), 0u) << extension;
    }

    // Every part of every picture, the button and check-box skins among them.
    std::vector<uint8_t> erb = Fixture(".erb");
    // ReadPart takes a path, so the bytes are laid in the simulated volume first.
    wyntest::WriteFile("/Res/Test.erb", std::string(erb.begin(), erb.end()));
    ResourceIdTable pictures(erb.data(), erb.size());
    int loaded = 0;
    for (uint32_t id = 0; id < pictures.SlotCount(); ++id) {
        // A zero offset marks an empty slot.
        if (!pictures.RecordOffset(id)) continue;
        WYNPictureHeader header;
        std::vector<BYTE> block;
        ASSERT_TRUE(WYNPictureFile::ReadPart("/Res/Test.erb", id, 0, header, block)) << id;
        // Part 0's header gives firstWord, and the other parts 1 to firstWord - 1 must each read.
        for (int part = 1; part < header.firstWord; ++part)
            EXPECT_TRUE(WYNPictureFile::ReadPart("/Res/Test.erb", id, uint32_t(part), header, block)) << id;
        ++loaded;
    }
    EXPECT_GT(loaded, 150);
    WYNPicture::SetResourceFile("/Res/Test.erb");
    for (unsigned id : {1u, 2u, 3u, 13u, 72u, 74u, 114u, 128u, 136u, 154u, 163u, 172u, 173u}) {
        WYNPicture picture(id, 0);
        EXPECT_GT(picture.width, 0) << id;
    }
    // Part 3 of picture 1 must also report four parts.
    EXPECT_EQ(WYNPicture(1, 3).firstWord, 4);  // the four looks of a push button
    // Clears the picture file so later tests do not read this one.
    WYNPicture::SetResourceFile("");

    std::vector<uint8_t> erf = Fixture(".erf");
    // Fonts 0 and 1 come from these bytes until they are cleared below; the fonts are scoped so
    // they are destroyed before the file is cleared.
    WYNFont::SetFontFile(erf.data(), erf.size(), false);
    {
        WYNFont small(0), large(1);
        EXPECT_EQ(small.height, 12);
        EXPECT_EQ(large.height, 16);
        // The larger font must draw W wider.
        EXPECT_GT(large.GetCharWidth(u'W'), small.GetCharWidth(u'W'));
    }
    WYNFont::SetFontFile(nullptr, 0, false);

    // The dialogs hold every control kind between them.
    std::vector<uint8_t> erd = Fixture(".erd");
    std::set<uint32_t> kinds;
    // No one dialog holds every kind, so the kinds of all three are merged before the check.
    for (uint32_t id : {101u, 102u, 103u}) {
        DialogRecord dialog;
        std::string error;
        ASSERT_EQ(ReadDialogResource(erd.data(), erd.size(), id, dialog, error), ResourceFind::Found) << error;
        Kinds(dialog.controls, kinds);
    }
    for (const ControlKindSpec& spec : ControlKinds()) EXPECT_TRUE(kinds.count(spec.kind)) << spec.name;

    std::vector<uint8_t> erm = Fixture(".erm");
    MenuRecord menu;
    std::string error;
    ASSERT_EQ(ReadMenuResource(erm.data(), erm.size(), 1, menu, error), ResourceFind::Found) << error;
    std::set<int32_t> commands;
    for (const MenuItemRecord& item : menu.items) commands.insert(item.command);
    // Every item's command is collected, 0 among them.
    EXPECT_EQ(commands, (std::set<int32_t>{0, 100, 101, 102, 103}));

    std::vector<uint8_t> era = Fixture(".era");
    AcceleratorFile accelerators;
    ASSERT_TRUE(ReadAcceleratorFile(era.data(), era.size(), accelerators, error)) << error;
    EXPECT_EQ(accelerators.accelerators.size(), 3u);

    std::vector<uint8_t> ers = Fixture(".ers");
    StringResourceView strings(ers.data(), ers.size());
    std::u16string text;
    // Each string from 20 through 57 must exist and be nonempty.
    for (uint32_t id = 20; id <= 57; ++id) {
        EXPECT_TRUE(strings.Get(id, text)) << id;
        EXPECT_FALSE(text.empty()) << id;
    }
    ASSERT_TRUE(strings.Get(70, text));
    EXPECT_EQ(text, u"Do not show this message again");
}

}  // namespace
