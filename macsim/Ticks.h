// The tick count of the simulated Mac: sixtieths of a second since the host started,
// from its monotonic clock, or from the driven event clock while a test drives it.
#pragma once

#include "MacTypes.h"

UInt32 TickCount();
