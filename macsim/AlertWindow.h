// The window of a standard alert: a stop (or note, or caution) sign, the message in bold,
// the explanation below it, and a row of buttons, the default one coloured. It is modal:
// until a button is hit, input meant for other windows is dropped while their updates go
// on. A click on a button hits it, Return or Enter hits the default button, Escape or
// Command-period the cancel button (the default one when there is none).
#pragma once

#include "Alerts.h"
#include "Windows.h"

#include <string>
#include <vector>

namespace macsim {

// Where the parts of an alert lie: the content in global coordinates, the rest in the
// window's own.
struct AlertLayout {
    Rect content{};
    Rect icon{};
    SInt16 textLeft = 0;
    std::vector<std::string> messageLines, explanationLines;
    SInt16 messageTop = 0, explanationTop = 0;  // baselines of the first lines
    struct Button {
        SInt16 item;
        std::string label;
        Rect bounds;
    };
    std::vector<Button> buttons;  // left to right
};
AlertLayout LayOutAlert(const AlertRecord& record, const Rect& screen);

// Shows the alert, runs its modal loop and answers the item hit; the window is gone after.
SInt16 RunAlertWindow(const AlertRecord& record);

// The alert window on screen now, if any, and the global bounds of its button for an item
// (empty when it has none); for a user stand-in that clicks it.
WindowRef ShownAlertWindow();
Rect ShownAlertButton(SInt16 item);

}  // namespace macsim
