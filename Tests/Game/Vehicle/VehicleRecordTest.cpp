// The vehicle record around the sample kart: construction, the motion
// sample on flat ground, damage, scores, tallies, the drop to the ground, the
// top speed, the turbo push, the standings and the destructor's clean-up.
#include "VehicleFixture.h"

#include "Engine/Data/Config.h"
#include "Engine/Sound/SoundInternal.h"
#include "Kits/Physics/Havok.h"
#include "Objects/Projectile/Projectile.h"
#include "Scene/Batch/QuadBatch.h"
#include "Scene/Graph/Node.h"

#include <algorithm>
#include <cmath>

namespace test
{
namespace
{
class VehicleRecordTest : public VehicleTest
{
protected:
    static Vector3d Velocity(GameObject* racer)
    {
        Vector3d v;
        KhRigidBody_GetLinearVelocity(racer->body, &v);
        return v;
    }

    // Clears spin as well as motion, so a case starts at rest whatever the one before left in the
    // body.
    static void Stop(GameObject* racer)
    {
        const Vector3d zero = {0, 0, 0};
        KhRigidBody_SetLinearVelocity(racer->body, &zero);
        KhRigidBody_SetAngularVelocity(racer->body, &zero);
    }
};

TEST_F(VehicleRecordTest, ConstructionTakesThePhysicsVehicleAndItsSteering)
{
    GameObject* racer = Racer();
    ASSERT_NE(racer, nullptr);
    const Vehicle* v = VehicleOf(racer);
    const KhVehicle* k = v->khVehicle;
    EXPECT_EQ(Vehicle_GetPhysicsVehicle(racer), k);
    EXPECT_EQ(racer->gameTag, 1u);
    EXPECT_EQ(v->driveState, uint32_t(kVehicleHuman));
    // The three lists run in the same order, so index 4 is the analog cut-off speed in each: 20 in
    // the sample kart.
    const float copied[] = {v->steerLeftSpeed,  v->steerRightSpeed,        v->steerDecay,
                            v->steerAnalogSpeed, v->steerAnalogCutoffSpeed, v->accelerateSpeed,
                            v->brakeSpeed,       v->accelerateBrakeDecay};
    const float own[] = {KhVehicle_GetSteerLeftSpeed(k),      KhVehicle_GetSteerRightSpeed(k),
                         KhVehicle_GetSteerDecay(k),          KhVehicle_GetSteerAnalogSpeed(k),
                         KhVehicle_GetSteerAnalogCutoffSpeed(k), KhVehicle_GetAccelerateSpeed(k),
                         KhVehicle_GetBrakeSpeed(k),          KhVehicle_GetAccelerateBrakeDecay(k)};
    const float sample[] = {4, 4, 6, 8, 20, 5, 8, 6}; // the sample kart's Steering block
    // Checking against the physics vehicle shows that the values were copied, and checking against
    // the file's numbers shows that they were read. Either check alone would miss the other
    // mistake.
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_EQ(copied[i], own[i]) << i;
        EXPECT_EQ(copied[i], sample[i]) << i;
    }
    // Starts far above a real lap time, so that the first lap driven can be the best.
    EXPECT_EQ(Vehicle_GetBestLapTime(racer), 1000000.0f);
    EXPECT_STREQ(Vehicle_GetStuntName(racer), "No stunt");
    EXPECT_EQ(Vehicle_GetStuntTotal(racer), 0u);
    EXPECT_EQ(Vehicle_GetDamage(racer), 0.0f); // the reset makes it 100
    EXPECT_STREQ(Vehicle_GetName(racer), "Sample Kart");
    EXPECT_EQ(Vehicle_GetController(racer), nullptr);
    EXPECT_EQ(Vehicle_GetAction(racer, kVehicleActionRearView), nullptr);
}

TEST_F(VehicleRecordTest, ControllerActionsAreLookedUpByNameAndOwned)
{
    GameObject* racer = Racer();
    ASSERT_NE(racer, nullptr);
    KiController* controller = KiController_Create();
    ASSERT_NE(controller, nullptr);
    // Only these three names are bound, so TurnRight below has nothing to find and must be null.
    for (const char* name : {"TurnLeft", "ChangeView", "FeAction"})
        KiController_AddBindingByName(controller, name, 1, nullptr, 0, 0, 0.0f);
    Vehicle_SetController(racer, controller);
    EXPECT_EQ(Vehicle_GetController(racer), controller);
    const struct
    {
        uint32_t action;
        const char* name;
    } found[] = {{kVehicleActionTurnLeft, "TurnLeft"},
                 {kVehicleActionChangeView, "ChangeView"},
                 {kVehicleActionFeAction, "FeAction"}};
    for (const auto& f : found)
    {
        EXPECT_NE(Vehicle_GetAction(racer, f.action), nullptr) << f.name;
        EXPECT_EQ(Vehicle_GetAction(racer, f.action), KiController_FindActionByName(controller, f.name)) << f.name;
    }
    EXPECT_EQ(Vehicle_GetAction(racer, kVehicleActionTurnRight), nullptr);
    // Counted while the racer still holds its controller, so exactly one fewer afterwards shows
    // that the racer's destruction took the controller with it.
    const int32_t controllers = KiController_GetCount();
    Object_Destroy(racer);
    EXPECT_EQ(KiController_GetCount(), controllers - 1);
}

// From several headings on flat ground at full throttle, each sample is the
// physics vehicle's state of that moment and the one before.
TEST_F(VehicleRecordTest, SampleOfAKartDrivenOnFlatGround)
{
    Ground();
    GameObject* racer = Racer();
    ASSERT_NE(racer, nullptr);
    KhVehicle* k = Vehicle_GetPhysicsVehicle(racer);
    const Vehicle* v = VehicleOf(racer);
    // A reference to the live transmission, so each frame below reads the gear after that frame's
    // step.
    const VehicleTransmission& transmission = *KhVehicle_GetRaycastVehicle(k)->vehicle->transmission;
    for (float heading : {0.0f, 37.0f, 90.0f, 200.0f, 311.0f})
    {
        Place(racer, {0, 0.45f, 0}, heading);
        // The kart is still at speed from the heading before, and that motion would point the
        // wrong way for the new one.
        Stop(racer);
        bool secondGear = false;
        for (int frame = 0; frame < 150; ++frame)
        {
            // Full throttle forwards is -1 here, as the heading check further down confirms.
            KhVehicle_SetControls(k, 0.0f, -1.0f, 0, 0);
            Step(1);
            // Read before the sample overwrites it, because the sample has to move this value into
            // previousSpeed.
            const float before = v->speed;
            Vehicle_SampleState(racer);
            EXPECT_EQ(v->previousSpeed, before);
            EXPECT_EQ(v->speed, KhVehicle_GetSpeedMph(k));
            // The transmission counts its gears from 0 and the record from 1, so first gear is 0
            // there and 1 here.
            EXPECT_EQ(v->gear, int32_t(transmission.gear) + 1);
            EXPECT_EQ(v->engineRpm, KhVehicle_GetEngineRPM(k));
            // Latched over the run, since the kart need not be in second gear in the last frame.
            secondGear |= v->gear == 2;
        }
        // Miles per hour: about 2.24 a metre per second.
        const Vector3d u = Velocity(racer);
        // For example 20 m/s is 44.7 miles per hour. The length of the body's velocity is an
        // independent measure, unlike the speed getter compared in the loop.
        EXPECT_NEAR(v->speed, std::sqrt(u.x * u.x + u.y * u.y + u.z * u.z) * 2.237f, 0.5f) << heading;
        EXPECT_GT(v->speed, 30.0f) << heading;
        EXPECT_TRUE(secondGear) << heading;
        Vector3d at, up, forward;
        Object_GetPosition(racer, &at, &up, &forward);
        ExpectNear(v->position, at, 1e-5f);
        ExpectNear(v->up, up, 1e-5f);
        ExpectNear(v->forward, forward, 1e-5f);
        Vector3d side;
        // The side is up cross forward: up (0, 1, 0) and forward (0, 0, 1) give (1, 0, 0).
        // Swapping the two would turn the sign.
        Vec3_Cross(&side, &up, &forward);
        ExpectNear(v->side, side, 1e-5f);
        const float h = heading * kPi / 180.0f;
        // A heading of h degrees faces (sin h, cos h) in x and z, so 90 faces +x. A product above
        // 0.99 keeps the kart within about eight degrees of where it was pointed.
        EXPECT_GT(forward.x * std::sin(h) + forward.z * std::cos(h), 0.99f) << heading;
        EXPECT_EQ(Vehicle_GetWheelsInContact(racer), 4) << heading;
        // The ground is flat at height 0, so each wheel must touch near y = 0 with a normal
        // straight up.
        for (uint32_t i = 0; i < kVehicleWheelSlots; ++i)
        {
            EXPECT_EQ(v->wheelContact[i], 1u) << heading << " " << i;
            EXPECT_NEAR(v->wheelContactPoint[i].y, 0.0f, 0.05f) << heading << " " << i;
            ExpectNear(v->wheelContactNormal[i], g_upAxis, 1e-3f);
        }
    }
}

TEST_F(VehicleRecordTest, PrepareStartSamplesEachRacerAndSetsTheEngineSpeed)
{
    GameObject* a = Racer();
    GameObject* b = Racer();
    ASSERT_NE(b, nullptr);
    Place(a, {3, 2, 4});
    Place(b, {-3, 2, 4}, 90.0f);
    // The empty slot in the middle must be skipped without ending the loop, which b's sample after
    // it shows.
    GameObject* racers[] = {a, nullptr, b};
    Vehicles_PrepareStart(racers, 3);
    ExpectNear(VehicleOf(a)->position, {3, 2, 4}, 1e-4f);
    ExpectNear(VehicleOf(b)->forward, {1, 0, 0}, 1e-4f);
    EXPECT_EQ(VehicleOf(a)->engineSmoothedRpm, 1000.0f);
    EXPECT_EQ(VehicleOf(b)->engineSmoothedRpm, 1000.0f);
}

TEST_F(VehicleRecordTest, ScoresRoundToTheNearestWholeNumber)
{
    GameObject* racer = Racer();
    ASSERT_NE(racer, nullptr);
    const struct
    {
        float score;
        int32_t rounded;
    } cases[] = {{2.5f, 3}, {2.49f, 2}, {-0.5f, 0}, {-0.51f, -1}, {0.0f, 0}, {99.5f, 100}};
    for (const auto& c : cases)
    {
        Vehicle_SetScore(racer, c.score);
        EXPECT_EQ(Vehicle_GetScore(racer), c.rounded) << c.score;
    }
}

TEST_F(VehicleRecordTest, DamageChoosesThePhysicsVehiclesStage)
{
    GameObject* racer = Racer();
    ASSERT_NE(racer, nullptr);
    KhVehicle* k = Vehicle_GetPhysicsVehicle(racer);
    // Stage 0 keeps the front zone at 100, stage 1 puts it at 90, stage 2 at 40.
    const struct
    {
        float amount;
        float damage;
        float zoneHealth;
    } cases[] = {{51, 49, 90}, {75, 25, 90}, {75.5f, 24.5f, 40}, {90, 10, 40}, {40, 60, 100}, {50, 50, 100}};
    for (const auto& c : cases)
    {
        // The repair restores the zones as well as the meter here, so each case starts from an
        // undamaged kart. The check after it makes sure of that.
        Vehicle_Repair(racer, 100.0f);
        EXPECT_EQ(KhVehicle_GetZoneHealth(k, kKhZoneFront), 100.0f);
        Vehicle_ApplyDamage(racer, nullptr, c.amount);
        EXPECT_EQ(Vehicle_GetDamage(racer), c.damage) << c.amount;
        EXPECT_EQ(KhVehicle_GetZoneHealth(k, kKhZoneFront), c.zoneHealth) << c.amount;
        EXPECT_EQ(Vehicle_GetDamageFlashTime(racer), 0.0f); // the switch is off
    }
}

TEST_F(VehicleRecordTest, DamageFlashGrowsWithTheDamageUpToTwoSeconds)
{
    // The rules must be written and loaded before the damage is done, since both switches are read
    // from the game data.
    WriteConfigFile("Configs\\GameData.cfg", "GameData {\nMisc {\nDamageFlash = TRUE\nUseDirt = TRUE\n}\n}\n");
    GameData_Load();
    ASSERT_TRUE(GameData_GetDamageFlash());
    GameObject* racer = Racer();
    ASSERT_NE(racer, nullptr);
    Vehicle_Repair(racer, 100.0f);
    Vehicle_ApplyDamage(racer, nullptr, 10.0f);
    // 10 damage gives 0.5 s, a twentieth of a second for each point. At that rate the 60 below
    // would be 3 s, which the limit brings down to 2.
    EXPECT_FLOAT_EQ(Vehicle_GetDamageFlashTime(racer), 0.5f);
    Vehicle_ApplyDamage(racer, nullptr, -10.0f); // a repair by damage flashes nothing
    EXPECT_FLOAT_EQ(Vehicle_GetDamageFlashTime(racer), 0.5f);
    Vehicle_ApplyDamage(racer, nullptr, 60.0f);
    EXPECT_EQ(Vehicle_GetDamageFlashTime(racer), 2.0f);
    // With dirt on a repair sets the meter only.
    KhVehicle* k = Vehicle_GetPhysicsVehicle(racer);
    // Taken after the damage, so the repair below has something it could restore. The meter goes
    // back to 100 while the zone must keep this value.
    const float health = KhVehicle_GetZoneHealth(k, kKhZoneFront);
    Vehicle_Repair(racer, 100.0f);
    EXPECT_EQ(Vehicle_GetDamage(racer), 100.0f);
    EXPECT_EQ(KhVehicle_GetZoneHealth(k, kKhZoneFront), health);
}

TEST_F(VehicleRecordTest, SettersKeepTheirValuesInRange)
{
    GameObject* racer = Racer();
    ASSERT_NE(racer, nullptr);
    for (const auto& c : {std::pair<float, float>{1.7f, 1.0f}, {-0.2f, 0.0f}, {0.4f, 0.4f}})
    {
        Vehicle_SetNitroFuel(racer, c.first);
        EXPECT_EQ(Vehicle_GetNitroFuel(racer), c.second) << c.first;
    }

    // Tallies stop once the race is over for the vehicle, unless forced.
    Vehicle_SetTally(racer, 3, 5, 0);
    EXPECT_EQ(Vehicle_GetTally(racer, 3), 5u);
    VehicleOf(racer)->driveState = kVehicleFinished;
    EXPECT_TRUE(Vehicle_IsFinished(racer));
    Vehicle_SetTally(racer, 3, 7, 0);
    EXPECT_EQ(Vehicle_GetTally(racer, 3), 5u);
    Vehicle_SetTally(racer, 3, 7, 1);
    EXPECT_EQ(Vehicle_GetTally(racer, 3), 7u);
    EXPECT_EQ(Vehicle_GetTally(racer, 0), 0u);

    // The stunt gauges: charges over their times, 0..1.
    Vehicle_ReadStuntConfig(racer, nullptr);
    VehicleOf(racer)->stuntState[2] = 0.7f;
    VehicleOf(racer)->stuntState[3] = 0.125f;
    EXPECT_EQ(Vehicle_GetProneCharge(racer), 1.0f);
    EXPECT_FLOAT_EQ(Vehicle_GetPronePowerCharge(racer), 0.7f);
    EXPECT_FLOAT_EQ(Vehicle_GetJumpCharge(racer), 0.5f);
    // A charge time of 0 must give a full gauge and not a division by zero.
    VehicleOf(racer)->stuntJumpTime = 0.0f;
    EXPECT_EQ(Vehicle_GetJumpCharge(racer), 1.0f);

    // The limit itself does not count yet: exactly 2 s is not the wrong way, 2.01 s is.
    VehicleOf(racer)->wrongWayTime = 2.0f;
    EXPECT_FALSE(Vehicle_IsGoingWrongWay(racer));
    VehicleOf(racer)->wrongWayTime = 2.01f;
    EXPECT_TRUE(Vehicle_IsGoingWrongWay(racer));
}

// The height must be above 1,000, not equal to it. A drop keeps x and z but gives up the heading.
TEST_F(VehicleRecordTest, OnlyAVehicleParkedAboveAThousandDrops)
{
    Ground();
    GameObject* racer = Racer();
    ASSERT_NE(racer, nullptr);
    const struct
    {
        Vector3d at;
        Vector3d after;
    } cases[] = {
        {{10, 1000, 20}, {10, 1000, 20}},    // at the height: stays
        {{10, 1000.5f, 20}, {10, 5, 20}},    // over the ground: 5 above it
        {{500, 1200, -30}, {500, 150, -30}}, // no ground below: at the probe's top
        {{10, 40, 20}, {10, 40, 20}},
    };
    for (const auto& c : cases)
    {
        Place(racer, c.at, 90.0f);
        Vehicle_DropToGround(racer);
        Vector3d p, up, forward;
        Object_GetPosition(racer, &p, &up, &forward);
        ExpectNear(p, c.after, 1e-3f);
        const bool dropped = c.after.y != c.at.y;
        // Each case is placed at heading 90, facing +x. A dropped vehicle comes out facing +z,
        // heading 0, while one that stays keeps its direction, so an unwanted drop to the same
        // height would show here too.
        ExpectNear(forward, dropped ? Vector3d{0, 0, 1} : Vector3d{1, 0, 0}, 1e-4f);
    }
}

// Stands in for the ground type's function and halves the speed on whatever object it is given.
float HalfSpeed(const GameObject*)
{
    return 0.5f;
}

TEST_F(VehicleRecordTest, TopSpeedByDifficultyAndGround)
{
    GameObject* racer = Racer();
    ASSERT_NE(racer, nullptr);
    GameObject* ground = Racer(); // any object will do as the ground
    ASSERT_NE(ground, nullptr);
    const float top = KhVehicle_GetAbsoluteMaxSpeed(Vehicle_GetPhysicsVehicle(racer));
    EXPECT_EQ(top, 60.0f);
    const struct
    {
        uint32_t computer;
        uint32_t difficulty;
        bool onGround;
        bool groundType; // the ground type's function is installed
        // Only computers gain by difficulty: 1.075 at 2 and 1.15 at 3. The ground's factor
        // multiplies that, so 0.5 * 1.15 = 0.575, or 34.5 out of 60; adding the bonus to it would
        // give 0.65.
        float factor;
    } cases[] = {
        {0, 3, false, true, 1.0f},     {1, 0, false, true, 1.0f},    {1, 1, false, true, 1.0f},
        {1, 2, false, true, 1.075f},   {1, 3, false, true, 1.15f},   {0, 2, false, true, 1.0f},
        {0, 3, true, true, 0.5f},      {1, 3, true, true, 0.575f},   {1, 2, true, false, 1.075f},
    };
    for (const auto& c : cases)
    {
        VehicleOf(racer)->isComputer = c.computer;
        Game_SetDifficulty(c.difficulty);
        Vehicle_SetGroundObject(racer, c.onGround ? ground : nullptr);
        // Without an installed function the ground object has no effect, as the last case shows.
        // That case also leaves null installed, so HalfSpeed does not stay behind.
        Vehicles_SetGroundSpeedFn(c.groundType ? HalfSpeed : nullptr);
        EXPECT_FLOAT_EQ(Vehicle_GetTopSpeed(racer), top * c.factor)
            << c.computer << " " << c.difficulty << " " << c.onGround << " " << c.groundType;
    }
}

TEST_F(VehicleRecordTest, TurboPushesOncePerPassBelowItsSpeed)
{
    GameObject* racer = Racer();
    ASSERT_NE(racer, nullptr);
    Place(racer, {0, 5, 0}, 90.0f);
    Stop(racer);
    // Sampled once, at rest and facing +x, so the record keeps that speed and direction through
    // the cases and the pushes go along x.
    Vehicle_SampleState(racer);
    // One push is an impulse of 200, so it changes the speed by 200 over the mass.
    const float step = 200.0f / KhRigidBody_GetMass(racer->body);
    const struct
    {
        float turboTime;
        float turboSpeed;
        int pushes;
    } cases[] = {{1.0f, 10.0f, 1}, {0.0f, 10.0f, 0}, {1.0f, 0.0f, 0}, {0.5f, 10.0f, 2}, {-1.0f, 10.0f, 0}};
    for (const auto& c : cases)
    {
        Stop(racer);
        Vehicle_SetTurboTime(racer, c.turboTime);
        Vehicle_SetTurboSpeed(racer, c.turboSpeed);
        // The cases that expect no push still need one call, or they would prove nothing. The last
        // step in the table with pushes calls twice and must gain two steps of speed.
        for (int i = 0; i < std::max(c.pushes, 1); ++i)
            Vehicle_ApplyTurboPush(racer);
        ExpectNear(Velocity(racer), {step * c.pushes, 0, 0}, 1e-3f);
    }
}

// A pickup's jolt: 15 damage and a kick upwards of 2,000 to 5,000 near the
// node, the same from the same seed.
TEST_F(VehicleRecordTest, JoltDamagesAndKicksUpwards)
{
    GameObject* racer = Racer();
    ASSERT_NE(racer, nullptr);
    const float mass = KhRigidBody_GetMass(racer->body);
    float low = 1e9f, high = 0.0f;
    for (uint32_t seed = 1; seed <= 12; ++seed)
    {
        Place(racer, {0, 50, 0});
        Stop(racer);
        // The meter is refilled for each seed, so a single jolt must leave exactly 85.
        Vehicle_SetDamage(racer, 100.0f);
        GameRandom_Seed(seed);
        Vehicle_Jolt(racer);
        EXPECT_EQ(Vehicle_GetDamage(racer), 85.0f);
        const Vector3d v = Velocity(racer);
        // The kart starts at rest, so its mass times the upward speed is the kick itself. The 1
        // either way allows for rounding.
        EXPECT_GE(v.y * mass, 2000.0f - 1.0f) << seed;
        EXPECT_LE(v.y * mass, 5000.0f + 1.0f) << seed;
        low = std::min(low, v.y);
        high = std::max(high, v.y);
        Stop(racer);
        // The same seed again from rest must give the same upward speed. The second jolt's damage
        // is not looked at, so the meter is not refilled.
        GameRandom_Seed(seed);
        Vehicle_Jolt(racer);
        EXPECT_EQ(Velocity(racer).y, v.y) << seed;
    }
    // A kick of constant size would pass both the range and the repeat checks, so the seeds must
    // also spread over more than 1,000.
    EXPECT_GT(high - low, 1000.0f / mass); // the kicks differ
}

TEST_F(VehicleRecordTest, HoldStillKeepsOnlyTheHandbrake)
{
    GameObject* racer = Racer();
    ASSERT_NE(racer, nullptr);
    KhVehicle* k = Vehicle_GetPhysicsVehicle(racer);
    // Steering and throttle are set first, so that finding them at 0 afterwards shows they were
    // cleared and not just never used.
    KhVehicle_SetControls(k, 1.0f, -1.0f, 0, 1);
    Vehicle_HoldStill(racer, 1);
    const VehicleDriverInput& input = *KhVehicle_GetRaycastVehicle(k)->vehicle->driverInput;
    EXPECT_EQ(input.steeringInput, 0.0f);
    EXPECT_EQ(input.throttleInput, 0.0f);
    EXPECT_TRUE(input.handbrakeInput);
    EXPECT_FALSE(input.reverseRequest);
}

TEST_F(VehicleRecordTest, StandingsFindTheFirstPlaceOfAPlayer)
{
    // Vehicles_Init: no one placed, the previous standings in index order.
    FrontEnd_GetData()->vehicleCount = 16;
    GameData_SetMaxVehicles(16);
    Game_SetRacerCount(8);
    GameMode_Set(GAME_MODE_SINGLE_RACE);
    for (uint32_t p = 0; p < kStandingsPlaces; ++p)
        EXPECT_EQ(Standings_GetPlayerAtPlace(p), -1) << p;
    // With no one placed the current search finds nothing, while the previous standings start in
    // index order, so player 5 is found at 5.
    EXPECT_EQ(Standings_FindPlace(0), kNoPlace);
    EXPECT_EQ(Standings_FindPreviousPlace(5), 5);

    const struct
    {
        uint32_t racers;
        std::vector<int32_t> places;
        int32_t player;
        int32_t found;
    } cases[] = {
        {8, {3, 5, 1, 5}, 5, 1},       // twice: the first
        {8, {3, 5, 1}, 7, kNoPlace},   // not placed
        {0, {3, 5}, 3, kNoPlace},      // no racers
        {2, {3, 5, 1}, 1, kNoPlace},   // beyond the racers
        {2, {3, 5, 1}, 5, 1},
        {16, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 9}, 9, 15},
    };
    for (const auto& c : cases)
    {
        // A case writes only as many places as it lists, so without the reset the fourth place of
        // the first case would still hold player 5 in the second.
        Standings_Reset();
        Game_SetRacerCount(c.racers);
        for (uint32_t p = 0; p < c.places.size(); ++p)
            Standings_SetPlayerAtPlace(p, c.places[p]);
        EXPECT_EQ(Standings_FindPlace(c.player), c.found) << c.player;
        // After saving, the previous standings must answer exactly as the current ones do,
        // including where no place is found.
        Standings_SaveCurrent();
        EXPECT_EQ(Standings_FindPreviousPlace(c.player), c.found) << c.player;
    }
    // The reset empties the current standings only. The last save had player 9 at place 15, and
    // that must still be found.
    Standings_Reset();
    EXPECT_EQ(Standings_GetPlayerAtPlace(1), -1);
    EXPECT_EQ(Standings_FindPreviousPlace(9), 15); // kept from the last save
    EXPECT_EQ(Vehicles_GetMessageHash(kVehicleMessageDamage), Hash_String("damage", 1, 1));
    EXPECT_EQ(Vehicles_GetMessageHash(kVehicleMessageWeatherChange), Hash_String("Weather Change", 1, 1));
}

// Everything a racer's record takes on is given back with the object.
TEST_F(VehicleRecordTest, NothingOutlivesTheDestructor)
{
    WriteKartVariant("Configs\\Vehicles\\Held.cfg",
                     TestSoundBlock() +
                         "Shadow {\nShadowFile = Textures\\Loading\\Loading01.png\nShadowAlpha = 1\n}\n"
                         "Wake {\nWakeFile = Textures\\Loading\\Loading02.png\nWakeAlpha = 2\n}\n",
                     KartSource("Configs/Projectiles/SampleSet.cfg"));
    // The projectile and collision set-up comes before the first count, so what it makes for
    // itself is not taken for something a racer left behind.
    ObjectCollision_RegisterListeners();
    Projectiles_Init();
    Projectile_Register();
    Projectiles_LoadTypes("configs\\projectiles\\projectileDefs.cfg");

    // A pool that does not exist counts as empty, so its count can be compared before and after
    // without a separate check.
    const auto count = [](Pool* p) { return p ? Pool_GetCount(p) : 0; };
    struct Held
    {
        int32_t voices, entries, textures, nodes, bodies, vehicles, objects, controllers;
    };
    const auto held = [&] {
        return Held{count(Sound_GetModule().voices), count(SoundList_GetPool()), count(QuadBatch_GetTexturePool()),
                    count(Node_GetPool()),        count(world->rigidBodies), count(world->vehicles),
                    count(pool),                  KiController_GetCount()};
    };
    // Taken once, before either racer, so whatever the human leaves behind would also show in the
    // computer's round.
    const Held before = held();
    for (uint32_t computer : {0u, 1u})
    {
        GameObject* racer = Racer("Configs\\Vehicles\\Held.cfg", computer);
        ASSERT_NE(racer, nullptr);
        ConfigEntry* config = Config_Load("Configs\\Vehicles\\Held.cfg");
        ASSERT_NE(config, nullptr);
        Vehicle_ReadEngineSoundConfig(racer, config, 0, 1);
        Vehicle_ReadShadowWakeConfig(racer, config);
        Vehicle_LoadProjectiles(racer, "Configs\\Vehicles\\Held.cfg");
        // Released while the racer lives on: the sounds and the update below have to work from
        // what the record took over.
        Config_Release(config);
        Vehicle_SetController(racer, KiController_Create());
        Vehicle_StartEngineSounds(racer);
        Vehicle_PlayScrapeSound(racer, 3.0f);
        VehicleSoundFrame frame{kRacePhaseRunning, 0, 0};
        // The frame time is set before the sound update that follows it, so that update runs with
        // a known 0.04 s.
        Game_SetFrameTime(0.04f);
        Vehicle_UpdateEngineSound(racer, &frame); // the skid loop starts
        const Vehicle* v = VehicleOf(racer);
        // Equal counts at the end would mean nothing had the racer taken on nothing, so each thing
        // it should hold is checked first.
        EXPECT_NE(v->soundGroup, 0u);
        EXPECT_NE(v->engineVoices[3], nullptr);
        EXPECT_NE(v->skidVoice, nullptr);
        EXPECT_NE(v->scrapeVoice, nullptr);
        EXPECT_NE(v->shadowTexture, nullptr);
        EXPECT_NE(v->wakeTexture, nullptr);
        EXPECT_NE(v->projectileSet, nullptr);
        EXPECT_NE(v->controller, nullptr);
        EXPECT_GT(count(Sound_GetModule().voices), before.voices);
        // This single call has to give everything back; nothing is stopped or released by hand
        // beforehand, though the engine, skid and scrape voices are still held.
        Object_Destroy(racer);
        const Held after = held();
        EXPECT_EQ(after.voices, before.voices) << computer;
        EXPECT_EQ(after.entries, before.entries) << computer;
        EXPECT_EQ(after.textures, before.textures) << computer;
        EXPECT_EQ(after.nodes, before.nodes) << computer;
        EXPECT_EQ(after.bodies, before.bodies) << computer;
        EXPECT_EQ(after.vehicles, before.vehicles) << computer;
        EXPECT_EQ(after.objects, before.objects) << computer;
        EXPECT_EQ(after.controllers, before.controllers) << computer;
    }
    // Shut down only after the last count, so that it cannot clear away something a racer left
    // behind.
    Projectiles_Shutdown();
}
} // namespace
} // namespace test
