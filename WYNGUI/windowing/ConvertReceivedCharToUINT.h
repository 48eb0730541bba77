// The translation of a Mac key (character, virtual key code, modifier word) into the
// framework's key code, and whether the key types text.
#pragma once

#include "MacTypes.h"
#include "WYNTypes.h"

struct ReceivedKey {
    // The framework's key code; 0 for a function key the framework does not know, and
    // UINT(-1) for F13 to F15.
    UINT key = 0;
    // The key types text; the text is textChar, or the key when textChar is 0.
    bool isText = false;
    // A text key's code may be given in upper case (letters reach key handlers so).
    bool mayUpperCase = true;
    UINT textChar = 0;
};

ReceivedKey ConvertReceivedCharToUINT(UniChar character, UInt32 keyCode, UInt32 modifiers);

// The code key handlers receive: upper-cased when the key types text and may be.
UINT KeyHandlerCode(const ReceivedKey& received);
