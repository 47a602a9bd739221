// The end of a race by game mode, the finishing order completed for the
// racers still on the track, and the scoring into the race setup, on karts
// made on Circuit01's grid.
#include "../RaceLevelFixture.h"

#include "Engine/Core/App.h"
#include "Game/Data/Progress.h"
#include "Game/Racers/PlayersInternal.h"
#include "Game/Random/GameRandom.h"
#include "Game/Setup/Switches.h"

#include <cmath>
#include <fstream>
#include <functional>
#include <sstream>

namespace test
{
namespace
{
class RaceRulesTest : public RaceLevelTest
{
protected:
    void SetUp() override
    {
        RaceLevelTest::SetUp();
        GameMode_Register();
        GameMode_Set(GAME_MODE_SINGLE_RACE);
        GameRandom_Seed(28);
    }

    void TearDown() override
    {
        GameMode_Free();
        RaceLevelTest::TearDown();
    }

    // Racers made on the circuit's grid, the first humans human.
    void Race(uint32_t racers, uint32_t humans)
    {
        ASSERT_EQ(CreateRacers(racers, humans), racers);
        LoadLevel(kCircuit01);
        Standings_Reset();
    }

    static GameObject* Kart(uint32_t slot) { return Player_GetVehicle(Players_Get(slot)); }
    static Vehicle* Record(uint32_t slot) { return VehicleOf(Kart(slot)); }

    // The slot crosses the line and takes the next place of the standings.
    static void Finish(uint32_t slot, float raceTime)
    {
        Record(slot)->driveState = kVehicleFinished;
        Record(slot)->raceTime = raceTime;
        Standings_AddFinisher(static_cast<int32_t>(slot));
    }

    static void SetPromoDemo(bool on)
    {
        App_SetCommandLine(on ? "-PromoDemo" : "-quiet");
        Game_ResetSwitches();
        Game_ReadSwitches();
    }

    // The game data with lines added to its "Misc" block.
    static void WriteGameData(const std::string& misc)
    {
        std::ifstream in(std::string(KILN_DATA_SOURCE_DIR) + "/DATA/Configs/GameData.cfg");
        std::stringstream text;
        text << in.rdbuf();
        std::string source = text.str();
        source.insert(source.find("Misc {") + 6, "\n" + misc + "\n");
        WriteConfigFile("Configs\\GameData.cfg", source);
        GameData_Load();
    }
};

// The end test of each mode on a race of a human (slot 0) and two computers.
TEST_F(RaceRulesTest, EachModeEndsItsRaceByItsOwnRule)
{
    struct Case
    {
        const char* what;
        uint32_t mode;
        std::function<void()> set;
        uint32_t over;
    };
    const Case cases[] = {
        {"race under way", GAME_MODE_SINGLE_RACE, [] {}, 0},
        {"a computer finished", GAME_MODE_SINGLE_RACE, [] { Finish(1, 60.0f); }, 0},
        {"the human finished", GAME_MODE_SINGLE_RACE, [] { Finish(0, 60.0f); }, 1},
        {"cup, the human finished", GAME_MODE_CUP, [] { Finish(0, 60.0f); }, 1},
        {"cup under way", GAME_MODE_CUP, [] { Finish(2, 60.0f); }, 0},
        {"qualify, the human finished", GAME_MODE_QUALIFY, [] { Finish(0, 60.0f); }, 1},
        {"time trial, all finished", GAME_MODE_TIME_TRIAL,
         [] {
             for (uint32_t s = 0; s < 3; ++s)
                 Finish(s, 60.0f);
         },
         0},
        {"taxi, all finished", GAME_MODE_TAXI_PERFECT, [] { Finish(0, 60.0f); }, 0},
        {"battle, all alive", GAME_MODE_BATTLE, [] {}, 0},
        {"battle, one computer left with the human", GAME_MODE_BATTLE,
         [] { Player_SetLives(Players_Get(1), 0); }, 0},
        {"battle, the last computer out", GAME_MODE_BATTLE,
         [] {
             Player_SetLives(Players_Get(1), 0);
             Player_SetLives(Players_Get(2), 0);
         },
         1},
        {"battle, the human out", GAME_MODE_BATTLE, [] { Player_SetLives(Players_Get(0), 0); }, 1},
        {"death race under way", GAME_MODE_DEATH_RACE, [] {}, 0},
        {"death race, a computer finished", GAME_MODE_DEATH_RACE, [] { Finish(2, 60.0f); }, 1},
        {"death race, the human out", GAME_MODE_DEATH_RACE, [] { Player_SetLives(Players_Get(0), 0); }, 1},
        {"death race, no computer left", GAME_MODE_DEATH_RACE,
         [] {
             Player_SetLives(Players_Get(1), 0);
             Player_SetLives(Players_Get(2), 0);
         },
         1},
        {"stunts, time left", GAME_MODE_STUNTS, [] { Record(1)->currentLapTime = 89.0f; }, 0},
        {"stunts, a racer's time up", GAME_MODE_STUNTS, [] { Record(2)->currentLapTime = 90.0f; }, 1},
        {"gather, time left", GAME_MODE_GATHER, [] { Record(0)->currentLapTime = 89.0f; }, 0},
        {"gather, a bonus keeps it going", GAME_MODE_GATHER,
         [] {
             Record(0)->currentLapTime = 95.0f;
             Vehicle_SetBonusTime(Kart(0), 10.0f);
         },
         0},
        {"gather, time up", GAME_MODE_GATHER, [] { Record(1)->currentLapTime = 91.0f; }, 1},
        {"gather, all gathered in time", GAME_MODE_GATHER,
         [] {
             Vehicle_SetPickupCount(Kart(0), 0, 3);
             Vehicle_SetPickupCount(Kart(2), 0, 2);
             Vehicle_SetPickupCount(Kart(1), 1, 1);
         },
         1},
        {"gather, the optional item missing", GAME_MODE_GATHER, [] { Vehicle_SetPickupCount(Kart(0), 0, 5); }, 0},
    };
    for (const Case& c : cases)
    {
        Players_Shutdown();
        Players_Init();
        GameMode_Set(GAME_MODE_SINGLE_RACE);
        Race(3, 1);
        // The mode after the racers: the time trial and the gather would make fewer.
        GameMode_Set(c.mode);
        Game_SetTrackTime(90.0f);
        Game_SetGatherRequired(5);
        Game_SetGatherOptional(0, 1);
        c.set();
        EXPECT_EQ(GameMode_IsRaceOver(), c.over) << c.what;
    }
}

// No human in the race: a racing mode or a battle is over at once.
TEST_F(RaceRulesTest, WithoutAHumanARaceOrABattleIsOverAtOnce)
{
    Race(2, 0);
    for (const uint32_t mode : {GAME_MODE_SINGLE_RACE, GAME_MODE_CUP, GAME_MODE_QUALIFY, GAME_MODE_BATTLE})
    {
        GameMode_Set(mode);
        EXPECT_EQ(GameMode_IsRaceOver(), 1u) << mode;
    }
}

// The timed modes' verdict: the score when it reached the target, else 0.
TEST_F(RaceRulesTest, TheTimedModesBankTheScoreOnlyAtTheTarget)
{
    Game_SetGatherRacerCount(1);
    struct Case
    {
        uint32_t mode;
        uint32_t pickups;
        float score;
        uint32_t banked;
    };
    const Case cases[] = {
        {GAME_MODE_STUNTS, 0, 999.0f, 0},
        {GAME_MODE_STUNTS, 0, 1000.0f, 1000},
        {GAME_MODE_GATHER, 4, 300.0f, 0},
        {GAME_MODE_GATHER, 5, 300.0f, 300},
    };
    for (const Case& c : cases)
    {
        Players_Shutdown();
        Players_Init();
        GameMode_Set(GAME_MODE_SINGLE_RACE);
        Race(1, 1);
        GameMode_Set(c.mode);
        Game_SetTrackTime(90.0f); // after the level's own
        Game_SetStuntTarget(1000);
        Game_SetGatherRequired(5);
        Vehicle_SetPickupCount(Kart(0), 0, c.pickups);
        Vehicle_SetScore(Kart(0), c.score);
        Record(0)->currentLapTime = 90.0f;
        RaceScore score{};
        ASSERT_EQ(TruckMain_ScoreRace(0, &score), 1u) << c.mode;
        EXPECT_EQ(Vehicle_GetRoundedScore(Kart(0)), c.banked) << c.mode << " " << c.score;
        EXPECT_EQ(score.starAward, static_cast<int32_t>(c.banked)) << c.mode << " " << c.score;
    }
}

TEST_F(RaceRulesTest, ThePromotionalRaceEndsAtItsFirstLapOrNinetySeconds)
{
    SetPromoDemo(true);
    Race(2, 2);
    EXPECT_EQ(GameMode_IsRaceOver(), 0u);
    Record(1)->raceTime = 90.5f;
    EXPECT_EQ(GameMode_IsRaceOver(), 1u) << "past 90 s";
    Record(1)->raceTime = 30.0f;
    Record(1)->lap = 1;
    EXPECT_EQ(GameMode_IsRaceOver(), 1u) << "player 1 on its first lap";
    Record(1)->lap = 0;
    EXPECT_EQ(GameMode_IsRaceOver(), 0u);
    Record(0)->driveState = kVehicleFinished;
    EXPECT_EXIT(GameMode_IsRaceOver(), ::testing::ExitedWithCode(0), "") << "a human finishing ends the program";
    SetPromoDemo(false);
}

// Ten racers, the human first with a score: the points of its place plus its
// score, the first place's money; the places past the money table earn none.
TEST_F(RaceRulesTest, ASingleRaceScoresPlacesMoneyAndTheBestLap)
{
    Race(10, 1);
    Vehicle_SetScore(Kart(0), 7.0f);
    Record(0)->bestLapTime = 31.0f;
    Record(1)->bestLapTime = 29.5f;
    Record(1)->hitCount = 1; // a wreck costs more than its points
    Vehicle_SetMoney(Kart(2), 500);
    Finish(0, 95.0f);
    Finish(1, 96.0f);
    RaceScore score{};
    ASSERT_EQ(TruckMain_ScoreRace(0, &score), 1u);
    EXPECT_EQ(RaceSetup_GetRacePoints(0), 17u);
    EXPECT_EQ(RaceSetup_GetCupPoints(0), 10u);
    EXPECT_EQ(Vehicle_GetPlacePoints(Kart(0)), 10u);
    EXPECT_EQ(RaceSetup_GetRacePoints(1), 0u) << "8 points less the wreck's 25, not below 0";
    EXPECT_EQ(RaceSetup_GetSlotAtPlace(0), 0u);
    EXPECT_EQ(RaceSetup_GetSlotAtPlace(1), 1u);
    EXPECT_EQ(Vehicle_GetMoney(Kart(0)), 100u);
    EXPECT_EQ(Vehicle_GetMoney(Kart(1)), 80u);
    EXPECT_EQ(score.bestLapSlot, 1);
    EXPECT_FLOAT_EQ(score.bestLapTime, 29.5f);
    EXPECT_FLOAT_EQ(RaceSetup_GetRaceTime(1), 29.5f);
    EXPECT_EQ(score.starAward, 107) << "the human's money and score";
    EXPECT_EQ(RaceSetup_GetStarAward(), 107);
    EXPECT_EQ(RaceSetup_GetTotalStarAward(), 107);
    // Every place is filled, the racers still on the track retired into it.
    uint32_t unpaid = 0;
    uint32_t pointsTotal = 0;
    for (uint32_t p = 0; p < 10; ++p)
    {
        const int32_t slot = Standings_GetPlayerAtPlace(p);
        ASSERT_GE(slot, 0) << p;
        EXPECT_EQ(Vehicle_IsFinished(Kart(slot)), 1u) << slot;
        EXPECT_EQ(Vehicle_GetPlacePoints(Kart(slot)), GameMode_GetPlacePoints(static_cast<int32_t>(p))) << p;
        pointsTotal += Vehicle_GetPlacePoints(Kart(slot));
        if (p >= 8)
        {
            EXPECT_EQ(Vehicle_GetMoney(Kart(slot)), slot == 2 ? 500u : 0u) << "no money for place " << p;
            ++unpaid;
        }
    }
    EXPECT_EQ(unpaid, 2u);
    EXPECT_EQ(pointsTotal, 39u);
    EXPECT_EQ(score.richestSlot, 2);
}

// A cup's order is its points so far, a tie keeping the earlier slot ahead;
// its money comes only on the cup's last level.
TEST_F(RaceRulesTest, ACupOrdersByCupPointsAndPaysOnItsLastLevel)
{
    GameMode_Set(GAME_MODE_CUP);
    for (const bool last : {false, true})
    {
        Players_Shutdown();
        Players_Init();
        RaceSetup_Reset();
        RaceSetup_SetLevel(kCircuit01, 0);
        RaceSetup_SetLevel(last ? "NONE" : "Configs\\Levels\\Circuit02.cfg", 1);
        Race(3, 1);
        RaceSetup_SetCupPoints(10, 0);
        RaceSetup_SetCupPoints(12, 1);
        RaceSetup_SetCupPoints(4, 2);
        Finish(2, 90.0f);
        Finish(0, 91.0f);
        Finish(1, 92.0f);
        ASSERT_EQ(TruckMain_ScoreRace(0, nullptr), 1u);
        EXPECT_EQ(RaceSetup_GetCupPoints(0), 18u);
        EXPECT_EQ(RaceSetup_GetCupPoints(1), 18u);
        EXPECT_EQ(RaceSetup_GetCupPoints(2), 14u);
        EXPECT_EQ(RaceSetup_GetSlotAtPlace(0), 0u) << "the tie keeps slot 0 ahead";
        EXPECT_EQ(RaceSetup_GetSlotAtPlace(1), 1u);
        EXPECT_EQ(RaceSetup_GetSlotAtPlace(2), 2u);
        EXPECT_EQ(Vehicle_GetMoney(Kart(0)), last ? 100u : 0u);
        EXPECT_EQ(Vehicle_GetMoney(Kart(1)), last ? 80u : 0u);
        EXPECT_EQ(Vehicle_GetMoney(Kart(2)), last ? 60u : 0u);
        EXPECT_EQ(RaceSetup_GetStarAward(), last ? 100 : 0);
    }
}

// With the current stars as money, a race that lost money awards less than
// nothing, and the stars it is banked into stop at 0.
TEST_F(RaceRulesTest, ALosingRaceOnTheCurrentStarsBanksANegativeAward)
{
    WriteGameData("UseCurrentStars = TRUE");
    ASSERT_EQ(GameData_GetUseCurrentStars(), 1);
    struct
    {
        uint32_t stars;
        uint32_t money;
        int32_t award;
        uint32_t banked;
    } cases[] = {{50, 80, 30, 80}, {50, 20, -30, 20}, {10, 0, -10, 0}};
    for (const auto& c : cases)
    {
        Players_Shutdown();
        Players_Init();
        RaceSetup_Reset();
        Progress_SetStars(c.stars);
        Race(2, 1);
        GameMode_Set(GAME_MODE_QUALIFY); // no award of places
        Vehicle_SetMoney(Kart(0), c.money);
        Finish(0, 90.0f);
        RaceScore score{};
        ASSERT_EQ(TruckMain_ScoreRace(0, &score), 1u);
        EXPECT_EQ(score.starAward, c.award) << c.money;
        EXPECT_EQ(RaceSetup_GetStarAward(), c.award) << c.money;
        Progress_UpdateAfterRace(0);
        EXPECT_EQ(Progress_GetStars(), c.banked) << c.money;
        GameMode_Set(GAME_MODE_SINGLE_RACE);
    }
}

// The racers still out are given times behind one another; on a path whose
// last order value is 0 the whole lap counts as still to go.
TEST_F(RaceRulesTest, UnfinishedRacersGetFiniteTimesInPlaceOrder)
{
    for (const bool onePoint : {false, true})
    {
        Players_Shutdown();
        Waypoint_FreeAll();
        Players_Init();
        if (onePoint)
        {
            const Vector3d origin{0.0f, 0.0f, 0.0f}, forward{0.0f, 0.0f, 1.0f}, up{0.0f, 1.0f, 0.0f};
            Waypoint_Add(&origin, &forward, &up, 0.0f, 0, "__Waypoint0");
            Waypoint_Prepare();
            ASSERT_EQ(CreateRacers(4, 1), 4u);
            for (uint32_t slot = 0; slot < 4; ++slot)
                Vehicle_CreateAi(Kart(slot)); // as the grid drop makes them
            Standings_Reset();
        }
        else
            Race(4, 1);
        Finish(0, 80.0f);
        Standings_Finalise();
        float previous = 0.0f;
        for (uint32_t p = 1; p < 4; ++p)
        {
            const int32_t slot = Standings_GetPlayerAtPlace(p);
            ASSERT_GT(slot, 0) << p;
            const float time = Record(slot)->raceTime;
            EXPECT_TRUE(std::isfinite(time)) << onePoint;
            EXPECT_GT(time, previous + 0.5f) << "behind the racer before, place " << p;
            EXPECT_LE(time - previous, 62.0f) << p;
            if (onePoint)
            {
                EXPECT_GE(time - previous, 30.5f) << "the whole lap to go, place " << p;
            }
            previous = time;
        }
    }
}

// A battle ended with racers still fighting: the kills of the lives still
// unaccounted for go round, the beaten lose all their lives.
TEST_F(RaceRulesTest, AnUnfinishedBattleHandsOutTheKillsLeft)
{
    GameMode_Set(GAME_MODE_BATTLE);
    for (uint32_t seed = 1; seed <= 8; ++seed)
    {
        GameRandom_Seed(seed);
        Players_Shutdown();
        Players_Init();
        Race(4, 0);
        Player_SetLives(Players_Get(3), 0); // out already, its lives lost
        Vehicle_SetTally(Kart(3), 0, 3, 1);
        Standings_AddDropout(3);
        Record(3)->driveState = kVehicleFinished;
        Standings_Finalise();
        uint32_t kills = 0;
        uint32_t beaten = 0;
        for (uint32_t slot = 0; slot < 4; ++slot)
        {
            kills += Vehicle_GetTally(Kart(slot), 1);
            EXPECT_EQ(Vehicle_GetTally(Kart(slot), 2), 3 * Vehicle_GetTally(Kart(slot), 1)) << slot;
            EXPECT_EQ(Vehicle_GetScore(Kart(slot)), 60 * static_cast<int32_t>(Vehicle_GetTally(Kart(slot), 1)));
            EXPECT_LE(Vehicle_GetTally(Kart(slot), 0), 3u) << slot;
            beaten += slot < 3 && Vehicle_GetTally(Kart(slot), 0) == 3 ? 1 : 0;
        }
        EXPECT_EQ(beaten, 2u) << "all but the survivor lose every life, seed " << seed;
        // Three lives each of four racers, less the three lost and the survivor's three.
        EXPECT_EQ(kills, 6u) << "seed " << seed;
        EXPECT_EQ(Standings_GetPlayerAtPlace(3), 3) << "the one out stays last";
        for (uint32_t p = 0; p < 4; ++p)
            EXPECT_GE(Standings_GetPlayerAtPlace(p), 0) << p;
    }
}
} // namespace
} // namespace test
