// Drags between the windows of this application over the Drag Manager.
#include "WYNWnd.h"

#include "Drag.h"
#include "InputEvents.h"
#include "Ticks.h"
#include "WYNApplication.h"
#include "WYNApplicationStatics.h"
#include "WYNCursor.h"

#include <map>
#include <mutex>
#include <utility>

// Atomic so the flags can be read from any thread during a drag.
std::atomic<int> WYNWnd::bDragInProgress{0};
std::atomic<int> WYNWnd::bDragIsStarted{0};

namespace {

// What a drag of ours carries: a 4-byte number naming the data and image held here, so a
// drop reads only what this process started, and no pointer is ever read from the drag.
struct Payloads {
    std::mutex mutex;
    std::map<UInt32, std::pair<void*, WYNTrueColorDC*>> live;
    // Ids start at 1; 0 is never handed out.
    UInt32 next = 1;
};

Payloads& DragPayloads()
{
    // Built on first use; C++ runs that initialisation once even with several threads.
    static Payloads payloads;
    return payloads;
}

// The window the drag was last over, for the leave calls.
WYNWnd* gDragRecorded = nullptr;

// The Drag Manager calls back while the drag's starter holds the graphic lock; the
// window's handlers run without it, as they may draw from other threads' points of view.
class GraphicLockReleased {
public:
    GraphicLockReleased()
    {
        LONG left = 0;
        // Releases the lock while it is held and Unlock succeeds, counting each release; the
        // destructor takes the lock again that many times, so the starter gets back the same
        // depth.
        while (gGraphicLock.IsLocked() && gGraphicLock.Unlock(1, &left))
            ++held_;
    }
    ~GraphicLockReleased()
    {
        for (LONG i = 0; i < held_; ++i)
            gGraphicLock.Lock();
    }
    GraphicLockReleased(const GraphicLockReleased&) = delete;
    GraphicLockReleased& operator=(const GraphicLockReleased&) = delete;

private:
    LONG held_ = 0;
};

struct DragPlace {
    Point where{0, 0};
    UInt32 flavour = 0;
    DragItemRef item = 0;
    WYNWnd* window = nullptr;  // deepest visible window under the drag
};

DragPlace Locate(WYNWnd* top, DragRef drag)
{
    DragPlace place;
    // The drag's first item and that item's first flavour describe the drag; when the item cannot
    // be read the flavour stays 0.
    GetDragMouse(drag, &place.where, nullptr);
    if (GetDragItemReferenceNumber(drag, 1, &place.item) == noErr)
        GetFlavorType(drag, place.item, 1, &place.flavour);
    const WYNPoint at(place.where.h, place.where.v);
    WYNWnd* window = top;
    // Walks down from the top-level window: the first visible child, in Children order, whose
    // screen rectangle holds the global point becomes the candidate, until no child holds it. The
    // result is never null.
    for (bool deeper = true; deeper;) {
        deeper = false;
        for (WYNWnd* child : window->Children()) {
            WYNRect rect;
            child->GetWindowRect(&rect);
            if (child->IsWindowVisible() && rect.PtInRect(at)) {
                window = child;
                deeper = true;
                break;
            }
        }
    }
    place.window = window;
    return place;
}

OSErr Tracking(DragTrackingMessage message, WindowRef, void* refCon, DragRef drag)
{
    GraphicLockReleased unlocked;
    const DragPlace place = Locate(static_cast<WYNWnd*>(refCon), drag);
    WYNWnd* under = place.window;
    // Enter and over calls go only to drop targets; gDragRecorded remembers the window last
    // entered so the window being left can be told.
    switch (message) {
    case kDragTrackingEnterHandler:
        gDragRecorded = nullptr;
        break;
    case kDragTrackingEnterWindow:
        gDragRecorded = under;
        if (under->IsDropTarget()) under->DragEnter(place.where, place.flavour);
        break;
    case kDragTrackingInWindow:
        if (under == gDragRecorded) {
            if (under->IsDropTarget()) under->DragOver(place.where, place.flavour);
        } else {
            WYNWnd* previous = gDragRecorded;
            gDragRecorded = under;
            if (under->IsDropTarget()) {
                if (previous) previous->DragLeave(place.where, place.flavour);
                under->DragEnter(place.where, place.flavour);
            }
        }
        break;
    case kDragTrackingLeaveWindow:
        // On leaving, the recorded window gets the leave call when it takes drops, else the window
        // now under the drag.
        if (gDragRecorded && gDragRecorded->IsDropTarget())
            gDragRecorded->DragLeave(place.where, place.flavour);
        else if (under->IsDropTarget())
            under->DragLeave(place.where, place.flavour);
        break;
    default:
        break;
    }
    // Tracking never fails the drag.
    return noErr;
}

OSErr Receive(WindowRef, void* refCon, DragRef drag)
{
    GraphicLockReleased unlocked;
    const DragPlace place = Locate(static_cast<WYNWnd*>(refCon), drag);
    if (!place.window->IsDropTarget()) return dragNotAcceptedErr;
    SInt64 size = 0;
    // Our drags carry exactly a 4-byte id; a larger flavour is refused before any read.
    if (GetFlavorDataSize(drag, place.item, place.flavour, &size) != noErr || size > 4) return dragNotAcceptedErr;
    UInt8 bytes[4] = {};
    if (GetFlavorData(drag, place.item, place.flavour, bytes, &size, 0) != noErr || size != 4)
        return dragNotAcceptedErr;
    // Most significant byte first, mirroring DragThisHandleThenFree: bytes 0,0,1,2 give id 258.
    const UInt32 id = (UInt32(bytes[0]) << 24) | (UInt32(bytes[1]) << 16) | (UInt32(bytes[2]) << 8) | bytes[3];
    void* data = nullptr;
    {
        Payloads& payloads = DragPayloads();
        std::lock_guard<std::mutex> lock(payloads.mutex);
        auto it = payloads.live.find(id);
        // Unknown ids, from another process or a drag already ended, are refused.
        if (it == payloads.live.end()) return dragNotAcceptedErr;
        // Only the pointer is taken under the mutex; Drop runs after the lock is released.
        data = it->second.first;
    }
    return place.window->Drop(data, place.where, place.flavour) != 0 ? OSErr(noErr) : OSErr(dragNotAcceptedErr);
}

}  // namespace

void WYNWnd::RegisterDragDrop()
{
    // The window is marked even when no handlers can be installed yet; the handlers sit once on
    // the top-level window, with it as refCon, and reach every drop-target descendant through
    // Locate.
    m_bDropTarget = 1;
    WYNWnd* top = GetTopLevel();
    if (top->m_bDragHandlers || !top->m_hWnd) return;
    if (InstallTrackingHandler(Tracking, top->m_hWnd, top) != noErr) return;
    if (InstallReceiveHandler(Receive, top->m_hWnd, top) != noErr) {
        // Tracking is removed again so the top-level window has both handlers or neither.
        RemoveTrackingHandler(Tracking, top->m_hWnd);
        return;
    }
    top->m_bDragHandlers = 1;
}

void WYNWnd::RemoveDragHandlers()
{
    // The recorded window is forgotten first, so a later leave call does not reach this window
    // once it is gone.
    if (gDragRecorded == this) gDragRecorded = nullptr;
    if (!m_bDragHandlers || !m_hWnd) return;
    RemoveTrackingHandler(Tracking, m_hWnd);
    RemoveReceiveHandler(Receive, m_hWnd);
    m_bDragHandlers = 0;
}

OSErr WYNWnd::DragThisHandleThenFree(void* data, UINT flavour, WYNTrueColorDC* image, int cursor)
{
    if (cursor != 0) WYNSetCursor(cursor);
    // The lock is held for the whole drag; the handlers release it through GraphicLockReleased
    // while they run.
    gGraphicLock.Lock();
    UInt32 id;
    {
        Payloads& payloads = DragPayloads();
        std::lock_guard<std::mutex> lock(payloads.mutex);
        id = payloads.next++;
        // After the largest UInt32 is handed out, next wraps to 0 and is moved to 1, keeping 0
        // unused.
        if (payloads.next == 0) payloads.next = 1;
        payloads.live[id] = {data, image};
    }
    // Only the id travels in the drag, most significant byte first.
    const UInt8 reference[4] = {UInt8(id >> 24), UInt8(id >> 16), UInt8(id >> 8), UInt8(id)};
    DragRef drag = nullptr;
    OSErr result = NewDrag(&drag);
    if (result == noErr) result = AddDragItemFlavor(drag, 1, flavour, reference, sizeof reference, 0);
    if (result == noErr) {
        bDragInProgress = 1;
        // The start event is a mouse-down at the global mouse, replaced by the current Carbon
        // event's mouse location when one is being handled.
        EventRecord start{mouseDown, 0, TickCount(), Point{0, 0}, 0};
        GetGlobalMouse(&start.where);
        if (m_pCurrentEvent)
            GetEventParameter(m_pCurrentEvent, kEventParamMouseLocation, typeQDPoint, nullptr, sizeof start.where,
                              nullptr, &start.where);
        start.modifiers = EventModifiers(GetCurrentEventKeyModifiers());
        bDragIsStarted = 1;
        // TrackDrag returns once the drag ends by a drop or cancel.
        result = TrackDrag(drag, &start, nullptr);
    }
    // Cleanup runs whatever NewDrag, AddDragItemFlavor or TrackDrag answered; erasing the entry
    // makes any later drop with this id be refused, and data and image are left to the caller.
    if (drag) DisposeDrag(drag);
    bDragIsStarted = 0;
    bDragInProgress = 0;
    {
        Payloads& payloads = DragPayloads();
        std::lock_guard<std::mutex> lock(payloads.mutex);
        payloads.live.erase(id);
    }
    gGraphicLock.Unlock();
    return result;
}
