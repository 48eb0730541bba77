/*
 * Draws the menu bar and window title bars into a screen pixmap of 4-byte pixels stored alpha,
 * red, green, blue. Laying out and drawing are separate steps. CurrentMenuBarText gathers the
 * application's name and the menu titles. LayOutMenuBar and LayOutTitleBar render each text to an
 * image and place it in a BarLayout with a background colour. DrawBar then paints that layout,
 * clipped to a given area: the background, a one-pixel edge line along the bar's bottom, and the
 * text blended over it. Every pixel write is clipped to the screen's bounds, and rows are found
 * through rowBytes.
 */
#include "ScreenChrome.h"

#include "Menus.h"
#include "ProcessInfo.h"
#include "SystemText.h"

#include <algorithm>
#include <cstring>

namespace macsim {
namespace {

// Colours are ARGB words; FillScreen writes them byte by byte with alpha first.
constexpr UInt32 kMenuBar = 0xFFF2F2F2;
constexpr UInt32 kMenuText = 0xFF1A1A1A;
constexpr UInt32 kTitleActive = 0xFFC8C8C8;
constexpr UInt32 kTitleInactive = 0xFFE8E8E8;
constexpr UInt32 kTitleTextActive = 0xFF333333;
constexpr UInt32 kTitleTextInactive = 0xFF999999;
constexpr UInt32 kEdge = 0xFF808080;
constexpr int kMenuLeft = 12;     // before the application's name
constexpr int kMenuGap = 20;      // between two titles of the bar
constexpr int kTitleMargin = 8;   // at either end of a title bar
constexpr int kBoxesWidth = 68;   // the boxes' end of a title bar, kept clear at both ends
constexpr int kCapHeight = 9;     // of the system text, for centring it in a bar

bool IsEmpty(const Rect& r) { return r.right <= r.left || r.bottom <= r.top; }

Rect Intersect(const Rect& a, const Rect& b)
{
    Rect r;
    SectRect(&a, &b, &r);
    return r;
}

// Linear blend by an alpha from 0 to 255: 0 keeps under, 255 gives over; under 255, over 0 and
// alpha 128 give 255*127/255 = 127.
UInt8 Mix(UInt8 under, UInt8 over, int alpha) { return UInt8((under * (255 - alpha) + over * alpha) / 255); }

// The text blended over what the screen holds, inside clip only.
void BlendText(PixMap& screen, const Rect& clip, const BarLayout::Text& text)
{
    const SystemTextImage& image = text.image;
    const int top = text.baseline - image.ascent;
    // Coordinates are clamped to the SInt16 range before they go into the Rect, so text placed far
    // off screen clips away instead of wrapping around.
    Rect box{SInt16(std::max(top, -32768)), SInt16(std::max(text.h, -32768)),
             SInt16(std::min(top + image.height, 32767)), SInt16(std::min(text.h + image.width, 32767))};
    Rect r = Intersect(Intersect(box, clip), screen.bounds);
    for (int y = r.top; y < r.bottom; ++y) {
        UInt8* row = static_cast<UInt8*>(screen.baseAddr) + size_t(y - screen.bounds.top) * size_t(screen.rowBytes);
        for (int x = r.left; x < r.right; ++x) {
            // Only the colour bytes are blended; the alpha byte p[0] keeps what the screen held,
            // and pixels the glyphs miss are left alone.
            int alpha = image.At(x - text.h, y - top);
            if (alpha == 0)
                continue;
            UInt8* p = row + size_t(x - screen.bounds.left) * 4;
            p[1] = Mix(p[1], UInt8(text.argb >> 16), alpha);
            p[2] = Mix(p[2], UInt8(text.argb >> 8), alpha);
            p[3] = Mix(p[3], UInt8(text.argb), alpha);
        }
    }
}

// The baseline that centres capital letters in a bar whose last row is its edge line.
int Baseline(const Rect& bar) { return bar.top + (bar.bottom - bar.top - 1 + kCapHeight) / 2; }

// The bar's last row: DrawBar paints it in kEdge and keeps text out of it.
Rect BottomLine(const Rect& bar) { return Rect{SInt16(bar.bottom - 1), bar.left, bar.bottom, bar.right}; }

}  // namespace

MenuBarText CurrentMenuBarText()
{
    MenuBarText text;
    text.height = GetMBarHeight();
    Str255 name{};
    ProcessInfoRec info{};
    info.processInfoLength = sizeof info;
    info.processName = name;
    ProcessSerialNumber self{0, kCurrentProcess};
    // When the lookup fails the name stays empty, and LayOutMenuBar starts with the first menu
    // title.
    if (GetProcessInformation(&self, &info) == noErr)
        text.application.assign(reinterpret_cast<const char*>(name + 1), name[0]);
    for (MenuRef menu : MenuBarMenus()) {
        std::string title = MenuTitle(menu);
        // Menus without a title take no place and no gap in the bar.
        if (!title.empty())
            text.menus.push_back(title);
    }
    return text;
}

void FillScreen(PixMap& screen, const Rect& area, UInt32 argb)
{
    Rect r = Intersect(area, screen.bounds);
    UInt8 bytes[4] = {UInt8(argb >> 24), UInt8(argb >> 16), UInt8(argb >> 8), UInt8(argb)};
    for (int v = r.top; v < r.bottom; ++v) {
        UInt8* row = static_cast<UInt8*>(screen.baseAddr) + size_t(v - screen.bounds.top) * size_t(screen.rowBytes);
        for (int h = r.left; h < r.right; ++h)
            std::memcpy(row + size_t(h - screen.bounds.left) * 4, bytes, 4);
    }
}

BarLayout LayOutMenuBar(const Rect& bar, const MenuBarText& text)
{
    BarLayout layout;
    layout.bar = bar;
    layout.background = kMenuBar;
    int pen = bar.left + kMenuLeft;
    // For a bar from top 0 to bottom 20 the baseline is 0 + (20 - 1 + 9) / 2 = 14.
    const int baseline = Baseline(bar);
    if (!text.application.empty()) {
        layout.texts.push_back({RenderSystemText(text.application, true), pen, baseline, kMenuText});
        pen += layout.texts.back().image.width + kMenuGap;
    }
    for (const std::string& title : text.menus) {
        // Only titles that start past the right end are dropped; one that starts inside but runs
        // past it is kept and clipped when drawn.
        if (pen >= bar.right)
            break;
        layout.texts.push_back({RenderSystemText(title, false), pen, baseline, kMenuText});
        pen += layout.texts.back().image.width + kMenuGap;
    }
    return layout;
}

BarLayout LayOutTitleBar(const Rect& title, const std::string& text, bool active, bool boxes)
{
    BarLayout layout;
    layout.bar = title;
    layout.background = active ? kTitleActive : kTitleInactive;
    // With boxes, 68 pixels stay clear at each end: a bar 300 wide leaves 300 - 136 = 164 pixels,
    // which FitSystemText shortens the title to fit.
    const int margin = boxes ? kBoxesWidth : kTitleMargin;
    const std::string shown = FitSystemText(text, title.right - title.left - 2 * margin);
    if (!shown.empty()) {
        SystemTextImage image = RenderSystemText(shown, false);
        // Centres the image in the bar: left 0, right 300 and width 100 give h = 100.
        const int h = (title.left + title.right - image.width) / 2;
        layout.texts.push_back(
            {std::move(image), h, Baseline(title), active ? kTitleTextActive : kTitleTextInactive});
    }
    return layout;
}

void DrawBar(PixMap& screen, const Rect& area, const BarLayout& layout)
{
    const Rect& bar = layout.bar;
    Rect clip = Intersect(area, bar);
    // An area that misses the bar draws nothing.
    if (IsEmpty(clip))
        return;
    FillScreen(screen, clip, layout.background);
    FillScreen(screen, Intersect(clip, BottomLine(bar)), kEdge);
    // The text's clip stops one row above the bottom, so no glyph covers the edge line.
    Rect textClip = Intersect(clip, Rect{bar.top, bar.left, SInt16(bar.bottom - 1), bar.right});
    for (const BarLayout::Text& text : layout.texts)
        BlendText(screen, textClip, text);
}

}  // namespace macsim
