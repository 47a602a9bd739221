// A frame drawn from slot 0's chase camera behind the first built kart on
// the sample road under a sky, written as a PNG for a look (the
// file named by KILN_LOOK_PNG, else race-camera.png in the test's build
// folder): the kart stands in the middle, in the lower half.
#include "../Vehicle/VehicleFixture.h"

#include "Engine/Data/Config.h"
#include "Scene/Graph/Camera.h"
#include "Scene/Graph/Node.h"
#include "Scene/Lwo/Lwo.h"
#include "Scene/Mesh/Mesh.h"
#include "Support/Png.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace test
{
namespace
{
constexpr const char* kKart = "Vehicles\\Config\\50cc\\Kart00.cfg";
constexpr const char* kRoad = "Tracks\\Sample\\Track";
constexpr RwRGBA kSky = {120, 170, 225, 255};

class RaceCameraLookTest : public VehicleTest
{
protected:
    RaceCameraLookTest()
    {
        width_ = 640;
        height_ = 480;
    }
};

TEST_F(RaceCameraLookTest, TheChaseSeesTheKartMiddleAndLow)
{
    // The road, drawn and driven on.
    Node* roadNode = Node_Create(Objects_GetRootNode());
    Mesh* road = Mesh_LoadByName((std::string(kRoad) + ".lwo").c_str(), 0);
    ASSERT_NE(road, nullptr);
    Node_SetMesh(roadNode, road);
    KhRigidBody* ground = KhRigidBody_CreateFromModel(kRoad, world, 0.0f, kKhModelMesh, 1, 1, 1);
    ASSERT_NE(ground, nullptr);
    const Vector3d origin = {0, 0, 0};
    KhWorld_AddRigidBody(world, ground, &origin, nullptr, nullptr);
    KhPick_AddRigidBody(ground);
    LwoObject* line = Lwo_Load(kRoad, -1);
    ASSERT_NE(line, nullptr);
    const Vector3d start = line->points[2], next = line->points[2 + 5 * 4];
    Lwo_Destroy(&line);

    GameObject* racer = Racer(kKart);
    ASSERT_NE(racer, nullptr);
    ASSERT_NE(racer->animSet, nullptr);
    Vector3d forward = {next.x - start.x, 0, next.z - start.z};
    Vec3_Normalize(&forward);
    const Vector3d at = {start.x, start.y + 0.45f, start.z};
    Object_SetPosition(racer, &at, &g_upAxis, &forward);
    Step(25); // settle on the wheels

    RaceCamera* camera = RaceCamera_Create(0);
    ASSERT_NE(camera, nullptr);
    ConfigEntry* config = Config_Load(kKart);
    RaceCamera_ReadConfig(camera, config, 1, nullptr);
    Config_Release(config);
    RaceCamera_SetTarget(camera, KhVehicle_GetVisualNode(Vehicle_GetPhysicsVehicle(racer)));
    RaceCamera_Reset(camera);
    // Four seconds for the chase to settle behind the kart at rest.
    for (int frame = 0; frame < 100; ++frame)
    {
        Object_AdvanceAnim(racer, 0.04f);
        RaceCamera_Update(camera, 0.04f);
    }

    Viewport* view = Camera_CreateViewportScaled(0, 0, 1, 1, 0.3f, 700.0f);
    ASSERT_NE(view, nullptr);
    view->clearColour = kSky;
    Camera_SetFov(view, 1.0f); // a single view's, as the racers give it
    Camera_MainUpdate(1);
    Camera_Clear(view, 1, 1);
    Camera_RenderSceneNested(view, Objects_GetRootNode(), Game_GetFrame(0));
    Camera_MainUpdate(0);
    Camera_Present();
    const std::vector<RwRGBA> frame = Frame();
    Camera_Destroy(&view);

    std::vector<uint8_t> rgba;
    for (const RwRGBA& p : frame)
        rgba.insert(rgba.end(), {p.red, p.green, p.blue, 255});
    const char* named = std::getenv("KILN_LOOK_PNG");
    EXPECT_TRUE(WritePng(named && *named ? named : KILN_RACE_CAMERA_PNG, width_, height_, rgba));

    // The kart's colours and its black parts, apart from the grey road and the sky.
    int count = 0;
    double sumX = 0, sumY = 0;
    int left = width_, right = 0, top = height_, bottom = 0;
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x)
        {
            const RwRGBA& p = frame[static_cast<size_t>(y) * width_ + x];
            const int high = std::max({p.red, p.green, p.blue}), low = std::min({p.red, p.green, p.blue});
            if (Near(p, kSky.red, kSky.green, kSky.blue) || (high - low < 40 && high > 45))
                continue;
            ++count;
            sumX += x;
            sumY += y;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    ASSERT_GT(count, 2000) << "the kart covers little of the view";
    const double cx = sumX / count, cy = sumY / count;
    EXPECT_NEAR(cx, width_ / 2.0, width_ * 0.06) << "not in the middle";
    EXPECT_GT(cy, height_ * 0.5) << "not in the lower half";
    EXPECT_LT(bottom, height_ - 5) << "cut by the bottom edge";
    EXPECT_GT(top, height_ / 3) << "over the horizon";
    EXPECT_LT(right - left, width_ / 2) << "too close";
    // The sky above, and the road below the horizon.
    EXPECT_TRUE(Near(frame[10 * width_ + width_ / 2], kSky.red, kSky.green, kSky.blue));
    const RwRGBA& below = frame[static_cast<size_t>(height_ - 10) * width_ + 40];
    EXPECT_FALSE(Near(below, kSky.red, kSky.green, kSky.blue));

    RaceCamera_Destroy(&camera);
    Node_SetMesh(roadNode, nullptr);
    Mesh_Destroy(&road);
    Node_Destroy(&roadNode);
}
} // namespace
} // namespace test
