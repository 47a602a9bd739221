// The sample kart, built from its files, driven in 0.04 s frames: top speed
// and gear changes, brakes, reverse, rest, the handbrake on slopes, turning,
// falls, kerbs and walls, over many starts where the phase of arrival matters.
#include "SampleKartFixture.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace test
{
namespace
{
// Helpers shared by the driving tests below. Throughout, a negative throttle drives forwards and a
// positive one brakes, and the fixture's list made holds the karts in the order they were placed,
// so its indices match each test's table of starts.
class DriveTest : public SampleKartTest
{
  protected:
    // Drive in proportion to what is missing of the speed; no brake.
    static void HoldSpeed(KhRaycastVehicle* v, float speed)
    {
        // Full throttle from 0.5 m/s short of the speed, less as the gap closes: at 9.8 m/s for a
        // target of 10 it gives 2 × −0.2 = −0.4. At or above the target the clamp gives 0, so the
        // kart only coasts down. A kart held by a wall stays at full throttle when the target is
        // 0.5 m/s or more.
        Drive(v, 0, std::clamp(2 * (ForwardSpeed(v) - speed), -1.0f, 0.0f));
    }

    // Replaces the whole linear velocity along the chassis' own forward axis, so any sideways or
    // vertical motion is lost too. The angular velocity is not written. A negative speed moves it
    // backwards.
    static void SetForwardSpeed(KhRaycastVehicle* v, float speed)
    {
        Vector3d forward, up;
        KhRigidBody_GetTransform(KhRaycastVehicle_GetChassisBody(v), &forward, &up);
        const Vector3d velocity = {forward.x * speed, forward.y * speed, forward.z * speed};
        KhRigidBody_SetLinearVelocity(KhRaycastVehicle_GetChassisBody(v), &velocity);
    }

    // Leaves the controls alone: a test that drives calls Drive before each frame, or once when
    // the input need not change.
    void Step(int frames = 1)
    {
        for (int frame = 0; frame < frames; ++frame)
            KhWorld_Step(world, kFrame);
    }

    // The pick entry goes first, while the body still exists.
    void Remove(KhRigidBody* body)
    {
        KhPick_RemoveRigidBody(body);
        KhRigidBody_Destroy(world, body);
    }

    void RemoveKarts()
    {
        // By reference, because the destroy call takes the address of the pointer. The list is
        // then cleared so that the next case's karts count from index 0 again.
        for (KhRaycastVehicle*& v : made)
            KhRaycastVehicle_Destroy(world, &v);
        made.clear();
    }

    static float Distance(Vector3d a, Vector3d b)
    {
        return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
    }
};
} // namespace

TEST_F(DriveTest, FlatOutItShiftsOnceReachesTopSpeedThenBrakesAndReverses)
{
    Ground();
    // 6000 rpm in top gear: 6000 / (1.0 × 3.77) rpm at the wheels of 0.15 m radius.
    const float top = 6000.0f / 3.77f * 2 * 3.14159265f / 60 * 0.15f;
    // Backwards through the reverse ratio 2.
    const float reverse = top / 2;
    // The constants come to about 25.0 m/s forwards and 12.5 m/s in reverse. Each heading repeats
    // the whole run, so a result that depends on a world axis shows up.
    for (float heading : {0.0f, 37.0f, 90.0f, 180.0f})
    {
        SCOPED_TRACE(heading);
        const float h = heading * kDegrees;
        // 420 m behind the origin along the heading, for example (0, −420) in x and z at heading
        // 0. Twenty seconds at no more than 25 m/s cover at most 500 m, so the run ends within 80
        // m beyond the origin.
        const Vector3d start = {-420 * std::sin(h), kRestHeight, -420 * std::cos(h)};
        KhRaycastVehicle* v = Placed(start, heading);
        ASSERT_NE(v, nullptr);
        int shifts = 0, gear = KhRaycastVehicle_GetGearNumber(v);
        float to90 = 0, wide = 0;
        for (int frame = 1; frame <= 20 * kFramesPerSecond; ++frame)
        {
            Drive(v, 0, -1);
            Step();
            ASSERT_TRUE(Finite(v)) << frame;
            // Compares with the gear of the frame before, so hunting up and down would count
            // several shifts even if it ended in second.
            if (KhRaycastVehicle_GetGearNumber(v) != gear)
            {
                ++shifts;
                gear = KhRaycastVehicle_GetGearNumber(v);
            }
            // Zero means not reached yet. Frames count from 1, so a recorded time can't be zero,
            // and the later check for more than zero proves that 22.5 m/s was reached.
            if (to90 == 0 && ForwardSpeed(v) > 0.9f * top)
                to90 = frame * kFrame;
            const Vector3d p = At(v);
            // The way travelled projected on the axis across the heading, (cos h, −sin h) in x and
            // z. The largest value of the run is kept, so a swerve that comes back is still seen.
            wide = std::max(wide, std::fabs((p.x - start.x) * std::cos(h) - (p.z - start.z) * std::sin(h)));
        }
        EXPECT_EQ(shifts, 1) << "first to second, once";
        EXPECT_EQ(gear, 2);
        EXPECT_GT(to90, 0.0f);
        EXPECT_LE(to90, 4.5f) << "90% of the top speed";
        EXPECT_NEAR(ForwardSpeed(v), top, 0.2f);
        EXPECT_LT(wide, 0.5f) << "straight ahead";

        // Four 60 N m brakes on 0.15 m wheels and the drag stop 150 kg from 25 m/s in about 30 m.
        const Vector3d braking = At(v);
        int frames = 0;
        // Stops just above standstill, because the same pedal would then start to drive the kart
        // backwards and spoil the distance. The frame limit makes a kart that doesn't stop fail
        // the test rather than hang it.
        for (; ForwardSpeed(v) > 0.01f && frames < 10 * kFramesPerSecond; ++frames)
        {
            Drive(v, 0, 1);
            Step();
        }
        // The brakes alone give 4 × 60 / 0.15 = 1600 N, or about 10.7 m/s² on 150 kg, which takes
        // about 2.3 s from 25 m/s.
        EXPECT_LT(frames * kFrame, 3.0f);
        EXPECT_NEAR(Distance(At(v), braking), 30.0f, 0.6f);

        // Holding the brake at a standstill drives it backwards.
        float fastest = 0;
        for (int frame = 0; frame < 10 * kFramesPerSecond; ++frame)
        {
            Drive(v, 0, 1);
            Step();
            // The forward speed is negative in reverse, so the fastest is the minimum.
            fastest = std::min(fastest, ForwardSpeed(v));
        }
        EXPECT_TRUE(KhRaycastVehicle_IsReversing(v));
        EXPECT_NEAR(-fastest, reverse, 0.3f);
        RemoveKarts();
    }
}

TEST_F(DriveTest, AboveItsTopSpeedItStillBrakesButDoesNotDrive)
{
    Ground();
    const float fast = 32.0f; // 72 mph, over the file's 60
    const struct
    {
        bool backwards; // in reverse, where the pedals swap
        float throttle;
        bool brakes;
    } cases[] = {{false, 1, true}, {false, -1, false}, {true, -1, true}, {true, 1, false}};
    // Both directions with both pedals: the pedal that slows the kart must get through, and the
    // one that would drive it must be cut to zero.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.backwards << " " << c.throttle);
        KhRaycastVehicle* v = Placed({0, kRestHeight, -300});
        ASSERT_NE(v, nullptr);
        // From rest, a second of brake puts the kart in reverse; with no pedal it stays in a
        // forward gear. Only then is the speed set, so the direction of the gear and that of the
        // motion agree.
        for (int frame = 0; frame < kFramesPerSecond; ++frame)
        {
            Drive(v, 0, c.backwards ? 1.0f : 0.0f);
            Step();
        }
        ASSERT_EQ(KhRaycastVehicle_IsReversing(v), c.backwards ? 1 : 0);
        // Set directly, since 32 m/s is more than the engine reaches by itself.
        SetForwardSpeed(v, c.backwards ? -fast : fast);
        for (int frame = 0; frame < kFramesPerSecond / 2; ++frame)
        {
            Drive(v, 0, c.throttle);
            Step();
        }
        // Half a second must not have changed the direction, or the pedals would have swapped
        // their meaning for the checks below.
        ASSERT_EQ(KhRaycastVehicle_IsReversing(v), c.backwards ? 1 : 0);
        // Drive is called once more without a step, so the input read next is what it passes on at
        // the present speed.
        Drive(v, 0, c.throttle);
        EXPECT_EQ(v->vehicle->driverInput->throttleInput, c.brakes ? c.throttle : 0.0f);
        const float lost = fast - std::fabs(ForwardSpeed(v));
        // The brakes take 5.3 m/s in half a second, the drag alone about 1.
        if (c.brakes)
            EXPECT_GT(lost, 4.0f);
        else
            EXPECT_LT(lost, 2.0f);
        RemoveKarts();
    }
}

TEST_F(DriveTest, AtRestItStaysStillForAMinute)
{
    Ground();
    // On and off the ground's triangle edges, one registered for picks: its
    // own wheel rays still pass through it.
    const Vector3d at[] = {
        {0, kRestHeight, 0}, {12.5f, kRestHeight, 12.5f}, {-30, kRestHeight, 7}, {40, kRestHeight, -40}};
    const float headings[] = {0, 45, 90, 200};
    for (int i = 0; i < 4; ++i)
        ASSERT_NE(Placed(at[i], headings[i]), nullptr);
    KhPick_AddRigidBody(KhRaycastVehicle_GetChassisBody(made[3]));
    // Five seconds to sink onto the springs, so that the settling isn't counted as motion.
    Step(5 * kFramesPerSecond);
    std::vector<Vector3d> settled;
    for (KhRaycastVehicle* v : made)
        settled.push_back(At(v));
    float peak = 0;
    for (int frame = 0; frame < 60 * kFramesPerSecond; ++frame)
    {
        for (KhRaycastVehicle* v : made)
            Drive(v, 0, 0);
        Step();
        for (KhRaycastVehicle* v : made)
            peak = std::max(peak, Speed(v));
    }
    // The two limits agree: creeping at 1e-5 m/s for 60 s would make 0.6 mm, under the 1 mm
    // allowed below.
    EXPECT_LT(peak, 1e-5f);
    for (size_t i = 0; i < made.size(); ++i)
    {
        EXPECT_LT(Distance(At(made[i]), settled[i]), 1e-3f) << i;
        EXPECT_EQ(WheelsInContact(made[i]), 4) << i;
        // The hull reaches 0.2 m below the centre, so above 0.25 m the kart stands on its wheels
        // and not on its belly.
        EXPECT_GT(At(made[i]).y, 0.25f) << i;
    }
}

TEST_F(DriveTest, TheHandbrakeHoldsItOnASlopeItsTyresCanHold)
{
    // The locked rear axle holds up to about 18 degrees: its friction 1.3 on
    // ground of 0.5 and half the load.
    const struct
    {
        float slope;
        bool holds;
    } cases[] = {{5, true}, {10, true}, {15, true}, {25, false}};
    // The limit is 1.3 × 0.5 × 0.5 = 0.325 of the weight, the tangent of 18 degrees. A slope of 15
    // degrees needs 0.268 and is held; one of 25 degrees needs 0.466 and is not.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.slope);
        KhRigidBody* ground = Slope(c.slope);
        // Facing uphill and downhill, on and off the ground's triangle edges.
        const struct
        {
            float heading, x, distance;
        } starts[] = {{0, 0, 0}, {180, 10, 0}, {0, 20, 3.3f}, {180, 30, -6.1f}};
        for (const auto& s : starts)
            ASSERT_NE(Placed(OnSlope(c.slope, s.x, s.distance), s.heading, c.slope), nullptr);
        // Handbrake only, with steering and throttle at zero. The input is given to every kart
        // before the step that all of them share.
        auto hold = [&](int frames) {
            for (int frame = 0; frame < frames; ++frame)
            {
                for (KhRaycastVehicle* v : made)
                    Drive(v, 0, 0, 1);
                Step();
            }
        };
        // Two seconds to land and settle with the handbrake already on; only movement after that
        // counts.
        hold(2 * kFramesPerSecond);
        std::vector<Vector3d> settled;
        for (KhRaycastVehicle* v : made)
            settled.push_back(At(v));
        hold(20 * kFramesPerSecond);
        for (size_t i = 0; i < made.size(); ++i)
        {
            ASSERT_TRUE(Finite(made[i]));
            const float moved = Distance(At(made[i]), settled[i]);
            if (c.holds)
                EXPECT_LT(moved, 0.01f) << starts[i].heading;
            else
                EXPECT_GT(moved, 1.0f) << starts[i].heading;
        }
        // The karts go before the ground they stand on, and both go before the next slope is
        // built.
        RemoveKarts();
        Remove(ground);
    }
}

TEST_F(DriveTest, TheHandbrakeLocksTheRearWheels)
{
    Ground();
    KhRaycastVehicle* v = Placed({0, kRestHeight, -300});
    ASSERT_NE(v, nullptr);
    // Five seconds of full throttle, so there is plenty of speed for the locked wheels to skid at.
    for (int frame = 0; frame < 5 * kFramesPerSecond; ++frame)
    {
        Drive(v, 0, -1);
        Step();
    }
    const float before = Speed(v);
    for (int frame = 0; frame < kFramesPerSecond; ++frame)
    {
        Drive(v, 0, 0, 1);
        Step();
    }
    // Records 0 and 1 are the front wheels, 2 and 3 the rear ones that the handbrake acts on.
    const auto& wheels = v->vehicle->wheels->records;
    EXPECT_EQ(wheels[2].spinRate, 0.0f);
    EXPECT_EQ(wheels[3].spinRate, 0.0f);
    EXPECT_GT(wheels[0].spinRate, 10.0f) << "the front wheels still roll";
    EXPECT_GT(KhRaycastVehicle_GetWheelContactValue(v, 2), 0.0f) << "the locked wheels skid";
    EXPECT_EQ(KhRaycastVehicle_GetWheelContactValue(v, 0), 0.0f);
    EXPECT_LT(Speed(v), before - 2.0f);
    EXPECT_TRUE(Finite(v));
}

TEST_F(DriveTest, FullLockCirclesAtItsTurningRadius)
{
    Ground();
    // Wheelbase 1.1 m at 30 degrees.
    const float radius = 1.1f / std::tan(30 * kDegrees);
    // The radius is about 1.91 m at the rear axle. A point midway between the axles runs at
    // √(1.91² + 0.55²) = 1.98 m, still within the 0.1 m allowed.
    for (float steering : {1.0f, -1.0f})
    {
        SCOPED_TRACE(steering);
        // Steering 1 starts at x = 100 with heading 180, steering −1 at x = −100 with heading 0.
        KhRaycastVehicle* v = Placed({100 * steering, kRestHeight, 0}, 90 * (1 + steering));
        ASSERT_NE(v, nullptr);
        // Bounds of the path, x in element 0 and z in element 1. They start inside out, so the
        // first position sets both ends.
        float lo[2] = {1e9f, 1e9f}, hi[2] = {-1e9f, -1e9f};
        for (int frame = 0; frame < 30 * kFramesPerSecond; ++frame)
        {
            // A simple on-off governor that keeps the kart near 3 m/s: part throttle below it,
            // coasting above.
            Drive(v, steering, Speed(v) < 3.0f ? -0.4f : 0.0f);
            Step();
            ASSERT_TRUE(Finite(v));
            // The first ten seconds get it up to speed and onto its circle. The other twenty, at 3
            // m/s, make 60 m or nearly five laps, enough to touch all four extremes.
            if (frame < 10 * kFramesPerSecond)
                continue;
            const Vector3d p = At(v);
            lo[0] = std::min(lo[0], p.x), hi[0] = std::max(hi[0], p.x);
            lo[1] = std::min(lo[1], p.z), hi[1] = std::max(hi[1], p.z);
        }
        EXPECT_NEAR(Speed(v), 3.0f, 0.3f);
        // Half the extent gives the radius without knowing the centre, and the same result in x
        // and z shows that the path is round.
        EXPECT_NEAR((hi[0] - lo[0]) / 2, radius, 0.1f);
        EXPECT_NEAR((hi[1] - lo[1]) / 2, radius, 0.1f);
        RemoveKarts();
    }
}

TEST_F(DriveTest, DroppedFrom20MetresItSettlesOnFourWheels)
{
    Ground();
    // Landing at about 22 m/s, 0.45 m a sub-step: eight arrival phases.
    for (int k = 0; k < 8; ++k)
        ASSERT_NE(Placed({6.0f * k, 20.0f + 0.45f * k / 8, 0}, 15.0f * k), nullptr);
    // One minimum for all eight karts, read after each frame, so the deepest point of any landing
    // decides.
    float lowest = std::numeric_limits<float>::max();
    for (int frame = 0; frame < 10 * kFramesPerSecond; ++frame)
    {
        Step();
        for (KhRaycastVehicle* v : made)
        {
            ASSERT_TRUE(Finite(v));
            lowest = std::min(lowest, At(v).y);
        }
    }
    // The hull is 0.2 m deep below its centre.
    EXPECT_GT(lowest, 0.15f) << "never through the ground";
    for (KhRaycastVehicle* v : made)
    {
        // At rest on its springs; a landing's knock may leave it rolling slowly.
        Vector3d spin;
        KhRigidBody_GetAngularVelocity(KhRaycastVehicle_GetChassisBody(v), &spin);
        EXPECT_LT(std::fabs(Velocity(v).y) + std::fabs(spin.x) + std::fabs(spin.y) + std::fabs(spin.z), 1e-3f);
        EXPECT_LT(Speed(v), 0.1f);
        EXPECT_EQ(WheelsInContact(v), 4);
        EXPECT_GT(Upright(v), 0.999f);
        // The first kart is the reference: the phase of arrival must not change where the springs
        // come to rest.
        EXPECT_NEAR(At(v).y, At(made[0]).y, 0.01f) << "all at one ride height";
    }
}

TEST_F(DriveTest, ItDrivesOverAKerbAtAnySpeed)
{
    Ground();
    // A kerb 5 cm high across every lane, from z = 25 to 35: up it and down again.
    Kerb(25, 35, 0.05f, 80);
    const float speeds[] = {3, 6, 10, 15, 20};
    const int phases = 4;
    struct Lane
    {
        KhRaycastVehicle* kart;
        float speed, x;
    };
    std::vector<Lane> lanes;
    for (float speed : speeds)
        for (int k = 0; k < phases; ++k)
        {
            // The lane number is the count before this kart is added: 20 lanes, 5 m apart, from x
            // = −75 to 20. At 20 m/s the four starts lie 0.1 m apart in z.
            const float x = -75.0f + 5.0f * float(lanes.size());
            // Starts a fraction of a sub-step's travel apart.
            KhRaycastVehicle* v = Placed({x, kRestHeight, -speed * 0.02f * k / phases});
            ASSERT_NE(v, nullptr);
            lanes.push_back({v, speed, x});
        }
    // A second to settle on the springs before the speed is set, so the kerb is the only
    // disturbance.
    Step(kFramesPerSecond);
    for (const Lane& lane : lanes)
        SetForwardSpeed(lane.kart, lane.speed);
    // The slowest lane needs about 45 / 3 = 15 s, half of the time allowed.
    for (int frame = 0; frame < 30 * kFramesPerSecond; ++frame)
    {
        bool past = true;
        for (const Lane& lane : lanes)
        {
            HoldSpeed(lane.kart, lane.speed);
            // The throttle is set before this test, so every lane is driven even after one has
            // been found short of 45 m.
            past = past && At(lane.kart).z > 45.0f;
        }
        // Leaves before the step, with the karts just past the kerb, so the checks below see them
        // there.
        if (past)
            break;
        Step();
        for (const Lane& lane : lanes)
        {
            SCOPED_TRACE(testing::Message() << lane.speed << " m/s in lane " << lane.x);
            ASSERT_TRUE(Finite(lane.kart));
            ASSERT_GT(Upright(lane.kart), 0.99f);
            // The kart rides lower than it is placed, with enough room that the 5 cm of the kerb
            // doesn't reach this limit.
            ASSERT_LT(At(lane.kart).y, kRestHeight) << "not thrown up";
        }
    }
    for (const Lane& lane : lanes)
    {
        SCOPED_TRACE(testing::Message() << lane.speed << " m/s in lane " << lane.x);
        EXPECT_GT(At(lane.kart).z, 45.0f) << "up the kerb and down";
        EXPECT_GT(ForwardSpeed(lane.kart), 0.8f * lane.speed);
        EXPECT_NEAR(At(lane.kart).x, lane.x, 0.3f);
        EXPECT_EQ(WheelsInContact(lane.kart), 4);
    }
}

TEST_F(DriveTest, ItStopsAtAWall)
{
    Ground();
    // A wall 1 m thick and 2 m high across every lane; its face at z = 40.
    const float face = 40.0f, nose = 0.9f;
    // Centre and half sizes: z from 40 to 41, y from 0 to 2, x from −80 to 80.
    Block({0, 1.0f, face + 0.5f}, {80, 1.0f, 0.5f}, false);
    const float speeds[] = {2, 5, 10};
    const int phases = 4;
    struct Lane
    {
        KhRaycastVehicle* kart;
        float speed;
    };
    std::vector<Lane> lanes;
    for (float speed : speeds)
        for (int k = 0; k < phases; ++k)
        {
            KhRaycastVehicle* v =
                Placed({-75.0f + 5.0f * float(lanes.size()), kRestHeight, 20 - speed * 0.02f * k / phases});
            ASSERT_NE(v, nullptr);
            lanes.push_back({v, speed});
        }
    Step(kFramesPerSecond);
    for (const Lane& lane : lanes)
        SetForwardSpeed(lane.kart, lane.speed);
    // Driving on into the wall for a few seconds after reaching it.
    for (int frame = 0; frame < 20 * kFramesPerSecond; ++frame)
    {
        for (const Lane& lane : lanes)
            HoldSpeed(lane.kart, lane.speed);
        Step();
        for (const Lane& lane : lanes)
        {
            SCOPED_TRACE(testing::Message() << lane.speed << " m/s");
            ASSERT_TRUE(Finite(lane.kart));
            // In motion the nose may sink in by up to half the wall's thickness; the final check
            // allows 3 cm.
            ASSERT_LT(At(lane.kart).z + nose, face + 0.5f) << "not through the wall";
            ASSERT_GT(Upright(lane.kart), 0.9f);
        }
    }
    for (const Lane& lane : lanes)
    {
        SCOPED_TRACE(testing::Message() << lane.speed << " m/s");
        EXPECT_NEAR(At(lane.kart).z + nose, face, 0.03f) << "pressed against it";
        EXPECT_LT(Speed(lane.kart), 0.5f);
        EXPECT_EQ(WheelsInContact(lane.kart), 4);
    }
}

TEST_F(DriveTest, TimingMonitorsMeasureEachSubStepOnlyWhileOn)
{
    Ground();
    KhRaycastVehicle* v = Placed();
    ASSERT_NE(v, nullptr);
    // Set once: the same input serves all the steps below.
    Drive(v, 0.3f, -1);
    const char* names[] = {"Actions/Vehicle", "Actions/Vehicle/UpdateBodies", "Actions/Vehicle/Components",
                           "Actions/Vehicle/Friction", "Actions/Vehicle/Wheels"};
    // A step with timing off must leave every counter at zero.
    Step();
    for (const char* name : names)
        EXPECT_EQ(Havok::Monitor::calls(name), 0u) << name;
    const Vector3d before = At(v);

    Havok::Monitor::setTiming(true);
    Step(5);
    Havok::Monitor::setTiming(false);
    // This step runs after timing is switched off, so it must not raise the counts above 5 × 2 =
    // 10.
    Step();
    for (const char* name : names)
    {
        EXPECT_EQ(Havok::Monitor::calls(name), 10u) << name; // two sub-steps a frame
        EXPECT_GT(Havok::Monitor::seconds(name), 0.0) << name;
    }
    // The outer timer also covers the components, so it can't show less time than they do.
    EXPECT_GE(Havok::Monitor::seconds("Actions/Vehicle"), Havok::Monitor::seconds("Actions/Vehicle/Components"));
    // The counters are shared by the whole program, so they are cleared for later tests.
    Havok::Monitor::reset();
    EXPECT_EQ(Havok::Monitor::calls("Actions/Vehicle"), 0u);
    // The kart has moved, so the action really ran and the counts aren't those of an idle one.
    EXPECT_NE(At(v).z, before.z);
}
} // namespace test
