#include "Alerts.h"
#include "RunWatch.h"

#include <gtest/gtest.h>

namespace wyntest {
void InstallRootListener();
}

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    wyntest::InstallRootListener();
    // Nobody sits at a test's screen: an alert the test did not answer takes its default
    // button rather than waiting for ever. The alert window's own tests turn windows on.
    macsim::SetAlertsShown(false);
    // The tests stand in for the user of what they run in-process: such runs are theirs to
    // end, never the watch's.
    macsim::RunWatch::DrivenInProcess();
    return RUN_ALL_TESTS();
}
