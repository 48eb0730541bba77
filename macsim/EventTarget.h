// The inside of an event target: its handler chain and its enclosing target. Windows and
// menus make one each; the application and the dispatcher targets live for the process.
#pragma once

#include "CarbonEvents.h"

#include <memory>
#include <vector>

namespace macsim {

struct EventHandlerEntry;

// Creates a target whose unhandled events go on to the enclosing one (null: none).
EventTargetRef NewEventTarget(EventTargetRef enclosing);
// Disposes of a target and removes its handlers; a dispatch running through them finishes
// safely, skipping handlers removed meanwhile.
void DisposeEventTarget(EventTargetRef target);
// Removes every handler that user code installed on the process-wide targets (between tests).
void ResetProcessTargets();

}  // namespace macsim

struct OpaqueEventTargetRef {
    std::vector<std::shared_ptr<macsim::EventHandlerEntry>> handlers;  // in install order
    EventTargetRef enclosing = nullptr;
};
