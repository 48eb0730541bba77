/*
 * Turns a picture stored as two JPEG files, a colour image and an optional alpha image, into
 * buffers fitted into a caller's box, then into a 4-byte picture. ReadJpegImage calls
 * ReadImageDataBlock, which calls LireJpeg once per file. LireJpeg allocates a buffer the size of
 * the box, and LireJPEG fills it from Decode's full-size copy, scaled to the size FitIntoBox
 * picks. The box sizes passed by pointer are updated at each step, so the alpha file is fitted
 * into the colour image's fitted box. ImageBlocksToPicture takes both buffers and frees them.
 */
#include "LireJPEG.h"

#include "Posix.h"
#include "WYNPicture.h"
#include "WYNString.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <vector>

#include <jpeglib.h>

namespace {

// libjpeg reports through these: a fatal error jumps back to the decoder (never exits the
// process), the first warning about damaged data is kept, nothing goes to stderr.
struct ErrorManager {
    // Must stay the first member: libjpeg hands the callbacks a pointer to base, which they cast
    // to the whole ErrorManager.
    jpeg_error_mgr base;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    // Any warning makes Decode fail, and only the first warning's text is kept in message.
    int warnings;
};

void ErrorExit(j_common_ptr info)
{
    ErrorManager* errors = reinterpret_cast<ErrorManager*>(info->err);
    (*info->err->format_message)(info, errors->message);
    // Lands at Decode's setjmp, which destroys the decompressor and returns the formatted message.
    std::longjmp(errors->jump, 1);
}

void EmitMessage(j_common_ptr info, int level)
{
    ErrorManager* errors = reinterpret_cast<ErrorManager*>(info->err);
    // A negative level is a warning; zero and above are trace messages, which are ignored.
    if (level < 0 && errors->warnings++ == 0)
        (*info->err->format_message)(info, errors->message);
}

void OutputMessage(j_common_ptr) {}

struct Decoded {
    int width = 0;
    int height = 0;
    std::vector<BYTE> pixels;  // blue, green, red; rows bottom-up
};

bool Decode(FILE* file, Decoded& image, std::string& error)
{
    jpeg_decompress_struct info;
    ErrorManager errors;
    // Zeroed so that warnings starts at 0.
    std::memset(&errors, 0, sizeof errors);
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = ErrorExit;
    errors.base.emit_message = EmitMessage;
    errors.base.output_message = OutputMessage;
    jpeg_create_decompress(&info);
    // Armed after the decompressor exists, so every fatal error from here on can destroy it.
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        error = errors.message;
        return false;
    }
    jpeg_stdio_src(&info, file);
    jpeg_read_header(&info, TRUE);
    // Asks libjpeg for three components a pixel, which the row size of width × 3 relies on.
    info.out_color_space = JCS_RGB;
    // Checked before decompression allocates anything. For example, 8000 × 6000 is 48,000,000
    // pixels, which is refused; the product is taken in long long so it cannot overflow.
    if ((long long)info.image_width * info.image_height > kMaxJpegPixels) {
        jpeg_destroy_decompress(&info);
        error = "The image is too large.";
        return false;
    }
    jpeg_start_decompress(&info);
    image.width = int(info.output_width);
    image.height = int(info.output_height);
    const size_t rowBytes = size_t(image.width) * 3;
    image.pixels.assign(rowBytes * size_t(image.height), 0);
    JSAMPARRAY row =
        (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE, JDIMENSION(rowBytes), 1);
    while (info.output_scanline < info.output_height) {
        jpeg_read_scanlines(&info, row, 1);
        // output_scanline has already advanced, so the first row read (scanline 1 of 4) goes to
        // row 3. This stores the rows bottom-up.
        BYTE* out = image.pixels.data() + size_t(image.height - int(info.output_scanline)) * rowBytes;
        for (size_t x = 0; x < rowBytes; x += 3) {
            // libjpeg gives red, green, blue; the buffer holds blue, green, red.
            out[x] = row[0][x + 2];
            out[x + 1] = row[0][x + 1];
            out[x + 2] = row[0][x];
        }
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    if (errors.warnings) {
        error = errors.message;
        return false;
    }
    return true;
}

// The size of a width × height image fitted into the box, by single-precision quotients
// truncated toward zero; never below one pixel.
void FitIntoBox(int width, int height, int& boxWidth, int& boxHeight)
{
    const bool wide = width > boxWidth, tall = height > boxHeight;
    int w = width, h = height;
    // Fits the width when only the width is too large, or when both are and the width exceeds its
    // limit by more. For example, 800 × 600 into 400 × 400 exceeds by 400 and 200, so w = 400 and
    // h = 600 / 2 = 300.
    const bool fitWidth = wide && (!tall || height - boxHeight < width - boxWidth);
    if (fitWidth) {
        w = boxWidth;
        h = int(float(height) / (float(width) / float(boxWidth)));
    } else if (tall) {
        h = boxHeight;
        w = int(float(width) / (float(height) / float(boxHeight)));
    }
    // For example, 1000 × 1 into 100 × 100 gives h = 0, which is raised to 1.
    boxWidth = std::max(1, std::min(w, boxWidth));
    boxHeight = std::max(1, std::min(h, boxHeight));
}

std::string Utf8Path(const WCHAR* base, const char* suffix)
{
    std::string path = WYNString(base).ToString() + suffix;
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

bool Exists(const std::string& path)
{
    struct stat st;
    // Only regular files count; a folder of that name counts as missing.
    return macsim::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

int LireJPEG(const char* path, BYTE* out, int* boxHeight, int* boxWidth, std::string* error)
{
    std::string message;
    Decoded image;
    FILE* file = macsim::fopen(path, "rb");
    if (!file) {
        if (error)
            *error = "The image file cannot be opened.";
        return 0;
    }
    const bool decoded = Decode(file, image, message);
    std::fclose(file);
    if (!decoded || image.width <= 0 || image.height <= 0) {
        if (error)
            *error = message;
        return 0;
    }

    int fitWidth = *boxWidth, fitHeight = *boxHeight;
    FitIntoBox(image.width, image.height, fitWidth, fitHeight);
    *boxWidth = fitWidth;
    *boxHeight = fitHeight;
    const size_t outRow = size_t(fitWidth) * 3, inRow = size_t(image.width) * 3;
    // The parts of the box the image does not cover stay zero.
    std::memset(out, 0, outRow * size_t(fitHeight));

    // This is above 1 exactly when FitIntoBox shrank the image. For example, 800 × 600 fitted to
    // 400 × 300 gives a scale of 2.
    const float scale = std::max(float(image.width) / float(fitWidth),
                                 float(image.height) / float(fitHeight));
    if (scale > 1) {
        // A sliver of an image keeps at least one row or column.
        const int scaledWidth = std::clamp(int(float(image.width) / scale), 1, fitWidth);
        const int scaledHeight = std::clamp(int(float(image.height) / scale), 1, fitHeight);
        const int x0 = std::max(0, int((float(fitWidth) - float(image.width) / scale) * 0.5f));
        const int y0 = std::max(0, int((float(fitHeight) - float(image.height) / scale) * 0.5f));
        for (int y = 0; y < scaledHeight; ++y) {
            // The nearest source row is found by truncation. Both buffers run bottom-up, so no
            // flip is needed.
            const int sy = std::min(int(float(y) * scale), image.height - 1);
            BYTE* row = out + size_t(y0 + y) * outRow;
            for (int x = 0; x < scaledWidth; ++x) {
                const int sx = std::min(int(float(x) * scale), image.width - 1);
                std::memcpy(row + size_t(x0 + x) * 3, &image.pixels[size_t(sy) * inRow + size_t(sx) * 3], 3);
            }
        }
    } else {
        // Reached only when the image already lies inside the box. FitIntoBox then returns the
        // image's own size, so both offsets are 0 and whole rows are copied.
        const int x0 = int(float(fitWidth - image.width) * 0.5f);
        const int y0 = int(float(fitHeight - image.height) * 0.5f);
        for (int y = 0; y < image.height; ++y)
            std::memcpy(out + size_t(y0 + y) * outRow + size_t(x0) * 3, &image.pixels[size_t(y) * inRow], inRow);
    }
    return 1;
}

BYTE* LireJpeg(const char* path, int* width, int* height, std::string* error)
{
    // A non-positive box gives null without setting error.
    if (*width <= 0 || *height <= 0)
        return nullptr;
    // The fitted size never exceeds the box, so LireJPEG's writes stay inside this buffer.
    BYTE* buffer = new BYTE[size_t(*width) * 3 * size_t(*height)];
    if (!LireJPEG(path, buffer, height, width, error)) {
        delete[] buffer;
        return nullptr;
    }
    return buffer;
}

int ReadImageDataBlock(const WCHAR* base, int* width, int* height, BYTE** colour, BYTE** alpha,
                       std::string* warning, std::string* error)
{
    *colour = *alpha = nullptr;
    const std::string colourPath = Utf8Path(base, "_rgb.jpg"), alphaPath = Utf8Path(base, "_alp.jpg");
    // A product need not ship the picture: without either file there is nothing to say.
    if (!Exists(colourPath)) {
        // The error is set only when an alpha file stands without its colour file.
        if (error && Exists(alphaPath))
            *error = "There is no colour image.";
        return 0;
    }
    *colour = LireJpeg(colourPath.c_str(), width, height, error);
    if (!*colour)
        return 0;
    if (Exists(alphaPath)) {
        // Decoded into the colour image's fitted box, so an alpha file of the colour file's size
        // comes out the same size.
        int alphaWidth = *width, alphaHeight = *height;
        std::string reason;
        *alpha = LireJpeg(alphaPath.c_str(), &alphaWidth, &alphaHeight, &reason);
        // An alpha image of another size would be read past its end: it is left out.
        if (*alpha && (alphaWidth != *width || alphaHeight != *height)) {
            delete[] *alpha;
            *alpha = nullptr;
            reason = "The alpha image's size differs from the colour image's.";
        }
        // A missing or mismatched alpha image only warns: the colour image is still returned with
        // 1.
        if (!*alpha && warning)
            *warning = reason;
    }
    return 1;
}

WYNPicture* ImageBlocksToPicture(BYTE* colour, BYTE* alpha, int width, int height)
{
    const size_t pixels = size_t(width) * size_t(height);
    std::vector<BYTE> bits(pixels * 4);
    for (size_t i = 0; i < pixels; ++i) {
        std::memcpy(&bits[i * 4], colour + i * 3, 3);
        // The alpha image's first byte a pixel is used. Without an alpha image the fourth byte is
        // 0, fully opaque.
        bits[i * 4 + 3] = alpha ? BYTE(255 - alpha[i * 3]) : 0;
    }
    // Both buffers must come from new[], as LireJpeg's do; a null alpha is allowed.
    delete[] colour;
    delete[] alpha;
    return new WYNPicture(bits.data(), width, height, 1, 1);
}

WYNPicture* ReadJpegImage(const WCHAR* base, int* width, int* height, std::string* warning,
                          std::string* error)
{
    BYTE* colour = nullptr;
    BYTE* alpha = nullptr;
    if (!ReadImageDataBlock(base, width, height, &colour, &alpha, warning, error))
        return nullptr;
    // On success, width and height hold the fitted size, which is what the buffers hold.
    return ImageBlocksToPicture(colour, alpha, *width, *height);
}
