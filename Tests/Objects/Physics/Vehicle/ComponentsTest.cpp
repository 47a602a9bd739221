// The components' rules, case by case, each component updated on its own.
#include "KartFixture.h"

#include <cmath>

namespace test
{
namespace
{
// Builds a vehicle from blueprints that each test may alter first. The tests then write a
// component's inputs directly into the other components, call its Update alone and read its
// results, so no world step mixes in.
class ComponentsTest : public KartTest
{
  protected:
    RaycastVehicle& Vehicle(const KartBlueprints& b = KartBlueprints()) { return *Build(b).vehicle; }
    // Sets the vehicle's clock by hand, in whole seconds and a fraction, so that tests of delays
    // can land exactly on a limit or just past it.
    static void At(RaycastVehicle& v, uint32_t whole, float fraction = 0)
    {
        v.time.whole = whole;
        v.time.fraction = fraction;
    }
};
} // namespace

// Two straight pieces that meet at the knee: slope 0.5 up to an input of 0.7, then 0.65 / 0.3 up
// to full lock. An input of 0.85 gives 0.35 + 0.15 * 2.1667 = 0.675, and negative inputs mirror
// this.
TEST_F(ComponentsTest, SteeringCurve)
{
    VehicleDriverInput input{VehicleDriverInputData()};
    EXPECT_FLOAT_EQ(input.kneeOutput, 0.35f);
    EXPECT_NEAR(input.secondSlope, 0.65f / 0.3f, 1e-5f);
    const struct
    {
        float in, out;
    } cases[] = {{0.05f, 0.025f}, {0.7f, 0.35f}, {1.0f, 1.0f}, {-1.0f, -1.0f}, {-0.5f, -0.25f}, {0.85f, 0.675f}};
    for (const auto& c : cases)
        EXPECT_NEAR(input.Shape(c.in), c.out, 1e-5f) << c.in;
    // Zero comes back as negative zero. It compares equal to 0, so only the sign bit can tell.
    EXPECT_TRUE(std::signbit(input.Shape(0.0f)));
}

// Negative throttle drives and positive brakes. In reverse the two pedals swap, so the same
// positive throttle that engaged reverse then drives the kart backwards.
TEST_F(ComponentsTest, PedalsAndAutomaticReverse)
{
    RaycastVehicle& v = Vehicle();
    VehicleDriverInput& in = *v.driverInput;
    const struct
    {
        float throttle;
        bool inReverse;
        float speed;
        float accelerator, brake;
        bool reverse;
    } cases[] = {
        {-1.0f, false, 0, 1.0f, 0.0f, false}, // drive
        {0.5f, false, 5, 0.0f, 0.5f, false},  // brake while moving
        {0.5f, false, 0, 0.0f, 0.5f, true},   // brake at a standstill engages reverse
        {0.5f, true, 0, 0.5f, 0.0f, true},    // then it drives backwards
        {-1.0f, true, 3, 0.0f, 1.0f, true},   // in reverse and not slow: stays
        {0.05f, true, 1, 0.05f, 0.0f, false}, // slow and released: leaves
    };
    // One driver input runs through the cases in turn, so the reverse request left by one case is
    // there when the next begins. Their order matters.
    for (const auto& c : cases)
    {
        // The transmission's flag says whether reverse is engaged, while the input's own flag is
        // the request. That is why the third case still brakes although it asks for reverse.
        v.transmission->reverse = c.inReverse;
        // Forward is +z here, so a positive speed in the table means rolling backwards.
        v.chassis->body.linearVelocity = {0, 0, -c.speed};
        in.throttleInput = c.throttle;
        in.Update();
        EXPECT_FLOAT_EQ(in.accelerator, c.accelerator) << c.throttle << " " << c.inReverse;
        EXPECT_FLOAT_EQ(in.brake, c.brake) << c.throttle << " " << c.inReverse;
        EXPECT_EQ(in.reverse, c.reverse) << c.throttle << " " << c.inReverse;
    }
}

// Above the full-angle speed the angle falls with the square of the ratio: at 20 it is (10 / 20)²
// = 1/4 of the full angle. Going backwards does not reduce it, as the case of -30 shows.
TEST_F(ComponentsTest, SteeringFallsOffWithTheSquareOfSpeed)
{
    RaycastVehicle& v = Vehicle();
    v.driverInput->steering = 1.0f;
    const float full = v.steering->maxAngle;
    const struct
    {
        float forwardSpeed, angle;
    } cases[] = {{0, full}, {5, full}, {20, full / 4}, {-30, full}};
    for (const auto& c : cases)
    {
        v.chassis->body.linearVelocity = {0, 0, c.forwardSpeed}; // coordinate system 6: forward +z
        v.steering->Update();
        EXPECT_NEAR(v.steering->angle, c.angle, 1e-6f) << c.forwardSpeed;
        EXPECT_FLOAT_EQ(v.steering->wheelAngles[0], v.steering->angle);
        EXPECT_EQ(v.steering->wheelAngles[2], 0.0f) << "a wheel that does not steer";
    }
    // A full-angle speed of 0 keeps the full angle, standing or moving.
    VehicleSteeringData limits(4);
    limits.maxSteeringAngle = 0.5f;
    limits.doesSteer = {1, 1, 0, 0};
    // With a full-angle speed of 0 the falling-off formula would give (0 / 15)² = 0 and no
    // steering when moving, and 0 / 0 when standing, so zero has to count as no limit.
    v.steering->Reinit(limits);
    for (float speed : {0.0f, 15.0f})
    {
        v.chassis->body.linearVelocity = {0, 0, speed};
        v.steering->Update();
        EXPECT_FLOAT_EQ(v.steering->angle, 0.5f) << speed;
    }
}

TEST_F(ComponentsTest, EngineSpeedAndTorqueCurve)
{
    VehicleEngineData d; // defaults: 1000, 4000, 6000 RPM, 800 N m, clutch slip 2000
    const struct
    {
        float transmission, accelerator, rpm;
    } speeds[] = {{0, 1, 3000}, {750, 1, 2000}, {999, 1, 2996}, {1000, 1, 1000}, {400, 0.5f, 2000}, {5000, 1, 5000}};
    // Below 1000 RPM the clutch slips and the accelerator adds up to 2000: a still transmission
    // gives 1000 + 2000 = 3000, and 400 at half accelerator gives 1000 + 1000 = 2000. From 1000
    // the engine turns with the transmission, hence the drop from 2996 to 1000 between 999 and
    // 1000.
    for (const auto& c : speeds)
        EXPECT_NEAR(VehicleEngine::SpeedFor(d, c.transmission, c.accelerator), c.rpm, 1.0f) << c.transmission;
    EXPECT_FLOAT_EQ(VehicleEngine::TorqueFor(d, 3000, 0, 1), 800.0f);

    // Despite their names these are factors of the peak torque at the minimum, optimum and maximum
    // RPM, not speeds.
    d.torqueMinimumRPM = 0.5f;
    d.torqueMaximumRPM = 0.25f;
    d.resistanceMinimumRPM = 0.1f;
    d.resistanceOptimumRPM = 0.2f;
    d.resistanceMaximumRPM = 0.3f;
    // Drive falls off from the peak with the square of the distance. 5000 is halfway from 4000 to
    // 6000, so a quarter of the loss of 0.75 applies: 800 * 0.8125 = 650. Resistance runs straight
    // from 0.2 to 0.3, which is 0.25 or 200 there, leaving 450.
    const struct
    {
        float rpm, transmission, accelerator, torque;
    } torques[] = {
        {4000, 4000, 1, 800 - 160},       // the peak, less the optimum resistance
        {1000, 1000, 1, 400 - 80},        // the minimum's factor and resistance
        {2500, 500, 1, 800 * (1 - 0.5f * 0.25f) - 0.5f}, // clutch slipping: the plain ratio
        {5000, 5000, 1, 800 * (1 - 0.75f * 0.25f) - 800 * 0.25f},
        {6000, 6000, 1, -240},            // at the maximum: no drive
        {7000, 7000, 0, -240},
    };
    for (const auto& c : torques)
        EXPECT_NEAR(VehicleEngine::TorqueFor(d, c.rpm, c.transmission, c.accelerator), c.torque, 0.01f) << c.rpm;
}

// The gear number changes at once, but the torque takes several updates to follow: the old gear's
// on the first, none while the clutch is open, then the new gear's.
TEST_F(ComponentsTest, GearChangesWaitForTheClutch)
{
    KartBlueprints b;
    b.transmission.upShiftRPM = 3000;
    b.transmission.clutchDelay = 0.1f;
    RaycastVehicle& v = Vehicle(b);
    VehicleTransmission& t = *v.transmission;
    v.engine->torque = 10;
    v.chassis->body.linearVelocity = {0, 0, 10};
    // 955 RPM through the first gear's 1.6 * 3.77 = 6.032 is about 5760, well over the up-shift
    // limit of 3000.
    for (VehicleWheelState& w : v.wheels->records)
        w.spinRate = 100; // 955 RPM at the wheels
    const float firstRatio = 1.6f * 3.77f;

    At(v, 1);
    t.Update();
    EXPECT_EQ(t.gear, 1u) << "the change begins";
    EXPECT_NEAR(t.mainTorque, 10 * firstRatio, 1e-3f) << "still with the old gear";
    At(v, 1, 0.06f);
    t.Update();
    EXPECT_EQ(t.mainTorque, 0.0f);
    At(v, 1, 0.1f);
    t.Update();
    EXPECT_EQ(t.mainTorque, 0.0f) << "exactly the delay is not more than it";
    // Now the delay is over, but the change is closed only after this update has worked out its
    // torque, so drive returns one update later.
    At(v, 1, 0.12f);
    t.Update();
    EXPECT_EQ(t.mainTorque, 0.0f) << "cleared at the end of this update";
    At(v, 1, 0.14f);
    t.Update();
    EXPECT_NEAR(t.mainTorque, 10 * 3.77f, 1e-3f);
    // The torque goes to the rear: wheel 2 gets half of it and front wheel 0 none.
    EXPECT_NEAR(t.wheelTorques[2], 0.5f * t.mainTorque, 1e-4f);
    EXPECT_EQ(t.wheelTorques[0], 0.0f);

    // Reverse: the reverse and primary ratios, from the first gear.
    v.driverInput->reverse = true;
    // Reverse does not wait for the clutch: the clock has not moved, and the torque is already 10
    // * 2.0 * 3.77 = 75.4, negative to drive backwards.
    t.Update();
    EXPECT_EQ(t.gear, 0u);
    EXPECT_NEAR(t.mainTorque, -10 * 2.0f * 3.77f, 1e-3f);
}

// The limits overlap on purpose, with down below 6000 and up above 5000, and equal ratios keep the
// engine at about 5400 in any gear. One update goes from gear 1 down to 0 and back up to 1.
TEST_F(ComponentsTest, DownAndUpInOneStep)
{
    KartBlueprints b;
    b.transmission.upShiftRPM = 5000;
    b.transmission.downShiftRPM = 6000;
    b.transmission.gearRatios = {1, 1, 1};
    b.transmission.gearCount = 3;
    // These speed limits let both changes through at 10 m/s, leaving the RPM to decide.
    b.transmission.changeUpSpeeds = {0, 0, 0};
    b.transmission.changeDownSpeeds = {10000, 10000, 10000};
    RaycastVehicle& v = Vehicle(b);
    v.chassis->body.linearVelocity = {0, 0, 10};
    for (VehicleWheelState& w : v.wheels->records)
        w.spinRate = 150; // 5400 RPM through the primary ratio
    v.transmission->gear = 1;
    v.transmission->Update();
    EXPECT_EQ(v.transmission->gear, 1u);
    // The gear number ends where it began, so the shifting flag is what shows that a change took
    // place.
    EXPECT_TRUE(v.transmission->shifting);
}

TEST_F(ComponentsTest, BrakesOpposeSpinAndBlock)
{
    KartBlueprints b;
    b.brake.maxBrakingTorque = {1000, 1000, 1000, 1000};
    b.brake.minPedalInput = {0.8f, 0.8f, 0.8f, 0.8f};
    b.brake.minimumTime = {0.5f, 0.5f, 0.5f, 0.5f};
    RaycastVehicle& v = Vehicle(b);
    VehicleBrake& brake = *v.brake;
    v.driverInput->brake = 0.5f;
    // One wheel forwards, one backwards and one still. Half pedal gives 0.5 * 1000 = 500 against
    // the spin, and a still wheel is treated like one turning forwards.
    const float spins[4] = {10, -10, 0, 10};
    for (int i = 0; i < 4; ++i)
        v.wheels->records[i].spinRate = spins[i];
    At(v, 1);
    brake.Update();
    EXPECT_FLOAT_EQ(brake.brakingTorques[0], -500);
    EXPECT_FLOAT_EQ(brake.brakingTorques[1], 500);
    EXPECT_FLOAT_EQ(brake.brakingTorques[2], -500);

    // The handbrake blocks its wheels in the same update and frees them as quickly. It needs
    // neither the pedal level nor the time that the foot brake does.
    v.driverInput->handbrake = true;
    brake.Update();
    EXPECT_FALSE(brake.blocked[0]);
    EXPECT_TRUE(brake.blocked[2]) << "rear wheels are on the handbrake";
    v.driverInput->handbrake = false;
    brake.Update();
    EXPECT_FALSE(brake.blocked[2]);

    // 0.9 is over the pedal level of 0.8, so the wait of 0.5 s begins. It must be exceeded: at 2.5
    // the wheel still turns, and at 2.52 it is blocked.
    v.driverInput->brake = 0.9f;
    At(v, 2);
    brake.Update(); // the timer starts
    At(v, 2, 0.5f);
    brake.Update();
    EXPECT_FALSE(brake.blocked[0]) << "exactly the minimum time";
    At(v, 2, 0.52f);
    brake.Update();
    EXPECT_TRUE(brake.blocked[0]);
    // Easing the pedal below the level frees the wheel in the same update, with no wait.
    v.driverInput->brake = 0.5f;
    brake.Update();
    EXPECT_FALSE(brake.blocked[0]);
}

// Force per unit mass is strength times compression over n, less the damping: 20 * 0.1 / 1 = 2.
// With n raised to 0.01 the same spring gives 200, so the floor bounds the force when n nears
// zero.
TEST_F(ComponentsTest, SpringAndDamper)
{
    const struct
    {
        float strength, compression, n, s, f;
    } cases[] = {
        {20, 0.0f, 1, 0, 0},           // at rest length, still
        {20, 0.1f, 1, 0, 2},           // per unit mass: 2000 N for 1000 kg
        {20, 0.1f, 0.001f, 0, 200},    // nearly edge-on: n floored at 0.01
        {20, 0.1f, -0.001f, 0, -200},  // the floor keeps the sign
        {20, 0.1f, 1, -0.5f, 2 + 0.5f * 3}, // compressing: the relaxation rate
        {20, 0.1f, 1, 0.5f, 2 - 0.5f * 7},  // extending: the compression rate
    };
    // With s = 0.5 the damping takes off 0.5 * 7 and the result is -1.5: the force may turn
    // negative and is not cut off at zero.
    for (const auto& c : cases)
        EXPECT_NEAR(VehicleSuspension::SpringDamper(c.strength, c.compression, c.n, c.s, 7, 3), c.f, 1e-4f)
            << c.n << " " << c.s;
}

TEST_F(ComponentsTest, DragLiftAndExtraGravity)
{
    KartBlueprints b;
    // Worked out at 10 m/s: drag is 0.5 * 1.2 * 0.5 * 0.4 * 100 = 12, and lift with 0.2 in place
    // of 0.4 is 6.
    b.aerodynamics = {1.2f, 0.5f, 0.4f, 0.2f, {0, -2, 0}};
    RaycastVehicle& v = Vehicle(b);
    v.chassis->body.mass = 100;
    for (float s : {10.0f, -10.0f})
    {
        v.chassis->body.linearVelocity = {0, 0, s};
        v.aerodynamics->Update();
        // The speed times its own size keeps the sign, so drag opposes travel both ways. Lift uses
        // the plain square and points up either way.
        float drag = -0.5f * 1.2f * 0.5f * 0.4f * s * std::fabs(s);
        EXPECT_NEAR(v.aerodynamics->force.z, drag, 1e-3f) << s;
        // The extra gravity is an acceleration, so it is scaled by the mass: -2 * 100 = -200
        // against a lift of 6.
        EXPECT_NEAR(v.aerodynamics->force.y, 0.5f * 1.2f * 0.5f * 0.2f * 100 - 200, 1e-3f) << s;
    }
}

// A spin of exactly 2 still gets the gentle rate, and anything above it the strong one: 2.5 over
// 0.1 s at rate 10 becomes 2.5 * e^-1, about 0.92.
TEST_F(ComponentsTest, SpinDamperThreshold)
{
    VehicleVelocityDamper damper({1.0f, 10.0f, 2.0f});
    const struct
    {
        float omega, rate;
    } cases[] = {{1.0f, 1.0f}, {2.0f, 1.0f}, {2.5f, 10.0f}};
    for (const auto& c : cases)
        EXPECT_NEAR(damper.Damped({0, c.omega, 0}, 0.1f).y, c.omega * std::exp(-c.rate * 0.1f), 1e-5f) << c.omega;
}

// Each numbered system must give a right axis that is forward crossed with up, so none of them is
// mirrored. Number 12 is past the end and is refused.
TEST_F(ComponentsTest, CoordinateSystems)
{
    for (uint32_t cs = 0; cs < kVehicleCoordinateSystems; ++cs)
    {
        Vector f, u, r;
        ASSERT_TRUE(VehicleChassis_Axes(cs, &f, &u, &r));
        Vector c = Cross(f, u);
        // Compared number by number and exactly. A cross product of axes can yield negative zeros,
        // which count as equal to zero here.
        EXPECT_TRUE(c.x == r.x && c.y == r.y && c.z == r.z) << cs;
        EXPECT_GT(u.x + u.y + u.z, 0) << "up is a positive axis";
    }
    Vector f, u, r;
    EXPECT_FALSE(VehicleChassis_Axes(12, &f, &u, &r));
    VehicleChassis_Axes(1, &f, &u, &r);
    EXPECT_EQ(VehicleChassis_AxisIndex(u), 1u);
    EXPECT_EQ(VehicleChassis_AxisIndex(f), 0u);
    EXPECT_EQ(VehicleChassis_AxisIndex(r), 2u);
}

TEST_F(ComponentsTest, SetUpGivesTheChassisItsMassAndInertia)
{
    KartBlueprints b;
    b.chassis = {1, 1000.0f};
    // Unit inertias are scaled by the mass, so each axis ends up at 1 * 1000 = 1000.
    b.vehicle.yawInertia = b.vehicle.rollInertia = b.vehicle.pitchInertia = 1.0f;
    RaycastVehicle& v = Vehicle(b);
    EXPECT_FLOAT_EQ(v.chassisBody->mass(), 1000.0f) << "not the 100 kg it was made with";
    Vector inertia;
    v.chassisBody->getInertia(&inertia);
    EXPECT_FLOAT_EQ(inertia.x, 1000);
    EXPECT_FLOAT_EQ(inertia.y, 1000);
    EXPECT_FLOAT_EQ(inertia.z, 1000);
    // No component has been updated yet, so these are the values that set-up itself leaves: the
    // clock at zero, but dt at 1.
    EXPECT_EQ(v.time.whole, 0u);
    EXPECT_EQ(v.dt, 1.0f);
    EXPECT_EQ(v.friction.wheelbase, 1000000.0f);
}

TEST_F(ComponentsTest, AxleSumsAndReload)
{
    KartBlueprints b;
    RaycastVehicle& v = Vehicle(b);
    EXPECT_EQ(v.wheels->axleCount, 2u);
    EXPECT_EQ(v.wheels->wheelsPerAxle[0], 2u);
    // Moves one wheel from the first axle to the second. The counts must be started afresh on a
    // reload, as adding to the old ones would give 2 + 1 = 3 on the first axle instead of 1.
    b.wheels.axle = {0, 1, 1, 1};
    v.wheels->ReloadParameters(b.wheels);
    EXPECT_EQ(v.wheels->wheelsPerAxle[0], 1u);
    EXPECT_EQ(v.wheels->wheelsPerAxle[1], 3u);
}

// The store takes its number of tracks from the vehicle's four wheels and the points in each from
// the data. Point 63 is the last one, so reading it shows that clearing reached the end.
TEST_F(ComponentsTest, SkidMarkStore)
{
    RaycastVehicle& v = Vehicle();
    VehicleFrameworkData data;
    data.vehicle = &v;
    data.numberOfSkidPoints = 64;
    data.name = "a name longer than the thirty-one characters the store keeps";
    VehicleFramework framework(data);
    ASSERT_EQ(framework.tracks.size(), 4u);
    EXPECT_EQ(framework.tracks[3].points.size(), 64u);
    EXPECT_EQ(framework.tracks[3].points[63].values[7], 0.0f);
    // The long name is cut to 31 characters and still ends properly, or the string built from it
    // would not have that length.
    EXPECT_EQ(std::string(framework.name).size(), 31u);
}
} // namespace test
