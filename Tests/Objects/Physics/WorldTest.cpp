/*
 * Steps a small physics world through the wrapper functions and checks what bodies, the clock and
 * scene nodes do as a result. Bodies come from the fixture's helpers or are created and added by
 * hand, then Run or KhWorld_Step moves time on and the test reads back positions, velocities or
 * table rows. The world belongs to the fixture, so a test that loops over cases undoes its bodies
 * and settings before the next one. Expected values are worked out from step length, gravity and
 * body size, with tolerances wide enough for the solver.
 */
#include "PhysicsFixture.h"

#include "Engine/Base/Pool.h"
#include "Scene/Graph/Node.h"

#include <algorithm>
#include <cmath>

namespace
{
using test::ExpectNear;
using test::PhysicsTest;

// Counts the sub-steps the kit runs.
struct Counter : Havok::Action
{
    // Reset by the test before each case, while the two times keep the values of the latest
    // sub-step.
    int calls = 0;
    double lastTime = 0, lastPrevious = 0;
    void apply(Havok::Toolkit&, double time, double previous) override
    {
        ++calls;
        lastTime = time;
        lastPrevious = previous;
    }
};

// The time is held to 0 to 0.1, divided by 0.02 and rounded up, and the sub-steps share it. So
// 0.03 gives 1.5, hence 2 sub-steps of 0.015, and 1000 counts as 0.1, hence 5. Zero, negative and
// NaN times run nothing and leave the clock alone. Exact multiples such as 0.04 must not be pushed
// up to a third sub-step by rounding.
TEST_F(PhysicsTest, AStepRunsCeilOfTheClampedTimeOverTwoHundredthsSubSteps)
{
    const struct
    {
        float dt;
        int subSteps;
        float clockGain;
    } cases[] = {
        {1000.0f, 5, 0.1f}, {0.1f, 5, 0.1f},        {0.04f, 2, 0.04f}, {0.03f, 2, 0.03f},
        {0.02f, 1, 0.02f},  {1.0f / 60, 1, 1.0f / 60}, {0.0f, 0, 0.0f}, {-1.0f, 0, 0.0f},
        {std::nanf(""), 0, 0.0f},
    };
    // The kit is given the address of this local, so it has to be taken off again before the test
    // returns.
    Counter counter;
    KhWorld_GetToolkit(world)->addAction(&counter);
    for (const auto& c : cases)
    {
        counter.calls = 0;
        // The clock runs on from case to case, so the gain is measured and not the absolute time.
        float before = KhWorld_GetClock(world);
        KhWorld_Step(world, c.dt);
        EXPECT_EQ(counter.calls, c.subSteps) << "dt " << c.dt;
        EXPECT_NEAR(KhWorld_GetClock(world) - before, c.clockGain, 1e-6f) << "dt " << c.dt;
    }
    // The sub-steps share the step equally and end on the world's clock.
    KhWorld_Step(world, 0.04f);
    // 0.04f is really about 0.0399999991, so half of it misses 0.02 by about 4.5e-10, which is
    // inside the tolerance.
    EXPECT_NEAR(counter.lastTime - counter.lastPrevious, 0.02, 1e-9);
    EXPECT_DOUBLE_EQ(counter.lastTime, world->clock);
    KhWorld_GetToolkit(world)->removeAction(&counter);
}

TEST_F(PhysicsTest, TheClockKeepsItsPrecisionAfterHours)
{
    // A float near 100000 moves in steps of 1/128, so adding 0.02 would round to about 0.0234 and
    // 1000 steps would gain 23.4 instead of 20. The clock therefore has to be a double.
    world->clock = 100000.0; // more than a day
    for (int i = 0; i < 1000; ++i)
        KhWorld_Step(world, 0.02f);
    // The expected sum uses the float that was passed in, since its distance from 0.02 adds up to
    // about 4.5e-7 over 1000 steps, close to half the tolerance.
    EXPECT_NEAR(world->clock - 100000.0, 1000 * double(0.02f), 1e-6);
}

TEST_F(PhysicsTest, ABodyWithoutGroundFallsUnderGravity)
{
    KhRigidBody* box = Box({0, 10, 0});
    KhWorld_Step(world, 0.1f);
    Vector3d v;
    KhRigidBody_GetLinearVelocity(box, &v);
    // 9.81 for 0.1 s gives 0.981 downwards, however the step is divided.
    EXPECT_NEAR(v.y, -0.981f, 1e-3f);
    const Vector3d sideways = {1, 0, 0};
    KhWorld_SetGravity(world, &sideways);
    // Without this the fall from the first step would still be in the velocity and hide the effect
    // of the new gravity, which is 1 * 0.1 = 0.1 along x.
    KhRigidBody_ZeroVelocities(box);
    KhWorld_Step(world, 0.1f);
    KhRigidBody_GetLinearVelocity(box, &v);
    ExpectNear(v, {0.1f, 0, 0}, 1e-4f);
}

TEST_F(PhysicsTest, ABoxDroppedOnATriangleMeshFloorComesToRestOnIt)
{
    Floor();
    KhRigidBody* box = Box({0.3f, 3, -0.7f});
    Run(4.0f);
    Vector3d p = Position(box), v;
    KhRigidBody_GetLinearVelocity(box, &v);
    // The position is the box's centre, so a box of half height 0.5 rests at 0.5 above the floor
    // at 0.
    EXPECT_NEAR(p.y, 0.5f, 0.05f);
    EXPECT_LT(Vec3_Length(&v), 0.05f);
    // A moving triangle-mesh body collides as its hull: it lands too.
    const Vector3d corners[] = {{-1, 0, -1}, {1, 0, -1}, {0, 0, 1}, {0, 1, 0}};
    // Four triangles closing a tetrahedron: the base 0, 1, 2 and three sides that meet at corner
    // 3.
    const uint32_t faces[] = {0, 1, 2, 0, 3, 1, 1, 3, 2, 2, 3, 0};
    KhModelLayer pyramid = {corners, 4, faces, 4};
    KhRigidBody* mesh = KhRigidBody_CreateFromMesh(world, &pyramid, 1.0f, 0, 1, 1, 1);
    ASSERT_NE(mesh, nullptr);
    const Vector3d at = {5, 2, 5};
    KhWorld_AddRigidBody(world, mesh, &at, nullptr, nullptr);
    Run(3.0f);
    // The position is the mesh's own origin, which lies in the plane of its base, so a landed
    // pyramid reads 0 and not half its height.
    EXPECT_NEAR(Position(mesh).y, 0.0f, 0.1f);
}

TEST_F(PhysicsTest, BodiesSlideAndRollOverAMeshsInnerEdgesWithoutJumping)
{
    // A floor of 1 m cells; a box sliding and a ball rolling across it at
    // 10 m/s from several places between the edges, each resting on it.
    test::GridModel grid(60, 30.0f, 0.0f);
    KhRigidBody* floor = KhRigidBody_CreateFromMesh(world, &grid.layer, 0.0f, 0, 1, 1, 1);
    const Vector3d origin = {0, 0, 0};
    KhWorld_AddRigidBody(world, floor, &origin, nullptr, nullptr);
    for (bool ball : {false, true})
        for (int start = 0; start < 8; ++start)
        {
            // The box's hull and the floor each have a margin of 1 cm; a ball has none.
            const Vector3d at = {-20.0f + 0.125f * float(start), ball ? 0.5f : 0.52f, 0.3f + 0.1f * float(start)};
            // Box also puts the body into the world, whereas a sphere made directly still has to
            // be added.
            KhRigidBody* body = ball ? KhRigidBody_CreateSphere(world, 0.5f, 1.0f) : Box(at, 0.5f, 1.0f);
            if (ball)
                KhWorld_AddRigidBody(world, body, &at, nullptr, nullptr);
            KhRigidBody_SetFriction(body, ball ? 1.0f : 0.1f);
            // The spin matches the speed for rolling: 20 rad/s at a radius of 0.5 is 10 m/s, and
            // the negative sign about z makes the contact point stand still on the floor.
            const Vector3d v = {10, 0, 0}, spin = {0, 0, -20};
            KhRigidBody_SetLinearVelocity(body, &v);
            if (ball)
                KhRigidBody_SetAngularVelocity(body, &spin);
            // Starting from 0 means that sinking is ignored and the highest upward speed is kept.
            // The 50 frames last 1 s, so a body crosses about ten cells and their inner edges.
            float upwards = 0;
            for (int frame = 0; frame < 50; ++frame)
            {
                KhWorld_Step(world, 0.02f);
                Vector3d now;
                KhRigidBody_GetLinearVelocity(body, &now);
                upwards = std::max(upwards, now.y);
            }
            EXPECT_LT(upwards, 0.2f) << (ball ? "ball " : "box ") << start;
            // The next body starts close to the same place, so this one has to be gone before it
            // is made.
            KhRigidBody_Destroy(world, body);
        }
}

// Adds scene nodes to the physics world. The node pool is set up after the base fixture, and the
// nodes are destroyed before it is torn down, in reverse order.
struct NodeScene : PhysicsTest
{
    void SetUp() override
    {
        PhysicsTest::SetUp();
        Node_InitPool();
    }
    void TearDown() override
    {
        Node_DestroyAll();
        PhysicsTest::TearDown();
    }
};

// Each flag holds back one part of the pose on its way to the node, so a part that is kept stays
// at the new node's default: the origin, or forward along z with up along y.
TEST_F(NodeScene, ANodeFollowsItsBodysPoseUnlessItsFlagsKeepPartOfIt)
{
    const struct
    {
        uint32_t flags;
        bool moves, turns;
    } cases[] = {{0, true, true},
                 {kKhBodyKeepRotation, true, false},
                 {kKhBodyKeepPosition, false, true},
                 {kKhBodyKeepRotation | kKhBodyKeepPosition, false, false}};
    for (const auto& c : cases)
    {
        KhRigidBody* box = Box({0, 0, 0});
        const Vector3d zero = {0, 0, 0};
        KhWorld_SetGravity(world, &zero);
        Node* node = Node_Create(nullptr);
        KhRigidBody_SetNode(box, node);
        KhRigidBody_SetFlags(box, c.flags);
        const Vector3d position = {1, 2, 3};
        // A turn about x: both vectors have length 1 (0.64 + 0.36) and are at right angles (-0.48
        // + 0.48 = 0), so they can be read back unchanged.
        Vector3d up = {0, 0.8f, 0.6f}, forward = {0, -0.6f, 0.8f};
        // Up comes before forward here, while KhWorld_AddRigidBody and KhRigidBody_GetTransform
        // take forward first. Swapping them compiles without complaint and gives a wrong pose.
        KhRigidBody_SetTransform(box, &position, &up, &forward);
        KhWorld_Step(world, 0.0f); // no sub-step, yet the nodes follow

        Vector3d nodePos, at, nodeUp;
        Node_GetLocalPosition(node, &nodePos);
        Node_GetOrientation(node, &at, &nodeUp);
        ExpectNear(nodePos, c.moves ? position : zero, 1e-4f);
        ExpectNear(at, c.turns ? forward : Vector3d{0, 0, 1}, 1e-4f);
        ExpectNear(nodeUp, c.turns ? up : Vector3d{0, 1, 0}, 1e-4f);

        // The body hands back the orientation it was given.
        Vector3d bodyForward, bodyUp;
        // The flags affect the node alone, so the body reports its full turn in all four cases.
        KhRigidBody_GetTransform(box, &bodyForward, &bodyUp);
        ExpectNear(bodyForward, forward, 1e-4f);
        ExpectNear(bodyUp, up, 1e-4f);
        KhRigidBody_Destroy(world, box);
        Node_Destroy(&node);
    }
}

TEST_F(NodeScene, AddingABodyPlacesItFacingForwardAndAnIdentityGivesNoTurn)
{
    KhRigidBody* box = KhRigidBody_CreateBox(world, &test::kUnitHalf, 1.0f);
    const Vector3d at = {4, 5, 6}, forward = {1, 0, 0}, up = {0, 1, 0};
    KhWorld_AddRigidBody(world, box, &at, &forward, &up);
    Vector3d f, u;
    KhRigidBody_GetTransform(box, &f, &u);
    ExpectNear(f, forward, 1e-5f);
    ExpectNear(u, up, 1e-5f);

    Node* node = Node_Create(nullptr);
    KhRigidBody_SetNode(box, node);
    const Vector3d position = {0, 0, 0};
    // A tilt of about 0.004 rad about x. Passed on to the node it would show as -0.004 in y, far
    // outside the tolerance of 1e-6.
    const Vector3d tinyUp = {0, 1, 0.004f}, tinyForward = {0, -0.004f, 1};
    KhRigidBody_SetTransform(box, &position, &tinyUp, &tinyForward);
    // Copies the pose to the node directly, so no world step is needed.
    KhWorld_SyncBodyFrame(box);
    Node_GetOrientation(node, &f, &u);
    ExpectNear(f, {0, 0, 1}, 1e-6f); // under 0.01 rad counts as no turn
    Node_Destroy(&node);
}

TEST_F(PhysicsTest, SynchronisationListsABodyOnceAndDestroyingTakesItOff)
{
    KhRigidBody* box = Box({0, 0, 0});
    // Adding the body has already listed it, before any explicit request.
    EXPECT_EQ(Pool_GetCount(world->synced), 1);
    KhWorld_SetFrameSync(world, box, 1);
    KhWorld_SetFrameSync(world, box, 1);
    EXPECT_EQ(Pool_GetCount(world->synced), 1);
    KhRigidBody_Destroy(world, box);
    EXPECT_EQ(Pool_GetCount(world->synced), 0);
    // Steps the world after the destruction, when an entry left behind in the list would point at
    // a body that is gone.
    KhWorld_Step(world, 0.04f);
    // A null world has to be accepted here.
    KhWorld_RemoveAllConstraints(nullptr);
}

// Row g is a bit mask in which group n has bit n - 1. Enabling 8 with 1 sets bit 0 in row 8 and
// bit 7 (0x80) in row 1.
TEST_F(PhysicsTest, TheGroupTableIsSymmetricAndIgnoresGroupsOutsideOneTo32)
{
    Havok::Toolkit* kit = KhWorld_GetToolkit(world);
    KhWorld_EnableGroupCollision(world, 8, 1);
    EXPECT_EQ(kit->groupRow(8), 1u);
    EXPECT_EQ(kit->groupRow(1), 0x80u);
    KhWorld_EnableGroupCollision(world, 0, 5);
    // 33 is past the last bit, so row 1 must still hold nothing but group 8 afterwards.
    KhWorld_EnableGroupCollision(world, 33, 1);
    KhWorld_EnableGroupCollision(world, 32, 32);
    EXPECT_EQ(kit->groupRow(5), 0u);
    EXPECT_EQ(kit->groupRow(1), 0x80u);
    EXPECT_EQ(kit->groupRow(32), 0x80000000u);
    // The groups are given in the opposite order from the enabling call, and both rows are cleared
    // all the same.
    KhWorld_DisableGroupCollision(world, 1, 8);
    EXPECT_EQ(kit->groupRow(8), 0u);
    EXPECT_EQ(kit->groupRow(1), 0u);
}

// A word of 0 touches everything. Otherwise some group of one body must be paired in the table
// with some group of the other. Box 0x81 is in groups 1 and 8, so with 8 and 1 paired it lands on
// a floor in group 8 but falls through one in group 2. Sharing a group is not enough: 1 on 1 falls
// through.
TEST_F(PhysicsTest, GroupWordsDecideWhichBodiesTouch)
{
    // Words of a box falling on a floor, the table's allowed pair, and whether it lands.
    const struct
    {
        uint32_t box, floor;
        int a, b;
        bool lands;
    } cases[] = {
        {0, 0, 0, 0, true},        {1, 0, 0, 0, true},          {0, 1, 0, 0, true},
        {1, 1, 0, 0, false},       {0x80, 1, 8, 1, true},       {0x81, 0x80, 8, 1, true},
        {0x81, 2, 8, 1, false},    {0x80000000u, 4, 32, 3, true},
    };
    for (const auto& c : cases)
    {
        KhRigidBody* floor = Floor();
        KhRigidBody* box = Box({0, 1, 0});
        KhRigidBody_SetCollisionGroup(floor, c.floor);
        KhRigidBody_SetCollisionGroup(box, c.box);
        // Groups start at 1, so an a of 0 marks a case that leaves the table empty.
        if (c.a)
            KhWorld_EnableGroupCollision(world, c.a, c.b);
        Run(1.0f);
        // Unhindered, the box falls about 4.9 in the second, from 1 to well below 0, while a
        // landed one stays near 0.5, so 0.3 tells them apart.
        EXPECT_EQ(Position(box).y > 0.3f, c.lands) << std::hex << c.box << " on " << c.floor;
        if (c.a)
            KhWorld_DisableGroupCollision(world, c.a, c.b);
        KhRigidBody_Destroy(world, box);
        KhRigidBody_Destroy(world, floor);
    }
}

// The box is already resting when the words change, so the contact made earlier must be dropped
// too. Words 2 and 4 put the bodies in groups 2 and 3, which are not paired in the table.
TEST_F(PhysicsTest, AChangedGroupWordTakesEffectOnTheNextStep)
{
    KhRigidBody* floor = Floor();
    KhRigidBody* box = Box({0, 0.5f, 0});
    Run(0.5f);
    EXPECT_NEAR(Position(box).y, 0.5f, 0.05f);
    KhRigidBody_SetCollisionGroup(floor, 2);
    KhRigidBody_SetCollisionGroup(box, 4);
    Run(0.5f);
    EXPECT_LT(Position(box).y, 0.0f);
}

TEST_F(PhysicsTest, AnExcludedPairPassesThroughUntilItIsAllowedAgain)
{
    KhRigidBody* floor = Floor();
    KhRigidBody* box = Box({0, 0.5f, 0});
    KhRigidBody* other = Box({5, 0.5f, 0});
    KhWorld_DisableCollisionPair(world, box, floor);
    Run(0.5f);
    EXPECT_LT(Position(box).y, 0.0f);
    // The second box still rests on the same floor, which shows that the exclusion covers one pair
    // and not the whole floor.
    EXPECT_NEAR(Position(other).y, 0.5f, 0.05f);
    // The pair is named in the opposite order from the disabling call, which must make no
    // difference.
    KhWorld_EnableCollisionPair(world, floor, box);
    const Vector3d back = {0, 0.5f, 0};
    // The box has fallen below the floor by now, so it is lifted back and its falling speed
    // removed before the contact is tried again.
    KhRigidBody_SetPosition(box, &back);
    KhRigidBody_ZeroVelocities(box);
    Run(0.5f);
    EXPECT_NEAR(Position(box).y, 0.5f, 0.05f);
}

TEST_F(PhysicsTest, DestroyingTheWorldFreesWhatItHolds)
{
    Floor();
    KhRigidBody* a = Box({0, 2, 0});
    KhRigidBody* b = Box({0, 4, 0});
    KhConstraint* c = KhConstraint_Create(world, a, b, kKhConstraintBall);
    KhWorld_AddConstraint(world, c, 0);
    KhWorld_Step(world, 0.04f);
    // The bodies and the constraint between them are still in the world and are not destroyed one
    // by one.
    KhWorld_Destroy(world);
    const uint32_t sizes[kKhSizeCount] = {1, 1, 1, 1};
    // The fixture's own pointer is given a new world, so it does not keep pointing at the
    // destroyed one.
    world = KhWorld_Create(sizes);
    EXPECT_EQ(world->userValue, 3u);
    EXPECT_EQ(KhWorld_GetClock(world), 0.0f);
    EXPECT_EQ(KhWorld_GetListEntrySize(), sizeof(void*));
}
} // namespace
