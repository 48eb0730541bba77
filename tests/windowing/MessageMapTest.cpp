/*
 * Checks how a message map resolves a message. A derived class's entry for a command hides the
 * base's, lookups not found chain to the base map, and a class with no map of its own answers with
 * its base's. Messages that no entry covers fall to the virtual catch-alls, but only when
 * executing. A handler that throws still counts as handled.
 */
#include "AppServices.h"
#include "TestApi.h"
#include "WYNMessageMapHelper.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

// Each handler appends to log, so a case can compare which one ran. The catch-alls return 7 and 5,
// so their results differ from a map entry's 1.
class BaseReceiver : public WYNMessageMapHelper {
    DECLARE_WYN_MESSAGE_MAP()
public:
    void OnShared() { log += "base-shared "; }
    void OnBaseOnly() { log += "base-only "; }
    int OnWYNCommand(int message, int id, void*) override
    {
        log += "command(" + std::to_string(message) + "," + std::to_string(id) + ") ";
        return 7;
    }
    int OnWYNHover(int id, bool entered) override
    {
        log += "hover(" + std::to_string(id) + "," + (entered ? "in" : "out") + ") ";
        return 5;
    }
    std::string log;
};

BEGIN_WYN_MESSAGE_MAP(BaseReceiver, WYNMessageMapHelper)
    ON_WYN_MESSAGE(eMsgCommand, 1000, OnShared)
    ON_WYN_MESSAGE(eMsgCommand, 1001, OnBaseOnly)
END_WYN_MESSAGE_MAP()

class DerivedReceiver : public BaseReceiver {
    DECLARE_WYN_MESSAGE_MAP()
public:
    void OnShared() { log += "derived-shared "; }
    // Declared to return int and then throws, so the test can see how dispatch treats a failing
    // map handler.
    int OnThrow() { throw std::runtime_error("handler failed"); }
};

BEGIN_WYN_MESSAGE_MAP(DerivedReceiver, BaseReceiver)
    ON_WYN_MESSAGE(eMsgCommand, 1000, OnShared)
    ON_WYN_MESSAGE(eMsgMenuCommand, 77, OnThrow)
END_WYN_MESSAGE_MAP()

// A class without a map of its own answers with its base's.
class PlainReceiver : public DerivedReceiver {};

TEST(MessageMapTest, LookupDispatchAndQueries)
{
    struct Case {
        int message;
        int id;
        void* param;
        bool execute;
        int result;
        std::string log;
    } cases[] = {
        {eMsgCommand, 1000, nullptr, true, 1, "derived-shared "},  // derived entry hides the base's
        {eMsgCommand, 1001, nullptr, true, 1, "base-only "},       // chained to the base map
        {eMsgCommand, 1000, nullptr, false, 1, ""},                // a query runs nothing
        {eMsgCommand, 1234, nullptr, true, 7, "command(1,1234) "},  // catch-all
        {eMsgCommand, 1234, nullptr, false, 0, ""},                // a query never reaches the catch-all
        {eMsgHover, 1234, nullptr, false, 0, ""},
        {eMsgHover, 3, nullptr, true, 5, "hover(3,out) "},
        {eMsgHover, 3, reinterpret_cast<void*>(1), true, 5, "hover(3,in) "},
        {eMsgUpdateCmdUI, 1000, nullptr, true, 7, "command(20,1000) "},
    };
    for (const Case& c : cases) {
        // A fresh receiver for each case, so log holds only that case's calls.
        PlainReceiver receiver;
        EXPECT_EQ(receiver.ProcessWYNMessage(c.message, c.id, c.param, c.execute), c.result)
            << c.message << "/" << c.id << "/" << c.execute;
        EXPECT_EQ(receiver.log, c.log) << c.message << "/" << c.id << "/" << c.execute;
    }
}

TEST(MessageMapTest, ThrowingHandlerCountsAsHandledAndBeeps)
{
    // Reset first, so the beep count below reflects this test alone.
    macsim::TestApi::Reset();
    DerivedReceiver receiver;
    EXPECT_EQ(receiver.ProcessWYNMessage(eMsgMenuCommand, 77, nullptr, true), 1);
    EXPECT_EQ(macsim::BeepCount(), 1);
    // A query with execute false still answers 1 but runs nothing, so no second beep is counted.
    EXPECT_EQ(receiver.ProcessWYNMessage(eMsgMenuCommand, 77, nullptr, false), 1);  // only asked
    EXPECT_EQ(macsim::BeepCount(), 1);
}

}  // namespace
