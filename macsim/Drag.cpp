/*
 * Keeps drags as heap objects holding items of typed byte flavors, listed in a process-wide
 * registry so that every call taking a DragRef first checks it is one of its own. Per-window
 * tracking and receive handlers sit in maps under the same mutex, and a lookup copies a handler
 * out so it runs without the lock. TrackDrag follows the mouse until release, sending enter, in
 * and leave messages to the tracking handler of the window whose content lies under it, then lets
 * the receive handler of the window under the release accept the drop. ResetDrags frees all drags
 * and handlers.
 */
#include "Drag.h"

#include "EventClock.h"
#include "EventLoop.h"
#include "InputEvents.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

// Items and flavors keep the order they were added in, which the one-based index calls rely on;
// mouse is the last position TrackDrag saw.
struct OpaqueDragRef {
    struct Flavor {
        FlavorType type;
        std::vector<UInt8> data;
    };
    struct Item {
        DragItemRef ref;
        std::vector<Flavor> flavors;
    };
    std::vector<Item> items;
    Point mouse{0, 0};

    // Item references stay unique because AddDragItemFlavor appends an item only when this search
    // fails.
    Item* Find(DragItemRef ref)
    {
        for (Item& item : items)
            if (item.ref == ref) return &item;
        return nullptr;
    }
    // Null both for an unknown item and an unknown flavor, so callers test the item first to
    // answer badDragItemErr rather than badDragFlavorErr.
    const Flavor* Find(DragItemRef ref, FlavorType type)
    {
        Item* item = Find(ref);
        if (!item) return nullptr;
        for (const Flavor& flavor : item->flavors)
            if (flavor.type == type) return &flavor;
        return nullptr;
    }
};

namespace {

// The mutex guards these three containers only; the contents of a drag are used without it.
struct Handlers {
    std::mutex mutex;
    std::vector<OpaqueDragRef*> drags;
    std::map<WindowRef, std::pair<DragTrackingHandlerUPP, void*>> tracking;
    std::map<WindowRef, std::pair<DragReceiveHandlerUPP, void*>> receive;
};

Handlers& State()
{
    static Handlers state;
    return state;
}

// A null drag is never known, even if the list were to hold one.
bool Known(DragRef drag)
{
    std::lock_guard<std::mutex> lock(State().mutex);
    const auto& drags = State().drags;
    return drag && std::find(drags.begin(), drags.end(), drag) != drags.end();
}

// The handler is copied out under the lock and called after it is released, so a handler may
// install or remove handlers without deadlocking on the non-recursive mutex.
template <typename Map>
bool Lookup(Map& map, WindowRef window, typename Map::mapped_type& out)
{
    std::lock_guard<std::mutex> lock(State().mutex);
    auto it = map.find(window);
    if (it == map.end()) return false;
    out = it->second;
    return true;
}

// No window or no handler counts as success; TrackDrag ignores the result in any case.
OSErr Track(DragTrackingMessage message, WindowRef window, DragRef drag)
{
    std::pair<DragTrackingHandlerUPP, void*> handler;
    if (!window || !Lookup(State().tracking, window, handler)) return noErr;
    return handler.first(message, window, handler.second, drag);
}

// The next mouse move or release of the input, waiting for it (due timers fire meanwhile,
// and a driven clock jumps). Null when the input is over: the button went up without a
// release event, or a driven clock found nothing for a long while.
EventRef NextMouseEvent()
{
    static const EventTypeSpec kinds[] = {
        {kEventClassMouse, kEventMouseMoved}, {kEventClassMouse, kEventMouseDragged}, {kEventClassMouse, kEventMouseUp}};
    const bool driven = macsim::EventClock::IsDriven();
    for (;;) {
        EventRef event = nullptr;
        // With a driven clock one wait of ten seconds decides; otherwise short waits repeat for as
        // long as the button stays down.
        const OSStatus status = ReceiveNextEvent(3, kinds, driven ? 10.0 : 0.05, true, &event);
        if (status == noErr && event) return event;
        if (driven || status == eventLoopQuitErr || !Button()) return nullptr;
    }
}

// Only a content area is a target, so the title bar, the desktop and the menu bar take no part in
// the drag.
WindowRef WindowUnder(Point where)
{
    WindowRef window = nullptr;
    return FindWindow(where, &window) == inContent ? window : nullptr;
}

}  // namespace

OSErr NewDrag(DragRef* outDrag)
{
    // The output pointer is checked before anything is allocated, so a failing call leaks nothing.
    if (!outDrag) return paramErr;
    *outDrag = new OpaqueDragRef;
    std::lock_guard<std::mutex> lock(State().mutex);
    State().drags.push_back(*outDrag);
    return noErr;
}

OSErr DisposeDrag(DragRef drag)
{
    {
        std::lock_guard<std::mutex> lock(State().mutex);
        auto& drags = State().drags;
        auto it = std::find(drags.begin(), drags.end(), drag);
        // The drag leaves the registry under the lock before it is deleted, so a concurrent Known
        // cannot return a freed drag.
        if (!drag || it == drags.end()) return badDragRefErr;
        drags.erase(it);
    }
    delete drag;
    return noErr;
}

OSErr AddDragItemFlavor(DragRef drag, DragItemRef item, FlavorType type, const void* data, SInt64 size, FlavorFlags)
{
    if (!Known(drag)) return badDragRefErr;
    // Size zero with null data is accepted and adds an empty flavor.
    if (size < 0 || (size > 0 && !data)) return paramErr;
    OpaqueDragRef::Item* found = drag->Find(item);
    if (!found) {
        drag->items.push_back({item, {}});
        found = &drag->items.back();
    }
    // For an item created just above this cannot match; it rejects a type the existing item
    // already has.
    if (drag->Find(item, type)) return duplicateFlavorErr;
    const UInt8* bytes = static_cast<const UInt8*>(data);
    found->flavors.push_back({type, std::vector<UInt8>(bytes, bytes + size)});
    return noErr;
}

OSErr CountDragItems(DragRef drag, UInt16* outCount)
{
    if (!Known(drag)) return badDragRefErr;
    if (!outCount) return paramErr;
    *outCount = UInt16(drag->items.size());
    return noErr;
}

OSErr GetDragItemReferenceNumber(DragRef drag, UInt16 index, DragItemRef* outItem)
{
    if (!Known(drag)) return badDragRefErr;
    if (!outItem) return paramErr;
    // One-based: index 1 answers the first item added.
    if (index < 1 || index > drag->items.size()) return badDragItemErr;
    *outItem = drag->items[index - 1].ref;
    return noErr;
}

OSErr CountDragItemFlavors(DragRef drag, DragItemRef item, UInt16* outCount)
{
    if (!Known(drag)) return badDragRefErr;
    OpaqueDragRef::Item* found = drag->Find(item);
    if (!found) return badDragItemErr;
    if (!outCount) return paramErr;
    *outCount = UInt16(found->flavors.size());
    return noErr;
}

OSErr GetFlavorType(DragRef drag, DragItemRef item, UInt16 index, FlavorType* outType)
{
    if (!Known(drag)) return badDragRefErr;
    OpaqueDragRef::Item* found = drag->Find(item);
    if (!found) return badDragItemErr;
    if (!outType) return paramErr;
    if (index < 1 || index > found->flavors.size()) return badDragFlavorErr;
    *outType = found->flavors[index - 1].type;
    return noErr;
}

OSErr GetFlavorDataSize(DragRef drag, DragItemRef item, FlavorType type, SInt64* outSize)
{
    if (!Known(drag)) return badDragRefErr;
    if (!drag->Find(item)) return badDragItemErr;
    const OpaqueDragRef::Flavor* flavor = drag->Find(item, type);
    if (!flavor) return badDragFlavorErr;
    if (!outSize) return paramErr;
    *outSize = SInt64(flavor->data.size());
    return noErr;
}

OSErr GetFlavorData(DragRef drag, DragItemRef item, FlavorType type, void* buffer, SInt64* size, UInt32 offset)
{
    if (!Known(drag)) return badDragRefErr;
    if (!drag->Find(item)) return badDragItemErr;
    const OpaqueDragRef::Flavor* flavor = drag->Find(item, type);
    if (!flavor) return badDragFlavorErr;
    if (!size || *size < 0 || (*size > 0 && !buffer)) return paramErr;
    if (offset > flavor->data.size()) return cantGetFlavorErr;
    // Example: 10 bytes, offset 4 and *size 100 copy 6 and set *size to 6; offset 10 copies
    // nothing and succeeds.
    const SInt64 count = std::min<SInt64>(*size, SInt64(flavor->data.size() - offset));
    if (count > 0) std::memcpy(buffer, flavor->data.data() + offset, size_t(count));
    *size = count;
    return noErr;
}

OSErr GetDragMouse(DragRef drag, Point* mouse, Point* pinnedMouse)
{
    if (!Known(drag)) return badDragRefErr;
    if (mouse) *mouse = drag->mouse;
    // No pinning is done: both points are the raw mouse position.
    if (pinnedMouse) *pinnedMouse = drag->mouse;
    return noErr;
}

OSErr InstallTrackingHandler(DragTrackingHandlerUPP handler, WindowRef window, void* refCon)
{
    if (!handler || !window) return paramErr;
    std::lock_guard<std::mutex> lock(State().mutex);
    // One handler per window: a second install fails with duplicateHandlerErr and keeps the first.
    return State().tracking.emplace(window, std::make_pair(handler, refCon)).second ? OSErr(noErr) : OSErr(duplicateHandlerErr);
}

OSErr InstallReceiveHandler(DragReceiveHandlerUPP handler, WindowRef window, void* refCon)
{
    if (!handler || !window) return paramErr;
    std::lock_guard<std::mutex> lock(State().mutex);
    return State().receive.emplace(window, std::make_pair(handler, refCon)).second ? OSErr(noErr) : OSErr(duplicateHandlerErr);
}

OSErr RemoveTrackingHandler(DragTrackingHandlerUPP handler, WindowRef window)
{
    std::lock_guard<std::mutex> lock(State().mutex);
    auto it = State().tracking.find(window);
    // Removal needs both the window and the same handler that was installed for it.
    if (it == State().tracking.end() || it->second.first != handler) return handlerNotFoundErr;
    State().tracking.erase(it);
    return noErr;
}

OSErr RemoveReceiveHandler(DragReceiveHandlerUPP handler, WindowRef window)
{
    std::lock_guard<std::mutex> lock(State().mutex);
    auto it = State().receive.find(window);
    if (it == State().receive.end() || it->second.first != handler) return handlerNotFoundErr;
    State().receive.erase(it);
    return noErr;
}

OSErr TrackDrag(DragRef drag, const EventRecord* event, RgnHandle)
{
    if (!Known(drag)) return badDragRefErr;
    if (!event) return paramErr;
    drag->mouse = event->where;
    WindowRef current = nullptr;
    // Staying in a window sends only InWindow; a change sends LeaveWindow and LeaveHandler to the
    // old window, then EnterHandler, EnterWindow and InWindow to the new one, and null only
    // leaves.
    auto moveTo = [&](WindowRef window) {
        if (window == current) {
            Track(kDragTrackingInWindow, current, drag);
            return;
        }
        if (current) {
            Track(kDragTrackingLeaveWindow, current, drag);
            Track(kDragTrackingLeaveHandler, current, drag);
        }
        current = window;
        if (current) {
            Track(kDragTrackingEnterHandler, current, drag);
            Track(kDragTrackingEnterWindow, current, drag);
            Track(kDragTrackingInWindow, current, drag);
        }
    };
    moveTo(WindowUnder(drag->mouse));
    // Kept when the input ends without a release event.
    OSErr result = userCanceledErr;
    while (EventRef next = NextMouseEvent()) {
        macsim::InputEvents::Received(next);
        Point where = drag->mouse;
        // An event without a location leaves the previous position.
        GetEventParameter(next, kEventParamMouseLocation, typeQDPoint, nullptr, sizeof where, nullptr, &where);
        const bool released = GetEventKind(next) == kEventMouseUp;
        ReleaseEvent(next);
        drag->mouse = where;
        moveTo(WindowUnder(where));
        if (!released) continue;
        std::pair<DragReceiveHandlerUPP, void*> receiver;
        // A release outside any content area, or over a window without a receive handler, is not
        // accepted.
        result = current && Lookup(State().receive, current, receiver) ? receiver.first(current, receiver.second, drag)
                                                                       : OSErr(dragNotAcceptedErr);
        break;
    }
    // Whatever ends the loop, the last window gets its leave messages.
    moveTo(nullptr);
    return result;
}

namespace macsim {

void ResetDrags()
{
    std::lock_guard<std::mutex> lock(State().mutex);
    // Refs that callers still hold become unknown, so later calls answer badDragRefErr.
    for (OpaqueDragRef* drag : State().drags) delete drag;
    State().drags.clear();
    State().tracking.clear();
    State().receive.clear();
}

}  // namespace macsim
