// A test fixture that leaves the process-wide event world (queue, timers, handlers of the
// application target, windows, menus, clock) as it found it.
#pragma once

#include <gtest/gtest.h>

namespace macsimtest {

class EventFixture : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
};

}  // namespace macsimtest
