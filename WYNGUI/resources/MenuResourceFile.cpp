/*
 * Reads and writes menu resources, which are lists of item records in which pop-ups hold whole
 * sub-menus. ReadMenuRecord reads a count and then calls ReadItem for each item. ReadItem cuts a
 * sub-cursor over the item's declared size and recurses into ReadMenuRecord for pop-ups, passing a
 * depth. Writing mirrors this: WriteItem puts a 0 in the size field and patches in the real size
 * once the body, including any sub-menu, has been written.
 */
#include "MenuResourceFile.h"

#include "ControlKinds.h"

namespace {

bool ReadItemText(ResourceReader& in, std::u16string& text, std::string& error) {
    uint32_t count = in.U32();
    if (in.Ok() && count > ControlLimits::kMaxTextUnits) {
        error = "a text of " + std::to_string(count) + " units, more than 10,000";
        return false;
    }
    if (!in.Units(count, text)) {
        error = "a text passes the end of its item";
        return false;
    }
    // The stored text includes its terminator and is cut at the first 0 unit. For example, "File"
    // stored as 5 units reads back as 4.
    size_t end = text.find(u'\0');
    if (end != std::u16string::npos) text.resize(end);
    return true;
}

bool ReadItem(ResourceReader& in, MenuItemRecord& item, std::string& error, int depth) {
    uint32_t size = in.U32();
    // The size counts its own 4 bytes. Eight bytes is the least that holds both size and kind.
    if (!in.Ok() || size < 8) {
        error = "an item record's size is cut short or below 8";
        return false;
    }
    // The body is read through its own cursor while `in` moves straight to the next record.
    // Whatever the body holds, the next item starts at the declared size, and kinds other than 0
    // and 1 are passed over unread.
    ResourceReader body = in.Sub(size - 4);
    if (!in.Ok()) {
        error = "an item of " + std::to_string(size) + " bytes passes the end of its menu";
        return false;
    }
    item.kind = body.U32();
    if (item.kind == MenuItemKind::kItem) {
        if (!ReadItemText(body, item.text, error)) return false;
        item.command = body.I32();
        item.flags = body.U32();
        if (!body.Ok()) {
            error = "an item's command and flags pass the end of its record";
            return false;
        }
    } else if (item.kind == MenuItemKind::kPopup) {
        if (!ReadItemText(body, item.text, error)) return false;
        // Top-level items are read at depth 0, and each pop-up reads its sub-menu at depth + 1. A
        // file that nests beyond ControlLimits::kMaxNesting fails instead of recursing without
        // bound.
        if (depth + 1 > ControlLimits::kMaxNesting) {
            error = "pop-ups nested deeper than " + std::to_string(ControlLimits::kMaxNesting);
            return false;
        }
        MenuRecord sub;
        // The sub-menu is read inside `body`, so its own count check and items are confined to the
        // pop-up's declared size.
        if (!ReadMenuRecord(body, sub, error, depth + 1)) return false;
        item.items = std::move(sub.items);
    }
    return true;
}

void WriteItemText(ResourceWriter& out, const std::u16string& text) {
    // The +1 counts the 0 unit written after the text, which ReadItemText later cuts off.
    out.U32(static_cast<uint32_t>(text.size() + 1));
    out.Units(text);
    out.Units(std::u16string(1, u'\0'));
}

void WriteItem(ResourceWriter& out, const MenuItemRecord& item) {
    size_t start = out.Position();
    out.U32(0);
    out.U32(item.kind);
    if (item.kind == MenuItemKind::kItem) {
        WriteItemText(out, item.text);
        out.I32(item.command);
        out.U32(item.flags);
    } else if (item.kind == MenuItemKind::kPopup) {
        WriteItemText(out, item.text);
        WriteMenuRecord(out, MenuRecord{item.items});
    }
    // The size is measured from the start of the size field. For example, item "Open" takes 4 + 4
    // + 4 + 10 + 4 + 4 = 30 bytes.
    out.PatchU32(start, static_cast<uint32_t>(out.Position() - start));
}

}  // namespace

bool ReadMenuRecord(ResourceReader& in, MenuRecord& menu, std::string& error, int depth) {
    menu.items.clear();
    uint32_t count = in.U32();
    // Every item needs at least 8 bytes, the floor ReadItem enforces, so a count beyond remaining
    // / 8 cannot fit.
    if (!in.Ok() || count > in.Remaining() / 8) {
        error = "the item count passes the end of the menu";
        return false;
    }
    for (uint32_t i = 0; i < count; ++i) {
        MenuItemRecord item;
        if (!ReadItem(in, item, error, depth)) {
            error = "item " + std::to_string(i) + ": " + error;
            return false;
        }
        menu.items.push_back(std::move(item));
    }
    return true;
}

ResourceFind ReadMenuResource(const uint8_t* data, size_t size, uint32_t id, MenuRecord& menu, std::string& error) {
    ResourceIdTable table(data, size);
    uint32_t offset = 0;
    ResourceFind found = table.Find(id, offset);
    // Absent returns without a message. Only Damaged gets one.
    if (found == ResourceFind::Damaged) error = "menu " + std::to_string(id) + ": its offset lies outside the file";
    if (found != ResourceFind::Found) return found;
    ResourceReader in(data, size);
    in.Seek(offset);
    if (!ReadMenuRecord(in, menu, error)) {
        error = "menu " + std::to_string(id) + ": " + error;
        return ResourceFind::Damaged;
    }
    return ResourceFind::Found;
}

void WriteMenuRecord(ResourceWriter& out, const MenuRecord& menu) {
    out.U32(static_cast<uint32_t>(menu.items.size()));
    for (const MenuItemRecord& item : menu.items) WriteItem(out, item);
}

std::vector<uint8_t> BuildMenuResourceFile(int32_t language, const std::map<uint32_t, MenuRecord>& menus) {
    std::map<uint32_t, std::vector<uint8_t>> records;
    for (const auto& [id, menu] : menus) {
        ResourceWriter record;
        WriteMenuRecord(record, menu);
        // The move takes the writer's buffer instead of copying it.
        records[id] = std::move(record.Bytes());
    }
    return BuildIdTableFile(language, records);
}
