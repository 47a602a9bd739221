// Hits, impacts, the wreck and the rescue, and the animation states' order:
// a built kart with its chassis set (and the fixture kart without one), the
// collision the getters describe set by the test.
#include "VehicleObjectFixture.h"

#include "Game/Mode/GameMode.h"
#include "Scene/Anim/AnimSet.h"

#include <cstring>
#include <vector>

namespace test
{
namespace
{
// Calls the hit, impact, rescue and stunt handlers directly on one placed kart and reads the
// damage, animation state, position and tallies they leave. Hooks set up by the fixture stand in
// for the race: they tell weapons by tag and offer the objects in this list as respawn points.
// Time passes only where a test runs frames or passes a time step itself, so cooldowns and clips
// stand still between calls. Since many cases share the one kart, the loops put back the state
// they depend on before each case.
std::vector<GameObject*> g_respawns;

// Sets up the kart in an order that matters: the racer, its sounds, the hooks, then its place, and
// the sampling last so that it sees the final pose. TearDown clears the collision context and the
// game mode, which are global and would reach the next test.
class VehicleHitsTest : public VehicleObjectTest
{
protected:
    void SetUp() override
    {
        VehicleObjectTest::SetUp();
        g_respawns.clear();
        racer = Create(0);
        ASSERT_NE(racer, nullptr);
        v = VehicleOf(racer);
        ConfigEntry* config = Config_Load(kKart);
        Vehicle_ReadEngineSoundConfig(racer, config, 0, 0);
        Config_Release(config);
        VehicleRaceHooks hooks{};
        // Tag 7 makes an object a missile; anything else, null included, is no weapon.
        hooks.weaponKind = [](const GameObject* o) -> uint32_t {
            return o && o->gameTag == 7 ? kVehicleWeaponMissile : kVehicleWeaponNone;
        };
        hooks.weaponDamage = [](const GameObject*) { return 10.0f; };
        // Reads the list at the time of the call, so a test can add points after the setup. The
        // point hook does not check its index, which has to stay below this count.
        hooks.respawnCount = [] { return static_cast<uint32_t>(g_respawns.size()); };
        hooks.respawnPoint = [](uint32_t i) { return g_respawns[i]; };
        Vehicles_SetRaceHooks(&hooks);
        Place(racer, {0.0f, 5.0f, 0.0f});
        Vehicle_SampleState(racer);
    }

    void TearDown() override
    {
        ObjectCollision_SetContextForTests(nullptr);
        GameMode_Set(0);
        VehicleObjectTest::TearDown();
    }

    // A body-less marker object or a boxed one, at the point.
    GameObject* Thing(Vector3d at, uint32_t tag = 0, bool body = true)
    {
        ObjectDef def{};
        const Vector3d half = {0.5f, 0.5f, 0.5f};
        def.body = body ? KhRigidBody_CreateBox(world, &half, 10.0f) : nullptr;
        // The node gives a marker without a body a place in the scene, so it can still be
        // positioned.
        def.node = Node_Create(Objects_GetRootNode());
        def.gameTag = tag;
        def.active = 1;
        GameObject* o = Object_Create(pool, &def);
        // An expectation rather than an assertion, because an assertion cannot be used in a
        // function that returns a value. Callers that need the object check for null themselves.
        EXPECT_NE(o, nullptr);
        if (o)
            Object_SetPosition(o, &at, &g_upAxis, nullptr);
        return o;
    }

    static void Contact(float impactSpeed, Vector3d normal) { SetContact({0.0f, 4.5f, 0.0f}, normal, impactSpeed); }

    // Timers run before the driver's animation in each frame. A frame is 0.04 s, so 13 of them are
    // 0.52 s.
    void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
        {
            Vehicle_UpdateTimers(racer);
            Vehicle_UpdateDriverAnim(racer);
        }
    }

    GameObject* racer = nullptr;
    Vehicle* v = nullptr;
};

// The same missile hits three times: the first hit counts, the second comes with no time passed
// and is ignored, and the third counts again.
TEST_F(VehicleHitsTest, AWeaponHitsOnceInHalfASecond)
{
    GameObject* missile = Thing({0.0f, 5.0f, 1.0f}, 7);
    ASSERT_NE(missile, nullptr);
    const float start = v->damage;
    Vehicle_HandleObjectHit(racer, missile, 0);
    const float once = v->damage;
    EXPECT_LT(once, start);
    EXPECT_EQ(Vehicle_GetAnimState(racer), uint32_t(kVehicleAnimHit));
    Vehicle_HandleObjectHit(racer, missile, 0);
    EXPECT_EQ(v->damage, once) << "a second hit within 0.5 s";
    // Twelve frames would be 0.48 s, still inside the half second; the thirteenth passes it.
    Frames(13);
    Vehicle_HandleObjectHit(racer, missile, 0);
    EXPECT_LT(v->damage, once) << "after 0.52 s";
}

TEST_F(VehicleHitsTest, ImpactsDamageByHowTheyLand)
{
    GameObject* wall = Thing({2.0f, 5.0f, 0.0f});
    ASSERT_NE(wall, nullptr);
    const float cutoff = KhVehicle_GetDamageNRVCutoff(v->khVehicle);
    // Taken from the chassis's own cutoff, so the knock is hard enough to damage whatever the
    // config sets.
    const float s = cutoff + 10.0f;
    const struct
    {
        float upY;
        Vector3d normal;
        float speed;
        float share; // of the upright side impact's damage
        bool landingSound;
    } cases[] = {
        {1.0f, {0, 1, 0}, s, 0.0f, true},     // on the wheels: no damage
        {1.0f, {0, 1, 0}, 2.0f, 0.0f, false}, // too soft to sound
        {1.0f, {0, 1, 0}, 2.5f, 0.0f, true},
        {1.0f, {-1, 0, 0}, s, 1.0f, false},   // a side knock
        {-1.0f, {-1, 0, 0}, s, 0.25f, false}, // upside down: a quarter
    };
    float full = 0.0f;
    for (const auto& c : cases)
    {
        // Full damage and no cooldown, otherwise the impact before would lower the start value or
        // hold this one back.
        Vehicle_Repair(racer, 100.0f);
        v->impactCooldown = 0.0f;
        v->up = {0.0f, c.upY, 0.0f};
        v->speed = 0.0f;
        // Starts the record afresh, so a landing sound from an earlier case is not found again.
        SoundList_RecordPlays(1);
        Contact(c.speed, c.normal);
        Vehicle_HandleImpact(racer, wall);
        const float lost = 100.0f - v->damage;
        // The upright side knock is the measure for the upside-down case, so it has to come before
        // it in the table.
        if (c.share == 1.0f)
            full = lost;
        if (c.share == 0.0f)
        {
            EXPECT_EQ(lost, 0.0f) << c.upY << " " << c.speed;
        }
        else if (c.share < 1.0f)
        {
            EXPECT_NEAR(lost, full * c.share, 1e-3f);
        }
        EXPECT_EQ(!Plays("hitland").empty(), c.landingSound) << c.speed;
    }
    // If the side knock had cost nothing, a quarter of it would be nothing too and the comparison
    // above would pass without meaning.
    EXPECT_GT(full, 0.0f);
}

// 5 less 8 is -3, below zero, so the meter is set to kVehicleWrecked and the explosion is tallied.
// A further loss of 5 is put back to the same value without a second tally.
TEST_F(VehicleHitsTest, DamageBelowNoneExplodesOnceAndUseDamageOffRepairs)
{
    v->damage = 5.0f;
    v->damage -= 8.0f;
    Vehicle_OnHit(racer);
    EXPECT_EQ(v->damage, kVehicleWrecked);
    EXPECT_EQ(Vehicle_GetAnimState(racer), uint32_t(kVehicleAnimExplode));
    EXPECT_EQ(Vehicle_GetTally(racer, 0), 1u);
    v->damage -= 5.0f;
    Vehicle_OnHit(racer);
    EXPECT_EQ(v->damage, kVehicleWrecked) << "later hits find the wreck";
    EXPECT_EQ(Vehicle_GetTally(racer, 0), 1u) << "exploded once";

    SetRule("UseDamage = TRUE", "UseDamage = FALSE");
    // Ends the explosion first, so the repair is tested on a kart that is no longer a wreck.
    Vehicle_ClearAnimState(racer);
    v->damage = 40.0f;
    Vehicle_OnHit(racer);
    EXPECT_EQ(v->damage, 100.0f);
}

// With no animation set there is no clip whose end could finish the explosion, yet the state still
// has to end. Thirty frames, 1.2 s, are enough for that.
TEST_F(VehicleHitsTest, AKartWithoutItsSetStillRunsTheWreck)
{
    GameObject* bare = Create(0, kKartNoSet);
    ASSERT_NE(bare, nullptr);
    ASSERT_EQ(bare->animSet, nullptr);
    Vehicle* b = VehicleOf(bare);
    b->damage = -3.0f;
    Vehicle_OnHit(bare);
    EXPECT_EQ(b->damage, kVehicleWrecked);
    EXPECT_EQ(b->animState, uint32_t(kVehicleAnimExplode));
    for (int frame = 0; frame < 30; ++frame)
        Vehicle_UpdateDriverAnim(bare);
    EXPECT_EQ(b->animState, uint32_t(kVehicleAnimNone)) << "faded, rescued and repaired";
    EXPECT_EQ(b->damage, 100.0f);
}

TEST_F(VehicleHitsTest, TheRescueGoesBehindTheDriversWaypoint)
{
    ASSERT_EQ(AddSceneWaypoints("Scenes\\Waypoints", "Loop"), 8u);
    GameObject* computer = Create(1);
    ASSERT_NE(computer, nullptr);
    // A human goes back two waypoints from the one it is heading for, a computer one.
    for (const auto& [vehicle, back] : {std::pair{racer, 2}, std::pair{computer, 1}})
    {
        Waypoint* heading = WaypointAt(50.0f);
        ASSERT_NE(heading, nullptr);
        VehicleOf(vehicle)->aiState->waypoint = heading;
        Waypoint* expected = heading;
        for (int i = 0; i < back; ++i)
            expected = Waypoint_GetPrevious(expected);
        Vehicle_Rescue(vehicle, nullptr, 0.0f);
        Vector3d at;
        Object_GetPosition(vehicle, &at, nullptr, nullptr);
        const Vector3d* w = Waypoint_GetPosition(expected);
        // 1.4143 is just above the square root of two. An offset of the reset radius along two
        // axes at once, turned in whatever direction, therefore stays within this on both x and z.
        const float r = GameData_GetVehicleResetRadius() * 1.4143f;
        EXPECT_NEAR(at.x, w->x, r) << back;
        EXPECT_NEAR(at.z, w->z, r) << back;
    }
}

TEST_F(VehicleHitsTest, ABattleRescueTakesThePointFarthestFromTheNearestRival)
{
    GameMode_Set(GAME_MODE_BATTLE);
    GameObject* rival = Create(1);
    ASSERT_NE(rival, nullptr);
    Place(rival, {0.0f, 5.0f, 0.0f});
    // Seen from the rival at x = 0 the points lie about 10, 60 and 40 away, so the one at -60
    // wins. They are markers without bodies.
    for (const Vector3d at : {Vector3d{10, 0, 0}, Vector3d{-60, 0, 0}, Vector3d{40, 0, 0}})
        g_respawns.push_back(Thing(at, 0, false));
    Vehicle_Rescue(racer, nullptr, 0.0f);
    Vector3d at;
    Object_GetPosition(racer, &at, nullptr, nullptr);
    EXPECT_NEAR(at.x, -60.0f, 0.01f);
    // Out of the race: nowhere to go, held in place.
    GameMode_Set(GAME_MODE_SINGLE_RACE);
    racers[0].lives = 0;
    const Vector3d there = {5.0f, 5.0f, 5.0f};
    Place(racer, there);
    Vehicle_Rescue(racer, nullptr, 0.0f);
    Object_GetPosition(racer, &at, nullptr, nullptr);
    EXPECT_NEAR(at.x, 5.0f, 0.01f);
}

TEST_F(VehicleHitsTest, StatesGiveWayOnlyToHigherPriorities)
{
    // A hit replaces driving and a small fall replaces the penalty, while an explosion holds
    // against a hit, a hit against a landing and steering against driving.
    const struct
    {
        uint32_t current, next, result;
    } cases[] = {
        {kVehicleAnimDrive, kVehicleAnimHit, kVehicleAnimHit},
        {kVehicleAnimExplode, kVehicleAnimHit, kVehicleAnimExplode},
        {kVehicleAnimHit, kVehicleAnimLand, kVehicleAnimHit},
        {kVehicleAnimSteer, kVehicleAnimDrive, kVehicleAnimSteer},
        {kVehicleAnimNone, kVehicleAnimIdle1, kVehicleAnimIdle1},
        {kVehicleAnimPenalty, kVehicleAnimFallSmall, kVehicleAnimFallSmall},
    };
    for (const auto& c : cases)
    {
        Vehicle_ClearAnimState(racer);
        Vehicle_PlayAnimState(racer, c.current);
        ASSERT_EQ(Vehicle_GetAnimState(racer), c.current) << Vehicle_GetAnimStateClip(c.current);
        // Kept to show that a refused state changes nothing at all: the clip must be the same, not
        // just the state.
        const int32_t clip = racer->animSet->currentClip;
        Vehicle_PlayAnimState(racer, c.next);
        EXPECT_EQ(Vehicle_GetAnimState(racer), c.result) << Vehicle_GetAnimStateClip(c.next);
        if (c.result == c.current)
        {
            EXPECT_EQ(racer->animSet->currentClip, clip) << "a refused state leaves the clip";
        }
    }
    // A second knock while the first plays is refused: the clip keeps its time.
    Vehicle_ClearAnimState(racer);
    Vehicle_PlayAnimState(racer, kVehicleAnimHit);
    Frames(5);
    // Five frames in, the time is past the start, so a restarted clip would show as a different
    // time.
    const float time = AnimSet_GetClipTime(racer->animSet);
    Vehicle_PlayAnimState(racer, kVehicleAnimHit);
    EXPECT_EQ(AnimSet_GetClipTime(racer->animSet), time);
}

TEST_F(VehicleHitsTest, TheSteerStateEndsOnlyOnceTheScrubSettles)
{
    v->speed = 20.0f;
    v->steer = 1.0f;
    // Ten frames, 0.4 s, of full steering bring the state in and move its time below 0.9, outside
    // the settled band.
    Frames(10);
    ASSERT_EQ(Vehicle_GetAnimState(racer), uint32_t(kVehicleAnimSteer));
    EXPECT_LT(v->steerAnimTime, 0.9f);
    v->steer = 0.0f;
    bool endedOutside = false;
    // Ends with the state, or after 100 frames if it never ends, which the check below then
    // reports.
    for (int frame = 0; frame < 100 && Vehicle_GetAnimState(racer) == kVehicleAnimSteer; ++frame)
    {
        // The time is taken before the frame, as it is the value the state had when that frame let
        // it end. It has to lie between 0.9 and 1.1.
        const float before = v->steerAnimTime;
        Frames(1);
        if (Vehicle_GetAnimState(racer) != kVehicleAnimSteer)
            endedOutside = before <= 0.9f || before >= 1.1f;
    }
    EXPECT_NE(Vehicle_GetAnimState(racer), uint32_t(kVehicleAnimSteer));
    EXPECT_FALSE(endedOutside);
}

TEST_F(VehicleHitsTest, AStuntLandsWholeFromNinetyPercent)
{
    for (const auto& [share, scored] : {std::pair{0.89f, false}, std::pair{0.90f, true}, std::pair{0.95f, true}})
    {
        Vehicle_ClearAnimState(racer);
        std::memset(v->stuntCounts, 0, sizeof v->stuntCounts);
        v->score = 0.0f;
        Vehicle_PlayAnimState(racer, kVehicleAnimStunt1Up);
        ASSERT_EQ(Vehicle_GetAnimState(racer), uint32_t(kVehicleAnimStunt1Up));
        // For a clip of 2 s and a share of 0.90 the time is set to 1.7601, and the frame's 0.04
        // brings it to 1.8001, just past ninety percent. The small extra keeps rounding from
        // leaving it short; at 0.89 it reaches 1.7801 and fails.
        const float length = AnimSet_GetClipLength(racer->animSet);
        // Where the next frame's advance leaves it.
        AnimSet_SetTime(racer->animSet, length * share - kFrame + 0.0001f);
        // All four wheels down make the next frame a landing.
        v->wheelsInContact = 4;
        Frames(1);
        EXPECT_EQ(Vehicle_GetStuntCount(racer, 0, 0) == 1, scored) << share;
        EXPECT_EQ(v->score > 0.0f, scored) << share << " scores outside the stunt mode too";
        if (!scored)
        {
            EXPECT_EQ(Vehicle_GetAnimState(racer), uint32_t(kVehicleAnimFallSmall)) << share;
        }
    }
}

TEST_F(VehicleHitsTest, TheChargedJumpStopsChargingAtItsPowerTimeAndJumpsAtMostThree)
{
    v->stuntProneTime = 1.0f;
    v->stuntPronePowerTime = 5.0f;
    v->stuntJumpPower = 1000;
    v->stuntJumpForward = 0.0f;
    v->up = g_upAxis;
    v->forward = {0.0f, 0.0f, 1.0f};
    v->speed = 25.0f; // at a standstill the pitch lets the charge fall
    v->wheelsInContact = 4;
    ForceAction(v, kVehicleActionStuntHigh, 1.0f);
    // 200 frames of 0.04 s are 8 s, well past the power time of 5, so the charge would overshoot
    // if it were not stopped.
    for (int frame = 0; frame < 200; ++frame)
        Vehicle_HandleStuntControls(racer, 0.04f);
    EXPECT_EQ(v->stuntState[kStuntCharge], 5.0f) << "held past the power time";

    // Released within the jump window, the next press jumps with charge / prone time, at most 3.
    float rise[2] = {};
    // With a prone time of 1 the charges ask for a jump of 1.5 and of 5. The second is cut to 3,
    // so it rises twice as fast as the first.
    for (const auto& [charge, slot] : {std::pair{1.5f, 0}, std::pair{5.0f, 1}})
    {
        const Vector3d still = {0.0f, 0.0f, 0.0f};
        // From rest, the upward speed afterwards is the jump's own.
        KhRigidBody_SetLinearVelocity(racer->body, &still);
        v->stuntState[kStuntCharge] = charge;
        v->stuntState[kStuntJumpWindow] = 1.0f;
        Vehicle_HandleStuntControls(racer, 0.04f);
        Vector3d velocity;
        KhRigidBody_GetLinearVelocity(racer->body, &velocity);
        rise[slot] = velocity.y;
        // The jump uses up the whole charge, even the part above the limit.
        EXPECT_EQ(v->stuntState[kStuntCharge], 0.0f);
    }
    ASSERT_GT(rise[0], 0.0f);
    EXPECT_NEAR(rise[1] / rise[0], 2.0f, 0.01f) << "3 rather than 5, against 1.5";
}

// 150 frames are 6 s, in which the explosion ends in a single race but stays in the other two
// modes.
TEST_F(VehicleHitsTest, WithoutLivesTheWreckStaysInBattleAndTheDeathRace)
{
    racers[0].lives = 0;
    for (const auto& [mode, stays] : {std::pair{uint32_t(GAME_MODE_BATTLE), true},
                                      std::pair{uint32_t(GAME_MODE_DEATH_RACE), true},
                                      std::pair{uint32_t(GAME_MODE_SINGLE_RACE), false}})
    {
        GameMode_Set(mode);
        // In the modes where the wreck stays, the explosion is still playing when the next case
        // begins; clearing it lets the new hit start its own.
        Vehicle_ClearAnimState(racer);
        v->damage = -1.0f;
        Vehicle_OnHit(racer);
        ASSERT_EQ(Vehicle_GetAnimState(racer), uint32_t(kVehicleAnimExplode));
        Frames(150);
        EXPECT_EQ(Vehicle_GetAnimState(racer) == kVehicleAnimExplode, stays) << mode;
    }
}
} // namespace
} // namespace test
