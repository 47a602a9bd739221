#include "PhysicsFixture.h"
#include "Vehicle/SampleKartFixture.h"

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

// A sphere or a box meeting a thick fixed block, falling onto it or moving
// sideways into it without gravity, from many starting gaps so that it
// arrives at every phase of a sub-step: the first event's impact speed is the
// speed it came in with. Falling, the contact starts up to two centimetres
// before the bodies touch and gravity adds up to a sub-step's speed after it.
TEST_F(EventsTest, TheImpactSpeedIsTheApproachSpeedWhenTheContactStarts)
{
    const float g = 9.81f, dt = 0.02f;
    const Vector3d blockHalf = {2, 2, 2};
    KhRigidBody* block = KhRigidBody_CreateBox(world, &blockHalf, 0.0f);
    const Vector3d origin = {0, 0, 0};
    KhWorld_AddRigidBody(world, block, &origin, nullptr, nullptr);
    int cases = 0;
    for (bool falling : {true, false})
        for (bool sphere : {true, false})
            for (float speed : {0.3f, 0.6f, 1.0f, 1.4f, 2.5f, 4.4f, 10.0f, 25.0f})
                for (int phase = 0; phase < 8; ++phase)
                {
                    if (falling && speed < 1.4f)
                        continue; // dropped from 10 cm or more
                    const float gap = speed * dt * (1.5f + phase / 8.0f);
                    const Vector3d gravity = {0, falling ? -g : 0.0f, 0};
                    KhWorld_SetGravity(world, &gravity);
                    // Falling, it starts at the speed that gives this one at the block.
                    const float start = falling ? std::sqrt(speed * speed - 2 * g * gap) : speed;
                    const Vector3d at = falling ? Vector3d{0, 2.5f + gap, 0} : Vector3d{2.5f + gap, 0, 0};
                    const Vector3d velocity = falling ? Vector3d{0, -start, 0} : Vector3d{-start, 0, 0};
                    KhRigidBody* body = sphere ? KhRigidBody_CreateSphere(world, 0.5f, 1.0f)
                                               : KhRigidBody_CreateBox(world, &test::kUnitHalf, 1.0f);
                    KhWorld_AddRigidBody(world, body, &at, nullptr, nullptr);
                    KhRigidBody_SetLinearVelocity(body, &velocity);
                    KhRigidBody_EnableCollisionEvents(world, body);
                    recorder.contacts.clear();
                    for (int step = 0; step < 40 && recorder.contacts.empty(); ++step)
                        KhWorld_Step(world, dt);
                    ASSERT_FALSE(recorder.contacts.empty())
                        << (falling ? "falling " : "sideways ") << (sphere ? "sphere " : "box ") << speed;
                    const float measured = recorder.contacts.front().impactSpeed;
                    const float slack = falling ? 0.05f * speed + g * (dt + 0.02f / speed) : 0.02f * speed;
                    EXPECT_NEAR(measured, speed, slack)
                        << (falling ? "falling " : "sideways ") << (sphere ? "sphere " : "box ") << speed
                        << " phase " << phase;
                    KhWorld_RemoveRigidBody(world, body);
                    KhRigidBody_Destroy(world, body);
                    ++cases;
                }
    EXPECT_EQ(cases, 2 * 8 * 8 + 2 * 5 * 8);
}

// A small swept sphere at 100 m/s, 2 m a sub-step, meets the block first as
// Bullet's predicted contact: at the block's face and at its full speed.
TEST_F(EventsTest, ASweptBodyMeetsTheBlockWhereItsFaceIsAtItsFullSpeed)
{
    const Vector3d blockHalf = {2, 2, 2}, origin = {0, 0, 0}, none = {0, 0, 0};
    KhRigidBody* block = KhRigidBody_CreateBox(world, &blockHalf, 0.0f);
    KhWorld_AddRigidBody(world, block, &origin, nullptr, nullptr);
    KhWorld_SetGravity(world, &none);
    for (int phase = 0; phase < 8; ++phase)
    {
        SCOPED_TRACE(phase);
        KhRigidBody* shot = KhRigidBody_CreateSphere(world, 0.1f, 0.1f);
        const Vector3d at = {2.1f + 2.0f * (1.5f + phase / 8.0f), 0.3f, -0.2f}, velocity = {-100, 0, 0};
        KhWorld_AddRigidBody(world, shot, &at, nullptr, nullptr);
        KhRigidBody_SetLinearVelocity(shot, &velocity);
        KhRigidBody_EnableCollisionEvents(world, shot);
        recorder.contacts.clear();
        for (int step = 0; step < 10 && recorder.contacts.empty(); ++step)
            KhWorld_Step(world, 0.02f);
        ASSERT_FALSE(recorder.contacts.empty());
        const Havok::CollisionEvent& e = recorder.contacts.front();
        EXPECT_NEAR(e.impactSpeed, 100.0f, 2.0f);
        ExpectNear({e.point.x, e.point.y, e.point.z}, {2.0f, 0.3f, -0.2f}, 0.05f);
        KhWorld_RemoveRigidBody(world, shot);
        KhRigidBody_Destroy(world, shot);
    }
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
// The sample kart built from its files on a flat ground, with the events of
// its chassis against a wall recorded.
class KartEventsTest : public test::SampleKartTest
{
  protected:
    void SetUp() override
    {
        SampleKartTest::SetUp();
        Havok::EventRegistry& r = KhWorld_GetToolkit(world)->eventRegistry();
        r.addCallback(Havok::kEventCollision, Recorder::OnEvent, &recorder);
        kart = Create();
        ASSERT_NE(kart, nullptr);
        chassis = KhRaycastVehicle_GetChassisBody(kart);
        KhRigidBody_EnableCollisionEvents(world, chassis);
    }

    KhRigidBody* Wall(Vector3d at, Vector3d half)
    {
        KhRigidBody* wall = KhRigidBody_CreateBox(world, &half, 0.0f);
        KhWorld_AddRigidBody(world, wall, &at, nullptr, nullptr);
        return wall;
    }

    // A 200 m square of road about the point, facing up, for the wheels' rays too.
    void Road(Vector3d at, Vector3d up)
    {
        test::GridModel grid(20, 100.0f, 0.0f);
        KhRigidBody* road = KhRigidBody_CreateFromMesh(world, &grid.layer, 0.0f, 0, 1, 1, 1);
        const Vector3d forward = {0, 0, 1};
        KhWorld_AddRigidBody(world, road, &at, &forward, &up);
        KhPick_AddRigidBody(road);
    }

    // Touching the body, or within 5 mm of it, as a query finds it.
    bool Touching(const KhRigidBody* other)
    {
        Havok::CollideResult result;
        KhWorld_GetToolkit(world)->collide(KhRigidBody_GetKitBody(chassis), &result);
        const Havok::RigidBody* kit = KhRigidBody_GetKitBody(other);
        for (uint32_t i = 0; i < result.penetrationCount; ++i)
            if (result.penetrations[i].first->body == kit || result.penetrations[i].second->body == kit)
                return true;
        for (uint32_t i = 0; i < result.contactCount; ++i)
            if ((result.contacts[i].first->body == kit || result.contacts[i].second->body == kit) &&
                result.contacts[i].separation <= 0.005f)
                return true;
        return false;
    }

    // At the place, upright on a road of the up vector, heading along forward at the speed.
    void Put(Vector3d at, Vector3d up, Vector3d forward, float speed)
    {
        const Vector3d still = {0, 0, 0};
        Vec3_Normalize(&forward);
        KhRigidBody_SetTransform(chassis, &at, &up, &forward);
        Vector3d velocity;
        Vec3_Scale(&velocity, &forward, speed);
        KhRigidBody_SetLinearVelocity(chassis, &velocity);
        KhRigidBody_SetAngularVelocity(chassis, &still);
    }

    // The events of this frame between the chassis and the body, and the
    // impact speed of the first.
    size_t Frame(const KhRigidBody* other, float steering, float throttle, float* speed = nullptr)
    {
        recorder.contacts.clear();
        KhRaycastVehicle_SetControls(kart, steering, throttle, 0, 0);
        KhWorld_Step(world, 0.04f);
        size_t n = 0;
        for (const Havok::CollisionEvent& e : recorder.contacts)
            if (e.first->body == KhRigidBody_GetKitBody(other) || e.second->body == KhRigidBody_GetKitBody(other))
            {
                if (speed && n == 0)
                    *speed = e.impactSpeed;
                ++n;
            }
        return n;
    }

    Recorder recorder;
    KhRaycastVehicle* kart = nullptr;
    KhRigidBody* chassis = nullptr;
};

// Steered into a wall on a flat road and on one that falls away towards
// it, the kart scrapes along it, bouncing off now and then: every frame that
// ends with it touching the wall while it moves along it raised an event.
TEST_F(KartEventsTest, SlidingAlongAWallRaisesEventsEveryFrame)
{
    const Vector3d along = {0, 0, 1};
    const float wallX = 4.0f;
    int touching = 0;
    float z0 = 0;
    for (float degrees : {0.0f, 10.0f})
        for (float steering : {0.0f, -0.1f})
            for (float speed : {5.0f, 15.0f})
            {
                SCOPED_TRACE(std::to_string(degrees) + " degrees, steering " + std::to_string(steering) + ", " +
                             std::to_string(speed) + " m/s");
                z0 += 300.0f;
                const float a = degrees * kPi / 180.0f;
                const Vector3d normal = {std::sin(a), std::cos(a), 0};
                Road({0, 0, z0 + 80}, normal);
                KhRigidBody* wall = Wall({wallX + 0.5f, 0.5f - wallX * std::tan(a), z0 + 80}, {0.5f, 1.5f, 100.0f});
                const float x = wallX - 0.62f;
                Put({x, 0.45f - x * std::tan(a), z0}, normal, along, speed);
                for (int frame = 0; frame < 100; ++frame)
                {
                    const size_t events = Frame(wall, steering, speed > 10 ? -1.0f : -0.3f);
                    Vector3d v;
                    KhRigidBody_GetLinearVelocity(chassis, &v);
                    if (Touching(wall) && v.z > 3.0f)
                    {
                        ++touching;
                        EXPECT_GT(events, 0u) << "frame " << frame;
                    }
                }
            }
    EXPECT_GE(touching, 50);
}
// Coasting head on into a wall from 1 to 25 m/s, its nose from one to two
// frames' travel away: each drive raises an event, with the speed it came in at.
TEST_F(KartEventsTest, DrivenIntoAWallTheHullRaisesAnEventAtItsSpeed)
{
    Ground();
    const Vector3d up = {0, 1, 0}, along = {0, 0, 1};
    int drives = 0;
    for (float speed : {1.0f, 2.0f, 4.0f, 8.0f, 12.0f, 16.0f, 20.0f, 25.0f})
        for (int phase = 0; phase < 5; ++phase)
        {
            SCOPED_TRACE(std::to_string(speed) + " m/s, phase " + std::to_string(phase));
            const float x = -200.0f + 10.0f * float(drives++);
            Put({x, 0.45f, 0}, up, along, speed);
            Vector3d low, high;
            KhRigidBody_GetBoundingBox(chassis, &low, &high);
            const float gap = speed * 0.04f * (1.0f + phase / 5.0f);
            KhRigidBody* wall = Wall({x, 1.0f, high.z + gap + 0.5f}, {3.0f, 1.0f, 0.5f});
            float impact = -1.0f, before = 0.0f;
            for (int frame = 0; frame < 25 && impact < 0; ++frame)
            {
                Vector3d v;
                KhRigidBody_GetLinearVelocity(chassis, &v);
                before = v.z;
                Frame(wall, 0, 0, &impact);
            }
            ASSERT_GE(impact, 0.0f) << "no event";
            EXPECT_NEAR(impact, before, 0.1f * before + 0.2f);
        }
}
} // namespace
