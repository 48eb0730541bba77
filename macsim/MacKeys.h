// The keys of the simulated keyboard: each named key has its Mac virtual key code and the
// Mac character code it types (unshifted and shifted). Key names follow the X11 key-symbol
// names ("a", "Return", "Left", "F1", "KP_5", "BackSpace", "Delete"), so the X11 display and
// the script share the table.
#pragma once

#include "MacTypes.h"

#include <string>

namespace macsim {

// The key code given to characters that no key of the keyboard types (input methods,
// other layouts).
constexpr UInt32 kNoMacKeyCode = 0xFF;

struct MacKey {
    UInt32 keyCode = 0;
    UInt8 charCode = 0;         // typed without Shift
    UInt8 shiftedCharCode = 0;  // typed with Shift
};

// False for an unknown name.
bool FindMacKey(const std::string& name, MacKey& key);
// The key that types this printable ASCII character, and whether Shift is needed.
bool FindMacKeyForChar(char c, MacKey& key, bool& shift);

}  // namespace macsim
