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
