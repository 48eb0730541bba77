// What the screen draws around the windows' own pixels: the menu bar across the top and
// the title bar of each window, with their texts. Everything is drawn straight into the
// screen's pixel map, clipped to the area being composed, so that a part of a bar can be
// redrawn without touching the rest.
#pragma once

#include "QuickDraw.h"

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

// The caller holds PixelMutex().
void FillScreen(PixMap& screen, const Rect& area, UInt32 argb);
void DrawMenuBarOnScreen(PixMap& screen, const Rect& area, const Rect& bar, const MenuBarText& text);
// title: the bar above the content; boxes: the window has boxes at the bar's left end.
void DrawTitleBarOnScreen(PixMap& screen, const Rect& area, const Rect& title, const std::string& text, bool active,
                          bool boxes);

}  // namespace macsim
