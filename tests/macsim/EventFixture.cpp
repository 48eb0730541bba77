#include "EventFixture.h"

#include "TestApi.h"

#include <cstdlib>

namespace macsimtest {

void EventFixture::SetUp()
{
    // The screen is headless even when the tests run under an X server; the X11 test
    // switches to its own server explicitly.
    setenv("MACSIM_DISPLAY", "headless", 1);
    macsim::TestApi::Reset();
}

void EventFixture::TearDown() { macsim::TestApi::Reset(); }

}  // namespace macsimtest
