/*
 * Carbon event objects: a class, a kind, a timestamp and a map of typed parameters stored as byte
 * copies, shared through an atomic reference count. CreateEvent starts the count at one, and
 * RetainEvent and ReleaseEvent move it. CopyEvent makes an independent event with its own count.
 * SetEventParameter writes a parameter whole, and GetEventParameter reads it back only under its
 * exact type or the wildcard.
 */
#include "CarbonEvents.h"

#include "EventClock.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <vector>

struct OpaqueEventRef {
    struct Param {
        EventParamType type;
        std::vector<UInt8> bytes;
    };
    std::atomic<int> refs{1};
    EventClass eventClass = 0;
    EventKind kind = 0;
    EventTime time = 0;
    std::map<EventParamName, Param> params;
};

OSStatus CreateEvent(CFAllocatorRef, EventClass eventClass, EventKind kind, EventTime when, EventAttributes,
                     EventRef* outEvent)
{
    if (!outEvent)
        return paramErr;
    EventRef event = new OpaqueEventRef;
    event->eventClass = eventClass;
    event->kind = kind;
    // A when of zero stamps the event with the event clock's current time.
    event->time = when != 0 ? when : macsim::EventClock::Now();
    *outEvent = event;
    return noErr;
}

EventRef RetainEvent(EventRef event)
{
    if (event)
        event->refs.fetch_add(1, std::memory_order_relaxed);
    return event;
}

void ReleaseEvent(EventRef event)
{
    // Only the release that takes the count from one to zero deletes the event. acq_rel makes the
    // other holders' earlier writes visible before the delete.
    if (event && event->refs.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete event;
}

EventRef CopyEvent(EventRef event)
{
    if (!event)
        return nullptr;
    EventRef copy = new OpaqueEventRef;
    copy->eventClass = event->eventClass;
    copy->kind = event->kind;
    copy->time = event->time;
    // Parameter bytes are copied, so later changes to either event leave the other alone; the
    // copy's count starts at one.
    copy->params = event->params;
    return copy;
}

EventClass GetEventClass(EventRef event) { return event ? event->eventClass : 0; }
EventKind GetEventKind(EventRef event) { return event ? event->kind : 0; }
EventTime GetEventTime(EventRef event) { return event ? event->time : 0; }

OSStatus SetEventTime(EventRef event, EventTime when)
{
    if (!event)
        return paramErr;
    event->time = when;
    return noErr;
}

OSStatus SetEventParameter(EventRef event, EventParamName name, EventParamType type, ByteCount size,
                           const void* data)
{
    if (!event || (size && !data))
        return paramErr;
    // Setting a name again replaces its type and bytes. Size 0 with null data stores an empty
    // parameter.
    auto& param = event->params[name];
    param.type = type;
    const UInt8* bytes = static_cast<const UInt8*>(data);
    param.bytes.assign(bytes, bytes + size);
    return noErr;
}

OSStatus GetEventParameter(EventRef event, EventParamName name, EventParamType desiredType,
                           EventParamType* outActualType, ByteCount bufferSize, ByteCount* outActualSize,
                           void* outData)
{
    if (!event)
        return paramErr;
    auto it = event->params.find(name);
    if (it == event->params.end())
        return eventParameterNotFoundErr;
    const auto& param = it->second;
    // No coercion between types: a caller asking for another type gets an error rather
    // than bytes it would misread.
    if (desiredType != typeWildCard && desiredType != param.type)
        return paramErr;
    if (outActualType)
        *outActualType = param.type;
    if (outActualSize)
        *outActualSize = ByteCount(param.bytes.size());
    if (outData && bufferSize)
        std::memcpy(outData, param.bytes.data(), std::min<size_t>(bufferSize, param.bytes.size()));
    return noErr;
}
