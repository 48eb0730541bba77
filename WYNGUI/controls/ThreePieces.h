// A button face from three pictures of one resource part: the left end at the rectangle's
// left, the right end against its right, and the middle stretched between them.
#pragma once

#include "WYNRect.h"

class WYNTrueColorDC;

void DrawThreePieces(WYNTrueColorDC* dc, const WYNRect& rect, unsigned left, unsigned middle, unsigned right,
                     unsigned part, int copyType);
