// The program itself on the built sample data: its own start, frames and end.
#include "../ShellFixture.h"

#include "Game/Physics/GamePhysics.h"
#include "Objects/Physics/Physics.h"

#include <algorithm>
#include <string>
#include <vector>

namespace
{
using test::StandIn;

// The program with a stand-in for the front end.
class ProgramTest : public test::ProgramTest
{
protected:
    void SetUp() override
    {
        test::ProgramTest::SetUp();
        StandIn::Current() = &frontEnd;
        Game_SetStateProcess(GAME_STATE_FRONT_END, StandIn::Create);
    }
    void TearDown() override
    {
        test::ProgramTest::TearDown();
        StandIn::Current() = nullptr;
    }

    StandIn frontEnd;
};

TEST_F(ProgramTest, ItShowsTheLogosLoadsTheGameRunsItsChildAndEndsThroughTheEndLogos)
{
    // The centre of the screen at each clock reading, by phase: 0 the start,
    // 1 the front end's frames, 2 after it.
    int phase = 0;
    std::vector<uint32_t> centre[3];
    clock.onReading = [&](int) { centre[phase].push_back(test::BufferPixel(320, 240)); };
    bool loaded = false;
    frontEnd.framesToRun = 10;
    frontEnd.nextState = GAME_STATE_END;
    frontEnd.onCreate = [&] {
        phase = 1;
        const Process* app = Process_GetCurrent();
        loaded = app && !app->parent && !app->init && Game_GetPhysicsWorld() && GameData_GetEngineCount() == 1 &&
                 FrontEnd_GetData() && FrontEnd_GetData()->mainViewport;
    };
    frontEnd.onEnd = [&] { phase = 2; };

    EXPECT_EQ(Run("-quiet"), 0);
    EXPECT_TRUE(loaded);
    EXPECT_EQ(frontEnd.created, 1);
    EXPECT_EQ(frontEnd.inits, 1);
    EXPECT_EQ(frontEnd.updates, 10);
    // 4.5 seconds of start logos in 20 ms readings; the kiln's glowing arch at the centre.
    EXPECT_GE(centre[0].size(), 220u);
    uint32_t peakRed = 0;
    for (uint32_t rgb : centre[0])
        peakRed = std::max(peakRed, rgb >> 16);
    EXPECT_GT(peakRed, 150u);
    // The end card's glowing coal.
    int coal = 0;
    for (uint32_t rgb : centre[2])
        coal += (rgb >> 16) > 200 && ((rgb >> 8) & 255) > 150 ? 1 : 0;
    EXPECT_GT(coal, 25);
    EXPECT_EQ(App_GetQuit(), 1);
    EXPECT_EQ(Process_GetCurrent(), nullptr);
    EXPECT_EQ(FrontEnd_GetData(), nullptr);
    EXPECT_EQ(Game_GetPhysicsWorld(), nullptr);
    EXPECT_EQ(KhPick_GetSolver(), nullptr);
}

TEST_F(ProgramTest, AFullScreenStartPlaysTheMovieListWithTwoControllers)
{
    test::WriteFile("DATA/Configs/Logos.cfg", "");
    uint32_t padLimit = 0;
    frontEnd.framesToRun = 1;
    frontEnd.nextState = 4;
    frontEnd.onCreate = [&] { padLimit = Input_GetPadLimit(); };
    for (const char* line : {"-quiet", "-fullscreen"})
    {
        padLimit = 0;
        EXPECT_EQ(Run(line), 0) << line;
        EXPECT_EQ(padLimit, line[1] == 'f' ? 2u : 8u) << line;
    }
}
} // namespace
