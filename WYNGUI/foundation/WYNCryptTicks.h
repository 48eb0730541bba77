// The millisecond tick count the encryption layer draws its counts and mask seeds from.
#pragma once

#include <cstdint>

uint32_t WYNCryptTickCount();
