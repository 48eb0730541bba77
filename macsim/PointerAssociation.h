// Whether mouse motion moves the pointer. A control that steps a value by dragging holds
// the pointer still and reads the motion alone; tests read the state and the pointer.
#pragma once

#include "MacTypes.h"
#include "Windows.h"

typedef SInt32 CGError;
constexpr CGError kCGErrorSuccess = 0;

// connected = false: motion no longer moves the pointer; true joins them again.
CGError CGAssociateMouseAndMouseCursorPosition(Boolean connected);

namespace macsim {

class PointerAssociation {
public:
    static bool IsAssociated();
    // The pointer's global position, as the application would read it.
    static CGPoint Position();
    static void SetPosition(CGPoint where);
    // Associated again (between tests).
    static void Reset();
};

}  // namespace macsim
