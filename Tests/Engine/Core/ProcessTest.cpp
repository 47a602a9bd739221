/*
 * Checks the process stack: which callbacks run in a frame, in what order and with what frame
 * time. Make builds a process whose callbacks write their name to g_log, and Frame clears that
 * log, runs one Process_Update and returns what was written. What an update returns steers the
 * stack, and the tests choose it through g_pushNext and g_endAfter. These globals are shared by
 * the processes of a test, so SetUp resets them along with the stack.
 */
#include "Engine/Core/Process.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Each test process logs what ran, with the frame time its update got.
std::vector<std::string> g_log;
// Picked up by the next update of a process named "parent", which clears it, so one assignment
// causes one push.
Process* g_pushNext = nullptr;
// Counts updates that push nothing, whichever process they belong to. The update that brings it to
// 0 ends its own process; the large start value keeps that from happening unasked.
int g_endAfter = 1 << 30;

std::string Name(Process* p)
{
    return static_cast<const char*>(p->userValue);
}

void Init(Process* p)
{
    g_log.push_back(Name(p) + ":init");
}

// Returning p keeps the process running, returning another process puts that one on top, and
// returning null ends p.
Process* Update(Process* p, float dt)
{
    // std::to_string writes six decimals, so 0.25 becomes "0.250000" and the first four characters
    // give "0.25".
    g_log.push_back(Name(p) + ":update " + std::to_string(dt).substr(0, 4));
    if (g_pushNext && Name(p) == "parent")
    {
        Process* child = g_pushNext;
        g_pushNext = nullptr;
        return child;
    }
    return --g_endAfter > 0 ? p : nullptr;
}

void Render(Process* p)
{
    g_log.push_back(Name(p) + ":render");
}

void Shutdown(Process* p)
{
    g_log.push_back(Name(p) + ":shutdown");
}

Process* Make(const char* name)
{
    Process* p = Process_Create();
    Process_SetInit(p, Init);
    Process_SetUpdate(p, Update);
    Process_SetRender(p, Render);
    Process_SetShutdown(p, Shutdown);
    Process_SetUserValue(p, const_cast<char*>(name));
    return p;
}

class ProcessTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Process_Init();
        g_log.clear();
        g_pushNext = nullptr;
        g_endAfter = 1 << 30;
    }

    std::vector<std::string> Frame(float dt)
    {
        g_log.clear();
        lastResult = Process_Update(dt);
        return g_log;
    }

    int lastResult = -1;
};

using Log = std::vector<std::string>;

TEST_F(ProcessTest, BottomProcessStartsWithInitAndZeroFrameTime)
{
    Process* bottom = Make("parent");
    EXPECT_EQ(Process_GetCurrent(), bottom);
    EXPECT_EQ(Frame(0.5f), (Log{"parent:init", "parent:update 0.00", "parent:render"}));
    EXPECT_EQ(Frame(0.25f), (Log{"parent:update 0.25", "parent:render"}));
    EXPECT_FLOAT_EQ(Process_GetFrameTime(), 0.25f);
}

TEST_F(ProcessTest, ChildRunsOnTopAndParentResumesWithZeroFrameTime)
{
    Make("parent");
    Frame(0.1f);
    Process* child = Make("child");
    EXPECT_NE(Process_GetCurrent(), child); // only the first process becomes current by itself
    g_pushNext = child;

    EXPECT_EQ(Frame(0.1f), (Log{"parent:update 0.10"})); // nothing is drawn in the frame of the push
    EXPECT_EQ(Process_GetCurrent(), child);
    EXPECT_EQ(Name(child->parent), "parent");
    EXPECT_EQ(Frame(0.1f), (Log{"child:init", "child:update 0.00", "child:render"}));
    EXPECT_EQ(Frame(0.2f), (Log{"child:update 0.20", "child:render"}));

    // The child's next update counts 1 down to 0 and returns null. The counter is raised again
    // before the parent runs, or the parent would end as well.
    g_endAfter = 1;
    EXPECT_EQ(Frame(0.2f), (Log{"child:update 0.20", "child:shutdown"}));
    EXPECT_EQ(lastResult, 1);
    g_endAfter = 1 << 30;
    EXPECT_EQ(Frame(0.3f), (Log{"parent:update 0.00", "parent:render"}));
    EXPECT_EQ(Frame(0.3f), (Log{"parent:update 0.30", "parent:render"}));
}

TEST_F(ProcessTest, EndingTheBottomProcessEmptiesTheStack)
{
    Make("parent");
    // The first frame counts down to 1 and goes on; the second reaches 0 and ends the process.
    g_endAfter = 2;
    Frame(0.1f);
    EXPECT_EQ(Frame(0.1f), (Log{"parent:update 0.10", "parent:shutdown"}));
    EXPECT_EQ(lastResult, 0);
    EXPECT_EQ(Process_GetCurrent(), nullptr);
    EXPECT_EQ(Frame(0.1f), Log{});
    EXPECT_EQ(lastResult, 0);
    // Every frame counts, also the one that ended the stack and those after it.
    EXPECT_FLOAT_EQ(Process_GetTotalTime(), 0.3f);
}

TEST_F(ProcessTest, ProcessWithoutUpdateEndsOnItsFirstFrame)
{
    Process* p = Make("parent");
    Process_SetUpdate(p, nullptr);
    EXPECT_EQ(Frame(0.1f), (Log{"parent:init", "parent:shutdown"}));
    EXPECT_EQ(lastResult, 0);
}

TEST_F(ProcessTest, ShutdownIsSkippedWhileInitIsPending)
{
    Process* p = Make("parent");
    // Init runs in the first frame, and no frame has run yet, so there is nothing for a shutdown
    // to undo.
    Process_End(p);
    EXPECT_EQ(g_log, Log{});
}

TEST_F(ProcessTest, RenderParentDrawsTheProcessBelow)
{
    Make("parent");
    Frame(0.1f);
    Process* child = Make("child");
    g_pushNext = child;
    // This frame performs the push, which links the child to its parent. The child itself has not
    // run yet.
    Frame(0.1f);
    g_log.clear();
    Process_RenderParent(child);
    EXPECT_EQ(g_log, (Log{"parent:render"}));
    g_log.clear();
    Process_RenderParent(child->parent); // the bottom has no parent
    Process_RenderParent(nullptr);
    EXPECT_EQ(g_log, Log{});
}

TEST_F(ProcessTest, HooksWrapTheRenderAndFollowAnEndedProcess)
{
    static const ProcessHooks hooks{[] { g_log.push_back("begin"); }, [] { g_log.push_back("end"); },
                                    [] { g_log.push_back("ended"); }};
    Process_SetHooks(&hooks);
    Process_Init(); // keeps them
    Process* p = Make("parent");
    EXPECT_EQ(Frame(0.1f), (Log{"parent:init", "parent:update 0.00", "begin", "parent:render", "end"}));
    Process_SetRender(p, nullptr);
    EXPECT_EQ(Frame(0.1f), (Log{"parent:update 0.10"})); // nothing to draw, nothing wrapped
    g_endAfter = 1;
    EXPECT_EQ(Frame(0.1f), (Log{"parent:update 0.10", "parent:shutdown", "ended"}));

    // Process_Init keeps the hooks, so without this line they would go on logging in later tests.
    Process_SetHooks(nullptr);
    g_endAfter = 1 << 30;
    Make("parent");
    EXPECT_EQ(Frame(0.1f), (Log{"parent:init", "parent:update 0.00", "parent:render"}));
}
} // namespace
