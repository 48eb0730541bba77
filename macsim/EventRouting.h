// Where the event dispatcher target sends an event: mouse events to the window under the
// mouse (or the window that took the press, until the button goes up), keys to the front
// window that can be active, window events to their window, menu events to their menu,
// everything else to the application. Unhandled window and menu events go on to the
// application target.
#pragma once

#include "CarbonEvents.h"

namespace macsim {

OSStatus RouteEvent(EventRef event);

// Forgets the window that took the last press (between tests).
void ResetRouting();

}  // namespace macsim
