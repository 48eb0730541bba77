// An offscreen world of the simulated drawing layer, made current for one test, restored
// and disposed afterwards, with direct access to its pixels (stored A, R, G, B).
#pragma once

#include "QuickDraw.h"

#include <gtest/gtest.h>

#include <string>

namespace wyntest {

class TestWorld {
public:
    explicit TestWorld(Rect bounds)
    {
        GetGWorld(&savedPort_, &savedDevice_);
        EXPECT_EQ(NewGWorld(&world_, 32, &bounds, nullptr, nullptr, 0), noErr);
        SetGWorld(world_, nullptr);
    }
    ~TestWorld()
    {
        SetGWorld(savedPort_, savedDevice_);
        DisposeGWorld(world_);
    }
    TestWorld(const TestWorld&) = delete;
    TestWorld& operator=(const TestWorld&) = delete;

    GWorldPtr get() const { return world_; }
    const BitMap* map() const { return GetPortBitMapForCopyBits(world_); }

    // The pixel at local (h, v) as 0xAARRGGBB, or its colour alone as 0xRRGGBB.
    UInt32 At(int h, int v) const
    {
        const UInt8* p = PixelAt(h, v);
        return UInt32(p[0]) << 24 | UInt32(p[1]) << 16 | UInt32(p[2]) << 8 | p[3];
    }
    UInt32 Rgb(int h, int v) const { return At(h, v) & 0xFFFFFF; }
    void Set(int h, int v, UInt32 argb) const
    {
        UInt8* p = PixelAt(h, v);
        p[0] = UInt8(argb >> 24);
        p[1] = UInt8(argb >> 16);
        p[2] = UInt8(argb >> 8);
        p[3] = UInt8(argb);
    }

    // One character a pixel, rows ended by '|': '.' white, '#' black, with markRed 'r' red
    // (all opaque), '?' anything else.
    std::string Picture(bool markRed = false) const
    {
        const Rect b = (*GetGWorldPixMap(world_))->bounds;
        std::string s;
        for (int v = b.top; v < b.bottom; ++v) {
            for (int h = b.left; h < b.right; ++h) {
                const UInt32 c = At(h, v);
                s += c == 0xFFFFFFFF ? '.' : c == 0xFF000000 ? '#' : markRed && c == 0xFFFF0000 ? 'r' : '?';
            }
            s += '|';
        }
        return s;
    }

private:
    UInt8* PixelAt(int h, int v) const
    {
        PixMapHandle pm = GetGWorldPixMap(world_);
        const Rect& b = (*pm)->bounds;
        return static_cast<UInt8*>(GetPixBaseAddr(pm)) + (v - b.top) * GetPixRowBytes(pm) + (h - b.left) * 4;
    }

    GWorldPtr world_ = nullptr;
    CGrafPtr savedPort_ = nullptr;
    GDHandle savedDevice_ = nullptr;
};

}  // namespace wyntest
