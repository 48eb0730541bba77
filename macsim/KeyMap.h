// Which keys are held, as the keyboard map the Mac keeps: 128 key codes, one bit each,
// key code k in byte k / 8 at bit k % 8, the bytes read as four big-endian words. The
// event layer feeds it as keys go down and up; it starts with nothing pressed.
#pragma once

#include "MacTypes.h"

typedef UInt32 KeyMap[4];

void GetKeys(KeyMap keys);

namespace macsim {

void SetKeyDown(UInt32 keyCode, bool down);
// Nothing pressed (between tests).
void ReleaseAllKeys();

}  // namespace macsim
