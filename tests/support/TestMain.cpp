#include <gtest/gtest.h>

namespace wyntest {
void InstallRootListener();
}

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    wyntest::InstallRootListener();
    return RUN_ALL_TESTS();
}
