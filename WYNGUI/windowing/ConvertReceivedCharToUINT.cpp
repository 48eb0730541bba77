#include "ConvertReceivedCharToUINT.h"

#include "CarbonEvents.h"

namespace {

constexpr UniChar kFunctionKeyChar = 0x10;
constexpr UInt32 kLastMainKeyCode = 0x51;  // keypad digits lie above
constexpr UINT kKeypadBase = 0x60;

struct KeyCodeEntry {
    UInt32 keyCode;
    UINT key;
};

const KeyCodeEntry kFunctionKeys[] = {
    {0x7A, 0x70}, {0x78, 0x71}, {0x63, 0x72}, {0x76, 0x73}, {0x60, 0x74}, {0x61, 0x75},
    {0x62, 0x76}, {0x64, 0x77}, {0x65, 0x78}, {0x6D, 0x79}, {0x67, 0x7A}, {0x6F, 0x7B},
    {0x69, UINT(-1)}, {0x6B, UINT(-1)}, {0x71, UINT(-1)},
};

// *, +, -, / of the keypad.
const KeyCodeEntry kKeypadOperators[] = {{0x43, 0x6A}, {0x45, 0x6B}, {0x4E, 0x6D}, {0x4B, 0x6F}};

// Keys known by their character alone; none types text.
struct CharEntry {
    UniChar character;
    UINT key;
};
const CharEntry kSpecialChars[] = {
    {0x7F, 0x2E},  // forward delete
    {0x03, 13},    // Enter
    {0x0B, 3},     // Page Up
    {0x0C, 4},     // Page Down
    {0x04, 5},     // End
    {0x01, 6},     // Home
};

// Arrows need their key code too: the same characters come from Control with a letter.
struct ArrowEntry {
    UniChar character;
    UInt32 keyCode;
    UINT key;
};
const ArrowEntry kArrows[] = {{0x1C, 0x7B, 7}, {0x1D, 0x7C, 11}, {0x1E, 0x7E, 10}, {0x1F, 0x7D, 12}};

// Digits typed without Shift on keyboards that put accented letters on the digit row.
const CharEntry kAccentedDigits[] = {{0xE9, '2'}, {0xE8, '7'}, {0xE7, '9'}, {0xE0, '0'}};

// Command with these letters types the control character of the edit command.
const CharEntry kCommandText[] = {{'a', 1}, {'c', 3}, {'v', 0x16}, {'x', 0x18}, {'z', 0x1A}};

template <class Table, class Match>
const auto* Find(const Table& table, Match match)
{
    for (const auto& entry : table)
        if (match(entry))
            return &entry;
    return static_cast<decltype(&table[0])>(nullptr);
}

bool IsKeypadDigit(UniChar c, UInt32 keyCode) { return keyCode > kLastMainKeyCode && c >= '0' && c <= '9'; }

// Whether the digit is text is decided by the caller: with Control or Option it is not.
void KeypadDigit(UniChar c, ReceivedKey& out)
{
    out.key = kKeypadBase + (c - '0');
    out.textChar = c;
    out.mayUpperCase = false;
}

}  // namespace

ReceivedKey ConvertReceivedCharToUINT(UniChar c, UInt32 k, UInt32 m)
{
    ReceivedKey out;
    if (c == kFunctionKeyChar && k > 0x5F) {
        if (const auto* f = Find(kFunctionKeys, [k](const KeyCodeEntry& e) { return e.keyCode == k; }))
            out.key = f->key;
        return out;
    }
    const auto* keypadOp = Find(kKeypadOperators, [k](const KeyCodeEntry& e) { return e.keyCode == k; });
    if (m & cmdKey) {
        out.key = c;
        if (const auto* t = Find(kCommandText, [c](const CharEntry& e) { return e.character == c; })) {
            out.isText = true;
            out.textChar = t->key;
        } else if (IsKeypadDigit(c, k)) {
            KeypadDigit(c, out);
            out.isText = true;
        } else if (keypadOp) {
            out.key = keypadOp->key;
            out.mayUpperCase = false;
        } else if (c >= 'a' && c <= 'z') {
            out.key = c - 'a' + 'A';
        }
        return out;
    }
    if ((m & controlKey) && c >= 1 && c <= 0x1A) {
        out.key = c + 0x40;
        return out;
    }
    out.key = c;
    out.isText = c > 0x1F && !(m & (controlKey | optionKey));
    if (IsKeypadDigit(c, k))
        KeypadDigit(c, out);
    if (const auto* s = Find(kSpecialChars, [c](const CharEntry& e) { return e.character == c; })) {
        out.key = s->key;
        out.isText = false;
    } else if (keypadOp) {
        out.key = keypadOp->key;
        out.textChar = c;
        out.mayUpperCase = false;
    } else if (const auto* a = Find(kArrows, [c, k](const ArrowEntry& e) { return e.character == c && e.keyCode == k; })) {
        out.key = a->key;
        out.isText = false;
    } else if (const auto* d = Find(kAccentedDigits, [c](const CharEntry& e) { return e.character == c; })) {
        out.key = d->key;
        out.textChar = c;
    }
    return out;
}

UINT KeyHandlerCode(const ReceivedKey& received)
{
    UINT key = received.key;
    if (received.isText && received.mayUpperCase && key >= 'a' && key <= 'z')
        key = key - 'a' + 'A';
    return key;
}
