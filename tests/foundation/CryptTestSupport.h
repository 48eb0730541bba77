// Shared set-up of the encryption tests: a usable stream key and the default settings
// for every test, nothing left behind.
#pragma once

#include "WYNCryptSettings.h"
#include "WYNKeyInfo.h"

#include <gtest/gtest.h>

namespace crypttest {

constexpr const WCHAR* kStreamKey = u"0123456789abcdefXYZ";

class CryptTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(WYNCryptSettings::Set(WYNCryptSettings::Defaults()));
        WYNSetStreamKey(kStreamKey);
    }
    void TearDown() override
    {
        WYNSetStreamKey(nullptr);
        WYNCryptSettings::Set(WYNCryptSettings::Defaults());
    }
};

}  // namespace crypttest
