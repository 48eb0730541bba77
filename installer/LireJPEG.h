// The installer's JPEG pictures (the wizard's left picture, billboards): a colour file and
// an optional alpha file, decoded with libjpeg and fitted into a box.
//
// Decoded images are 3 bytes a pixel (blue, green, red), rows bottom-up, width × 3 bytes a
// row. A picture made from a pair has 4 bytes a pixel, the fourth the transparency: 255
// minus the alpha image's byte, so white in the alpha image is opaque.
#pragma once

#include "WYNTypes.h"

#include <string>

class WYNPicture;

// Images above this many pixels are refused rather than decoded into memory.
constexpr long long kMaxJpegPixels = 40LL * 1000 * 1000;

// Decodes the JPEG at path (a simulated path, UTF-8) fitted into the box given by
// *boxWidth × *boxHeight (both updated to the fitted size): scaled down by nearest
// neighbour and centred when larger, copied centred when smaller. out holds box width × 3
// × box height bytes. 1 on success; 0 when the file cannot be opened, the image is empty
// or too large, or the data is damaged (libjpeg's message then goes to error).
int LireJPEG(const char* path, BYTE* out, int* boxHeight, int* boxWidth,
             std::string* error = nullptr);

// A new buffer of box width × 3 × box height bytes decoded by LireJPEG (delete[]), or null
// when decoding failed.
BYTE* LireJpeg(const char* path, int* width, int* height, std::string* error = nullptr);

// Decodes "<base>_rgb.jpg" and, when it exists, "<base>_alp.jpg" into the box (sizes
// updated). 1 with the colour buffer and the alpha buffer (null when there is none, or when
// it could not be used: warning then says why); 0 when the colour image is missing or
// cannot be decoded (error says why; nothing is said when neither file is there).
int ReadImageDataBlock(const WCHAR* base, int* width, int* height, BYTE** colour, BYTE** alpha,
                       std::string* warning, std::string* error = nullptr);

// A 4-byte picture of both buffers, which it frees.
WYNPicture* ImageBlocksToPicture(BYTE* colour, BYTE* alpha, int width, int height);

// The picture of a pair fitted into the box, or null (see ReadImageDataBlock).
WYNPicture* ReadJpegImage(const WCHAR* base, int* width, int* height, std::string* warning,
                          std::string* error = nullptr);
