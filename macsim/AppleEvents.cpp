/*
 * Apple Event descriptors and their dispatch within one process. Each AEDesc owns heap storage
 * holding its bytes and, for lists and events, keyed child descriptors; Duplicate copies the whole
 * tree and Dispose frees it, so every desc handed out must be disposed by its holder. Handlers
 * live in a table keyed by event class and ID. PostAppleEvent parks an event under a ticket and
 * posts a Carbon event carrying that ticket; ProcessAppleEventOf later takes the parked event out
 * and runs its handler. AESend records and journals each event, and runs a handler at once only
 * when the event is addressed to this process.
 */
#include "AppleEvents.h"

#include "CarbonEvents.h"
#include "EventLoop.h"
#include "Files.h"
#include "Journal.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <unistd.h>

// List entries have keyword 0 in items. eventClass and eventID are set only for Apple Events.
struct OpaqueAEDataStorage {
    std::vector<UInt8> bytes;
    std::vector<std::pair<AEKeyword, AEDesc>> items;  // list items or event parameters
    AEEventClass eventClass = 0;
    AEEventID eventID = 0;
};

namespace macsim {
namespace {

struct Handler {
    AEEventHandlerUPP proc;
    SRefCon refcon;
};

// The event router runs on the main thread, but PostAppleEvent may be called from a test
// or script thread: the tables are under one lock, never held while a handler runs.
struct AppleEventState {
    std::mutex mutex;
    std::map<std::pair<AEEventClass, AEEventID>, Handler> handlers;
    std::vector<SentAppleEvent> sent;
    std::map<UInt32, AppleEvent> posted;
    // Not rewound by ResetAppleEvents, so a ticket issued before a reset is not handed out again
    // afterwards.
    UInt32 nextTicket = 1;
};

AppleEventState& State()
{
    static AppleEventState state;
    return state;
}

bool Valid(const AEDesc* desc) { return desc && desc->dataHandle; }

AEDesc NewDesc(DescType type, const void* data, Size size)
{
    AEDesc desc{type, new OpaqueAEDataStorage};
    // Null data, or a size of 0 or less, gives an empty payload; the storage itself is always
    // allocated.
    if (data && size > 0) {
        const UInt8* bytes = static_cast<const UInt8*>(data);
        desc.dataHandle->bytes.assign(bytes, bytes + size);
    }
    return desc;
}

AEDesc Duplicate(const AEDesc& desc)
{
    if (!desc.dataHandle)
        return desc;
    // The storage is copied, then each child is replaced by its own deep copy, so the copy shares
    // nothing with the original.
    AEDesc copy{desc.descriptorType, new OpaqueAEDataStorage(*desc.dataHandle)};
    for (auto& item : copy.dataHandle->items)
        item.second = Duplicate(item.second);
    return copy;
}

void Dispose(AEDesc& desc)
{
    if (desc.dataHandle) {
        for (auto& item : desc.dataHandle->items)
            Dispose(item.second);
        delete desc.dataHandle;
    }
    // Children are freed first. The desc is then reset to typeNull, so a second Dispose does
    // nothing.
    desc = {typeNull, nullptr};
}

// A file URL as the FSRef or FSSpec of the item it names.
OSErr CoerceFileURL(const std::vector<UInt8>& url, DescType desiredType, std::vector<UInt8>& out)
{
    // The URL's bytes are used directly as a file-system path, not parsed as a URL.
    std::string path(url.begin(), url.end());
    FSRef ref;
    OSStatus status = FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr);
    if (status != noErr)
        return OSErr(status);
    // FSRef gets the ref's raw bytes. The only other type CopyOut asks for is FSSpec, which is
    // read from the catalog.
    if (desiredType == typeFSRef) {
        const UInt8* bytes = reinterpret_cast<const UInt8*>(&ref);
        out.assign(bytes, bytes + sizeof ref);
        return noErr;
    }
    FSSpec spec;
    OSErr err = FSGetCatalogInfo(&ref, 0, nullptr, nullptr, &spec, nullptr);
    if (err != noErr)
        return err;
    const UInt8* bytes = reinterpret_cast<const UInt8*>(&spec);
    out.assign(bytes, bytes + sizeof spec);
    return noErr;
}

OSErr CopyOut(const AEDesc& item, DescType desiredType, DescType* actualType, void* data, Size maxSize,
              Size* actualSize)
{
    std::vector<UInt8> coerced;
    const std::vector<UInt8>* source = &item.dataHandle->bytes;
    DescType type = item.descriptorType;
    // The one coercion: a file URL to FSSpec or FSRef. Any other type mismatch fails.
    if (desiredType != typeWildCardDesc && desiredType != type) {
        if (type != typeFileURL || (desiredType != typeFSS && desiredType != typeFSRef))
            return errAECoercionFail;
        OSErr err = CoerceFileURL(*source, desiredType, coerced);
        if (err != noErr)
            return err;
        source = &coerced;
        type = desiredType;
    }
    const auto& bytes = *source;
    if (actualType)
        *actualType = type;
    // actualSize is the full size even when maxSize cuts the copy short, so a caller can ask once
    // with no buffer to learn the size and again with room.
    if (actualSize)
        *actualSize = Size(bytes.size());
    if (data && maxSize > 0)
        std::memcpy(data, bytes.data(), std::min<size_t>(size_t(maxSize), bytes.size()));
    return noErr;
}

const AEDesc* FindParam(const AppleEvent* event, AEKeyword keyword)
{
    // The first item with the keyword wins. Event parameters stay unique because AEPutParamDesc
    // replaces an existing one.
    for (auto& item : event->dataHandle->items)
        if (item.first == keyword)
            return &item.second;
    return nullptr;
}

std::string Bytes(const AEDesc& desc)
{
    if (!desc.dataHandle)
        return {};
    return std::string(desc.dataHandle->bytes.begin(), desc.dataHandle->bytes.end());
}

std::string FourChars(FourCharCode code)
{
    // High byte first, so a code reads in its written order whatever the host byte order.
    return {char(code >> 24), char(code >> 16), char(code >> 8), char(code)};
}

void JournalSent(const SentAppleEvent& record)
{
    std::vector<std::string> fields{"apple-event", FourChars(record.eventClass) + FourChars(record.eventID)};
    // An application signature is journaled as its four characters. Any other target becomes its
    // type, a colon and its bytes in lowercase hex: bytes 0x01 0xAB give "01ab" after the colon.
    if (record.targetType == typeApplSignature && record.target.size() == 4) {
        fields.push_back(record.target);
    } else {
        std::string target = FourChars(record.targetType) + ":";
        const char* digits = "0123456789abcdef";
        for (unsigned char c : record.target)
            target += {digits[c >> 4], digits[c & 15]};
        fields.push_back(target);
    }
    fields.insert(fields.end(), record.documents.begin(), record.documents.end());
    JournalAct(fields);
}

OSErr RunHandler(const AppleEvent& event)
{
    // The handler is copied out and called without the lock, so it may install or remove handlers
    // or post events.
    Handler handler;
    {
        AppleEventState& state = State();
        std::lock_guard<std::mutex> lock(state.mutex);
        auto it = state.handlers.find({event.dataHandle->eventClass, event.dataHandle->eventID});
        if (it == state.handlers.end())
            return errAEHandlerNotFound;
        handler = it->second;
    }
    // Each call gets a fresh empty reply, disposed afterwards, so whatever the handler puts in it
    // is dropped.
    AppleEvent reply = NewDesc(typeAppleEvent, nullptr, 0);
    OSErr result = handler.proc(&event, &reply, handler.refcon);
    Dispose(reply);
    return result;
}

bool AddressedToSelf(const AEDesc& target)
{
    // Only a kernel process ID of exactly four bytes that equals getpid() addresses this process.
    // Any other target, a signature included, does not.
    if (target.descriptorType != typeKernelProcessID || !target.dataHandle ||
        target.dataHandle->bytes.size() != sizeof(SInt32))
        return false;
    SInt32 pid;
    std::memcpy(&pid, target.dataHandle->bytes.data(), sizeof pid);
    return pid == SInt32(getpid());
}

// Carries the ticket of a parked Apple Event on the Carbon event that announces it.
constexpr EventParamName kTicketParam = MacFourCC("msae");

OSErr ProcessPostedAppleEvent(UInt32 ticket)
{
    AppleEvent event;
    {
        AppleEventState& state = State();
        std::lock_guard<std::mutex> lock(state.mutex);
        auto it = state.posted.find(ticket);
        if (it == state.posted.end())
            return errAEDescNotFound;
        // Taken out of the table before it runs, so a ticket runs at most once and the handler is
        // free to post more events. An unknown or already-run ticket gives errAEDescNotFound.
        event = it->second;
        state.posted.erase(it);
    }
    OSErr result = RunHandler(event);
    Dispose(event);
    return result;
}

}  // namespace

std::vector<SentAppleEvent> SentAppleEvents()
{
    AppleEventState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    return state.sent;
}

void PostAppleEvent(AEEventClass eventClass, AEEventID eventID, const std::vector<std::string>& documents)
{
    AppleEvent event;
    AECreateAppleEvent(eventClass, eventID, nullptr, kAutoGenerateReturnID, kAnyTransactionID, &event);
    if (!documents.empty()) {
        AEDescList list;
        AECreateList(nullptr, 0, false, &list);
        // Each path becomes a typeFileURL item. AEPutParamDesc keeps its own copy of the list, so
        // the list is disposed right after.
        for (auto& path : documents)
            AEPutPtr(&list, 0, typeFileURL, path.data(), Size(path.size()));
        AEPutParamDesc(&event, keyDirectObject, &list);
        AEDisposeDesc(&list);
    }
    UInt32 ticket;
    {
        AppleEventState& state = State();
        std::lock_guard<std::mutex> lock(state.mutex);
        // The posted map takes ownership of event; the Carbon event carries only the class, the ID
        // and the ticket.
        ticket = state.nextTicket++;
        state.posted[ticket] = event;
    }
    EventRef carbonEvent = nullptr;
    CreateEvent(nullptr, kEventClassAppleEvent, kEventAppleEvent, 0, 0, &carbonEvent);
    SetEventParameter(carbonEvent, kEventParamAEEventClass, typeUInt32, sizeof eventClass, &eventClass);
    SetEventParameter(carbonEvent, kEventParamAEEventID, typeUInt32, sizeof eventID, &eventID);
    SetEventParameter(carbonEvent, kTicketParam, typeUInt32, sizeof ticket, &ticket);
    // Posted to the main queue, so the handler runs when the main event loop reaches it rather
    // than on the posting thread.
    PostEventToQueue(GetMainEventQueue(), carbonEvent, kEventPriorityStandard);
    ReleaseEvent(carbonEvent);
}

OSErr ProcessAppleEventOf(EventRef event)
{
    UInt32 ticket = 0;
    // A Carbon event without a ticket gives errAEDescNotFound.
    if (GetEventParameter(event, kTicketParam, typeUInt32, nullptr, sizeof ticket, nullptr, &ticket) != noErr)
        return errAEDescNotFound;
    return ProcessPostedAppleEvent(ticket);
}

void ResetAppleEvents()
{
    AppleEventState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.handlers.clear();
    state.sent.clear();
    // Events posted but never processed are disposed. Their Carbon events may still arrive later
    // and then find no ticket.
    for (auto& entry : state.posted)
        Dispose(entry.second);
    state.posted.clear();
}

}  // namespace macsim

OSErr AEInstallEventHandler(AEEventClass eventClass, AEEventID eventID, AEEventHandlerUPP handler, SRefCon refcon,
                            Boolean)
{
    if (!handler)
        return paramErr;
    auto& state = macsim::State();
    std::lock_guard<std::mutex> lock(state.mutex);
    // A second install for the same class and ID replaces the first. The last Boolean is ignored.
    state.handlers[{eventClass, eventID}] = {handler, refcon};
    return noErr;
}

OSErr AERemoveEventHandler(AEEventClass eventClass, AEEventID eventID, AEEventHandlerUPP handler, Boolean)
{
    auto& state = macsim::State();
    std::lock_guard<std::mutex> lock(state.mutex);
    auto it = state.handlers.find({eventClass, eventID});
    // A null handler removes whatever is installed; otherwise the installed handler must match.
    if (it == state.handlers.end() || (handler && it->second.proc != handler))
        return errAEHandlerNotFound;
    state.handlers.erase(it);
    return noErr;
}

OSErr AECreateDesc(DescType type, const void* data, Size size, AEDesc* result)
{
    // A positive size needs data, while a size of 0 with null data makes an empty desc.
    if (!result || size < 0 || (size > 0 && !data))
        return paramErr;
    *result = macsim::NewDesc(type, data, size);
    return noErr;
}

OSErr AEDisposeDesc(AEDesc* desc)
{
    if (!desc)
        return paramErr;
    // Disposing an empty desc leaves it typeNull and still returns noErr.
    macsim::Dispose(*desc);
    return noErr;
}

Size AEGetDescDataSize(const AEDesc* desc)
{
    return macsim::Valid(desc) ? Size(desc->dataHandle->bytes.size()) : 0;
}

OSErr AEGetDescData(const AEDesc* desc, void* data, Size maxSize)
{
    if (!macsim::Valid(desc))
        return errAENotAEDesc;
    const std::vector<UInt8>& bytes = desc->dataHandle->bytes;
    // Copies at most maxSize bytes, with no error when the data is longer. A size of 0 or less
    // copies nothing.
    size_t count = maxSize > 0 ? std::min<size_t>(size_t(maxSize), bytes.size()) : 0;
    if (data && count)
        std::memcpy(data, bytes.data(), count);
    return noErr;
}

OSErr AEDuplicateDesc(const AEDesc* desc, AEDesc* result)
{
    if (!desc || !result)
        return paramErr;
    *result = macsim::Duplicate(*desc);
    return noErr;
}

OSErr AECreateList(const void*, Size, Boolean, AEDescList* result)
{
    if (!result)
        return paramErr;
    *result = macsim::NewDesc(typeAEList, nullptr, 0);
    return noErr;
}

OSErr AEPutPtr(AEDescList* list, SInt32 index, DescType type, const void* data, Size size)
{
    if (!macsim::Valid(list) || list->descriptorType != typeAEList)
        return errAENotAEDesc;
    if (size < 0 || (size > 0 && !data))
        return paramErr;
    auto& items = list->dataHandle->items;
    AEDesc item = macsim::NewDesc(type, data, size);
    // Index 0 or count + 1 appends, 1 to count replaces the item and disposes the old one, and
    // anything else fails. With two items: 0 or 3 appends, 2 replaces, 4 gives errAEBadListItem.
    if (index == 0 || index == SInt32(items.size()) + 1) {
        items.push_back({0, item});
    } else if (index >= 1 && index <= SInt32(items.size())) {
        macsim::Dispose(items[size_t(index - 1)].second);
        items[size_t(index - 1)].second = item;
    } else {
        // The new item is disposed before the error, so the list is left unchanged.
        macsim::Dispose(item);
        return errAEBadListItem;
    }
    return noErr;
}

OSErr AECountItems(const AEDescList* list, SInt32* count)
{
    if (!macsim::Valid(list) || list->descriptorType != typeAEList || !count)
        return errAENotAEDesc;
    *count = SInt32(list->dataHandle->items.size());
    return noErr;
}

OSErr AEGetNthPtr(const AEDescList* list, SInt32 index, DescType desiredType, AEKeyword* keyword,
                  DescType* actualType, void* data, Size maxSize, Size* actualSize)
{
    if (!macsim::Valid(list) || list->descriptorType != typeAEList)
        return errAENotAEDesc;
    auto& items = list->dataHandle->items;
    // Indexes are 1-based.
    if (index < 1 || index > SInt32(items.size()))
        return errAEBadListItem;
    auto& item = items[size_t(index - 1)];
    // Items put with AEPutPtr have keyword 0.
    if (keyword)
        *keyword = item.first;
    return macsim::CopyOut(item.second, desiredType, actualType, data, maxSize, actualSize);
}

OSErr AECoerceDesc(const AEDesc* desc, DescType toType, AEDesc* result)
{
    if (!result)
        return paramErr;
    *result = AEDesc{typeNull, nullptr};
    if (!macsim::Valid(desc))
        return errAENotAEDesc;
    if (desc->descriptorType == toType || toType == typeWildCardDesc) {
        *result = macsim::Duplicate(*desc);
        return noErr;
    }
    const AEDesc* item = desc;
    // A list of exactly one item stands for that item. Empty or longer lists fail.
    if (desc->descriptorType == typeAEList) {
        if (desc->dataHandle->items.size() != 1)
            return errAECoercionFail;
        item = &desc->dataHandle->items[0].second;
        if (item->descriptorType == toType) {
            *result = macsim::Duplicate(*item);
            return noErr;
        }
    }
    // A nested list, or an item without storage, cannot be coerced.
    if (!item->dataHandle || item->descriptorType == typeAEList)
        return errAECoercionFail;
    Size size = 0;
    // The first CopyOut only measures the size; the second fills a buffer of that size. Only a
    // file URL going to FSSpec or FSRef gets this far and succeeds.
    OSErr err = macsim::CopyOut(*item, toType, nullptr, nullptr, 0, &size);
    if (err != noErr)
        return err;
    std::vector<UInt8> bytes(size_t(size) + 1);
    macsim::CopyOut(*item, toType, nullptr, bytes.data(), size, nullptr);
    *result = macsim::NewDesc(toType, bytes.data(), size);
    return noErr;
}

OSErr AECreateAppleEvent(AEEventClass eventClass, AEEventID eventID, const AEAddressDesc* target, AEReturnID,
                         AETransactionID, AppleEvent* result)
{
    if (!result)
        return paramErr;
    *result = macsim::NewDesc(typeAppleEvent, nullptr, 0);
    result->dataHandle->eventClass = eventClass;
    result->dataHandle->eventID = eventID;
    // The target is kept as a copy in an addr parameter. A null or empty target leaves the event
    // unaddressed. The return and transaction IDs are ignored.
    if (macsim::Valid(target))
        result->dataHandle->items.push_back({MacFourCC("addr"), macsim::Duplicate(*target)});
    return noErr;
}

OSErr AEPutParamDesc(AppleEvent* event, AEKeyword keyword, const AEDesc* desc)
{
    if (!macsim::Valid(event) || event->descriptorType != typeAppleEvent || !desc)
        return errAENotAEDesc;
    auto& items = event->dataHandle->items;
    // An existing parameter with the same keyword is replaced and its old desc disposed. desc is
    // always copied, so the caller keeps and disposes its own.
    for (auto& item : items)
        if (item.first == keyword) {
            macsim::Dispose(item.second);
            item.second = macsim::Duplicate(*desc);
            return noErr;
        }
    items.push_back({keyword, macsim::Duplicate(*desc)});
    return noErr;
}

OSErr AEPutParamPtr(AppleEvent* event, AEKeyword keyword, DescType type, const void* data, Size size)
{
    AEDesc desc;
    OSErr err = AECreateDesc(type, data, size, &desc);
    if (err != noErr)
        return err;
    err = AEPutParamDesc(event, keyword, &desc);
    // The temporary desc is disposed whether or not the put worked, as the event holds its own
    // copy.
    macsim::Dispose(desc);
    return err;
}

OSErr AEGetParamDesc(const AppleEvent* event, AEKeyword keyword, DescType desiredType, AEDesc* result)
{
    if (!macsim::Valid(event) || event->descriptorType != typeAppleEvent || !result)
        return errAENotAEDesc;
    const AEDesc* param = macsim::FindParam(event, keyword);
    if (!param)
        return errAEDescNotFound;
    // No coercion here: only the exact type or the wildcard is accepted. The result is a copy that
    // the caller disposes.
    if (desiredType != typeWildCardDesc && desiredType != param->descriptorType)
        return errAECoercionFail;
    *result = macsim::Duplicate(*param);
    return noErr;
}

OSErr AEGetAttributePtr(const AppleEvent* event, AEKeyword keyword, DescType desiredType, DescType* actualType,
                        void* data, Size maxSize, Size* actualSize)
{
    if (!macsim::Valid(event) || event->descriptorType != typeAppleEvent)
        return errAENotAEDesc;
    FourCharCode value;
    if (keyword == keyEventClassAttr)
        value = event->dataHandle->eventClass;
    else if (keyword == keyEventIDAttr)
        value = event->dataHandle->eventID;
    else
        return errAEDescNotFound;
    // An attribute comes back as a 'type' desc holding the four-char code in host byte order. Any
    // desired type is treated as that type, so this call cannot fail on coercion.
    AEDesc desc = macsim::NewDesc(MacFourCC("type"), &value, sizeof value);
    OSErr err = macsim::CopyOut(desc, desiredType == typeWildCardDesc ? typeWildCardDesc : desc.descriptorType,
                                actualType, data, maxSize, actualSize);
    macsim::Dispose(desc);
    return err;
}

OSErr AESend(const AppleEvent* event, AppleEvent* reply, AESendMode, AESendPriority, SInt32, void*, void*)
{
    if (!macsim::Valid(event) || event->descriptorType != typeAppleEvent)
        return errAENotAEDesc;
    if (reply)
        *reply = macsim::NewDesc(typeNull, nullptr, 0);
    macsim::SentAppleEvent record;
    record.eventClass = event->dataHandle->eventClass;
    record.eventID = event->dataHandle->eventID;
    const AEDesc* target = macsim::FindParam(event, MacFourCC("addr"));
    if (target) {
        record.targetType = target->descriptorType;
        record.target = macsim::Bytes(*target);
        // A signature is rewritten high byte first, so it reads as its four characters on any
        // host.
        if (record.targetType == typeApplSignature && record.target.size() == sizeof(OSType)) {
            OSType signature;
            std::memcpy(&signature, record.target.data(), sizeof signature);
            record.target = {char(signature >> 24), char(signature >> 16), char(signature >> 8), char(signature)};
        }
    }
    // The documents are the raw bytes of each item of a direct-object list, or of the direct
    // object itself.
    if (const AEDesc* direct = macsim::FindParam(event, keyDirectObject)) {
        if (direct->descriptorType == typeAEList)
            for (auto& item : direct->dataHandle->items)
                record.documents.push_back(macsim::Bytes(item.second));
        else
            record.documents.push_back(macsim::Bytes(*direct));
    }
    {
        auto& state = macsim::State();
        std::lock_guard<std::mutex> lock(state.mutex);
        state.sent.push_back(record);
    }
    // Journaled outside the lock, after the record is stored.
    macsim::JournalSent(record);
    // Only an event addressed to this process runs its handler, at once and on the caller's
    // thread, and the handler's result becomes AESend's. Any other event is only recorded, and
    // AESend returns noErr.
    if (target && macsim::AddressedToSelf(*target))
        return macsim::RunHandler(*event);
    return noErr;
}
