/*
 * Loads the sample projectile files and checks the way from configuration to flight: entries share
 * definitions and ammunition stores, firing takes a parked object from a definition's stock, and
 * flying ends by parking it again. Projectiles_Update passes time for the firing delays, while Fly
 * lets launched projectiles move. A parked projectile is recognised by its null firer, and several
 * tests also check that it has left the scene. One test builds its set by hand, since choosing an
 * entry needs neither files nor a world.
 */
#include "../ObjectsFixture.h"

#include "Engine/Base/Pool.h"
#include "Objects/Projectile/Projectile.h"

#include <cmath>

namespace
{
// The sample projectile data, compiled from the game's sources.
class ProjectileTest : public test::ProjectileFixture<test::ObjectsTest>
{
  protected:
    // The files have to be in place before StartProjectiles, which loads them, so this order
    // matters.
    void SetUp() override
    {
        ObjectsTest::SetUp();
        for (const char* name : {"projectileDefs", "Rocket", "Bomb", "Seeker", "Drone", "SampleSet"})
        {
            const std::string source = std::string(KILN_SOURCE_DIR "/Data/DATA/Configs/Projectiles/") + name + ".cfg";
            // The name has to match the one the loader is asked for, backslashes included,
            // although the source path uses forward slashes.
            const std::string cacheName = std::string("Configs\\Projectiles\\") + name + ".cfg";
            WriteConfig(cacheName.c_str(), test::ReadFile(source));
        }
        StartProjectiles();
    }

    static Vector3d Velocity(const GameObject* object)
    {
        Vector3d v;
        KhRigidBody_GetLinearVelocity(object->body, &v);
        return v;
    }
};

TEST_F(ProjectileTest, TypesSetsAndModesLoadFromTheirFiles)
{
    EXPECT_EQ(set->groupCount, 3u);
    ProjectileEntry* rocket = Entry("Front", "Rocket");
    ProjectileEntry* wild = Entry("Front", "WildRocket");
    ProjectileEntry* bomb = Entry("Back", "Bomb");
    ASSERT_TRUE(rocket && wild && bomb);
    ASSERT_NE(rocket->def, nullptr);
    EXPECT_EQ(rocket->def, wild->def); // one definition per type, shared
    // One reference for each of the two entries that use the definition.
    EXPECT_EQ(rocket->def->refCount, 2u);
    EXPECT_EQ(rocket->def->kind, kProjectileStraight); // "straight" in small letters
    EXPECT_EQ(rocket->def->flags, kProjectileExplodeOnAll);
    EXPECT_FLOAT_EQ(rocket->def->expireTime, 3.0f);
    ASSERT_EQ(rocket->def->modeCount, 2u);
    // An entry's fireMode is an index into the shared definition's modes, which is how two entries
    // of one type can fly differently.
    EXPECT_EQ(rocket->fireMode, 0u);
    EXPECT_EQ(wild->fireMode, 1u);
    // The modes have no type of their own: the definition's kind decides what to cast them to, so
    // the kind is checked first.
    const auto* aimed = reinterpret_cast<const ProjectileStraightMode*>(rocket->def->modes);
    EXPECT_FLOAT_EQ(aimed->speed, 40.0f);
    // Angles are kept in radians: 0.0873 is 5 degrees here, and the bomb's 0.1745 and 1.5708 below
    // are 10 and 90.
    EXPECT_FLOAT_EQ(aimed->maxSpread[0], 0.08726647f);
    EXPECT_FLOAT_EQ(aimed->maxSpread[1], 0.08726647f);
    EXPECT_FLOAT_EQ(aimed->spreadFactor[0], 2.0f);
    EXPECT_FLOAT_EQ(aimed->spreadFactor[1], 3.0f);
    EXPECT_FLOAT_EQ(aimed->maxCorrection[1], 20.0f * kTwoPi / 360.0f);

    ASSERT_NE(bomb->def, nullptr);
    EXPECT_EQ(bomb->def->kind, kProjectileThrow); // no projectileType
    const auto* lob = reinterpret_cast<const ProjectileThrowMode*>(bomb->def->modes);
    EXPECT_FLOAT_EQ(lob->pitchChange, 0.17453293f);
    EXPECT_FLOAT_EQ(lob->yawChange, 1.5707964f);
    EXPECT_FLOAT_EQ(lob->holdTime, 0.5f);
    EXPECT_EQ(Pool_GetCount(Projectiles_GetPool()), 8);

    // Both rocket entries draw on one store; the bomb has no limit; the
    // default for mines, which nothing names, is ignored.
    ASSERT_EQ(set->ammoSlotCount, 1u);
    // The slot is an index into the set's stores, equal for entries that share one, and -1 stands
    // for no limit.
    EXPECT_EQ(rocket->ammoSlot, 0);
    EXPECT_EQ(wild->ammoSlot, 0);
    EXPECT_EQ(bomb->ammoSlot, -1);
    EXPECT_EQ(set->ammoSlots[0].current, 2u);
    EXPECT_EQ(rocket->data.purpose, KeyHash("Damage"));
    EXPECT_FLOAT_EQ(rocket->data.values[0], 25.0f);
    EXPECT_EQ(rocket->data.messageCount, 2u);
    EXPECT_EQ(rocket->flags, kEntrySelectable | kEntryEnabled);
    EXPECT_EQ(wild->flags, 0u);
    EXPECT_EQ(ProjectileSet_GetCurrentEntry(set), rocket);
    // A file that cannot be found gives null and no partly filled set.
    EXPECT_EQ(Projectiles_Load("Configs\\Projectiles\\Missing.cfg", nullptr), nullptr);
}

// The last argument of SelectNext allows wrapping round and the one before it asks about
// ammunition. The steps build on each other, since each call starts from the entry that the one
// before it left current.
TEST(ProjectileSelection, EntriesAreSelectedByFlagsAndAmmunition)
{
    ProjectileAmmoSlot slots[1] = {{1, 0, 0}};
    ProjectileEntry entries[3] = {};
    ProjectileGroup group = {1, 3, entries, 0};
    ProjectileSet set = {};
    set.groupCount = 1;
    set.groups = &group;
    set.ammoSlotCount = 1;
    set.ammoSlots = slots;
    for (ProjectileEntry& e : entries)
        e.ammoSlot = -1;

    entries[2].flags = kEntryEnabled;
    ProjectileGroup_SelectFirst(&set, &group, 1);
    EXPECT_EQ(group.currentEntry, 2u);
    // From the last entry without wrap nothing changes, even with an earlier one ready.
    entries[0].flags = kEntryEnabled;
    // From entry 2 the search would have to wrap to reach entry 0, so the first call stays and the
    // second goes there.
    ProjectileGroup_SelectNext(&set, &group, 1, 0);
    EXPECT_EQ(group.currentEntry, 2u);
    ProjectileGroup_SelectNext(&set, &group, 1, 1);
    EXPECT_EQ(group.currentEntry, 0u);
    // An entry whose store is empty qualifies only when ammunition is not asked about.
    entries[1].flags = kEntryEnabled;
    entries[1].ammoSlot = 0;
    // Starting at 0, entry 1 is enabled but its store is empty, so the search passes over it to 2.
    ProjectileGroup_SelectNext(&set, &group, 1, 0);
    EXPECT_EQ(group.currentEntry, 2u);
    group.currentEntry = 0;
    // From 0 again, now without asking about ammunition, the same entry 1 is accepted.
    ProjectileGroup_SelectNext(&set, &group, 0, 0);
    EXPECT_EQ(group.currentEntry, 1u);

    // Reset: entries 0 and 2 selectable; group 0 moves on from the first.
    entries[0].flags = entries[2].flags = kEntrySelectable;
    entries[1].flags = 0;
    // The group stands at 1 before the call. The first selectable entry is 0, and moving on from
    // it skips 1, which has no flags, so it ends at 2.
    ProjectileSet_Reset(&set);
    EXPECT_EQ(group.currentEntry, 2u);
}

// A refused shot does not restart the delay: the rocket is refused after 0.5 s and still fires
// once a full second has passed since the first one.
TEST_F(ProjectileTest, FiringWaitsForTheDelayTheStoreAndTheStock)
{
    ProjectileEntry* rocket = Entry("Front", "Rocket");
    EXPECT_EQ(Fire(rocket), nullptr); // the delay runs from the clock's start
    Projectiles_Update(1.0f);
    GameObject* first = Fire(rocket);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Projectile_GetFirer(first), firer);
    // The store starts at 2 and a shot takes one from it, so the third rocket is refused although
    // its delay is over.
    EXPECT_EQ(set->ammoSlots[0].current, 1u);
    Projectiles_Update(0.5f);
    EXPECT_EQ(Fire(rocket), nullptr);
    Projectiles_Update(0.5f);
    ASSERT_NE(Fire(rocket), nullptr);
    EXPECT_EQ(set->ammoSlots[0].current, 0u);
    Projectiles_Update(1.0f);
    EXPECT_EQ(Fire(rocket), nullptr); // out of rockets

    // Two bombs in the world at most; a parked one can be fired again.
    ProjectileEntry* bomb = Entry("Back", "Bomb");
    GameObject* a = Fire(bomb, {0, 0, 0});
    Projectiles_Update(0.5f);
    GameObject* b = Fire(bomb, {10, 0, 0});
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    Projectiles_Update(0.5f);
    // The delay of 0.5 s is over here, so it is the stock of two that refuses the third bomb.
    EXPECT_EQ(Fire(bomb), nullptr);
    // With a null firer the bomb is parked whoever fired it.
    Projectile_DeactivateForFirer(a, nullptr);
    EXPECT_EQ(Projectile_GetFirer(a), nullptr);
    // The same object comes back from the stock, and no further update is needed because the
    // refused shot left the delay alone.
    EXPECT_EQ(Fire(bomb), a);
}

TEST_F(ProjectileTest, ABombHoldsItsThrowThenFallsAndExpires)
{
    Projectiles_Update(1.0f);
    GameObject* bomb = Fire(Entry("Back", "Bomb"), {0, 10, 0});
    ASSERT_NE(bomb, nullptr);
    const Vector3d launch = Velocity(bomb);
    EXPECT_NEAR(Vec3_Length(&launch), 12.0f, 1e-3f);
    Fly(0.4f);
    // Set again before every step: only that step's gravity shows.
    const Vector3d held = Velocity(bomb);
    // 0.4 s is inside the hold time of 0.5. One step of gravity takes about 0.2 from the upward
    // speed, whereas 0.4 s of free fall would have taken 3.9.
    EXPECT_NEAR(held.y, launch.y - 9.81f * 0.02f, 0.01f);
    Fly(0.6f);
    // At 1.0 s the bomb has been falling freely for about half a second, which takes some 4.9 from
    // its upward speed.
    EXPECT_LT(Velocity(bomb).y, launch.y - 1.0f);
    EXPECT_EQ(Node_GetParent(bomb->node), Objects_GetRootNode());
    Fly(3.1f);
    EXPECT_EQ(Projectile_GetFirer(bomb), nullptr);
    EXPECT_EQ(Node_GetParent(bomb->node), nullptr);
    // A parked projectile keeps its body but has this group word and no parent node.
    EXPECT_EQ(KhRigidBody_GetCollisionGroup(bomb->body), 0x80000000u);
}

TEST_F(ProjectileTest, ARocketFliesStraightAndExplodesOnABox)
{
    GameObject* box = BoxObject({0, 0, 10}, 1.0f, 0.0f);
    Projectiles_Update(1.0f);
    GameObject* rocket = Fire(Entry("Front", "Rocket"), {0, 0, 0});
    ASSERT_NE(rocket, nullptr);
    EXPECT_FLOAT_EQ(Projectile_GetDataValue(rocket, 0), 25.0f);
    EXPECT_EQ(Projectile_GetMessageCount(rocket), 2u);
    EXPECT_NE(Projectile_GetMessage(rocket, 1), nullptr);
    EXPECT_EQ(Projectile_GetHitMessage(rocket), 0u); // hits count only after 0.1 s
    // 0.12 s at 40 a second is 4.8, past the time when hits start to count but still short of the
    // box at 10.
    Fly(0.12f);
    const Vector3d v = Velocity(rocket);
    EXPECT_NEAR(v.z, 40.0f, 1e-3f);
    EXPECT_NEAR(v.x, 0.0f, 1e-3f);
    EXPECT_EQ(Projectile_GetHitMessage(rocket), KeyHash("Damage"));
    Fly(0.4f);
    // After 0.52 s the rocket would be at 20.8, beyond the box, and its expiry at 3 s is still far
    // off, so it was the hit that parked it.
    EXPECT_EQ(Projectile_GetFirer(rocket), nullptr);
    EXPECT_FLOAT_EQ(Projectile_GetDataValue(rocket, 0), 0.0f);
    // An object that is not a projectile answers 0 as well.
    EXPECT_EQ(Projectile_GetHitMessage(box), 0u);
}

TEST_F(ProjectileTest, ASeekerTurnsOnlyAboutTheVerticalTowardsItsTarget)
{
    const Vector3d none = {0, 0, 0};
    // With gravity off, any change in height would have to come from the steering.
    KhWorld_SetGravity(world, &none);
    const Vector3d target = {30, 0, 10};
    ProjectileSet_SetTarget(set, nullptr, &target, nullptr);
    Projectiles_Update(1.0f);
    GameObject* seeker = Fire(Entry("Special", "Seeker"), {0, 0, 0});
    ASSERT_NE(seeker, nullptr);
    Fly(1.0f);
    Vector3d p;
    Object_GetPosition(seeker, &p, nullptr, nullptr);
    EXPECT_NEAR(p.y, 0.0f, 1e-3f);
    // The seeker is launched at x = 0 and the target is at x = 30, so moving sideways shows that
    // it turned.
    EXPECT_GT(p.x, 1.0f);
    // Speeding up by 10 a second, but never past 5 over its own speed.
    const Vector3d v = Velocity(seeker);
    // Its own speed is 20, so after 1 s it would have reached 30 without the limit of 5 over.
    EXPECT_NEAR(Vec3_Length(&v), 25.0f, 0.01f);
    EXPECT_NEAR(v.y, 0.0f, 1e-3f);
}

TEST_F(ProjectileTest, DronesFollowTheirNodeUntilCalledBack)
{
    Node* left = Node_Create(nullptr);
    Node* right = Node_Create(nullptr);
    const Vector3d l = {-3, 4, 5}, r = {3, 4, 5};
    Node_SetWorldPosition(left, &l);
    Node_SetWorldPosition(right, &r);
    GameObject* drones[2];
    Node* nodes[2] = {left, right};
    for (int i = 0; i < 2; ++i)
    {
        drones[i] = Projectile_Prepare(Entry("Special", "Drone"), firer, set);
        ASSERT_NE(drones[i], nullptr);
        // The node has to be named before the launch, and it is set anew for the second drone
        // because that one follows another node.
        Projectiles_SetLaunchSource(nodes[i], nullptr);
        const Vector3d forward = {0, 0, 1};
        // Both drones are launched from the left node's place, so finding the second at x = 3
        // shows that it went to its own node.
        ASSERT_TRUE(Projectile_Launch(drones[i], &l, &forward, &g_upAxis, firer, nullptr));
    }
    Fly(0.1f);
    Vector3d p;
    Object_GetPosition(drones[1], &p, nullptr, nullptr);
    EXPECT_NEAR(p.x, 3.0f, 1e-4f);
    // Moving the node after the launch carries the drone along, so the node is read while flying
    // and not just once.
    const Vector3d moved = {-3, 9, 5};
    Node_SetWorldPosition(left, &moved);
    Fly(0.1f);
    Object_GetPosition(drones[0], &p, nullptr, nullptr);
    EXPECT_NEAR(p.y, 9.0f, 1e-4f);

    Projectile_DeactivateFrameFollow(nullptr, left); // another firer's: nothing
    Projectile_DeactivateFrameFollow(firer, left);
    EXPECT_EQ(Projectile_GetFirer(drones[0]), nullptr);
    EXPECT_EQ(Projectile_GetFirer(drones[1]), firer);
    // A null node covers the remaining drone of this firer, whichever node it follows.
    Projectile_DeactivateFrameFollow(firer, nullptr);
    EXPECT_EQ(Projectile_GetFirer(drones[1]), nullptr);
    Node_Destroy(&left);
    Node_Destroy(&right);
}

TEST_F(ProjectileTest, RestartingParksEveryProjectile)
{
    Projectiles_Update(1.0f);
    GameObject* rocket = Fire(Entry("Front", "Rocket"), {0, 0, 0}, {1, 0, 0});
    GameObject* bomb = Fire(Entry("Back", "Bomb"), {0, 5, 0});
    ASSERT_TRUE(rocket && bomb);
    Projectiles_DeactivateAll(nullptr);
    EXPECT_EQ(Projectile_GetFirer(rocket), nullptr);
    EXPECT_EQ(Projectile_GetFirer(bomb), nullptr);
}

TEST_F(ProjectileTest, ASetFreedWhileItsProjectilesFlyParksThemFirst)
{
    // A second set from the same file has its own entries but uses the same definitions, and so
    // the same stock, as the fixture's set.
    ProjectileSet* other = Projectiles_Load("Configs\\Projectiles\\SampleSet.cfg", nullptr);
    ASSERT_NE(other, nullptr);
    ProjectileSet_Reset(other);
    Projectiles_Update(1.0f);
    GameObject* rocket = Projectile_Prepare(ProjectileSet_GetCurrentEntry(other), firer, other);
    ASSERT_NE(rocket, nullptr);
    const Vector3d from = {0, 0, 0}, forward = {0, 0, 1};
    Projectile_Launch(rocket, &from, &forward, &g_upAxis, firer, firer->body);
    ProjectileSet_Destroy(&other);
    // The stock lives on with the first set; the rocket carries nothing freed.
    EXPECT_EQ(Projectile_GetFirer(rocket), nullptr);
    // The messages come from the set's entry, so they have to be let go before the set is freed.
    EXPECT_EQ(Projectile_GetMessageCount(rocket), 0u);
    Fly(0.2f);
    // The first set can still fire, so neither its delay nor its store was touched by the other
    // set's shot.
    EXPECT_NE(Fire(Entry("Front", "Rocket")), nullptr);
}

TEST_F(ProjectileTest, ADestroyedStockObjectLeavesItsStock)
{
    ProjectileEntry* bomb = Entry("Back", "Bomb");
    Object_Destroy(bomb->def->objects[0]);
    // The slot is emptied and not closed up, so the second bomb keeps its index 1 and firing has
    // to pass over the gap.
    EXPECT_EQ(bomb->def->objects[0], nullptr);
    Projectiles_Update(1.0f);
    GameObject* fired = Fire(bomb);
    ASSERT_NE(fired, nullptr);
    EXPECT_EQ(fired, bomb->def->objects[1]);
    Projectiles_Update(1.0f);
    // The delay is long over, but the destroyed bomb is not replaced, so the stock is down to one.
    EXPECT_EQ(Fire(bomb), nullptr);
}

TEST_F(ProjectileTest, TargetsAreNodesWithAnOffsetOrPositions)
{
    Node* node = Node_Create(nullptr);
    // The node is turned so that its own up axis points along the world's x axis, which tells an
    // offset in node axes from one in world axes.
    const Vector3d at = {1, 2, 3}, forward = {0, 1, 0}, up = {1, 0, 0};
    Node_SetWorldPosition(node, &at);
    Node_SetWorldOrientation(node, &forward, &up);
    ProjectileSet_SetTarget(set, node, nullptr, nullptr);
    Vector3d p;
    ASSERT_TRUE(ProjectileTarget_GetPosition(&set->target, &p));
    EXPECT_FLOAT_EQ(p.y, 2.0f);
    const Vector3d offset = {0, 2, 0};
    ProjectileSet_SetTarget(set, node, nullptr, &offset);
    ASSERT_TRUE(ProjectileTarget_GetPosition(&set->target, &p));
    EXPECT_NEAR(p.x, 3.0f, 1e-5f); // two units along the node's own up axis
    EXPECT_NEAR(p.y, 2.0f, 1e-5f);
    // A plain position has no axes of its own, so the offset is added along the world's: 2 + 2 =
    // 4.
    ProjectileSet_SetTarget(set, nullptr, &at, &offset);
    ASSERT_TRUE(ProjectileTarget_GetPosition(&set->target, &p));
    EXPECT_FLOAT_EQ(p.y, 4.0f);
    // With neither node nor position there is no target, which is reported by the return value.
    ProjectileSet_SetTarget(set, nullptr, nullptr, nullptr);
    EXPECT_FALSE(ProjectileTarget_GetPosition(&set->target, &p));
    Node_Destroy(&node);
}
} // namespace
