/*
 * Drives rigid bodies through KhRigidBody and KhWorld calls and checks the velocities, positions,
 * masses and activity they report back. Tests share the fixture's world: they place bodies in it
 * with Box or Floor, or build them as spheres or from models, then advance time with Run or single
 * steps. Velocity setters and impulses show at once, whereas forces, torques, gravity and sleep
 * need a step, so the order of set, step and read decides what a check proves. Where an exact
 * velocity is compared after a step, gravity is turned off first.
 */
#include "PhysicsFixture.h"

#include "Engine/Base/Pool.h"

#include <cmath>
#include <vector>

namespace
{
using test::ExpectNear;
using test::PhysicsTest;

TEST_F(PhysicsTest, VelocityHelpersScaleClampAndDamp)
{
    KhRigidBody* box = Box({0, 0, 0});
    const Vector3d v0 = {3, 4, 0}, w0 = {0, 1, 0};
    // The factor f is the share of velocity taken away, so a velocity is multiplied by 1 - f: 0
    // keeps (3, 4, 0), 1 stops the box, and 2 reverses it, since 3 * (1 - 2) = -3.
    const struct
    {
        float f;
        Vector3d v, w;
    } scales[] = {{0, {3, 4, 0}, {0, 1, 0}}, {1, {0, 0, 0}, {0, 0, 0}}, {2, {-3, -4, 0}, {0, -1, 0}}};
    for (const auto& c : scales)
    {
        KhRigidBody_SetLinearVelocity(box, &v0);
        KhRigidBody_SetAngularVelocity(box, &w0);
        KhRigidBody_ScaleVelocities(box, c.f);
        Vector3d v, w;
        KhRigidBody_GetLinearVelocity(box, &v);
        KhRigidBody_GetAngularVelocity(box, &w);
        ExpectNear(v, c.v, 1e-6f);
        ExpectNear(w, c.w, 1e-6f);
    }
    Vector3d v;
    KhRigidBody_SetLinearVelocity(box, &v0);
    // The speed of (3, 4, 0) is exactly 5, so a limit of 5 must leave it untouched, hence the
    // tolerance of 0. The limit of 1 below then divides by 5, giving (0.6, 0.8, 0) with the
    // direction kept.
    KhRigidBody_ClampSpeed(box, 5.0f);
    KhRigidBody_GetLinearVelocity(box, &v);
    ExpectNear(v, v0, 0.0f);
    KhRigidBody_ClampSpeed(box, 1.0f);
    KhRigidBody_GetLinearVelocity(box, &v);
    ExpectNear(v, {0.6f, 0.8f, 0}, 1e-6f);

    // The factors work per axis: with 0.5 the y velocity falls from 4 to 2, while the axes with
    // factor 0 keep theirs.
    const float factors[3] = {0, 1, 0};
    KhRigidBody_SetLinearVelocity(box, &v0);
    KhRigidBody_DampVelocity(box, factors, 0.5f);
    KhRigidBody_GetLinearVelocity(box, &v);
    ExpectNear(v, {3, 2, 0}, 1e-6f);
}

TEST_F(PhysicsTest, ForcesAndImpulsesMoveTheBodyByItsMass)
{
    const Vector3d zero = {0, 0, 0};
    KhWorld_SetGravity(world, &zero);
    KhRigidBody* box = Box({0, 0, 0}, 0.5f, 2.0f);
    const Vector3d impulse = {4, 0, 0};
    KhRigidBody_ApplyLinearImpulse(box, &impulse);
    Vector3d v;
    KhRigidBody_GetLinearVelocity(box, &v);
    ExpectNear(v, {2, 0, 0}, 1e-6f);
    KhRigidBody_ZeroVelocities(box);
    const Vector3d force = {0, 20, 0};
    // From rest, 20 / 2 * 0.1 gives a y velocity of 1 after one step. If the force were kept, the
    // second step would raise it to 2.
    KhRigidBody_AddForce(box, &force);
    KhWorld_Step(world, 0.1f); // the force acts through the step and is then cleared
    KhRigidBody_GetLinearVelocity(box, &v);
    ExpectNear(v, {0, 1, 0}, 1e-4f);
    KhWorld_Step(world, 0.1f);
    KhRigidBody_GetLinearVelocity(box, &v);
    ExpectNear(v, {0, 1, 0}, 1e-4f);
    // An impulse off the centre turns the body too.
    const Vector3d point = {0, 0, 1};
    // The lever arm along z crossed with the impulse along x gives a turning moment of 1 * 4 about
    // +y, so w.y must be positive; the small height the box has gained does not change that part.
    KhRigidBody_ApplyImpulseAtPoint(box, &impulse, &point);
    Vector3d w;
    KhRigidBody_GetAngularVelocity(box, &w);
    EXPECT_GT(w.y, 0.1f);
}

TEST_F(PhysicsTest, MassZeroFixesABodyAndAFixedBodyKeepsItsMass)
{
    KhRigidBody* box = Box({0, 5, 0}, 0.5f, 2.0f);
    Havok::Vector before;
    KhRigidBody_GetKitBody(box)->getInertia(&before);
    KhRigidBody_SetMass(box, 4.0f);
    Havok::Vector after;
    KhRigidBody_GetKitBody(box)->getInertia(&after);
    EXPECT_FLOAT_EQ(after.x, before.x * 2);
    EXPECT_EQ(KhRigidBody_GetMass(box), 4.0f);
    KhRigidBody_SetMass(box, 0.0f);
    EXPECT_EQ(KhRigidBody_GetMass(box), 0.0f);
    EXPECT_EQ(KhRigidBody_IsMovable(box), 0);
    // Mass 0 is one-way: a later non-zero mass is ignored, and the box goes on reporting 0 and
    // hangs at y = 5 through half a second of gravity.
    KhRigidBody_SetMass(box, 3.0f);
    EXPECT_EQ(KhRigidBody_GetMass(box), 0.0f);
    Run(0.5f);
    EXPECT_FLOAT_EQ(Position(box).y, 5.0f);
}

TEST_F(PhysicsTest, APinnedBodyStaysWhereItIsUntilUnpinned)
{
    KhRigidBody* box = Box({0, 5, 0});
    const Vector3d v = {1, 1, 1};
    KhRigidBody_SetLinearVelocity(box, &v);
    KhRigidBody_SetPinned(box, 1);
    EXPECT_EQ(KhRigidBody_IsMovable(box), 0);
    EXPECT_EQ(KhRigidBody_IsActive(box), 0);
    const Vector3d push = {10, 0, 0};
    KhRigidBody_ApplyLinearImpulse(box, &push);
    KhRigidBody_SetActive(box, 1);
    Run(0.5f);
    ExpectNear(Position(box), {0, 5, 0}, 1e-6f);
    EXPECT_EQ(KhRigidBody_GetMass(box), 1.0f);
    KhRigidBody_SetPinned(box, 0);
    EXPECT_EQ(KhRigidBody_IsActive(box), 1);
    Run(0.5f);
    // Half a second of fall from rest covers about 1.23 m, ending near 3.77. Had the upward
    // velocity of 1 set before the pin come back, the box would still be near 4.27 and fail.
    EXPECT_LT(Position(box).y, 4.0f);
}

TEST_F(PhysicsTest, ARotationLockSurvivesACentreOfMassShift)
{
    const Vector3d zero = {0, 0, 0};
    KhWorld_SetGravity(world, &zero);
    KhRigidBody* box = Box({0, 0, 0});
    // Axis 1 is y. The lock comes before the shift because moving the centre of mass could rebuild
    // the inertia and so undo it; the torque about y below must still produce a spin of exactly 0.
    KhRigidBody_ClearInertiaAxis(box, 1);
    KhRigidBody_SetCentreOfMass(box, 0, -0.25f, 0);
    const Vector3d spin = {0, 0, 0}, torque = {0, 1, 0};
    KhRigidBody_SetAngularVelocity(box, &spin);
    KhRigidBody_AddTorque(box, &torque, 5.0f);
    KhWorld_Step(world, 0.1f);
    Vector3d w;
    KhRigidBody_GetAngularVelocity(box, &w);
    EXPECT_EQ(w.y, 0.0f);
    // The geometry moved up against the body; the box reports where it was.
    Vector3d lo, hi;
    KhRigidBody_GetBoundingBox(box, &lo, &hi);
    EXPECT_NEAR(lo.y, -0.5f, 0.05f);
    EXPECT_NEAR(hi.y, 0.5f, 0.05f);
}

TEST_F(PhysicsTest, SpheresCopiesAndTorques)
{
    KhRigidBody* ball = KhRigidBody_CreateSphere(world, 0.75f, 2.0f);
    float radius = 0;
    EXPECT_EQ(KhRigidBody_GetSphereRadius(ball, &radius), 1);
    EXPECT_EQ(radius, 0.75f);
    EXPECT_EQ(KhRigidBody_GetRestitution(ball), 0.5f);
    EXPECT_EQ(KhRigidBody_GetFriction(ball), 1.0f);
    KhRigidBody* box = Box({0, 0, 0});
    EXPECT_EQ(KhRigidBody_GetSphereRadius(box, &radius), 0);

    int owner = 0;
    KhRigidBody_SetUserData(ball, &owner);
    const Vector3d at = {1, 2, 3}, v = {0, 5, 0};
    KhWorld_AddRigidBody(world, ball, &at, nullptr, nullptr);
    KhRigidBody_SetLinearVelocity(ball, &v);
    // The result is a second body made from the first, not another handle on it: position, mass
    // and user data come across, while the velocity starts at 0 and the kit body's toolkit pointer
    // is null.
    KhRigidBody* copy = KhRigidBody_WrapKitBody(world, ball);
    ExpectNear(Position(copy), at, 0.0f);
    Vector3d cv;
    KhRigidBody_GetLinearVelocity(copy, &cv);
    ExpectNear(cv, {0, 0, 0}, 0.0f);
    EXPECT_EQ(KhRigidBody_GetMass(copy), 2.0f);
    EXPECT_EQ(KhRigidBody_GetKitBody(copy)->userData(), &owner);
    EXPECT_EQ(KhRigidBody_GetKitBody(copy)->toolkit(), nullptr);

    const Vector3d zero = {0, 0, 0};
    KhWorld_SetGravity(world, &zero);
    const Vector3d axis = {0, 2, 0};
    // The axis is normalised first, so its length of 2 does not count and the torque is 3, not 6.
    KhRigidBody_AddTorque(box, &axis, 3.0f);
    Havok::Vector inertia;
    KhRigidBody_GetKitBody(box)->getInertia(&inertia);
    KhWorld_Step(world, 0.1f);
    Vector3d w;
    KhRigidBody_GetAngularVelocity(box, &w);
    EXPECT_NEAR(w.y, 3.0f * 0.1f / inertia.y, 1e-3f); // a torque of (0, 3, 0)
}

TEST_F(PhysicsTest, FlatOrRepeatedPointsGiveNoHullAndNoNoise)
{
    // None of these sets encloses a volume: the first lies in the plane y = 0, the second is one
    // point six times over, and the third has fewer than the four points a solid needs.
    const std::vector<Vector3d> flat = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1}, {0.5f, 0, 0.5f}};
    const std::vector<Vector3d> same(6, Vector3d{1, 2, 3});
    const std::vector<Vector3d> three = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    for (const auto* points : {&flat, &same, &three})
    {
        KhModelLayer layer = {points->data(), uint32_t(points->size()), nullptr, 0};
        EXPECT_EQ(KhGeometry_CreateFromMesh(world, &layer, 1, 1, 1, 1), nullptr);
        EXPECT_EQ(KhRigidBody_CreateFromMesh(world, &layer, 1.0f, 1, 1, 1, 1), nullptr);
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(Pool_GetCount(world->geometries), 0);
}

TEST_F(PhysicsTest, ModelsOfMoreThan32767PointsBuildHullsAndMeshes)
{
    // A sphere of 40,000 points, and a 200 by 200 grid (40,401 points).
    std::vector<Vector3d> points;
    for (int i = 0; i < 40000; ++i)
    {
        // The half step keeps z strictly between -1 and 1, from 0.999975 down to -0.999975, so the
        // square root never sees a negative number. With r as the ring's radius the points have
        // length 1, and z goes in as the height.
        float z = 1.0f - 2.0f * (i + 0.5f) / 40000, r = std::sqrt(1 - z * z), a = i * 2.39996f;
        points.push_back({r * std::cos(a), z, r * std::sin(a)});
    }
    KhModelLayer layer = {points.data(), uint32_t(points.size()), nullptr, 0};
    KhRigidBody* ball = KhRigidBody_CreateFromMesh(world, &layer, 1.0f, 1, 2, 2, 2);
    ASSERT_NE(ball, nullptr);
    Vector3d lo, hi;
    KhRigidBody_GetBoundingBox(ball, &lo, &hi);
    EXPECT_NEAR(hi.y, 2.0f, 0.05f);

    test::GridModel grid(200, 50.0f, 0.0f);
    KhRigidBody* floor = KhRigidBody_CreateFromMesh(world, &grid.layer, 0.0f, 0, 1, 1, 1);
    ASSERT_NE(floor, nullptr);
    const Vector3d origin = {0, 0, 0};
    KhWorld_AddRigidBody(world, floor, &origin, nullptr, nullptr);
    KhRigidBody* box = Box({40, 1, 40});
    Run(2.0f);
    EXPECT_NEAR(Position(box).y, 0.5f, 0.05f); // lands on a triangle past index 32,767
}
} // namespace

namespace
{
TEST_F(PhysicsTest, ARestingBodySleepsUnlessKeptAwake)
{
    Floor();
    KhRigidBody* sleeper = Box({0, 0.5f, 0});
    KhRigidBody* awake = Box({3, 0.5f, 0});
    KhRigidBody_SetAwake(awake, 1);
    KhRigidBody_SetAwake(awake, 1);
    KhRigidBody_SetAwake(awake, 0); // counted: still awake once
    Run(4.0f);
    EXPECT_EQ(KhRigidBody_IsActive(sleeper), 0);
    EXPECT_EQ(KhRigidBody_IsActive(awake), 1);
    KhRigidBody_SetAwake(awake, 0);
    KhRigidBody_SetAwake(awake, 0); // not below zero
    Run(4.0f);
    EXPECT_EQ(KhRigidBody_IsActive(awake), 0);
    KhRigidBody_SetActive(sleeper, 1);
    EXPECT_EQ(KhRigidBody_IsActive(sleeper), 1);
}

TEST_F(PhysicsTest, OnlyABodyAtRestSleeps)
{
    // A box sliding slowly without friction, and one drifting slowly with no
    // gravity: neither stops while it moves.
    Floor();
    KhRigidBody* slider = Box({0, 0.5f, 0});
    KhRigidBody_SetFriction(slider, 0.0f);
    Run(1.0f);
    const Vector3d slow = {0.5f, 0, 0}, zero = {0, 0, 0}, drift = {0, 0, 0.1f};
    KhRigidBody_SetLinearVelocity(slider, &slow);
    KhWorld_SetGravity(world, &zero);
    KhRigidBody* drifter = Box({0, 10, 0});
    KhRigidBody_SetLinearVelocity(drifter, &drift);
    Run(6.0f);
    Vector3d v;
    KhRigidBody_GetLinearVelocity(slider, &v);
    EXPECT_NEAR(v.x, 0.5f, 0.01f);
    // At 0.5 m/s for 6 s the slider must cover 3 m, and the drifter at 0.1 m/s 0.6 m; falling
    // asleep on the way would leave either short.
    EXPECT_NEAR(Position(slider).x, 3.0f, 0.1f);
    KhRigidBody_GetLinearVelocity(drifter, &v);
    EXPECT_NEAR(v.z, 0.1f, 1e-3f);
    EXPECT_NEAR(Position(drifter).z, 0.6f, 0.01f);
}

TEST_F(PhysicsTest, ASleepingBodyLeavesWhatItMayNoLongerTouchAndKeepsNewGravity)
{
    // Boxes asleep on a floor: a new group word, the floor's new word or an
    // excluded pair drops them through it at once; a box left touching its
    // floor sleeps on.
    KhRigidBody* floor = Floor();
    KhRigidBody* boxes[3];
    for (int i = 0; i < 3; ++i)
        boxes[i] = Box({-6.0f + 3.0f * float(i), 0.5f, 0});
    KhRigidBody* lower = Floor(-5.0f);
    // Set aside in x and z so that the boxes falling through the upper floor do not hit it and
    // wake it.
    KhRigidBody* below = Box({2.5f, -4.5f, 2.5f});
    Run(4.0f);
    for (KhRigidBody* box : boxes)
        ASSERT_EQ(KhRigidBody_IsActive(box), 0);
    ASSERT_EQ(KhRigidBody_IsActive(below), 0);
    KhRigidBody_SetCollisionGroup(boxes[0], 2);
    KhRigidBody_SetCollisionGroup(floor, 4); // 2 and 4 do not meet
    KhWorld_DisableCollisionPair(world, boxes[1], floor);
    KhRigidBody_SetCollisionGroup(lower, 8); // the box on it has no word: it still rests
    Run(0.5f);
    EXPECT_LT(Position(boxes[0]).y, 0.0f) << "its new word";
    EXPECT_LT(Position(boxes[1]).y, 0.0f) << "the excluded pair";
    EXPECT_EQ(KhRigidBody_IsActive(boxes[2]), 0);
    EXPECT_EQ(KhRigidBody_IsActive(below), 0);

    // Gravity turned upwards while it sleeps lifts it once it wakes.
    const Vector3d lift = {0, 9.81f, 0};
    KhWorld_SetGravity(world, &lift);
    // A change of gravity alone is not relied on to wake it. Upwards from 0.5 it then reaches
    // about 1.73; with the old gravity it would still rest on the floor.
    KhRigidBody_SetActive(boxes[2], 1);
    Run(0.5f);
    EXPECT_GT(Position(boxes[2]).y, 1.0f);
}

TEST_F(PhysicsTest, AMovingMeshFixedByMassZeroCollidesAsItsTriangles)
{
    // A trough of two slopes, its hull a prism with a lid at the rim, made
    // moving and fixed in the world: a ball dropped into it rests at the
    // bottom, not on the lid.
    KhRigidBody* trough = KhRigidBody_CreateFromMesh(world, &test::kTrough.layer, 5.0f, 0, 1, 1, 1);
    const Vector3d origin = {0, 0, 0};
    KhWorld_AddRigidBody(world, trough, &origin, nullptr, nullptr);
    KhRigidBody_SetMass(trough, 0.0f);
    EXPECT_LT(test::DropBall(world, 0.3f), 0.6f);
}
} // namespace
