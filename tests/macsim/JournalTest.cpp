/*
 * Checks that launches and sent Apple events are journaled to the file named by MACSIM_JOURNAL,
 * and that nothing is written while the variable is unset. Send builds an event for a target given
 * as a descriptor type plus raw bytes, attaches a list of file URLs as the direct object when
 * documents are given, sends it without a reply and disposes every descriptor it made. The test
 * launches a tool, opens two documents in one application and quits a process by ID. It then
 * compares the file line by line, tab-separated, with tabs and backslashes inside names escaped.
 */
#include "AppleEvents.h"
#include "Processes.h"
#include "TestRoot.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

std::vector<std::string> Lines(const std::string& hostPath)
{
    // A missing file gives an empty vector, because the first getline already fails.
    std::ifstream in(hostPath);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

OSErr Send(AEEventID id, DescType targetType, const std::string& target, const std::vector<std::string>& documents)
{
    // All three start as null descriptors and are disposed at the end, whichever step stopped the
    // chain.
    AEAddressDesc address{typeNull, nullptr};
    AEDescList list{typeNull, nullptr};
    AppleEvent event{typeNull, nullptr};
    OSErr err = AECreateDesc(targetType, target.data(), Size(target.size()), &address);
    if (err == noErr)
        err = AECreateAppleEvent(kCoreEventClass, id, &address, kAutoGenerateReturnID, kAnyTransactionID, &event);
    // The list is attached only when documents are given, so a quit event carries no direct
    // object.
    if (err == noErr && !documents.empty()) {
        AECreateList(nullptr, 0, false, &list);
        for (const std::string& doc : documents)
            AEPutPtr(&list, 0, typeFileURL, doc.data(), Size(doc.size()));
        err = AEPutParamDesc(&event, keyDirectObject, &list);
    }
    if (err == noErr)
        err = AESend(&event, nullptr, kAENoReply, kAENormalPriority, kAEDefaultTimeout, nullptr, nullptr);
    AEDisposeDesc(&event);
    AEDisposeDesc(&list);
    AEDisposeDesc(&address);
    return err;
}

// A signature as the descriptor holds it: an OSType in memory.
std::string Signature(OSType code)
{
    return std::string(reinterpret_cast<const char*>(&code), sizeof code);
}

}  // namespace

TEST(Journal, RecordsLaunchesAndSentEventsForAnotherProcess)
{
    std::string journal = wyntest::Root() + "/journal.txt";
    // With the variable unset, this first quit must leave no trace; it is absent from the expected
    // lines.
    unsetenv("MACSIM_JOURNAL");
    ASSERT_EQ(noErr, Send(kAEQuitApplication, typeApplSignature, Signature(MacFourCC("WYNE")), {}));  // not asked for: no file

    setenv("MACSIM_JOURNAL", journal.c_str(), 1);
    // A tiny tool binary is placed inside the bundle so the launch finds an executable.
    wyntest::LayHostFile(WYN_TINY_TOOL, "/Applications/Tool.app/Contents/MacOS/Tool");
    FSRef ref;
    FSSpec spec;
    // The path becomes an FSRef and then an FSSpec, because the launch block takes an FSSpec.
    ASSERT_EQ(noErr, FSPathMakeRef(reinterpret_cast<const UInt8*>("/Applications/Tool.app"), &ref, nullptr));
    ASSERT_EQ(noErr, FSGetCatalogInfo(&ref, kFSCatInfoNone, nullptr, nullptr, &spec, nullptr));
    LaunchParamBlockRec block{};
    // These two fields mark the block as the extended form, which is the form that carries
    // launchAppSpec.
    block.launchBlockID = extendedBlock;
    block.launchEPBLength = extendedBlockLen;
    block.launchAppSpec = &spec;
    ASSERT_EQ(noErr, LaunchApplication(&block));
    // The second name holds a tab and a trailing backslash, which the journal must escape as \t
    // and \\.
    ASSERT_EQ(noErr, Send(kAEOpenDocuments, typeApplSignature, Signature(MacFourCC("MACS")), {"/Applications/Nimbo", "/odd\tname\\"}));
    // The process ID is two raw bytes, 0x01 0x02, and is journaled as hex: "kpid:0102".
    ASSERT_EQ(noErr, Send(kAEQuitApplication, typeKernelProcessID, std::string("\x01\x02", 2), {}));
    // Unsetting the variable again keeps later tests from writing to this journal.
    unsetenv("MACSIM_JOURNAL");

    // Event class and ID are written back to back as eight characters, for example "aevt" then
    // "odoc".
    std::vector<std::string> expected = {
        "launch\t/Applications/Tool.app",
        "apple-event\taevtodoc\tMACS\t/Applications/Nimbo\t/odd\\tname\\\\",
        "apple-event\taevtquit\tkpid:0102",
    };
    EXPECT_EQ(expected, Lines(journal));
}
