/*
 * Keeps the handler lists of event targets and runs a dispatch through them. Each handler is a
 * shared entry on its target's list and in a set of live handlers. SendEventToEventTarget gathers
 * the matching entries of the target and then of each enclosing target, newest first within a
 * target, into a call record. That record runs them until one answers something other than
 * eventNotHandledErr, and CallNextEventHandler continues the same record from where it stopped.
 * The dispatcher target's built-in handler hands every event to RouteEvent, which picks the real
 * target.
 */
#include "EventTarget.h"

#include "EventRouting.h"

#include <algorithm>
#include <unordered_set>

// A handler: main-thread state, like the targets that hold it.
struct OpaqueEventHandlerRef {};

namespace macsim {

struct EventHandlerEntry : OpaqueEventHandlerRef {
    EventHandlerUPP proc = nullptr;
    std::vector<EventTypeSpec> types;
    void* userData = nullptr;
    EventTargetRef target = nullptr;
    // Set when the handler is removed; a dispatch already under way still holds its shared pointer
    // and skips the entry instead of calling it.
    bool removed = false;
    bool builtIn = false;    // installed by macsim itself; survives ResetProcessTargets
    bool everyType = false;  // a standard or routing handler: takes part for every event

    bool Takes(EventRef event) const
    {
        if (everyType)
            return true;
        EventClass cls = GetEventClass(event);
        EventKind kind = GetEventKind(event);
        return std::any_of(types.begin(), types.end(),
                           [&](const EventTypeSpec& t) { return t.eventClass == cls && t.eventKind == kind; });
    }
};

namespace {

// Live handlers, so that removing a handler twice or after its target went is refused
// instead of touching freed memory.
std::unordered_set<OpaqueEventHandlerRef*>& LiveHandlers()
{
    static std::unordered_set<OpaqueEventHandlerRef*> live;
    return live;
}

OSStatus NotHandled(EventHandlerCallRef, EventRef, void*) { return eventNotHandledErr; }

OSStatus RouteFromDispatcher(EventHandlerCallRef, EventRef event, void*) { return RouteEvent(event); }

void Unhook(EventHandlerEntry& entry)
{
    entry.removed = true;
    LiveHandlers().erase(&entry);
}

OSStatus Install(EventTargetRef target, EventHandlerUPP proc, std::vector<EventTypeSpec> types, void* userData,
                 bool builtIn, EventHandlerRef* outRef, bool everyType = false)
{
    if (!target || !proc)
        return paramErr;
    auto entry = std::make_shared<EventHandlerEntry>();
    entry->proc = proc;
    entry->types = std::move(types);
    entry->userData = userData;
    entry->target = target;
    entry->builtIn = builtIn;
    entry->everyType = everyType;
    // The target's list owns the entry; outRef is a plain pointer into it, valid while the entry
    // stays listed or a dispatch holds it.
    target->handlers.push_back(entry);
    LiveHandlers().insert(entry.get());
    if (outRef)
        *outRef = entry.get();
    return noErr;
}

EventTargetRef MakeDispatcher()
{
    EventTargetRef target = NewEventTarget(nullptr);
    Install(target, RouteFromDispatcher, {}, nullptr, true, nullptr, true);
    return target;
}

}  // namespace

EventTargetRef NewEventTarget(EventTargetRef enclosing)
{
    EventTargetRef target = new OpaqueEventTargetRef;
    target->enclosing = enclosing;
    return target;
}

void DisposeEventTarget(EventTargetRef target)
{
    if (!target)
        return;
    // Every entry is marked removed before the target goes, so a dispatch still holding one skips
    // it and RemoveEventHandler refuses it.
    for (auto& entry : target->handlers)
        Unhook(*entry);
    delete target;
}

void ResetProcessTargets()
{
    for (EventTargetRef target : {GetApplicationEventTarget(), GetEventDispatcherTarget()}) {
        auto& handlers = target->handlers;
        for (auto& entry : handlers)
            if (!entry->builtIn)
                Unhook(*entry);
        // Entries are erased from the lists after unhooking, while built-in ones, such as the
        // dispatcher's routing handler, stay.
        handlers.erase(std::remove_if(handlers.begin(), handlers.end(), [](auto& e) { return e->removed; }),
                       handlers.end());
    }
}

}  // namespace macsim

// One dispatch: the matching handlers of the target and its enclosing targets, in the
// order they run, and how far the dispatch has come.
struct OpaqueEventHandlerCallRef {
    std::vector<std::shared_ptr<macsim::EventHandlerEntry>> chain;
    size_t next = 0;

    // Runs handlers from the current position until one handles the event. A handler that
    // answers "not handled" without calling the next one hands on to it all the same.
    OSStatus Run(EventRef event)
    {
        while (next < chain.size()) {
            // next is advanced before the call, so a CallNextEventHandler inside the handler
            // starts at the following entry, and afterwards the outer loop continues past whatever
            // the nested call already ran.
            auto entry = chain[next++];
            if (entry->removed)
                continue;
            OSStatus result = entry->proc(this, event, entry->userData);
            if (result != eventNotHandledErr)
                return result;
        }
        return eventNotHandledErr;
    }
};

EventTargetRef GetApplicationEventTarget()
{
    static EventTargetRef target = macsim::NewEventTarget(nullptr);
    return target;
}

EventTargetRef GetEventDispatcherTarget()
{
    static EventTargetRef target = macsim::MakeDispatcher();
    return target;
}

OSStatus InstallEventHandler(EventTargetRef target, EventHandlerUPP handler, UInt32 numTypes,
                             const EventTypeSpec* list, void* userData, EventHandlerRef* outRef)
{
    if (numTypes && !list)
        return paramErr;
    return macsim::Install(target, handler, std::vector<EventTypeSpec>(list, list + numTypes), userData, false,
                           outRef);
}

OSStatus InstallApplicationEventHandler(EventHandlerUPP handler, UInt32 numTypes, const EventTypeSpec* list,
                                        void* userData, EventHandlerRef* outRef)
{
    return InstallEventHandler(GetApplicationEventTarget(), handler, numTypes, list, userData, outRef);
}

OSStatus InstallStandardEventHandler(EventTargetRef target)
{
    return macsim::Install(target, macsim::NotHandled, {}, nullptr, false, nullptr, true);
}

OSStatus RemoveEventHandler(EventHandlerRef handler)
{
    // Checked against the live set first, so a second removal, or one after DisposeEventTarget,
    // answers paramErr without reading the freed entry.
    if (!handler || !macsim::LiveHandlers().count(handler))
        return paramErr;
    auto* entry = static_cast<macsim::EventHandlerEntry*>(handler);
    auto& handlers = entry->target->handlers;
    macsim::Unhook(*entry);
    handlers.erase(std::remove_if(handlers.begin(), handlers.end(), [&](auto& e) { return e.get() == entry; }),
                   handlers.end());
    return noErr;
}

OSStatus CallNextEventHandler(EventHandlerCallRef callRef, EventRef event)
{
    if (!callRef || !event)
        return paramErr;
    return callRef->Run(event);
}

OSStatus SendEventToEventTarget(EventRef event, EventTargetRef target)
{
    if (!event || !target)
        return paramErr;
    OpaqueEventHandlerCallRef call;
    // Handlers are gathered once, before any runs, so one installed during the dispatch is not
    // called and one removed is skipped by its flag. For example, with A then B installed on a
    // window and C on its enclosing target, the order is B, A, C.
    for (EventTargetRef t = target; t; t = t->enclosing)
        for (auto it = t->handlers.rbegin(); it != t->handlers.rend(); ++it)
            if ((*it)->Takes(event))
                call.chain.push_back(*it);
    return call.Run(event);
}
