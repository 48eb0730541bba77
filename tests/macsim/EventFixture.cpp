#include "EventFixture.h"

#include "TestApi.h"

namespace macsimtest {

void EventFixture::SetUp() { macsim::TestApi::Reset(); }
void EventFixture::TearDown() { macsim::TestApi::Reset(); }

}  // namespace macsimtest
