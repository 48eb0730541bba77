/*
 * Maps key names and typed characters to Mac key codes through kKeys, a single table of the US
 * layout. Each row joins a name, the virtual key code, and the characters typed without and with
 * Shift. Both lookups scan the table in order and take the first matching row.
 */
#include "MacKeys.h"

#include <cstring>

namespace macsim {
namespace {

// Keys with no distinct shifted character, such as Return or the arrows, hold the same code in
// both character fields.
struct Entry {
    const char* name;
    UInt32 keyCode;
    UInt8 charCode;
    UInt8 shifted;
};

// The US keyboard.
const Entry kKeys[] = {
    {"a", 0x00, 'a', 'A'}, {"s", 0x01, 's', 'S'}, {"d", 0x02, 'd', 'D'}, {"f", 0x03, 'f', 'F'},
    {"h", 0x04, 'h', 'H'}, {"g", 0x05, 'g', 'G'}, {"z", 0x06, 'z', 'Z'}, {"x", 0x07, 'x', 'X'},
    {"c", 0x08, 'c', 'C'}, {"v", 0x09, 'v', 'V'}, {"b", 0x0B, 'b', 'B'}, {"q", 0x0C, 'q', 'Q'},
    {"w", 0x0D, 'w', 'W'}, {"e", 0x0E, 'e', 'E'}, {"r", 0x0F, 'r', 'R'}, {"y", 0x10, 'y', 'Y'},
    {"t", 0x11, 't', 'T'}, {"1", 0x12, '1', '!'}, {"2", 0x13, '2', '@'}, {"3", 0x14, '3', '#'},
    {"4", 0x15, '4', '$'}, {"6", 0x16, '6', '^'}, {"5", 0x17, '5', '%'}, {"equal", 0x18, '=', '+'},
    {"9", 0x19, '9', '('}, {"7", 0x1A, '7', '&'}, {"minus", 0x1B, '-', '_'}, {"8", 0x1C, '8', '*'},
    {"0", 0x1D, '0', ')'}, {"bracketright", 0x1E, ']', '}'}, {"o", 0x1F, 'o', 'O'}, {"u", 0x20, 'u', 'U'},
    {"bracketleft", 0x21, '[', '{'}, {"i", 0x22, 'i', 'I'}, {"p", 0x23, 'p', 'P'}, {"Return", 0x24, 0x0D, 0x0D},
    {"l", 0x25, 'l', 'L'}, {"j", 0x26, 'j', 'J'}, {"apostrophe", 0x27, '\'', '"'}, {"k", 0x28, 'k', 'K'},
    {"semicolon", 0x29, ';', ':'}, {"backslash", 0x2A, '\\', '|'}, {"comma", 0x2B, ',', '<'},
    {"slash", 0x2C, '/', '?'}, {"n", 0x2D, 'n', 'N'}, {"m", 0x2E, 'm', 'M'}, {"period", 0x2F, '.', '>'},
    {"Tab", 0x30, 0x09, 0x09}, {"space", 0x31, ' ', ' '}, {"grave", 0x32, '`', '~'},
    {"BackSpace", 0x33, 0x08, 0x08}, {"Escape", 0x35, 0x1B, 0x1B},
    {"KP_Decimal", 0x41, '.', '.'}, {"KP_Multiply", 0x43, '*', '*'}, {"KP_Add", 0x45, '+', '+'},
    {"KP_Divide", 0x4B, '/', '/'}, {"KP_Enter", 0x4C, 0x03, 0x03}, {"KP_Subtract", 0x4E, '-', '-'},
    {"KP_Equal", 0x51, '=', '='}, {"KP_0", 0x52, '0', '0'}, {"KP_1", 0x53, '1', '1'}, {"KP_2", 0x54, '2', '2'},
    {"KP_3", 0x55, '3', '3'}, {"KP_4", 0x56, '4', '4'}, {"KP_5", 0x57, '5', '5'}, {"KP_6", 0x58, '6', '6'},
    {"KP_7", 0x59, '7', '7'}, {"KP_8", 0x5B, '8', '8'}, {"KP_9", 0x5C, '9', '9'},
    {"F5", 0x60, 0x10, 0x10}, {"F6", 0x61, 0x10, 0x10}, {"F7", 0x62, 0x10, 0x10}, {"F3", 0x63, 0x10, 0x10},
    {"F8", 0x64, 0x10, 0x10}, {"F9", 0x65, 0x10, 0x10}, {"F11", 0x67, 0x10, 0x10}, {"F13", 0x69, 0x10, 0x10},
    {"F14", 0x6B, 0x10, 0x10}, {"F10", 0x6D, 0x10, 0x10}, {"F12", 0x6F, 0x10, 0x10}, {"F15", 0x71, 0x10, 0x10},
    {"Help", 0x72, 0x05, 0x05}, {"Home", 0x73, 0x01, 0x01}, {"Prior", 0x74, 0x0B, 0x0B},
    {"Delete", 0x75, 0x7F, 0x7F}, {"F4", 0x76, 0x10, 0x10}, {"End", 0x77, 0x04, 0x04}, {"F2", 0x78, 0x10, 0x10},
    {"Next", 0x79, 0x0C, 0x0C}, {"F1", 0x7A, 0x10, 0x10}, {"Left", 0x7B, 0x1C, 0x1C},
    {"Right", 0x7C, 0x1D, 0x1D}, {"Down", 0x7D, 0x1F, 0x1F}, {"Up", 0x7E, 0x1E, 0x1E},
};

}  // namespace

bool FindMacKey(const std::string& name, MacKey& key)
{
    // Names compare byte for byte, so "return" does not find "Return".
    for (const Entry& e : kKeys)
        if (name == e.name) {
            // The row is copied into the caller's MacKey; key is left untouched when no name
            // matches.
            key = {e.keyCode, e.charCode, e.shifted};
            return true;
        }
    return false;
}

bool FindMacKeyForChar(char c, MacKey& key, bool& shift)
{
    // The main keyboard first: "5" is the 5 key, not the keypad's.
    for (const Entry& e : kKeys) {
        // Keypad rows are never chosen here, so '*' and '+' come from the 8 and equal keys with
        // Shift.
        if (std::strncmp(e.name, "KP_", 3) == 0)
            continue;
        // Control codes match too: '\r' finds Return and '\t' finds Tab. Every function key types
        // 0x10, so 0x10 gives the first such row, F5.
        if (e.charCode == UInt8(c) || e.shifted == UInt8(c)) {
            key = {e.keyCode, e.charCode, e.shifted};
            // Shift is needed only when c matches the shifted code alone. 'A' on the a row sets
            // it, while space, which types the same code both ways, leaves it false.
            shift = e.charCode != UInt8(c);
            return true;
        }
    }
    return false;
}

}  // namespace macsim
