/*
 * Drives DownloadFile against a local HTTP server and against file URLs on the simulated volume,
 * then checks the destination, the callbacks and the cleanup. Each test serves fixed answers from
 * its own DownloadTestServer, downloads through Fetch into /Dl/file.zwyn, and reads the result
 * back. The callbacks write into globals that SetUp clears, so every test starts from zero. A test
 * that installs a fake clock relies on TearDown to put the real one back.
 */
#include "Download.h"
#include "DownloadTestServer.h"
#include "TestRoot.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>

using wyntest::DownloadTestServer;
using wyntest::ListTree;
using wyntest::ReadFile;
using wyntest::WriteFile;

namespace {

int gInit = 0;
int gLastProgress = 0;
std::atomic<bool> gCancel{false};
void Init(int value) { gInit = value; }
void Progress(int bytes) { gLastProgress = bytes; }
void CancelOnData(int) { gCancel = true; }

// Tick counter behind FastClock. Each call adds 60, so a timeout measured with it passes after a
// few calls, however little real time has gone by.
std::atomic<UInt32> gTicks{0};
UInt32 FastClock() { return gTicks += 60; }  // a second per look

// Builds a body of varied bytes, zeros among them, rather than one repeated byte, so a copy with
// shifted bytes does not read back equal.
std::string Body(size_t n)
{
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i)
        s[i] = char(i * 31 + i / 7);
    return s;
}

struct DownloadTest : ::testing::Test {
    DownloadTestServer server;
    void SetUp() override
    {
        gInit = gLastProgress = 0;
        gCancel = false;
        // An empty file makes /Dl exist before each download, because a destination with no folder
        // is refused.
        WriteFile("/Dl/keep", "");
    }
    void TearDown() override { SetDownloadClock(nullptr); }
    int Fetch(const std::string& url, DownloadProgressProc progress = Progress)
    {
        return DownloadFile(url.c_str(), u"/Dl/file.zwyn", Init, progress, &gCancel);
    }
    // Nothing half-written is ever left beside the destination.
    void ExpectNoLeftovers() { EXPECT_EQ(ListTree(wyntest::HostPath("/Dl")).find(".wynpart"), std::string::npos); }
};

TEST_F(DownloadTest, WholeTransferReplacesTheFile)
{
    std::string body = Body(50000);
    server.Serve("/p1.zwyn", {200, body});
    WriteFile("/Dl/file.zwyn", "older");
    ASSERT_EQ(Fetch(server.Url("/p1.zwyn")), 1);
    EXPECT_EQ(ReadFile("/Dl/file.zwyn"), body);
    // Progress receives byte counts, so its last call equals the full 50000-byte body.
    EXPECT_EQ(gInit, 100);
    EXPECT_EQ(gLastProgress, 50000);
    ExpectNoLeftovers();

    WriteFile("/Src/part.bin", body);
    // Backslashes in the destination work as separators, so the copy lands at /Dl/copy.
    ASSERT_EQ(DownloadFile("file:///Src/part.bin", u"\\Dl\\copy", nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(ReadFile("/Dl/copy"), body);
    // The leading ".." steps stop at the volume root and %2E decodes to a dot, so this still names
    // /Src/part.bin.
    ASSERT_EQ(DownloadFile("file:///../../Src/part%2Ebin", u"/Dl/copy2", nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(ReadFile("/Dl/copy2"), body);
}

// Failures leave an earlier file as it was; the 9999-byte rule counts each download from 0.
TEST_F(DownloadTest, FailuresLeaveNothingBehind)
{
    server.Serve("/big", {200, Body(20000)});
    server.Serve("/small", {200, Body(5000)});
    // The error answers carry large bodies, so their failure comes from the status and not from
    // the size rule.
    server.Serve("/gone", {404, Body(30000)});
    server.Serve("/broken", {500, Body(30000)});
    ASSERT_EQ(Fetch(server.Url("/big")), 1);
    const std::string before = ReadFile("/Dl/file.zwyn");
    for (const char* url : {"/small", "/gone", "/broken"}) {
        // /small fails because its 5000 bytes count from 0, even right after the 20000-byte /big.
        EXPECT_EQ(Fetch(server.Url(url)), 0) << url;
        EXPECT_EQ(ReadFile("/Dl/file.zwyn"), before) << url;
    }
    // A file URL names the simulated volume: the host's programs are out of reach.
    for (const char* url : {"ftp://127.0.0.1/x", "file:///nothing/here", "file:///../../../../../../../usr/bin/env",
                            "file:///%2E%2E/%2E%2E/%2E%2E/%2E%2E/%2E%2E/usr/bin/env", "file://otherhost/x", "nonsense", ""})
        EXPECT_EQ(Fetch(url), 0) << url;
    // A destination whose folder does not exist makes the download fail.
    EXPECT_EQ(DownloadFile(server.Url("/big").c_str(), u"/NoFolder/x", nullptr, nullptr, nullptr), 0);
    ExpectNoLeftovers();
}

TEST_F(DownloadTest, StalledTransferIsAbortedWithoutWaiting)
{
    // Sends 12000 of the 40000 body bytes, then stays silent for 30000 ms. The fake clock makes
    // the download give up long before that, well within the 5-second bound.
    DownloadTestServer::Answer stalling{200, Body(40000), 12000, 30000};
    server.Serve("/stall", stalling);
    SetDownloadClock(FastClock);
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Fetch(server.Url("/stall")), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_EQ(ReadFile("/Dl/file.zwyn"), "");
    ExpectNoLeftovers();
}

TEST_F(DownloadTest, CancelDuringTheTransfer)
{
    server.Serve("/slow", {200, Body(40000), 12000, 30000});
    // CancelOnData sets gCancel at the first progress report, and DownloadFile sees it through the
    // pointer that Fetch passes.
    EXPECT_EQ(Fetch(server.Url("/slow"), CancelOnData), 0);
    EXPECT_EQ(ReadFile("/Dl/file.zwyn"), "");
    ExpectNoLeftovers();
}

}  // namespace
