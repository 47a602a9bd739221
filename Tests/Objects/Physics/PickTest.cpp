#include "PhysicsFixture.h"

namespace
{
using test::ExpectNear;

class PickTest : public test::PhysicsTest
{
  protected:
    void SetUp() override
    {
        PhysicsTest::SetUp();
        KhPick_Create();
    }

    Havok::Primitive* Cast(Vector3d from, Vector3d to)
    {
        return KhPick_LineTest(world, &from, &to, &hit, &normal);
    }

    Vector3d hit = {9, 9, 9}, normal = {9, 9, 9};
};

TEST_F(PickTest, APickHitsTheNearestRegisteredBodyWhateverTheOrder)
{
    KhRigidBody* near = Box({0, 0, 5});
    KhRigidBody* far = Box({0, 0, 10});
    int nearOwner = 1, farOwner = 2;
    KhRigidBody_SetUserData(near, &nearOwner);
    KhRigidBody_SetUserData(far, &farOwner);
    KhPick_AddRigidBody(far);
    KhPick_AddRigidBody(near);
    KhPick_AddRigidBody(near); // once is enough
    Havok::Primitive* p = Cast({0, 0, 0}, {0, 0, 20});
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(KhPick_GetHitUserData(p), &nearOwner);
    ExpectNear(hit, {0, 0, 4.5f}, 0.02f);
    ExpectNear(normal, {0, 0, -1}, 1e-3f);
    // From the other side the far box is the nearer one.
    p = Cast({0, 0, 20}, {0, 0, 0});
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(KhPick_GetHitUserData(p), &farOwner);
    ExpectNear(hit, {0, 0, 10.5f}, 0.02f);
}

TEST_F(PickTest, BodiesNotRegisteredOrTakenOffAreNeverHit)
{
    KhRigidBody* skipped = Box({0, 0, 5});
    KhRigidBody* target = Box({0, 0, 10});
    KhPick_AddRigidBody(target);
    Havok::Primitive* p = Cast({0, 0, 0}, {0, 0, 20});
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->body, KhRigidBody_GetKitBody(target));
    KhPick_RemoveRigidBody(skipped); // never added: nothing changes
    KhPick_RemoveRigidBody(target);
    EXPECT_EQ(Cast({0, 0, 0}, {0, 0, 20}), nullptr);
    ExpectNear(hit, {0, 0, 0}, 0.0f);
    ExpectNear(normal, {0, 1, 0}, 0.0f);
}

TEST_F(PickTest, ADestroyedBodyLeavesThePicks)
{
    KhRigidBody* target = Box({0, 0, 10});
    KhPick_AddRigidBody(target);
    KhRigidBody_Destroy(world, target);
    KhRigidBody* other = Box({0, 0, 10}); // may reuse the record and the address
    (void)other;
    EXPECT_EQ(Cast({0, 0, 0}, {0, 0, 20}), nullptr);
}

TEST_F(PickTest, HitsAThousandOrMoreAwayAndMissesGiveTheDefaults)
{
    KhRigidBody* far = Box({0, 0, 1000.6f});
    KhPick_AddRigidBody(far);
    EXPECT_EQ(Cast({0, 0, 0}, {0, 0, 2000}), nullptr);
    ExpectNear(hit, {0, 0, 0}, 0.0f);
    ExpectNear(normal, {0, 1, 0}, 0.0f);
    EXPECT_EQ(Cast({5, 0, 0}, {5, 0, 2000}), nullptr);
    EXPECT_EQ(Cast({0, 0, 0}, {0, 0, 0}), nullptr);
}

TEST_F(PickTest, ABodyMovedBetweenStepsIsPickedWhereItIsNow)
{
    KhRigidBody* box = Box({0, 0, 10});
    KhPick_AddRigidBody(box);
    const Vector3d moved = {30, 0, 10};
    KhRigidBody_SetPosition(box, &moved);
    EXPECT_EQ(Cast({0, 0, 0}, {0, 0, 20}), nullptr);
    EXPECT_NE(Cast({30, 0, 0}, {30, 0, 20}), nullptr);
    // A triangle-mesh floor is picked from above with its upward normal.
    KhRigidBody* floor = Floor(-1.0f);
    KhPick_AddRigidBody(floor);
    ASSERT_NE(Cast({3, 5, 3}, {3, -5, 3}), nullptr);
    ExpectNear(hit, {3, -1, 3}, 0.02f);
    ExpectNear(normal, {0, 1, 0}, 1e-3f);
}
} // namespace

namespace
{
TEST_F(PickTest, ShuttingPhysicsDownEndsThePickSolverToo)
{
    KhPick_AddRigidBody(Box({0, 0, 10}));
    KhPhysics_Shutdown();
    EXPECT_EQ(KhPick_GetSolver(), nullptr);
    KhPhysics_Init(); // for the fixture's own shut-down
}
} // namespace
