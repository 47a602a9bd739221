// The sample kart assembled from its configuration and its scene's nulls,
// refused when either is not whole, and driven through the wrapper's controls.
#include "SampleKartFixture.h"

#include "Engine/Base/Pool.h"

#include <limits>
#include <string>

namespace test
{
using AssemblyTest = SampleKartTest;

// Controls are set before each step, with -1 as full throttle and 1 as full brake. At 0.04 s a
// step, 25 frames make a second, so the kart drives for 15 s and then brakes for 8 s.
TEST_F(AssemblyTest, TheSampleKartDrivesLikeAKart)
{
    Ground();
    KhRaycastVehicle* v = Placed({0, kRestHeight, -300});
    ASSERT_NE(v, nullptr);
    // 0.5235988 radians is 30 degrees.
    EXPECT_NEAR(KhRaycastVehicle_GetMaxSteeringAngle(v), 0.5235988f, 1e-6f);
    EXPECT_NEAR(KhRaycastVehicle_GetMaxSpeedFullSteeringAngle(v), 10.0f, 1e-4f);
    EXPECT_EQ(KhRaycastVehicle_GetWheelCount(v), 4u);
    EXPECT_EQ(KhRaycastVehicle_GetGearCount(v), 2u);
    // Wheels are numbered from 0, so 4 is the first index past the end and gives null instead of a
    // body.
    EXPECT_EQ(KhRaycastVehicle_GetWheelBody(v, 4), nullptr);
    EXPECT_FLOAT_EQ(KhRaycastVehicle_GetMaxDisplayRPM(v), 7000);
    EXPECT_FLOAT_EQ(KhRigidBody_GetMass(KhRaycastVehicle_GetChassisBody(v)), 150);

    // Forward speed about 3 s in, checked apart from the final speed so that a kart which gets
    // there far too slowly still fails.
    float at3 = 0;
    for (int frame = 0; frame < 15 * 25; ++frame)
    {
        KhRaycastVehicle_SetControls(v, 0, -1, 0, 0);
        KhWorld_Step(world, 0.04f);
        if (frame == 3 * 25)
            at3 = ForwardSpeed(v);
    }
    EXPECT_GT(at3, 12.0f);
    EXPECT_NEAR(ForwardSpeed(v), 25.0f, 2.0f);
    // 61 mph is about 27.3 m/s, a little over the 27 m/s that the check on forward speed allows.
    EXPECT_LE(KhRaycastVehicle_GetSpeedMph(v), 61.0f) << "MaxSpeed cuts the throttle";
    EXPECT_EQ(KhRaycastVehicle_GetGearNumber(v), 2);
    EXPECT_GT(KhRaycastVehicle_GetEngineRPM(v), 4000);
    for (uint32_t i = 0; i < 4; ++i)
    {
        EXPECT_TRUE(KhRaycastVehicle_IsWheelInContact(v, i));
        Vector3d point, normal;
        KhRaycastVehicle_GetWheelContactNormal(v, i, &normal);
        EXPECT_NEAR(normal.y, 1.0f, 1e-4f);
        EXPECT_NEAR(KhRaycastVehicle_GetWheelContactPoint(v, i, &point)->y, 0.0f, 1e-3f);
        // The wheel bodies follow their wheels.
        Vector3d wheel;
        KhRigidBody_GetPosition(KhRaycastVehicle_GetWheelBody(v, i), &wheel);
        // The wheel radius is 0.15 and the ground is at y = 0, so a wheel standing on it has its
        // centre 0.15 up.
        EXPECT_NEAR(wheel.y, 0.15f, 0.02f) << i;
    }

    // Brake to a stop, then holding the brake backs it up.
    for (int frame = 0; frame < 8 * 25; ++frame)
    {
        KhRaycastVehicle_SetControls(v, 0, 1, 0, 0);
        KhWorld_Step(world, 0.04f);
    }
    EXPECT_TRUE(KhRaycastVehicle_IsReversing(v));
    // Forward speed is signed, so backing up reads as negative.
    EXPECT_LT(ForwardSpeed(v), -1.0f);
}

// Each case changes one piece of an otherwise whole configuration and expects creation to return
// null with nothing left in the world. The changes cover bad axle numbers, missing entries, a
// renamed section, missing models, a zero radius and counts far too large to build.
TEST_F(AssemblyTest, AnIncompleteVehicleIsRefused)
{
    // The text to find in the sample configuration and what replaces it. An empty replacement
    // takes the entry out.
    const struct
    {
        const char* from;
        const char* to;
    } cases[] = {
        {"Wheel3AttachedToAxle = 1", "Wheel3AttachedToAxle = 2"},
        {"Wheel2AttachedToAxle = 1\n    Wheel3AttachedToAxle = 1",
         "Wheel2AttachedToAxle = 0\n    Wheel3AttachedToAxle = 0"},
        {"NumberOfEVCs = 1", "NumberOfEVCs = 2"},
        {"DownShiftRPM = 1800", ""},
        {"NumberOfGears = 2", "NumberOfGears = 0"},
        {"CoordinateSystem = 6", "CoordinateSystem = 12"},
        {"Wheel3P = Objects\\Vehicles\\KartWheel.lwo", "Wheel3P = Objects\\Vehicles\\Missing.lwo"},
        {"ChassisP = Objects\\Vehicles\\KartChassis.lwo", ""},
        {"NumberOfSkidPoints = 64", ""},
        {"  Aerodynamics {", "  Aero {"},
        {"NumberOfWheels = 4", "NumberOfWheels = 4000"},
        {"NumberOfGears = 2", "NumberOfGears = 4000000000"},
        {"NumberOfSkidPoints = 64", "NumberOfSkidPoints = 4000000000"},
        {"Wheel1Radius = 0.15", "Wheel1Radius = 0"},
    };
    // Counted before the first attempt. A refusal may come after some bodies have been made, and
    // those must be gone again when Create returns.
    const int32_t bodies = Pool_GetCount(world->rigidBodies);
    for (const auto& c : cases)
    {
        WriteKartConfig(c.from, c.to);
        EXPECT_EQ(Create(), nullptr) << c.from << " -> " << c.to;
        EXPECT_EQ(Pool_GetCount(world->rigidBodies), bodies) << "nothing left behind: " << c.from;
    }
    // The vehicle scene: absent, missing, or without a wheel's null.
    WriteKartScene("KartNoWheel", "AddNullObject RRWheel", "AddNullObject RRWheelNut");
    const std::string scene = "VehicleLws = Scenes\\Vehicles\\Kart.lws";
    for (const char* to : {"", "VehicleLws = Scenes\\Vehicles\\Missing.lws",
                           "VehicleLws = Scenes\\Vehicles\\KartNoWheel.lws"})
    {
        WriteKartConfig(scene, to);
        EXPECT_EQ(Create(), nullptr) << to;
        EXPECT_EQ(Pool_GetCount(world->rigidBodies), bodies) << to;
        // A scene that loads but lacks a null must still be released when the assembly gives up.
        EXPECT_EQ(Pool_GetCount(Scene_GetPool()), 0) << "the scene goes too: " << to;
    }
    EXPECT_EQ(KhRaycastVehicle_Create("Configs\\Missing.cfg", world, KhPick_GetSolver(), 0), nullptr);
    // Writing the file unchanged and building from it shows that the refusals above came from the
    // changes and not from the set-up.
    WriteKartConfig();
    EXPECT_NE(Create(), nullptr) << "the whole file still builds";
    EXPECT_EQ(Pool_GetCount(Scene_GetPool()), 0) << "the vehicle scene serves only the assembly";
}

// Pulling the handbrake lowers the rear wheels' viscosity from 0.05 to 0.02. It goes back once the
// kart is under 5 mph, and stays back for as long as the handbrake is held.
TEST_F(AssemblyTest, HandbrakeSwitchesTheWheelsViscosity)
{
    Ground();
    KhRaycastVehicle* v = Placed({0, kRestHeight, -300});
    ASSERT_NE(v, nullptr);
    // A reference to the live wheels, so each check below reads the present values.
    const VehicleWheels& wheels = *v->vehicle->wheels;
    for (int frame = 0; frame < 6 * 25; ++frame)
    {
        KhRaycastVehicle_SetControls(v, 0, -1, 0, 0);
        KhWorld_Step(world, 0.04f);
    }
    // The kart has to be well above 5 mph here, or the release would come before the lowered value
    // could be seen.
    ASSERT_GT(KhRaycastVehicle_GetSpeedMph(v), 30.0f);
    KhRaycastVehicle_SetControls(v, 0, 0, 1, 0);
    // The change is there as soon as the controls are set, with no step between. Front wheel 0
    // keeps its value.
    EXPECT_FLOAT_EQ(wheels.viscosityFriction[2], 0.02f);
    EXPECT_FLOAT_EQ(wheels.viscosityFriction[0], 0.05f);
    bool released = false;
    // The limit of 20 s turns a release that never comes into a failed check instead of an endless
    // loop.
    for (int frame = 0; frame < 20 * 25 && !released; ++frame)
    {
        // Step first, controls second: the speed checked below is then the same one SetControls
        // saw when it decided whether to release.
        KhWorld_Step(world, 0.04f);
        KhRaycastVehicle_SetControls(v, 0, 0, 1, 0);
        released = wheels.viscosityFriction[2] == 0.05f;
        if (!released)
        {
            EXPECT_GE(KhRaycastVehicle_GetSpeedMph(v), 5.0f);
        }
    }
    EXPECT_TRUE(released) << "back under 5 mph while still held";
    KhRaycastVehicle_SetControls(v, 0, 0, 1, 0);
    EXPECT_FLOAT_EQ(wheels.viscosityFriction[2], 0.05f) << "not again while held";
}

// The push changes the chassis's velocity inside SetControls itself, so it is measured across that
// one call, with no step in between.
TEST_F(AssemblyTest, ExtraPushNeedsThrottleContactAndNoHandbrake)
{
    WriteKartConfig("ExtraPushStrength = 0\n    ExtraPushMaxSpeed = 0",
                    "ExtraPushStrength = 30\n    ExtraPushMaxSpeed = 20");
    Ground();
    KhRaycastVehicle* v = Placed();
    ASSERT_NE(v, nullptr);
    // One second without controls lets the kart settle on its wheels, as the push depends on wheel
    // contact.
    for (int frame = 0; frame < 25; ++frame)
    {
        KhRaycastVehicle_SetControls(v, 0, 0, 0, 0);
        KhWorld_Step(world, 0.04f);
    }
    ASSERT_TRUE(KhRaycastVehicle_IsWheelInContact(v, 0));
    ASSERT_LT(KhRaycastVehicle_GetSpeedMph(v), 1.0f);
    const struct
    {
        float throttle;
        uint32_t handbrake;
        // 30 / 150 = 0.2 m/s for each call that qualifies. Two cases push, so the kart gains about
        // 0.4 m/s in all and stays far below the maximum speed of 20.
        float push; // m/s along the chassis's forward axis at once: 30 / 150 kg
    } cases[] = {
        {-1, 0, 0.2f},
        {-0.1f, 0, 0.2f}, // any drive, not scaled by it
        {0, 0, 0},
        {1, 0, 0}, // braking
        {-1, 1, 0},
    };
    for (const auto& c : cases)
    {
        const float before = ForwardSpeed(v);
        KhRaycastVehicle_SetControls(v, 0, c.throttle, c.handbrake, 0);
        EXPECT_NEAR(ForwardSpeed(v) - before, c.push, 1e-4f) << c.throttle << " " << c.handbrake;
    }

    // Off the ground no wheel is in contact: no push.
    KhRaycastVehicle* high = Create();
    ASSERT_NE(high, nullptr);
    // Ten units up, and 5 to the side to keep clear of the first kart.
    const Vector3d up = {5, 10, 0};
    KhRigidBody_SetPosition(KhRaycastVehicle_GetChassisBody(high), &up);
    // The step brings the wheels' contact state up to date with the new position before it is
    // checked.
    KhWorld_Step(world, 0.04f);
    ASSERT_FALSE(KhRaycastVehicle_IsWheelInContact(high, 0));
    const float before = ForwardSpeed(high);
    KhRaycastVehicle_SetControls(high, 0, -1, 0, 0);
    EXPECT_FLOAT_EQ(ForwardSpeed(high), before);
}

// Freezing is a state and not a count: two freezes in a row are undone by the single release
// below.
TEST_F(AssemblyTest, FreezingStopsAndPinsIt)
{
    Ground();
    KhRaycastVehicle* v = Placed();
    ASSERT_NE(v, nullptr);
    KhRigidBody* chassis = KhRaycastVehicle_GetChassisBody(v);
    KhRaycastVehicle_SetFrozen(world, v, 0); // running already: nothing
    KhRaycastVehicle_SetFrozen(world, v, 1);
    KhRaycastVehicle_SetFrozen(world, v, 1);
    Vector3d before = Position(chassis);
    for (int frame = 0; frame < 50; ++frame)
    {
        // Full throttle for two seconds while frozen must not move the chassis along z, and the
        // same drive after the release must.
        KhRaycastVehicle_SetControls(v, 0, -1, 0, 0);
        KhWorld_Step(world, 0.04f);
    }
    EXPECT_FLOAT_EQ(Position(chassis).z, before.z);
    KhRaycastVehicle_SetFrozen(world, v, 0);
    for (int frame = 0; frame < 50; ++frame)
    {
        KhRaycastVehicle_SetControls(v, 0, -1, 0, 0);
        KhWorld_Step(world, 0.04f);
    }
    EXPECT_GT(Position(chassis).z, before.z + 1.0f);
}

// The configuration asks for a manual gearbox. Creating with the flag at 1 overrides that, giving
// automatic reverse and an automatic gearbox.
TEST_F(AssemblyTest, SteeringLimitsAndTheCallerFlag)
{
    WriteKartConfig("ManualGearbox = FALSE", "ManualGearbox = TRUE");
    KhRaycastVehicle* manual = Create();
    ASSERT_NE(manual, nullptr);
    KhRaycastVehicle* forced = Create(1);
    ASSERT_NE(forced, nullptr);
    auto model = [](KhRaycastVehicle* v) { return v->vehicle; };
    EXPECT_FALSE(model(manual)->driverInput->automaticReverse);
    EXPECT_TRUE(model(forced)->driverInput->automaticReverse);
    EXPECT_FALSE(model(forced)->transmission->d.manualGearbox);

    // An angle of 0 leaves the maximum angle as it was, while the speed of 15 replaces the live
    // limit. The getter goes on reporting the configured 10.
    KhRaycastVehicle_SetSteeringLimits(forced, 0, 15);
    EXPECT_FLOAT_EQ(model(forced)->steering->fullAngleSpeed, 15);
    EXPECT_NEAR(model(forced)->steering->maxAngle, 0.5235988f, 1e-6f);
    EXPECT_NEAR(KhRaycastVehicle_GetMaxSpeedFullSteeringAngle(forced), 10.0f, 1e-4f) << "the configured value";

    // About 60 mph. Damping by 0.5 halves it at once, from 26.8225 to 13.41125 m/s, without a
    // step.
    Vector3d fast = {0, 0, 26.8225f};
    KhRigidBody_SetLinearVelocity(KhRaycastVehicle_GetChassisBody(forced), &fast);
    KhRaycastVehicle_DampVelocity(forced, 0.5f);
    Vector3d slowed;
    KhRigidBody_GetLinearVelocity(KhRaycastVehicle_GetChassisBody(forced), &slowed);
    EXPECT_NEAR(slowed.z, 13.41125f, 1e-3f);
}

TEST_F(AssemblyTest, ControlsAreClampedToTheirRangesAndNotANumberReadsAsZero)
{
    Ground();
    KhRaycastVehicle* v = Placed({0, kRestHeight, -300});
    ASSERT_NE(v, nullptr);
    // A reference to the live input, so that each call's effect is read straight after it.
    const VehicleDriverInput& input = *v->vehicle->driverInput;
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const struct
    {
        float steering, throttle;
        float steeringInput, throttleInput;
    } cases[] = {
        {0.5f, -0.25f, 0.5f, -0.25f}, {2, -3, 1, -1}, {-2, 5, -1, 1}, {inf, -inf, 1, -1}, {nan, nan, 0, 0},
    };
    // Out-of-range values, infinities included, stop at the nearer end of -1 to 1. The comparisons
    // are exact because a clamped value is the limit itself.
    for (const auto& c : cases)
    {
        KhRaycastVehicle_SetControls(v, c.steering, c.throttle, 0, 0);
        EXPECT_EQ(input.steeringInput, c.steeringInput) << c.steering;
        EXPECT_EQ(input.throttleInput, c.throttleInput) << c.throttle;
    }

    // Driving along, one frame of each: full lock at most, and the kart goes on.
    const float lock = KhRaycastVehicle_GetMaxSteeringAngle(v);
    // The extreme value comes at frame 25 only, with straight driving before and after, so any
    // lasting harm to the state has 24 more frames to show.
    for (float steering : {2.0f, -2.0f, nan})
    {
        for (int frame = 0; frame < 50; ++frame)
        {
            KhRaycastVehicle_SetControls(v, frame == 25 ? steering : 0.0f, -1, 0, 0);
            KhWorld_Step(world, kFrame);
            // A NaN that got into the state would spread from step to step, so this is checked on
            // each frame and ends the test at the first failure.
            ASSERT_TRUE(Finite(v)) << steering << " " << frame;
            ASSERT_LE(std::fabs(v->vehicle->steering->wheelAngles[0]), lock + 1e-6f) << steering;
        }
    }
    EXPECT_GT(ForwardSpeed(v), 10.0f);
}
} // namespace test
