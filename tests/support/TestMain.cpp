#include "Alerts.h"
#include "RunWatch.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace wyntest {
void InstallRootListener();
}

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    // Run by hand, from any folder, a binary gets what CTest gives it: the fixtures of its
    // checkout and a headless screen (the X11 tests start their own server).
    setenv("WYN_FIXTURES", WYN_SOURCE_FIXTURES, 0);
    setenv("MACSIM_DISPLAY", "headless", 0);
    wyntest::InstallRootListener();
    // Nobody sits at a test's screen: an alert the test did not answer takes its default
    // button rather than waiting for ever. The alert window's own tests turn windows on.
    macsim::SetAlertsShown(false);
    // The tests stand in for the user of what they run in-process: such runs are theirs to
    // end, never the watch's.
    macsim::RunWatch::DrivenInProcess();
    return RUN_ALL_TESTS();
}
