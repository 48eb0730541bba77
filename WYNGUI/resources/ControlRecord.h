// A control record of a dialog resource as plain values, its reader and its writer. The
// byte layout and each kind's own fields are in ControlKinds.h; the reader checks every
// count and length against the payload that encloses it, so a damaged record fails with a
// message and never reads outside the bytes it was given.
#pragma once

#include "ControlKinds.h"
#include "ResourceBytes.h"

#include <cstdint>
#include <string>
#include <vector>

struct ControlRecord;
struct ControlFields;

// One field's value; which member holds it follows the field's type.
struct ControlValue {
    uint32_t word = 0;                    // Int, Unsigned and Byte; Float as its bits
    std::u16string text;                  // Text, Format
    std::vector<ControlFields> entries;   // Entries
    std::vector<ControlRecord> controls;  // Controls
};

// The values of a layout (a kind's fields, or one entry's), one per field in its order.
// A field whose flags are absent from the record keeps its default value.
struct ControlFields {
    const ControlLayout* layout = nullptr;
    std::vector<ControlValue> values;

    // A layout's fields, each at its zero value.
    static ControlFields For(const ControlLayout& layout);

    // By field name; null (or 0, empty) when the layout has no such field.
    const ControlValue* Find(const std::string& name) const;
    ControlValue* Find(const std::string& name);
    int32_t Int(const std::string& name) const;
    uint32_t Unsigned(const std::string& name) const;
    float Float(const std::string& name) const;
    std::u16string Text(const std::string& name) const;
    const std::vector<ControlFields>& Entries(const std::string& name) const;
    const std::vector<ControlRecord>& Controls(const std::string& name) const;
};

struct ControlRecord {
    uint32_t kind = 1;
    int32_t id = 0;
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    uint32_t flags = 0;
    uint32_t style = 0;  // as stored; CompletedStyle() adds the kind's default
    uint32_t font = 0;
    std::u16string text, tooltip;  // up to their first 0 unit
    ControlFields extra;           // the kind's own fields (ControlKinds.h)
    // Payload bytes of a kind that builds no control, kept so the record can be written
    // back as it was.
    std::vector<uint8_t> unbuilt;

    // A record of `kind` with every field at zero; the kind needs no spec.
    static ControlRecord Make(uint32_t kind);

    const ControlKindSpec* Spec() const { return FindControlKind(kind); }
    bool Builds() const { return Spec() != nullptr; }
    uint32_t CompletedStyle() const { return CompleteTextStyle(kind, style); }
    bool Visible() const { return !(flags & 0x1); }
    bool Enabled() const { return !(flags & 0x2); }
};

// Reads one record at the cursor, which ends where the enclosing payload or file ends; the
// cursor is left after the record. False with a message (the first fault found) when the
// record is damaged: a count or length that passes its enclosure, a text over 10,000
// units, containers nested deeper than ControlLimits::kMaxNesting, an id out of range.
bool ReadControlRecord(ResourceReader& in, ControlRecord& record, std::string& error, int depth = 0);

// Appends the record: kind, payload length, payload. Texts are stored with their
// terminator (an empty text with a count of 0).
void WriteControlRecord(ResourceWriter& out, const ControlRecord& record);
