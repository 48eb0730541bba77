// What the screen draws around the windows' own pixels: the menu bar across the top and
// the title bar of each window, with their texts. Everything is drawn straight into the
// screen's pixel map, clipped to the area being composed, so that a part of a bar can be
// redrawn without touching the rest.
#pragma once

#include "QuickDraw.h"
#include "SystemText.h"

#include <string>
#include <vector>

namespace macsim {

// What the menu bar shows; taken from the main thread, which owns the menus.
struct MenuBarText {
    SInt16 height = 0;  // 0 while the bar is hidden
    std::string application;
    std::vector<std::string> menus;
    bool operator==(const MenuBarText& other) const
    {
        return height == other.height && application == other.application && menus == other.menus;
    }
    bool operator!=(const MenuBarText& other) const { return !(*this == other); }
};

// On the main thread: the front application's name and the titles of the bar's menus.
MenuBarText CurrentMenuBarText();

// A bar laid out with its texts rendered. Laying out takes the font lock, which the text of
// a port is drawn under while it takes the pixel lock: so bars are laid out before the
// screen's pixels are locked, and drawn after.
struct BarLayout {
    struct Text {
        SystemTextImage image;
        int h = 0;         // where the pen starts
        int baseline = 0;
        UInt32 argb = 0;
    };
    Rect bar{};
    UInt32 background = 0;
    std::vector<Text> texts;
};
BarLayout LayOutMenuBar(const Rect& bar, const MenuBarText& text);
// title: the bar above the content; boxes: the window has boxes at the bar's left end.
BarLayout LayOutTitleBar(const Rect& title, const std::string& text, bool active, bool boxes);

// The caller holds PixelMutex().
void FillScreen(PixMap& screen, const Rect& area, UInt32 argb);
// The bar with its bottom line and texts, inside area only.
void DrawBar(PixMap& screen, const Rect& area, const BarLayout& layout);

}  // namespace macsim
