// The test process's peak resident size, to bound what a piece of work holds at its most:
// reset the peak, do the work, read the peak.
#pragma once

#include <cstddef>

namespace wyntest {

// Starts the peak over from the process's resident size now, and answers that size in bytes.
size_t ResetPeakResident();

// The largest resident size since the last reset (or the process's start), in bytes.
size_t PeakResident();

}  // namespace wyntest
