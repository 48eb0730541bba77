// The menu file (".erm") of a resource set: the common id table (ResourceIdTable.h), and
// at each record's offset a menu:
//
//   4 bytes   N, the number of item records that follow
//   N item records, each starting with its size:
//     0   4 bytes   size: bytes from this field to the next record (a reader always
//                   continues there, whatever it read)
//     4   4 bytes   kind: 0 item, 1 pop-up, 2 separator; other kinds are skipped
//     kind 0:  u32 L, L units of text with its terminator, i32 command id, u32 flags
//     kind 1:  u32 L, L units of text with its terminator, then the sub-menu: a whole
//              menu (count and item records) that the pop-up's size covers
//
// Item texts carry the mnemonic as "&" before its letter and the shortcut text after a
// unit 7.
#pragma once

#include "ResourceIdTable.h"
#include "ResourceBytes.h"

#include <map>
#include <string>
#include <vector>

namespace MenuItemKind {
constexpr uint32_t kItem = 0, kPopup = 1, kSeparator = 2;
}

struct MenuItemRecord {
    uint32_t kind = MenuItemKind::kItem;
    std::u16string text;  // items and pop-ups, up to the first 0 unit
    int32_t command = 0;  // items
    uint32_t flags = 0;   // items: 0x1 disabled, 0x8 checked
    std::vector<MenuItemRecord> items;  // a pop-up's sub-menu
};

struct MenuRecord {
    std::vector<MenuItemRecord> items;
};

// Reads menu `id` of a whole menu file in memory; Damaged with a message when an item's
// size, a text or a sub-menu does not fit its enclosure, or pop-ups nest deeper than 16.
ResourceFind ReadMenuResource(const uint8_t* data, size_t size, uint32_t id, MenuRecord& menu, std::string& error);
// One menu (count and items) at the cursor, which ends where the enclosing record ends.
bool ReadMenuRecord(ResourceReader& in, MenuRecord& menu, std::string& error, int depth = 0);

void WriteMenuRecord(ResourceWriter& out, const MenuRecord& menu);
std::vector<uint8_t> BuildMenuResourceFile(int32_t language, const std::map<uint32_t, MenuRecord>& menus);
