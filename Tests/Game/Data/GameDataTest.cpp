/*
 * Checks the game rules that come from the main configuration file. Text handed to the fixture's
 * LoadGameData is parsed into game-wide state, which the tests read back through the GameData,
 * Game and Progress functions, so a load has to come before the reads that depend on it. Some
 * results also depend on the vehicle count in data, the game mode or a command-line switch, which
 * a test sets itself. Numbered keys count from one and the getters from zero: Vehicle1 is vehicle
 * 0 and Place3 is place 2.
 */
#include "../GameFixture.h"

#include "Engine/Core/App.h"
#include "Engine/Data/VariableList.h"

#include <cmath>

namespace
{
using GameDataTest = test::GameSettingsTest;

TEST_F(GameDataTest, PricesDefaultToRoundedFourthPowersUntilAKeyGivesOne)
{
    // Vehicle12 lands on index 11, while vehicle 0 would cost nothing by the fourth power of its
    // index and so shows that a key wins over the default.
    LoadGameData("Unlocking {\n Vehicle1 = 7\n Vehicle12 = 123\n}");
    const struct
    {
        uint32_t vehicle;
        // The defaults round downwards, in coarser steps as they grow: 2 to the fourth is 16 and
        // gives 15, 3 gives 50 from 81, and 23 gives 275000 from 279841. Index 24 expects zero
        // instead of a power, so the defaults end at 23.
        int32_t price;
    } cases[] = {{0, 7},   {1, 1},    {2, 15},    {3, 50},     {4, 250},    {5, 500},
                 {9, 5000}, {10, 10000}, {11, 123}, {13, 25000}, {23, 275000}, {24, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(GameData_GetVehiclePrice(c.vehicle), c.price) << c.vehicle;
}

TEST_F(GameDataTest, WithoutAFileEveryRuleStaysZero)
{
    GameData_SetMaxVehicles(8);
    GameData_Load();
    EXPECT_EQ(GameData_GetEngineCount(), 0u);
    EXPECT_EQ(GameData_GetMaxHumans(), 0u);
    EXPECT_EQ(GameData_GetMaxPlayerLives(), 0);
    EXPECT_EQ(GameData_GetUsePodium(), 0);
    // With a file loaded, vehicle 3 would default to 50, so the price defaults are filled in by
    // reading a file and not by GameData_Load alone.
    EXPECT_EQ(GameData_GetVehiclePrice(3), 0);
    EXPECT_EQ(GameData_GetPickupClippingDistanceSq(), 0.0f);
    EXPECT_EQ(GameData_GetMaxVehicles(), 8u); // the start-up's choice stays
}

TEST_F(GameDataTest, MissingKeysTakeTheirDefaults)
{
    test::WriteFile("DATA/language/Test.txt", "LS_STUNTNAME_2=Long Jump\n");
    LocalText_LoadFile("language\\Test.txt");
    GameData_SetMaxVehicles(8);
    // UseDamage is the only key given, so its zero in the table below is a value read from the
    // file, while the other rows are defaults.
    LoadGameData("Misc {\n UseDamage = FALSE\n}");
    EXPECT_EQ(GameData_GetEngineCount(), 1u);
    EXPECT_EQ(GameData_GetMaxHumans(), 4u);
    EXPECT_EQ(GameData_GetMaxPlayerLives(), 1);
    EXPECT_EQ(GameData_GetMaxVehicles(), 8u);
    EXPECT_EQ(Game_GetRacerCount(), 0u); // no vehicles listed
    const struct
    {
        int32_t (*get)();
        int32_t value;
    } switches[] = {{GameData_GetUsePodium, 1},       {GameData_GetUseDamage, 0},
                    {GameData_GetUseExplosion, 1},    {GameData_GetUseNitro, 1},
                    {GameData_GetUseReverse, 0},      {GameData_GetLevelUnlocking, 0},
                    {GameData_GetUseTimeUnlock, 0},   {GameData_GetUseRandomLoadScreens, 1},
                    {GameData_GetMultiplayerGather, 1}};
    for (const auto& s : switches)
        EXPECT_EQ(s.get(), s.value);
    EXPECT_FLOAT_EQ(GameData_GetVehicleResetTime(), 3.0f);
    EXPECT_FLOAT_EQ(GameData_GetVehicleResetRadius(), 5.0f);
    EXPECT_FLOAT_EQ(GameData_GetVehicleAvoidance(), 0.5f);
    EXPECT_FLOAT_EQ(GameData_GetPickupClippingDistanceSq(), 1e8f); // not squared
    EXPECT_EQ(GameData_GetSingleRaceAwardCount(), 0u);
    // A place without an award gives -1, which keeps it distinct from an award of zero.
    EXPECT_FLOAT_EQ(GameData_GetSingleRaceMoneyAward(0), -1.0f);
    EXPECT_STREQ(GameData_GetStuntName(1), "Long Jump");
    EXPECT_STREQ(GameData_GetStuntName(0), "");
    EXPECT_STREQ(GameData_GetStuntName(8), "");
    EXPECT_FLOAT_EQ(Game_GetTrackTime(), 3600.0f);
}

TEST_F(GameDataTest, ValuesAreReadClampedAndTheClippingDistanceSquared)
{
    // The count is held between 1 and 4. The -3 has to be clamped as a signed number: taken as
    // unsigned it would be huge and end up as 4.
    for (const auto& c : std::vector<std::pair<const char*, uint32_t>>{{"9", 4}, {"0", 1}, {"-3", 1}, {"3", 3}})
    {
        LoadGameData(std::string("Unlocking {\n EngineCount = ") + c.first + "\n}");
        EXPECT_EQ(GameData_GetEngineCount(), c.second) << c.first;
    }
    LoadGameData("Misc {\n pickupClippingDistance = 100\n}\n"
                 "CupRaceMoneyAwards {\n Place3 = 60\n}\n"
                 "MaxVehicles {\n MaxVehicles = 6\n}\n"
                 "MaxWadVehicles {\n MaxWadVehicles = 2\n}\n"
                 "Unlocking {\n NightMode = -1\n ReverseMode = 0\n EngineCount = 3\n}");
    EXPECT_FLOAT_EQ(GameData_GetPickupClippingDistanceSq(), 10000.0f);
    // The count is the number of awards given, not the highest place: Place3 alone makes it 1, and
    // place 1 still answers -1.
    EXPECT_EQ(GameData_GetCupRaceAwardCount(), 1u);
    EXPECT_EQ(GameData_GetSingleRaceAwardCount(), 0u);
    EXPECT_FLOAT_EQ(GameData_GetCupRaceMoneyAward(2), 60.0f);
    EXPECT_FLOAT_EQ(GameData_GetCupRaceMoneyAward(1), -1.0f);
    EXPECT_FLOAT_EQ(GameData_GetCupRaceMoneyAward(24), -1.0f);
    EXPECT_EQ(GameData_GetMaxVehicles(), 6u); // without "WadProcess" the archive count is not read
    // A value of -1 leaves a mode locked, while 0 opens it from the start.
    EXPECT_EQ(Progress_IsNightModeUnlocked(), 0u);
    EXPECT_EQ(Progress_IsReverseModeUnlocked(), 1u);

    // The choices clamp (in a mode that takes the racer count as it is).
    GameMode_Set(GAME_MODE_SINGLE_RACE);
    // The request of 12 is kept and limited when it is read, so changing the vehicle count alone
    // changes the answer: 5 vehicles give 5, and 8 vehicles give 6, the file's MaxVehicles.
    Game_SetRacerCount(12);
    data->vehicleCount = 5;
    EXPECT_EQ(Game_GetRacerCount(), 5u);
    data->vehicleCount = 8;
    EXPECT_EQ(Game_GetRacerCount(), 6u);
    Game_SetDifficulty(7);
    EXPECT_EQ(Game_GetDifficulty(), 3u);
    Game_SetViewportCount(0);
    EXPECT_EQ(Game_GetViewportCount(), 1u);
    Game_SetViewportCount(9);
    EXPECT_EQ(Game_GetViewportCount(), 4u);
    Game_SetEngineClass(3); // one past the last of three classes
    EXPECT_EQ(Game_GetEngineClass(), 2u);
    EXPECT_EQ(RaceSetup_GetEngineClass(), 2u);
    Game_SetGatherOptional(3, 9);
    EXPECT_EQ(Game_GetGatherOptional(3), 0u);
    EXPECT_EQ(Game_GetMaxPlayers(), 8u);
}

TEST_F(GameDataTest, TheArchiveBuildCountsEveryVehicleAndItsOwnMaximum)
{
    // The switch has to be read before the load, because the load decides by it which of the two
    // maximums to take.
    App_SetCommandLine("-WadProcess");
    Game_ReadSwitches();
    LoadGameData("MaxVehicles {\n MaxVehicles = 6\n}\nMaxWadVehicles {\n MaxWadVehicles = 2\n}");
    EXPECT_EQ(GameData_GetMaxVehicles(), 2u);
    data->vehicleCount = 7;
    // Seven racers against a maximum of 2: here the racer count follows the vehicles and ignores
    // the limit.
    EXPECT_EQ(Game_GetRacerCount(), 7u);
    App_SetCommandLine("");
}

TEST_F(GameDataTest, MultiplayerGatherDecidesTheGatherRacers)
{
    // The file sets no maximum, so this one stays and leaves room for the five racers.
    GameData_SetMaxVehicles(8);
    for (const bool gather : {true, false})
    {
        LoadGameData(std::string("Misc {\n MultiplayerGather = ") + (gather ? "TRUE" : "FALSE") + "\n}");
        Game_SetRacerCount(5);
        // Both resets start from the racer count, so they come after it is set. The switch affects
        // only the gather count, which falls to 1 without it.
        Game_ResetGatherRacerCount();
        Game_ResetDeathRaceRacerCount();
        EXPECT_EQ(Game_GetGatherRacerCount(), gather ? 5u : 1u);
        EXPECT_EQ(Game_GetDeathRaceRacerCount(), 5u);
    }
}

TEST_F(GameDataTest, DemoAndCodeBuildsFixTheStars)
{
    LoadGameData("Unlocking {\n InitialStarCount = 500\n}", "Configs\\GameData_Demo.cfg");
    EXPECT_EQ(GameData_IsDemo(), 1u);
    EXPECT_EQ(GameData_IsCodeBuild(), 0u);
    // Neither the 500 stars in the file nor the 300 set here count in a demo, where vehicles 0 and
    // 1 are open and the rest stay locked.
    Progress_SetStars(300);
    EXPECT_EQ(Progress_GetStars(), 0u);
    data->vehicleCount = 8;
    EXPECT_EQ(Progress_CountUnlockedVehicles(), 2u);
    EXPECT_EQ(Progress_IsVehicleLocked(1), 0u);
    EXPECT_EQ(Progress_IsVehicleLocked(2), 1u);

    std::filesystem::remove_all("DATA/[Cache]");
    LoadGameData("", "Configs\\GameData_Code.cfg");
    EXPECT_EQ(GameData_IsDemo(), 0u);
    EXPECT_EQ(GameData_IsCodeBuild(), 1u);
    // The number of unlocked vehicles is zero here although vehicle 7 is not locked, so neither
    // answer can be worked out from the other.
    EXPECT_EQ(Progress_CountUnlockedVehicles(), 0u);
    EXPECT_EQ(Progress_IsVehicleLocked(7), 0u);
}

TEST_F(GameDataTest, TheVariablesAreTypedValuesOfTheMainFile)
{
    LoadGameData("Variables {\n GridSpacing = (FP)4.5\n PhotoFinish = (BOOL)TRUE\n Name = (STRING)Kiln\n}");
    GameData_LoadVariables();
    VariableList* variables = GameData_GetVariables();
    ASSERT_NE(variables, nullptr);
    // Stops the test when an entry is absent, since the results of VariableList_Find are
    // dereferenced below. The prefix in brackets sets the type and is not part of the value.
    ASSERT_EQ(variables->count, 3);
    EXPECT_EQ(VariableList_Find(variables, "GridSpacing")->type, VARIABLE_FLOAT);
    EXPECT_FLOAT_EQ(Variable_GetFloat(VariableList_Find(variables, "GridSpacing")), 4.5f);
    EXPECT_EQ(VariableList_Find(variables, "PhotoFinish")->type, VARIABLE_BOOL);
    EXPECT_STREQ(Variable_GetString(VariableList_Find(variables, "Name")), "Kiln");
    GameData_LoadVariables(); // read again, not added to
    EXPECT_EQ(GameData_GetVariables()->count, 3);
}
} // namespace
