/*
 * Tests the menu and accelerator resource readers, mostly through files built by the writers but
 * also through one menu file laid out word by word. Nested pop-ups must round-trip, unknown item
 * kinds are skipped by their size, and sizes, counts and text lengths that run past their bounds
 * must fail as Damaged with a message. Cut and overwritten files must never crash the reader.
 */
#include "AcceleratorResourceFile.h"
#include "MenuResourceFile.h"

#include <gtest/gtest.h>

namespace {

MenuItemRecord Item(int32_t command, std::u16string text, uint32_t flags = 0) {
    MenuItemRecord item;
    item.command = command, item.text = std::move(text), item.flags = flags;
    return item;
}

MenuRecord SampleMenu() {
    MenuItemRecord separator, popup;
    separator.kind = MenuItemKind::kSeparator;
    popup.kind = MenuItemKind::kPopup;
    popup.text = u"&More";
    // The control character inside the text must round-trip unchanged, along with flags 0x8.
    popup.items = {Item(102, u"Deep\u0007Ctrl+D", 0x8), separator};
    return MenuRecord{{Item(100, u"&Edit"), separator, popup, Item(103, u"Last", 0x1)}};
}

void PutWord(std::vector<uint8_t>& f, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) f[at + size_t(i)] = uint8_t(v >> (24 - 8 * i));
}

TEST(MenuRecordTest, NestedPopupsReadBack) {
    std::vector<uint8_t> file = BuildMenuResourceFile(3, {{1, SampleMenu()}});
    MenuRecord menu;
    std::string error;
    ASSERT_EQ(ReadMenuResource(file.data(), file.size(), 1, menu, error), ResourceFind::Found) << error;
    ASSERT_EQ(menu.items.size(), 4u);
    EXPECT_EQ(menu.items[0].text, u"&Edit");
    EXPECT_EQ(menu.items[0].command, 100);
    EXPECT_EQ(menu.items[1].kind, MenuItemKind::kSeparator);
    ASSERT_EQ(menu.items[2].items.size(), 2u);
    EXPECT_EQ(menu.items[2].items[0].text, u"Deep\u0007Ctrl+D");
    EXPECT_EQ(menu.items[2].items[0].flags, 0x8u);
    EXPECT_EQ(menu.items[3].flags, 0x1u);
    // Only menu 1 is in the file, so id 0 is absent.
    EXPECT_EQ(ReadMenuResource(file.data(), file.size(), 0, menu, error), ResourceFind::Absent);
}

TEST(MenuRecordTest, UnknownKindsAreSkippedByTheirSizeAndDamageFails) {
    // Menu 0 at 260: count 2; an item of kind 9 with 4 extra bytes; then "A" command 5.
    std::vector<uint8_t> file(260, 0);
    PutWord(file, 256, 260);
    auto word = [&](uint32_t v) {
        file.resize(file.size() + 4);
        PutWord(file, file.size() - 4, v);
    };
    word(2);
    // An item's size counts its own size word, so 12 covers the size, kind 9 and one extra word,
    // and the reader skips it by that size.
    word(12), word(9), word(0xABCD);
    // 24 bytes: size, kind 0, a text count of 2, the units 'A' and zero, command 5 and a final
    // word.
    word(24), word(0), word(2), file.insert(file.end(), {0, 'A', 0, 0}), word(5), word(0);
    MenuRecord menu;
    std::string error;
    ASSERT_EQ(ReadMenuResource(file.data(), file.size(), 0, menu, error), ResourceFind::Found) << error;
    ASSERT_EQ(menu.items.size(), 2u);
    EXPECT_EQ(menu.items[0].kind, 9u);
    EXPECT_EQ(menu.items[1].text, u"A");
    EXPECT_EQ(menu.items[1].command, 5);

    const struct {
        const char* what;
        size_t at;
        uint32_t value;
    } damage[] = {
        {"size below 8", 264, 4},      {"size past the menu", 264, 5000}, {"count past the end", 260, 99},
        {"text past its item", 284, 9}, {"text over 10,000", 284, 10001},
    };
    for (const auto& d : damage) {
        // Each damage is applied to a fresh copy of the good file.
        std::vector<uint8_t> bad = file;
        PutWord(bad, d.at, d.value);
        error.clear();
        EXPECT_EQ(ReadMenuResource(bad.data(), bad.size(), 0, menu, error), ResourceFind::Damaged) << d.what;
        EXPECT_NE(error, "") << d.what;
    }

    // Pop-ups deeper than a reader follows.
    MenuRecord deep{{Item(1, u"x")}};
    // Seventeen pop-up levels are wrapped around one item.
    for (int i = 0; i <= 16; ++i) {
        MenuItemRecord popup;
        popup.kind = MenuItemKind::kPopup;
        popup.items = deep.items;
        deep.items = {popup};
    }
    std::vector<uint8_t> deepFile = BuildMenuResourceFile(0, {{0, deep}});
    EXPECT_EQ(ReadMenuResource(deepFile.data(), deepFile.size(), 0, menu, error), ResourceFind::Damaged);
}

TEST(MenuRecordTest, ReplayOfDamagedFilesNeverCrashes) {
    const std::vector<uint8_t> good = BuildMenuResourceFile(0, {{0, SampleMenu()}});
    for (size_t cut = 0; cut < good.size(); ++cut) {
        MenuRecord menu;
        std::string error;
        std::vector<uint8_t> file(good.begin(), good.begin() + long(cut));
        // Every shorter prefix, empty included, must fail to read.
        EXPECT_NE(ReadMenuResource(file.data(), file.size(), 0, menu, error), ResourceFind::Found) << cut;
    }
    // Two-byte steps also hit words that straddle field boundaries; results are ignored, and only
    // a crash fails.
    for (size_t at = 256; at + 4 <= good.size(); at += 2) {
        for (uint32_t value : {0u, 0xFFFFFFFFu, 8u, 1u}) {
            std::vector<uint8_t> file = good;
            PutWord(file, at, value);
            MenuRecord menu;
            std::string error;
            ReadMenuResource(file.data(), file.size(), 0, menu, error);
        }
    }
}

TEST(AcceleratorFileTest, ReadsBackAndRefusesARecordCutShort) {
    AcceleratorFile written{1, {{69, 0x8, 100, true, 1}, {27, 0, 2, false, 0}}};
    std::vector<uint8_t> file = BuildAcceleratorFile(written);
    // 256 header bytes, one word at 256, then 40 bytes for the two accelerators.
    ASSERT_EQ(file.size(), 256u + 4 + 40);
    AcceleratorFile read;
    std::string error;
    ASSERT_TRUE(ReadAcceleratorFile(file.data(), file.size(), read, error)) << error;
    EXPECT_EQ(read.language, 1);
    ASSERT_EQ(read.accelerators.size(), 2u);
    EXPECT_EQ(read.accelerators[0].modifiers, 0x8);
    EXPECT_TRUE(read.accelerators[0].editable);
    EXPECT_EQ(read.accelerators[1].key, 27);

    // Cuts inside the header, inside the word at 256 and one byte short of the end must all be
    // refused.
    for (size_t cut : {0ul, 100ul, 258ul, file.size() - 1}) {
        std::vector<uint8_t> shortFile(file.begin(), file.begin() + long(cut));
        EXPECT_FALSE(ReadAcceleratorFile(shortFile.data(), shortFile.size(), read, error)) << cut;
    }
    // All ones in the word at 256 must be refused with a message.
    PutWord(file, 256, 0xFFFFFFFF);
    EXPECT_FALSE(ReadAcceleratorFile(file.data(), file.size(), read, error));
    EXPECT_NE(error, "");
}

}  // namespace
