// PNG files of pixels: screenshots of ports and the screen, reference pictures of tests,
// and the input of the resource compiler. Paths are host paths.
#pragma once

#include "QuickDraw.h"

#include <string>
#include <vector>

namespace macsim {

// 8-bit pixels in the pixel maps' order: bytes (alpha, red, green, blue), rows top-down,
// no padding. Alpha 255 is opaque.
struct PngImage {
    int width = 0;
    int height = 0;
    std::vector<UInt8> argb;
};

// Reads any PNG (palette, grey, 16-bit, interlaced; with or without alpha) as 8-bit ARGB.
// Pictures over 16384 pixels a side, or over 16M pixels, are refused. On failure answers false, leaves image
// empty and says why in *error when given.
bool ReadPng(const std::string& hostPath, PngImage& image, std::string* error = nullptr);

// Writes the image as an 8-bit RGBA PNG. The file appears whole or not at all: it is
// written beside the target and renamed over it.
bool WritePng(const std::string& hostPath, const PngImage& image, std::string* error = nullptr);

// The pixels of a 32-bit pixel map (a port's, the screen's) inside its bounds, read under
// PixelMutex.
PngImage ImageOfPixMap(const PixMap& map);

// Writes a pixel map; a port's with GetPortBitMapForCopyBits, the screen's with
// *(*GetMainDevice())->gdPMap.
bool WritePng(const std::string& hostPath, const PixMap& map, std::string* error = nullptr);

}  // namespace macsim
