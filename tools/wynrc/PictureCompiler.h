// Pictures for the picture resource file (".erb"; layout in WYNPictureFile.h): from PNG
// files, with parts stacked top to bottom in one image, transparency taken as 255 − alpha,
// one-byte masks and relative pictures.
#pragma once

#include "WYNTypes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace wynrc {

struct PictureResource {
    uint32_t id = 0;
    int32_t flags = 0;  // WYNPictureBits flags
    int32_t width = 0;
    int32_t height = 0;  // of one part
    // Each part a complete pixel block: rows bottom-up, rowBytes = CalcLargeurLigne.
    std::vector<std::vector<BYTE>> parts;
};

enum class PictureKind {
    Colour,    // four bytes; transparency when the image has any alpha below 255
    Opaque,    // four bytes, alpha ignored
    Mask,      // one byte: 255 − alpha, or the grey level of an image without alpha
    Relative,  // four bytes of signed offsets: each channel minus 128
};

// Reads a PNG whose height holds `parts` equal parts stacked top to bottom.
bool LoadPngPicture(const std::string& pngPath, uint32_t id, PictureKind kind, int parts, PictureResource& out,
                    std::string& error);

// A picture from top-down BGRA pixels (alpha as in PNG: 255 opaque), for callers that
// already hold pixels.
PictureResource PictureFromBGRA(uint32_t id, PictureKind kind, int width, int height, int parts,
                                const std::vector<BYTE>& topDownBGRA);

// The whole ".erb" file. Ids not given get the offset 0xFFFFFFFF.
std::string BuildPictureFile(uint32_t language, const std::vector<PictureResource>& pictures);

}  // namespace wynrc
