// A small scene drawn with most of the surface's operations, compared with a committed
// picture made by this same code and checked by eye. On a mismatch the picture the test got
// is written beside the test ("scene-got.png") for comparison. WYN_UPDATE_REFERENCE=1
// rewrites the reference instead.
#include "DrawingTestUtil.h"
#include "PngFile.h"
#include "TestRoot.h"
#include "WYNFont.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

using namespace drawtest;

// Returns the whole file as bytes; an unreadable file gives an empty string, which the test treats
// as a failure.
std::string Slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A 12 × 12 round badge with soft edges: colour inside, transparency growing outward.
WYNPicture Badge()
{
    std::vector<Px> px;
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x) {
            // Coordinates are doubled so the centre (5.5, 5.5) becomes 11 and d2, four times the
            // squared distance, stays an integer.
            const int d2 = (2 * x - 11) * (2 * x - 11) + (2 * y - 11) * (2 * y - 11);
            // Opaque within radius 4 (d2 < 64) and fully transparent beyond radius 6 (d2 > 144),
            // with a linear ramp between: d2 = 104 gives 40 × 255 / 80 = 127.
            const int t = d2 < 64 ? 0 : (d2 > 144 ? 255 : (d2 - 64) * 255 / 80);
            px.push_back({BYTE(40 + 15 * y), BYTE(200 - 10 * x), BYTE(230), BYTE(t)});
        }
    return MakePicture(12, 12, px, WYNPictureBits::kTransparency);
}

void DrawScene(WYNTrueColorDC& dc, const WYNFont& small, const WYNFont& big)
{
    // Later steps draw over the gradient background, so their order decides what shows in the
    // picture.
    const WYNRect all = dc.Bounds();
    dc.FillRectTopLeftToBottomRightGradation(&all, &all, CLR(236, 240, 248), CLR(150, 170, 205));
    const WYNRect band(0, 0, dc.width, 18), bandRef(0, 0, dc.width, 18);
    dc.FillRectHorizontalGradation(&band, &bandRef, CLR(30, 60, 120), CLR(90, 150, 220));
    dc.TextOut(&big, &band, reinterpret_cast<const WCHAR*>(u"Setup"), WYNTrueColorDC::kTextCentre,
               CLR(255, 255, 255));

    const WYNPicture badge = Badge();
    const int types[] = {WYNTrueColorDC::kNormal, WYNTrueColorDC::kHighlight, WYNTrueColorDC::kDisabled};
    for (int i = 0; i < 3; ++i)
        dc.DrawPicture(badge, WYNPoint(8 + 16 * i, 24), types[i], 1.0f);
    dc.DrawPicture(badge, WYNPoint(56, 24), WYNTrueColorDC::kNormal, 0.5f);
    dc.DrawPicture(badge, WYNRect(72, 22, 96, 40), WYNRect(12, 0, 0, 12), WYNTrueColorDC::kNormal, 1.0f);

    const WYNRect field(8, 44, 100, 62);
    dc.FillRect(&field, CLR(255, 255, 255));
    dc.DrawRecessedFrame(field);
    const WYNRect inside(field.left + 3, field.top + 2, field.right - 2, field.bottom - 1);
    dc.TextOut(&small, &inside, reinterpret_cast<const WCHAR*>(u"Nimbo 2.0\tDemo"), WYNTrueColorDC::kTextUnderlineWords,
               CLR(20, 20, 20));

    BYTE maskBytes[8 * 8];
    for (int i = 0; i < 64; ++i)
        maskBytes[i] = BYTE((i % 8 + i / 8) % 4 == 0 ? 0 : 255);
    const WYNPicture mask(maskBytes, 8, 8, WYNPictureBits::kOneByte, 1);
    const WYNRect maskAt(108, 48, 116, 56);
    dc.CopyAlphaOnlyColors(&mask, &maskAt, CLR(200, 40, 40));

    const WYNRect fill(108, 24, 150, 40);
    dc.FillRectAlpha(&fill, CLR(250, 200, 0), 0.6f);
    dc.DrawRect(WYNRect(106, 22, 152, 42), CLR(80, 80, 80));
    dc.DrawLine(WYNPoint(120, 62), WYNPoint(152, 46), CLR(10, 90, 10));
    const WYNRect shadowed(124, 50, 134, 58);
    dc.DrawShadow(&shadowed, nullptr, 4, 0.6f);
    WYNRect right(8, 64, dc.width - 8, dc.height);
    dc.TextOut(&small, &right, reinterpret_cast<const WCHAR*>(u"Weiter \u00BB"), WYNTrueColorDC::kTextRight,
               CLR(0, 0, 0), 0.8f);
}

macsim::PngImage ImageOf(const WYNTrueColorDC& dc)
{
    macsim::PngImage image;
    image.width = dc.width;
    image.height = dc.height;
    for (int y = 0; y < dc.height; ++y)
        for (int x = 0; x < dc.width; ++x) {
            const BYTE* p = dc.Pixel(x, y);
            // Each pixel becomes {255, byte 2, byte 1, byte 0}; the first byte is always 255, so
            // the picture ignores the surface's fourth byte.
            image.argb.insert(image.argb.end(), {255, p[2], p[1], p[0]});
        }
    return image;
}

TEST(Scene, MatchesTheReferencePicture)
{
    InitGlobals();
    const std::string fonts = Slurp(wyntest::FixturePath("drawing/scene.erf"));
    ASSERT_FALSE(fonts.empty());
    WYNFont::SetFontFile(reinterpret_cast<const BYTE*>(fonts.data()), fonts.size(), false);
    WYNFont small(0), big(1);
    WYNRect area(0, 0, 160, 80);
    WYNTrueColorDC dc(&area, false);
    DrawScene(dc, small, big);
    // The font data is unset once drawing ends, so later tests start without it.
    WYNFont::SetFontFile(nullptr, 0, false);

    const macsim::PngImage got = ImageOf(dc);
    const std::string reference = wyntest::FixturePath("drawing/scene.png");
    // With the variable set, the new picture replaces the reference and the test passes without
    // comparing.
    if (std::getenv("WYN_UPDATE_REFERENCE")) {
        ASSERT_TRUE(macsim::WritePng(reference, got));
        return;
    }
    macsim::PngImage want;
    std::string error;
    const bool read = macsim::ReadPng(reference, want, &error);
    // Any difference in size or in a single byte counts as a mismatch; there is no tolerance.
    if (!read || want.width != got.width || want.height != got.height || want.argb != got.argb) {
        macsim::WritePng("scene-got.png", got);
        FAIL() << "the scene differs from " << reference << (read ? "" : " (" + error + ")")
               << "; what was drawn is in scene-got.png beside the test";
    }
}

}  // namespace
