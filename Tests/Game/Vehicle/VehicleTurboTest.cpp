// The turbo and what each kind of pickup does to a racer, on the sample
// kart made as the race makes it, with the sample weapons data.
#include "VehicleObjectFixture.h"

#include "Game/WeaponsData/WeaponsData.h"

namespace test
{
namespace
{
// Each test makes one or two karts, feeds them numbered pickups through Vehicle_ApplyPickup,
// spends or runs down what they hold, and reads the outcome back through the getters. No world
// step or race runs, so time passes just where a test calls Vehicle_UpdateTurboShield. The weapons
// data is loaded before each test and freed before the base fixture goes. Tests that depend on an
// engine class choose it before the kart is created.
class VehicleTurboTest : public VehicleObjectTest
{
protected:
    void SetUp() override
    {
        VehicleObjectTest::SetUp();
        // Three classes make room for the classes 1 and 2 that tests below select.
        SetRule("EngineCount = 1", "EngineCount = 3"); // speeds raised by each class
        WeaponsData_Load();
    }

    void TearDown() override
    {
        WeaponsData_Free();
        VehicleObjectTest::TearDown();
    }
};

TEST_F(VehicleTurboTest, TurboPickupsRaiseTheLevelToThreeAndNoFurther)
{
    GameObject* kart = Create(0);
    ASSERT_NE(kart, nullptr);
    // The fourth pickup leaves the level at 3, yet it still counts as a token: at i = 3 the level
    // is 3 and the token count 4.
    const uint32_t levels[] = {1, 2, 3, 3};
    for (uint32_t i = 0; i < 4; ++i)
    {
        Vehicle_ApplyPickup(kart, 3, 0);
        EXPECT_EQ(Vehicle_GetTurboLevel(kart), levels[i]) << i;
        EXPECT_EQ(Vehicle_GetHeldItem(kart), kVehicleItemTurbo);
        EXPECT_EQ(Vehicle_GetTokenCount(kart), i + 1);
    }
}

TEST_F(VehicleTurboTest, OneUseSpendsEveryLevelAtTheHeldLevelsTimeAndSpeed)
{
    Game_SetEngineClass(1);
    GameObject* kart = Create(0);
    ASSERT_NE(kart, nullptr);
    for (uint32_t level = 1; level <= 3; ++level)
    {
        // Clears what the previous round left running, so the time read below comes from this
        // round's use alone.
        Vehicle_SetTurboTime(kart, 0.0f);
        for (uint32_t i = 0; i < level; ++i)
            Vehicle_ApplyPickup(kart, 3, 0);
        Vehicle_UseTurbo(kart, 1);
        // The time is that of the level reached, not the sum of the levels spent: three pickups
        // give level 3's duration once.
        EXPECT_FLOAT_EQ(Vehicle_GetTurboTime(kart), WeaponsData_GetTurboDuration(level)) << level;
        EXPECT_FLOAT_EQ(Vehicle_GetTurboSpeed(kart), WeaponsData_GetTurboSpeed(level)) << level;
        EXPECT_EQ(Vehicle_GetTurboLevel(kart), 0u);
        EXPECT_EQ(Vehicle_GetHeldItem(kart), 0u);
    }
    // A second use finds nothing held.
    Vehicle_UseTurbo(kart, 1);
    // No frame has passed, so level 3's four seconds from the last round still stand; the empty
    // use neither restarts nor clears them.
    EXPECT_FLOAT_EQ(Vehicle_GetTurboTime(kart), 4.0f);
}

TEST_F(VehicleTurboTest, WithoutAHeldTurboOrOnceTheRaceIsOverNothingStarts)
{
    GameObject* kart = Create(0);
    ASSERT_NE(kart, nullptr);
    Vehicle_ApplyPickup(kart, 3, 0);
    // Replaces the held item but leaves the turbo level at 1, which shows that the use goes by the
    // held item and not by the level.
    Vehicle_ApplyPickup(kart, 1, 0); // the money is held now
    Vehicle_UseTurbo(kart, 1);
    EXPECT_FLOAT_EQ(Vehicle_GetTurboTime(kart), 0.0f);
    EXPECT_EQ(Vehicle_GetTurboLevel(kart), 1u);

    // Puts the turbo back in hand without raising the level, so each refusal below has a single
    // cause: the 0 argument, the finished race, then the explosion.
    Vehicle_SetHeldItem(kart, kVehicleItemTurbo);
    Vehicle_UseTurbo(kart, 0);
    EXPECT_FLOAT_EQ(Vehicle_GetTurboTime(kart), 0.0f);
    raceOver = 1;
    Vehicle_UseTurbo(kart, 1);
    EXPECT_FLOAT_EQ(Vehicle_GetTurboTime(kart), 0.0f);
    // Lowered again before the next check, or the explosion would not be what stops the turbo.
    raceOver = 0;
    VehicleOf(kart)->animState = kVehicleAnimExplode;
    Vehicle_UseTurbo(kart, 1);
    EXPECT_FLOAT_EQ(Vehicle_GetTurboTime(kart), 0.0f);
    EXPECT_EQ(Vehicle_GetTurboLevel(kart), 1u);
}

TEST_F(VehicleTurboTest, TheTurboRunsOutToTheDefaultSpeedWhateverTheFrameTimes)
{
    Game_SetEngineClass(2);
    GameObject* kart = Create(0);
    ASSERT_NE(kart, nullptr);
    // The reset before the data loaded gave the engine class's speed alone.
    WeaponsData_Free();
    // With the data freed, the reset has no default turbo speed to take and falls back to the
    // engine class's, 200 for class 2.
    Vehicle_Reset(kart);
    EXPECT_FLOAT_EQ(Vehicle_GetTurboSpeed(kart), 200.0f);
    WeaponsData_Load();
    for (float dt : {0.01f, 0.025f, 0.04f, 0.0375f})
    {
        Game_SetFrameTime(dt);
        Vehicle_ApplyPickup(kart, 3, 0);
        Vehicle_UseTurbo(kart, 1);
        const float duration = Vehicle_GetTurboTime(kart);
        int frames = 0;
        // The cap ends the loop if the timer never falls; at the shortest frame, 0.01, it still
        // allows ten seconds.
        while (Vehicle_GetTurboTime(kart) > 0.0f && frames < 1000)
        {
            Vehicle_UpdateTurboShield(kart);
            ++frames;
        }
        // The last frame may use up less than its full length, so the frames' sum can pass the
        // duration by up to one frame.
        EXPECT_NEAR(frames * dt, duration, dt) << dt;
        EXPECT_FLOAT_EQ(Vehicle_GetTurboTime(kart), 0.0f);
        EXPECT_FLOAT_EQ(Vehicle_GetTurboSpeed(kart), WeaponsData_GetDefaultTurboSpeed()) << dt;
    }
    // The frame time is still the loop's last, 0.0375, so five calls cover 0.1875 seconds, more
    // than the 0.1 set, and the timer must stop at zero instead of going negative.
    Vehicle_SetShieldTime(kart, 0.1f);
    for (int i = 0; i < 5; ++i)
        Vehicle_UpdateTurboShield(kart);
    EXPECT_FLOAT_EQ(Vehicle_GetShieldTime(kart), 0.0f);
}

TEST_F(VehicleTurboTest, MoneyRepairsAndFuelByKindAndAmount)
{
    GameObject* kart = Create(0);
    ASSERT_NE(kart, nullptr);
    struct State
    {
        uint32_t money;
        // A meter of what is left: 100 is whole, and repairs raise it.
        float damage;
        float nitro;
    };
    const struct
    {
        int32_t kind;
        // 0 asks for the kind's default. The largest value added to 9 would wrap round to 8 in 32
        // bits, so the cap at 99,999 has to hold against overflow too.
        uint32_t amount;
        State before;
        State after;
        const char* what;
    } cases[] = {
        {1, 0, {9, 100, 1}, {10, 100, 1}, "money by the default 1"},
        {1, 7, {9, 100, 1}, {16, 100, 1}, "money by the amount"},
        {1, 5, {99998, 100, 1}, {99999, 100, 1}, "money stops at 99,999"},
        {1, 4294967295u, {9, 100, 1}, {99999, 100, 1}, "a huge amount too"},
        {4, 0, {0, 50, 1}, {0, 60, 1}, "a repair of 10 by default"},
        {4, 0, {0, 95, 1}, {0, 100, 1}, "a repair up to 100"},
        {4, 30, {0, 20, 1}, {0, 50, 1}, "a repair by the amount"},
        {5, 0, {0, 20, 0.05f}, {0, 100, 0.2f}, "a full repair and fuel for the brakes"},
        {5, 0, {0, 20, 0.5f}, {0, 100, 0.5f}, "fuel above 0.2 kept"},
        {12, 9, {3, 40, 0.5f}, {3, 40, 0.5f}, "nothing"},
    };
    for (const auto& c : cases)
    {
        // All three values are set for each case, so the cases don't depend on their order and a
        // pickup that touches the wrong value shows up.
        Vehicle_SetMoney(kart, c.before.money);
        Vehicle_SetDamage(kart, c.before.damage);
        Vehicle_SetNitroFuel(kart, c.before.nitro);
        Vehicle_ApplyPickup(kart, c.kind, c.amount);
        EXPECT_EQ(Vehicle_GetMoney(kart), c.after.money) << c.what;
        EXPECT_FLOAT_EQ(Vehicle_GetDamage(kart), c.after.damage) << c.what;
        EXPECT_FLOAT_EQ(Vehicle_GetNitroFuel(kart), c.after.nitro) << c.what;
        // The kind becomes the held item even when it changes nothing else, as with 12.
        EXPECT_EQ(Vehicle_GetHeldItem(kart), static_cast<uint32_t>(c.kind)) << c.what;
    }
}

TEST_F(VehicleTurboTest, GatherItemsCountScoresAndTimes)
{
    GameObject* kart = Create(0);
    ASSERT_NE(kart, nullptr);
    // The fraction is rounded up to 3 before points are added: 13 after kind 6, 18 after kind 7
    // and 20 after kind 14.
    Vehicle_SetScore(kart, 2.6f);
    Vehicle_ApplyPickup(kart, 6, 10); // 3 + 10
    Vehicle_ApplyPickup(kart, 7, 5);
    Vehicle_ApplyPickup(kart, 14, 2);
    Vehicle_ApplyPickup(kart, 8, 30);
    Vehicle_ApplyPickup(kart, 9, 12);
    Vehicle_ApplyPickup(kart, 9, 1);
    Vehicle_ApplyPickup(kart, 2, 0);
    Vehicle_ApplyPickup(kart, 2, 4);
    EXPECT_EQ(Vehicle_GetScore(kart), 20);
    EXPECT_EQ(Vehicle_GetPickupCount(kart, 0), 1u);
    EXPECT_EQ(Vehicle_GetPickupCount(kart, 1), 1u);
    EXPECT_EQ(Vehicle_GetPickupCount(kart, 2), 1u);
    EXPECT_EQ(Vehicle_GetPickupCount(kart, 3), 2u);
    EXPECT_FLOAT_EQ(Vehicle_GetBonusTime(kart), 17.0f);
    EXPECT_EQ(Vehicle_GetGatherCount(kart), 5u);
    // Eight pickups leave one token, so this is not a count of everything collected.
    EXPECT_EQ(Vehicle_GetTokenCount(kart), 1u);
}

TEST_F(VehicleTurboTest, APenaltyPickupBumpsTheLeaderAndAJoltTheCollector)
{
    GameObject* second = Create(1);
    GameObject* leader = Create(1);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(leader, nullptr);
    // Places count from 0, so the second racer created leads and the first, which collects, is
    // behind it.
    racers[0].place = 1;
    racers[1].place = 0;
    Vehicle_ApplyPickup(second, 10, 0);
    EXPECT_FLOAT_EQ(Vehicle_GetDamage(leader), 85.0f);
    EXPECT_FLOAT_EQ(Vehicle_GetDamage(second), 100.0f);
    EXPECT_EQ(Vehicle_GetTokenCount(second), 1u);
    // Takes the same 15 as the penalty did, but from the collector; the leader stays at the 85
    // left by the first pickup.
    Vehicle_ApplyPickup(second, 11, 0);
    EXPECT_FLOAT_EQ(Vehicle_GetDamage(second), 85.0f);
    EXPECT_FLOAT_EQ(Vehicle_GetDamage(leader), 85.0f);
}
} // namespace
} // namespace test
