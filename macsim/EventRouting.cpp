#include "EventRouting.h"

#include "AppleEvents.h"

namespace macsim {

OSStatus RouteEvent(EventRef event)
{
    OSStatus result = SendEventToEventTarget(event, GetApplicationEventTarget());
    if (result == eventNotHandledErr && GetEventClass(event) == kEventClassAppleEvent)
        return ProcessAppleEventOf(event);
    return result;
}

void ResetRouting() {}

}  // namespace macsim
