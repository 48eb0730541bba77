// One keyboard shortcut: a virtual-key code with its modifiers and the command it runs.
#pragma once

#include "WYNString.h"

#include <cstdint>

class WYNStream;

class WYNAccelerator {
public:
    enum : int { kShift = 0x4, kControl = 0x8, kAlt = 0x10, kModifierMask = 0x1C };

    WYNAccelerator() = default;
    WYNAccelerator(int key, int modifiers, int commandID, bool editable, int menuID)
        : key_(key), modifiers_(modifiers & kModifierMask), command_(commandID), editable_(editable), menu_(menuID)
    {
    }

    int Key() const { return key_; }
    int Modifiers() const { return modifiers_; }
    int CommandID() const { return command_; }
    bool Editable() const { return editable_; }
    int MenuID() const { return menu_; }
    void Key(int key) { key_ = key; }
    void Modifiers(int modifiers) { modifiers_ = modifiers; }
    void CommandID(int commandID) { command_ = commandID; }
    void Editable(bool editable) { editable_ = editable; }
    void MenuID(int menuID) { menu_ = menuID; }

    bool NeedsShift() const { return (modifiers_ & kShift) != 0; }
    bool NeedsControl() const { return (modifiers_ & kControl) != 0; }
    bool NeedsAlt() const { return (modifiers_ & kAlt) != 0; }
    // The key with exactly these modifiers: a shortcut without Shift does not answer Shift.
    bool Matches(int key, bool shift, bool control, bool alt) const
    {
        return key == key_ && shift == NeedsShift() && control == NeedsControl() && alt == NeedsAlt();
    }

    // The five values of the user file, each tagged; Read changes nothing unless all five
    // were read.
    bool Read(WYNStream& stream);
    bool Write(WYNStream& stream) const;

    // "Ctrl+", "Shift+", "Alt+" as set, then the key's name; empty without a key.
    WYNString String() const;
    // The key equivalent a Carbon menu shows: a virtual key code with a glyph, or a
    // character when the glyph is 0; and the menu modifier bits.
    int8_t MacKey() const;
    int16_t MacKeyGlyph() const;
    uint8_t MacModifers() const;

    // False for the keys that can carry a shortcut.
    static bool IsKeyModifier(int key);
    static int Numpad0Key() { return 0x60; }

private:
    int key_ = 0;
    int modifiers_ = 0;
    int command_ = 0;
    bool editable_ = false;
    int menu_ = 0;
};
