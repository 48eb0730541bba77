// The text side of the spin edit's value: parsing what the user typed, the variable step
// that follows the value's magnitude, and formatting the value with the control's format.
#pragma once

#include "WYNString.h"
#include "WYNTypes.h"

// Units of the formatted value, its terminator included.
constexpr int kSpinTextUnits = 504;
// Units of typed text that the parser reads.
constexpr int kSpinParseUnits = 103;

// The number at the start of text (0 when there is none), its exponent held within ±19 so
// no typed text overflows a float; high above high, low at or below low.
float Limite(const WCHAR* text, float low, float high);

// The variable step for value v going up or down: a tenth, a fifth or a half of the
// value's power of ten by where it lies in the decade, never below minimum; zero steps by
// line. A negative value always steps by a tenth.
float SpinBaseIncrement(float v, bool up, float line, float minimum);

// True when format holds exactly one conversion and it takes a double (e E f g G, with
// flags, width and precision written as digits); every other percent sign must be "%%".
bool IsSingleFloatFormat(const WCHAR* format);

// The value through format, cut to kSpinTextUnits - 1 units. A format that is not a single
// float conversion is not used: the value is written as "%g" would.
WYNString FormatSpinValue(const WCHAR* format, double value);
