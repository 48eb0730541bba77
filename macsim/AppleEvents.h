// Apple events: handlers for the events the system sends the application ("oapp", "odoc",
// "quit"), descriptors and lists to read and build them, and AESend, which records what the
// application sends (a quit to another process, documents to open) for tests to read.
#pragma once

#include "MacTypes.h"

#include <string>
#include <vector>

typedef FourCharCode DescType;
typedef FourCharCode AEKeyword;
typedef FourCharCode AEEventClass;
typedef FourCharCode AEEventID;
typedef void* SRefCon;
typedef SInt32 AESendMode;
typedef SInt16 AESendPriority;
typedef SInt32 AEReturnID;
typedef SInt32 AETransactionID;
typedef SInt32 Size;

struct OpaqueAEDataStorage;
struct AEDesc {
    DescType descriptorType;
    OpaqueAEDataStorage* dataHandle;
};
typedef AEDesc AEDescList;
typedef AEDesc AEAddressDesc;
typedef AEDesc AppleEvent;

typedef OSErr (*AEEventHandlerProcPtr)(const AppleEvent* event, AppleEvent* reply, SRefCon refcon);
typedef AEEventHandlerProcPtr AEEventHandlerUPP;
inline AEEventHandlerUPP NewAEEventHandlerUPP(AEEventHandlerProcPtr proc) { return proc; }
inline void DisposeAEEventHandlerUPP(AEEventHandlerUPP) {}

constexpr AEEventClass kCoreEventClass = MacFourCC("aevt");
constexpr AEEventID kAEOpenApplication = MacFourCC("oapp");
constexpr AEEventID kAEOpenDocuments = MacFourCC("odoc");
constexpr AEEventID kAEQuitApplication = MacFourCC("quit");
constexpr AEKeyword keyDirectObject = MacFourCC("----");
constexpr AEKeyword keyEventClassAttr = MacFourCC("evcl");
constexpr AEKeyword keyEventIDAttr = MacFourCC("evid");
constexpr DescType typeNull = MacFourCC("null");
constexpr DescType typeAEList = MacFourCC("list");
constexpr DescType typeAppleEvent = MacFourCC("aevt");
constexpr DescType typeApplSignature = MacFourCC("sign");
constexpr DescType typeProcessSerialNumber = MacFourCC("psn ");
constexpr DescType typeKernelProcessID = MacFourCC("kpid");
constexpr DescType typeFileURL = MacFourCC("furl");
constexpr DescType typeFSS = MacFourCC("fss ");
constexpr DescType typeFSRef = MacFourCC("fsrf");
constexpr DescType typeAEText = MacFourCC("TEXT");
constexpr DescType typeWildCardDesc = MacFourCC("****");

enum : OSErr {
    errAECoercionFail = -1700,
    errAEDescNotFound = -1701,
    errAENotAEDesc = -1704,
    errAEWrongDataType = -1703,
    errAEBadListItem = -1705,
    errAEHandlerNotFound = -1717,
    errAEEventNotHandledCode = -1708,
};

enum : AESendMode { kAENoReply = 1, kAEQueueReply = 2, kAEWaitReply = 3, kAENeverInteract = 0x10 };
enum : AESendPriority { kAENormalPriority = 0, kAEHighPriority = 1 };
enum : AEReturnID { kAutoGenerateReturnID = -1 };
enum : AETransactionID { kAnyTransactionID = 0 };
constexpr SInt32 kAEDefaultTimeout = -1;

OSErr AEInstallEventHandler(AEEventClass eventClass, AEEventID eventID, AEEventHandlerUPP handler, SRefCon refcon,
                            Boolean isSysHandler);
OSErr AERemoveEventHandler(AEEventClass eventClass, AEEventID eventID, AEEventHandlerUPP handler,
                           Boolean isSysHandler);

// Descriptors own a copy of their data; AEDisposeDesc frees it and leaves a null descriptor.
OSErr AECreateDesc(DescType type, const void* data, Size size, AEDesc* result);
OSErr AEDisposeDesc(AEDesc* desc);
OSErr AEDuplicateDesc(const AEDesc* desc, AEDesc* result);
// The bytes of a descriptor: its size, and a copy of at most maxSize of them.
Size AEGetDescDataSize(const AEDesc* desc);
OSErr AEGetDescData(const AEDesc* desc, void* data, Size maxSize);
OSErr AECreateList(const void* factoring, Size factoredSize, Boolean isRecord, AEDescList* result);
// Index 0 appends; lists are numbered from 1.
OSErr AEPutPtr(AEDescList* list, SInt32 index, DescType type, const void* data, Size size);
OSErr AECountItems(const AEDescList* list, SInt32* count);
// Copies at most maxSize bytes of item index; actualSize receives the whole size. A file
// URL (a simulated POSIX path) is coerced to typeFSRef or typeFSS on request (fnfErr for a
// missing file); any other type than the item's (or typeWildCardDesc) is errAECoercionFail.
OSErr AEGetNthPtr(const AEDescList* list, SInt32 index, DescType desiredType, AEKeyword* keyword,
                  DescType* actualType, void* data, Size maxSize, Size* actualSize);

// A new descriptor of the desired type: a copy of one of that type already; a file URL as
// its FSRef or 'fss '; a list of exactly one item as that item coerced. Anything else is
// errAECoercionFail.
OSErr AECoerceDesc(const AEDesc* desc, DescType toType, AEDesc* result);

OSErr AECreateAppleEvent(AEEventClass eventClass, AEEventID eventID, const AEAddressDesc* target,
                         AEReturnID returnID, AETransactionID transactionID, AppleEvent* result);
OSErr AEPutParamDesc(AppleEvent* event, AEKeyword keyword, const AEDesc* desc);
OSErr AEPutParamPtr(AppleEvent* event, AEKeyword keyword, DescType type, const void* data, Size size);
// A copy of the parameter; typeWildCardDesc takes it as it is.
OSErr AEGetParamDesc(const AppleEvent* event, AEKeyword keyword, DescType desiredType, AEDesc* result);
OSErr AEGetAttributePtr(const AppleEvent* event, AEKeyword keyword, DescType desiredType, DescType* actualType,
                        void* data, Size maxSize, Size* actualSize);
// Records the event (see macsim::SentAppleEvents); an event addressed to the application
// itself (typeProcessSerialNumber of the current process) is also handled at once.
OSErr AESend(const AppleEvent* event, AppleEvent* reply, AESendMode sendMode, AESendPriority priority,
             SInt32 timeout, void* idleProc, void* filterProc);

namespace macsim {

// An Apple event the application sent.
struct SentAppleEvent {
    AEEventClass eventClass = 0;
    AEEventID eventID = 0;
    DescType targetType = typeNull;
    std::string target;                  // the target descriptor's bytes; a signature as its four characters
    std::vector<std::string> documents;  // file URLs or texts of the direct-object list
};
std::vector<SentAppleEvent> SentAppleEvents();

// Hands the application an Apple event as the system would: posted as an event of class
// kEventClassAppleEvent; when no Carbon handler takes it, the installed Apple-event handler
// runs. Documents go into the direct object as a list of file URLs (POSIX paths).
void PostAppleEvent(AEEventClass eventClass, AEEventID eventID, const std::vector<std::string>& documents = {});

// Runs the Apple-event handler for a kEventClassAppleEvent event that PostAppleEvent queued
// and that reached the application unhandled; the event router calls it.
// errAEHandlerNotFound when no handler is installed.
OSErr ProcessAppleEventOf(struct OpaqueEventRef* event);

// Forgets handlers, sent events and events posted but not yet handled (between tests).
void ResetAppleEvents();

}  // namespace macsim
