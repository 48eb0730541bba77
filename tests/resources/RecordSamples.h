// Records with every field set, made from the kinds table, and a deep comparison, for the
// tests of the record readers and writers.
#pragma once

#include "ControlRecord.h"

#include <string>

namespace restest {

// A record of `kind` whose fields all hold distinct non-zero values; containers hold one
// member (a text button), lists two entries.
ControlRecord Filled(uint32_t kind, int salt = 0);

// "" when equal, else the path of the first difference.
std::string Difference(const ControlRecord& a, const ControlRecord& b);

}  // namespace restest
