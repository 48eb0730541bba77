// Single values on a C stream, most significant byte first whatever the host (the byte
// order of the files these helpers have always written). Lit* read the same order; a
// non-zero swap flag reads least significant byte first instead. A value whose bytes are
// not all there is left as it was.
#pragma once

#include "WYNTypes.h"

#include <cstdio>

// Non-zero: Ecrit* write least significant byte first. Never set by the framework.
extern int bIsMacBuild;

void EcritBYTE(FILE* stream, BYTE value);
void EcritShort(FILE* stream, short value);
void EcritWORD(FILE* stream, WORD value);
void EcritInt(FILE* stream, int value);
void EcritDWORD(FILE* stream, DWORD value);
void EcritLONG(FILE* stream, LONG value);
void EcritFloat(FILE* stream, float value);
// count units of text, two bytes each.
void EcritString(FILE* stream, const WCHAR* text, int count);

void LitBYTE(FILE* stream, BYTE& value, int swap);
void LitShort(FILE* stream, short& value, int swap);
void LitWORD(FILE* stream, WORD& value, int swap);
void LitInt(FILE* stream, int& value, int swap);
void LitDWORD(FILE* stream, DWORD& value, int swap);
void LitLONG(FILE* stream, LONG& value, int swap);
void LitFloat(FILE* stream, float& value, int swap);
