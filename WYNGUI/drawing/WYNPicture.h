// A picture that owns its pixels: built empty, from a caller's buffer, at a size, or from
// the picture resource file by id and part number (through a shared cache). Pictures are
// values: copies and assignment are deep.
#pragma once

#include "CCriticalSection.h"
#include "QuickDraw.h"
#include "WYNPictureBits.h"
#include "WYNPoint.h"
#include "WYNRect.h"
#include "WYNSize.h"

#include <string>

class WYNPicture : public WYNPictureBits {
public:
    enum ECropPosition {
        kTopLeft, kTop, kTopRight, kLeft, kCentre, kRight, kBottomLeft, kBottom, kBottomRight
    };
    enum EResizeMethod { kNoScale = 0, kAreaAverage = 1, kAreaAverage2 = 2 };

    // 1 for an empty picture; the record's first word (its part count) for a resource
    // picture; otherwise what the constructor was given. Nothing in drawing reads it.
    int32_t firstWord = 1;

    WYNPicture() = default;
    WYNPicture(const WYNPicture& other);
    // A private copy of the caller's pixels, laid out with CalcLargeurLigne(width, flags).
    WYNPicture(const BYTE* pixels, int32_t width, int32_t height, int32_t flags, int32_t first);
    // Pixels left uninitialised.
    WYNPicture(const WYNSize& size, int32_t flags, int32_t first);
    // Part `part` of picture `id` of the picture resource file. A missing or damaged
    // resource gives a 1×1 fully transparent picture.
    WYNPicture(unsigned id, unsigned part);
    ~WYNPicture();

    WYNPicture& operator=(const WYNPicture& other);
    void Swap(WYNPicture& other);

    // which bit 0 limits the width of rect to the picture's, bit 1 the height.
    void ClipRectToPictureSize(WYNRect& rect, int which) const;

    // Mixes the other picture's bytes into this one: weight 0 keeps this, ~1 takes the other.
    void BlendWithPicture(const WYNPicture& other, float weight);
    // Turns a four-byte picture about its centre, keeping its size; uncovered pixels become
    // white and fully transparent.
    void Rotate(float degrees);

    // Crops and resizes act on four-byte pictures; source pixels outside the picture leave
    // their output pixels zero.
    void Crop(const WYNRect& rect);
    void Crop(int32_t w, int32_t h, ECropPosition position);
    void ResizeToWidth(int32_t newWidth, EResizeMethod method);
    void ResizeToHeight(int32_t newHeight, EResizeMethod method);
    void Resize(int32_t w, int32_t h, EResizeMethod method);
    void Resize(int32_t w, int32_t h, const WYNRect& source, int method);

    // Copies rect of a four-byte picture to the port at rect moved by (dx, dy), under the
    // device lock; a picture with transparency is first blended over the port's pixels.
    void SetToDevice(GrafPtr port, const WYNRect* rect, int dx, int dy) const;

    // The simulated Mac path of the picture resource file (".erb"); set by the application
    // object whenever it binds its resource file set. Until then every resource picture is
    // the transparent 1×1 placeholder.
    static void SetResourceFile(const std::string& macPath);

    // Guards the picture resource cache and the reads of the picture file.
    static CCriticalSection ccResource;

private:
    void Allocate(int32_t w, int32_t h, int32_t rb, int32_t f);
    void MakePlaceholder();
    friend class WYNPictureCache;
};

// Rotates p about centre by angle radians (truncating toward zero).
WYNPoint RotatePoint(const WYNPoint& p, const WYNPoint& centre, double angle);
