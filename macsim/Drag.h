// The Drag Manager: drags inside this process only. TrackDrag follows the pointer through
// the mouse input already queued and waiting for more (the test API or the display posts
// it), calls the tracking handlers of the windows the pointer crosses and, at the release,
// the receive handler of the window under it.
#pragma once

#include "Navigation.h"
#include "Regions.h"
#include "Windows.h"

typedef struct OpaqueDragRef* DragRef;
typedef UInt32 DragItemRef;
typedef FourCharCode FlavorType;
typedef UInt32 FlavorFlags;
typedef SInt16 DragTrackingMessage;

enum : DragTrackingMessage {
    kDragTrackingEnterHandler = 1,
    kDragTrackingEnterWindow = 2,
    kDragTrackingInWindow = 3,
    kDragTrackingLeaveWindow = 4,
    kDragTrackingLeaveHandler = 5,
};

enum : OSErr {
    badDragRefErr = -1850,
    badDragItemErr = -1851,
    badDragFlavorErr = -1852,
    duplicateFlavorErr = -1853,
    cantGetFlavorErr = -1854,
    duplicateHandlerErr = -1855,
    handlerNotFoundErr = -1856,
};

typedef OSErr (*DragTrackingHandlerUPP)(DragTrackingMessage message, WindowRef window, void* refCon, DragRef drag);
typedef OSErr (*DragReceiveHandlerUPP)(WindowRef window, void* refCon, DragRef drag);

OSErr NewDrag(DragRef* outDrag);
OSErr DisposeDrag(DragRef drag);
// A flavour of an item; an item is made by its first flavour.
OSErr AddDragItemFlavor(DragRef drag, DragItemRef item, FlavorType type, const void* data, SInt64 size,
                        FlavorFlags flags);
OSErr CountDragItems(DragRef drag, UInt16* outCount);
// Items are numbered from 1.
OSErr GetDragItemReferenceNumber(DragRef drag, UInt16 index, DragItemRef* outItem);
OSErr CountDragItemFlavors(DragRef drag, DragItemRef item, UInt16* outCount);
OSErr GetFlavorType(DragRef drag, DragItemRef item, UInt16 index, FlavorType* outType);
OSErr GetFlavorDataSize(DragRef drag, DragItemRef item, FlavorType type, SInt64* outSize);
// Copies at most *size bytes from offset; *size gets what was copied.
OSErr GetFlavorData(DragRef drag, DragItemRef item, FlavorType type, void* buffer, SInt64* size, UInt32 offset);
// The pointer in global coordinates (pinned: the same, nothing pins it here).
OSErr GetDragMouse(DragRef drag, Point* mouse, Point* pinnedMouse);

// Handlers per window; a null window is refused (no application-wide handlers here).
OSErr InstallTrackingHandler(DragTrackingHandlerUPP handler, WindowRef window, void* refCon);
OSErr InstallReceiveHandler(DragReceiveHandlerUPP handler, WindowRef window, void* refCon);
OSErr RemoveTrackingHandler(DragTrackingHandlerUPP handler, WindowRef window);
OSErr RemoveReceiveHandler(DragReceiveHandlerUPP handler, WindowRef window);

// Runs the drag from the press in the event record until the release: noErr when a
// window's receive handler took the drop, its error when it refused, dragNotAcceptedErr
// over no window with handlers, userCanceledErr when the input ended with the button held.
OSErr TrackDrag(DragRef drag, const EventRecord* event, RgnHandle region);

namespace macsim {
// Forgets every handler and drag (between tests).
void ResetDrags();
}  // namespace macsim
