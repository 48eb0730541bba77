/*
 * Keeps the text services documents an application creates and which one is active, and posts
 * simulated input-method text. Documents are heap records held in a set. Each call that takes a
 * document ID checks it against that set under the one mutex, so an unknown or deleted ID gets an
 * error or null and is never read. Reset deletes every document. Compose builds a text-input
 * update event of the kind an input method sends and posts it to the main queue, touching none of
 * the shared state.
 */
#include "TextServices.h"

#include "EventLoop.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <set>

struct OpaqueTSMDocumentID {
    void* refcon = nullptr;
    // Takes effect only together with the process-wide flag; see UsesInputWindow.
    bool useInputWindow = true;
    WindowRef inlineWindow = nullptr;
};

namespace macsim {
namespace {

// Documents are made by the main thread; Compose may come from a script thread.
struct TextServicesState {
    std::mutex mutex;
    std::set<TSMDocumentID> documents;
    TSMDocumentID active = nullptr;
    // Set by UseInputWindow with a null document.
    bool everyDocumentUsesInputWindow = true;
};

TextServicesState& State()
{
    static TextServicesState state;
    return state;
}

using Lock = std::lock_guard<std::mutex>;

// The caller holds the mutex; null is never known.
bool Known(TSMDocumentID doc) { return doc && State().documents.count(doc); }

// The component instance of the simulated input method: only its being non-null matters.
int inputMethod;

}  // namespace

void TextServices::Compose(const std::u16string& text, UInt32 fixedUnits, const std::vector<TextRange>& unitRanges)
{
    EventRef event = nullptr;
    CreateEvent(nullptr, kEventClassTextInput, kEventTextInputUpdateActiveInputArea, 0, 0, &event);
    // The address of inputMethod serves as the component instance.
    void* component = &inputMethod;
    SetEventParameter(event, kEventParamTextInputSendComponentInstance, typeComponentInstance, sizeof component,
                      &component);
    // Lengths and offsets in these parameters are in bytes, two per UTF-16 unit.
    SetEventParameter(event, kEventParamTextInputSendText, typeUnicodeText, ByteCount(text.size() * 2), text.data());
    // Clamped to the text: 5 fixed units of a 3-unit text give 6 bytes.
    SInt32 fixedBytes = SInt32(std::min<size_t>(fixedUnits, text.size()) * 2);
    SetEventParameter(event, kEventParamTextInputSendFixLen, typeLongInteger, sizeof fixedBytes, &fixedBytes);
    // The range array is packed byte by byte: a 2-byte count, then 10 bytes per range (4 start, 4
    // end, 2 style), e.g. 2 ranges take 22 bytes.
    std::vector<UInt8> ranges(2 + 10 * unitRanges.size());
    SInt16 count = SInt16(unitRanges.size());
    std::memcpy(ranges.data(), &count, 2);
    for (size_t i = 0; i < unitRanges.size(); ++i) {
        // Unit offsets become byte offsets, e.g. units 1..3 become 2..6.
        SInt32 start = unitRanges[i].fStart * 2, end = unitRanges[i].fEnd * 2;
        UInt8* at = ranges.data() + 2 + 10 * i;
        std::memcpy(at, &start, 4);
        std::memcpy(at + 4, &end, 4);
        std::memcpy(at + 8, &unitRanges[i].fHiliteStyle, 2);
    }
    SetEventParameter(event, kEventParamTextInputSendHiliteRng, typeTextRangeArray, ByteCount(ranges.size()),
                      ranges.data());
    PostEventToQueue(GetMainEventQueue(), event, kEventPriorityStandard);
    ReleaseEvent(event);
}

TSMDocumentID TextServices::ActiveDocument()
{
    Lock lock(State().mutex);
    return State().active;
}

void* TextServices::DocumentRefCon(TSMDocumentID idocID)
{
    Lock lock(State().mutex);
    return Known(idocID) ? idocID->refcon : nullptr;
}

bool TextServices::UsesInputWindow(TSMDocumentID idocID)
{
    Lock lock(State().mutex);
    // Both the document's own flag and the process-wide flag must be set for the input window to
    // be used.
    return Known(idocID) && idocID->useInputWindow && State().everyDocumentUsesInputWindow;
}

WindowRef TextServices::InlineInputWindow(TSMDocumentID idocID)
{
    Lock lock(State().mutex);
    return Known(idocID) ? idocID->inlineWindow : nullptr;
}

void TextServices::Reset()
{
    Lock lock(State().mutex);
    // Every document still registered is freed, so IDs the application still holds become unknown.
    for (TSMDocumentID doc : State().documents)
        delete doc;
    State().documents.clear();
    State().active = nullptr;
    State().everyDocumentUsesInputWindow = true;
}

}  // namespace macsim

using macsim::Lock;

OSErr NewTSMDocument(SInt16 numOfInterface, InterfaceTypeList, TSMDocumentID* idocID, void* refcon)
{
    // The interface list itself is not read; only a count of at least 1 and a place for the ID are
    // required.
    if (numOfInterface < 1 || !idocID)
        return paramErr;
    auto* doc = new OpaqueTSMDocumentID;
    doc->refcon = refcon;
    Lock lock(macsim::State().mutex);
    // Registered under the lock so the other calls accept the ID from now on.
    macsim::State().documents.insert(doc);
    *idocID = doc;
    return noErr;
}

OSErr DeleteTSMDocument(TSMDocumentID idocID)
{
    Lock lock(macsim::State().mutex);
    if (!macsim::Known(idocID))
        return tsmInvalidDocIDErr;
    // Deleting the active document leaves none active.
    if (macsim::State().active == idocID)
        macsim::State().active = nullptr;
    macsim::State().documents.erase(idocID);
    delete idocID;
    return noErr;
}

OSErr ActivateTSMDocument(TSMDocumentID idocID)
{
    Lock lock(macsim::State().mutex);
    if (!macsim::Known(idocID))
        return tsmInvalidDocIDErr;
    macsim::State().active = idocID;
    return noErr;
}

OSErr DeactivateTSMDocument(TSMDocumentID idocID)
{
    Lock lock(macsim::State().mutex);
    if (!macsim::Known(idocID))
        return tsmInvalidDocIDErr;
    // Only the active document can be deactivated; any other known one gets tsmDocNotActiveErr.
    if (macsim::State().active != idocID)
        return tsmDocNotActiveErr;
    macsim::State().active = nullptr;
    return noErr;
}

OSErr UseInputWindow(TSMDocumentID idocID, Boolean useWindow)
{
    Lock lock(macsim::State().mutex);
    // A null document sets the flag for every document at once.
    if (!idocID) {
        macsim::State().everyDocumentUsesInputWindow = useWindow;
        return noErr;
    }
    if (!macsim::Known(idocID))
        return tsmInvalidDocIDErr;
    idocID->useInputWindow = useWindow;
    return noErr;
}

OSStatus TSMSetInlineInputRegion(TSMDocumentID idocID, WindowRef window, RgnHandle)
{
    Lock lock(macsim::State().mutex);
    if (!macsim::Known(idocID))
        return tsmInvalidDocIDErr;
    // Only the window is kept; the region argument is ignored.
    idocID->inlineWindow = window;
    return noErr;
}
