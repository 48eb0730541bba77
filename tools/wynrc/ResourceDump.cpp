/*
 * Reads a compiled resource file and prints it back as source text, choosing the reader from the
 * file's extension. String, picture, font, dialog and menu files are id tables, walked with
 * EachRecord, which visits each id that has a record in order and stops at the first bad offset or
 * failing visitor. Dialogs and menus are re-read by their own readers and printed as nested
 * blocks, strings as string statements, and pictures and fonts as comment lines once their sizes
 * are checked. Accelerators are read from a flat file. Everything is gathered in a local string
 * and handed back only when every record reads cleanly.
 */
#include "ResourceDump.h"

#include "AcceleratorResourceFile.h"
#include "DialogResourceFile.h"
#include "MenuResourceFile.h"
#include "SourceText.h"
#include "WYNFont.h"
#include "WYNPictureBits.h"
#include "WYNPictureFile.h"

#include <fstream>
#include <algorithm>
#include <functional>
#include <iterator>

namespace wynrc {

namespace {

using T = ControlFieldType;

// Two spaces per nesting level, so depth 2 gives four spaces.
std::string Indent(int depth) { return std::string(size_t(depth) * 2, ' '); }

// Prints one field value in source form. Int reads the raw word as signed, Unsigned and Byte print
// it unchanged, and Entries gives the entry count. Controls counts only records that build a
// control, which matches the control statements PrintControl emits; the others become comments.
std::string Word(const ControlFieldSpec& field, const ControlValue& value)
{
    switch (field.type) {
    case T::Int: return std::to_string(int32_t(value.word));
    case T::Unsigned:
    case T::Byte: return std::to_string(value.word);
    case T::Float: return FloatWord(value.word);
    case T::Text:
    case T::Format: return QuoteUnits(value.text);
    case T::Entries: return std::to_string(value.entries.size());
    case T::Controls: {
        size_t built = 0;
        for (const ControlRecord& c : value.controls)
            built += c.Builds() ? 1 : 0;
        return std::to_string(built);
    }
    }
    return "";
}

// Declared ahead because PrintFields and PrintControl call each other for nested control lists.
void PrintControl(const ControlRecord& c, int depth, std::string& out);

// The fields of a layout on the statement's line, then the block of its list.
void PrintFields(const ControlLayout& layout, uint32_t flags, const ControlFields& fields, int depth,
                 std::string& line, std::string& out)
{
    const ControlFieldSpec* list = nullptr;
    const ControlValue* listValue = nullptr;
    // Layout and values are walked in step, stopping at whichever is shorter.
    for (size_t i = 0; i < layout.size() && i < fields.values.size(); ++i) {
        const ControlFieldSpec& field = layout[i];
        // A field prints only when all of its required flags are set in the record: onlyWithFlags
        // 0x6 against flags 0x4 skips it. A field that needs no flags always prints.
        if ((flags & field.onlyWithFlags) != field.onlyWithFlags)
            continue;
        line += std::string(" ") + field.name + "=" + Word(field, fields.values[i]);
        // Only the last list-typed field that prints is remembered, and only its block is printed
        // below the line.
        if (field.type == T::Entries || field.type == T::Controls)
            list = &field, listValue = &fields.values[i];
    }
    out += line + "\n";
    if (!list)
        return;
    // Nested controls print first and entries after them, each one level deeper; the block then
    // closes with end at this record's depth.
    for (const ControlRecord& member : listValue->controls)
        PrintControl(member, depth + 1, out);
    for (const ControlFields& entry : listValue->entries) {
        std::string entryLine = Indent(depth + 1) + list->entry->word;
        // Entries are printed with flags 0, so any entry field that needs flags is left out.
        PrintFields(list->entry->fields, 0, entry, depth + 1, entryLine, out);
    }
    out += Indent(depth) + "end\n";
}

void PrintControl(const ControlRecord& c, int depth, std::string& out)
{
    const ControlKindSpec* spec = c.Spec();
    // A record whose kind has no spec still appears in the output, as a comment giving its kind
    // and byte count.
    if (!spec) {
        out += Indent(depth) + "# a record of kind " + std::to_string(c.kind) + " (" +
               std::to_string(c.unbuilt.size()) + " bytes) builds no control\n";
        return;
    }
    // The common fields come first in a fixed order; PrintFields then appends the kind's own
    // fields to the same line.
    std::string line = Indent(depth) + "control " + spec->name + " id=" + std::to_string(c.id) +
                       " rect=" + std::to_string(c.left) + "," + std::to_string(c.top) + "," +
                       std::to_string(c.right) + "," + std::to_string(c.bottom) + " flags=" + HexWord(c.flags) +
                       " style=" + std::to_string(c.style) + " font=" + std::to_string(c.font) +
                       " text=" + QuoteUnits(c.text) + " tooltip=" + QuoteUnits(c.tooltip);
    PrintFields(spec->fields, c.flags, c.extra, depth, line, out);
}

void PrintMenuItems(const std::vector<MenuItemRecord>& items, int depth, std::string& out)
{
    for (const MenuItemRecord& item : items) {
        if (item.kind == MenuItemKind::kItem) {
            out += Indent(depth) + "item command=" + std::to_string(item.command) + " text=" + QuoteUnits(item.text) +
                   " flags=" + HexWord(item.flags) + "\n";
        } else if (item.kind == MenuItemKind::kSeparator) {
            out += Indent(depth) + "separator\n";
        } else if (item.kind == MenuItemKind::kPopup) {
            size_t shown = 0;
            for (const MenuItemRecord& sub : item.items)
                shown += sub.kind <= MenuItemKind::kSeparator ? 1 : 0;
            out += Indent(depth) + "popup text=" + QuoteUnits(item.text) + " items=" + std::to_string(shown) + "\n";
            PrintMenuItems(item.items, depth + 1, out);
            out += Indent(depth) + "end\n";
        } else {
            // Any other kind appears only as a comment and its contents are not printed.
            out += Indent(depth) + "# an item of kind " + std::to_string(item.kind) + " is skipped\n";
        }
    }
}

// Every id of an id-table file with a record, in id order; false at a slot whose offset
// is bad.
bool EachRecord(const std::vector<uint8_t>& bytes, const char* what, std::string& error,
                const std::function<bool(uint32_t id, uint32_t offset)>& visit)
{
    // Ids run from 0 up to SlotCount. Find reports Found, Damaged or another result, and ids with
    // any other result are passed over.
    ResourceIdTable table(bytes.data(), bytes.size());
    for (uint32_t id = 0; id < table.SlotCount(); ++id) {
        uint32_t offset = 0;
        ResourceFind found = table.Find(id, offset);
        if (found == ResourceFind::Damaged) {
            error = std::string(what) + " " + std::to_string(id) + ": its offset lies outside the file";
            return false;
        }
        // A visitor that returns false has already set the error, and the walk stops there.
        if (found == ResourceFind::Found && !visit(id, offset))
            return false;
    }
    return true;
}

bool DumpStrings(const std::vector<uint8_t>& bytes, std::string& out, std::string& error)
{
    return EachRecord(bytes, "string", error, [&](uint32_t id, uint32_t offset) {
        // Each visit makes its own reader over the whole file and seeks to this record's offset.
        ResourceReader in(bytes.data(), bytes.size());
        in.Seek(offset);
        // The first word of the record is skipped; the second is the unit count.
        in.U32();
        const uint32_t count = in.U32();
        std::u16string text;
        // The count is checked against kMaxTextUnits before any text is read, so a huge count
        // fails at once.
        if (!in.Ok() || count > ControlLimits::kMaxTextUnits || !in.Units(count, text)) {
            error = "string " + std::to_string(id) + ": its count or text passes the end of the file";
            return false;
        }
        // The text is cut at the first NUL unit. find returns npos when there is none, and min
        // then keeps the whole text.
        text.resize(std::min(text.size(), text.find(u'\0')));
        out += "string " + std::to_string(id) + " " + QuoteUnits(text) + "\n";
        return true;
    });
}

bool DumpPictures(const std::vector<uint8_t>& bytes, std::string& out, std::string& error)
{
    return EachRecord(bytes, "picture", error, [&](uint32_t id, uint32_t offset) {
        ResourceReader in(bytes.data(), bytes.size());
        in.Seek(offset);
        // The header is parts, flags, width and height, read in that order to match
        // BuildPictureFile.
        const uint32_t parts = in.U32(), flags = in.U32();
        const int32_t width = in.I32(), height = in.I32();
        const bool sane = in.Ok() && width > 0 && height > 0 && width <= WYNPictureFile::kMaxSide &&
                          height <= WYNPictureFile::kMaxSide && parts >= 1;
        // Bytes in one part; this is 0 when the header is not sane, which keeps the division below
        // defined.
        const uint64_t block = sane ? uint64_t(CalcLargeurLigne(width, int32_t(flags))) * uint64_t(height) : 0;
        // The check divides rather than multiplies, so parts*block cannot overflow: with block 400
        // and 1000 bytes left, at most 2 parts fit.
        if (!sane || block == 0 || uint64_t(parts) > in.Remaining() / block) {
            error = "picture " + std::to_string(id) + ": its size or parts pass the end of the file";
            return false;
        }
        out += "# picture " + std::to_string(id) + ": " + std::to_string(parts) + " part" + (parts > 1 ? "s" : "") +
               " of " + std::to_string(width) + " x " + std::to_string(height) + ", flags " + HexWord(flags) + "\n";
        return true;
    });
}

// Steps over one glyph table: 8 bytes first when codes is set, then count widths each within
// 0..kMaxWidth, a data size that must cover the sum of width*height, count four-byte words, and
// finally the data. Fail marks the reader, and the closing Ok reports any failure.
bool SkipGlyphTable(ResourceReader& in, uint32_t count, bool codes, int32_t height)
{
    if (codes)
        in.Skip(8);
    uint64_t needed = 0;
    for (uint32_t i = 0; i < count && in.Ok(); ++i) {
        const int32_t width = in.I32();
        if (width < 0 || width > WYNFont::kMaxWidth)
            in.Fail();
        // The required data size is summed in 64 bits.
        needed += uint64_t(width) * uint64_t(height);
    }
    const uint32_t size = in.U32();
    if (in.Ok() && size < needed)
        in.Fail();
    in.Skip(size_t(count) * 4);
    in.Skip(size);
    return in.Ok();
}

bool DumpFonts(const std::vector<uint8_t>& bytes, std::string& out, std::string& error)
{
    return EachRecord(bytes, "font", error, [&](uint32_t id, uint32_t offset) {
        ResourceReader in(bytes.data(), bytes.size());
        in.Seek(offset);
        const int32_t height = in.I32();
        // The Latin table always has 256 codes and no 8-byte prefix; the height must lie within
        // 1..kMaxHeight before any table is read.
        bool ok = in.Ok() && height >= 1 && height <= WYNFont::kMaxHeight && SkipGlyphTable(in, 256, false, height);
        // The CJK flag byte follows the Latin table, and the two CJK tables come only when it is
        // nonzero.
        const bool cjk = in.U8() != 0;
        if (ok && cjk)
            ok = SkipGlyphTable(in, WYNFont::kCJK1Count, true, height) &&
                 SkipGlyphTable(in, WYNFont::kCJK2Count, true, height);
        const uint32_t faceUnits = in.U32();
        std::u16string face;
        // The face name may have at most 256 units.
        ok = ok && in.Ok() && faceUnits <= 256 && in.Units(faceUnits, face);
        if (!ok) {
            error = "font " + std::to_string(id) + ": its glyph tables pass the end of the file";
            return false;
        }
        out += "# font " + std::to_string(id) + ": " + std::to_string(height) + " pixels" + (cjk ? ", with CJK" : "") +
               ", face " + QuoteUnits(face) + "\n";
        return true;
    });
}

}  // namespace

bool DumpResourceBytes(const std::string& extension, const std::vector<uint8_t>& bytes, std::string& source,
                       std::string& error)
{
    source.clear();
    // Anything shorter than the header is rejected before any reader sees the bytes.
    if (bytes.size() < ResourceLayout::kHeaderSize) {
        error = "too short for the 256-byte header of a resource file";
        return false;
    }
    // The language is the first big-endian word of the header.
    std::string out = "language " + std::to_string(ReadBigEndian32(bytes.data())) + "\n";
    bool ok = false;
    if (extension == ".ers") {
        ok = DumpStrings(bytes, out, error);
    } else if (extension == ".erd") {
        // The offset goes unused because ReadDialogResource looks the id up again itself and
        // writes its own error.
        ok = EachRecord(bytes, "dialog", error, [&](uint32_t id, uint32_t) {
            DialogRecord d;
            if (ReadDialogResource(bytes.data(), bytes.size(), id, d, error) != ResourceFind::Found)
                return false;
            // Controls that build are counted so the header's count matches the control statements
            // printed below it.
            size_t built = 0;
            for (const ControlRecord& c : d.controls)
                built += c.Builds() ? 1 : 0;
            out += "dialog " + std::to_string(id) + " x=" + std::to_string(d.x) + " y=" + std::to_string(d.y) +
                   " width=" + std::to_string(d.width) + " height=" + std::to_string(d.height) +
                   " minwidth=" + std::to_string(d.minWidth) + " minheight=" + std::to_string(d.minHeight) +
                   " flags=" + HexWord(d.flags) + " caption=" + QuoteUnits(d.caption) +
                   " controls=" + std::to_string(built) + "\n";
            for (const ControlRecord& c : d.controls)
                PrintControl(c, 1, out);
            out += "end\n";
            return true;
        });
    } else if (extension == ".erm") {
        ok = EachRecord(bytes, "menu", error, [&](uint32_t id, uint32_t) {
            MenuRecord menu;
            if (ReadMenuResource(bytes.data(), bytes.size(), id, menu, error) != ResourceFind::Found)
                return false;
            size_t shown = 0;
            for (const MenuItemRecord& item : menu.items)
                shown += item.kind <= MenuItemKind::kSeparator ? 1 : 0;
            out += "menu " + std::to_string(id) + " items=" + std::to_string(shown) + "\n";
            PrintMenuItems(menu.items, 1, out);
            out += "end\n";
            return true;
        });
    } else if (extension == ".era") {
        // Records are appended even when the read fails, but out is then dropped because ok is
        // false.
        AcceleratorFile file;
        ok = ReadAcceleratorFile(bytes.data(), bytes.size(), file, error);
        for (const AcceleratorRecord& a : file.accelerators)
            out += "accelerator key=" + std::to_string(a.key) + " modifiers=" + std::to_string(a.modifiers) +
                   " command=" + std::to_string(a.command) + " editable=" + (a.editable ? "1" : "0") +
                   " menu=" + std::to_string(a.menu) + "\n";
    } else if (extension == ".erb") {
        ok = DumpPictures(bytes, out, error);
    } else if (extension == ".erf") {
        ok = DumpFonts(bytes, out, error);
    } else {
        error = "not a resource file: the name ends in none of .erb .erf .erd .erm .era .ers";
    }
    // source was cleared on entry, so it stays empty on every failure.
    if (ok)
        source = out;
    return ok;
}

bool DumpResourceFile(const std::string& path, std::string& source, std::string& error)
{
    // The whole file is read as raw bytes.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot be read";
        return false;
    }
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The extension runs from the last dot; a path without a dot gives an empty extension, which
    // is reported as not a resource file.
    const size_t dot = path.rfind('.');
    const std::string extension = dot == std::string::npos ? "" : path.substr(dot);
    if (!DumpResourceBytes(extension, bytes, source, error)) {
        // The path is put in front of the message so the caller can tell which file failed.
        error = path + ": " + error;
        return false;
    }
    return true;
}

}  // namespace wynrc
