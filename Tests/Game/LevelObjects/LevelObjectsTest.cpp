// The race's level-object types: their registration, the type tests, generic
// props that settle after a knock (on Circuit01's real crate), the missile's
// launch, ground data from shared values, and the reset of a restart.
#include "LevelObjectsFixture.h"

#include "Game/Vehicle/VehicleInternal.h"

#include "Engine/Base/Pool.h"
#include "Objects/Core/ConstraintObject.h"
#include "Objects/Projectile/Projectile.h"
#include "Scene/Batch/QuadBatch.h"
#include "Scene/Graph/Node.h"

#include <cmath>

namespace test
{
namespace
{
constexpr const char* kCrate = "Configs\\Levels\\Circuit01\\Crate.cfg"; // FPVal0 = 2
constexpr uint32_t kMissileTag = 77;

// The generic objects ask this function whether the thing that hit them is a missile, so a plain
// box with the tag can play one and no real projectile is needed.
uint32_t IsTestMissile(const GameObject* object)
{
    return object->gameTag == kMissileTag;
}

TEST_F(LevelObjectsTest, TheRaceRegistersEveryTypeByTheNamesItsDefinitionsUse)
{
    // These names must lead to exactly these functions. The longer list further down is checked
    // just for being registered.
    const struct
    {
        const char* name;
        // The callbacks have different signatures, so they are cast to one function type to be
        // compared. Such a pointer must be cast back to its real type before it is called.
        NamedFn fn;
    } expected[] = {
        {"GenericObject_Constructor", reinterpret_cast<NamedFn>(GenericObject_Constructor)},
        {"GenericObject_Destructor", reinterpret_cast<NamedFn>(GenericObject_Destructor)},
        {"GenericObject_Update", reinterpret_cast<NamedFn>(GenericObject_Update)},
        {"GenericObject_Collision", reinterpret_cast<NamedFn>(GenericObject_Collision)},
        {"Ground_Constructor", reinterpret_cast<NamedFn>(Ground_Constructor)},
        {"Ground_Destructor", reinterpret_cast<NamedFn>(Ground_Destructor)},
        {"Ground_Update", reinterpret_cast<NamedFn>(Ground_Update)},
        {"Ground_Collision", reinterpret_cast<NamedFn>(Ground_Collision)},
        {"TruckMain_MissionObjectiveActivated", reinterpret_cast<NamedFn>(TruckMain_MissionObjectiveActivated)},
    };
    for (const auto& e : expected)
        EXPECT_EQ(NamedCallbacks_FindFn(e.name), e.fn) << e.name;
    for (const char* name :
         {"Hinge_Constructor", "Point2Point_Constructor", "AnimPath_Constructor", "Projectile_Type_Constructor",
          "ShootObject_Constructor", "ShootObject_Collision", "PickupObject_Constructor", "PickupObject_Update",
          "SpeedUp_ReadSharedData", "SpeedUp_Constructor", "SpeedUp_Collision", "Trigger_Constructor",
          "Trigger_Update", "TriggerableAnim_Constructor", "TriggerableAnim_Collision", "Debris_Constructor",
          "Debris_Collision", "AnimPathCallbacks_Pickup_Init", "AnimPathCallbacks_Pickup_Shutdown",
          "AnimPathCallbacks_Pickup_Collision", "AnimPathCallbacks_Pickup_Update",
          "AnimPathCallbacks_Pickup_Reset"})
        EXPECT_NE(NamedCallbacks_FindFn(name), nullptr) << name;
    // The vehicles take their top speed from the ground type.
    GameObject* road = Make("Configs\\Levels\\Circuit01\\Verge.cfg", {0, 0, 0});
    ASSERT_NE(road, nullptr);
    // The factor comes from the definition that Make loaded, so this also shows that the
    // registered Ground constructor ran and read its values.
    EXPECT_FLOAT_EQ(Ground_GetSpeedFactor(road), 0.5f);
}

// With the level's answers in the race's table, a kart on Circuit01 takes
// the kind of the ground under it: none on the road, the rescue clock
// running off it.
TEST_F(LevelObjectsTest, KartsTakeTheKindOfTheGroundUnderThem)
{
    ASSERT_EQ(CreateRacers(1, 1), 1u);
    LoadLevel(kCircuit01);
    VehicleRaceHooks hooks{};
    // Without these hooks the vehicle code has nobody to ask about the ground, so they go in
    // before the first ground check and are taken out at the end for later tests.
    LevelObjects_FillRaceHooks(&hooks);
    Vehicles_SetRaceHooks(&hooks);
    GameObject* kart = Player_GetVehicle(Players_Get(0));
    Vehicle* v = VehicleOf(kart);
    Vector3d grid;
    // The starting position is read before the kart is moved, as it serves as the place on the
    // road in the table.
    Object_GetPosition(kart, &grid, nullptr, nullptr);
    const struct
    {
        Vector3d at;
        const char* ground;
        uint32_t kind;
    } places[] = {
        {grid, "Road", 0},
        {{0, 20, 0}, "Terrain", 2}, // the infield
    };
    for (const auto& place : places)
    {
        SCOPED_TRACE(place.ground);
        Place(kart, place.at);
        // The clock is put back to 0 for each place, so a value above 0 can only come from the
        // three checks that follow.
        v->badGroundTime = 0.0f;
        for (int frame = 0; frame < 3; ++frame)
            Vehicle_CheckGround(kart, 1);
        GameObject* ground = Vehicle_GetGroundObject(kart);
        ASSERT_NE(ground, nullptr);
        EXPECT_EQ(std::string(ground->name), place.ground);
        EXPECT_EQ(v->groundType, place.kind);
        // This compares two truths, so it tests both directions: on kind 2 the clock must have
        // moved, on the road it must still be 0.
        EXPECT_EQ(v->badGroundTime > 0.0f, place.kind == 2);
    }
    Vehicles_SetRaceHooks(nullptr);
}

TEST_F(LevelObjectsTest, TypesAreToldByTheirConstructorsAndNoObjectIsNone)
{
    GameObject* crate = Make(kCrate, {0, 1, 0});
    GameObject* road = Make("Configs\\Levels\\Circuit01\\Road.cfg", {0, 0, 0});
    ASSERT_NE(crate, nullptr);
    ASSERT_NE(road, nullptr);
    EXPECT_TRUE(GenericObject_IsGenericObject(crate));
    EXPECT_FALSE(GenericObject_IsGenericObject(road));
    EXPECT_TRUE(Ground_IsGround(road));
    EXPECT_FALSE(Ground_IsGround(crate));
    EXPECT_FALSE(GenericObject_IsGenericObject(nullptr));
    EXPECT_FALSE(Ground_IsGround(nullptr));
    // Not a ground: kind 0, factors 1, no picture, values 0.
    uint32_t values[3] = {9, 9, 9};
    // A crate and a null pointer get the same neutral answers, so a caller may ask about whatever
    // is under a wheel without testing it first.
    for (const GameObject* other : {static_cast<const GameObject*>(crate), static_cast<const GameObject*>(nullptr)})
    {
        EXPECT_EQ(Ground_GetKind(other), 0u);
        EXPECT_FLOAT_EQ(Ground_GetSpeedFactor(other), 1.0f);
        EXPECT_FLOAT_EQ(Ground_GetDragFactor(other), 1.0f);
        EXPECT_EQ(Ground_GetEffectTexture(other), nullptr);
        Ground_GetEffectValues(other, &values[0], &values[1], &values[2]);
        EXPECT_EQ(values[0] + values[1] + values[2], 0u);
    }
}

// Knocked at 0 with a settle time of 2: it rests on the ground and collides
// until 2 s, passes through from 2 s (and falls through the ground), and is
// frozen where it is from 4 s; at every frame length.
TEST_F(LevelObjectsTest, AKnockedCrateCollidesThenPassesThroughThenFreezes)
{
    Ground();
    // Three frame lengths, because the clock moves in whole frames: 2 s is a multiple of 0.02 and
    // 0.04 but not of 0.03, where the change falls at 2.01 s.
    for (const float dt : {0.02f, 0.03f, 0.04f})
    {
        SCOPED_TRACE(dt);
        GameObject* crate = Make(kCrate, {0, 0.52f, 0});
        ASSERT_NE(crate, nullptr);
        ASSERT_NE(crate->typeData, nullptr);
        // At 0.04 s these 50 frames last 2 s, as long as the settle time. A clock that ran without
        // a knock would have made the crate a phantom by the check below.
        for (int frame = 0; frame < 50; ++frame)
            Frame(dt); // not disturbed: nothing counts
        EXPECT_FALSE(KhRigidBody_IsPhantom(crate->body));
        const Vector3d knock = {3, 0, 0};
        // The body is woken as it is knocked, since the settle clock counts for a disturbed crate
        // and not for one at rest.
        KhRigidBody_SetActive(crate->body, 1);
        KhRigidBody_SetLinearVelocity(crate->body, &knock);
        float t = 0, frozenAt = 0;
        Vector3d frozen{};
        while (t < 5.0f)
        {
            Frame(dt);
            t += dt;
            const bool phantom = KhRigidBody_IsPhantom(crate->body);
            const bool pinned = !KhRigidBody_IsMovable(crate->body);
            // The checks leave a gap of one frame after 2 s and after 4 s, as the change may land
            // on either side of it. The 1e-4 takes up the rounding of the summed time.
            if (t < 2.0f - 1e-4f)
            {
                ASSERT_FALSE(phantom) << t;
                ASSERT_GT(Height(crate), 0.3f) << t;
            }
            else if (t > 2.0f + dt + 1e-4f && t < 4.0f - 1e-4f)
            {
                ASSERT_TRUE(phantom) << t;
                // Between 2 s and 4 s the crate is a phantom but can still move; that is the
                // stretch in which it drops through the ground.
                ASSERT_FALSE(pinned) << t;
            }
            else if (t > 4.0f + dt + 1e-4f)
            {
                ASSERT_TRUE(pinned) << t;
                Vector3d p;
                Object_GetPosition(crate, &p, nullptr, nullptr);
                // The first frame after the freeze records the position, and later frames are
                // compared with it. Zero can mean "not yet" because t is above 4 here. The comma
                // joins both assignments into the one statement the if governs.
                if (frozenAt == 0)
                    frozenAt = t, frozen = p;
                ASSERT_NEAR(p.y, frozen.y, 1e-4f) << t;
                ASSERT_NEAR(p.x, frozen.x, 1e-4f) << t;
            }
        }
        // The recorded height also proves the middle phase: a crate that froze on the ground would
        // have passed the checks on standing still, but not this one.
        EXPECT_LT(frozen.y, -5.0f) << "passing through, it fell through the ground";
        Object_Destroy(crate);
    }
}

TEST_F(LevelObjectsTest, AMissileThrowsAPropUpAndAlongItsFlight)
{
    GenericObject_SetMissileTest(IsTestMissile);
    GameObject* crate = Make(kCrate, {0, 0.52f, 0});
    ASSERT_NE(crate, nullptr);
    // Two flights along the axes and one across them. The last has length 1 (0.36 + 0.64), so its
    // expected velocity is 36, 45, -48.
    const Vector3d flights[] = {{0, 0, 1}, {1, 0, 0}, {0.6f, 0, -0.8f}};
    for (const Vector3d& forward : flights)
    {
        GameObject* missile = BoxObject(world, pool, {0, 0.5f, -3}, 0.3f, 1.0f);
        missile->gameTag = kMissileTag;
        Object_SetPosition(missile, nullptr, &g_upAxis, &forward);
        GenericObject_Collision(crate, missile, 0);
        Vector3d v;
        KhRigidBody_GetLinearVelocity(crate->body, &v);
        // The throw replaces the velocity and does not add to it. The crate is not stopped between
        // rounds, so adding would give 90 upwards on the second flight instead of 45.
        EXPECT_NEAR(v.x, forward.x * 60, 1e-3f);
        EXPECT_NEAR(v.y, 45.0f, 1e-3f);
        EXPECT_NEAR(v.z, forward.z * 60, 1e-3f);
        Object_Destroy(missile);
    }
    // Anything else, or nothing, leaves it be.
    KhRigidBody_ZeroVelocities(crate->body);
    GameObject* box = BoxObject(world, pool, {0, 0.5f, -3}, 0.3f, 1.0f);
    GenericObject_Collision(crate, box, 0);
    GenericObject_Collision(crate, nullptr, 0);
    Vector3d v;
    KhRigidBody_GetLinearVelocity(crate->body, &v);
    EXPECT_EQ(Vec3_LengthSq(&v), 0.0f);
}

// A fixed prop (the gantry, mass 0) has no settle clock: it never freezes,
// never reacts to missiles and a restart leaves it alone.
TEST_F(LevelObjectsTest, AFixedGenericObjectGetsNoTypeData)
{
    GenericObject_SetMissileTest(IsTestMissile);
    GameObject* gantry = Make("Configs\\Levels\\Circuit01\\Gantry.cfg", {0, 0, 0});
    ASSERT_NE(gantry, nullptr);
    EXPECT_TRUE(GenericObject_IsGenericObject(gantry));
    // The null type data is what sets a fixed prop apart from a loose one. The collision, reset
    // and update functions all have to cope with it, and the calls below run them on such an
    // object.
    EXPECT_EQ(gantry->typeData, nullptr);
    GameObject* missile = BoxObject(world, pool, {0, 5, -3}, 0.3f, 1.0f);
    missile->gameTag = kMissileTag;
    GenericObject_Collision(gantry, missile, 0);
    GenericObject_Reset(gantry);
    // 100 frames are 4 s, time enough for a crate with a settle time of 2 to pass through and
    // freeze.
    for (int frame = 0; frame < 100; ++frame)
        Frame(0.04f);
    EXPECT_FALSE(KhRigidBody_IsPhantom(gantry->body));
    // The pinned flag is read from the object and not from the body: a body of mass 0 does not
    // move anyway, so asking whether it can move would prove nothing.
    EXPECT_FALSE(Object_GetFlags(gantry) & kObjectPinned);
}

TEST_F(LevelObjectsTest, ARestartPutsEachPropBackAndLeavesTheRest)
{
    Ground();
    GameObject* crate = Make(kCrate, {2, 0.52f, 3});
    // The verge shares the pool with the crate but is not a generic object. It is there to show
    // that the reset passes over other types: its speed factor is still 0.5 at the end.
    GameObject* verge = Make("Configs\\Levels\\Circuit01\\Verge.cfg", {0, 0, 0});
    ASSERT_NE(crate, nullptr);
    ASSERT_NE(verge, nullptr);
    const Vector3d knock = {0, 2, 6};
    KhRigidBody_SetActive(crate->body, 1);
    KhRigidBody_SetLinearVelocity(crate->body, &knock);
    for (int frame = 0; frame < 125; ++frame) // 5 s: through the ground and frozen
        Frame(0.04f);
    ASSERT_FALSE(KhRigidBody_IsMovable(crate->body));

    // The reset has to undo three things: the pose, the phantom state and the pinning. Leaving out
    // either of the last two would put the crate in its place but unable to collide or to move.
    LevelObjects_ResetToStart(pool);
    Vector3d p, up, forward;
    Object_GetPosition(crate, &p, &up, &forward);
    EXPECT_NEAR(p.x, 2, 1e-4f);
    EXPECT_NEAR(p.y, 0.52f, 1e-4f);
    EXPECT_NEAR(p.z, 3, 1e-4f);
    EXPECT_NEAR(up.y, 1, 1e-4f);
    EXPECT_TRUE(KhRigidBody_IsMovable(crate->body));
    EXPECT_FALSE(KhRigidBody_IsPhantom(crate->body));
    // The body must be asleep after the reset. An active one would count as disturbed and start
    // the settle clock again without a knock.
    EXPECT_FALSE(KhRigidBody_IsActive(crate->body));
    // Undisturbed again: its clock stays at 0, so it stays solid on the ground.
    for (int frame = 0; frame < 125; ++frame)
        Frame(0.04f);
    EXPECT_FALSE(KhRigidBody_IsPhantom(crate->body));
    // Another 5 s have passed, longer than the 4 s to the freeze, so a clock left at its old value
    // or restarted by the reset would have dropped the crate below this height.
    EXPECT_GT(Height(crate), 0.3f);
    EXPECT_FLOAT_EQ(Ground_GetSpeedFactor(verge), 0.5f);
}

// A ground's data from its shared values: the kind's default factors, given
// factors, the effect values, and the picture in the blend its choice names.
TEST_F(LevelObjectsTest, GroundsTakeTheirKindFactorsAndWheelPicture)
{
    // Kind 1 has default factors of 0.5 and 0.99, the other kinds 1 and 1. FPVal1 replaces the
    // speed factor and FPVal2 the drag factor, independently: with kind 0, a FPVal1 of 1.2 leaves
    // the drag at 1.
    const struct
    {
        const char* values;
        uint32_t kind;
        float speed, drag;
        // U32Val2 picks the blend, but not by the same number: 1 gives 2, 2 gives 0, 3 gives 1,
        // and a choice outside 1 to 3, such as 0 or 9, falls back to 2. A picture that cannot be
        // found gives no texture, and the ground is still made.
        uint8_t blend; // of the quad batch; 255 no picture
    } cases[] = {
        {"U32Val0 = 1\n", 1, 0.5f, 0.99f, 255},
        {"U32Val0 = 0\n", 0, 1.0f, 1.0f, 255},
        {"U32Val0 = 2\n", 2, 1.0f, 1.0f, 255},
        {"U32Val0 = 1\nFPVal1 = 0.8\nFPVal2 = 0.9\n", 1, 0.8f, 0.9f, 255},
        {"U32Val0 = 0\nFPVal1 = 1.2\n", 0, 1.2f, 1.0f, 255},
        // No factor below 0 or beyond the numbers: the kind's default.
        {"U32Val0 = 1\nFPVal1 = -2\nFPVal2 = nan\n", 1, 0.5f, 0.99f, 255},
        {"U32Val0 = 0\nFPVal1 = inf\nFPVal2 = -0.5\n", 0, 1.0f, 1.0f, 255},
        {"StringVal0 = Textures\\Effects\\Dust.png\nU32Val2 = 1\n", 0, 1.0f, 1.0f, 2},
        {"StringVal0 = Textures\\Effects\\Dust.png\nU32Val2 = 2\n", 0, 1.0f, 1.0f, 0},
        {"StringVal0 = Textures\\Effects\\Dust.png\nU32Val2 = 3\n", 0, 1.0f, 1.0f, 1},
        {"StringVal0 = Textures\\Effects\\Dust.png\nU32Val2 = 0\n", 0, 1.0f, 1.0f, 2},
        {"StringVal0 = Textures\\Effects\\Dust.png\nU32Val2 = 9\n", 0, 1.0f, 1.0f, 2},
        {"StringVal0 = Textures\\Effects\\NoSuchPicture.png\n", 0, 1.0f, 1.0f, 255},
    };
    // Counted before the first ground, so the check at the end of each round can tell whether that
    // ground's destructor gave its texture back.
    const int32_t textures = Pool_GetCount(QuadBatch_GetTexturePool());
    int n = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.values);
        // Each case writes its own file, Ground0 and so on, so no case can be answered from a
        // definition loaded for an earlier one.
        const std::string name = "Configs\\Test\\Ground" + std::to_string(n++) + ".cfg";
        // The lines shared by the cases come first and the case's own follow. U32Val3 to U32Val5
        // are 4, 2 and 1, three different numbers, so effect values returned in the wrong order
        // would show.
        WriteDefinitionFile(name.c_str(), std::string("Name = Patch\nPhysicalModel = SPHERE 1\nMass = 0\n"
                                                      "Constructor = Ground_Constructor\n"
                                                      "Destructor = Ground_Destructor\n"
                                                      "U32Val3 = 4\nU32Val4 = 2\nU32Val5 = 1\n") +
                                              c.values);
        GameObject* ground = Make(name.c_str(), {0, -5, 0});
        ASSERT_NE(ground, nullptr);
        EXPECT_EQ(Ground_GetKind(ground), c.kind);
        EXPECT_FLOAT_EQ(Ground_GetSpeedFactor(ground), c.speed);
        EXPECT_FLOAT_EQ(Ground_GetDragFactor(ground), c.drag);
        const BatchTexture* texture = Ground_GetEffectTexture(ground);
        if (c.blend == 255)
            EXPECT_EQ(texture, nullptr);
        else
        {
            ASSERT_NE(texture, nullptr);
            EXPECT_EQ(texture->blendMode, c.blend);
        }
        uint32_t values[3];
        Ground_GetEffectValues(ground, &values[0], &values[1], &values[2]);
        EXPECT_EQ(values[0], 4u);
        EXPECT_EQ(values[1], 2u);
        EXPECT_EQ(values[2], 1u);
        Object_Destroy(ground);
        EXPECT_EQ(Pool_GetCount(QuadBatch_GetTexturePool()), textures) << "the picture went with it";
    }
}
} // namespace
} // namespace test
