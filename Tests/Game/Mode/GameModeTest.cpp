// The mode table and what the game's counts and switches answer by mode.
#include "../GameFixture.h"

namespace
{
// Checks the mode table's lifetime and how the lap, racer and multiplayer answers change with the
// current mode. The fixture registers the table after the base set-up and frees it before the base
// tear-down, so each test starts in the time trial, mode 0. The tests then switch the shared
// current mode with GameMode_Set and read the answers back.
class GameModeTest : public test::GameSettingsTest
{
protected:
    void SetUp() override
    {
        GameSettingsTest::SetUp();
        GameMode_Register();
    }
    void TearDown() override
    {
        GameMode_Free();
        GameSettingsTest::TearDown();
    }
};

TEST_F(GameModeTest, TheTableNamesElevenModesAndLivesUntilFreed)
{
    const char* const names[] = {"GameMode_TimeTrial", "GameMode_Qualify",       "GameMode_SingleRace",
                                 "GameMode_Cup",       "GameMode_Gather",        "GameMode_Stunts",
                                 "GameMode_BattleMode", "GameMode_DeathRace",     "GameMode_TaxiTimeLimit",
                                 "GameMode_TaxiMoneyTarget", "GameMode_TaxiPerfect"};
    for (uint32_t mode = 0; mode < kGameModeCount; ++mode)
        EXPECT_STREQ(GameMode_GetName(mode), names[mode]) << mode;
    // The count is one past the last valid index; the name there is an empty string, not null.
    EXPECT_STREQ(GameMode_GetName(kGameModeCount), "");
    EXPECT_EQ(GameMode_Get(), GAME_MODE_TIME_TRIAL);
    GameMode_Set(GAME_MODE_CUP);
    GameMode_Set(kGameModeCount);
    EXPECT_EQ(GameMode_Get(), GAME_MODE_CUP) << "a mode past the table is ignored";
    GameMode_Register();
    EXPECT_EQ(GameMode_Get(), GAME_MODE_TIME_TRIAL) << "a new table starts at mode 0";
    // TearDown frees once more after this, so GameMode_Free has to accept a table already freed.
    GameMode_Free();
    EXPECT_STREQ(GameMode_GetName(GAME_MODE_CUP), "");
}

// Laps, racers and several humans by mode, from one set of choices.
TEST_F(GameModeTest, CountsAndMultiplayerFollowTheMode)
{
    LoadGameData("MultiPlayer {\n Race = TRUE\n Cup = FALSE\n TimeTrial = TRUE\n Gather = FALSE\n Stunts = TRUE\n}");
    // Both vehicle numbers stay above the largest racer choice, 9, so no count is capped inside
    // the loop.
    GameData_SetMaxVehicles(16);
    data->vehicleCount = 16;
    // The three racer choices differ, so a mode reading the wrong one shows up: gather expects 2,
    // the death race 9, the others 6 except the time trial's fixed 1.
    Game_SetRacerCount(6);
    Game_SetGatherRacerCount(2);
    Game_SetDeathRaceRacerCount(9);
    // The cup expects 3 laps despite this 5.
    Game_SetLapCount(5);
    struct
    {
        uint32_t mode;
        uint32_t laps;
        uint32_t racers;
        uint32_t multiplayer;
    } cases[] = {
        {GAME_MODE_TIME_TRIAL, kNoLapLimit, 1, 1},   {GAME_MODE_QUALIFY, 5, 6, 1},
        {GAME_MODE_SINGLE_RACE, 5, 6, 1},           {GAME_MODE_CUP, 3, 6, 0},
        {GAME_MODE_GATHER, kNoLapLimit, 2, 0},      {GAME_MODE_STUNTS, kNoLapLimit, 6, 1},
        {GAME_MODE_BATTLE, 5, 6, 1},                {GAME_MODE_DEATH_RACE, 5, 9, 1},
        {GAME_MODE_TAXI_TIME_LIMIT, 5, 6, 0},       {GAME_MODE_TAXI_MONEY_TARGET, 5, 6, 0},
        {GAME_MODE_TAXI_PERFECT, 5, 6, 0},
    };
    for (const auto& c : cases)
    {
        GameMode_Set(c.mode);
        EXPECT_EQ(Game_GetLapCount(), c.laps) << GameMode_GetName(c.mode);
        EXPECT_EQ(Game_GetRacerCount(), c.racers) << GameMode_GetName(c.mode);
        EXPECT_EQ(GameData_IsMultiPlayerAllowed(), c.multiplayer) << GameMode_GetName(c.mode);
    }
    GameMode_Set(GAME_MODE_DEATH_RACE);
    // Now below the death race's choice: of 9 racers and 8 vehicles, 8 remain.
    data->vehicleCount = 8;
    EXPECT_EQ(Game_GetRacerCount(), 8u) << "at most the vehicles there are";
}
} // namespace
