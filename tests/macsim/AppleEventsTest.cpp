// Apple events in and out: handlers reached through the event loop, sent events recorded.
#include "EventFixture.h"

#include "AppleEvents.h"
#include "EventLoop.h"
#include "Files.h"
#include "TestRoot.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using AppleEventsTest = macsimtest::EventFixture;

// Apple-event handlers record what they received.
struct AppleEventLog {
    // Per event: its ID as four characters, then each document path after a space, then ";".
    std::string trace;
    // `refcon` is the log given to `AEInstallEventHandler`.
    static OSErr Handle(const AppleEvent* event, AppleEvent*, SRefCon refcon)
    {
        auto* self = static_cast<AppleEventLog*>(refcon);
        AEEventID id = 0;
        AEGetAttributePtr(event, keyEventIDAttr, typeWildCardDesc, nullptr, &id, sizeof id, nullptr);
        // The ID is unpacked high byte first, so `kAEOpenApplication` becomes "oapp", as the
        // expected trace shows.
        self->trace += std::string{char(id >> 24), char(id >> 16), char(id >> 8), char(id)};
        AEDescList docs;
        // Only the open-documents event carries a list of documents; the others add just their ID.
        if (AEGetParamDesc(event, keyDirectObject, typeAEList, &docs) == noErr) {
            SInt32 count = 0;
            AECountItems(&docs, &count);
            for (SInt32 i = 1; i <= count; ++i) {
                char path[64] = {};
                Size size = 0;
                // At most 63 bytes are copied into a zeroed 64-byte buffer, so the path always
                // ends in a NUL, and a longer one is cut.
                AEGetNthPtr(&docs, i, typeFileURL, nullptr, nullptr, path, sizeof path - 1, &size);
                self->trace += std::string(" ") + path;
            }
            AEDisposeDesc(&docs);
        }
        self->trace += ";";
        return noErr;
    }
};

// Handlers are installed for three events; four are posted, and "pdoc" has no handler.
TEST_F(AppleEventsTest, AppleEventsReachTheirHandlersThroughTheEventLoop)
{
    AppleEventLog log;
    for (AEEventID id : {kAEOpenApplication, kAEOpenDocuments, kAEQuitApplication})
        AEInstallEventHandler(kCoreEventClass, id, AppleEventLog::Handle, &log, false);
    macsim::PostAppleEvent(kCoreEventClass, kAEOpenApplication);
    macsim::PostAppleEvent(kCoreEventClass, kAEOpenDocuments, {"/Users/a.txt", "/b"});
    macsim::PostAppleEvent(kCoreEventClass, MacFourCC("pdoc"));  // no handler: refused, nothing breaks
    macsim::PostAppleEvent(kCoreEventClass, kAEQuitApplication);

    std::string results;
    EventRef event = nullptr;
    // The queue is drained without waiting. Each dispatch's result is recorded: handled events
    // give 0, and the unhandled "pdoc" gives -1717, third in order.
    while (ReceiveNextEvent(0, nullptr, kEventDurationNoWait, true, &event) == noErr) {
        results += std::to_string(SendEventToEventTarget(event, GetEventDispatcherTarget())) + " ";
        ReleaseEvent(event);
    }
    EXPECT_EQ(log.trace, "oapp;odoc /Users/a.txt /b;quit;");
    EXPECT_EQ(results, "0 0 -1717 0 ");
}

TEST_F(AppleEventsTest, SentAppleEventsAreRecorded)
{
    AEAddressDesc target;
    OSType creator = MacFourCC("WYNE");
    // The target is addressed by application signature and is recorded as its four characters.
    ASSERT_EQ(AECreateDesc(typeApplSignature, &creator, sizeof creator, &target), noErr);
    AppleEvent quit;
    ASSERT_EQ(AECreateAppleEvent(kCoreEventClass, kAEQuitApplication, &target, kAutoGenerateReturnID,
                                 kAnyTransactionID, &quit),
              noErr);
    // Sent with no reply wanted; the send is recorded in `SentAppleEvents`, read back below.
    EXPECT_EQ(AESend(&quit, nullptr, kAENoReply, kAENormalPriority, kAEDefaultTimeout, nullptr, nullptr), noErr);
    AEDisposeDesc(&quit);
    AEDisposeDesc(&target);

    auto sent = macsim::SentAppleEvents();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].eventID, kAEQuitApplication);
    EXPECT_EQ(sent[0].targetType, typeApplSignature);
    EXPECT_EQ(sent[0].target, "WYNE");
    // Disposing of the event leaves its data handle null.
    EXPECT_EQ(quit.dataHandle, nullptr);
}

// The first path names a file written here, so its `FSSpec` turns back into the same path. The
// second names no file, and reading it as an `FSSpec` fails with `fnfErr`.
TEST_F(AppleEventsTest, DocumentsReadAsFSSpecRecords)
{
    wyntest::WriteFile("/Users/me/report.txt", "x");
    struct Reader {
        std::string paths;
        OSErr missing = noErr;
        static OSErr Handle(const AppleEvent* event, AppleEvent*, SRefCon refcon)
        {
            auto* self = static_cast<Reader*>(refcon);
            AEDescList docs;
            AEGetParamDesc(event, keyDirectObject, typeAEList, &docs);
            FSSpec spec;
            Size size = 0;
            if (AEGetNthPtr(&docs, 1, typeFSS, nullptr, nullptr, &spec, sizeof spec, &size) == noErr) {
                FSRef ref;
                UInt8 path[256] = {};
                if (FSpMakeFSRef(&spec, &ref) == noErr && FSRefMakePath(&ref, path, sizeof path) == noErr)
                    self->paths += reinterpret_cast<char*>(path);
            }
            // `missing` holds the result for the second, absent document.
            self->missing = AEGetNthPtr(&docs, 2, typeFSS, nullptr, nullptr, &spec, sizeof spec, &size);
            AEDisposeDesc(&docs);
            return noErr;
        }
    } reader;
    AEInstallEventHandler(kCoreEventClass, kAEOpenDocuments, Reader::Handle, &reader, false);
    macsim::PostAppleEvent(kCoreEventClass, kAEOpenDocuments, {"/Users/me/report.txt", "/Users/me/gone.txt"});
    EventRef event = nullptr;
    ASSERT_EQ(ReceiveNextEvent(0, nullptr, kEventDurationNoWait, true, &event), noErr);
    SendEventToEventTarget(event, GetEventDispatcherTarget());
    ReleaseEvent(event);
    EXPECT_EQ(reader.paths, "/Users/me/report.txt");
    EXPECT_EQ(reader.missing, fnfErr);
}

}  // namespace
