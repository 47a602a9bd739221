#include "PhysicsFixture.h"

#include "Engine/Base/Pool.h"

#include <algorithm>
#include <cmath>

namespace
{
using test::PhysicsTest;

Havok::Constraint* Joint(const KhConstraint* c)
{
    return static_cast<Havok::Constraint*>(c->kitObject);
}

TEST_F(PhysicsTest, APointToPointConstraintHoldsABodyAtItsPivot)
{
    KhRigidBody* box = Box({1, 5, 0});
    KhConstraint* c = KhConstraint_Create(world, box, nullptr, kKhConstraintBall);
    ASSERT_NE(c, nullptr);
    const Vector3d pivot = {0, 5, 0};
    KhConstraint_SetPivot(c, &pivot);
    KhConstraint_SetStrength(c, 0.8f);
    KhConstraint_SetDamping(c, 1.0f);
    KhWorld_AddConstraint(world, c, 0);
    Run(3.0f);
    // It swings below the pivot at the distance it started from.
    Vector3d p = Position(box);
    EXPECT_NEAR(Vec3_Distance(&p, &pivot), 1.0f, 0.05f);
    EXPECT_LT(p.y, 5.0f);
    KhWorld_RemoveConstraint(world, c);
    Run(1.0f);
    EXPECT_LT(Position(box).y, 0.0f); // free again
}

TEST_F(PhysicsTest, AHingeTurnsOnlyAboutItsAxisAndKeepsItsLimits)
{
    KhRigidBody* door = Box({1, 5, 0});
    KhConstraint* c = KhConstraint_Create(world, door, nullptr, kKhConstraintHinge);
    const Vector3d pivot = {0, 5, 0}, axis = {0, 0, 1};
    KhConstraint_SetHingeAxis(c, &pivot, &axis);
    KhWorld_AddConstraint(world, c, 0);
    Run(2.0f);
    Vector3d p = Position(door), forward;
    EXPECT_NEAR(Vec3_Distance(&p, &pivot), 1.0f, 0.05f);
    EXPECT_NEAR(p.z, 0.0f, 0.02f);
    KhRigidBody_GetTransform(door, &forward, nullptr);
    EXPECT_NEAR(forward.z, 1.0f, 0.01f); // its forward is the hinge axis still

    // Limited to ±45 degrees it stops short of hanging straight down.
    KhRigidBody* gate = Box({11, 5, 0});
    KhConstraint* limited = KhConstraint_Create(world, gate, nullptr, kKhConstraintHinge);
    const Vector3d gatePivot = {10, 5, 0};
    KhConstraint_SetHingeAxis(limited, &gatePivot, &axis);
    KhConstraint_SetHingeLimits(limited, 45 * kTwoPi / 360, -45 * kTwoPi / 360);
    float first, second;
    EXPECT_TRUE(Joint(limited)->hingeLimits(&first, &second));
    EXPECT_FLOAT_EQ(first, -kPi / 4);
    EXPECT_FLOAT_EQ(second, kPi / 4);
    KhWorld_AddConstraint(world, limited, 0);
    Run(2.0f);
    Vector3d g = Position(gate);
    float angle = std::atan2(-(g.y - 5), g.x - 10);
    EXPECT_NEAR(angle, kPi / 4, 0.1f);
}

TEST_F(PhysicsTest, AHingeMotorTurnsItsBody)
{
    const Vector3d zero = {0, 0, 0};
    KhWorld_SetGravity(world, &zero);
    KhRigidBody* wheel = Box({0, 0, 0});
    KhConstraint* c = KhConstraint_Create(world, wheel, nullptr, kKhConstraintHinge);
    const Vector3d axis = {0, 1, 0};
    KhConstraint_SetHingeAxis(c, &zero, &axis);
    float value;
    EXPECT_FALSE(Joint(c)->hingeMotor(&value));
    KhConstraint_SetHingeMotor(c, 5.0f);
    EXPECT_TRUE(Joint(c)->hingeMotor(&value));
    EXPECT_EQ(value, 5.0f);
    KhWorld_AddConstraint(world, c, 0);
    Run(1.0f);
    Vector3d w;
    KhRigidBody_GetAngularVelocity(wheel, &w);
    EXPECT_NEAR(std::fabs(w.y), 5.0f, 0.2f);
}

constexpr float kDegree = kTwoPi / 360;

// A gate 2 m long hinged at its back end about the axis, facing the heading.
struct Gate
{
    KhRigidBody* body;
    KhConstraint* hinge;
    Vector3d axis, forward; // the forward it was placed with
};

Gate HangGate(KhWorld* world, Vector3d pivot, float heading, Vector3d axis)
{
    Gate g;
    g.axis = axis;
    g.forward = {std::sin(heading), 0, std::cos(heading)};
    const Vector3d half = {0.1f, 0.5f, 1.0f}, up = {0, 1, 0};
    g.body = KhRigidBody_CreateBox(world, &half, 10.0f);
    const Vector3d at = {pivot.x + g.forward.x, pivot.y, pivot.z + g.forward.z};
    KhWorld_AddRigidBody(world, g.body, &at, &g.forward, &up);
    g.hinge = KhConstraint_Create(world, g.body, nullptr, kKhConstraintHinge);
    KhConstraint_SetHingeAxis(g.hinge, &pivot, &axis);
    KhWorld_AddConstraint(world, g.hinge, 0);
    return g;
}

// How far the gate has turned about its axis from where it was placed.
float Angle(const Gate& g)
{
    Vector3d forward, turn;
    KhRigidBody_GetTransform(g.body, &forward, nullptr);
    Vec3_Cross(&turn, &g.forward, &forward);
    return std::atan2(Vec3_Dot(&turn, &g.axis), Vec3_Dot(&g.forward, &forward));
}

TEST_F(PhysicsTest, AHingeMeasuresItsAngleFromWhereItsBodyWasPlaced)
{
    // The sample barrier's vertical hinge with limits of 60 degrees, placed
    // at any heading: nothing turns it, so it stays where it was put.
    const Vector3d up = {0, 1, 0};
    for (float heading : {0.0f, 90.0f, 180.0f, 270.0f, -135.0f})
    {
        Gate g = HangGate(world, {0, 1, 0}, heading * kDegree, up);
        KhConstraint_SetHingeLimits(g.hinge, 60 * kDegree, -60 * kDegree);
        Run(1.0f);
        EXPECT_NEAR(Angle(g), 0.0f, 1 * kDegree) << heading;
        KhRigidBody_Destroy(world, g.body);
    }
}

TEST_F(PhysicsTest, HingeLimitsHoldGivenEitherWayRoundAndAfterLaterSettings)
{
    // A gate on a level axis falls until its limit stops it, 60 degrees down,
    // whichever order the limits come in; settings given after it has swung
    // keep the angle it is measured from.
    const Vector3d side = {1, 0, 0};
    for (float first : {60.0f, -60.0f})
    {
        Gate g = HangGate(world, {0, 5, 0}, 0, side);
        KhConstraint_SetHingeLimits(g.hinge, first * kDegree, -first * kDegree);
        Run(2.0f);
        EXPECT_NEAR(Angle(g), 60 * kDegree, 3 * kDegree) << first;
        KhConstraint_SetStrength(g.hinge, 0.3f);
        KhConstraint_SetDamping(g.hinge, 0.01f);
        KhConstraint_SetHingeMotor(g.hinge, 0.5f);
        KhConstraint_SetHingeLimits(g.hinge, first * kDegree, -first * kDegree);
        Run(1.0f);
        EXPECT_NEAR(Angle(g), 60 * kDegree, 3 * kDegree) << first;
        KhRigidBody_Destroy(world, g.body);
    }
}

TEST_F(PhysicsTest, HingeDampingAndMotorsMoveAlikeAtAnyFrameLength)
{
    // A damped gate falling on its level hinge, and a wheel spun up by a weak
    // motor, after a second of frames of 0.01 s and of 0.02 s.
    const Vector3d side = {1, 0, 0}, up = {0, 1, 0}, zero = {0, 0, 0};
    float fallen[2], spun[2];
    for (int k = 0; k < 2; ++k)
    {
        const float frame = k ? 0.02f : 0.01f;
        Gate gate = HangGate(world, {0, 5, 0}, 0, side);
        KhConstraint_SetDamping(gate.hinge, 0.15f);
        Run(1.0f, frame);
        fallen[k] = Angle(gate);
        KhRigidBody_Destroy(world, gate.body);

        KhWorld_SetGravity(world, &zero);
        Gate wheel = HangGate(world, {0, 5, 0}, 0, up);
        KhConstraint_SetHingeMotor(wheel.hinge, 20.0f);
        KhConstraint_SetDamping(wheel.hinge, 0.5f);
        Run(1.0f, frame);
        Vector3d w;
        KhRigidBody_GetAngularVelocity(wheel.body, &w);
        spun[k] = w.y;
        KhRigidBody_Destroy(world, wheel.body);
        const Vector3d gravity = {0, -9.81f, 0};
        KhWorld_SetGravity(world, &gravity);
    }
    EXPECT_GT(fallen[1], 10 * kDegree) << "the damping is a brake, not a lock";
    EXPECT_NEAR(fallen[0], fallen[1], 2 * kDegree);
    EXPECT_GT(spun[1], 1.0f);
    EXPECT_LT(spun[1], 15.0f) << "still spinning up";
    EXPECT_NEAR(spun[0], spun[1], 0.05f * spun[1]);
}

TEST_F(PhysicsTest, ABallJointHoldsItsLengthAndItsStrengthAndDampingTakeEffect)
{
    // The sample lantern (a ball of 0.4 m and 2 kg) on its pin with a damping
    // of 0, as a 1 m pendulum let go level.
    const Vector3d pivot = {0, 5, 0}, level = {1, 5, 0};
    KhRigidBody* bob = KhRigidBody_CreateSphere(world, 0.4f, 2.0f);
    KhWorld_AddRigidBody(world, bob, &level, nullptr, nullptr);
    KhConstraint* pin = KhConstraint_Create(world, bob, nullptr, kKhConstraintBall);
    KhConstraint_SetPivot(pin, &pivot);
    KhConstraint_SetStrength(pin, 0.5f);
    KhConstraint_SetDamping(pin, 0.0f);
    KhWorld_AddConstraint(world, pin, 0);
    float longest = 0, lowest = 5;
    for (int i = 0; i < 150; ++i)
    {
        KhWorld_Step(world, 0.02f);
        Vector3d p = Position(bob);
        longest = std::max(longest, Vec3_Distance(&p, &pivot));
        lowest = std::min(lowest, p.y);
    }
    EXPECT_LT(longest, 1.01f);
    EXPECT_LT(lowest, 4.05f) << "it swings";
    KhRigidBody_Destroy(world, bob);

    // Put 0.3 m off its pivot, a strong joint pulls it back within a few
    // sub-steps, a weak one slowly.
    const Vector3d zero = {0, 0, 0};
    KhWorld_SetGravity(world, &zero);
    float error[2];
    for (int k = 0; k < 2; ++k)
    {
        KhRigidBody* held = Box({0, 5, 0}, 0.1f);
        KhConstraint* c = KhConstraint_Create(world, held, nullptr, kKhConstraintBall);
        KhConstraint_SetPivot(c, &pivot);
        KhConstraint_SetStrength(c, k ? 1.0f : 0.05f);
        KhWorld_AddConstraint(world, c, 0);
        const Vector3d off = {0.3f, 5, 0};
        KhRigidBody_SetPosition(held, &off);
        Run(0.1f, 0.02f);
        Vector3d p = Position(held);
        error[k] = Vec3_Distance(&p, &pivot);
        KhRigidBody_Destroy(world, held);
    }
    EXPECT_GT(error[0], 0.15f);
    EXPECT_LT(error[1], 0.02f);

    // Spun about its pin, an undamped body keeps turning; a damped one slows.
    float spin[2];
    for (int k = 0; k < 2; ++k)
    {
        KhRigidBody* wheel = Box({0, 5, 0});
        KhConstraint* c = KhConstraint_Create(world, wheel, nullptr, kKhConstraintBall);
        KhConstraint_SetDamping(c, k ? 0.05f : 0.0f);
        KhWorld_AddConstraint(world, c, 0);
        const Vector3d w = {0, 4, 0};
        KhRigidBody_SetAngularVelocity(wheel, &w);
        Run(1.0f);
        Vector3d after;
        KhRigidBody_GetAngularVelocity(wheel, &after);
        spin[k] = after.y;
        KhRigidBody_Destroy(world, wheel);
    }
    EXPECT_NEAR(spin[0], 4.0f, 0.01f);
    EXPECT_LT(spin[1], 2.0f);
}

TEST_F(PhysicsTest, OtherTypesGiveNoneAndDestroyingABodyTakesItsConstraints)
{
    KhRigidBody* box = Box({0, 5, 0});
    for (int32_t type : {-1, 3, 4, 5, 8})
        EXPECT_EQ(KhConstraint_Create(world, box, nullptr, type), nullptr) << type;
    EXPECT_EQ(KhConstraint_Create(world, box, nullptr, kKhConstraintSpring), nullptr); // a spring needs B
    EXPECT_EQ(Pool_GetCount(world->constraints), 0);
    KhConstraint* c = KhConstraint_Create(world, box, nullptr, kKhConstraintBall);
    KhWorld_AddConstraint(world, c, 0);
    KhConstraint_SetHingeMotor(c, 3.0f); // not a hinge: nothing
    KhRigidBody_Destroy(world, box);
    EXPECT_EQ(Pool_GetCount(world->constraints), 0);
    Run(0.1f);
    KhWorld_RemoveAllConstraints(world);
}
} // namespace

namespace
{
struct NoGravity : PhysicsTest
{
    void SetUp() override
    {
        PhysicsTest::SetUp();
        const Vector3d zero = {0, 0, 0};
        KhWorld_SetGravity(world, &zero);
    }
};

TEST_F(NoGravity, ASpringPullsItsBodiesBackToTheirRestDistance)
{
    KhRigidBody* a = Box({0, 0, 0});
    KhRigidBody* b = Box({3, 0, 0});
    KhConstraint* spring = KhConstraint_Create(world, a, b, kKhConstraintSpring);
    ASSERT_NE(spring, nullptr);
    KhConstraint_SetStrength(spring, 40.0f);
    KhConstraint_SetDamping(spring, 100.0f); // the spring's damping stays 0.1
    KhWorld_AddConstraint(world, spring, 0);
    const Vector3d apart = {-2, 0, 0};
    KhRigidBody_SetLinearVelocity(a, &apart);
    Vector3d pa, pb;
    float widest = 0;
    for (int i = 0; i < 50; ++i)
    {
        KhWorld_Step(world, 0.02f);
        pa = Position(a), pb = Position(b);
        widest = std::max(widest, Vec3_Distance(&pa, &pb));
    }
    EXPECT_GT(widest, 3.2f);
    EXPECT_LT(widest, 4.0f); // pulled back before it got far
    Vector3d v;
    KhRigidBody_GetLinearVelocity(b, &v);
    EXPECT_LT(v.x, -0.1f); // b was pulled after a
}

TEST_F(NoGravity, AnAxisSpringHoldsOnlyTheSeparationAlongY)
{
    KhRigidBody* a = Box({0, 0, 0});
    KhRigidBody* b = Box({0, 2, 0});
    KhConstraint* spring = KhConstraint_Create(world, a, b, kKhConstraintAxisSpring);
    KhConstraint_SetStrength(spring, 200.0f);
    KhWorld_AddConstraint(world, spring, 0);
    const Vector3d sideways = {1, 0, 0}, upwards = {0, 3, 0};
    KhRigidBody_SetLinearVelocity(b, &sideways);
    KhRigidBody_SetLinearVelocity(a, &upwards);
    Run(0.5f, 0.02f);
    Vector3d pa = Position(a), pb = Position(b);
    EXPECT_NEAR(pb.x - pa.x, 0.5f, 0.02f); // sideways it drifts freely
    EXPECT_LT(std::fabs(pb.y - pa.y - 2.0f), 0.6f);
    KhConstraint_Destroy(world, spring);
    EXPECT_EQ(Pool_GetCount(world->constraints), 0);
}

TEST_F(NoGravity, AnOrientationActionTurnsItsBodyBack)
{
    KhRigidBody* box = Box({0, 0, 0});
    KhConstraint* keep = KhConstraint_Create(world, box, nullptr, kKhConstraintOrientation);
    KhConstraint_SetStrength(keep, 40.0f);
    KhWorld_AddConstraint(world, keep, 0);
    const Vector3d spin = {0, 3, 0};
    KhRigidBody_SetAngularVelocity(box, &spin);
    // Unheld it would turn 12 rad in 4 s; held it swings about where it was.
    float widest = 0;
    for (int i = 0; i < 200; ++i)
    {
        KhWorld_Step(world, 0.02f);
        Vector3d forward;
        KhRigidBody_GetTransform(box, &forward, nullptr);
        widest = std::max(widest, std::acos(std::min(1.0f, forward.z)));
    }
    EXPECT_GT(widest, 0.3f);
    EXPECT_LT(widest, 0.6f); // 3 rad/s against a strength of 40 swings about 0.47 rad
    KhRigidBody_Destroy(world, box); // takes the action with it
    EXPECT_EQ(Pool_GetCount(world->constraints), 0);
    Run(0.1f);
}
} // namespace
