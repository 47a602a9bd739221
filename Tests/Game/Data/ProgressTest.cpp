/*
 * Checks how race results, prices, qualifying times and cheats open up the game, and how much of
 * it a save counts as done. A test writes its own rules through NewGame, which also resets
 * progress and records the baseline, then fakes a finishing order with FinishRace.
 * Progress_UpdateAfterRace judges that order together with the cup, class, level or vehicle chosen
 * in the shared front-end data, so those are set before it is called. The Progress getters then
 * show what has opened.
 */
#include "../GameFixture.h"

#include <algorithm>
#include <cstring>

namespace
{
// Rules of several engine classes, cups and levels, and a new game on them.
class ProgressTest : public test::GameSettingsTest
{
protected:
    // The order matters: rules and vehicle count go in first, progress is reset under them, and
    // the baseline is recorded last so that it describes the untouched new game. The prices belong
    // to vehicle indices 1 and 2 in the calls below.
    void NewGame(const std::string& misc, uint32_t engines = 3, uint32_t vehicles = 8)
    {
        LoadGameData("Unlocking {\n EngineCount = " + std::to_string(engines) +
                     "\n CupCount = 2\n LevelCount = 4\n Vehicle2 = 100\n Vehicle3 = 200\n}\nMisc {\n" + misc + "\n}");
        data->vehicleCount = vehicles;
        Progress_SetDefaults(0);
        Progress_RecordBaseline();
    }

    // A finished race: the human slot 0 at the place given, the others computer-driven.
    void FinishRace(uint32_t mode, uint32_t humanPlace)
    {
        GameMode_Set(mode);
        for (uint32_t slot = 1; slot < kPlayerSlots; ++slot)
            data->computerFlag[slot] = 1;
        // Slot 0 goes to humanPlace and the rest keep their order around it, so each slot gets
        // exactly one place. With humanPlace 2, places 0 to 4 hold slots 1, 2, 0, 3, 4.
        for (uint32_t place = 0; place < kRaceSlots; ++place)
            RaceSetup_SetSlotAtPlace(place, place < humanPlace ? place + 1 : place == humanPlace ? 0 : place);
    }
};

TEST_F(ProgressTest, ANewGameStartsWithOneOfEverything)
{
    NewGame("");
    Progress_SetCupsUnlocked(2, 2); // cleared by the next new game
    // Asking for 123456 stars yields kProgressMaxStars, so the starting amount is capped as well.
    Progress_SetDefaults(123456);
    EXPECT_EQ(Progress_GetStars(), kProgressMaxStars);
    EXPECT_EQ(Progress_GetCupsUnlocked(0), 1u);
    EXPECT_EQ(Progress_GetCupsUnlocked(2), 0u);
    EXPECT_EQ(Progress_GetLevelsUnlocked(), 1u);
    EXPECT_EQ(Progress_GetEngineClassesUnlocked(), 1u);
    EXPECT_EQ(Game_GetDifficulty(), 2u);
    // The setters clamp to the rules.
    Progress_SetCupsUnlocked(1, 9);
    EXPECT_EQ(Progress_GetCupsUnlocked(1), 2u);
    Progress_SetLevelsUnlocked(9);
    EXPECT_EQ(Progress_GetLevelsUnlocked(), 4u);
    // 9 comes back as 5 although NewGame configured three classes, so this setter's limit is not
    // EngineCount.
    Progress_SetEngineClassesUnlocked(9);
    EXPECT_EQ(Progress_GetEngineClassesUnlocked(), 5u);
    // 128 and 24 are one past the highest indices the cheat test reads as set; writing there is
    // ignored and reading gives 0.
    Progress_SetLevelBeaten(128, 1);
    EXPECT_EQ(Progress_IsLevelBeaten(128), 0);
    Progress_SetVehicleQualified(24, 1);
    EXPECT_EQ(Progress_IsVehicleQualified(24), 0u);
}

TEST_F(ProgressTest, VehiclesUnlockByPriceOrByQualifying)
{
    NewGame("", 1, 3);
    EXPECT_EQ(Progress_CountUnlockedVehicles(), 1u);
    EXPECT_EQ(Progress_IsVehicleLocked(1), 1u);
    // 150 lies between the two prices, 100 and 200, so vehicle 1 opens and vehicle 2 stays locked.
    Progress_SetStars(150);
    EXPECT_EQ(Progress_CountUnlockedVehicles(), 2u);
    EXPECT_EQ(Progress_IsVehicleLocked(1), 0u);
    EXPECT_EQ(Progress_IsVehicleLocked(2), 1u);

    NewGame("UseTimeUnlock = TRUE", 1, 3);
    Progress_SetVehicleQualified(0, 1);
    EXPECT_EQ(Progress_IsVehicleLocked(1), 1u);
    EXPECT_EQ(Progress_IsVehicleLocked(2), 1u); // the last one waits for all the others
    Progress_SetVehicleQualified(1, 1);
    EXPECT_EQ(Progress_IsVehicleLocked(1), 0u);
    EXPECT_EQ(Progress_IsVehicleLocked(2), 0u);
    // Vehicles 1 and 2 both read as unlocked here, yet the count is 2, matching the two vehicles
    // that have qualified.
    EXPECT_EQ(Progress_CountUnlockedVehicles(), 2u);
}

TEST_F(ProgressTest, AQualifyingTimeWithinTheTrackTimeQualifiesTheVehicle)
{
    NewGame("");
    data->chosenVehicle[0] = 5;
    Game_SetTrackTime(60.0f);
    RaceSetup_SetStarAward(40);
    // The limit is inclusive: 61 seconds misses the track time of 60, while exactly 60 qualifies.
    // Third-from-front is not needed either, as the human finishes behind three others both times.
    for (const float time : {61.0f, 60.0f})
    {
        FinishRace(GAME_MODE_QUALIFY, 3);
        RaceSetup_SetRaceTime(time, 0);
        Progress_UpdateAfterRace(0);
        EXPECT_EQ(Progress_IsVehicleQualified(5), time <= 60.0f ? 1u : 0u) << time;
    }
    // Both races paid the award of 40, so the stars do not depend on qualifying.
    EXPECT_EQ(Progress_GetStars(), 80u);
}

TEST_F(ProgressTest, WinningTheHighestCupUnlocksTheNextCupThenTheNextClass)
{
    NewGame("LevelUnlocking = TRUE", 4);
    RaceSetup_SetLevel("A", 0);
    RaceSetup_SetLevel("B", 1);
    // Not the last level of the cup, then a computer winner: nothing changes.
    FinishRace(GAME_MODE_CUP, 0);
    // The argument is the index of the level just raced; the cup has two, so 0 is not its last.
    Progress_UpdateAfterRace(0);
    FinishRace(GAME_MODE_CUP, 1);
    Progress_UpdateAfterRace(1);
    EXPECT_EQ(Progress_GetCupsUnlocked(0), 1u);

    // Each row builds on the progress left by the rows before it, so their order cannot change.
    // Winning cup 0 opens cup 1 of the same class; winning cup 1 opens the next class with one
    // cup.
    const struct
    {
        uint32_t cup;
        uint32_t engineClass;
        uint32_t cupsOfClass; // after the win, in the class the win opens
        uint32_t classes;
    } wins[] = {{0, 0, 2, 1}, {1, 0, 1, 2}, {0, 1, 2, 2}, {1, 1, 1, 3}, {0, 2, 2, 3}, {1, 2, 1, 4}, {0, 3, 2, 4}};
    uint32_t levels = 1;
    for (const auto& w : wins)
    {
        data->chosenEngineClass = w.engineClass;
        data->chosenCup = w.cup;
        FinishRace(GAME_MODE_CUP, 0);
        Progress_UpdateAfterRace(1);
        // Every cup win also opens one level, up to LevelCount: 2, 3, 4, then 4 for the remaining
        // rows.
        levels = std::min(levels + 1, 4u);
        const uint32_t opened = w.cup == 1 ? w.engineClass + 1 : w.engineClass;
        EXPECT_EQ(Progress_GetCupsUnlocked(opened), w.cupsOfClass) << w.engineClass << " " << w.cup;
        EXPECT_EQ(Progress_GetEngineClassesUnlocked(), w.classes) << w.engineClass << " " << w.cup;
        EXPECT_EQ(Progress_GetLevelsUnlocked(), levels);
    }
    // A cup below the highest one opens nothing more.
    data->chosenEngineClass = 1;
    data->chosenCup = 0;
    // The finishing order is still the human win set by the last pass of the loop.
    Progress_UpdateAfterRace(1);
    EXPECT_EQ(Progress_GetCupsUnlocked(3), 2u);
    EXPECT_EQ(Progress_GetEngineClassesUnlocked(), 4u);
}

TEST_F(ProgressTest, ASingleRaceWonOrSecondOpensALevelOrMarksItBeaten)
{
    for (const bool unlocking : {true, false})
        for (const uint32_t place : {0u, 1u, 2u})
        {
            NewGame(unlocking ? "LevelUnlocking = TRUE" : "");
            data->chosenLevel = 3;
            FinishRace(GAME_MODE_SINGLE_RACE, place);
            Progress_UpdateAfterRace(0);
            // Places 0 and 1 both count. With level unlocking on, they open a second level and
            // leave the beaten mark alone; with it off, they mark level 3 and open nothing.
            const bool placed = place < 2;
            EXPECT_EQ(Progress_GetLevelsUnlocked(), unlocking && placed ? 2u : 1u) << unlocking << place;
            EXPECT_EQ(Progress_IsLevelBeaten(3), !unlocking && placed ? 1 : 0) << unlocking << place;
            // Cleared by hand so that a mark made in this pass cannot be mistaken for a result of
            // the next one.
            Progress_SetLevelBeaten(3, 0);
        }
    // Levels stop at the level count.
    NewGame("LevelUnlocking = TRUE");
    Progress_SetLevelsUnlocked(4);
    FinishRace(GAME_MODE_SINGLE_RACE, 0);
    Progress_UpdateAfterRace(0);
    EXPECT_EQ(Progress_GetLevelsUnlocked(), 4u);
}

TEST_F(ProgressTest, CheatsUnlockEverything)
{
    NewGame("", 4);
    Cheat_AddStars();
    EXPECT_EQ(Progress_GetStars(), 1000u);
    EXPECT_EQ(Cheat_IsSkipWaypointEnabled(), 0u);
    Cheat_EnableSkipWaypoint();
    EXPECT_EQ(Cheat_IsSkipWaypointEnabled(), 1u);
    Cheat_UnlockEverything();
    EXPECT_EQ(Progress_GetStars(), 99999u);
    for (uint32_t k = 0; k < kProgressEngineClasses; ++k)
        EXPECT_EQ(Progress_GetCupsUnlocked(k), 2u) << k;
    EXPECT_EQ(Progress_GetLevelsUnlocked(), 4u);
    EXPECT_EQ(Progress_GetEngineClassesUnlocked(), 4u);
    EXPECT_EQ(Progress_GetVehicleFlag(23), 1u);
    EXPECT_EQ(Progress_IsVehicleQualified(23), 1u);
    EXPECT_EQ(Progress_IsLevelBeaten(127), 1);
    EXPECT_STREQ(Cheat_GetDebugText(), "");
    Cheat_ShowDebugNumber();
    EXPECT_STREQ(Cheat_GetDebugText(), "0");
}

TEST_F(ProgressTest, CompletionCountsTheUnlocksMadeSinceTheNewGame)
{
    // Nothing left to unlock: every save is complete.
    NewGame("", 1, 1);
    // Only the rules are replaced; the single vehicle and the baseline recorded by NewGame stay as
    // they were.
    LoadGameData("Unlocking {\n CupCount = 0\n LevelCount = 0\n}");
    ProgressSummary save{};
    save.levelsUnlocked = 1;
    save.vehiclesUnlocked = 1;
    EXPECT_EQ(Progress_GetCompletion(&save), 100u);

    // Four classes of two cups, four levels, eight karts: only three classes'
    // cups are saved, so only those count.
    NewGame("LevelUnlocking = TRUE", 4, 8);
    // Levels, classes, the first class's cups, two cups for each of the other two saved classes,
    // and vehicles: 3 + 3 + 1 + 2 + 2 + 7 = 18. What a new game already has is subtracted.
    const uint32_t total = (4 - 1) + (4 - 1) + (2 - 1) + 2 + 2 + (8 - 1);
    save = ProgressSummary{0, {1, 0, 0}, 1, 1, 1};
    EXPECT_EQ(Progress_GetCompletion(&save), 0u);
    save = ProgressSummary{0, {2, 2, 2}, 4, 4, 8};
    EXPECT_EQ(Progress_GetCompletion(&save), 100u);
    save = ProgressSummary{0, {2, 1, 0}, 2, 3, 4};
    // The sum is 8, and 100 * 8 / 18 in whole numbers gives 44; the percentage is rounded down.
    const uint32_t achieved = 2 + 1 + 1 + 1 + 3;
    EXPECT_EQ(Progress_GetCompletion(&save), 100 * achieved / total);
    // Counts smaller than the baseline must give 0 and not wrap round to a huge unsigned value.
    save = ProgressSummary{0, {0, 0, 0}, 0, 0, 0}; // below the start
    EXPECT_EQ(Progress_GetCompletion(&save), 0u);
}
} // namespace
