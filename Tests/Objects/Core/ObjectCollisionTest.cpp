/*
 * Tests how physics events reach the collision callbacks of objects. Callbacks append what they
 * see to a global list of hits, and the tests step the world and then examine that list. Some
 * callbacks also destroy or create objects in the middle of a step, because the events still
 * waiting may name an object that is already gone. Contacts are kind 1, phantom overlaps kind 2
 * and overlap queries kind 3. A body reports its events once they have been enabled for it.
 */
#include "../ObjectsFixture.h"

#include "Engine/Base/Pool.h"
#include "Kits/Physics/Havok.h"
#include "Scene/Lwo/Lwo.h"

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
// One callback as it was seen. The object pointers may outlive their objects, so the tests compare
// them and do not follow them. Point, normal and speed stay zero for kinds other than 1.
struct Hit
{
    GameObject* self;
    GameObject* other;
    uintptr_t side;
    uint32_t kind;
    uint32_t code;
    Vector3d point;
    Vector3d normal;
    float speed;
    int step;
};

std::vector<Hit> g_hits;
GameObject* g_doomed; // destroyed by the first callback that meets it
int g_step;           // of the test's own loop

// Reads the details of the event through the ObjectCollision getters, which describe the event
// being delivered, so they are copied here inside the callback.
void Record(GameObject* self, void* other, uintptr_t side)
{
    Hit hit{self, static_cast<GameObject*>(other), side, ObjectCollision_GetKind(), ObjectCollision_GetEventCode(),
            {}, {}, 0.0f, g_step};
    if (hit.kind == 1)
    {
        ObjectCollision_GetContactPoint(&hit.point);
        ObjectCollision_GetContactNormal(&hit.normal);
        hit.speed = ObjectCollision_GetImpactSpeed();
    }
    g_hits.push_back(hit);
}

// The hit is recorded before anything is destroyed, so the list shows the callback even when its
// partner does not survive it.
void DestroyPartner(GameObject* self, void* other, uintptr_t side)
{
    Record(self, other, side);
    Object_Destroy(static_cast<GameObject*>(other));
}

void DestroyDoomed(GameObject* self, void* other, uintptr_t side)
{
    Record(self, other, side);
    // Clearing the pointer makes this happen once; later callbacks just record.
    if (g_doomed)
    {
        Object_Destroy(g_doomed);
        g_doomed = nullptr;
    }
}

void DestroySelf(GameObject* self, void* other, uintptr_t side)
{
    Record(self, other, side);
    Object_Destroy(self);
}

// At its first contact an object drops a box above itself, as a crate drops
// its pickup; whether the box's body was in the world at once is kept.
struct DropState
{
    KhWorld* world;
    Pool* pool;
    GameObject* dropped;
    bool joinedAtOnce;
};
DropState g_drop;

// A plain function cannot reach the fixture, so the world and pool come from g_drop, which SetUp
// fills.
void DropBox(GameObject* self, void* other, uintptr_t side)
{
    Record(self, other, side);
    // Landing can bring several contacts, and without this check each of them would drop another
    // box.
    if (g_drop.dropped)
        return;
    Vector3d at;
    Object_GetPosition(self, &at, nullptr, nullptr);
    at.y += 3.0f;
    g_drop.dropped = test::BoxObject(g_drop.world, g_drop.pool, at, 0.25f, 1.0f, Record);
    // A kit body has a toolkit once it is in a world, so null here means that the body is still
    // waiting to join.
    g_drop.joinedAtOnce = KhRigidBody_GetKitBody(g_drop.dropped->body)->toolkit() != nullptr;
}

class ObjectCollisionTest : public test::ObjectsTest
{
  protected:
    void SetUp() override
    {
        ObjectsTest::SetUp();
        ObjectCollision_RegisterListeners();
        // These globals outlive a test, so each test has to start from a clean set.
        g_hits.clear();
        g_doomed = nullptr;
        g_step = 0;
        g_drop = {world, pool, nullptr, false};
    }

    // Frames of 0.04 s (two sub-steps each), counted in g_step.
    void Frames(int count)
    {
        for (int i = 0; i < count; ++i, ++g_step)
        {
            Objects_UpdatePool(pool, 0.04f);
            KhWorld_Step(world, 0.04f);
        }
    }

    // The sample floor mesh, fixed, with its events on.
    GameObject* MeshFloor(Vector3d at, ObjectFn collision)
    {
        // The mesh is copied into the test's working directory the first time it is needed; later
        // floors find it there.
        if (!std::filesystem::exists("DATA/Objects/Samples/Floor.lwo"))
        {
            std::filesystem::create_directories("DATA/Objects/Samples");
            std::filesystem::copy_file(std::string(KILN_GAME_DIR) + "/DATA/Objects/Samples/Floor.lwo",
                                       "DATA/Objects/Samples/Floor.lwo");
            Lwo_Init();
        }
        ObjectDef def{};
        def.physicalModel = "Objects\\Samples\\Floor.lwo";
        def.friction = 1.0f;
        def.parent = Objects_GetRootNode();
        def.callbacks.collision = collision;
        GameObject* floor = Object_Create(pool, &def);
        EXPECT_NE(floor->body, nullptr);
        Object_SetPosition(floor, &at, nullptr, nullptr);
        Object_Sync(floor, kSyncAll);
        KhRigidBody_EnableCollisionEvents(world, floor->body);
        return floor;
    }

    // Counts the callbacks an object received. Hits that merely name it as the partner do not
    // count.
    size_t HitsOf(const GameObject* object) const
    {
        size_t n = 0;
        for (const Hit& hit : g_hits)
            n += hit.self == object;
        return n;
    }
};

TEST_F(ObjectCollisionTest, AContactCallsTheObjectWithItsPointNormalAndSpeed)
{
    GameObject* floor = BoxObject({0, -1, 0}, 1.0f, 0.0f); // no callback
    // Sizes are half extents: the floor's top is at -1 + 1 = 0 and the box's underside starts at 1
    // - 0.25 = 0.75. The contact is therefore expected at y = 0 after a fall of 0.75.
    GameObject* box = BoxObject({0, 1.0f, 0}, 0.25f, 1.0f, Record);
    Run(1.0f);
    ASSERT_FALSE(g_hits.empty());
    const Hit& hit = g_hits.front();
    EXPECT_EQ(hit.self, box);
    EXPECT_EQ(hit.other, floor);
    EXPECT_EQ(hit.kind, 1u);
    EXPECT_TRUE(hit.side == 0 || hit.side == 1); // which primitive the kit put first
    EXPECT_NEAR(hit.point.y, 0.0f, 0.05f);
    // The sign depends on which side the callback is on, so only the size is checked.
    EXPECT_NEAR(std::fabs(hit.normal.y), 1.0f, 1e-3f);
    // Fallen 0.75 units: about 3.8 units a second.
    EXPECT_GT(hit.speed, 2.0f);
    EXPECT_EQ(HitsOf(floor), 0u);
}

TEST_F(ObjectCollisionTest, ABodyWithoutAnObjectIsNoPartner)
{
    const Vector3d size = {1, 1, 1}, at = {0, -1, 0};
    // A body made directly, with no object behind it. The box's callback still runs but its
    // partner is null, so a collision callback has to be ready for that.
    KhRigidBody* bare = KhRigidBody_CreateBox(world, &size, 0.0f);
    KhWorld_AddRigidBody(world, bare, &at, nullptr, nullptr);
    GameObject* box = BoxObject({0, 0.5f, 0}, 0.25f, 1.0f, Record);
    Run(0.5f);
    ASSERT_FALSE(g_hits.empty());
    EXPECT_EQ(g_hits.front().self, box);
    EXPECT_EQ(g_hits.front().other, nullptr);
}

TEST_F(ObjectCollisionTest, AnObjectDestroyedByTheFirstCallbackIsNotCalled)
{
    // Whichever is called first destroys the other, which is then not called.
    BoxObject({0, -1, 0}, 1.0f, 0.0f, DestroyPartner);
    BoxObject({0, 0.5f, 0}, 0.25f, 1.0f, DestroyPartner);
    Run(0.5f);
    EXPECT_EQ(Pool_GetCount(pool), 1);
    EXPECT_EQ(g_hits.size(), 1u);

    // A callback that destroys its own object leaves the partner without one.
    g_hits.clear();
    // Ten units away from the survivor of the first half, which stays in the world.
    GameObject* ground = BoxObject({10, -1, 0}, 1.0f, 0.0f, Record);
    GameObject* suicide = BoxObject({10, 0.5f, 0}, 0.25f, 1.0f, DestroyDoomed);
    g_doomed = suicide;
    Run(0.5f);
    // The ground and the survivor of the first half.
    EXPECT_EQ(Pool_GetCount(pool), 2);
    for (const Hit& hit : g_hits)
    {
        if (hit.self == ground)
        {
            EXPECT_EQ(hit.other, nullptr);
        }
    }
}

TEST_F(ObjectCollisionTest, APhantomOverlapIsKindTwoAndAQueryKindThree)
{
    GameObject* box = BoxObject({0, 0, 0}, 0.5f, 1.0f, Record);
    ObjectDef def{};
    def.body = BoxBody(1.0f, 0.0f);
    def.phantom = 1;
    def.callbacks.collision = Record;
    GameObject* phantom = Object_Create(pool, &def);
    // The phantom reaches from y = -0.5 to 1.5, so the box around the origin is inside it from the
    // start.
    const Vector3d at = {0, 0.5f, 0};
    Object_SetPosition(phantom, &at, nullptr, nullptr);
    Object_Sync(phantom, kSyncAll);
    EXPECT_TRUE(Object_GetFlags(phantom) & kObjectPhantom);
    KhRigidBody_EnableCollisionEvents(world, phantom->body);
    Run(0.1f);
    ASSERT_GE(g_hits.size(), 2u);
    EXPECT_EQ(g_hits[0].kind, 2u);
    EXPECT_EQ(g_hits[0].code, 0u);
    EXPECT_EQ(g_hits[0].side, 0u);
    EXPECT_EQ(g_hits[1].side, 0u);
    // One event for each side, although the overlap lasts through several steps.
    EXPECT_EQ(HitsOf(box), 1u);
    EXPECT_EQ(HitsOf(phantom), 1u);

    // A second object inside: the phantom's callback runs once per partner.
    GameObject* other = BoxObject({0.5f, 0.5f, 0}, 0.25f, 1.0f, Record);
    g_hits.clear();
    // Asking whether there are overlaps must not run any callback, hence the check for an empty
    // list.
    EXPECT_TRUE(ObjectCollision_PhantomHasOverlaps(phantom->body));
    EXPECT_TRUE(g_hits.empty());
    ObjectCollision_DispatchPhantom(phantom);
    EXPECT_EQ(ObjectCollision_GetKind(), 3u);
    // Two partners give four calls: two to the phantom and one to each object inside it.
    EXPECT_EQ(HitsOf(phantom), 2u);
    EXPECT_EQ(HitsOf(box), 1u);
    EXPECT_EQ(HitsOf(other), 1u);
}

// A box landing flat across two floor boxes, or on a vertex of the sample
// floor mesh, meets several contact points in one step; when a callback
// destroys it, the step's later events name it no more.
TEST_F(ObjectCollisionTest, AnObjectDestroyedMidStepIsNotNamedByTheStepsLaterEvents)
{
    struct Case
    {
        const char* name;
        bool mesh;
        ObjectFn floor, box;
        bool survives;
    };
    const Case cases[] = {
        {"two floor boxes, nothing destroyed", false, Record, Record, true},
        {"two floor boxes, the box destroys itself", false, Record, DestroySelf, false},
        {"two floor boxes, the floor destroys the box", false, DestroyPartner, Record, false},
        {"floor mesh, nothing destroyed", true, Record, Record, true},
        {"floor mesh, the box destroys itself", true, Record, DestroySelf, false},
        {"floor mesh, the floor destroys the box", true, DestroyPartner, Record, false},
    };
    float x = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Floors of earlier cases stay in the world, so each case moves 20 units along.
        x += 20.0f;
        if (c.mesh)
            MeshFloor({x, 0, 0}, c.floor);
        else
        {
            // The two floor boxes meet at x with their tops at y = 0, so the box dropped there
            // straddles the seam and touches both.
            BoxObject({x - 0.5f, -0.5f, 0}, 0.5f, 0.0f, c.floor);
            BoxObject({x + 0.5f, -0.5f, 0}, 0.5f, 0.0f, c.floor);
        }
        GameObject* box = BoxObject({x, 0.6f, 0}, 0.25f, 1.0f, c.box);
        const uint32_t serial = box->serial;
        g_hits.clear();
        // 25 frames are one second. The box falls 0.35 units, which takes about 0.27 seconds, so
        // it has landed well before the end.
        Frames(25);
        EXPECT_EQ(Object_IsAlive(box, serial) != 0, c.survives);
        ASSERT_FALSE(g_hits.empty());
        // The checks are limited to the frame of the first hit, where the events queued together
        // with the landing are found.
        const int landing = g_hits.front().step;
        size_t own = 0, named = 0;
        for (const Hit& hit : g_hits)
            if (hit.step == landing)
            {
                own += hit.self == box;
                named += hit.other == box;
            }
        if (c.survives)
        {
            EXPECT_GE(own, 2u) << "several contact points in the landing step";
        }
        else
        {
            // Once destroyed, the box gets no further callback. It may be named once at most, by
            // the partner's half of the same contact.
            EXPECT_EQ(own, 1u);
            EXPECT_LE(named, 1u);
        }
    }
}

TEST_F(ObjectCollisionTest, APhantomDestroyedAtItsFirstPairIsNotNamedByTheRest)
{
    for (bool query : {true, false})
    {
        SCOPED_TRACE(query ? "overlap query" : "overlap events of a step");
        const float x = query ? 0.0f : 20.0f;
        // Both boxes lie within the phantom's half extent of 1, so it has two pairs, and its
        // callback destroys it at the first of them.
        GameObject* a = BoxObject({x - 0.4f, 0, 0}, 0.25f, 1.0f, Record);
        GameObject* b = BoxObject({x + 0.4f, 0, 0}, 0.25f, 1.0f, Record);
        ObjectDef def{};
        def.body = BoxBody(1.0f, 0.0f);
        def.phantom = 1;
        def.callbacks.collision = DestroySelf;
        GameObject* phantom = Object_Create(pool, &def);
        const uint32_t serial = phantom->serial;
        const Vector3d at = {x, 0, 0};
        Object_SetPosition(phantom, &at, nullptr, nullptr);
        Object_Sync(phantom, kSyncAll);
        g_hits.clear();
        if (query)
            ObjectCollision_DispatchPhantom(phantom);
        else
        {
            KhRigidBody_EnableCollisionEvents(world, phantom->body);
            Frames(1);
        }
        EXPECT_FALSE(Object_IsAlive(phantom, serial));
        EXPECT_EQ(HitsOf(phantom), 1u);
        EXPECT_GE(HitsOf(a) + HitsOf(b), 1u);
        bool gone = false;
        for (const Hit& hit : g_hits)
        {
            if (gone)
            {
                EXPECT_NE(hit.other, phantom);
            }
            // Set after the check, so hits up to and including the phantom's own may name it. From
            // then on no hit may.
            gone |= hit.self == phantom;
        }
        Object_Destroy(a);
        Object_Destroy(b);
    }
}

TEST_F(ObjectCollisionTest, AnObjectMadeInsideTheStepJoinsTheWorldWhenItEnds)
{
    BoxObject({0, -1, 0}, 1.0f, 0.0f);
    BoxObject({0, 0.5f, 0}, 0.25f, 1.0f, DropBox);
    // The limit of 50 frames, two seconds, makes a missing contact fail at the assertion below
    // instead of looping forever.
    while (!g_drop.dropped && g_step < 50)
        Frames(1);
    ASSERT_NE(g_drop.dropped, nullptr);
    EXPECT_FALSE(g_drop.joinedAtOnce);
    EXPECT_NE(KhRigidBody_GetKitBody(g_drop.dropped->body)->toolkit(), nullptr);
    Vector3d before, after;
    Object_GetPosition(g_drop.dropped, &before, nullptr, nullptr);
    Frames(5);
    Object_GetPosition(g_drop.dropped, &after, nullptr, nullptr);
    // Five frames are 0.2 seconds, a fall of about 0.2 units from rest, so 0.1 leaves a margin.
    EXPECT_LT(after.y, before.y - 0.1f); // it falls with the rest
}

// Crates that break on landing and drop a crate of their own, as pickups do,
// and a floor that breaks what lands on it: each lands on a vertex of the
// sample floor mesh, meeting several of its triangles in one step, and the
// freed bodies' memory is taken again while the step still has events.
void BreakAndDrop(GameObject* self, void* other, uintptr_t side)
{
    Record(self, other, side);
    // The position is read before the object is destroyed, because the new crate is placed from
    // it.
    Vector3d at;
    Object_GetPosition(self, &at, nullptr, nullptr);
    Object_Destroy(self);
    // Every new crate breaks and drops another in turn, so the chain has to be cut off somewhere.
    // At 400 hits no more are made.
    if (g_hits.size() < 400)
        test::BoxObject(g_drop.world, g_drop.pool, {at.x, at.y + 2.0f, at.z}, 0.25f, 1.0f, BreakAndDrop);
}

TEST_F(ObjectCollisionTest, CallbacksThatBreakAndDropObjectsRunAllStepLong)
{
    MeshFloor({0, 0, 0}, DestroyPartner);
    MeshFloor({0, 0, 30}, Record);
    for (int i = 0; i < 64; ++i)
    {
        // Lays out 8 by 8 places, 1.25 apart, from -5 to 3.75. The height grows by 0.01 with each
        // box, which spreads the landings over time.
        const float x = -5.0f + 1.25f * float(i % 8), z = -5.0f + 1.25f * float(i / 8);
        BoxObject({x, 0.3f + 0.01f * float(i), z}, 0.25f, 1.0f, Record);
        BoxObject({x, 0.3f + 0.01f * float(i), z + 30.0f}, 0.25f, 1.0f, BreakAndDrop);
    }
    Frames(100);
    EXPECT_GT(g_hits.size(), 200u);
}

TEST_F(ObjectCollisionTest, DispatchCallsBothSidesWithSideZero)
{
    GameObject* a = BoxObject({0, 50, 0}, 0.5f, 0.0f, Record);
    ObjectDef def{};
    GameObject* b = Object_Create(pool, &def);
    // The second object has no callback, so this gives a single hit, on the first. The call with a
    // null partner below adds none.
    ObjectCollision_Dispatch(a, b);
    ObjectCollision_Dispatch(b, nullptr);
    ASSERT_EQ(g_hits.size(), 1u);
    EXPECT_EQ(g_hits[0].other, b);
    EXPECT_EQ(g_hits[0].side, 0u);
}
} // namespace
