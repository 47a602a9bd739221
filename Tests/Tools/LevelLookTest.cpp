// Draws the game's levels as the race will see them, their objects made from
// their map scenes, and writes the frames as PNG files for a look: from the
// grid, from the fly-over's first key, from above, and the HUD's map (in
// KILN_LOOK_DIR, else this test's build folder).
#include "LevelFixture.h"
#include "Scene/Anim/Scene.h"
#include "Scene/Mesh/Mesh.h"
#include "Support/Png.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace
{
class LevelLookTest : public test::LevelTest
{
protected:
    // GoogleTest runs the constructor before SetUp, so the size is in place when the fixture
    // starts up. The rectangles counted in the test are fixed numbers that rely on 640 by 480.
    LevelLookTest()
    {
        width_ = 640;
        height_ = 480;
    }

    static uint32_t Packed(const float rgb[3])
    {
        // Red goes in the low byte and blue in the third, under a full alpha: {40, 60, 80} gives
        // 0xFF503C28. The components must lie in 0 to 255, or their bits spill into the
        // neighbouring ones.
        return 0xFF000000u | uint32_t(rgb[2]) << 16 | uint32_t(rgb[1]) << 8 | uint32_t(rgb[0]);
    }

    // One frame of the level from the camera node, sky first, then the world.
    void Draw(const test::LevelConfig& level, Node* camera, Mesh* sky, float fov)
    {
        Viewport* view = Camera_CreateViewportScaled(0, 0, 1, 1, level.nearClip, level.farClip);
        view->clearColour = RwRGBA{RwUInt8(level.fog[0]), RwUInt8(level.fog[1]), RwUInt8(level.fog[2]), 255};
        Camera_SetFov(view, fov);
        Camera_SetFog(view, 1, Packed(level.fog), level.fogStart, 1.0f);
        // The dome sits at the eye itself, so the sky looks equally far from wherever the frame is
        // drawn.
        Node* dome = Node_Create(nullptr);
        if (sky)
            Node_SetMesh(dome, sky);
        Vector3d eye;
        Node_GetWorldPosition(camera, &eye);
        Node_SetPosition(dome, &eye);
        Camera_MainUpdate(1);
        Camera_Clear(view, 1, 1);
        // Both passes share one clear, so the world is drawn over the sky. Swapping them would put
        // the sky on top of or in among the level.
        Camera_RenderSceneNested(view, dome, camera);
        Camera_RenderSceneNested(view, Objects_GetRootNode(), camera);
        Camera_MainUpdate(0);
        Camera_Present();
        // The sky belongs to the caller, who draws several frames with it, so it is taken off the
        // node before the node is destroyed.
        Node_SetMesh(dome, nullptr);
        Node_Destroy(&dome);
        Camera_Destroy(&view);
    }

    // How many pixels of the rectangle pass the test.
    template <typename F>
    int Count(int x0, int y0, int x1, int y1, F test)
    {
        // The right and bottom edges are left out, so 200, 400 to 440, 480 covers 240 by 80
        // pixels. Nothing is clipped: the rectangle must lie within the frame.
        const std::vector<RwRGBA> frame = Frame();
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                n += test(frame[size_t(y) * width_ + x]);
        return n;
    }
    static bool Grey(const RwRGBA& p)
    {
        return std::abs(p.red - p.green) < 12 && std::abs(p.green - p.blue) < 16 && p.red > 40 && p.red < 160;
    }
    // The sum is an int and does not wrap, so a red of 235 or more can never pass; a white sky is
    // not bluish.
    static bool Bluish(const RwRGBA& p) { return p.blue > p.red + 20; }

    void Write(const std::string& name)
    {
        std::vector<uint8_t> rgba;
        for (const RwRGBA& p : Frame())
            rgba.insert(rgba.end(), {p.red, p.green, p.blue, 255});
        // An environment variable that is set but empty counts as unset, and the folder compiled
        // in is used.
        const char* dir = std::getenv("KILN_LOOK_DIR");
        EXPECT_TRUE(test::WritePng(std::string(dir && *dir ? dir : KILN_LOOK_DIR) + "/" + name + ".png", width_,
                                   height_, rgba));
    }

    Node* Eye(const Vector3d& from, const Vector3d& to)
    {
        // The caller destroys the node. The two points must differ, as their difference is the
        // direction it faces; the sync makes the world position that Draw reads current.
        Node* camera = Node_Create(nullptr);
        Vector3d at;
        Vec3_Sub(&at, &to, &from);
        Node_SetPosition(camera, &from);
        Node_SetOrientation(camera, &at, &g_upAxis);
        Node_SyncWorld(camera);
        return camera;
    }
};

TEST_F(LevelLookTest, TheLevelsDrawFromTheGridTheFlyOverAndAbove)
{
    struct Look
    {
        const char* level;
        const char* config;
        const char* file;
        // Where the eye stands for the last picture, which looks at the origin.
        Vector3d above;
    } looks[] = {
        {"Circuit01", "Configs\\Levels\\Circuit01.cfg", "circuit01", {-260, 160, -260}},
        {"Circuit01", "Configs\\Levels\\Circuit01_Night.cfg", "circuit01-night", {-260, 160, -260}},
        {"Circuit01", "Configs\\Levels\\Circuit01_Reverse.cfg", "circuit01-reverse", {-260, 160, -260}},
        {"Circuit02", "Configs\\Levels\\Circuit02.cfg", "circuit02", {-300, 200, -300}},
        {"Arena01", "Configs\\Levels\\Arena01.cfg", "arena01", {-100, 60, -100}},
    };
    for (const Look& look : looks)
    {
        test::LevelConfig level;
        ASSERT_TRUE(test::ReadLevelConfig(look.config, &level)) << look.config;
        // Set again for each look before its objects and sky are made, because the HUD step below
        // leaves it off.
        Mesh_SetDefaultFog(1); // as the race draws its levels
        LoadObjects(level);
        Mesh* sky = Mesh_Load(level.sky.c_str(), 0);
        ASSERT_NE(sky, nullptr) << level.sky;

        Scene* map = Scene_Load(level.map.c_str(), nullptr, kSceneNoMeshes);
        ASSERT_NE(map, nullptr);
        Node* pole = Scene_FindNodeIndexed(map, "__TruckPosition0", 0);
        ASSERT_NE(pole, nullptr);
        Vector3d grid, forward, up;
        Node_GetWorldPosition(pole, &grid);
        Node_GetWorldOrientation(pole, &forward, &up);
        // The eye is 5 behind the first grid slot and 1.8 up, looking at a point 20 ahead and 0.5
        // up: a drop of 1.3 over 25, about 3 degrees.
        Node* eye = Eye({grid.x - forward.x * 5, grid.y + 1.8f, grid.z - forward.z * 5},
                        {grid.x + forward.x * 20, grid.y + 0.5f, grid.z + forward.z * 20});
        Draw(level, eye, sky, 1.0f);
        Write(std::string(look.file) + "-grid");
        // The road ahead below, the sky above.
        EXPECT_GT(Count(200, 400, 440, 480, Grey), 240 * 80 * 9 / 10) << look.file;
        // More than 7680 of the strip's 9600 pixels must be bluish; the road strip above asks for
        // more than 17280 of 19200.
        EXPECT_GT(Count(200, 110, 440, 150, Bluish), 240 * 40 * 8 / 10) << look.file;
        Node_Destroy(&eye);
        Scene_Destroy(&map);

        Scene* flyOver = Scene_Load(level.grid.c_str(), nullptr, kSceneNoMeshes);
        ASSERT_NE(flyOver, nullptr);
        float fov = 0;
        // The camera node is part of the scene and goes with it, unlike the nodes from Eye, which
        // are destroyed here.
        Node* camera = Scene_GetCameraNode(flyOver, 0, &fov);
        ASSERT_NE(camera, nullptr);
        Scene_SetTime(flyOver, 0);
        Node_SyncWorld(camera);
        Draw(level, camera, sky, fov);
        Write(std::string(look.file) + "-flyover");
        Scene_Destroy(&flyOver);

        Mesh_SetDefaultFog(0); // the HUD draws its map unfogged
        Node* hudRoot = Node_Create(nullptr);
        Scene* hud = Scene_Load((std::string("Levels\\") + look.level + "\\HudMap.lws").c_str(), hudRoot, 0);
        ASSERT_NE(hud, nullptr);
        camera = Scene_GetCameraNode(hud, 0, &fov);
        ASSERT_NE(camera, nullptr);
        Viewport* view = Camera_CreateViewportScaled(0, 0, 1, 1, 1.0f, 400.0f);
        view->clearColour = RwRGBA{40, 60, 40, 255};
        Camera_SetFov(view, fov);
        Camera_MainUpdate(1);
        Camera_Clear(view, 1, 1);
        Camera_RenderSceneNested(view, hudRoot, camera);
        Camera_MainUpdate(0);
        Camera_Present();
        Camera_Destroy(&view);
        Write(std::string(look.file) + "-hudmap");
        // The outline fills most of the width and shows where the line is.
        int left = width_, right = 0;
        const std::vector<RwRGBA> frame = Frame();
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x)
            {
                const RwRGBA& q = frame[size_t(y) * width_ + x];
                if (q.red > 200 && q.green > 200 && q.blue > 200)
                    left = std::min(left, x), right = std::max(right, x);
            }
        EXPECT_LT(left, width_ / 6) << look.file;
        EXPECT_GT(right, width_ * 5 / 6) << look.file;
        EXPECT_GT(Count(0, 0, width_, height_, [](const RwRGBA& q) { return q.red > 180 && q.green < 80; }), 20)
            << look.file;
        Scene_Destroy(&hud);
        Node_Destroy(&hudRoot);

        eye = Eye(look.above, {0, 0, 0});
        Draw(level, eye, sky, 1.0f);
        Write(std::string(look.file) + "-above");
        Node_Destroy(&eye);
        Mesh_Destroy(&sky);
        // A fresh pool keeps this level's objects out of the next look's frames, and leaves a live
        // one for the fixture at the end.
        Objects_DestroyPool(pool);
        pool = Objects_CreatePool();
    }
}
} // namespace
