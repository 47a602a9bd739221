// Whole races through the launch path on the sample circuits, a test driver
// on the keys aiming at the next waypoint: a single race to its results,
// its banking and the return to the front end; a two-level cup; a restart;
// the promotional demo's lap, its restart, its results and its Escape.
#include "RaceProcessFixture.h"

#include "Engine/Core/App.h"
#include "Game/Data/Progress.h"
#include "Game/Setup/Switches.h"
#include "Support/Png.h"

#include <cmath>

namespace test
{
namespace
{
constexpr int kRaceFrameLimit = 6000; // four minutes of 0.04 s frames

bool Finite(const Vector3d* v)
{
    return std::isfinite(v->x) && std::isfinite(v->y) && std::isfinite(v->z);
}

class RaceWholeTest : public RaceProcessTest
{
protected:
    // Drives the human in slot 0 until the race is over; the laps it was
    // seen on, in order.
    std::vector<uint32_t> DriveToTheEnd()
    {
        std::vector<uint32_t> laps{Vehicle_GetLap(Kart(0))};
        for (int frame = 0; frame < kRaceFrameLimit && state_ && state_->endState == kTruckEndNone; ++frame)
        {
            DriveHuman();
            RaceFrame(kRaceFrame, frame % 10 == 0);
            if (!state_)
                break;
            const uint32_t lap = Vehicle_GetLap(Kart(0));
            if (lap != laps.back())
                laps.push_back(lap);
            EXPECT_TRUE(Finite(Vehicle_GetPosition(Kart(0))) && std::isfinite(Vehicle_GetSpeed(Kart(0))))
                << "frame " << frame;
            if (HasFailure())
                break;
        }
        return laps;
    }

    // Frames until the race process has ended; 1 when it did.
    bool RunToTheFrontEnd()
    {
        for (int frame = 0; frame < 500 && race_; ++frame)
            RaceFrame();
        return race_ == nullptr;
    }
};

TEST_F(RaceWholeTest, ASingleRaceIsDrivenScoredBankedAndLeftForTheFrontEnd)
{
    SetUpRace({kCircuit01}, 1, 1);
    const uint32_t stars = Progress_GetStars();
    const uint32_t levels = Progress_GetLevelsUnlocked();
    StartRace();
    const std::vector<uint32_t> laps = DriveToTheEnd();
    ASSERT_NE(state_, nullptr);
    ASSERT_EQ(state_->endState, uint32_t(kTruckEndResults)) << "the race ends as the kart finishes";
    EXPECT_EQ(laps, (std::vector<uint32_t>{0, 1, 2, 3}));
    GameObject* kart = Kart(0);
    EXPECT_TRUE(Vehicle_IsFinished(kart));
    EXPECT_EQ(RaceSetup_GetRacePoints(0), uint32_t(10 + Vehicle_GetScore(kart)));
    EXPECT_EQ(RaceSetup_GetCupPoints(0), 10u);
    EXPECT_EQ(RaceSetup_GetSlotAtPlace(0), 0u);
    EXPECT_GT(Vehicle_GetBestLapTime(kart), 20.0f);
    EXPECT_FLOAT_EQ(RaceSetup_GetRaceTime(0), Vehicle_GetBestLapTime(kart));
    const float prize = GameData_GetSingleRaceMoneyAward(0);
    // The prize comes on top of the money the kart picked up on the way.
    if (prize > 0.0f)
    {
        EXPECT_GE(Vehicle_GetMoney(kart), uint32_t(prize));
    }
    const int32_t award = RaceSetup_GetStarAward();
    EXPECT_EQ(award, int32_t(Vehicle_GetMoney(kart)) + Vehicle_GetScore(kart));
    EXPECT_EQ(state_->score.bestLapSlot, 0);
    // Without a results page the results are taken as seen once drawn.
    RaceFrame();
    EXPECT_EQ(state_->endState, uint32_t(kTruckEndAcknowledged));

    ASSERT_TRUE(RunToTheFrontEnd());
    EXPECT_EQ(Game_GetState(), uint32_t(GAME_STATE_FRONT_END));
    EXPECT_EQ(Progress_GetStars(), uint32_t(std::max<int64_t>(0, int64_t(stars) + award)));
    if (GameData_GetLevelUnlocking())
    {
        EXPECT_EQ(Progress_GetLevelsUnlocked(), levels + 1);
    }
    EXPECT_EQ(TruckMain_GetLevelIndex(), -1);
    EXPECT_EQ(Players_GetCount(), 0u);
}

TEST_F(RaceWholeTest, ACupMovesOnToItsNextLevelAndEndsWithTheQuitRequest)
{
    SetUpRace({kCircuit01, kCircuit02}, 1, 1, GAME_MODE_CUP);
    StartRace();
    DriveToTheEnd();
    ASSERT_NE(state_, nullptr);
    ASSERT_EQ(state_->endState, uint32_t(kTruckEndResults));
    const uint32_t cupPoints = RaceSetup_GetCupPoints(0);
    EXPECT_EQ(cupPoints, 10u);
    for (int frame = 0; frame < 500 && state_->levelIndex == 0; ++frame)
        RaceFrame();
    ASSERT_EQ(TruckMain_GetLevelIndex(), 1);
    EXPECT_EQ(state_->endState, uint32_t(kTruckEndNone));
    EXPECT_EQ(state_->phase, uint32_t(kTruckPhaseIntro));
    EXPECT_EQ(Vehicle_GetLap(Kart(0)), 0u);
    EXPECT_FALSE(Vehicle_IsFinished(Kart(0)));
    // The second level's grid, not the first's finish line.
    const Waypoint* nearest = Waypoint_FindNearest(Vehicle_GetPosition(Kart(0)));
    ASSERT_NE(nearest, nullptr);
    EXPECT_LT(Vec3_Distance(Waypoint_GetPosition(nearest), Vehicle_GetPosition(Kart(0))), 40.0f);
    PassIntro();
    DriveToTheEnd();
    ASSERT_NE(state_, nullptr);
    EXPECT_EQ(RaceSetup_GetCupPoints(0), cupPoints + 10);
    ASSERT_TRUE(RunToTheFrontEnd());
    EXPECT_EQ(Game_GetState(), uint32_t(GAME_STATE_FRONT_END));
}

TEST_F(RaceWholeTest, ARestartPutsEveryKartBackOnItsGrid)
{
    SetUpRace({kCircuit01}, 4, 1);
    StartRace();
    RaceFrames(5);
    std::vector<Vector3d> grid;
    for (uint32_t slot = 0; slot < 4; ++slot)
        grid.push_back(*Vehicle_GetPosition(Kart(slot)));
    for (int frame = 0; frame < 400; ++frame)
    {
        DriveHuman();
        RaceFrame();
    }
    ASSERT_EQ(state_->phase, uint32_t(kTruckPhaseRunning));
    for (uint32_t slot = 0; slot < 4; ++slot)
        ASSERT_GT(Vec3_Distance(Vehicle_GetPosition(Kart(slot)), &grid[slot]), 20.0f) << slot;
    TruckMain_ReplayLevel();
    EXPECT_EQ(state_->phase, uint32_t(kTruckPhaseCountdown));
    EXPECT_EQ(state_->countdownClock, 0.0f);
    RaceFrames(5);
    for (uint32_t slot = 0; slot < 4; ++slot)
    {
        EXPECT_LT(Vec3_Distance(Vehicle_GetPosition(Kart(slot)), &grid[slot]), 1.0f) << slot;
        EXPECT_EQ(Vehicle_GetLap(Kart(slot)), 0u) << slot;
    }
}

// The promotional demo as the program starts it: its switch before the shell.
class PromoRaceTest : public RaceWholeTest
{
protected:
    void SetUp() override
    {
        commandLine_ = "-PromoDemo";
        RaceWholeTest::SetUp();
    }
};

TEST_F(PromoRaceTest, ThePromotionalRaceEndsAsPlayerOneStartsLapTwoAndStartsAgain)
{
    ASSERT_TRUE(Game_IsPromoDemo());
    ASSERT_EQ(Game_GetState(), uint32_t(GAME_STATE_GAME_TYPE));
    StartRace();
    ASSERT_EQ(Players_GetCount(), 2u);
    EXPECT_EQ(TruckMain_GetHumanCount(), 2u);
    EXPECT_EQ(state_->phase, uint32_t(kTruckPhaseIntro)) << "the demo's intro waits for Select";
    PassIntro();
    const Vector3d grid = *Vehicle_GetPosition(Kart(0));
    bool restarted = false;
    for (int frame = 0; frame < kRaceFrameLimit && !restarted; ++frame)
    {
        DriveHuman(0);
        const uint32_t phase = state_->phase;
        RaceFrame(kRaceFrame, frame % 10 == 0 || state_->endState != kTruckEndNone);
        ASSERT_NE(state_, nullptr);
        restarted = phase == kTruckPhaseRunning && state_->phase == kTruckPhaseCountdown;
        if (state_->endState == kTruckEndNone)
        {
            ASSERT_EQ(Vehicle_GetLap(Kart(0)), 0u) << "past its first lap at frame " << frame;
        }
    }
    ASSERT_TRUE(restarted);
    EXPECT_EQ(state_->endState, uint32_t(kTruckEndNone));
    EXPECT_EQ(Vehicle_GetLap(Kart(0)), 0u);
    RaceFrames(3);
    EXPECT_LT(Vec3_Distance(Vehicle_GetPosition(Kart(0)), &grid), 1.0f);
}

TEST_F(PromoRaceTest, TheResultsShowWinInTheWinnersHalfAndLoseInTheOther)
{
    StartRace();
    PassIntro();
    state_->endState = kTruckEndResults;
    // Player 2 leads: its half, the bottom one, wins.
    Players_UpdatePlaces();
    const bool secondLeads = Player_GetPlace(Players_Get(1)) == 0;
    // Over a black screen, so only the texts are lit.
    Camera_MainUpdate(1);
    Camera_Clear(FrontEnd_GetData()->mainViewport, 1, 1);
    TruckMain_DrawResults(state_);
    Camera_MainUpdate(0);
    const std::vector<RwRGBA> frame = Frame();
    // The two texts differ in width: "YOU LOSE!" is the wider.
    auto textWidth = [&](int top, int bottom) {
        int left = 640, right = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = 0; x < 640; ++x)
            {
                const RwRGBA& p = frame[size_t(y) * 640 + size_t(x)];
                if (p.red > 200 && p.blue < 120)
                    left = std::min(left, x), right = std::max(right, x);
            }
        return right > left ? right - left : 0;
    };
    const int top = textWidth(90, 150), bottom = textWidth(316, 376);
    ASSERT_GT(top, 40);
    ASSERT_GT(bottom, 40);
    if (secondLeads)
    {
        EXPECT_LT(bottom, top);
    }
    else
    {
        EXPECT_LT(top, bottom);
    }
    SaveFrame("promo-results");
}

TEST_F(PromoRaceTest, EscapeEndsTheProgramAtOnce)
{
    StartRace();
    PassIntro();
    EXPECT_EXIT(
        {
            PressKey(kKeyEscape);
            RaceFrame();
            std::exit(3);
        },
        ::testing::ExitedWithCode(0), "");
}
} // namespace
} // namespace test
