/*
 * Runs the engine's frame loop on a manual clock that moves only when a process callback advances
 * it, so each frame's length is exact. TimedUpdate logs the dt it is given and then spends
 * g_updateMs, which shows up in the dt of a later frame. The expected values follow from dt being
 * the mean of a ring of sixteen frame times that starts at zero.
 */
#include "Engine/Core/App.h"
#include "Engine/Core/Engine.h"
#include "Engine/Core/Process.h"
#include "Engine/Input/Input.h"
#include "Main/Main.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// A process whose update takes a set time on the test clock.
uint32_t g_updateMs = 0;
uint32_t g_initMs = 0;
std::vector<float> g_frameTimes;
int g_framesLeft = 1 << 30;

void SlowInit(Process*)
{
    test::ManualClock_Advance(g_initMs);
}

Process* TimedUpdate(Process* p, float dt)
{
    g_frameTimes.push_back(dt);
    test::ManualClock_Advance(g_updateMs);
    // Returning p keeps the process running; null ends it once the count is used up.
    return --g_framesLeft > 0 ? p : nullptr;
}

class EngineFrameTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        test::ManualClock_Install(5000);
        App_InitGlobals();
        App_InitRecord();
        Engine_InitModules();
        Process* p = Process_Create();
        Process_SetUpdate(p, TimedUpdate);
        g_frameTimes.clear();
        g_framesLeft = 1 << 30;
        g_updateMs = 20;
        g_initMs = 0;
    }
    void TearDown() override
    {
        Engine_Shutdown();
        Input_ResetForTests();
        test::ManualClock_Remove();
    }

    void RunFrames(int n)
    {
        for (int i = 0; i < n; ++i)
            Engine_Update();
    }
};

TEST_F(EngineFrameTest, ConstantFramesFillTheRing)
{
    // Two frames without time, then sixteen of 20 ms. Each adds 0.02 / 16 = 0.00125 to the mean,
    // which reaches the full 0.02 at k = 16.
    RunFrames(18);
    ASSERT_EQ(g_frameTimes.size(), 18u);
    EXPECT_EQ(g_frameTimes[0], 0.0f); // the first frame has no time
    EXPECT_EQ(g_frameTimes[1], 0.0f); // ... and measures none: its clock starts after the processes ran
    for (int k = 1; k <= 16; ++k)
        EXPECT_NEAR(g_frameTimes[static_cast<size_t>(k) + 1], 0.00125f * static_cast<float>(k), 1e-6f) << k;
}

TEST_F(EngineFrameTest, LongFrameIsClampedToOneSecond)
{
    RunFrames(1);
    g_updateMs = 3000;
    RunFrames(2);
    // The 3 s frame counts as 1 s in one slot of sixteen; unclamped, it would give 0.1875.
    EXPECT_NEAR(g_frameTimes[2], 1.0f / 16.0f, 1e-6f);
}

Process* PushSlow(Process* p, float dt);
Process* g_slow = nullptr;

Process* PushSlow(Process* p, float dt)
{
    if (g_slow)
    {
        Process* child = g_slow;
        // Cleared first, so the child is pushed once and later calls return p.
        g_slow = nullptr;
        return child;
    }
    return p;
}

TEST_F(EngineFrameTest, SlowChildInitLeavesNoLargeFrame)
{
    // Replaces TimedUpdate on the running process, so only the child logs times.
    Process_SetUpdate(Process_GetCurrent(), PushSlow);
    g_slow = Process_Create();
    Process_SetInit(g_slow, SlowInit);
    Process_SetUpdate(g_slow, TimedUpdate);
    g_initMs = 10000;
    RunFrames(1); // push
    RunFrames(4); // child: init, then updates
    ASSERT_EQ(g_frameTimes.size(), 4u);
    // At most three 20 ms frames precede the fourth update. The 10 s init, even clamped, would add
    // 0.0625.
    for (float dt : g_frameTimes)
        EXPECT_LE(dt, 0.02f * 3 / 16 + 1e-6f);
}

TEST_F(EngineFrameTest, EmptyStackSetsTheQuitFlag)
{
    g_framesLeft = 2;
    RunFrames(1);
    EXPECT_EQ(App_GetQuit(), 0);
    RunFrames(1);
    EXPECT_EQ(App_GetQuit(), 1);
}

TEST(FrameTimeRing, MeanOfSixteenSlotsStartingAtZero)
{
    Engine_ResetFrameClock();
    // One slot of sixteen holds 1/60, hence 1/960.
    EXPECT_NEAR(Timer_GetAverageFrameTime(1.0f / 60.0f), 1.0f / 960.0f, 1e-7f);
    float mean = 0.0f;
    for (int i = 0; i < 16; ++i)
        mean = Timer_GetAverageFrameTime(0.5f);
    EXPECT_FLOAT_EQ(mean, 0.5f);
    Engine_ResetFrameClock();
}
} // namespace
