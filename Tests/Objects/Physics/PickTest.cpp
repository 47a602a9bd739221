/*
 * Tests casting line segments at rigid bodies that have been registered for picking. The fixture
 * brings physics up and then makes the pick solver. Most tests register bodies, cast through one
 * helper and read the hit point and normal it leaves in the fixture. Registration is separate from
 * being in the world, so several tests put a body in the way without registering it. The last test
 * goes past the wrapper and drives the solver directly, with segments cast singly and as a group.
 */
#include "PhysicsFixture.h"

#include "Objects/Physics/PhysicsInternal.h"

#include <algorithm>
#include <tuple>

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

    // Each cast overwrites hit and normal, so a test has to check them before it casts again.
    Havok::Primitive* Cast(Vector3d from, Vector3d to)
    {
        return KhPick_LineTest(world, &from, &to, &hit, &normal);
    }

    // The starting 9s match neither a real hit here nor the defaults of a miss, so a call that
    // left them unwritten would show.
    Vector3d hit = {9, 9, 9}, normal = {9, 9, 9};
};

TEST_F(PickTest, APickHitsTheNearestRegisteredBodyWhateverTheOrder)
{
    KhRigidBody* near = Box({0, 0, 5});
    KhRigidBody* far = Box({0, 0, 10});
    int nearOwner = 1, farOwner = 2;
    KhRigidBody_SetUserData(near, &nearOwner);
    KhRigidBody_SetUserData(far, &farOwner);
    // The far box goes in first, so an answer that followed the order of registration would return
    // the wrong body.
    KhPick_AddRigidBody(far);
    KhPick_AddRigidBody(near);
    KhPick_AddRigidBody(near); // once is enough
    Havok::Primitive* p = Cast({0, 0, 0}, {0, 0, 20});
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(KhPick_GetHitUserData(p), &nearOwner);
    // The box is centred at z = 5 and its near face is half a unit closer, at 4.5. The normal
    // points back towards the start of the ray.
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
    // A miss resets the outputs exactly, hence the zero tolerance: the point of the earlier hit
    // must not linger.
    ExpectNear(hit, {0, 0, 0}, 0.0f);
    ExpectNear(normal, {0, 1, 0}, 0.0f);
}

TEST_F(PickTest, ADestroyedBodyLeavesThePicks)
{
    KhRigidBody* target = Box({0, 0, 10});
    KhPick_AddRigidBody(target);
    // Destroyed while still registered, without a call to KhPick_RemoveRigidBody first.
    KhRigidBody_Destroy(world, target);
    KhRigidBody* other = Box({0, 0, 10}); // may reuse the record and the address
    (void)other;
    // The new box stands right in the path but was never registered, so a hit would mean it had
    // inherited the dead body's registration.
    EXPECT_EQ(Cast({0, 0, 0}, {0, 0, 20}), nullptr);
}

TEST_F(PickTest, HitsAThousandOrMoreAwayAndMissesGiveTheDefaults)
{
    // The near face is at 1000.6 - 0.5 = 1000.1, just past the limit. The ray is 2000 long and
    // does cross the box, so it is the distance that rules it out.
    KhRigidBody* far = Box({0, 0, 1000.6f});
    KhPick_AddRigidBody(far);
    EXPECT_EQ(Cast({0, 0, 0}, {0, 0, 2000}), nullptr);
    ExpectNear(hit, {0, 0, 0}, 0.0f);
    ExpectNear(normal, {0, 1, 0}, 0.0f);
    // Five units to the side, the ray passes the box altogether. The next cast has no length at
    // all and must also come back as a miss.
    EXPECT_EQ(Cast({5, 0, 0}, {5, 0, 2000}), nullptr);
    EXPECT_EQ(Cast({0, 0, 0}, {0, 0, 0}), nullptr);
}

TEST_F(PickTest, ABodyMovedBetweenStepsIsPickedWhereItIsNow)
{
    KhRigidBody* box = Box({0, 0, 10});
    KhPick_AddRigidBody(box);
    const Vector3d moved = {30, 0, 10};
    // No world step follows, so the casts must see the new position at once and find nothing at
    // the old one.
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
    // A body is still registered when physics goes down, so the solver has to go with its
    // registrations in place.
    KhPick_AddRigidBody(Box({0, 0, 10}));
    KhPhysics_Shutdown();
    EXPECT_EQ(KhPick_GetSolver(), nullptr);
    KhPhysics_Init(); // for the fixture's own shut-down
}
// Segments cast together find what each finds cast alone, every crossing of
// every registered body and none of the others: short rays side by side,
// one across a row of boxes, one that misses, and with more registered
// bodies around them than one query holds.
TEST_F(PickTest, SegmentsCastTogetherCrossWhatEachCrossesAlone)
{
    struct Recorder : Havok::SegmentTest
    {
        using SegmentTest::SegmentTest;
        // Returning false lets the cast carry on to further crossings, so the recorder gathers
        // more than the first.
        bool onHit(const Hit& hit) override
        {
            hits.emplace_back(hit.t, hit.primitive);
            return false;
        }
        std::vector<std::tuple<float, const Havok::Primitive*>> hits;
    };
    // With every third box left out, 4 of the 6 boxes and 53 of the 80 are registered.
    for (const int boxes : {6, 80})
    {
        SCOPED_TRACE(boxes);
        std::vector<KhRigidBody*> made;
        for (int i = 0; i < boxes; ++i)
        {
            // Rows of ten along x, 1.5 apart from -6, each row 1.2 above the last. The boxes are 1
            // wide, so there are gaps between neighbours.
            made.push_back(Box({float(i % 10) * 1.5f - 6.0f, float(i / 10) * 1.2f, 0.0f}, 0.5f, 0.0f));
            if (i % 3 != 1)
                KhPick_AddRigidBody(made.back());
        }
        const Havok::Vector ends[][2] = {
            {{-6, 3, 0}, {-6, -2, 0}}, {{-4.5f, 3, 0}, {-4.5f, -2, 0}}, {{-3, 3, 0}, {-3, -2, 0}},
            {{-7, 0, 0}, {8, 0, 0}},   {{0, 0, 5}, {0, 0.5f, 5}},      {{1.5f, 0, 0}, {1.5f, 0, 0}},
        };
        std::vector<Recorder> alone, together;
        for (const auto& e : ends)
        {
            alone.emplace_back(e[0], e[1]);
            together.emplace_back(e[0], e[1]);
        }
        Havok::IntersectionSolver* solver = KhPick_GetSolver();
        std::vector<Havok::SegmentTest*> group;
        for (size_t i = 0; i < alone.size(); ++i)
        {
            solver->castSegment(*world->toolkit, alone[i]);
            group.push_back(&together[i]);
        }
        solver->castSegments(*world->toolkit, group.data(), uint32_t(group.size()));
        for (size_t i = 0; i < alone.size(); ++i)
        {
            // The order in which crossings are reported is not part of the promise, so both lists
            // are sorted before they are compared.
            std::sort(alone[i].hits.begin(), alone[i].hits.end());
            std::sort(together[i].hits.begin(), together[i].hits.end());
            EXPECT_EQ(together[i].hits, alone[i].hits) << i;
        }
        EXPECT_FALSE(alone[0].hits.empty());
        // Of six boxes, numbers 0, 2, 3 and 5 are registered, which makes 4. With 80, the bottom
        // row has 7.
        EXPECT_GE(alone[3].hits.size(), 4u); // the row's registered boxes
        EXPECT_TRUE(alone[4].hits.empty());
        for (KhRigidBody* body : made)
            KhRigidBody_Destroy(world, body);
    }
}
} // namespace
