#include "PhysicsFixture.h"

#include "Engine/Pool.h"

#include <cmath>

namespace
{
using test::PhysicsTest;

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
    EXPECT_TRUE(limited->kitObject->hingeLimits(&first, &second));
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
    EXPECT_FALSE(c->kitObject->hingeMotor(&value));
    KhConstraint_SetHingeMotor(c, 5.0f);
    EXPECT_TRUE(c->kitObject->hingeMotor(&value));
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
    EXPECT_EQ(KhConstraint_Create(world, box, nullptr, 8), nullptr);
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
