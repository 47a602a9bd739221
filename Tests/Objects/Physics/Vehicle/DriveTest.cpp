// Whole-kart runs on flat ground in 0.04 s frames.
#include "KartFixture.h"

#include <cmath>

namespace test
{
namespace
{
const float kFrame = 0.04f;
} // namespace

TEST_F(KartTest, ReachesAndHoldsItsTopSpeed)
{
    Ground();
    Kart& kart = Build(KartBlueprints(), {0, 0.45f, -400.0f});
    Controls(kart, 0, -1);
    float at3 = 0, top = 0;
    for (int frame = 0; frame < 20 * 25; ++frame)
    {
        KhWorld_Step(world, kFrame);
        ASSERT_TRUE(Finite(kart)) << frame;
        if (frame == 3 * 25)
            at3 = Speed(kart);
        if (frame >= 15 * 25)
            top = std::max(top, Speed(kart));
    }
    EXPECT_GT(at3, 12.0f) << "brisk from rest";
    EXPECT_NEAR(top, 25.0f, 3.0f);
    EXPECT_NEAR(Speed(kart), top, 1.0f) << "holds it";
    EXPECT_GT(Velocity(kart).z, 20.0f) << "straight ahead";
    EXPECT_NEAR(Position(kart.body).x, 0.0f, 2.0f);
    EXPECT_EQ(kart.vehicle->transmission->gear, 1u);
}

TEST_F(KartTest, FullLockCirclesAtTheExpectedRadius)
{
    Ground();
    Kart& kart = Build(KartBlueprints());
    // Creep at about 4 m/s with full lock; the kart's path is a circle.
    float minX = 1e9f, maxX = -1e9f, minZ = 1e9f, maxZ = -1e9f;
    for (int frame = 0; frame < 30 * 25; ++frame)
    {
        float speed = Speed(kart);
        Controls(kart, 1.0f, speed < 4.0f ? -0.4f : 0.0f);
        KhWorld_Step(world, kFrame);
        ASSERT_TRUE(Finite(kart));
        if (frame > 10 * 25)
        {
            Vector3d p = Position(kart.body);
            minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
            minZ = std::min(minZ, p.z), maxZ = std::max(maxZ, p.z);
        }
    }
    // Wheelbase 1.1 m at 30 degrees.
    float expected = 1.1f / std::tan(0.5235988f);
    EXPECT_NEAR((maxX - minX) / 2, expected, 0.5f);
    EXPECT_NEAR((maxZ - minZ) / 2, expected, 0.5f);
}

TEST_F(KartTest, BrakingStopsIt)
{
    Ground();
    Kart& kart = Build(KartBlueprints());
    Controls(kart, 0, -1);
    for (int frame = 0; frame < 6 * 25; ++frame)
        KhWorld_Step(world, kFrame);
    ASSERT_GT(Speed(kart), 15.0f);
    Controls(kart, 0, 1.0f);
    int frames = 0;
    while (Velocity(kart).z > 0.1f && frames < 10 * 25)
    {
        KhWorld_Step(world, kFrame);
        ++frames;
    }
    EXPECT_LT(frames, 5 * 25) << "stops within five seconds";
    EXPECT_TRUE(Finite(kart));
}

TEST_F(KartTest, TheHandbrakeLocksTheRearWheels)
{
    Ground();
    Kart& kart = Build(KartBlueprints());
    Controls(kart, 0, -1);
    for (int frame = 0; frame < 5 * 25; ++frame)
        KhWorld_Step(world, kFrame);
    const float before = Speed(kart);
    Controls(kart, 0, 0, true);
    for (int frame = 0; frame < 25; ++frame)
        KhWorld_Step(world, kFrame);
    const auto& wheels = kart.vehicle->wheels->records;
    EXPECT_EQ(wheels[2].spinRate, 0.0f);
    EXPECT_EQ(wheels[3].spinRate, 0.0f);
    EXPECT_GT(wheels[0].spinRate, 10.0f) << "the front wheels still roll";
    EXPECT_GT(wheels[2].skidForce, 0.0f) << "the locked wheels skid";
    EXPECT_LT(Speed(kart), before - 2.0f);
    EXPECT_TRUE(Finite(kart));
}

TEST_F(KartTest, AtRestStaysStillForAMinute)
{
    Ground();
    // Hard points above the chassis, so the wheel rays cross it.
    KartBlueprints b;
    for (uint32_t i = 0; i < 4; ++i)
    {
        b.suspension.hardPoints[i].y = 0.3f;
        b.suspension.lengths[i] = 0.55f;
    }
    Kart& kart = Build(b);
    for (int frame = 0; frame < 5 * 25; ++frame)
        KhWorld_Step(world, kFrame);
    // Registered for picks, its own wheel rays still pass through it.
    KhPick_AddRigidBody(kart.body);
    Vector3d start = Position(kart.body);
    for (int frame = 0; frame < 60 * 25; ++frame)
    {
        KhWorld_Step(world, kFrame);
        ASSERT_LT(Speed(kart), 0.001f) << frame;
    }
    Vector3d end = Position(kart.body);
    EXPECT_LT(std::fabs(end.x - start.x) + std::fabs(end.z - start.z), 0.01f);
    EXPECT_GT(end.y, 0.2f);
}

TEST_F(KartTest, AtTopSpeedIntoAWallDoesNotPassThrough)
{
    Ground();
    const Vector3d wallHalf = {20.0f, 2.0f, 0.5f};
    KhRigidBody* wall = KhRigidBody_CreateBox(world, &wallHalf, 0.0f);
    const Vector3d wallAt = {0, 2.0f, 150.0f};
    KhWorld_AddRigidBody(world, wall, &wallAt, nullptr, nullptr);
    Kart& kart = Build(KartBlueprints());
    Controls(kart, 0, -1);
    for (int frame = 0; frame < 20 * 25; ++frame)
    {
        KhWorld_Step(world, kFrame);
        ASSERT_TRUE(Finite(kart));
        ASSERT_LT(Position(kart.body).z, 149.5f) << frame;
    }
}

TEST_F(KartTest, TimingMonitorsMeasureEachSubStepOnlyWhileOn)
{
    Ground();
    Kart& kart = Build(KartBlueprints());
    Controls(kart, 0.3f, -1);
    const char* names[] = {"Actions/Vehicle", "Actions/Vehicle/UpdateBodies", "Actions/Vehicle/Components",
                           "Actions/Vehicle/Friction", "Actions/Vehicle/Wheels"};
    KhWorld_Step(world, kFrame);
    for (const char* name : names)
        EXPECT_EQ(Havok::Monitor::calls(name), 0u) << name;
    const Vector3d before = Position(kart.body);

    Havok::Monitor::setTiming(true);
    for (int frame = 0; frame < 5; ++frame)
        KhWorld_Step(world, kFrame);
    Havok::Monitor::setTiming(false);
    KhWorld_Step(world, kFrame);
    for (const char* name : names)
    {
        EXPECT_EQ(Havok::Monitor::calls(name), 10u) << name; // two sub-steps a frame
        EXPECT_GT(Havok::Monitor::seconds(name), 0.0) << name;
    }
    EXPECT_GE(Havok::Monitor::seconds("Actions/Vehicle"), Havok::Monitor::seconds("Actions/Vehicle/Components"));
    Havok::Monitor::reset();
    EXPECT_EQ(Havok::Monitor::calls("Actions/Vehicle"), 0u);
    EXPECT_NE(Position(kart.body).z, before.z);
}

TEST_F(KartTest, DroppedFrom20MetresLandsAndStaysAboveTheGround)
{
    Ground();
    Kart& kart = Build(KartBlueprints(), {0, 20.0f, 0});
    for (int frame = 0; frame < 10 * 25; ++frame)
    {
        KhWorld_Step(world, kFrame);
        ASSERT_TRUE(Finite(kart));
        // The chassis is 0.2 m deep below its centre.
        ASSERT_GT(Position(kart.body).y, 0.15f) << frame;
    }
    EXPECT_LT(Speed(kart), 0.05f);
    for (const VehicleWheelState& wheel : kart.vehicle->wheels->records)
        EXPECT_TRUE(wheel.contact);
}
} // namespace test
