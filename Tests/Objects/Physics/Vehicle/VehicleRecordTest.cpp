// The vehicle record of the sample kart in a copy of the game folder: its
// scene's nulls, its visuals following the chassis and wheels, its camera
// scene, damage zones and incidental animation; and the files it refuses.
#include "GameKartFixture.h"

#include "Engine/Base/Pool.h"
#include "Kits/Physics/Havok.h"
#include "Objects/Physics/Physics.h"
#include "Objects/Physics/Vehicle/Vehicle.h"
#include "Scene/Anim/AnimSet.h"
#include "Scene/Anim/Scene.h"
#include "Scene/Graph/Camera.h"
#include "Scene/Graph/Node.h"
#include "Scene/Mesh/Mesh.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace test
{
namespace
{
// Builds vehicle records from the sample kart's files and checks what they hold, how they move,
// take damage and animate, and what they give back. A test first writes a configuration or scene,
// often with one piece of text replaced, and then calls Record, which reads it. Record keeps the
// vehicles that were built, so that TearDown can destroy them before the world goes. The pool
// counts in Held and the count taken in SetUp are the baselines for finding anything left behind.
class VehicleRecordTest : public GameKartTest
{
  protected:
    void SetUp() override
    {
        GameKartTest::SetUp();
        // Counted after the base fixture has made its own nodes, so a later match means that the
        // vehicles left none, not that the pool is empty.
        nodes = Pool_GetCount(Node_GetPool());
    }

    void TearDown() override
    {
        // Runs before the base TearDown because destroying a vehicle needs world. A slot already
        // handled by Destroy stays in the list and is passed here a second time.
        for (KhVehicle*& v : records)
            KhVehicle_Destroy(world, &v);
        GameKartTest::TearDown();
    }

    KhRigidBody* Ground()
    {
        GridModel grid(8, 50.0f, 0.0f);
        KhRigidBody* ground = KhRigidBody_CreateFromMesh(world, &grid.layer, 0.0f, 0, 1, 1, 1);
        const Vector3d origin = {0, 0, 0};
        KhWorld_AddRigidBody(world, ground, &origin, nullptr, nullptr);
        // Adding the body to the world is not enough: the wheels find their ground through picks,
        // so an unregistered ground would not carry them.
        KhPick_AddRigidBody(ground);
        return ground;
    }

    // Placed on new ground at the origin and driven at full throttle for the frames.
    void DriveOnGround(KhVehicle* v, int frames)
    {
        // Makes another ground on every call, so a test calls this once.
        Ground();
        const Vector3d start = {0, 0.45f, 0};
        KhRigidBody_SetPosition(KhVehicle_GetChassis(v), &start);
        for (int frame = 0; frame < frames; ++frame)
        {
            // A throttle of -1 drives towards +z. With steps of 0.04 s, 50 frames are two seconds
            // and 25 frames one second.
            KhVehicle_SetControls(v, 0, -1, 0, 0);
            KhWorld_Step(world, 0.04f);
        }
    }

    KhVehicle* Record()
    {
        // A refused vehicle comes back as null and is not listed, so a test can expect null and
        // compare pool counts straight afterwards.
        KhVehicle* v = KhVehicle_Create(world, kKartConfig, parent, KhPick_GetSolver(), 0);
        if (v)
            records.push_back(v);
        return v;
    }

    void Destroy(KhVehicle* v)
    {
        // Works on the list's own slot, by reference. The caller's pointer is a copy that keeps
        // its old value, so it must not be used again, nor may scenes or nodes fetched from that
        // vehicle.
        for (KhVehicle*& r : records)
            if (r == v)
                KhVehicle_Destroy(world, &r);
    }

    // What a record holds besides its physics vehicle, to see that none is left behind.
    struct Counts
    {
        // The first three count engine-wide pools, the last two count pools inside the world.
        int32_t nodes, meshes, scenes, vehicles, bodies;
        bool operator==(const Counts& o) const
        {
            return nodes == o.nodes && meshes == o.meshes && scenes == o.scenes && vehicles == o.vehicles &&
                   bodies == o.bodies;
        }
    };
    Counts Held() const
    {
        // The values fill the struct by position, so their order must follow the field order. The
        // last two read world, which must still exist.
        return {Pool_GetCount(Node_GetPool()), Pool_GetCount(Mesh_GetPool()), Pool_GetCount(Scene_GetPool()),
                Pool_GetCount(world->vehicles), Pool_GetCount(world->rigidBodies)};
    }

    static Vector3d Position(const KhRigidBody* body)
    {
        Vector3d p;
        KhRigidBody_GetPosition(body, &p);
        return p;
    }

    static Vector3d WorldPosition(Node* node)
    {
        Vector3d p;
        Node_GetWorldPosition(node, &p);
        return p;
    }

    // The centre pixel of the parent's tree seen from the eye, looking along at.
    RwRGBA Look(const Vector3d& eye, const Vector3d& at, const Vector3d& up)
    {
        // The viewport covers the whole target, so what lies straight ahead of the eye lands on
        // the centre pixel. The camera node has no parent: it stays out of the drawn tree, and
        // destroying it leaves the node count as it was.
        Viewport* view = Camera_CreateViewportScaled(0, 0, 1, 1, 0.1f, 100.0f);
        view->clearColour = kClear;
        Node* camera = Node_Create(nullptr);
        Node_SetPosition(camera, &eye);
        Node_SetOrientation(camera, &at, &up);
        // Clearing and drawing happen between the two MainUpdate calls, and the pixel is read
        // after the picture has been presented.
        Camera_MainUpdate(1);
        Camera_Clear(view, 1, 1);
        Camera_RenderSceneNested(view, parent, camera);
        Camera_MainUpdate(0);
        Camera_Present();
        Node_Destroy(&camera);
        Camera_Destroy(&view);
        return Pixel(kWidth / 2, kHeight / 2);
    }

    // Differs from the red of the tub and the near-black of the tyres, so a pixel where nothing
    // was drawn can be told from both.
    static constexpr RwRGBA kClear = {10, 20, 30, 255};
    int32_t nodes = 0;
    std::vector<KhVehicle*> records;
};

// Checks the record at rest first, while positions can be compared with the numbers in the files,
// and then drives it to see that the visuals follow the bodies.
TEST_F(VehicleRecordTest, TheSampleKartCarriesItsNullsVisualsAndScenes)
{
    KhVehicle* v = Record();
    ASSERT_NE(v, nullptr);
    EXPECT_STREQ(KhVehicle_GetName(v), "Sample Kart");
    EXPECT_STREQ(KhVehicle_GetShortName(v), "Kart");
    EXPECT_FLOAT_EQ(KhVehicle_GetTurboRate(v), 0.2f);
    EXPECT_FLOAT_EQ(KhVehicle_GetAbsoluteMaxSpeed(v), 60.0f);
    EXPECT_FLOAT_EQ(KhVehicle_GetAccelerateBrakeDecay(v), 6.0f);
    EXPECT_FLOAT_EQ(KhVehicle_GetSteerAnalogCutoffSpeed(v), 20.0f);
    const KhVehicleCamera* chase = KhVehicle_GetCamera(v, 0);
    EXPECT_FLOAT_EQ(chase->offset.z, -4.0f);
    EXPECT_FLOAT_EQ(chase->linearSpeed, 3.0f);
    EXPECT_EQ(KhVehicle_GetCamera(v, 1)->doPick, 0u);
    // An index without a camera gives null, so callers can probe for one.
    EXPECT_EQ(KhVehicle_GetCamera(v, 4), nullptr);
    EXPECT_FLOAT_EQ(KhVehicle_GetOtherVehicleCollisionDamage(v), 10.0f);
    EXPECT_EQ(KhVehicle_GetWheelCount(v), 4u);
    EXPECT_EQ(KhVehicle_GetGearCount(v), 2u);

    // The scene's nulls.
    ASSERT_EQ(KhVehicle_GetExhaustCount(v), 2u);
    ExpectNear(*KhVehicle_GetExhaustPosition(v, 1), {0.15f, 0.1f, -0.95f}, 1e-5f);
    // Counts are asserted where a position is dereferenced next, so a short list ends the test
    // here. The headlight count is merely expected, since no headlight is read.
    ASSERT_EQ(KhVehicle_GetEngineCount(v), 1u);
    ExpectNear(*KhVehicle_GetEnginePosition(v, 0), {0, 0.2f, -0.6f}, 1e-5f);
    EXPECT_EQ(KhVehicle_GetHeadLightCount(v), 2u);
    ASSERT_EQ(KhVehicle_GetTailLightCount(v), 2u);
    ExpectNear(*KhVehicle_GetTailLightPosition(v, 0), {-0.45f, 0.1f, -0.9f}, 1e-5f);
    ASSERT_EQ(KhVehicle_GetPassengerCount(v), 1u);
    Vector3d seat, at, up;
    KhVehicle_GetPassenger(v, 0, &seat, &at, &up);
    ExpectNear(seat, {0, 0.35f, -0.1f}, 1e-5f);
    ExpectNear(at, {0, 0, 1}, 1e-5f);
    ExpectNear(up, {0, 1, 0}, 1e-5f);

    // Visuals and scenes hang where they belong.
    Node* visual = KhVehicle_GetVisualNode(v);
    // The chain is parent, root, visual node. The chassis mesh, the camera lens and the damage
    // node all hang from the visual node and move with it.
    EXPECT_EQ(Node_GetParent(visual), KhVehicle_GetRootNode(v));
    EXPECT_EQ(Node_GetParent(KhVehicle_GetRootNode(v)), parent);
    ASSERT_NE(KhVehicle_GetChassisMesh(v), nullptr);
    EXPECT_EQ(Node_GetMesh(visual), KhVehicle_GetChassisMesh(v));
    // The sample names an .lwo file for the chassis, which gives a mesh; a name without that
    // ending gives an animation set instead.
    EXPECT_EQ(KhVehicle_GetChassisAnim(v), nullptr);
    for (uint32_t i = 0; i < 4; ++i)
    {
        // Wheel nodes hang directly from parent. They inherit nothing from the root, so each has
        // to be placed from its own wheel body.
        ASSERT_NE(KhVehicle_GetWheelMesh(v, i), nullptr) << i;
        EXPECT_EQ(Node_GetMesh(KhVehicle_GetWheelNode(v, i)), KhVehicle_GetWheelMesh(v, i));
        EXPECT_EQ(Node_GetParent(KhVehicle_GetWheelNode(v, i)), parent) << "wheels are not under the root";
    }
    EXPECT_EQ(KhVehicle_GetWheelMesh(v, 4), nullptr);
    Scene* camera = KhVehicle_GetCameraScene(v);
    ASSERT_NE(camera, nullptr);
    Node* lens = Scene_GetCameraNode(camera, 0, nullptr);
    ASSERT_NE(lens, nullptr);
    EXPECT_EQ(Node_GetParent(lens), visual);
    EXPECT_EQ(Node_GetMesh(lens), nullptr);
    Scene* front = KhVehicle_GetZoneScene(v, kKhZoneFront);
    ASSERT_NE(front, nullptr);
    Node* bumper = Scene_FindNodeIndexed(front, "KartBumper", 0);
    ASSERT_NE(bumper, nullptr);
    EXPECT_NE(Node_GetMesh(bumper), nullptr);
    EXPECT_EQ(Node_GetParent(Node_GetParent(bumper)), visual) << "under the damage node";
    // Starts at 1 because the front is zone 0, the one zone for which the sample names a scene.
    for (uint32_t k = 1; k < kKhVehicleDamageZones; ++k)
        EXPECT_EQ(KhVehicle_GetZoneScene(v, k), nullptr) << k;
    ASSERT_EQ(KhVehicle_GetIncidentalAnimCount(v), 1u);
    AnimSet* pennant = KhVehicle_GetIncidentalAnim(v, 0);
    ASSERT_NE(pennant, nullptr);
    EXPECT_EQ(AnimSet_GetNode(pennant), visual);

    // Driven on the ground, the root follows the chassis and each wheel node its wheel.
    DriveOnGround(v, 50);
    // The kart must really have moved: had it stayed at the origin, visuals that never follow
    // would pass the checks below as well.
    EXPECT_GT(KhVehicle_GetSpeedMph(v), 10.0f);
    EXPECT_TRUE(KhVehicle_IsWheelInContact(v, 2));
    Vector3d chassis = Position(KhVehicle_GetChassis(v));
    EXPECT_GT(chassis.z, 1.0f);
    ExpectNear(WorldPosition(visual), chassis, 1e-4f);
    for (uint32_t i = 0; i < 4; ++i)
    {
        // Compares with the wheel's rigid body, not with an offset from the chassis, since the
        // suspension moves the wheels on their own.
        KhRigidBody* body = KhRaycastVehicle_GetWheelBody(KhVehicle_GetRaycastVehicle(v), i);
        ExpectNear(WorldPosition(KhVehicle_GetWheelNode(v, i)), Position(body), 1e-4f);
    }
    // Wheels 2 and 3 at the back, posed in the sub-step before the chassis moves on.
    EXPECT_NEAR(WorldPosition(KhVehicle_GetWheelNode(v, 2)).z, chassis.z - 0.55f, 0.3f);
    // The bumper rides with the visual node.
    EXPECT_NEAR(WorldPosition(bumper).z, chassis.z + 0.95f, 0.05f);

    // Drawn where the bodies are: the chassis seen from above, a wheel from
    // below, nothing at the start any more.
    const Vector3d down = {0, -1, 0}, upwards = {0, 1, 0}, ahead = {0, 0, 1};
    // Looking straight down rules out the y axis as the camera's up direction, so +z is used.
    EXPECT_TRUE(Near(Look({chassis.x, chassis.y + 5, chassis.z}, down, ahead), 216, 51, 25)) << "the red tub";
    const Vector3d wheel = WorldPosition(KhVehicle_GetWheelNode(v, 2));
    // The ground does not hide the tyre from below: it is a rigid body with no node under parent.
    EXPECT_TRUE(Near(Look({wheel.x, wheel.y - 3, wheel.z}, upwards, ahead), 25, 25, 25)) << "the black tyre";
    // Looks down at the place the kart has left. A visual that stayed behind would show here
    // instead of the clear colour.
    EXPECT_TRUE(Near(Look({0, 5, -0.5f}, down, ahead), kClear.red, kClear.green, kClear.blue));
}

// The scene time that shows a stage: the bumper's keys are one frame apart at 30 frames a second.
float StageTime(uint32_t stage)
{
    // Stage 2, for example, gives 2 / 30, about 0.067 s.
    return float(stage) / 30.0f;
}

// One kart goes through all the hits and steps in order, so every expected health builds on the
// row before. The front starts at 100, and three hits of 3, doubled, bring it to 94, 88 and 82.
TEST_F(VehicleRecordTest, DamageFallsInTheZoneOfTheHitAndShowsItsStage)
{
    KhVehicle* v = Record();
    ASSERT_NE(v, nullptr);
    Scene* front = KhVehicle_GetZoneScene(v, kKhZoneFront);
    ASSERT_NE(front, nullptr);
    // Before any step the root node sits at the origin facing +z.
    const struct
    {
        Vector3d point;
        uint32_t zone;
        float damage; // of 3, through the zone's multiplier
        // The health of the zone that was hit, not of the front. Zones without a scene still
        // return a damage but stay at 100.
        float health;
        // Key 0 still shows at 94 and key 1 at 88. It then stays at 1, because hits on other zones
        // do not touch the front scene.
        uint32_t key; // the front scene's key afterwards
    } hits[] = {
        {{0, 0, 5}, kKhZoneFront, 6, 94, 0},     // straight ahead; the front takes double
        {{0, 3, 0}, kKhZoneFront, 6, 88, 1},     // right above: middle centre counts as front
        {{0, 0, 0}, kKhZoneFront, 6, 82, 1},     // at the root itself: no direction, the same
        {{0, 0, -5}, kKhZoneRear, 3, 100, 1},    // behind: no scene, the health stays
        {{-5, 0, 0.5f}, kKhZoneLeft, 3, 100, 1}, // the side at the middle
        {{5, 0, 0.5f}, kKhZoneRight, 3, 100, 1},
        {{-5, 0, 5}, kKhZoneLeftFront, 3, 100, 1},
        {{5, 0, -5}, kKhZoneRightRear, 3, 100, 1},
    };
    for (const auto& hit : hits)
    {
        EXPECT_FLOAT_EQ(KhVehicle_ApplyDamageAtPoint(v, &hit.point, 3), hit.damage) << hit.zone;
        EXPECT_FLOAT_EQ(KhVehicle_GetZoneHealth(v, hit.zone), hit.health) << hit.zone;
        EXPECT_FLOAT_EQ(Scene_GetTime(front), StageTime(hit.key)) << hit.zone;
    }
    // Without a point no zone can be chosen, so the amount comes back undoubled and the front
    // keeps its 82.
    EXPECT_FLOAT_EQ(KhVehicle_ApplyDamageAtPoint(v, nullptr, 3), 3) << "no point: nothing";
    EXPECT_FLOAT_EQ(KhVehicle_GetZoneHealth(v, kKhZoneFront), 82);

    const Vector3d ahead = {0, 0, 5};
    KhVehicle_ApplyDamageAtPoint(v, &ahead, 26); // 82 - 52 = 30
    EXPECT_FLOAT_EQ(KhVehicle_GetZoneHealth(v, kKhZoneFront), 30);
    EXPECT_FLOAT_EQ(Scene_GetTime(front), StageTime(2));

    // Repair, then forced stages, as (operation, amount or stage, front health, front key, rear health).
    const struct
    {
        // Selects the call: true repairs by value, false forces the stage that value names.
        bool repair;
        float value;
        float frontHealth;
        uint32_t key;
        // The rear has no scene, so hits leave it alone, yet Repair and SetDamageStage change it
        // together with the front.
        float rearHealth;
    } steps[] = {
        {true, 50, 80, 1, 100},  // 30 + 50
        {true, 500, 100, 0, 100}, // held at 100
        {false, 1, 90, 1, 90},   // stage 1 lowers 100 to 90 in every zone
        {false, 0, 90, 0, 90},   // stage 0 never raises; the scene shows key 0
        {false, 2, 40, 2, 40},
        {false, 3, 40, 2, 40},   // no such stage: nothing
        {true, -50, -10, 2, -10}, // no lower limit
    };
    // The front enters at 30 and the rear at 100. The last row takes both from 40 to 40 - 50 =
    // -10, which shows that repair is capped at 100 but has no floor.
    for (const auto& step : steps)
    {
        if (step.repair)
            KhVehicle_Repair(v, step.value);
        else
            KhVehicle_SetDamageStage(v, uint32_t(step.value));
        EXPECT_FLOAT_EQ(KhVehicle_GetZoneHealth(v, kKhZoneFront), step.frontHealth) << step.value;
        EXPECT_FLOAT_EQ(Scene_GetTime(front), StageTime(step.key)) << step.value;
        EXPECT_FLOAT_EQ(KhVehicle_GetZoneHealth(v, kKhZoneRear), step.rearHealth) << step.value;
    }

    // A zone at 20 stays there when stage 1 is forced, and still shows key 1.
    KhVehicle_Repair(v, 30);
    // The front is now at -10 + 30 = 20. A stage acts as a ceiling on health, here 90, so 20
    // stays. The scene takes the key of the forced stage even though a health of 30 showed key 2
    // earlier.
    KhVehicle_SetDamageStage(v, 1);
    EXPECT_FLOAT_EQ(KhVehicle_GetZoneHealth(v, kKhZoneFront), 20);
    EXPECT_FLOAT_EQ(Scene_GetTime(front), StageTime(1));

    // Each zone with a scene gives a new instance of it under the parent asked for.
    Node* holder = Node_Create(nullptr);
    // Left uninitialised on purpose: the call has to write every entry, with null for zones that
    // have no scene.
    Scene* clumps[kKhVehicleDamageZones];
    KhVehicle_GetDamageClumps(v, clumps, holder);
    ASSERT_NE(clumps[kKhZoneFront], nullptr);
    EXPECT_NE(clumps[kKhZoneFront], front);
    EXPECT_EQ(Node_GetParent(Scene_FindNodeIndexed(clumps[kKhZoneFront], "KartBumper", 0)), holder);
    for (uint32_t k = 1; k < kKhVehicleDamageZones; ++k)
        EXPECT_EQ(clumps[k], nullptr);
    // The new instance belongs to the caller. It is destroyed before the holder because its nodes
    // hang from that node.
    Scene_Destroy(&clumps[kKhZoneFront]);
    Node_Destroy(&holder);
}

// Two karts from the same files share the bumper's model data but have their own scenes, nodes and
// clip times, so damaging or animating one must not show on the other.
TEST_F(VehicleRecordTest, TwoKartsDentAndWaveApart)
{
    KhVehicle* a = Record();
    KhVehicle* b = Record();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    Scene* frontA = KhVehicle_GetZoneScene(a, kKhZoneFront);
    Scene* frontB = KhVehicle_GetZoneScene(b, kKhZoneFront);
    ASSERT_NE(frontB, frontA);
    Node* bumperA = Scene_FindNodeIndexed(frontA, "KartBumper", 0);
    Node* bumperB = Scene_FindNodeIndexed(frontB, "KartBumper", 0);
    ASSERT_NE(bumperB, bumperA);
    EXPECT_EQ(Node_GetMesh(bumperA)->data, Node_GetMesh(bumperB)->data) << "one bumper model";
    const Vector3d ahead = {0, 0, 5};
    // Doubled to 80, this leaves the front of the first kart at 20, low enough for key 2.
    KhVehicle_ApplyDamageAtPoint(a, &ahead, 40);
    EXPECT_FLOAT_EQ(Scene_GetTime(frontA), StageTime(2));
    EXPECT_FLOAT_EQ(Scene_GetTime(frontB), StageTime(0));
    EXPECT_FLOAT_EQ(KhVehicle_GetZoneHealth(b, kKhZoneFront), 100);
    Vector3d dented, whole;
    // Local positions leave the chassis out of it: the difference between 0.95 and 0.82 comes from
    // the scene keys alone.
    Node_GetLocalPosition(bumperA, &dented);
    Node_GetLocalPosition(bumperB, &whole);
    EXPECT_NEAR(whole.z, 0.95f, 1e-4f);
    EXPECT_NEAR(dented.z, 0.82f, 1e-4f);

    KhVehicle_UpdateIncidentalAnims(a, 0.5f);
    EXPECT_NEAR(AnimSet_GetClipTime(KhVehicle_GetIncidentalAnim(a, 0)), 0.5f, 1e-5f);
    EXPECT_FLOAT_EQ(AnimSet_GetClipTime(KhVehicle_GetIncidentalAnim(b, 0)), 0.0f);

    // The first kart loaded the shared files; the second keeps them when it goes.
    Destroy(a);
    // Repeats the damage and the animation on the survivor, which would fail if the shared model
    // or motion data had gone with the first kart. The first kart's scene and bumper pointers are
    // dead from here on.
    KhVehicle_ApplyDamageAtPoint(b, &ahead, 40);
    EXPECT_FLOAT_EQ(Scene_GetTime(frontB), StageTime(2));
    Node_GetLocalPosition(bumperB, &dented);
    EXPECT_NEAR(dented.z, 0.82f, 1e-4f);
    KhVehicle_UpdateIncidentalAnims(b, 0.5f);
    EXPECT_NEAR(AnimSet_GetClipTime(KhVehicle_GetIncidentalAnim(b, 0)), 0.5f, 1e-5f);
}

TEST_F(VehicleRecordTest, WithoutZoneScenesDamageChangesNothing)
{
    // Removes the whole line, newline included, which leaves the kart without a scene in any zone.
    WriteKartConfig("    DamageFront = Scenes\\Vehicles\\KartDamageFront.lws\n", "");
    KhVehicle* v = Record();
    ASSERT_NE(v, nullptr);
    const Vector3d ahead = {0, 0, 5};
    EXPECT_FLOAT_EQ(KhVehicle_ApplyDamageAtPoint(v, &ahead, 3), 3) << "the amount, not the multiplied damage";
    // In a record with at least one zone scene this would lower all zones, even those without a
    // scene. With none at all, nothing moves.
    KhVehicle_Repair(v, -50);
    EXPECT_FLOAT_EQ(KhVehicle_GetZoneHealth(v, kKhZoneFront), 100);
    Scene* clumps[kKhVehicleDamageZones];
    KhVehicle_GetDamageClumps(v, clumps, parent);
    for (Scene* clump : clumps)
        EXPECT_EQ(clump, nullptr);
}

TEST_F(VehicleRecordTest, IncidentalAnimationsPlayUnlessSwitchedOff)
{
    const struct
    {
        const char* active; // the IncidentalAnimations line after Anim0
        // What the getter reports: 2 when the key is absent, 1 for TRUE, 0 for FALSE. Any value
        // but 0 plays.
        uint32_t value;
        // The clip loops after one second, so five updates of 0.25 s end at 1.25 - 1 = 0.25.
        float after; // the clip time after 1.25 s of updates
    } cases[] = {
        {"", 2, 0.25f}, // no key: plays, and the looping scene wraps
        {"    Active0 = TRUE\n", 1, 0.25f},
        {"    Active0 = FALSE\n", 0, 0.0f},
    };
    const std::string anim = "    Anim0 = Scenes\\Vehicles\\KartPennant\n";
    for (const auto& c : cases)
    {
        // The replacement repeats the Anim0 line and adds the case's own line below it.
        WriteKartConfig(anim, anim + c.active);
        KhVehicle* v = Record();
        ASSERT_NE(v, nullptr) << c.active;
        ASSERT_EQ(KhVehicle_GetIncidentalAnimCount(v), 1u);
        EXPECT_EQ(KhVehicle_GetIncidentalAnimActive(v, 0), c.value) << c.active;
        AnimSet* pennant = KhVehicle_GetIncidentalAnim(v, 0);
        Node* flag = Scene_FindNodeIndexed(AnimSet_GetCurrentScene(pennant), "KartPennant", 0);
        ASSERT_NE(flag, nullptr);
        Vector3d at0;
        // Taken before the first update, as the pose at time 0 that the later pose is compared
        // with.
        Node_GetOrientation(flag, &at0, nullptr);
        for (int i = 0; i < 5; ++i)
            KhVehicle_UpdateIncidentalAnims(v, 0.25f);
        EXPECT_NEAR(AnimSet_GetClipTime(pennant), c.after, 1e-4f) << c.active;
        KhVehicle_UpdateIncidentalAnims(v, 0.25f); // at 0.5 s it swings the other way
        Vector3d at;
        Node_GetOrientation(flag, &at, nullptr);
        // Opposite swings give x components of opposite sign and so a negative product. A
        // switched-off flag must keep exactly its first orientation.
        if (c.value)
            EXPECT_LT(at.x * at0.x, 0.0f) << c.active;
        else
            EXPECT_FLOAT_EQ(at.x, at0.x) << c.active;
        Destroy(v);
    }
}

TEST_F(VehicleRecordTest, NullsAndAnimationsStopAtTheirCapacities)
{
    // Gives the text of a LightWave null object with a single motion key of nine channels; x is
    // the one value that varies, so that an exhaust can be recognised by its position.
    const auto null = [](const char* name, float x) {
        return std::string("AddNullObject ") + name + "\nObjectMotion (unnamed)\n  9\n  1\n  " + std::to_string(x) +
               " 0.2 -0.9 0 0 0 1 1 1\n  0 0 0.0 0.0 0.0\nEndBehavior 1\n\n";
    };
    std::string more;
    for (int i = 0; i < 20; ++i)
        more += null("Exhaust", 0.1f * float(i));
    for (int i = 0; i < 6; ++i)
        more += null("Passenger", 0);
    // The extra nulls go in ahead of the engine null, whose own text is put back at the end so
    // that the engine is not lost. The scene now offers 2 + 20 exhausts and 1 + 6 passengers.
    WriteKartScene("KartCrowded", "AddNullObject Engine", more + "AddNullObject Engine");
    std::string anims;
    for (int i = 0; i < 12; ++i)
        anims += "    Anim" + std::to_string(i) + " = Scenes\\Vehicles\\KartPennant\n";
    const std::string sample = KartSource("Configs/Vehicles/Kart.cfg");
    // Both changes in one file.
    std::string text = Replaced(Replaced(sample, "VehicleLws = Scenes\\Vehicles\\Kart.lws",
                                         "VehicleLws = Scenes\\Vehicles\\KartCrowded.lws"),
                                "    Anim0 = Scenes\\Vehicles\\KartPennant\n", anims);
    // One call makes one replacement, so the entire sample text is swapped for the copy that was
    // edited twice.
    WriteKartConfig(sample, text);
    KhVehicle* v = Record();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(KhVehicle_GetExhaustCount(v), kKhVehicleExhausts);
    // Index 15 is the fourteenth added exhaust, i = 13, at 0.1 * 13 = 1.3. The list is therefore
    // filled in scene order and the surplus at the end is dropped.
    EXPECT_NEAR(KhVehicle_GetExhaustPosition(v, 15)->x, 1.3f, 1e-5f) << "the first two are the sample's";
    EXPECT_EQ(KhVehicle_GetPassengerCount(v), kKhVehiclePassengers);
    EXPECT_EQ(KhVehicle_GetIncidentalAnimCount(v), kKhVehicleIncidentalAnims);
    // Of the twelve animations offered, index 9 is the last one held.
    EXPECT_NE(KhVehicle_GetIncidentalAnim(v, 9), nullptr);
    EXPECT_EQ(KhVehicle_GetIncidentalAnim(v, 10), nullptr);
}

TEST_F(VehicleRecordTest, AMissingSceneOrNullIsRefusedAndLeavesNothing)
{
    const Counts before = Held();
    // Renames the null, so that the name the vehicle looks for is no longer in the scene.
    WriteKartScene("KartNoAxle", "AddNullObject LRearAxleTop", "AddNullObject LRearAxle");
    const std::string scene = "VehicleLws = Scenes\\Vehicles\\Kart.lws";
    for (const char* to : {"", "VehicleLws = Scenes\\Vehicles\\Missing.lws",
                           "VehicleLws = Scenes\\Vehicles\\KartNoAxle.lws"})
    {
        // Every call starts again from the sample text, so the cases do not add up. The call
        // without arguments further down restores the plain sample.
        WriteKartConfig(scene, to);
        EXPECT_EQ(Record(), nullptr) << to;
        // Whatever was built before the refusal must have been released: nodes, meshes, scenes,
        // the vehicle and its bodies.
        EXPECT_TRUE(Held() == before) << to;
    }
    EXPECT_EQ(KhVehicle_Create(world, "Configs\\Missing.cfg", parent, KhPick_GetSolver(), 0), nullptr);

    // A record that is built and destroyed gives everything back.
    WriteKartConfig();
    KhVehicle* v = Record();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(Pool_GetCount(world->vehicles), 1);
    Destroy(v);
    EXPECT_TRUE(Held() == before);
}

// An absent or unloadable visual costs the record that visual alone, and absent keys fall back to
// a default. Without a physics vehicle there is no record at all.
TEST_F(VehicleRecordTest, AbsentVisualsAndKeysLeaveTheirDefaults)
{
    const struct
    {
        const char* from;
        const char* to;
    } cases[] = {
        {"    CameraLws = Scenes\\Vehicles\\KartCamera.lws\n", ""},
        {"CameraLws = Scenes\\Vehicles\\KartCamera.lws", "CameraLws = Scenes\\Vehicles\\Missing.lws"},
        {"ChassisV = Objects\\Vehicles\\KartChassis.lwo", "ChassisV = Objects\\Vehicles\\Missing.lwo"},
        {"    Wheel1V = Objects\\Vehicles\\KartWheel.lwo\n", ""},
        {"DamageFront = Scenes\\Vehicles\\KartDamageFront.lws", "DamageFront = Scenes\\Vehicles\\Missing.lws"},
        {"Anim0 = Scenes\\Vehicles\\KartPennant", "Anim0 = Scenes\\Vehicles\\Missing"},
    };
    for (const auto& c : cases)
    {
        WriteKartConfig(c.from, c.to);
        KhVehicle* v = Record();
        ASSERT_NE(v, nullptr) << c.from;
        const bool camera = KhVehicle_GetCameraScene(v) != nullptr;
        // The replaced text also tells what to expect: if it names this key the item must be
        // missing, otherwise it must be there. Each case thus checks that the other items survive.
        EXPECT_EQ(camera, std::strstr(c.from, "CameraLws") == nullptr) << c.from;
        EXPECT_EQ(KhVehicle_GetChassisMesh(v) != nullptr, std::strstr(c.from, "ChassisV") == nullptr) << c.from;
        EXPECT_EQ(KhVehicle_GetWheelMesh(v, 1) != nullptr, std::strstr(c.from, "Wheel1V") == nullptr) << c.from;
        EXPECT_NE(KhVehicle_GetWheelNode(v, 1), nullptr) << "the node is made without a visual";
        EXPECT_EQ(KhVehicle_GetZoneScene(v, 0) != nullptr, std::strstr(c.from, "DamageFront") == nullptr);
        EXPECT_EQ(KhVehicle_GetIncidentalAnimCount(v), 1u) << "a set that does not load still counts";
        EXPECT_EQ(KhVehicle_GetIncidentalAnim(v, 0) != nullptr, std::strstr(c.from, "Anim0") == nullptr);
        // Also runs in the case where the animation slot is counted but holds null, which the
        // update has to step over.
        KhVehicle_UpdateIncidentalAnims(v, 0.1f);
        Destroy(v);
    }

    // A chassis visual without ".lwo" is an animation set.
    WriteKartConfig("ChassisV = Objects\\Vehicles\\KartChassis.lwo", "ChassisV = Scenes\\Vehicles\\KartPennant");
    KhVehicle* v = Record();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(KhVehicle_GetChassisMesh(v), nullptr);
    ASSERT_NE(KhVehicle_GetChassisAnim(v), nullptr);
    EXPECT_EQ(AnimSet_GetNode(KhVehicle_GetChassisAnim(v)), KhVehicle_GetVisualNode(v));

    WriteKartConfig("    AccelerateBrakeDecay = 6\n", "");
    // The variable is reused, but the earlier records stay in the list and are destroyed in
    // TearDown.
    v = Record();
    ASSERT_NE(v, nullptr);
    EXPECT_FLOAT_EQ(KhVehicle_GetAbsoluteMaxSpeed(v), 60.0f) << "not 150";
    EXPECT_EQ(KhVehicle_GetAccelerateBrakeDecay(v), 0.0f);

    WriteKartConfig("    ShortName = Kart\n", "");
    v = Record();
    ASSERT_NE(v, nullptr);
    // The full name stands in for a missing short name.
    EXPECT_STREQ(KhVehicle_GetShortName(v), "Sample Kart");

    WriteKartConfig("    DisplayMaxSpeed = 60\n", "");
    v = Record();
    ASSERT_NE(v, nullptr);
    EXPECT_FLOAT_EQ(KhVehicle_GetDisplayMaxSpeed(v), 60.0f);

    const std::string longName(300, 'k');
    WriteKartConfig("Name = Sample Kart", "Name = " + longName);
    v = Record();
    ASSERT_NE(v, nullptr);
    // A name of 300 characters is cut to 127, whether it is read from the file or set by a call.
    EXPECT_EQ(std::strlen(KhVehicle_GetName(v)), 127u);
    KhVehicle_SetShortName(v, longName.c_str());
    EXPECT_EQ(std::strlen(KhVehicle_GetShortName(v)), 127u);

    WriteKartConfig("NumberOfEVCs = 1", "NumberOfEVCs = 0");
    EXPECT_EQ(Record(), nullptr) << "no physics vehicle, no record";
}

TEST_F(VehicleRecordTest, WheelSlotsPastTheWheelCountTouchNothing)
{
    // A three-wheeler: wheel 2 alone on the rear axle. Game code reads four slots.
    WriteKartConfig("NumberOfWheels = 4", "NumberOfWheels = 3");
    KhVehicle* v = Record();
    ASSERT_NE(v, nullptr);
    ASSERT_EQ(KhVehicle_GetWheelCount(v), 3u);
    DriveOnGround(v, 25);
    EXPECT_TRUE(KhVehicle_IsWheelInContact(v, 2));
    // The first slot past the three wheels, the first past the usual four, and one far outside.
    for (uint32_t i : {3u, 4u, 1000u})
    {
        EXPECT_EQ(KhVehicle_IsWheelInContact(v, i), 0) << i;
        // Filled with sevens so that the zeros expected below must have been written by the calls,
        // which also return the pointer they were given.
        Vector3d point = {7, 7, 7}, normal = {7, 7, 7};
        EXPECT_EQ(KhVehicle_GetWheelContactPoint(v, i, &point), &point);
        ExpectNear(point, {0, 0, 0}, 0.0f);
        EXPECT_EQ(KhVehicle_GetWheelContactNormal(v, i, &normal), &normal);
        ExpectNear(normal, {0, 0, 0}, 0.0f);
        EXPECT_EQ(KhVehicle_GetWheelContactValue(v, i), 0.0f) << i;
        EXPECT_EQ(KhVehicle_GetWheelNode(v, i), nullptr) << i;
    }
}

TEST_F(VehicleRecordTest, TheWorldTakesItsVehiclesWithIt)
{
    // Taken before any vehicle exists, because meshes may already be loaded. Nodes are compared
    // with the count from SetUp.
    const int32_t meshes = Pool_GetCount(Mesh_GetPool());
    // Created directly and not through Record: the world destroys these vehicles, and listed ones
    // would be destroyed again in TearDown.
    for (int i = 0; i < 6; ++i) // more than the list size of 4: the pool grows
        ASSERT_NE(KhVehicle_Create(world, kKartConfig, parent, KhPick_GetSolver(), 0), nullptr);
    EXPECT_EQ(Pool_GetCount(world->vehicles), 6);
    KhWorld_Destroy(world);
    // Cleared because TearDown still runs after this and must not find a pointer to a destroyed
    // world.
    world = nullptr;
    EXPECT_EQ(Pool_GetCount(Mesh_GetPool()), meshes);
    EXPECT_EQ(Pool_GetCount(Scene_GetPool()), 0);
    EXPECT_EQ(Pool_GetCount(Node_GetPool()), nodes);
}
} // namespace
} // namespace test
