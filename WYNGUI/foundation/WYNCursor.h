// The cursor by id, and showing or hiding it. Ids: 0 leaves the cursor as it is, 1 the
// arrow, 2 the I-beam, 3 the animated wait cursor, 14 an invisible cursor; every other id
// is a 16 x 16 cursor built from part 0 of a picture resource, which the drawing layer
// hands over through the picture source below.
#pragma once

#include "WYNTypes.h"

#include <cstdint>

// Fills pixels with the 16 rows of 16 pixels (top row first, each 0xRRGGBB) of part 0 of
// the picture resource; false when there is no such picture.
typedef bool (*WYNCursorPictureSource)(int pictureId, uint32_t pixels[256]);
void WYNSetCursorPictureSource(WYNCursorPictureSource source);

// Sets the cursor; answers the id set before the last change (the same answer, and no
// change, when id is already the cursor). A picture pixel with blue 0x80 is transparent,
// else one with green 0 is black (any other stays inverting); a pixel with red 0x80 is the
// hot spot.
int WYNSetCursor(int id);
// Shows or hides the cursor; only a change of state reaches the system, so calls do not
// nest.
void WYNShowCursor(bool show);
// Back to the initial state: no cursor set, shown (between tests).
void WYNResetCursorState();
