#include "FrontEnd/FrontEndFixture.h"

namespace
{
using FrontEndLookTest = test::FrontEndTest;

TEST_F(FrontEndLookTest, Explore)
{
    StartFrontEnd();
    Run(1.0f);
    SaveFrame("title");
    test::FrontEndTest::PressKey(test::kKeyReturn);
    Run(1.0f);
    SaveFrame("main");
    PressKey(test::kKeyDown);
    Step();
    Run(0.5f);
    SaveFrame("main2");
}
} // namespace
