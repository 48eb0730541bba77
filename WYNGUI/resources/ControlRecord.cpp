/*
 * Reads and writes control records by walking the layouts of ControlKinds.h. ReadControlRecord
 * bounds the record's payload with a sub-reader, then reads the base fields and the two texts. It
 * hands the kind's own fields to ReadFields, which calls ReadField for each present field. Entries
 * fields recurse into ReadFields, and Controls fields recurse into ReadControlRecord one level
 * deeper. WriteControlRecord mirrors that order and patches the payload length at the end.
 * ControlFields resolves field names to values through the layout pointer it shares with the kind
 * table.
 */
#include "ControlRecord.h"

#include <cstring>

namespace {

using T = ControlFieldType;
using ControlLimits::kMaxNesting;
using ControlLimits::kMaxTextUnits;

// A field with onlyWithFlags 0 is always present. Framecheckbox members need bit 0x8000000, so
// flags 0x8000001 include them and flags 0x1 skip them, on both read and write.
bool Present(const ControlFieldSpec& field, uint32_t flags) {
    return (flags & field.onlyWithFlags) == field.onlyWithFlags;
}

// A text with its terminator counted: units up to the first 0 unit are the text.
bool ReadText(ResourceReader& in, std::u16string& text, const std::string& what, std::string& error) {
    // A count over the limit is rejected before any unit is read. A failed count read is left to
    // the Units check below to report.
    uint32_t count = in.U32();
    if (in.Ok() && count > kMaxTextUnits) {
        error = what + ": " + std::to_string(count) + " units, more than 10,000";
        return false;
    }
    if (!in.Units(count, text)) {
        error = what + ": passes the end of its record";
        return false;
    }
    // Cutting at the first 0 drops the stored terminator and anything after it. A count of 4
    // holding 'a', 'b', 0, 'c' yields "ab".
    size_t end = text.find(u'\0');
    if (end != std::u16string::npos) text.resize(end);
    return true;
}

// An empty text is written as count 0 with no units. Otherwise the count is the size plus one, so
// "ab" is written as 3, 'a', 'b', 0, which ReadText turns back into "ab".
void WriteText(ResourceWriter& out, const std::u16string& text) {
    if (text.empty()) {
        out.U32(0);
        return;
    }
    out.U32(static_cast<uint32_t>(text.size() + 1));
    out.Units(text);
    out.Units(std::u16string(1, u'\0'));
}

bool ReadFields(ResourceReader& in, const ControlLayout& layout, uint32_t flags, ControlFields& fields,
                const std::string& where, std::string& error, int depth);

// A count of things each at least `smallest` bytes long; checked against what is left so
// a damaged count cannot make the reader reserve or loop for nothing.
bool ReadCount(ResourceReader& in, size_t smallest, uint32_t& count, const std::string& what,
               std::string& error) {
    // With 80 bytes left and smallest 8, any count above 10 fails here. A count that passes cannot
    // make the loop run past its enclosure.
    count = in.U32();
    if (!in.Ok() || count > in.Remaining() / smallest) {
        error = what + ": the count passes the end of its record";
        return false;
    }
    return true;
}

bool ReadField(ResourceReader& in, const ControlFieldSpec& field, ControlValue& value, const std::string& where,
               std::string& error, int depth) {
    // Messages carry the path so far, for example "tab 12: tabs 1: controls" for a tab's second
    // entry's controls.
    const std::string what = where + field.name;
    uint32_t count = 0;
    switch (field.type) {
    case T::Int:
    case T::Unsigned:
    case T::Float:
        // A float is kept as its raw bits, so it is written back bit for bit; ControlFields::Float
        // reinterprets them.
        value.word = in.U32();
        break;
    case T::Byte:
        value.word = in.U8();
        break;
    case T::Text:
        return ReadText(in, value.text, what, error);
    case T::Format:
        // Format has no terminator, so the units are kept as read, zeros included. A short read is
        // caught by the Ok check after the switch.
        count = in.U32();
        if (in.Ok() && count > kMaxTextUnits) {
            error = what + ": " + std::to_string(count) + " units, more than 10,000";
            return false;
        }
        in.Units(count, value.text);
        break;
    case T::Entries:
        // Entries are read with flags 0, so only entry fields without onlyWithFlags are read.
        // Depth passes through unchanged because nesting is counted only at Controls fields.
        if (!ReadCount(in, 4, count, what, error)) return false;
        for (uint32_t i = 0; i < count; ++i) {
            ControlFields entry = ControlFields::For(field.entry->fields);
            std::string at = what + " " + std::to_string(i) + ": ";
            if (!ReadFields(in, field.entry->fields, 0, entry, at, error, depth)) return false;
            value.entries.push_back(std::move(entry));
        }
        return true;
    case T::Controls:
        if (!ReadCount(in, 8, count, what, error)) return false;
        // The check follows the count, so a Controls field inside a record at depth 16 fails even
        // when its count is 0. Records at depth 16 without such a field are still read.
        if (depth + 1 > kMaxNesting) {
            error = what + ": containers nested deeper than " + std::to_string(kMaxNesting);
            return false;
        }
        for (uint32_t i = 0; i < count; ++i) {
            ControlRecord member;
            if (!ReadControlRecord(in, member, error, depth + 1)) {
                // The member's own message is kept after the prefix, so nested paths read
                // outermost first.
                error = what + " " + std::to_string(i) + ": " + error;
                return false;
            }
            value.controls.push_back(std::move(member));
        }
        return true;
    }
    // Only the fixed-size and Format cases reach this point, and the reader's failure state is
    // checked once for all of them.
    if (!in.Ok()) {
        error = what + ": passes the end of its record";
        return false;
    }
    return true;
}

bool ReadFields(ResourceReader& in, const ControlLayout& layout, uint32_t flags, ControlFields& fields,
                const std::string& where, std::string& error, int depth) {
    // values must hold one slot per layout field, as ControlFields::For provides. Fields absent
    // under the flags keep whatever value their slot already held.
    for (size_t i = 0; i < layout.size(); ++i)
        if (Present(layout[i], flags) && !ReadField(in, layout[i], fields.values[i], where, error, depth))
            return false;
    return true;
}

void WriteFields(ResourceWriter& out, const ControlLayout& layout, uint32_t flags, const ControlFields& fields) {
    // Slots missing from a short values vector are written from kZero, so the payload always has
    // every present field.
    static const ControlValue kZero;
    for (size_t i = 0; i < layout.size(); ++i) {
        const ControlFieldSpec& field = layout[i];
        if (!Present(field, flags)) continue;
        const ControlValue& value = i < fields.values.size() ? fields.values[i] : kZero;
        switch (field.type) {
        case T::Int:
        case T::Unsigned:
        case T::Float:
            out.U32(value.word);
            break;
        case T::Byte:
            out.U8(static_cast<uint8_t>(value.word));
            break;
        case T::Text:
            WriteText(out, value.text);
            break;
        case T::Format:
            out.U32(static_cast<uint32_t>(value.text.size()));
            out.Units(value.text);
            break;
        case T::Entries:
            out.U32(static_cast<uint32_t>(value.entries.size()));
            // Entries are written with flags 0, matching the reader.
            for (const ControlFields& entry : value.entries) WriteFields(out, field.entry->fields, 0, entry);
            break;
        case T::Controls:
            out.U32(static_cast<uint32_t>(value.controls.size()));
            for (const ControlRecord& member : value.controls) WriteControlRecord(out, member);
            break;
        }
    }
}

// index is meaningful only when a spec is returned; callers check the pointer before using it.
const ControlFieldSpec* FieldSpec(const ControlLayout* layout, const std::string& name, size_t& index) {
    if (!layout) return nullptr;
    for (index = 0; index < layout->size(); ++index)
        if (name == (*layout)[index].name) return &(*layout)[index];
    return nullptr;
}

}  // namespace

ControlFields ControlFields::For(const ControlLayout& layout) {
    ControlFields fields;
    fields.layout = &layout;
    // Each slot starts default-constructed: word 0, empty text, empty lists.
    fields.values.resize(layout.size());
    return fields;
}

const ControlValue* ControlFields::Find(const std::string& name) const {
    size_t index = 0;
    // A null layout, an unknown name, or a values vector shorter than the layout all give null.
    return FieldSpec(layout, name, index) && index < values.size() ? &values[index] : nullptr;
}

ControlValue* ControlFields::Find(const std::string& name) {
    size_t index = 0;
    return FieldSpec(layout, name, index) && index < values.size() ? &values[index] : nullptr;
}

// The stored word is reinterpreted, so 0xFFFFFFFF reads as -1.
int32_t ControlFields::Int(const std::string& name) const { return static_cast<int32_t>(Unsigned(name)); }

uint32_t ControlFields::Unsigned(const std::string& name) const {
    const ControlValue* value = Find(name);
    return value ? value->word : 0;
}

// memcpy reinterprets the bits without breaking aliasing rules; 0x3F800000 gives 1.0f, and a
// missing field gives 0.0f.
float ControlFields::Float(const std::string& name) const {
    uint32_t bits = Unsigned(name);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

std::u16string ControlFields::Text(const std::string& name) const {
    const ControlValue* value = Find(name);
    return value ? value->text : std::u16string();
}

const std::vector<ControlFields>& ControlFields::Entries(const std::string& name) const {
    // A static empty list lets a missing field return a reference without a dangling temporary.
    static const std::vector<ControlFields> kNone;
    const ControlValue* value = Find(name);
    return value ? value->entries : kNone;
}

const std::vector<ControlRecord>& ControlFields::Controls(const std::string& name) const {
    static const std::vector<ControlRecord> kNone;
    const ControlValue* value = Find(name);
    return value ? value->controls : kNone;
}

ControlRecord ControlRecord::Make(uint32_t kind) {
    ControlRecord record;
    record.kind = kind;
    // A kind without a spec gets an extra with no layout, so every lookup on it returns null or
    // zero.
    if (const ControlKindSpec* spec = FindControlKind(kind)) record.extra = ControlFields::For(spec->fields);
    return record;
}

bool ReadControlRecord(ResourceReader& in, ControlRecord& record, std::string& error, int depth) {
    uint32_t kind = in.U32();
    uint32_t length = in.U32();
    if (!in.Ok()) {
        error = "a control record is cut short";
        return false;
    }
    // All field reads below go through payload, which is bounded by length, so a damaged field
    // cannot read into the next record. The check on in afterwards catches a length that passes
    // the enclosure.
    ResourceReader payload = in.Sub(length);
    if (!in.Ok()) {
        error = "control of kind " + std::to_string(kind) + ": a payload of " + std::to_string(length) +
                " bytes passes the end of its enclosure";
        return false;
    }
    // Make runs before the spec check so that a record of an unlisted kind still keeps its kind
    // number.
    record = ControlRecord::Make(kind);
    const ControlKindSpec* spec = record.Spec();
    if (!spec) {
        // The payload is kept byte for byte so the writer can reproduce the record unchanged.
        record.unbuilt.assign(payload.Data(), payload.Data() + payload.Size());
        return true;
    }
    const std::string where = std::string(spec->name) + " ";
    record.id = payload.I32();
    record.left = payload.I32();
    record.top = payload.I32();
    record.right = payload.I32();
    record.bottom = payload.I32();
    record.flags = payload.U32();
    record.style = payload.U32();
    record.font = payload.U32();
    if (!payload.Ok()) {
        error = where + "record: the base fields pass the end of the payload";
        return false;
    }
    // Only -1 through 59999 are accepted; 60000 and above fail the whole record.
    if (record.id < ControlLimits::kMinControlId || record.id > ControlLimits::kMaxControlId) {
        error = where + "record: id " + std::to_string(record.id) + " is out of range";
        return false;
    }
    // Messages from here on name the kind and id, for example "label 7: text".
    const std::string named = where + std::to_string(record.id) + ": ";
    return ReadText(payload, record.text, named + "text", error) &&
           ReadText(payload, record.tooltip, named + "tooltip", error) &&
           ReadFields(payload, spec->fields, record.flags, record.extra, named, error, depth);
}

void WriteControlRecord(ResourceWriter& out, const ControlRecord& record) {
    out.U32(record.kind);
    // The length is written as 0 and patched once the payload size is known. With lengthAt 4 and
    // an end position of 60, the patched length is 60 - 4 - 4 = 52.
    size_t lengthAt = out.Position();
    out.U32(0);
    const ControlKindSpec* spec = record.Spec();
    if (!spec) {
        out.Bytes(record.unbuilt);
    } else {
        out.I32(record.id);
        out.I32(record.left);
        out.I32(record.top);
        out.I32(record.right);
        out.I32(record.bottom);
        out.U32(record.flags);
        out.U32(record.style);
        out.U32(record.font);
        WriteText(out, record.text);
        WriteText(out, record.tooltip);
        // The record's flags are passed so that the same optional fields are written as the reader
        // would read.
        WriteFields(out, spec->fields, record.flags, record.extra);
    }
    out.PatchU32(lengthAt, static_cast<uint32_t>(out.Position() - lengthAt - 4));
}
