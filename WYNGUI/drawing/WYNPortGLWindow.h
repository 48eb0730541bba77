// An OpenGL window standing in for the real thing: it draws the pixels it is given into a
// QuickDraw port's pixel map, so the OpenGL path shows on the same window as every blit.
#pragma once

#include "QuickDraw.h"
#include "WYNOpenGLWindow.h"

class WYNPortGLWindow : public WYNOpenGLWindow {
public:
    explicit WYNPortGLWindow(GrafPtr port) : port_(port) {}

    void MakeCurrent(bool current) override { current_ = current; }
    WYNRect GetClientRect() const override;
    void DrawPixels(int rasterX, int rasterY, int w, int h, const BYTE* rgbRows) override;
    void Flush() override { ++flushes_; }

    bool IsCurrent() const { return current_; }
    int Flushes() const { return flushes_; }

private:
    GrafPtr port_;
    bool current_ = false;
    int flushes_ = 0;
};
