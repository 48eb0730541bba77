#include "TestApi.h"

#include "AppleEvents.h"
#include "EventClock.h"
#include "EventLoop.h"
#include "EventRouting.h"
#include "EventTarget.h"
#include "Menus.h"
#include "Timers.h"

namespace macsim {

void TestApi::Reset()
{
    ResetMenus();
    EventLoopTimers::Reset();
    ResetEventLoop();
    ResetProcessTargets();
    ResetAppleEvents();
    ResetRouting();
    EventClock::Release();
}

}  // namespace macsim
