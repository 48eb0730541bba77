// What each control kind of a dialog record carries after the base payload, written down
// once: the record reader and writer (ControlRecord.h), the resource compiler's source
// reader and its decompiler all walk these tables, so a kind's fields cannot mean one
// thing to the writer and another to the reader.
//
// A control record is
//
//   0   4 bytes   kind
//   4   4 bytes   payload length L
//   8   L bytes   payload: the base fields, then the kind's own fields
//
// and the base fields, for every kind that builds a control, are
//
//   identifier, left, top, right, bottom (i32; right and bottom exclusive), flags (u32;
//   0x1 hidden, 0x2 disabled), text style (u32), font id (u32), then the text and the
//   tooltip, each as a u32 count of units with the terminating 0 unit (0 for none) and
//   the units.
//
// Every number is big-endian, floats are IEEE 754 single precision, texts UTF-16
// big-endian. A reader continues at the end of the payload whatever the kind read, so a
// payload may be longer than its fields.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ControlLimits {
// Units a stored text holds at most, its terminator included.
constexpr uint32_t kMaxTextUnits = 10000;
// Containers inside containers: deeper records are taken for damage.
constexpr int kMaxNesting = 16;
// A control's id: -1 for none, else below 60000, where the framework's windows keep the
// ids of their own timers (a control's timer runs under its id).
constexpr int32_t kMinControlId = -1;
constexpr int32_t kMaxControlId = 59999;
// Flag of a frame check box whose record carries member records.
constexpr uint32_t kFrameCheckBoxMembers = 0x8000000;
}  // namespace ControlLimits

enum class ControlFieldType : uint8_t {
    Int,       // i32
    Unsigned,  // u32
    Float,     // IEEE 754 single
    Byte,      // one byte
    Text,      // u32 count of units with the terminating 0 (0: empty), then the units
    Format,    // u32 count of units without a terminator, then the units
    Entries,   // u32 count, then that many entries laid out as the field's entry layout
    Controls,  // u32 count, then that many complete control records
};

struct ControlEntryLayout;

struct ControlFieldSpec {
    const char* name;
    ControlFieldType type;
    const ControlEntryLayout* entry = nullptr;  // Entries: the layout of one entry
    uint32_t onlyWithFlags = 0;  // present only when the base flags hold all these bits
};

using ControlLayout = std::vector<ControlFieldSpec>;

// One entry of an Entries field: the word that names it in a source, and its fields.
struct ControlEntryLayout {
    const char* word;
    ControlLayout fields;
};

struct ControlKindSpec {
    uint32_t kind;
    const char* name;       // the kind's word in a resource source
    const char* className;  // the class the framework builds
    uint32_t defaultStyle;  // completes the record's text style
    ControlLayout fields;   // after the base payload
};

// The description of a kind that builds a control; null for 0, 16, 32 and above 38 (a reader
// skips such records by their length).
const ControlKindSpec* FindControlKind(uint32_t kind);
// The description named by this source word; null when none.
const ControlKindSpec* FindControlKind(const std::string& name);
// Every kind that builds a control, in kind order.
const std::vector<ControlKindSpec>& ControlKinds();

// The text style a control of `kind` gets from a record's style: alignment bits 0-2 that
// are exactly 1, 2 or 4 take the default's other bits; otherwise the whole default is
// added.
uint32_t CompleteTextStyle(uint32_t kind, uint32_t style);
