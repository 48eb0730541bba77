// One keyboard shortcut: a virtual-key code with its modifiers and the command it runs.
#pragma once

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

private:
    int key_ = 0;
    int modifiers_ = 0;
    int command_ = 0;
    bool editable_ = false;
    int menu_ = 0;
};
