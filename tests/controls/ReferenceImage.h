// A rectangle of a dialog's back buffer compared with a committed picture checked by eye.
// On a mismatch what was drawn is written beside the test; WYN_UPDATE_REFERENCE=1 rewrites
// the reference.
#pragma once

#include "DialogTestSupport.h"
#include "PngFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace dlgtest {

inline macsim::PngImage ImageOf(WYNDialog& dialog, const WYNRect& area)
{
    WYNTrueColorDC dc(&dialog);
    macsim::PngImage image;
    image.width = area.Width();
    image.height = area.Height();
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x) {
            const BYTE* p = dc.Pixel(x, y);
            image.argb.insert(image.argb.end(), {255, p[2], p[1], p[0]});
        }
    return image;
}

inline void ExpectMatchesReference(WYNDialog& dialog, const WYNRect& area, const std::string& name)
{
    const macsim::PngImage got = ImageOf(dialog, area);
    const std::string reference = wyntest::FixturePath("controls/" + name + ".png");
    if (std::getenv("WYN_UPDATE_REFERENCE")) {
        ASSERT_TRUE(macsim::WritePng(reference, got));
        return;
    }
    macsim::PngImage want;
    std::string error;
    const bool read = macsim::ReadPng(reference, want, &error);
    if (!read || want.width != got.width || want.height != got.height || want.argb != got.argb) {
        macsim::WritePng(name + "-got.png", got);
        ADD_FAILURE() << name << " differs from " << reference << (read ? "" : " (" + error + ")")
                      << "; what was drawn is in " << name << "-got.png beside the test";
    }
}

// The dialog's whole back buffer.
inline void ExpectMatchesReference(WYNDialog& dialog, const std::string& name)
{
    WYNTrueColorDC dc(&dialog);
    ExpectMatchesReference(dialog, WYNRect(0, 0, dc.width, dc.height), name);
}

}  // namespace dlgtest
