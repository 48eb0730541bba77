// PNG reading and writing for the drawing tests (top-down BGRA pixels, alpha 255 opaque).
#pragma once

#include <png.h>

#include <cstring>
#include <string>
#include <vector>

namespace drawtest {

// Writes w × h BGRA pixels to path with libpng's simplified API. A row stride of 0 means packed
// rows of w × 4 bytes, and the result is true only when libpng reports success.
inline bool WritePng(const std::string& path, int w, int h, const std::vector<unsigned char>& bgra)
{
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = unsigned(w);
    image.height = unsigned(h);
    image.format = PNG_FORMAT_BGRA;
    return png_image_write_to_file(&image, path.c_str(), 0, bgra.data(), 0, nullptr) != 0;
}

// Reads any PNG libpng accepts, converted to BGRA, and sets w and h; returns false if the file
// cannot be opened or decoded.
inline bool ReadPng(const std::string& path, int& w, int& h, std::vector<unsigned char>& bgra)
{
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return false;
    // The format is set after begin_read, which fills it from the file, and before PNG_IMAGE_SIZE
    // sizes the buffer from it.
    image.format = PNG_FORMAT_BGRA;
    bgra.resize(PNG_IMAGE_SIZE(image));
    w = int(image.width);
    h = int(image.height);
    if (!png_image_finish_read(&image, nullptr, bgra.data(), 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    return true;
}

}  // namespace drawtest
