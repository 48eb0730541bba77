/*
 * Reads and writes a shortcut as five stream values, and turns its key and modifiers into display
 * text and into the key, glyph and modifier values a Carbon menu takes. The Mac forms come from
 * one table searched in order; a key not in it falls back to the low byte of its code and glyph 0.
 */
#include "WYNAccelerator.h"

#include "WYNApplication.h"
#include "WYNStream.h"

#include <cctype>

namespace {

struct MacKeyEntry {
    int key;
    int8_t macKey;
    int16_t glyph;
};

// Keys that menus show as a glyph over a Mac virtual key code, and the keypad operators
// shown as characters.
const MacKeyEntry kMacKeys[] = {
    {0x08, 0x33, 0x17}, {0x09, 0x30, 0x02}, {0x0D, 0x24, 0x0B}, {0x1B, 0x35, 0x1B}, {0x20, 0x31, 0x09},
    {0x21, 0x74, 0x62}, {0x22, 0x79, 0x6B}, {0x23, 0x77, 0x69}, {0x24, 0x73, 0x66}, {0x25, 0x7B, 0x64},
    {0x26, 0x7E, 0x68}, {0x27, 0x7C, 0x65}, {0x28, 0x7D, 0x6A}, {0x2E, 0x75, 0x0A}, {0x2F, 0x72, 0x67},
    {0x60, 0x52, 0x30}, {0x61, 0x53, 0x31}, {0x62, 0x54, 0x32}, {0x63, 0x55, 0x33}, {0x64, 0x56, 0x34},
    {0x65, 0x57, 0x35}, {0x66, 0x58, 0x36}, {0x67, 0x59, 0x37}, {0x68, 0x5B, 0x38}, {0x69, 0x5C, 0x39},
    {0x6A, 0x2A, 0}, {0x6B, 0x2B, 0}, {0x6D, 0x2D, 0}, {0x6E, 0x2C, 0}, {0x6F, 0x2F, 0},
    {0x70, 0x7A, 0x6F}, {0x71, 0x78, 0x70}, {0x72, 0x63, 0x71}, {0x73, 0x76, 0x72}, {0x74, 0x60, 0x73},
    {0x75, 0x61, 0x74}, {0x76, 0x62, 0x75}, {0x77, 0x64, 0x76}, {0x78, 0x65, 0x77}, {0x79, 0x6D, 0x78},
    {0x7A, 0x67, 0x79}, {0x7B, 0x6F, 0x7A}, {0x90, 0, 0}, {0x91, 0, 0},
};

// Linear search that returns the first entry with this key, or null when the key is not in the
// table.
const MacKeyEntry* FindMacKey(int key)
{
    for (const MacKeyEntry& entry : kMacKeys)
        if (entry.key == key)
            return &entry;
    return nullptr;
}

// The string resource naming the key; 0 for keys named otherwise.
int KeyNameString(int key)
{
    switch (key) {
    case 0x0D: return 20;
    case 0x08: return 21;
    case 0x09: return 22;
    case 0x1B: return 23;
    case 0x20: return 24;
    case 0x90: return 56;
    case 0x91: return 57;
    default: break;
    }
    // The two ranges map onto consecutive string ids: 0x21 gives 25 and 0x2F gives 39; 0x60 gives
    // 40 and 0x6F gives 55.
    if (key >= 0x21 && key <= 0x2F)
        return key - 8;
    if (key >= 0x60 && key <= 0x6F)
        return key - 56;
    return 0;
}

}  // namespace

bool WYNAccelerator::Read(WYNStream& stream)
{
    // The locals start at zero and *this is assigned only after all five reads succeed, so a
    // failed read leaves the accelerator as it was.
    int32_t key = 0, modifiers = 0, command = 0, menu = 0;
    BYTE editable = 0;
    if (!stream.ReadInt(key) || !stream.ReadInt(modifiers) || !stream.ReadInt(command) ||
        !stream.ReadByte(editable) || !stream.ReadInt(menu))
        return false;
    *this = WYNAccelerator(key, modifiers, command, editable != 0, menu);
    // The constructor masks the modifiers with kModifierMask; this line then stores the value as
    // read, so bits outside the mask survive a Read and Write round trip.
    modifiers_ = modifiers;
    return true;
}

bool WYNAccelerator::Write(WYNStream& stream) const
{
    // Writes in the order Read expects; && stops at the first failed write.
    return stream.WriteInt(key_) && stream.WriteInt(modifiers_) && stream.WriteInt(command_) &&
           stream.WriteByte(editable_ ? 1 : 0) && stream.WriteInt(menu_);
}

WYNString WYNAccelerator::String() const
{
    WYNString text;
    if (!key_)
        return text;
    if (modifiers_ & kControl)
        text += u"Ctrl+";
    if (modifiers_ & kShift)
        text += u"Shift+";
    if (modifiers_ & kAlt)
        text += u"Alt+";
    // A named key takes its text from the application's string table; with no application, nothing
    // is appended after the modifier prefixes.
    if (int id = KeyNameString(key_)) {
        if (pWYNApplication)
            text += pWYNApplication->GetString(UINT(id));
    } else if (key_ >= 0x70 && key_ <= 0x7B) {
        text += WYNString(("F" + std::to_string(key_ - 0x6F)).c_str());
    } else {
        // Any other key shows its low byte in upper case, e.g. 0x61 and 0x41 both show "A".
        text += WCHAR(std::toupper(key_ & 0xFF));
    }
    return text;
}

int8_t WYNAccelerator::MacKey() const
{
    const MacKeyEntry* entry = FindMacKey(key_);
    // Keys outside the table pass their low byte through as the character.
    return entry ? entry->macKey : int8_t(key_ & 0xFF);
}

int16_t WYNAccelerator::MacKeyGlyph() const
{
    const MacKeyEntry* entry = FindMacKey(key_);
    return entry ? entry->glyph : 0;
}

uint8_t WYNAccelerator::MacModifers() const
{
    // 8 is "no Command key"; Ctrl is shown as the Command key.
    uint8_t mac = (modifiers_ & kControl) ? 0 : 8;
    // Example: Ctrl+Shift gives 0 + 1 = 1; Shift+Alt without Ctrl gives 8 + 1 + 2 = 11.
    if (modifiers_ & kShift)
        mac += 1;
    if (modifiers_ & kAlt)
        mac += 2;
    return mac;
}

bool WYNAccelerator::IsKeyModifier(int key)
{
    // The carrying keys are the table's keys and the named keys, plus 0x30–0x39 and 0x41–0x5A;
    // every other code reports true.
    bool carries = (key >= 0x41 && key <= 0x5A) || (key >= 0x30 && key <= 0x39) || (key >= 0x20 && key <= 0x2F) ||
                   key == 0x0D || key == 0x1B || key == 0x08 || key == 0x09 || (key >= 0x60 && key <= 0x7B) ||
                   key == 0x90 || key == 0x91;
    return !carries;
}
