/*
 * Turns PNG files or BGRA pixel buffers into picture records and packs them into one id-indexed
 * file. LoadPngPicture has libpng decode to top-down BGRA, rejects empty, oversized or unevenly
 * split images, and turns Colour into Opaque when the PNG has no alpha channel. PictureFromBGRA
 * then picks the flags, cuts the image into equal strips and writes each strip as a bottom-up
 * block whose row length comes from CalcLargeurLigne. BuildPictureFile serialises each picture
 * into a record keyed by id and passes the map to BuildIdTableFile.
 */
#include "PictureCompiler.h"

#include "ResourceBytes.h"
#include "ResourceIdTable.h"
#include "WYNPictureBits.h"
#include "WYNPictureFile.h"

#include <png.h>

#include <algorithm>
#include <map>
#include <cstring>

namespace wynrc {

namespace {

// Colour gets the transparency flag only when some pixel is below full opacity, so an image whose
// alpha is 255 everywhere gets no transparency flag.
int32_t FlagsFor(PictureKind kind, bool anyAlpha)
{
    switch (kind) {
    case PictureKind::Colour: return anyAlpha ? WYNPictureBits::kTransparency : 0;
    case PictureKind::Opaque: return 0;
    case PictureKind::Mask: return WYNPictureBits::kOneByte;
    case PictureKind::Relative: return WYNPictureBits::kRelative;
    }
    return 0;
}

}  // namespace

PictureResource PictureFromBGRA(uint32_t id, PictureKind kind, int width, int height, int parts,
                                const std::vector<BYTE>& px)
{
    // Looks at every fourth byte, the alpha of each BGRA pixel; a single value below 255 sets
    // anyAlpha.
    bool anyAlpha = false;
    for (size_t i = 3; i < px.size(); i += 4)
        anyAlpha |= px[i] != 255;

    PictureResource pic;
    pic.id = id;
    pic.flags = FlagsFor(kind, anyAlpha);
    pic.width = width;
    // Parts are equal horizontal strips: height 96 with 3 parts gives parts 32 rows tall. max
    // keeps the division defined when parts is zero or negative, and then the loop below makes no
    // part.
    pic.height = height / std::max(parts, 1);
    // The row length depends on the flags as well as the width, so the flags must be settled
    // before this line.
    const int32_t rowBytes = CalcLargeurLigne(pic.width, pic.flags);
    for (int part = 0; part < parts; ++part) {
        std::vector<BYTE> block(size_t(rowBytes) * size_t(pic.height), 0);
        for (int y = 0; y < pic.height; ++y) {
            // Row y of part `part` is overall row part*height+y of the top-down source; it is
            // written at row height-1-y, so each part is stored bottom-up.
            const BYTE* src = px.data() + (size_t(part * pic.height + y) * size_t(width)) * 4;
            BYTE* dst = block.data() + size_t(pic.height - 1 - y) * size_t(rowBytes);
            for (int x = 0; x < width; ++x, src += 4) {
                const BYTE b = src[0], g = src[1], r = src[2], a = src[3];
                switch (kind) {
                case PictureKind::Mask:
                    // With alpha the mask is 255 minus alpha, so opaque gives 0. Without alpha it
                    // is a grey level weighted 29/150/77 out of 256 for blue, green and red: white
                    // gives (255*256)>>8 = 255.
                    dst[x] = anyAlpha ? BYTE(255 - a) : BYTE((b * 29 + g * 150 + r * 77) >> 8);
                    break;
                case PictureKind::Relative:
                    // Each channel is stored as the channel minus 128, wrapped to a byte: 200
                    // becomes 72, and 0 becomes 128, which is −128 as a signed byte.
                    dst[4 * x] = BYTE(b - 128), dst[4 * x + 1] = BYTE(g - 128), dst[4 * x + 2] = BYTE(r - 128);
                    dst[4 * x + 3] = 0;
                    break;
                default:
                    dst[4 * x] = b, dst[4 * x + 1] = g, dst[4 * x + 2] = r;
                    // 255 minus alpha is stored only when the transparency flag was chosen; Opaque
                    // pictures and Colour pictures with no alpha below 255 store 0.
                    dst[4 * x + 3] = (pic.flags & WYNPictureBits::kTransparency) ? BYTE(255 - a) : 0;
                }
            }
        }
        pic.parts.push_back(std::move(block));
    }
    return pic;
}

bool LoadPngPicture(const std::string& pngPath, uint32_t id, PictureKind kind, int parts, PictureResource& out,
                    std::string& error)
{
    png_image image;
    // libpng's simplified API needs the struct zeroed and its version set before begin_read.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, pngPath.c_str())) {
        error = pngPath + ": " + image.message;
        return false;
    }
    // The alpha flag is saved here because the format is replaced with BGRA on the next line, and
    // BGRA always carries alpha.
    const bool hasAlpha = image.format & PNG_FORMAT_FLAG_ALPHA;
    image.format = PNG_FORMAT_BGRA;
    // The height limit grows with the part count because only each part has to fit within
    // kMaxSide. The check runs before the pixel buffer is allocated, and png_image_free releases
    // what begin_read set up.
    if (image.width == 0 || image.height == 0 || image.width > uint32_t(WYNPictureFile::kMaxSide) ||
        image.height > uint32_t(WYNPictureFile::kMaxSide) * uint32_t(std::max(parts, 1))) {
        png_image_free(&image);
        error = pngPath + ": picture too large";
        return false;
    }
    // For example, height 100 with 3 parts fails because 100 % 3 is 1.
    if (parts < 1 || image.height % uint32_t(parts) != 0) {
        png_image_free(&image);
        error = pngPath + ": height " + std::to_string(image.height) + " is not " + std::to_string(parts) +
                " equal parts";
        return false;
    }
    // With the BGRA format this is width*height*4 bytes; stride 0 on the next call lets libpng use
    // packed rows.
    std::vector<BYTE> px(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, px.data(), 0, nullptr)) {
        error = pngPath + ": " + image.message;
        png_image_free(&image);
        return false;
    }
    // A PNG without an alpha channel cannot give Colour any transparency, so it is treated as
    // Opaque.
    if (!hasAlpha && kind == PictureKind::Colour)
        kind = PictureKind::Opaque;
    out = PictureFromBGRA(id, kind, int(image.width), int(image.height), parts, px);
    return true;
}

std::string BuildPictureFile(uint32_t language, const std::vector<PictureResource>& pictures)
{
    // The map orders records by id; a repeated id keeps the last picture given.
    std::map<uint32_t, std::vector<uint8_t>> records;
    for (const auto& p : pictures) {
        ResourceWriter w;
        // The record is the part count, flags, width and height of one part, followed by each
        // part's pixel bytes back to back.
        w.U32(uint32_t(p.parts.size()));
        w.I32(p.flags);
        w.I32(p.width);
        w.I32(p.height);
        for (const auto& part : p.parts)
            w.Bytes(part.data(), part.size());
        records[p.id] = std::move(w.Bytes());
    }
    // An empty file still has one slot, as readers expect a table.
    if (records.empty()) {
        // The language word is padded out to the header size and followed by a single slot holding
        // kNoRecord.
        ResourceWriter w;
        w.U32(language);
        w.PadTo(ResourceLayout::kHeaderSize);
        w.U32(ResourceLayout::kNoRecord);
        return std::string(w.Bytes().begin(), w.Bytes().end());
    }
    // Every other case goes through BuildIdTableFile, with the language passed as a signed word.
    const std::vector<uint8_t> file = BuildIdTableFile(int32_t(language), records);
    return std::string(file.begin(), file.end());
}

}  // namespace wynrc
