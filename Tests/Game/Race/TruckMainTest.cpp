// The race process on Circuit01 through the launch path: what its init
// makes and its shutdown leaves, the phases from the intro to the running
// race, the clamped frame, the liquid clock and the collision groups.
#include "RaceProcessFixture.h"

#include "Engine/Base/Pool.h"
#include "Engine/Sound/SoundList.h"
#include "FrontEnd/InGameMenu/InGameMenu.h"
#include "Game/Physics/GamePhysics.h"
#include "Game/Track/Track.h"
#include "Kits/Physics/Havok.h"
#include "Objects/Core/Object.h"
#include "Objects/Physics/Physics.h"
#include "Objects/Physics/Vehicle/Vehicle.h"
#include "Scene/Anim/Scene.h"
#include "Scene/Liquid/Liquid.h"

#include <cmath>

namespace test
{
namespace
{
// Drives whole races one frame at a time and checks the state each leaves. A test names its
// levels, racers and humans to SetUpRace, starts the race with StartRace, whose argument picks the
// loading picture, then steps it with RaceFrame or RaceFrames and reads the shared state_ and the
// player slots between steps. PassIntro gets a race past a selected picture. StopRace ends the
// race unless the process has already ended itself, which shows as a null race_. Sound plays are
// recorded for each test's length, so sounds can be counted by name.
class TruckMainTest : public RaceProcessTest
{
protected:
    void SetUp() override
    {
        RaceProcessTest::SetUp();
        SoundList_RecordPlays(1);
    }

    void TearDown() override
    {
        // The reverse of the set-up's order: recording stops while the base fixture is still up.
        SoundList_RecordPlays(0);
        RaceProcessTest::TearDown();
    }

    // Counts by hash over the whole recorded list, so a play from earlier in the test still
    // counts, and a misspelt name gives 0 rather than an error.
    static uint32_t PlaysOf(const char* name)
    {
        uint32_t n = 0;
        for (uint32_t i = 0; i < SoundList_GetPlayCount(); ++i)
            n += SoundList_GetPlay(i)->nameHash == Hash_String(name, 1, 1);
        return n;
    }

    static float Speed(GameObject* kart) { return Vehicle_GetSpeed(kart); }
};

TEST_F(TruckMainTest, TheInitMakesTheLevelAndARacerWithItsVehicleInEachSlot)
{
    for (int race = 0; race < 2; ++race) // a second race starts as clean as the first
    {
        SetUpRace({kCircuit01}, 4, 1);
        StartRace();
        EXPECT_NE(Objects_GetRootNode(), nullptr);
        ASSERT_NE(TruckMain_GetLevelObjects(), nullptr);
        ASSERT_NE(TruckMain_GetWeaponObjects(), nullptr);
        ASSERT_NE(TruckMain_GetSpawnedObjects(), nullptr);
        EXPECT_GT(Pool_GetCount(TruckMain_GetLevelObjects()), 0) << race;
        EXPECT_EQ(TruckMain_GetHumanCount(), 1u);
        EXPECT_EQ(TruckMain_GetLevelIndex(), 0);
        ASSERT_EQ(Players_GetCount(), 4u);
        for (uint32_t slot = 0; slot < 4; ++slot)
        {
            GameObject* kart = Kart(slot);
            ASSERT_NE(kart, nullptr) << slot;
            EXPECT_TRUE(Vehicle_IsVehicle(kart));
            EXPECT_NE(Vehicle_GetPhysicsVehicle(kart), nullptr);
            // With one human, slot 0 must read 0 and slots 1 to 3 must read 1: humans take the
            // first slots.
            EXPECT_EQ(Vehicle_IsComputer(kart), slot > 0 ? 1u : 0u);
        }
        EXPECT_NE(Track_GetSkyDomeNode(), nullptr);
        StopRace();
        EXPECT_EQ(TruckMain_State(), nullptr);
        // -1, because 0 is a real index, that of the first level.
        EXPECT_EQ(TruckMain_GetLevelIndex(), -1);
        EXPECT_EQ(Players_GetCount(), 0u);
        EXPECT_EQ(Players_Get(0), nullptr);
        EXPECT_EQ(TruckMain_GetLevelObjects(), nullptr);
        EXPECT_EQ(Track_GetSkyDomeNode(), nullptr);
        EXPECT_EQ(Game_GetState(), uint32_t(GAME_STATE_FRONT_END));
    }
}

TEST_F(TruckMainTest, TheWorldCollidesTheRaceGroupsAsTheTableSays)
{
    SetUpRace({kCircuit01}, 1, 1);
    StartRace();
    Havok::Toolkit* toolkit = KhWorld_GetToolkit(Game_GetPhysicsWorld());
    // Groups count from 1 but bits from 0, so group b is bit b - 1 of a's row: for b = 4 the row
    // is shifted by 3 and its lowest bit kept. Only a's row is read, so 1-8 and 8-1 are separate
    // checks.
    auto collide = [&](int a, int b) { return (toolkit->groupRow(a) >> (b - 1) & 1u) != 0; };
    const struct
    {
        int a, b;
        bool on;
    } pairs[] = {// 1-8 is disabled, then enabled again as 8-1: the later one holds.
                 {1, 2, true},  {1, 4, true},  {1, 5, true},  {1, 8, true},  {2, 2, true}, {2, 4, true},
                 {2, 5, true},  {2, 6, true},  {2, 8, false}, {4, 4, true},  {4, 5, true}, {4, 8, false},
                 {7, 1, false}, {7, 2, false}, {7, 7, false}, {7, 8, false}, {8, 1, true}, {8, 2, false},
                 {8, 7, false}, {8, 6, false}};
    for (const auto& p : pairs)
        EXPECT_EQ(collide(p.a, p.b), p.on) << p.a << "-" << p.b;
}

TEST_F(TruckMainTest, TheIntroEndsAtOnceOnTheMainPictureElseOnSelect)
{
    for (int32_t picture : {0, 1})
    {
        SetUpRace({kCircuit01}, 1, 1);
        StartRace(picture);
        // Both pictures get the same five frames, so the difference in phase comes from the
        // picture alone.
        RaceFrames(5);
        if (picture == 0)
        {
            // Over in the race's first frame; then the countdown and the
            // results' step each take the frame time off the fade.
            EXPECT_EQ(state_->phase, uint32_t(kTruckPhaseCountdown));
            EXPECT_NEAR(state_->introFade, 1.0f - 5 * 2 * kRaceFrame, 1e-5f);
        }
        else
        {
            EXPECT_EQ(state_->phase, uint32_t(kTruckPhaseIntro));
            // The frames were given a time, but the game's own frame time stays zero while the
            // intro waits.
            EXPECT_FLOAT_EQ(Game_GetFrameTime(), 0.0f);
            // Behind the picture the fly-over waits for the player.
            ASSERT_NE(Track_GetGridCamera(), nullptr);
            EXPECT_EQ(Scene_GetTime(Track_GetGridCamera()), 0.0f);
            PassIntro();
            // The camera's scene stood at exactly 0 before the intro was passed, so any time above
            // it shows that the fly-over has begun.
            RaceFrames(2);
            EXPECT_GT(Scene_GetTime(Track_GetGridCamera()), 0.0f);
        }
        // Ends this picture's race before the next pass sets up its own.
        StopRace();
    }
}

TEST_F(TruckMainTest, TheCountdownHoldsTheKartsAndGoesAtTwoAndAHalfSeconds)
{
    SetUpRace({kCircuit01}, 2, 1);
    StartRace(1);
    RaceFrame();
    PassIntro();
    // Skip the fly-over once the intro's fade is gone.
    RaceFrames(30);
    PressAction(4);
    RaceFrame();
    // The engines have started once and the count has not yet been heard, so the later counts show
    // what the countdown itself plays.
    ASSERT_EQ(PlaysOf("startEngines"), 1u);
    EXPECT_EQ(PlaysOf("321Go"), 0u);
    Vector3d grid[2];
    // Copies the position through the returned pointer, so the karts are later measured from the
    // grid and not from where they are now.
    for (uint32_t slot = 0; slot < 2; ++slot)
        grid[slot] = *Vehicle_GetPosition(Kart(slot));
    // The human's throttle held through the countdown: the karts stay put.
    while (state_->phase == kTruckPhaseCountdown)
    {
        // Set again before each frame, so the hold does not depend on the key's state outlasting a
        // frame.
        Keyboard()->current[kKeyUp] = 1.0f;
        // Read before the frame, because the phase is decided on the clock as the frame finds it.
        // With a limit of 2.5, a frame that starts at 2.49 must still end in the countdown, though
        // it carries the clock past the limit; the next one starts beyond it and must leave.
        const float clock = state_->countdownClock;
        RaceFrame();
        if (state_->phase == kTruckPhaseCountdown)
        {
            ASSERT_LT(clock, kTruckCountdownTime);
        }
        else
        {
            EXPECT_GE(clock, kTruckCountdownTime);
        }
        for (uint32_t slot = 0; slot < 2; ++slot)
        {
            // The karts may settle on their wheels but not drive: a small drift is allowed, and
            // the speed is taken without its sign so that rolling back counts too.
            EXPECT_LT(Vec3_Distance(Vehicle_GetPosition(Kart(slot)), &grid[slot]), 0.3f) << slot;
            EXPECT_LT(std::fabs(Speed(Kart(slot))), 2.0f) << slot;
        }
        // Fails the test if the clock runs far past the limit without a change of phase, instead
        // of looping on.
        ASSERT_LT(state_->countdownClock, 10.0f);
    }
    EXPECT_EQ(PlaysOf("321Go"), 1u);
    EXPECT_EQ(PlaysOf("startEngines"), 1u);
    // The start: then the race runs and the human drives off.
    for (int i = 0; i < 200 && state_->phase != kTruckPhaseRunning; ++i)
        RaceFrame();
    ASSERT_EQ(state_->phase, uint32_t(kTruckPhaseRunning));
    for (int i = 0; i < 50; ++i)
    {
        Keyboard()->current[kKeyUp] = 1.0f;
        RaceFrame();
    }
    EXPECT_GT(Speed(Kart(0)), 10.0f);
    EXPECT_GT(Vec3_Distance(Vehicle_GetPosition(Kart(0)), &grid[0]), 5.0f);
    // The race clock counts from the running phase and not from the countdown, so it holds about
    // the 50 frames just driven.
    EXPECT_NEAR(state_->raceClock, 50 * kRaceFrame, 0.2f);
}

TEST_F(TruckMainTest, AFrameOfATenthRunsAsFourHundredths)
{
    SetUpRace({kCircuit01}, 1, 1);
    StartRace();
    // The first frame gets the intro out of the way, so the next one is measured on a running
    // countdown.
    RaceFrame();
    const float clock = state_->countdownClock;
    RaceFrame(0.1f);
    EXPECT_FLOAT_EQ(Game_GetFrameTime(), 0.04f);
    EXPECT_FLOAT_EQ(state_->countdownClock - clock, 0.04f);
    // A frame under the limit passes unchanged: the clamp is an upper bound, not a fixed step.
    RaceFrame(0.02f);
    EXPECT_FLOAT_EQ(Game_GetFrameTime(), 0.02f);
}

TEST_F(TruckMainTest, TheLiquidClockMovesInTheRaceAndNotInTheIntroOrAMenu)
{
    SetUpRace({kCircuit01}, 1, 1);
    StartRace(1);
    float before = Liquid_GetTime();
    RaceFrames(5);
    EXPECT_FLOAT_EQ(Liquid_GetTime(), before) << "the intro";
    PassIntro();
    // Goes through the phases up to the running race, reading the clock afresh for each frame so
    // that a stall in one phase cannot be hidden by another. Each frame asks for 0.1 and must move
    // the liquid by the clamped 0.04.
    while (state_->phase != kTruckPhaseRunning && state_->countdownClock < 20.0f)
    {
        before = Liquid_GetTime();
        RaceFrame(0.1f);
        EXPECT_NEAR(Liquid_GetTime() - before, 0.04f, 1e-4f) << "phase " << state_->phase;
    }
    before = Liquid_GetTime();
    // 0.03 is below the clamp, so ten frames add their full 0.3.
    RaceFrames(10, 0.03f);
    EXPECT_NEAR(Liquid_GetTime() - before, 0.3f, 1e-3f) << "the running race";
}
TEST_F(TruckMainTest, WithNoViewTheStartEndsAtOnce)
{
    SetUpRace({kCircuit01}, 2, 0);
    StartRace();
    EXPECT_EQ(Players_GetViewPlayerCount(), 0u);
    // Declared outside the loop because the number of frames taken is itself checked below.
    int frames = 0;
    for (; frames < 200 && state_->phase != kTruckPhaseRunning; ++frames)
        RaceFrame(kRaceFrame, false);
    ASSERT_EQ(state_->phase, uint32_t(kTruckPhaseRunning));
    // 2.5 s of countdown, then the start in one frame.
    EXPECT_LE(frames, int(kTruckCountdownTime / kRaceFrame) + 3);
}

// The end after the results' save: the level after the current one decides
// between the next level and the front end, up to the list's 25th.
TEST_F(TruckMainTest, AfterTheSaveTheLastLevelOfTheListLeavesForTheFrontEnd)
{
    const struct
    {
        uint32_t levels;
        uint32_t index; // the race's level
        // The rows sit on both sides of each limit: from index 23 of 25 the next level is 24, the
        // last one, while from 24 the next would be 25, outside the list.
        bool nextLevel;
    } cases[] = {{1, 0, false}, {2, 0, true}, {25, 23, true}, {25, 24, false}};
    for (const auto& c : cases)
    {
        SetUpRace(std::vector<const char*>(c.levels, kCircuit01), 1, 1);
        StartRace();
        // Puts the race straight at the end of its results, at the wanted level, without driving
        // it there.
        state_->levelIndex = c.index;
        state_->endState = kTruckEndSaved;
        // Picture 1 is chosen first so that the outcome shows: it must stay when a level follows
        // and give way to the main picture when the front end does.
        LoadingScreen_Select(1, 1);
        RaceFrame();
        ASSERT_EQ(state_->endState, uint32_t(kTruckEndFadeToNext));
        EXPECT_EQ(FrontEnd_GetData()->loadingImageIndex, c.nextLevel ? 1 : int32_t(kLoadingImageMain))
            << c.levels << " levels, at " << c.index;
        // race_ is tested before state_ is read, since leaving for the front end ends the race
        // during this loop.
        for (int i = 0; i < 30 && race_ && state_->levelIndex == c.index; ++i)
            RaceFrame();
        if (c.nextLevel)
        {
            ASSERT_NE(race_, nullptr);
            EXPECT_EQ(state_->levelIndex, c.index + 1);
            EXPECT_EQ(state_->endState, uint32_t(kTruckEndNone));
            // Only a race that went on to its next level is still there to be stopped; the other
            // has ended by itself.
            StopRace();
        }
        else
        {
            EXPECT_EQ(race_, nullptr) << c.levels << " levels, at " << c.index;
        }
        EXPECT_EQ(Game_GetState(), uint32_t(GAME_STATE_FRONT_END));
    }
}

// A level of Circuit01's map whose mission screens are the game's in-game menu.
void WriteMissionLevel()
{
    WriteConfigFile("Configs\\Levels\\Mission.cfg", "TrackConfig {\n"
                                                    "MapFilename = Levels\\Circuit01\\Map.lws\n"
                                                    "ConfigRoot = Configs\\Levels\\Circuit01\n"
                                                    "ConfigRootShared = Configs\\Objects\n"
                                                    "MissionScreens = configs\\ingamemenu.cfg\n}\n");
}

TEST_F(TruckMainTest, TheRaceStandsStillWhileItsMissionScreensAreOpenAndTheirChoicesAct)
{
    // The config must be on disk before the race that names it is set up and started.
    WriteMissionLevel();
    SetUpRace({"Configs\\Levels\\Mission.cfg"}, 2, 1);
    StartRace();
    InGameMenu* menu = TruckMain_GetInGameMenu();
    ASSERT_NE(menu, nullptr);
    for (int i = 0; i < 400 && state_->phase != kTruckPhaseRunning; ++i)
        RaceFrame();
    ASSERT_EQ(state_->phase, uint32_t(kTruckPhaseRunning));
    // Gets the human's kart moving, so that standing still later can only come from the open menu.
    for (int i = 0; i < 50; ++i)
    {
        DriveHuman();
        RaceFrame();
    }
    auto open = [&] {
        InGameMenu_SelectByName(menu, "pauseMenuMain", 1);
        InGameMenu_SetActive(menu, 1, 1);
    };
    // Steps the cursor down one item a frame, then presses return and runs the frame that acts on
    // it. It never moves up, so the item must be at the cursor or below it.
    auto choose = [&](const char* item) {
        InGameMenuPage* page = InGameMenu_GetCurrentPage(menu);
        while (page->cursor < InGameMenu_FindItemIndex(page, item))
        {
            PressKey(kKeyDown);
            RaceFrame();
        }
        PressKey(kKeyReturn);
        RaceFrame();
    };
    open();
    // One frame with the menu open comes before the positions and clocks are noted, so the
    // comparison covers only frames in which it was already open.
    RaceFrame();
    const Vector3d human = *Vehicle_GetPosition(Kart(0)), computer = *Vehicle_GetPosition(Kart(1));
    const float raceClock = state_->raceClock, liquid = Liquid_GetTime();
    // The kart still reports its driving speed: it is held in mid-drive, not braked to a stop.
    ASSERT_GT(Speed(Kart(0)), 5.0f);
    for (int i = 0; i < 25; ++i)
        RaceFrame();
    EXPECT_EQ(InGameMenu_IsActive(menu), 1);
    EXPECT_LT(Vec3_Distance(Vehicle_GetPosition(Kart(0)), &human), 1e-4f);
    EXPECT_LT(Vec3_Distance(Vehicle_GetPosition(Kart(1)), &computer), 1e-4f);
    // The clocks are compared exactly, since nothing at all may be added to them; the positions
    // above allow for rounding.
    EXPECT_EQ(state_->raceClock, raceClock);
    EXPECT_EQ(Liquid_GetTime(), liquid);

    choose("Replay");
    EXPECT_EQ(InGameMenu_IsActive(menu), 0);
    EXPECT_EQ(state_->phase, uint32_t(kTruckPhaseCountdown));
    EXPECT_LT(state_->countdownClock, 0.1f);
    // The replay closed the menu, so it is opened again for the second choice.
    open();
    RaceFrame();
    choose("Quit");
    EXPECT_EQ(race_, nullptr) << "the quit ends the race";
    EXPECT_EQ(Game_GetState(), uint32_t(GAME_STATE_FRONT_END));
}
} // namespace
} // namespace test

