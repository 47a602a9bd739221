// The race camera on real nodes: the player's scene frame placed around a
// target node with the frame time given, its view slots and rear view under
// the driver's actions, the fixed points, the configuration and the cases
// that have no direction to look in; and a frame drawn from the chase.
#include "../Vehicle/VehicleFixture.h"

#include "Engine/Data/Config.h"
#include "Game/Camera/RaceCameraInternal.h"
#include "Scene/Graph/Camera.h"
#include "Scene/Graph/Node.h"
#include "Support/Png.h"

#include <cmath>
#include <cstdlib>

namespace test
{
namespace
{
constexpr const char* kCameraKart = "Configs\\Vehicles\\Camera.cfg";

class RaceCameraTest : public VehicleTest
{
protected:
    void SetUp() override
    {
        VehicleTest::SetUp();
        target = Node_Create(Objects_GetRootNode());
        camera = RaceCamera_Create(0);
        ASSERT_NE(camera, nullptr);
        ASSERT_EQ(camera->frameNode, Game_GetFrame(0));
        RaceCamera_SetTarget(camera, target);
    }

    void TearDown() override
    {
        RaceCamera_Destroy(&camera);
        RaceCamera_Destroy(&second);
        VehicleTest::TearDown();
    }

    // The target at the point, facing the heading (degrees from +z towards +x), pitched up by the pitch.
    void Aim(Vector3d at, float heading, float pitch = 0.0f)
    {
        const float h = heading * kPi / 180.0f, p = pitch * kPi / 180.0f;
        const Vector3d forward = {std::sin(h) * std::cos(p), std::sin(p), std::cos(h) * std::cos(p)};
        const Vector3d up = {-std::sin(h) * std::sin(p), std::cos(p), -std::cos(h) * std::sin(p)};
        Node_SetPosition(target, &at);
        Node_SetOrientation(target, &forward, &up);
    }

    static Vector3d Where(const RaceCamera* c)
    {
        Vector3d p;
        Node_GetWorldPosition(c->frameNode, &p);
        return p;
    }

    static Vector3d Facing(const RaceCamera* c)
    {
        Vector3d at, up;
        Node_GetWorldOrientation(c->frameNode, &at, &up);
        return at;
    }

    // Every number of the frame's world matrix is finite, its rows unit length.
    static ::testing::AssertionResult Sound(const RaceCamera* c)
    {
        Matrix m;
        Node_GetWorldMatrix(c->frameNode, &m);
        const Vector3d rows[4] = {m.right, m.up, m.at, m.pos};
        for (const Vector3d& r : rows)
            if (!std::isfinite(r.x) || !std::isfinite(r.y) || !std::isfinite(r.z))
                return ::testing::AssertionFailure() << "not finite";
        for (int i = 0; i < 3; ++i)
            if (std::fabs(Vec3_Length(&rows[i]) - 1.0f) > 1e-3f)
                return ::testing::AssertionFailure() << "row " << i << " of length " << Vec3_Length(&rows[i]);
        return ::testing::AssertionSuccess();
    }

    // A racer whose controller has the two view actions, and their presses.
    GameObject* Driver(const char* config = kSampleKart)
    {
        GameObject* racer = Racer(config);
        EXPECT_NE(racer, nullptr);
        KiController* controller = KiController_Create();
        for (const char* name : {"ChangeView", "RearView"})
            KiController_AddBindingByName(controller, name, 1, nullptr, 0, 0, 0.0f);
        Vehicle_SetController(racer, controller);
        return racer;
    }

    void PressChangeView(GameObject* racer)
    {
        KiControllerAction* change = Vehicle_GetAction(racer, kVehicleActionChangeView);
        KiController_ForceActionValue(change, 1.0f);
        RaceCamera_UpdateViewControl(camera, racer);
        KiController_ForceActionValue(change, 0.0f);
    }

    static void HoldRearView(GameObject* racer, float value)
    {
        KiController_ForceActionValue(Vehicle_GetAction(racer, kVehicleActionRearView), value);
    }

    // The sample kart with its "Camera" block replaced.
    ConfigEntry* CameraConfig(const std::string& block, const std::string& trackCams = "")
    {
        const std::string sample = "  Camera {\n    Offset0 = 0, 1.6, -4\n    InterestOffset0 = 0, 0.5, 2\n"
                                   "    LinearSpeed0 = 3\n    DoPick0 = 1\n  }\n";
        WriteKartVariant(kCameraKart, "", "", sample, "Camera {\n" + block + trackCams + "}\n");
        return Config_Load(kCameraKart);
    }

    Node* target = nullptr;
    RaceCamera* camera = nullptr;
    RaceCamera* second = nullptr;
};

TEST_F(RaceCameraTest, FrameTimeIsCappedAtATenth)
{
    second = RaceCamera_Create(1);
    RaceCamera* third = RaceCamera_Create(2);
    ASSERT_NE(third, nullptr);
    RaceCamera* cameras[3] = {camera, second, third};
    const float steps[3] = {0.5f, 0.1f, 0.02f};
    Aim({0, 0, 0}, 0.0f);
    for (RaceCamera* c : cameras)
    {
        RaceCamera_SetTarget(c, target);
        RaceCamera_Reset(c);
        RaceCamera_Update(c, 0.1f);
    }
    for (int frame = 1; frame <= 5; ++frame)
    {
        Aim({0, 0, 2.0f * frame}, 10.0f * frame);
        for (int i = 0; i < 3; ++i)
            RaceCamera_Update(cameras[i], steps[i]);
    }
    ExpectNear(Where(camera), Where(second), 1e-5f);
    ExpectNear(Facing(camera), Facing(second), 1e-5f);
    const Vector3d b = Where(second), c = Where(third);
    EXPECT_GT(Vec3_Distance(&b, &c), 0.01f);
    RaceCamera_Destroy(&third);
}

TEST_F(RaceCameraTest, ChangeViewStepsThroughTheUsableSlots)
{
    GameObject* racer = Driver();
    RaceCamera_SetTarget(camera, KhVehicle_GetVisualNode(Vehicle_GetPhysicsVehicle(racer)));
    const struct
    {
        uint32_t viewports;
        uint32_t unused[4]; // 1: not usable
        uint32_t from;
        uint32_t to;
    } cases[] = {
        {1, {0, 1, 0, 0}, 0, 2}, // slot 1 off: straight to 2
        {1, {0, 0, 0, 0}, 0, 1},
        {1, {0, 0, 0, 0}, 3, 0},
        {2, {0, 0, 0, 0}, 2, 0}, // two views have no slot 3
        {2, {0, 1, 0, 0}, 0, 2},
        {4, {0, 1, 1, 0}, 0, 0},
        {1, {1, 1, 1, 1}, 2, 2}, // none usable: the view stays
        {1, {0, 0, 1, 1}, 1, 0},
    };
    for (const auto& c : cases)
    {
        Game_SetViewportCount(c.viewports);
        for (uint32_t s = 0; s < kRaceCameraSlots; ++s)
            RaceCamera_SetUseSlot(camera, !c.unused[s], s);
        RaceCamera_SetSlot(camera, c.from);
        Vehicle_SetCameraView(racer, c.from);
        PressChangeView(racer);
        EXPECT_EQ(Vehicle_GetCameraView(racer), c.to) << c.viewports << " views from " << c.from;
        EXPECT_EQ(RaceCamera_GetSlot(camera), c.to) << c.viewports << " views from " << c.from;
        if (c.to != c.from)
        {
            EXPECT_EQ(Vehicle_GetFirstPersonView(racer), c.to == 1u);
        }
    }

    // "Use1" FALSE in the configuration.
    ConfigEntry* config = CameraConfig("Use1 = FALSE\nOffset1 = 0, 9, 9\n");
    ASSERT_NE(config, nullptr);
    RaceCamera_Destroy(&camera);
    camera = RaceCamera_Create(0);
    RaceCamera_SetTarget(camera, target);
    RaceCamera_ReadConfig(camera, config, 1, nullptr);
    Config_Release(config);
    EXPECT_EQ(camera->offset[1].y, 3.0f); // the keys of an unused slot are not read
    Game_SetViewportCount(1);
    Vehicle_SetCameraView(racer, 0);
    PressChangeView(racer);
    EXPECT_EQ(Vehicle_GetCameraView(racer), 2u);

    // Held, it does not step again; nor while looking back.
    KiControllerAction* change = Vehicle_GetAction(racer, kVehicleActionChangeView);
    KiController_ForceActionValue(change, 1.0f);
    KiController_ForceActionValue(change, 1.0f);
    RaceCamera_UpdateViewControl(camera, racer);
    EXPECT_EQ(Vehicle_GetCameraView(racer), 2u);
    KiController_ForceActionValue(change, 0.0f);
    HoldRearView(racer, 1.0f);
    PressChangeView(racer);
    EXPECT_EQ(Vehicle_GetCameraView(racer), 2u);
}

TEST_F(RaceCameraTest, RearViewLatchesWhileHeldAndReturnsToTheView)
{
    GameObject* racer = Driver();
    RaceCamera_SetTarget(camera, KhVehicle_GetVisualNode(Vehicle_GetPhysicsVehicle(racer)));
    Game_SetViewportCount(1);
    PressChangeView(racer); // the driver's view
    ASSERT_EQ(Vehicle_GetCameraView(racer), 1u);
    ASSERT_TRUE(Vehicle_GetFirstPersonView(racer));

    HoldRearView(racer, 1.0f);
    RaceCamera_UpdateViewControl(camera, racer);
    EXPECT_EQ(RaceCamera_GetMode(camera), uint32_t(kRaceCameraRearView));
    EXPECT_TRUE(Vehicle_IsRearViewLatched(racer));
    EXPECT_FALSE(Vehicle_GetFirstPersonView(racer));
    EXPECT_EQ(camera->snap, 1u);
    RaceCamera_Update(camera, 0.04f);
    EXPECT_EQ(camera->snap, 0u);
    RaceCamera_UpdateViewControl(camera, racer); // held: latched once
    EXPECT_EQ(camera->snap, 0u);

    HoldRearView(racer, 0.0f);
    RaceCamera_UpdateViewControl(camera, racer);
    EXPECT_EQ(RaceCamera_GetMode(camera), uint32_t(kRaceCameraChase));
    EXPECT_FALSE(Vehicle_IsRearViewLatched(racer));
    EXPECT_TRUE(Vehicle_GetFirstPersonView(racer));
    EXPECT_EQ(RaceCamera_GetSlot(camera), 1u);

    // Reversing looks back too, unless switched off.
    KhVehicle_GetRaycastVehicle(Vehicle_GetPhysicsVehicle(racer))->vehicle->transmission->reverse = true;
    RaceCamera_UpdateViewControl(camera, racer);
    EXPECT_EQ(RaceCamera_GetMode(camera), uint32_t(kRaceCameraRearView));
    RaceCamera_SetAutoRearCam(camera, 0);
    RaceCamera_UpdateViewControl(camera, racer);
    EXPECT_EQ(RaceCamera_GetMode(camera), uint32_t(kRaceCameraChase));
    RaceCamera_DisableRearCam(camera);
    HoldRearView(racer, 1.0f);
    RaceCamera_UpdateViewControl(camera, racer);
    EXPECT_EQ(RaceCamera_GetMode(camera), uint32_t(kRaceCameraChase));
    RaceCamera_EnableRearCam(camera);

    // A hit's watch while latched: the latch goes and the chase starts over in slot 0.
    RaceCamera_UpdateViewControl(camera, racer);
    RaceCamera_SetMode(camera, kRaceCameraWatch);
    HoldRearView(racer, 0.0f);
    RaceCamera_UpdateViewControl(camera, racer);
    EXPECT_FALSE(Vehicle_IsRearViewLatched(racer));
    EXPECT_EQ(RaceCamera_GetMode(camera), uint32_t(kRaceCameraChase));
    EXPECT_EQ(RaceCamera_GetSlot(camera), 0u);
    EXPECT_EQ(Vehicle_GetCameraView(racer), 0u);
    EXPECT_FALSE(Vehicle_GetFirstPersonView(racer));

    // The animated camera keeps its mode.
    RaceCamera_SetMode(camera, kRaceCameraAnimated);
    HoldRearView(racer, 1.0f);
    RaceCamera_UpdateViewControl(camera, racer);
    EXPECT_EQ(RaceCamera_GetMode(camera), uint32_t(kRaceCameraAnimated));
}

TEST_F(RaceCameraTest, FixedPointsTourTheNearestAndNeedATable)
{
    Aim({0, 0, 0}, 0.0f);
    RaceCamera_Reset(camera);
    // No table: the chase runs instead.
    RaceCamera_SetMode(camera, kRaceCameraFixedPoints);
    RaceCamera_Update(camera, 0.04f);
    EXPECT_LT(Where(camera).z, -1.0f); // behind the target
    EXPECT_TRUE(Sound(camera));

    // An index past the table is ignored.
    const Vector3d far = {500, 500, 500};
    RaceCamera_AddFixedPoint(&far, 100);
    RaceCamera_Update(camera, 0.04f);
    EXPECT_LT(Where(camera).z, -1.0f);

    // One point: the camera stays on it, looking at the target.
    const Vector3d a = {20, 6, 0};
    RaceCamera_AddFixedPoint(&a, 0);
    for (float z : {0.0f, 30.0f, -30.0f})
    {
        Aim({0, 0, z}, 0.0f);
        RaceCamera_Update(camera, 0.04f);
        ExpectNear(Where(camera), a, 1e-4f);
        const Vector3d look = RaceCamera_Direction(a, {0, 1, z}, {0, 0, 1}); // 2 below the rear interest's 3
        ExpectNear(Facing(camera), look, 1e-3f);
    }
    // A second: taken once the target is as near it, one step an update.
    const Vector3d b = {20, 6, 100};
    RaceCamera_AddFixedPoint(&b, 1);
    Aim({0, 0, 40}, 0.0f);
    RaceCamera_Update(camera, 0.04f);
    ExpectNear(Where(camera), a, 1e-4f);
    Aim({0, 0, 60}, 0.0f);
    RaceCamera_Update(camera, 0.04f);
    ExpectNear(Where(camera), b, 1e-4f);
    RaceCamera_SetMode(camera, kRaceCameraFixedPoints); // starts the tour again
    EXPECT_EQ(camera->fixedPointIndex, 0u);
}

TEST_F(RaceCameraTest, ConfigurationOverTheDefaults)
{
    // The defaults first.
    ExpectNear(camera->offset[0], {0, 4.5f, -8}, 0.0f);
    EXPECT_FLOAT_EQ(camera->offsetDistance[0], std::sqrt(4.5f * 4.5f + 64.0f));
    EXPECT_EQ(camera->distanceFactor[0], 1.1f);
    ExpectNear(camera->interestOffset[1], {0, 3, 0.5f}, 0.0f);
    EXPECT_EQ(camera->linearSpeed[3], 0.0f);
    EXPECT_EQ(camera->dropValue, 0.5f);
    EXPECT_EQ(camera->snap, 1u);
    EXPECT_GE(camera->pickTimer, 0.0f);
    EXPECT_LT(camera->pickTimer, 0.5f);

    ConfigEntry* config = CameraConfig("DisableAutoRearCam = TRUE\nOffset0 = 0, 2, -5\nInterestOffset0 = 0, 1, 2\n"
                                       "LinearSpeed0 = 3\nDoPick0 = FALSE\nTiltAmount2 = 0.25\nShakeAmount2 = 1\n"
                                       "Radius2 = 3\n2PlayerOffset2 = 0, 1, -2\nUse3 = FALSE\nLinearSpeed3 = 9\n"
                                       "Simple = TRUE\nDropValue1 = 0.75\nOffsetRear = 0, 4, 20\n"
                                       "FixedOffset = 1, 2, 3\n",
                                       "TrackCam {\nNumCameras = 5\nTrackCamOveride = TRUE\n"
                                       "Cam1 {\nInnerCircle = 10\nOuterCircle = 20\nTrackHeight = 4\n}\n"
                                       "Cam2 {\nOuterCircle = 30\n}\n"
                                       "Cam3 {\nInnerCircle = 5\nTrackCamInterestOffset_Multi = 2\n}\n"
                                       "Cam4 {\nInnerCircle = 7\n}\n}\n");
    ASSERT_NE(config, nullptr);
    Vector3d fixed{};
    RaceCamera_ReadConfig(camera, config, 1, &fixed);
    ExpectNear(camera->offset[0], {0, 2, -5}, 0.0f);
    EXPECT_FLOAT_EQ(camera->offsetDistance[0], std::sqrt(29.0f));
    ExpectNear(camera->interestOffset[0], {0, 1, 2}, 0.0f);
    EXPECT_EQ(camera->linearSpeed[0], 3.0f);
    EXPECT_EQ(camera->doPick[0], 0u);
    EXPECT_EQ(camera->doPick[1], 1u);
    EXPECT_EQ(camera->tiltAmount[2], 0.25f);
    EXPECT_EQ(camera->shakeAmount[2], 1.0f);
    EXPECT_EQ(camera->radiusSquared[2], 9.0f);
    ExpectNear(camera->offset[2], {0, 4.75f, -1}, 0.0f); // the two-player offset needs two players
    EXPECT_EQ(camera->useSlot[3], 0u);
    EXPECT_EQ(camera->linearSpeed[3], 0.0f);
    EXPECT_EQ(camera->useSlot[1], 1u); // no key: used
    EXPECT_EQ(camera->simple, 1u);
    EXPECT_EQ(camera->dropValue, 0.75f);
    ExpectNear(camera->offsetRear, {0, 4, 20}, 0.0f);
    ExpectNear(camera->interestOffsetRear, {0, 3, 0}, 0.0f);
    ExpectNear(fixed, {1, 2, 3}, 0.0f);
    EXPECT_EQ(camera->rearCamEnabled, 1u);
    EXPECT_EQ(camera->autoRearCamEnabled, 0u);
    EXPECT_EQ(camera->slot, 0u);

    // Five asked for, three read; the second has no inner circle.
    EXPECT_EQ(camera->trackCamEnabled, 1u);
    EXPECT_EQ(camera->trackCamOverride, 1u);
    EXPECT_EQ(camera->trackCamCount, 2u);
    EXPECT_TRUE(camera->trackCams[0].enabled);
    EXPECT_FALSE(camera->trackCams[1].enabled);
    EXPECT_EQ(camera->trackCams[1].outerCircle, 30.0f);
    EXPECT_TRUE(camera->trackCams[2].enabled);
    EXPECT_EQ(camera->trackCams[2].interestOffsetMulti, 2.0f);
    EXPECT_EQ(camera->trackCamCurrent, &camera->trackCams[0]);
    RaceCamera_SelectTrackCam(camera, 1);
    EXPECT_EQ(camera->trackCamCurrent, &camera->trackCams[0]); // cannot be selected
    RaceCamera_SelectTrackCam(camera, 2);
    EXPECT_EQ(camera->trackCamCurrent, &camera->trackCams[2]);
    RaceCamera_NextTrackCam(camera); // past the count: the first
    EXPECT_EQ(camera->trackCamCurrent, &camera->trackCams[0]);
    Config_Release(config);

    // Two players: wide, low views; the lengths stay as read.
    RaceCamera* two = RaceCamera_Create(1);
    config = Config_Load(kCameraKart);
    RaceCamera_ReadConfig(two, config, 2, nullptr);
    Config_Release(config);
    ExpectNear(two->offset[0], {0, 1.4f, -10}, 1e-5f);
    EXPECT_FLOAT_EQ(two->offsetDistance[0], std::sqrt(29.0f));
    ExpectNear(two->offset[2], {0, 0.7f, -4}, 1e-5f);
    EXPECT_FLOAT_EQ(two->offsetDistance[2], std::sqrt(5.0f));
    EXPECT_EQ(two->distanceFactor[2], 1.1f);
    EXPECT_FLOAT_EQ(two->interestOffset[0].y, 0.7f);
    RaceCamera_Destroy(&two);

    // A negative count asks for track cameras but gives none: the chase runs.
    RaceCamera* none = RaceCamera_Create(2);
    config = CameraConfig("", "TrackCam {\nNumCameras = -2\n}\n");
    RaceCamera_ReadConfig(none, config, 1, &fixed);
    Config_Release(config);
    EXPECT_EQ(none->trackCamEnabled, 1u);
    EXPECT_EQ(none->trackCamCount, 0u);
    ExpectNear(fixed, {-1, 0.5f, -1}, 0.0f);
    RaceCamera_SetTarget(none, target);
    Aim({0, 0, 0}, 0.0f);
    RaceCamera_Update(none, 0.04f);
    EXPECT_LT(Where(none).z, -1.0f);
    RaceCamera_Destroy(&none);
}

TEST_F(RaceCameraTest, ResetSnapsBehindTheTarget)
{
    Aim({10, 2, 5}, 90.0f);
    RaceCamera_SetMode(camera, kRaceCameraWatch);
    RaceCamera_Reset(camera);
    EXPECT_EQ(RaceCamera_GetMode(camera), uint32_t(kRaceCameraChase));
    EXPECT_EQ(camera->snap, 1u);
    // From the look point (0, 4, 2.8 ahead) back by the offset (0, 4.5, -8).
    const Vector3d look = {12.8f, 6, 5}, at = {4.8f, 10.5f, 5};
    ExpectNear(Where(camera), at, 1e-4f);
    ExpectNear(Facing(camera), RaceCamera_Direction(at, look, {0, 0, 1}), 1e-4f);
    ExpectNear(camera->desiredPosition, at, 1e-4f);

    // The next update places the chase without smoothing: the offset behind,
    // at the target's height plus the offset's.
    RaceCamera_Update(camera, 0.04f);
    EXPECT_EQ(camera->snap, 0u);
    ExpectNear(Where(camera), {2, 6.5f, 5}, 1e-3f);
    EXPECT_TRUE(Sound(camera));
    // Then it follows the target smoothly, never beyond 1.1 times its distance.
    for (int frame = 0; frame < 50; ++frame)
    {
        Aim({10 + frame * 1.0f, 2, 5}, 90.0f);
        RaceCamera_Update(camera, 0.04f);
        const Vector3d t = {10 + frame * 1.0f, 2, 5}, p = Where(camera);
        EXPECT_LE(Vec3_Distance(&p, &t), 1.1f * camera->offsetDistance[0] + 1e-3f) << frame;
        EXPECT_TRUE(Sound(camera)) << frame;
    }
    EXPECT_LT(Where(camera).x, 10 + 49.0f);
}

TEST_F(RaceCameraTest, TheOtherModesPlaceTheFrame)
{
    Aim({0, 0, 0}, 0.0f);
    RaceCamera_Reset(camera);
    // Rear view: ahead of the target, looking back at it.
    RaceCamera_SetMode(camera, kRaceCameraRearView);
    camera->snap = 1;
    RaceCamera_Update(camera, 0.04f);
    ExpectNear(Where(camera), {0, 5, 25}, 1e-4f);
    EXPECT_LT(Facing(camera).z, -0.9f);

    // Watch: where it stands, turning to follow.
    RaceCamera_SetMode(camera, kRaceCameraWatch);
    Aim({30, 0, 25}, 0.0f);
    RaceCamera_Update(camera, 0.04f);
    ExpectNear(Where(camera), {0, 5, 25}, 1e-4f);
    EXPECT_GT(Facing(camera).x, 0.9f);

    // Simple: on a leash of its radius round the offset point.
    RaceCamera_SetMode(camera, kRaceCameraChase);
    camera->simple = 1;
    camera->radius[0] = 2.0f;
    camera->radiusSquared[0] = 4.0f;
    Aim({0, 0, 100}, 0.0f);
    RaceCamera_Update(camera, 0.04f);
    const Vector3d desired = {0, 4.5f, 92}, leashed = Where(camera);
    EXPECT_NEAR(Vec3_Distance(&leashed, &desired), 2.0f, 1e-3f);
    camera->simple = 0;

    // A trackside camera: put beside the look point on its first update,
    // then kept between its circles, easing to its height.
    TrackCamEntry& e = camera->trackCams[0];
    e = TrackCamEntry{1, 1, 10, 0.05f, 20, 0, 4, 0.05f, 1, 1};
    camera->trackCamEnabled = 1;
    camera->trackCamCount = 1;
    RaceCamera_SelectTrackCam(camera, 0);
    Matrix m;
    const Vector3d origin = {0, 0, 0}, ahead = {0, 0, 1};
    Matrix_FromPosAtUp(&m, &origin, &ahead, &g_upAxis);
    RaceCamera_SetTrackCamLook(camera, &origin, &m);
    RaceCamera_Update(camera, 0.04f);
    EXPECT_EQ(e.snap, 0u);
    ExpectNear(Where(camera), {5, 0, 5}, 1e-4f); // 5 along the right and 5 ahead
    const float f = 30.0f * 0.04f;
    const Vector3d far = {100, 0, 5};
    RaceCamera_SetTrackCamLook(camera, &far, &m);
    RaceCamera_Update(camera, 0.04f);
    ExpectNear(Where(camera), {5 + (95 - 20) * 0.05f * f, 4 * 0.05f * f, 5}, 1e-3f);
    EXPECT_GT(Facing(camera).x, 0.99f);
    const Vector3d close = {Where(camera).x + 2, 0, 5};
    const float x = Where(camera).x, y = Where(camera).y;
    RaceCamera_SetTrackCamLook(camera, &close, &m);
    RaceCamera_Update(camera, 0.04f);
    EXPECT_LT(Where(camera).x, x); // backed away
    EXPECT_GT(Where(camera).y, y);
    EXPECT_TRUE(Sound(camera));
}

TEST_F(RaceCameraTest, DirectionlessCasesKeepTheFrameSound)
{
    RaceCamera_SetSlot(camera, 3); // all zero: on the target, looking at it
    Aim({0, 1, 0}, 0.0f);
    RaceCamera_Reset(camera);
    EXPECT_TRUE(Sound(camera));
    for (int frame = 0; frame < 10; ++frame)
    {
        Aim({0, 1, 0.5f * frame}, 5.0f * frame);
        RaceCamera_Update(camera, 0.04f);
        EXPECT_TRUE(Sound(camera)) << frame;
    }
    EXPECT_TRUE(std::isfinite(camera->chaseDirection.x));

    // A target standing on its tail.
    RaceCamera_SetSlot(camera, 0);
    Aim({0, 1, 0}, 0.0f, 90.0f);
    RaceCamera_Reset(camera);
    for (int frame = 0; frame < 5; ++frame)
    {
        RaceCamera_Update(camera, 0.04f);
        EXPECT_TRUE(Sound(camera)) << frame;
    }

    // A rear view that looks from where it looks at.
    Aim({0, 1, 0}, 0.0f);
    RaceCamera_SetMode(camera, kRaceCameraRearView);
    camera->interestOffsetRear = camera->offsetRear;
    RaceCamera_Update(camera, 0.04f);
    EXPECT_TRUE(Sound(camera));

    // Trackside cameras above their look point, and on it.
    camera->mode = kRaceCameraChase;
    camera->trackCams[0] = TrackCamEntry{0, 1, 10, 0.05f, 20, 0, 4, 0.05f, 0, 0};
    camera->trackCamEnabled = 1;
    RaceCamera_SelectTrackCam(camera, 0);
    Matrix m;
    Matrix_Identity(&m);
    const Vector3d look = {3, 0, 3};
    for (const Vector3d& at : {Vector3d{3, 10, 3}, Vector3d{3, 0, 3}})
    {
        camera->trackCamPosition = at;
        RaceCamera_SetTrackCamLook(camera, &look, &m);
        RaceCamera_Update(camera, 0.04f);
        EXPECT_TRUE(Sound(camera)) << at.y;
    }
}
} // namespace
} // namespace test
