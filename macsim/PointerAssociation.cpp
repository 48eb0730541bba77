/*
 * The C entry point writes the association flag and PointerAssociation reads or resets it. The
 * position calls go straight to the global mouse calls.
 */
#include "PointerAssociation.h"

#include "InputEvents.h"

#include <atomic>

namespace {

// Starts associated, matching Reset.
std::atomic<bool> gAssociated{true};

}  // namespace

CGError CGAssociateMouseAndMouseCursorPosition(Boolean connected)
{
    gAssociated = connected != 0;
    return kCGErrorSuccess;
}

namespace macsim {

bool PointerAssociation::IsAssociated() { return gAssociated; }

CGPoint PointerAssociation::Position()
{
    Point where{};
    GetGlobalMouse(&where);
    return CGPoint{CGFloat(where.h), CGFloat(where.v)};
}

void PointerAssociation::SetPosition(CGPoint where) { CGWarpMouseCursorPosition(where); }

void PointerAssociation::Reset() { gAssociated = true; }

}  // namespace macsim
