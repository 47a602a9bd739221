// Whole battles and gathers of computer racers on Arena01 through the
// launch path, undrawn: eight racers fight for two minutes of race time
// (the test stands in for the end rule), their hammers swinging, striking
// and scoring, every weapon object gone within its life; and a gather race
// in which the computers collect the arena's items.
#include "RaceProcessFixture.h"

#include "Engine/Base/Pool.h"
#include "Game/Weapons/Weapons.h"

#include <cmath>

namespace test
{
namespace
{
constexpr const char* kArena01 = "Configs\\Levels\\Arena01.cfg";
constexpr const char* kArena01Gather = "Configs\\Levels\\Arena01_Gather.cfg";
constexpr int kBattleFrames = 3000; // 120 s of 0.04 s frames

bool Finite(const Vector3d* v)
{
    return std::isfinite(v->x) && std::isfinite(v->y) && std::isfinite(v->z);
}

class RaceBattleTest : public RaceProcessTest
{
protected:
    // Frames until the phase is the running race.
    void RunToTheStart()
    {
        for (int frame = 0; frame < 1000 && state_ && state_->phase != kTruckPhaseRunning; ++frame)
            RaceFrame(kRaceFrame, false);
        ASSERT_NE(state_, nullptr);
        ASSERT_EQ(state_->phase, uint32_t(kTruckPhaseRunning));
    }

    uint32_t Sum(uint32_t tally) const
    {
        uint32_t sum = 0;
        for (uint32_t slot = 0; slot < Players_GetCount(); ++slot)
            sum += Vehicle_GetTally(Kart(slot), tally);
        return sum;
    }

    // The oldest weapon object's age, by its life left.
    static float OldestWeaponAge()
    {
        float oldest = 0.0f;
        Pool_ForEach(
            TruckMain_GetSpawnedObjects(),
            [](void* entry, void* out) {
                const auto* object = static_cast<GameObject*>(entry);
                float* age = static_cast<float*>(out);
                if (Mine_IsMine(object))
                    *age = std::max(*age, kMineLife - WeaponObject_GetLife(object));
                else if (Missile_IsMissile(object))
                    *age = std::max(*age, kMissileLife - WeaponObject_GetLife(object));
                return 0;
            },
            &oldest);
        return oldest;
    }
};

TEST_F(RaceBattleTest, EightComputersFightInTheArenaForTwoMinutes)
{
    SetUpRace({kArena01}, 8, 0, GAME_MODE_BATTLE);
    StartRace();
    RunToTheStart();
    ASSERT_EQ(Players_GetCount(), 8u);
    // The test's own weapons: one racer lays a mine and fires a missile now and then.
    GameObject* gunner = Kart(1);
    float lowest = 100.0f;
    for (int frame = 0; frame < kBattleFrames && state_; ++frame)
    {
        if (frame % 250 == 100)
        {
            Vehicle_SetCurrentWeapon(gunner, frame % 500 == 100 ? 1 : 2);
            if (const WeaponSlot* slot = Vehicle_GetCurrentWeaponSlot(gunner))
                slot->fire(gunner);
        }
        RaceFrame(kRaceFrame, false);
        if (!state_)
            break;
        for (uint32_t slot = 0; slot < Players_GetCount(); ++slot)
        {
            GameObject* kart = Kart(slot);
            ASSERT_TRUE(Finite(Vehicle_GetPosition(kart)) && std::isfinite(Vehicle_GetSpeed(kart)) &&
                        std::isfinite(Vehicle_GetDamage(kart)))
                << "slot " << slot << " frame " << frame;
            lowest = std::min(lowest, Vehicle_GetDamage(kart));
        }
        ASSERT_LE(OldestWeaponAge(), kMineLife + 0.1f) << "frame " << frame;
    }
    ASSERT_NE(state_, nullptr);
    EXPECT_GT(Sum(2), 0u) << "the hammers swung";
    EXPECT_LT(lowest, 100.0f) << "someone was hurt";
}

TEST_F(RaceBattleTest, ComputersCollectTheArenasGatherItems)
{
    SetUpRace({kArena01Gather}, 4, 0, GAME_MODE_GATHER);
    StartRace();
    RunToTheStart();
    uint32_t collected = 0;
    for (int frame = 0; frame < 2000 && state_ && collected == 0; ++frame)
    {
        RaceFrame(kRaceFrame, false);
        for (uint32_t slot = 0; state_ && slot < Players_GetCount(); ++slot)
            collected += Vehicle_GetPickupCount(Kart(slot), 0);
    }
    EXPECT_GT(collected, 0u) << "the gather drivers found their items";
}
} // namespace
} // namespace test
