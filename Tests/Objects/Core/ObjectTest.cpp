/*
 * Checks how objects are created, updated, clipped, cloned, moved and destroyed, and how their
 * pools are limited and emptied. The tests mostly fill an ObjectDef, make an object from it in the
 * fixture's pool, and read the outcome back from its body, node and flags. Update callbacks pass
 * what they did or saw to the tests through globals, so a test sets or resets the ones it depends
 * on before it runs an update.
 */
#include "../ObjectsFixture.h"

#include "Engine/Base/Pool.h"

#include <cmath>

namespace
{
using test::ObjectsTest;

// Must be set before an object with DestroyVictim is updated; the callback clears it so that no
// dangling pointer stays behind.
GameObject* g_victim;
int g_updates;

void CountUpdate(GameObject*, void*, uintptr_t)
{
    ++g_updates;
}

// The object is gone when this returns, so neither its update nor the walk over the pool may touch
// it afterwards.
void DestroySelf(GameObject* object, void*, uintptr_t)
{
    Object_Destroy(object);
}

void DestroyVictim(GameObject*, void*, uintptr_t)
{
    Object_Destroy(g_victim);
    g_victim = nullptr;
}

// Records what the callback saw of its own clipping.
uint32_t g_seenGroup;
uint32_t g_seenNodeFlags;
// Reads the body and the node directly, so it suits only objects that have both.
void SeeClipping(GameObject* object, void*, uintptr_t)
{
    g_seenGroup = KhRigidBody_GetCollisionGroup(object->body);
    g_seenNodeFlags = object->node->flags;
}

// Zero and negative mass both give a fixed object, but only zero also marks the node static.
TEST_F(ObjectsTest, MassZeroMakesAFixedObjectOnAStaticNode)
{
    ObjectDef def{};
    def.physicalModel = "SPHERE 2.5";
    GameObject* fixed = Object_Create(pool, &def);
    ASSERT_NE(fixed, nullptr);
    EXPECT_TRUE(Object_GetFlags(fixed) & kObjectFixed);
    EXPECT_TRUE(fixed->node->flags & kNodeStatic);
    float radius = 0;
    ASSERT_TRUE(KhRigidBody_GetSphereRadius(fixed->body, &radius));
    EXPECT_FLOAT_EQ(radius, 2.5f);
    // The body built from the model text belongs to the object, and the visuals bit is set even
    // though no visual was named.
    EXPECT_EQ(fixed->ownership, kObjectOwnsVisuals | kObjectOwnsBody);
    EXPECT_EQ(fixed->node->userData, fixed);

    def.mass = -1.0f;
    GameObject* negative = Object_Create(pool, &def);
    EXPECT_TRUE(Object_GetFlags(negative) & kObjectFixed);
    EXPECT_FALSE(negative->node->flags & kNodeStatic);

    def.mass = 1.0f;
    // Neither a body nor a mesh is required: the object is still made and is the third in the
    // pool.
    def.physicalModel = "NOTHING";
    def.visualModel = "Folder\\NOVISUAL.lwo";
    GameObject* plain = Object_Create(pool, &def);
    EXPECT_EQ(plain->body, nullptr);
    EXPECT_EQ(plain->mesh, nullptr);
    EXPECT_EQ(Pool_GetCount(pool), 3);
}

TEST_F(ObjectsTest, DampingScalesTheVelocityAtEveryUpdate)
{
    // The factor is one minus the damping, held between 0 and 1: 0.25 gives 0.75, 1.5 would give
    // -0.5 and becomes 0, and -1 would give 2 and becomes 1.
    const struct
    {
        float damping;
        float factor;
    } cases[] = {{0.25f, 0.75f}, {1.5f, 0.0f}, {-1.0f, 1.0f}, {0.0f, 1.0f}};
    for (const auto& c : cases)
    {
        ObjectDef def{};
        def.body = BoxBody(0.5f, 1.0f);
        def.mass = 1.0f;
        def.motionDamping = c.damping;
        def.rotationDamping = c.damping;
        GameObject* object = Object_Create(pool, &def);
        const Vector3d v = {4.0f, 0.0f, 0.0f};
        KhRigidBody_SetLinearVelocity(object->body, &v);
        KhRigidBody_SetAngularVelocity(object->body, &v);
        // Damping acts once an update and is not scaled by the frame time: with 0.25 a speed of 4
        // drops to 3 even in this 0.02 s frame.
        const float dt = 0.02f;
        Object_Update(object, &dt);
        Vector3d linear, angular;
        KhRigidBody_GetLinearVelocity(object->body, &linear);
        KhRigidBody_GetAngularVelocity(object->body, &angular);
        EXPECT_NEAR(linear.x, 4.0f * c.factor, 1e-4f) << c.damping;
        EXPECT_NEAR(angular.x, 4.0f * c.factor, 1e-4f) << c.damping;
        Object_Destroy(object);
    }
}

// With no viewpoint an object counts as far away, but not endlessly so: a squared limit of
// 9,000,000 clips it, while one of 100,000,000 does not.
TEST_F(ObjectsTest, WithoutViewpointsOnlyShortClipDistancesClip)
{
    ObjectDef def{};
    def.body = BoxBody(0.5f, 1.0f);
    def.mass = 1.0f;
    def.collisionGroup = 3;
    def.clipping = 1;
    def.callbacks.update = SeeClipping;
    for (float& d : def.clipDistanceSq)
        d = 100000000.0f;
    GameObject* far = Object_Create(pool, &def);
    for (float& d : def.clipDistanceSq)
        d = 3000.0f * 3000.0f;
    // The first object already has the earlier body, so the reused record needs a new one or both
    // objects would share it.
    def.body = BoxBody(0.5f, 1.0f);
    GameObject* near = Object_Create(pool, &def);
    KhRigidBody_SetCollisionGroup(near->body, 3);
    KhRigidBody_SetCollisionGroup(far->body, 3);

    // The second frame matters most: near enters it already clipped, so the callback sees group 3
    // and a visible node only if the update undoes the clipping first.
    for (int frame = 0; frame < 2; ++frame)
    {
        const float dt = 0.02f;
        Object_Update(far, &dt);
        EXPECT_EQ(Object_GetClipFlags(far) & (kClipVisual | kClipAnim | kClipPhysical), 0u);
        EXPECT_FALSE(far->node->flags & kNodeHidden);

        Object_Update(near, &dt);
        // The callback sees the object unclipped; after it the object is clipped.
        EXPECT_EQ(g_seenGroup, 3u);
        EXPECT_FALSE(g_seenNodeFlags & kNodeHidden);
        EXPECT_EQ(Object_GetClipFlags(near) & (kClipVisual | kClipAnim | kClipPhysical),
                  kClipVisual | kClipAnim | kClipPhysical);
        EXPECT_TRUE(near->node->flags & kNodeHidden);
        // Clipping replaces the body's group, so the old value 3 has to be kept elsewhere to
        // return for the next callback.
        EXPECT_EQ(KhRigidBody_GetCollisionGroup(near->body), 0x80000000u);
    }
}

TEST_F(ObjectsTest, AnUpdateMayDestroyItsOwnObjectOrAnother)
{
    ObjectDef def{};
    def.callbacks.update = DestroySelf;
    // Three objects remove themselves during the walk, which must still reach the counting object
    // exactly once.
    for (int i = 0; i < 3; ++i)
        Object_Create(pool, &def);
    def.callbacks.update = CountUpdate;
    Object_Create(pool, &def);
    g_updates = 0;
    Objects_UpdatePool(pool, 0.02f);
    EXPECT_EQ(Pool_GetCount(pool), 1);
    EXPECT_EQ(g_updates, 1);

    // Destroying another object stops this one's update before its damping.
    ObjectDef victimDef{};
    g_victim = Object_Create(pool, &victimDef);
    ObjectDef killer{};
    killer.body = BoxBody(0.5f, 1.0f);
    killer.mass = 1.0f;
    // Full damping would bring the speed of 2 down to 0, so finding 2 afterwards shows that the
    // step was skipped.
    killer.motionDamping = 1.0f;
    killer.callbacks.update = DestroyVictim;
    GameObject* object = Object_Create(pool, &killer);
    const Vector3d v = {2.0f, 0.0f, 0.0f};
    KhRigidBody_SetLinearVelocity(object->body, &v);
    const float dt = 0.02f;
    Object_Update(object, &dt);
    Vector3d after;
    KhRigidBody_GetLinearVelocity(object->body, &after);
    EXPECT_FLOAT_EQ(after.x, 2.0f);
    // The counting object and the killer remain.
    EXPECT_EQ(Pool_GetCount(pool), 2);
}

TEST_F(ObjectsTest, ClonesCopyTheSourceWithANewNodeAndBody)
{
    ObjectDef def{};
    std::snprintf(def.name, sizeof def.name, "Crate");
    def.body = BoxBody(0.5f, 2.0f);
    def.mass = 2.0f;
    def.gameTag = 1;
    def.definitionWord = 7;
    def.clipping = 1;
    def.clipDistanceSq[0] = 25.0f;
    GameObject* source = Object_Create(pool, &def);
    // A second pool shows that the clone goes where the caller asks and not to its source's pool.
    Pool* other = Objects_CreatePool();
    GameObject* clone = Object_Clone(nullptr, source, 0, Objects_GetRootNode(), other);
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->pool, other);
    EXPECT_NE(clone->node, source->node);
    ASSERT_NE(clone->body, nullptr);
    EXPECT_NE(clone->body, source->body);
    EXPECT_FLOAT_EQ(KhRigidBody_GetMass(clone->body), 2.0f);
    EXPECT_STREQ(clone->name, "Crate");
    EXPECT_EQ(clone->nameHash, source->nameHash);
    EXPECT_EQ(clone->gameTag, 1u);
    EXPECT_EQ(clone->definitionWord, 7u);
    ASSERT_NE(clone->clip, nullptr);
    // The clip record is copied, not shared, so each object can be clipped and released by itself.
    EXPECT_NE(clone->clip, source->clip);
    EXPECT_FLOAT_EQ(clone->clip->visualDistanceSq, 25.0f);
    EXPECT_EQ(Node_GetParent(clone->node), Objects_GetRootNode());
    // Destroying the pool takes the clone with it and leaves the source in its own pool.
    Objects_DestroyPool(other);
    EXPECT_EQ(Pool_GetCount(pool), 1);
}

TEST_F(ObjectsTest, BeforeTheWorldIsSetObjectsAreMadeWithoutBodies)
{
    // Made while the world is still set, so that the source has a body which the clone then has to
    // do without.
    GameObject* source = BoxObject({0, 0, 0}, 0.5f, 1.0f);
    Objects_SetWorld(nullptr);
    ObjectDef def{};
    def.mass = 1.0f;
    // Covers both a primitive described in text and a model file name; each yields an object
    // without a body, not a failure.
    for (const char* model : {"SPHERE 1", "Objects\\Crate.lwo"})
    {
        def.physicalModel = model;
        GameObject* object = Object_Create(pool, &def);
        ASSERT_NE(object, nullptr) << model;
        EXPECT_EQ(object->body, nullptr) << model;
        Object_Destroy(object);
    }
    GameObject* clone = Object_Clone(nullptr, source, 0, nullptr, nullptr);
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->body, nullptr);
    Object_Destroy(clone);
    // The source still has a body from this world, so the manager gets the world back before the
    // fixture tears down.
    Objects_SetWorld(world);
}

TEST_F(ObjectsTest, PoolsAreLimitedToTenAndOnlyHeldPoolsAreDestroyed)
{
    std::vector<Pool*> pools;
    // Creation returns null once the limit is reached, which ends the loop; the fixture's own pool
    // accounts for the one subtracted below.
    while (Pool* p = Objects_CreatePool())
        pools.push_back(p);
    EXPECT_EQ(pools.size(), kObjectPoolCount - 1);
    // Made directly and so unknown to the object manager: destroying it there changes nothing,
    // while emptying works on it too. It is emptied before its release so that its object is
    // properly destroyed.
    Pool* stranger = Pool_Create(sizeof(GameObject), alignof(GameObject));
    ObjectDef def{};
    Object_Create(stranger, &def);
    Objects_DestroyPool(stranger);
    EXPECT_EQ(Pool_GetCount(stranger), 1);
    Objects_EmptyPool(stranger);
    EXPECT_EQ(Pool_GetCount(stranger), 0);
    Pool_Release(&stranger);
    // Giving up one held pool frees a place for another.
    Objects_DestroyPool(pools[0]);
    EXPECT_NE(Objects_CreatePool(), nullptr);
}

TEST_F(ObjectsTest, PositionsGoToTheBodyAndTheNode)
{
    GameObject* object = BoxObject({1, 2, 3}, 0.5f, 1.0f);
    Vector3d p, up, forward;
    Object_GetPosition(object, &p, &up, &forward);
    EXPECT_FLOAT_EQ(p.y, 2.0f);
    // The new up and forward are unit vectors at right angles, so they can be read back unchanged.
    const Vector3d to = {5, 6, 7}, newUp = {0, 0, 1}, newForward = {0, -1, 0};
    Object_SetPosition(object, &to, &newUp, &newForward);
    Object_GetPosition(object, &p, &up, &forward);
    EXPECT_FLOAT_EQ(p.x, 5.0f);
    EXPECT_NEAR(up.z, 1.0f, 1e-5f);
    EXPECT_NEAR(forward.y, -1.0f, 1e-5f);
    Vector3d nodePosition;
    Node_GetWorldPosition(object->node, &nodePosition);
    EXPECT_FLOAT_EQ(nodePosition.z, 7.0f);

    // The world moves the node of a body linked to it.
    Run(0.5f);
    // With a mass of 1 the body falls from a height of 6, and the node has to follow it down.
    Node_GetWorldPosition(object->node, &nodePosition);
    EXPECT_LT(nodePosition.y, 6.0f);
}
} // namespace
