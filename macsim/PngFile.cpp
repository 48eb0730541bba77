/*
 * Reads PNG files into packed ARGB bytes with libpng's simplified API, refusing sizes past the
 * limits before any room is made. Writing encodes into memory first, then writes a temporary file
 * that is renamed over the target. ImageOfPixMap copies a 32-bit PixMap's rows under PixelMutex,
 * dropping row padding, so a PixMap can be written with the same WritePng. Failures set an error
 * string through Fail and return false.
 */
#include "PngFile.h"

#include "FileChanges.h"

#include <png.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace macsim {

namespace {

// Caps each side; with kMaxPixels, 16384 by 1024 or 4096 by 4096 is exactly the limit.
constexpr png_uint_32 kMaxSide = 16384;
// A few kilobytes of file may declare any size: pixels past this many (64 MB decoded, more
// than a screen or any picture of the resources holds) are refused before room is made.
constexpr uint64_t kMaxPixels = uint64_t(1) << 24;

// Lets each failure path set the error and return false in one statement; error may be null.
bool Fail(std::string* error, const std::string& why)
{
    if (error) *error = why;
    return false;
}

// Writes all bytes to a new file beside path, then renames it over path.
bool WriteWhole(const std::string& path, const void* data, size_t size, std::string* error)
{
    // The partial file is unlinked on any failure, so a failed write leaves path as it was.
    const std::string temp = path + ".part";
    const int fd = host::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return Fail(error, "cannot create " + temp + ": " + std::strerror(errno));
    const UInt8* p = static_cast<const UInt8*>(data);
    size_t left = size;
    while (left > 0) {
        const ssize_t n = host::write(fd, p, left);
        // A write interrupted by a signal is retried.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // errno is read before close, which could change it.
            const std::string why = std::strerror(errno);
            ::close(fd);
            host::unlink(temp.c_str());
            return Fail(error, "cannot write " + temp + ": " + why);
        }
        p += n;
        left -= size_t(n);
    }
    // close can report a delayed write error, so its result is checked before renaming.
    if (::close(fd) != 0 || host::rename(temp.c_str(), path.c_str()) != 0) {
        const std::string why = std::strerror(errno);
        host::unlink(temp.c_str());
        return Fail(error, "cannot write " + path + ": " + why);
    }
    return true;
}

}  // namespace

bool ReadPng(const std::string& hostPath, PngImage& image, std::string* error)
{
    // Reset first, so any failure leaves an empty image.
    image = PngImage{};
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, hostPath.c_str()))
        return Fail(error, hostPath + ": " + png.message);
    // Checked before allocating; the product is taken in 64 bits so large sides cannot overflow.
    if (png.width == 0 || png.height == 0 || png.width > kMaxSide || png.height > kMaxSide ||
        uint64_t(png.width) * png.height > kMaxPixels) {
        png_image_free(&png);
        return Fail(error, hostPath + ": picture too large or empty");
    }
    // The format must be set before PNG_IMAGE_SIZE, which sizes the buffer from it: 4 bytes per
    // pixel, alpha first.
    png.format = PNG_FORMAT_ARGB;
    // 16-bit samples are scaled to 8 bits as they stand, not taken for linear light.
    png.flags |= PNG_IMAGE_FLAG_16BIT_sRGB;
    std::vector<UInt8> pixels(PNG_IMAGE_SIZE(png));
    // A row stride of 0 asks for packed rows, width times 4 bytes each.
    if (!png_image_finish_read(&png, nullptr, pixels.data(), 0, nullptr)) {
        png_image_free(&png);
        return Fail(error, hostPath + ": " + png.message);
    }
    image.width = int(png.width);
    image.height = int(png.height);
    // The image takes the pixels only once decoding has succeeded.
    image.argb.swap(pixels);
    return true;
}

bool WritePng(const std::string& hostPath, const PngImage& image, std::string* error)
{
    // The buffer must match the sides exactly: a 2 by 3 image needs 24 bytes.
    if (image.width <= 0 || image.height <= 0 || png_uint_32(image.width) > kMaxSide ||
        png_uint_32(image.height) > kMaxSide ||
        image.argb.size() != size_t(image.width) * size_t(image.height) * 4)
        return Fail(error, hostPath + ": no picture to write");
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = png_uint_32(image.width);
    png.height = png_uint_32(image.height);
    png.format = PNG_FORMAT_ARGB;
    png_alloc_size_t size = 0;
    // A first pass computes the encoded size; the second writes into a buffer of that size and
    // updates size to the bytes used.
    if (!png_image_write_get_memory_size(png, size, 0, image.argb.data(), 0, nullptr))
        return Fail(error, hostPath + ": " + png.message);
    std::vector<UInt8> bytes(size);
    if (!png_image_write_to_memory(&png, bytes.data(), &size, 0, image.argb.data(), 0, nullptr))
        return Fail(error, hostPath + ": " + png.message);
    return WriteWhole(hostPath, bytes.data(), size, error);
}

PngImage ImageOfPixMap(const PixMap& map)
{
    // Holds the pixel lock while the PixMap's memory is read.
    std::lock_guard<std::recursive_mutex> lock(PixelMutex());
    PngImage image;
    const int width = map.bounds.right - map.bounds.left;
    const int height = map.bounds.bottom - map.bounds.top;
    // Anything but 32-bit pixels with rows of at least width times 4 bytes gives an empty image,
    // which WritePng then refuses.
    if (!map.baseAddr || map.pixelSize != 32 || width <= 0 || height <= 0 ||
        map.rowBytes < width * 4)
        return image;
    image.width = width;
    image.height = height;
    image.argb.resize(size_t(width) * size_t(height) * 4);
    // Copied row by row because rowBytes can exceed width times 4: with width 10 and rowBytes 48,
    // 40 bytes are taken per row and 8 skipped.
    for (int row = 0; row < height; ++row)
        std::memcpy(&image.argb[size_t(row) * size_t(width) * 4],
                    static_cast<const UInt8*>(map.baseAddr) + size_t(row) * size_t(map.rowBytes),
                    size_t(width) * 4);
    return image;
}

bool WritePng(const std::string& hostPath, const PixMap& map, std::string* error)
{
    return WritePng(hostPath, ImageOfPixMap(map), error);
}

}  // namespace macsim
