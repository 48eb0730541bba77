/*
 * A file stream of 7 bytes is read with the progress monitor on while a recording hook is
 * registered. The hook must see begin, the positions WYNReadChunk reports, and end. Without a
 * hook, SeQIXProgressMonitor still returns values and nothing fails.
 */
#include "StreamTestSupport.h"
#include "TestRoot.h"
#include "WYNStreamProgress.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Records each call as text, so the whole call sequence can be compared at once.
struct RecordingProgress : WYNStreamProgress {
    std::vector<std::string> calls;
    void Begin(int64_t maximum, int label) override
    {
        calls.push_back("begin " + std::to_string(maximum) + " " + std::to_string(label));
    }
    void Update(int64_t position) override { calls.push_back(std::to_string(position)); }
    void End() override { calls.push_back("end"); }
};

TEST(StreamProgress, ReadChunksReportTheirPositionsToTheRegisteredHook)
{
    {
        WYNStream s(eStreamFileWriteHeader, u"\\p.str", 0);
        ASSERT_TRUE(s.WriteInt(1));
    }
    RecordingProgress hook;
    WYNStreamProgress::Register(&hook);
    {
        WYNStream s(eStreamFileReadHeader, u"\\p.str", 0);
        EXPECT_EQ(s.SeQIXProgressMonitor(true, -1.0), 7.0);  // the file's size
        EXPECT_EQ(s.SeQIXProgressMonitor(true, 100.0), 7.0);  // already on: nothing changes
        WYNReadChunk chunk(s);
    }  // the destructor turns the display off
    // The hook is unregistered before it leaves scope, so later streams cannot reach it.
    WYNStreamProgress::Register(nullptr);
    EXPECT_EQ(hook.calls, (std::vector<std::string>{"begin 7 60", "3", "7", "end"}));

    // Without a hook nothing is shown, and nothing fails.
    WYNStream s(eStreamMemoryWrite, nullptr, 0, 1);
    EXPECT_EQ(s.SeQIXProgressMonitor(true, 5.0), 5.0);
    EXPECT_EQ(s.SeQIXProgressMonitor(false, 0), -1.0);
}

}  // namespace
