// The window an OpenGL blit draws into. The drawing surface sets up a plain 2-D view of
// the client area and hands over rows of 3-byte pixels (red, green, blue), rows padded to 4
// bytes and stored bottom row first, at a raster position counted from the client area's
// bottom-left corner. WYNPortGLWindow is the stand-in that puts them into a port.
#pragma once

#include "WYNRect.h"
#include "WYNTypes.h"

class WYNOpenGLWindow {
public:
    virtual ~WYNOpenGLWindow() = default;
    // Makes the window's context current (true) or lets it go (false).
    virtual void MakeCurrent(bool current) = 0;
    virtual WYNRect GetClientRect() const = 0;
    virtual void DrawPixels(int rasterX, int rasterY, int w, int h, const BYTE* rgbRows) = 0;
    // Shows what was drawn.
    virtual void Flush() = 0;
};
