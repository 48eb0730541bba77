// QuickDraw pictures, as far as an image well's content needs them: what is drawn between
// OpenCPicture and ClosePicture is kept, and DrawPicture draws it again, scaled into any
// rectangle. A picture keeps the pixels drawn, not the drawing calls: while it is open the
// current port is the picture's own 32-bit world, whose coordinates are those of its frame,
// and the port that was current sees none of it.
#pragma once

#include "Fonts.h"
#include "QuickDraw.h"

typedef struct OpaquePicHandle* PicHandle;

struct OpenCPicParams {
    Rect srcRect;  // the frame
    Fixed hRes;
    Fixed vRes;
    SInt16 version;
    SInt16 reserved1;
    SInt32 reserved2;
};

// Null for a null or empty frame, or when another picture is open on this thread.
PicHandle OpenCPicture(const OpenCPicParams* params);
void ClosePicture();
void KillPicture(PicHandle picture);
// Draws the picture's frame scaled into dstRect of the current port.
void DrawPicture(PicHandle picture, const Rect* dstRect);
Rect* QDGetPictureBounds(PicHandle picture, Rect* outRect);
