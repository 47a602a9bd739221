#include "PhysicsFixture.h"

#include "Engine/Base/Pool.h"

#include <cmath>
#include <string>
#include <vector>

namespace
{
using test::ExpectNear;
using test::PhysicsTest;

struct Recorder
{
    std::vector<Havok::CollisionEvent> contacts;
    std::vector<Havok::OverlapEvent> overlaps;
    KhWorld* world = nullptr;
    KhRigidBody* destroyOnEvent = nullptr; // a listener that destroys a body
    bool destroySecond = false;             // or the second body of every event (its user data)
    bool removeFirst = false;               // taking it out of the world before destroying it

    void Destroy(KhRigidBody* body)
    {
        if (removeFirst)
            KhWorld_RemoveRigidBody(world, body);
        KhRigidBody_Destroy(world, body);
    }

    static void OnEvent(const Havok::Event* e, void* data)
    {
        auto* self = static_cast<Recorder*>(data);
        if (e->type == Havok::kEventCollision)
            self->contacts.push_back(*static_cast<const Havok::CollisionEvent*>(e));
        else
            self->overlaps.push_back(*static_cast<const Havok::OverlapEvent*>(e));
        if (self->destroySecond)
            self->Destroy(static_cast<KhRigidBody*>(e->second->body->userData()));
        if (self->destroyOnEvent)
        {
            self->Destroy(self->destroyOnEvent);
            self->destroyOnEvent = nullptr;
        }
    }
};

class EventsTest : public PhysicsTest
{
  protected:
    void SetUp() override
    {
        PhysicsTest::SetUp();
        recorder.world = world;
        Havok::EventRegistry& r = KhWorld_GetToolkit(world)->eventRegistry();
        r.addCallback(Havok::kEventCollision, Recorder::OnEvent, &recorder);
        r.addCallback(Havok::kEventOverlap, Recorder::OnEvent, &recorder);
    }
    Recorder recorder;
};

TEST_F(EventsTest, AContactReportsItsPointNormalAndImpactSpeedOncePerNewPoint)
{
    KhRigidBody* floor = Floor();
    KhRigidBody* ball = KhRigidBody_CreateSphere(world, 0.5f, 1.0f);
    const Vector3d at = {1, 0.5f + 1.25f, 2};
    KhWorld_AddRigidBody(world, ball, &at, nullptr, nullptr);
    KhRigidBody_SetRestitution(ball, 0.0f);
    KhRigidBody_EnableCollisionEvents(world, ball);
    int steps = 0;
    while (recorder.contacts.empty() && steps++ < 50)
        KhWorld_Step(world, 0.02f);
    ASSERT_EQ(recorder.contacts.size(), 1u);
    const Havok::CollisionEvent& e = recorder.contacts[0];
    // The registered, moving ball comes first; the normal runs from the floor to it.
    EXPECT_EQ(e.first->body, KhRigidBody_GetKitBody(ball));
    EXPECT_EQ(e.second->body, KhRigidBody_GetKitBody(floor));
    ExpectNear({e.normal.x, e.normal.y, e.normal.z}, {0, 1, 0}, 1e-3f);
    ExpectNear({e.point.x, e.point.y, e.point.z}, {1, 0, 2}, 0.05f);
    // Falling 1.25 m gives about 4.95 m/s; the sub-step's gravity is already in.
    EXPECT_NEAR(e.impactSpeed, std::sqrt(2 * 9.81f * 1.25f), 0.25f);
    // Resting on the floor adds no new point and so no new event.
    Run(1.0f);
    EXPECT_EQ(recorder.contacts.size(), 1u);
}

TEST_F(EventsTest, BodiesNotRegisteredRaiseNoEvents)
{
    Floor();
    Box({0, 1, 0});
    Run(1.0f);
    EXPECT_TRUE(recorder.contacts.empty());
}

TEST_F(EventsTest, APhantomReportsOverlapsBeginningAndEndingButNoContacts)
{
    KhRigidBody* floor = Floor();
    KhRigidBody* phantom = Box({0, 3, 0}, 1.0f, 0.0f);
    KhRigidBody_SetPhantom(phantom, 1);
    EXPECT_EQ(KhRigidBody_IsPhantom(phantom), 1);
    KhRigidBody* box = Box({0, 6, 0}, 0.25f);
    KhRigidBody_EnableCollisionEvents(world, box);
    Run(2.0f);
    // The box fell through the phantom and landed on the floor.
    EXPECT_NEAR(Position(box).y, 0.25f, 0.05f);
    ASSERT_EQ(recorder.overlaps.size(), 2u);
    EXPECT_EQ(recorder.overlaps[0].code, Havok::kOverlapBegins);
    EXPECT_EQ(recorder.overlaps[1].code, Havok::kOverlapEnds);
    EXPECT_EQ(recorder.overlaps[0].first->body, KhRigidBody_GetKitBody(box));
    EXPECT_EQ(recorder.overlaps[0].second->body, KhRigidBody_GetKitBody(phantom));
    ASSERT_FALSE(recorder.contacts.empty());
    for (const auto& c : recorder.contacts)
        EXPECT_EQ(c.second->body, KhRigidBody_GetKitBody(floor)); // never the phantom
}

// A body destroyed by a listener while later events still name it: the floor
// of two boxes landing in one sub-step, or the block that a teleported body
// touches at several points. Taking it out of the world first must not free
// it any sooner.
TEST_F(EventsTest, AListenerMayDestroyABodyWhileItsEventsAreRaised)
{
    const Vector3d up = {0, 1, 0}, forward = {0, 0, 1};
    float z = 0;
    for (bool teleport : {false, true})
        for (bool removeFirst : {false, true})
        {
            SCOPED_TRACE(std::string(teleport ? "teleport, " : "step, ") +
                         (removeFirst ? "removed, then destroyed" : "destroyed"));
            z += 50.0f;
            recorder.contacts.clear();
            recorder.removeFirst = removeFirst;
            if (teleport)
            {
                recorder.destroyOnEvent = Box({0, 10, z});
                KhRigidBody* mover = Box({20, 0, z});
                const Vector3d to = {1.0f, 10, z};
                EXPECT_EQ(KhRigidBody_Teleport(world, mover, &to, &up, &forward, 2.0f), 1);
                EXPECT_EQ(recorder.contacts.size(), 1u) << "the rest named the destroyed block";
                continue;
            }
            KhRigidBody* floor = Box({0, -0.5f, z}, 6.0f, 0.0f);
            KhRigidBody* a = Box({0, 6.6f, z});
            KhRigidBody* b = Box({3, 6.6f, z});
            KhRigidBody_EnableCollisionEvents(world, a);
            KhRigidBody_EnableCollisionEvents(world, b);
            recorder.destroyOnEvent = floor;
            Run(0.5f);
            EXPECT_EQ(recorder.contacts.size(), 1u) << "the rest named the destroyed floor";
            EXPECT_EQ(recorder.destroyOnEvent, nullptr);
            Run(0.5f);
            EXPECT_LT(Position(a).y, 5.0f); // through where the floor held it
        }
}

// At the first event a listener adds a new body and takes a body out of the
// world and puts it back: the new one joins when the step ends, the other is
// back at once.
struct Joiners
{
    KhWorld* world;
    KhRigidBody* fresh;
    KhRigidBody* readded;
    bool freshInAtOnce, readdedInAtOnce, done;

    static void OnEvent(const Havok::Event*, void* data)
    {
        auto* self = static_cast<Joiners*>(data);
        if (self->done)
            return;
        self->done = true;
        const Vector3d high = {10, 5, 0};
        KhWorld_AddRigidBody(self->world, self->fresh, &high, nullptr, nullptr);
        self->freshInAtOnce = KhRigidBody_GetKitBody(self->fresh)->toolkit() != nullptr;
        Vector3d at;
        KhRigidBody_GetPosition(self->readded, &at);
        KhWorld_RemoveRigidBody(self->world, self->readded);
        KhWorld_AddRigidBody(self->world, self->readded, &at, nullptr, nullptr);
        self->readdedInAtOnce = KhRigidBody_GetKitBody(self->readded)->toolkit() != nullptr;
    }
};

TEST_F(EventsTest, ABodyAddedDuringTheStepJoinsTheWorldWhenItEnds)
{
    Floor();
    KhRigidBody* box = Box({0, 0.6f, 0});
    KhRigidBody_EnableCollisionEvents(world, box);
    const Vector3d half = {0.5f, 0.5f, 0.5f};
    Joiners joiners{world, KhRigidBody_CreateBox(world, &half, 1.0f), Box({5, 3, 0}), false, false, false};
    KhWorld_GetToolkit(world)->eventRegistry().addCallback(Havok::kEventCollision, Joiners::OnEvent, &joiners);
    while (!joiners.done && KhWorld_GetClock(world) < 2.0f)
        KhWorld_Step(world, 0.04f);
    ASSERT_TRUE(joiners.done);
    EXPECT_FALSE(joiners.freshInAtOnce);
    EXPECT_TRUE(joiners.readdedInAtOnce);
    EXPECT_NE(KhRigidBody_GetKitBody(joiners.fresh)->toolkit(), nullptr);
    Run(0.5f);
    EXPECT_LT(Position(joiners.fresh).y, 4.0f); // it falls with the rest
    EXPECT_LT(Position(joiners.readded).y, 2.0f);
}

TEST_F(EventsTest, TeleportIntoFreeSpaceReturnsTwoAndRaisesNothing)
{
    Floor();
    KhRigidBody* box = Box({0, 0.5f, 0});
    const Vector3d to = {0, 5, 0}, up = {0, 1, 0}, forward = {0, 0, 1};
    EXPECT_EQ(KhRigidBody_Teleport(world, box, &to, &up, &forward, 100.0f), 2);
    EXPECT_TRUE(recorder.contacts.empty() && recorder.overlaps.empty());
    ExpectNear(Position(box), to, 1e-5f);
}

TEST_F(EventsTest, TeleportOntoAFixedFloorTouchesItWithoutPushing)
{
    KhRigidBody* floor = Floor();
    KhRigidBody* box = Box({0, 5, 0});
    const Vector3d to = {2, 0.5f, 1}, up = {0, 1, 0}, forward = {0, 0, 1};
    EXPECT_EQ(KhRigidBody_Teleport(world, box, &to, &up, &forward, 100.0f), 1);
    ASSERT_FALSE(recorder.contacts.empty());
    for (const auto& c : recorder.contacts)
    {
        EXPECT_EQ(c.first->body, KhRigidBody_GetKitBody(box));
        EXPECT_NEAR(c.normal.y, 1.0f, 1e-3f);
    }
    Vector3d v;
    KhRigidBody_GetLinearVelocity(floor, &v);
    ExpectNear(v, {0, 0, 0}, 0.0f);
}

TEST_F(EventsTest, TeleportIntoAnotherBodyRaisesAnOverlapPerPairAndPushesNothing)
{
    KhRigidBody* a = Box({0, 10, 0});
    KhRigidBody* b = Box({0.3f, 10, 0});
    KhRigidBody_SetUserData(a, a);
    KhRigidBody_SetUserData(b, b);
    KhRigidBody* mover = Box({20, 0, 0});
    const Vector3d to = {0.1f, 10, 0}, up = {0, 1, 0}, forward = {0, 0, 1};
    // A listener that destroys each body it hears of does not spoil the rest.
    recorder.destroySecond = true;
    EXPECT_EQ(KhRigidBody_Teleport(world, mover, &to, &up, &forward, 50.0f), 0);
    ASSERT_EQ(recorder.overlaps.size(), 2u);
    for (const auto& o : recorder.overlaps)
        EXPECT_EQ(o.code, Havok::kOverlapBegins);
    EXPECT_TRUE(recorder.contacts.empty());
    EXPECT_EQ(Pool_GetCount(world->rigidBodies), 1);
}

TEST_F(EventsTest, TeleportPushesAMovableBodyItTouches)
{
    KhRigidBody* block = Box({0, 10, 0});
    KhRigidBody* mover = Box({20, 0, 0});
    const Vector3d to = {1.0f, 10, 0}, up = {0, 1, 0}, forward = {0, 0, 1};
    EXPECT_EQ(KhRigidBody_Teleport(world, mover, &to, &up, &forward, 2.0f), 1);
    Vector3d v;
    KhRigidBody_GetLinearVelocity(block, &v);
    EXPECT_LT(v.x, -0.5f); // pushed away from the teleported body
}
} // namespace
