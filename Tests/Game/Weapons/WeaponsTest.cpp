// Weapon objects with the sample kart on a ground: missiles that stop at a
// wall, follow the ground over a dip and never meet their firer in flight;
// mines that explode the update after a touch; the machine gun's damage to
// vulnerable vehicles only; and the weapons' lives.
#include "../Vehicle/VehicleFixture.h"

#include "Engine/Base/Pool.h"
#include "Game/Data/GameData.h"
#include "Game/Effects/Effects.h"
#include "Game/RaceLinks/RaceLinks.h"
#include "Game/Weapons/Weapons.h"
#include "Game/WeaponsData/WeaponsData.h"
#include "Objects/Core/NamedCallbacks.h"
#include "Scene/Batch/Particle.h"
#include "Scene/Graph/Node.h"

#include <vector>

namespace test
{
namespace
{
// Both the pool update and the physics step take this, so 25 frames make one second and a life is
// checked to within two updates, 0.08 s.
constexpr float kDt = 0.04f;

// The link lambdas in SetUp capture nothing, so what they hand out has to live at namespace scope.
Pool* g_spawned = nullptr;
// Armed adds to this list. A test that destroys an armed racer first takes it out, or the links
// would hand out a dead pointer. A rival made by Racer alone is not in it.
std::vector<GameObject*> g_racers;

class WeaponsTest : public VehicleTest
{
protected:
    // The callbacks are registered here because Armed looks its fire function up by name, and the
    // pool comes first because the links and the effects data use it.
    void SetUp() override
    {
        VehicleTest::SetUp();
        g_spawned = Objects_CreatePool();
        g_racers.clear();
        RaceLinks links{};
        links.spawnedObjects = [] { return g_spawned; };
        links.racerCount = [] { return static_cast<uint32_t>(g_racers.size()); };
        links.racerVehicle = [](uint32_t i) { return i < g_racers.size() ? g_racers[i] : nullptr; };
        RaceLinks_Set(&links);
        MachineGun_RegisterCallbacks();
        Mine_RegisterCallbacks();
        Missile_RegisterCallbacks();
        WeaponsData_Load();
        ObjectCollision_RegisterListeners();
        EffectsData_Load(g_spawned);
        GameData_Load();
        VehicleRaceHooks hooks{};
        // These let a vehicle's hit handling ask a weapon object for its kind and damage; the mine
        // hit on the rival below depends on them.
        hooks.weaponKind = WeaponObject_GetVehicleKind;
        hooks.weaponDamage = WeaponObject_GetDamage;
        Vehicles_SetRaceHooks(&hooks);
    }

    void TearDown() override
    {
        // The weapon objects go first, while the weapons data, the effects data and the base
        // fixture's world still exist; the base is torn down last.
        Objects_EmptyPool(g_spawned);
        EffectsData_Free();
        WeaponsData_Free();
        RaceLinks_Set(nullptr);
        Vehicles_SetRaceHooks(nullptr);
        g_racers.clear();
        Particle_DestroyAll();
        VehicleTest::TearDown();
    }

    // A racer at the point facing +z, with one weapon slot of the kind.
    GameObject* Armed(const char* fire, Vector3d at, Vector3d outlet, float damage = 10.0f, float speed = 60.0f)
    {
        GameObject* racer = Racer();
        Place(racer, at);
        Vehicle_SampleState(racer);
        Vehicle* v = VehicleOf(racer);
        // Cleared first, so a field not set below holds its default. The outlet is an offset from
        // the kart: z 2 is ahead of it, z -3 behind.
        v->weapons[0] = WeaponSlot{};
        v->weapons[0].fire = NamedCallbacks_Find<WeaponFireFn>(fire);
        v->weapons[0].outlet = outlet;
        v->weapons[0].damage = damage;
        v->weapons[0].speed = speed;
        v->weaponCount = 1;
        g_racers.push_back(racer);
        return racer;
    }

    // The one weapon object in the pool, none.
    static GameObject* Spawned()
    {
        // Stays null for an empty pool. With several entries the callback overwrites the result at
        // each visit, so callers keep one weapon object in the pool at a time.
        GameObject* found = nullptr;
        Pool_ForEach(
            g_spawned,
            [](void* entry, void* out) {
                *static_cast<GameObject**>(out) = static_cast<GameObject*>(entry);
                return 1;
            },
            &found);
        return found;
    }

    void Frame()
    {
        // Weapons update before the physics step, so what a contact changes during the step is
        // acted on in the next Frame.
        Objects_UpdatePool(g_spawned, kDt);
        KhWorld_Step(world, kDt);
    }

    static Vector3d At(GameObject* object)
    {
        Vector3d p{};
        Node_GetWorldPosition(object->node, &p);
        return p;
    }

    KhRigidBody* Wall(Vector3d at)
    {
        // Half extents: the box is 1 thick, so a wall at z 6 has its near face at 5.5. It is added
        // to the world and to picking, and the caller destroys it.
        const Vector3d half = {6.0f, 4.0f, 0.5f};
        KhRigidBody* wall = KhRigidBody_CreateBox(world, &half, 0.0f);
        KhWorld_AddRigidBody(world, wall, &at, nullptr, nullptr);
        KhPick_AddRigidBody(wall);
        return wall;
    }
};

TEST_F(WeaponsTest, AMissileAtANearWallStopsThereAndExplodesTheNextUpdate)
{
    Ground();
    // A speed of 60 is 2.4 units per 0.04 update, more than the wall's thickness, so comparing end
    // positions alone could miss the wall. The three distances vary where in an update it is met.
    for (const float wallZ : {6.0f, 9.0f, 14.0f})
    {
        KhRigidBody* wall = Wall({0.0f, 2.0f, wallZ});
        GameObject* firer = Armed("Missile_Fire", {0.0f, 0.6f, 0.0f}, {0.0f, 0.5f, 2.0f});
        Missile_Fire(firer);
        GameObject* missile = Spawned();
        ASSERT_NE(missile, nullptr);
        ASSERT_TRUE(Missile_IsMissile(missile));
        const uint32_t serial = missile->serial;
        int frames = 0;
        // Alive is tested first, so the state of a destroyed missile is not read. The cap of 50
        // frames is 2 seconds, less than the missile's life, so an expiry can't pass for a hit.
        while (Object_IsAlive(missile, serial) && WeaponObject_GetState(missile) == kWeaponArmed && frames < 50)
        {
            Frame();
            ++frames;
        }
        ASSERT_TRUE(Object_IsAlive(missile, serial)) << wallZ;
        EXPECT_EQ(WeaponObject_GetState(missile), kWeaponExploding) << wallZ;
        EXPECT_LT(At(missile).z, wallZ) << "stopped before the wall";
        EXPECT_GT(At(missile).z, wallZ - 3.0f);
        Frame();
        EXPECT_FALSE(Object_IsAlive(missile, serial)) << "gone the next update";
        // Left standing, the wall at 6 would stop the missile meant for the one at 9.
        KhRigidBody_Destroy(world, wall);
        g_racers.clear();
        Object_Destroy(firer);
    }
}

// The ground of the grid below: 3 down from z 25 to 35, sloping 5 units each side.
float DipHeight(float z)
{
    if (z <= 20.0f || z >= 40.0f)
        return 0.0f;
    // Falls evenly from 0 at z 20 to -3 at z 25: z 22.5 gives -1.5. The last line mirrors it, so z
    // 37.5 gives -1.5 too.
    if (z < 25.0f)
        return -3.0f * (z - 20.0f) / 5.0f;
    if (z <= 35.0f)
        return -3.0f;
    return -3.0f + 3.0f * (z - 35.0f) / 5.0f;
}

TEST_F(WeaponsTest, AMissileHoldsOneAndAHalfAboveTheGroundOverADip)
{
    GridModel grid(40, 100.0f, 0.0f);
    // The strict bounds leave the points at 20 and 40 at height 0, so the slopes run from those to
    // the lowered points at 25 and 35, as DipHeight has it. The points move before the body is
    // built from the mesh.
    for (Vector3d& p : grid.points)
        if (p.z > 20.0f && p.z < 40.0f)
            p.y = -3.0f;
    KhRigidBody* ground = KhRigidBody_CreateFromMesh(world, &grid.layer, 0.0f, 0, 1, 1, 1);
    const Vector3d origin = {0, 0, 0};
    KhWorld_AddRigidBody(world, ground, &origin, nullptr, nullptr);
    KhPick_AddRigidBody(ground);
    GameObject* firer = Armed("Missile_Fire", {0.0f, 0.6f, 0.0f}, {0.0f, 0.5f, 2.0f});
    Missile_Fire(firer);
    GameObject* missile = Spawned();
    ASSERT_NE(missile, nullptr);
    bool sawDip = false;
    // One second of flight, enough at speed 60 to go from z 2 past the dip's far edge at 40.
    for (int i = 0; i < 25 && WeaponObject_GetState(missile) == kWeaponArmed; ++i)
    {
        Frame();
        const Vector3d p = At(missile);
        EXPECT_NEAR(p.y, DipHeight(p.z) + 1.5f, 0.05f) << "at z " << p.z;
        // Without this a missile that never reached the dip would pass on flat ground alone.
        sawDip = sawDip || (p.z > 25.0f && p.z < 35.0f);
    }
    EXPECT_TRUE(sawDip);
    EXPECT_EQ(WeaponObject_GetState(missile), kWeaponArmed) << "nothing met on the way";
}

TEST_F(WeaponsTest, AMissileNeverMeetsItsFirerInFlightAndLivesThreeSeconds)
{
    Ground();
    // Fired from inside its own kart.
    GameObject* firer = Armed("Missile_Fire", {0.0f, 0.6f, 0.0f}, {0.0f, 0.0f, 0.0f}, 10.0f, 0.0f);
    Missile_Fire(firer);
    GameObject* missile = Spawned();
    ASSERT_NE(missile, nullptr);
    const uint32_t serial = missile->serial;
    float lived = 0.0f;
    // The cap of 5 seconds ends the loop should the missile never expire; the check below then
    // fails.
    while (Object_IsAlive(missile, serial) && WeaponObject_GetState(missile) == kWeaponArmed && lived < 5.0f)
    {
        Frame();
        lived += kDt;
    }
    EXPECT_NEAR(lived, kMissileLife, 2 * kDt) << "its life ran out, nothing met";
    Frame();
    EXPECT_FALSE(Object_IsAlive(missile, serial));
}

TEST_F(WeaponsTest, ATouchedMineExplodesOneUpdateLaterAndLivesTwentySeconds)
{
    Ground();
    GameObject* layer = Armed("Mine_Fire", {0.0f, 0.6f, 0.0f}, {0.0f, 0.3f, -3.0f}, 20.0f);
    // The touched mine is gone by the end of the first pass, so Spawned finds the second one
    // alone.
    for (const bool touched : {true, false})
    {
        Mine_Fire(layer);
        GameObject* mine = Spawned();
        ASSERT_NE(mine, nullptr);
        ASSERT_TRUE(Mine_IsMine(mine));
        EXPECT_EQ(Mine_GetDamage(mine), 20.0f);
        // The outlet is at about 0.6 + 0.3 = 0.9, so 1.5 shows that the height comes from the
        // ground and not from the kart.
        EXPECT_NEAR(At(mine).y, 1.5f, 0.05f) << "on the ground, raised by 1.5";
        const uint32_t serial = mine->serial;
        if (touched)
        {
            Frame();
            // The collision callback is called by hand, so the contact it reads is supplied here
            // and withdrawn before this local goes out of scope.
            ObjectCollisionContext contact{};
            contact.kind = 1;
            ObjectCollision_SetContextForTests(&contact);
            mine->callbacks.collision(mine, layer, 0);
            ObjectCollision_SetContextForTests(nullptr);
            EXPECT_EQ(WeaponObject_GetState(mine), kWeaponExploding);
            EXPECT_TRUE(Object_IsAlive(mine, serial));
            Frame();
            EXPECT_FALSE(Object_IsAlive(mine, serial));
            continue;
        }
        float lived = 0.0f;
        while (Object_IsAlive(mine, serial) && WeaponObject_GetState(mine) == kWeaponArmed && lived < 25.0f)
        {
            // Only the pool is updated: with no physics step no contact can set the mine off, and
            // only its age can end it.
            Objects_UpdatePool(g_spawned, kDt);
            lived += kDt;
        }
        EXPECT_NEAR(lived, kMineLife, 2 * kDt);
    }
}

TEST_F(WeaponsTest, VehiclesTakeWeaponDamageOnlyWhileVulnerableAndOtherTargetsOnlySparks)
{
    Ground();
    GameObject* shooter = Armed("MachineGun_Fire", {0.0f, 0.6f, 0.0f}, {0.0f, 0.6f, 1.1f}, 2.0f);
    GameObject* rival = Racer();
    Place(rival, {0.0f, 0.6f, 20.0f});
    Vehicle_SampleState(rival);
    for (const bool vulnerable : {true, false})
    {
        Vehicle_SetInvulnerable(rival, vulnerable ? 0 : 1);
        Vehicle_SetTargetObject(shooter, rival);
        const float before = Vehicle_GetDamage(rival);
        MachineGun_Fire(shooter);
        // The value falls when the vehicle is hit, so before minus after is the damage taken. The
        // gun acts within the call, with no Frame needed.
        EXPECT_EQ(before - Vehicle_GetDamage(rival), vulnerable ? 2.0f : 0.0f) << vulnerable;
        // A mine's damage reaches the vehicle through its own collision.
        GameObject* mineLayer = Armed("Mine_Fire", {10.0f, 0.6f, 0.0f}, {0.0f, 0.3f, -3.0f}, 20.0f);
        Mine_Fire(mineLayer);
        GameObject* mine = Spawned();
        ASSERT_NE(mine, nullptr);
        const float beforeMine = Vehicle_GetDamage(rival);
        // Called directly, as the mine lies some 10 units to the side, far from the rival.
        Vehicle_HandleObjectHit(rival, mine, 0);
        // The zones under the point scale the mine's damage.
        if (vulnerable)
            EXPECT_GE(beforeMine - Vehicle_GetDamage(rival), 20.0f);
        else
            EXPECT_EQ(Vehicle_GetDamage(rival), beforeMine);
        // Readies the next pass: an empty pool for Spawned, and the mine layer, the last racer
        // added, off the list before it is destroyed.
        Objects_EmptyPool(g_spawned);
        g_racers.pop_back();
        Object_Destroy(mineLayer);
        // Recovery time or damage left from this pass must not affect the next, where
        // invulnerability alone should explain a loss of 0.
        VehicleOf(rival)->hitRecoveryTime = 0.0f;
        Vehicle_Repair(rival, 100.0f);
    }
    // A target that is no vehicle: sparks at the aim, nothing else.
    Vehicle_SetInvulnerable(rival, 0);
    ObjectDef propDef{};
    GameObject* prop = Object_Create(pool, &propDef);
    Vehicle_SetTargetObject(shooter, prop);
    const float rivalBefore = Vehicle_GetDamage(rival);
    const float shooterBefore = Vehicle_GetDamage(shooter);
    // Earlier shots may have left particles, so only the difference across this one shot counts: 1
    // flash + 5 sparks = 6.
    const int32_t particles = Particle_GetCount();
    MachineGun_Fire(shooter);
    EXPECT_EQ(Vehicle_GetDamage(rival), rivalBefore);
    EXPECT_EQ(Vehicle_GetDamage(shooter), shooterBefore);
    EXPECT_EQ(Particle_GetCount() - particles, 6) << "the muzzle flash and five sparks";
}
} // namespace
} // namespace test
