// The full-screen backdrop's vertical gradient, painted into a drawing surface: from the
// first colour on the first stored row (the bottom of the screen) to the second, with a
// pinstripe every four rows.
#pragma once

#include "CLR.h"

class WYNTrueColorDC;

void MakeOSXDeg(WYNTrueColorDC* dc, CLR from, CLR to);
// The same gradient without stripes.
void MakeDeg(WYNTrueColorDC* dc, CLR from, CLR to);
