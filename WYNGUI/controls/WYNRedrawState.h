// What the dialog's next paint pass must do with a control.
#pragma once

#include <cstdint>

typedef uint8_t WYNRedrawState;

enum : WYNRedrawState {
    kRedrawClean = 0,
    kRedrawChanged = 1,
    kRedrawFull = 2,
    kRedrawErase = 3,  // the control was hidden: its area goes back to the background
    kRedrawNever = 0xFF,
};
