/*
 * Checks the race setup's plain setters and getters: what a reset stores, how difficulty becomes a
 * skill, and how long names, null names and indexes outside the lists are handled. The setup is
 * one shared store behind free functions, so the fixture resets it before and after each test to
 * keep values from passing between tests. The argument order differs between setters: some take
 * the slot first, others the value.
 */
#include "Game/Data/GameData.h"
#include "Game/RaceSetup/RaceSetup.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
class RaceSetupTest : public ::testing::Test
{
protected:
    void SetUp() override { RaceSetup_Reset(); }
    void TearDown() override { RaceSetup_Reset(); }
};

TEST_F(RaceSetupTest, AResetLeavesHumanSlotsWithoutVehiclesOrLevels)
{
    // Values away from the defaults go in first, in different slots, so the checks below show the
    // reset's work and not merely untouched storage. Here the slot comes last, while the skill's
    // setter on the next line takes it first.
    RaceSetup_SetSlotComputer(1, 4);
    RaceSetup_SetAISkill(4, 1);
    RaceSetup_SetRaceTime(12.5f, 3);
    RaceSetup_SetAIDeathRaceScale(2, 0.5f);
    RaceSetup_SetStarAward(7);
    RaceSetup_SetShowPodium(1);
    RaceSetup_SetTrackDirection(1);
    RaceSetup_Reset();
    for (uint32_t slot = 0; slot < kRaceSlots; ++slot)
    {
        EXPECT_STREQ(RaceSetup_GetVehicleConfig(slot), "NONE");
        EXPECT_EQ(RaceSetup_IsSlotComputer(slot), 0u);
        EXPECT_EQ(RaceSetup_GetAISkill(slot), 3u);
        EXPECT_FLOAT_EQ(RaceSetup_GetAIAheadRange(slot), 10.0f);
        EXPECT_FLOAT_EQ(RaceSetup_GetAIAheadBias(slot), 2.0f);
        EXPECT_FLOAT_EQ(RaceSetup_GetAIAheadSpeedScale(slot), 0.2f);
        EXPECT_FLOAT_EQ(RaceSetup_GetAIBehindRange(slot), 3.0f);
        EXPECT_FLOAT_EQ(RaceSetup_GetAIBehindBias(slot), 0.25f);
        EXPECT_FLOAT_EQ(RaceSetup_GetAIBehindSpeedScale(slot), -0.2f);
        EXPECT_FLOAT_EQ(RaceSetup_GetAIDeathRaceScale(slot), 0.0f);
        EXPECT_FLOAT_EQ(RaceSetup_GetRaceTime(slot), 0.0f);
    }
    for (uint32_t level = 0; level < kRaceLevels; ++level)
        EXPECT_STREQ(RaceSetup_GetLevel(level), "NONE");
    EXPECT_EQ(RaceSetup_GetStarAward(), 0);
    EXPECT_EQ(RaceSetup_GetShowPodium(), 0u);
    EXPECT_EQ(RaceSetup_GetTrackDirection(), 0u);
    EXPECT_EQ(RaceSetup_GetPodiumCharacter(0), 0u);
}

TEST_F(RaceSetupTest, DifficultyChoosesWhenTheDriversKeepPace)
{
    const struct
    {
        uint32_t difficulty;
        // The order of the rows matters: 0 and 4 expect what the row for 3 stored. Placed straight
        // after the row for 2, they would have to expect both flags.
        uint32_t skill;
    } cases[] = {{1, kAISkillWhileBehind}, {2, kAISkillWhileBehind | kAISkillWhileAhead}, {3, kAISkillWhileAhead},
                 {0, kAISkillWhileAhead}, {4, kAISkillWhileAhead}};
    for (const auto& c : cases) // 0 and 4 keep what 3 stored
    {
        RaceSetup_SetAISkill(5, c.difficulty);
        EXPECT_EQ(RaceSetup_GetAISkill(5), c.skill) << c.difficulty;
    }
    EXPECT_EQ(RaceSetup_GetAISkill(6), 3u); // only the slot given
}

TEST_F(RaceSetupTest, NamesAreCutAndIndexesOutsideTheListsChangeNothing)
{
    const std::string longName(300, 'x');
    // 15 is the last slot and 24 the last level; 16 and 25, used further down, are the first
    // indexes outside.
    RaceSetup_SetVehicleConfig(longName.c_str(), 15);
    EXPECT_EQ(std::string(RaceSetup_GetVehicleConfig(15)), std::string(259, 'x'));
    RaceSetup_SetLevel(longName.c_str(), 24);
    EXPECT_EQ(std::string(RaceSetup_GetLevel(24)).size(), 259u);

    // A cup of three levels ends at the fourth.
    for (uint32_t i = 0; i < 3; ++i)
        RaceSetup_SetLevel(("Configs\\Levels\\L0" + std::to_string(i + 1) + ".cfg").c_str(), i);
    // Levels 0 to 2 are filled, so index 3 still holds the reset's "NONE", which marks the end of
    // the cup.
    EXPECT_STREQ(RaceSetup_GetLevel(2), "Configs\\Levels\\L03.cfg");
    EXPECT_STREQ(RaceSetup_GetLevel(3), "NONE");

    RaceSetup_SetVehicleConfig("Kart", 16);
    RaceSetup_SetLevel("Level", 25);
    RaceSetup_SetSlotComputer(1, 16);
    RaceSetup_SetRacePoints(5, 16);
    // The place comes first and the slot second, so it is the place, 16, that is out of range
    // here, not slot 3.
    RaceSetup_SetSlotAtPlace(16, 3);
    RaceSetup_SetAIAheadRange(40, 1.0f);
    EXPECT_STREQ(RaceSetup_GetVehicleConfig(16), "NONE");
    EXPECT_STREQ(RaceSetup_GetLevel(25), "NONE");
    EXPECT_EQ(RaceSetup_IsSlotComputer(16), 0u);
    EXPECT_EQ(RaceSetup_GetRacePoints(16), 0u);
    EXPECT_EQ(RaceSetup_GetSlotAtPlace(16), 0u);
    // An outside index reads as 0, not as the default of 10 that a reset gives the real slots.
    EXPECT_FLOAT_EQ(RaceSetup_GetAIAheadRange(40), 0.0f);
    EXPECT_EQ(RaceSetup_GetPodiumCharacter(3), 0u);
    EXPECT_STREQ(RaceSetup_GetVehicleConfig(0), "NONE"); // the slots inside are untouched

    RaceSetup_SetVehicleConfig(nullptr, 1);
    // A null name is stored as an empty one, which differs from the "NONE" of a slot that was
    // never set.
    EXPECT_STREQ(RaceSetup_GetVehicleConfig(1), "");
}

TEST_F(RaceSetupTest, TheComputerBitIsSetAndClearedAlone)
{
    // Any 7 given must read back as 1: the getter answers yes or no, not the number passed in.
    RaceSetup_SetSlotComputer(7, 2);
    EXPECT_EQ(RaceSetup_IsSlotComputer(2), 1u);
    RaceSetup_SetSlotComputer(0, 2);
    EXPECT_EQ(RaceSetup_IsSlotComputer(2), 0u);
    RaceSetup_SetCupPoints(18, 2);
    // Place 0 gets slot 2, and reading place 0 gives the slot back.
    RaceSetup_SetSlotAtPlace(0, 2);
    RaceSetup_SetTotalStarAward(30);
    EXPECT_EQ(RaceSetup_GetCupPoints(2), 18u);
    EXPECT_EQ(RaceSetup_GetSlotAtPlace(0), 2u);
    EXPECT_EQ(RaceSetup_GetTotalStarAward(), 30);
}
} // namespace
