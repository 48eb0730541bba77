// What the picture and the drawing surface share on their way to a window port: 16-bit
// QuickDraw rectangles and the copy of an offscreen world into the port.
#pragma once

#include "QuickDraw.h"

// QuickDraw coordinates are 16-bit: larger values are held at the nearer end.
Rect QuickDrawRect(int left, int top, int right, int bottom);

// Copies from (in the world's coordinates) to to (in the port's), with a black foreground so
// the colours are not tinted; the current port is restored afterwards.
void CopyWorldToPort(GWorldPtr world, const Rect& from, CGrafPtr port, const Rect& to);
