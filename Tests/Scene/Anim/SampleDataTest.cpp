// The sample scenes and animation set of the game folder, loaded from a copy.
#include "Scene/Anim/AnimSet.h"

#include "Engine/Base/Memory.h"
#include "Engine/Base/Pool.h"
#include "Engine/Sound/Sound.h"
#include "Platform/Audio/Audio.h"
#include "Scene/Batch/Particle.h"
#include "Scene/Batch/QuadBatch.h"
#include "Scene/SceneFixture.h"
#include "SceneFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace
{
class SampleData : public test::SceneFiles
{
protected:
    void SetUp() override
    {
        std::filesystem::copy(std::string(KILN_GAME_DIR) + "/DATA", "DATA", std::filesystem::copy_options::recursive);
        SceneFiles::SetUp();
        AnimSet_Init();
    }
    void TearDown() override
    {
        AnimSet_Shutdown();
        SceneFiles::TearDown();
    }
};

TEST_F(SampleData, TheMapSceneHoldsTheTrackNulls)
{
    Scene* map = Scene_Load("Scenes\\Tracks\\SampleMap", nullptr, kSceneLoop);
    ASSERT_NE(map, nullptr);
    for (int i = 0; i < 4; ++i)
        EXPECT_NE(Scene_FindNodeIndexed(map, ("__TruckPosition" + std::to_string(i)).c_str(), 0), nullptr) << i;
    int waypoints = 0;
    while (Scene_FindNodeIndexed(map, "__Waypoint", waypoints))
        ++waypoints;
    EXPECT_EQ(waypoints, 8);
    EXPECT_NE(Scene_FindNodeIndexed(map, "__Fixed_Camera", 1), nullptr);
    float fov = 0;
    EXPECT_NE(Scene_GetCameraNode(map, 0, &fov), nullptr);
    EXPECT_NEAR(fov, 2.0f * std::atan(1.0f / 3.2f), 1e-5f);
    ASSERT_GE(map->firstLight, 0);
    EXPECT_NE(map->items[map->firstLight].light->colour, 0u);
    EXPECT_FLOAT_EQ(Scene_GetLength(map), 8.0f);
    Node* sails = Scene_FindNodeIndexed(map, "Sails", 0);
    EXPECT_EQ(Node_GetParent(sails), Scene_FindNodeIndexed(map, "Windmill", 0));
    Node* banner = Scene_FindNodeIndexed(map, "Banner", 0);
    Scene_SetTime(map, 4.0f);
    EXPECT_NEAR(banner->alpha, 0.0f, 0.5f); // fully dissolved half way round
    Scene_SetTime(map, 8.5f);
    EXPECT_NEAR(Scene_GetTime(map), 0.5f, 1e-5f);
    Scene_Destroy(&map);

    Scene* flag = Scene_Load("Scenes\\Tracks\\FlagV1.lws", nullptr, 0);
    ASSERT_NE(flag, nullptr);
    EXPECT_EQ(Node_GetParent(Scene_FindNodeIndexed(flag, "Pole", 0)), Scene_FindNodeIndexed(flag, "Flag", 0));
    EXPECT_EQ(flag->lightCount, 1u);
    Scene_Destroy(&flag);
}

TEST_F(SampleData, TheTruckSceneNamesItsNullsAndTheSignalItsClips)
{
    Scene* truck = Scene_Load("Scenes\\Vehicles\\Truck", nullptr, kSceneNoMeshes);
    ASSERT_NE(truck, nullptr);
    for (const char* name : {"LFrontAxleTop", "RRearAxleTop", "LFWheel", "RRWheel", "Exhaust", "Engine", "HeadLight",
                             "TailLight", "Passenger"})
        EXPECT_NE(Scene_FindNodeIndexed(truck, name, 0), nullptr) << name;
    EXPECT_NE(Scene_FindNodeIndexed(truck, "Exhaust", 1), nullptr);
    EXPECT_EQ(Scene_FindNodeIndexed(truck, "Exhaust", 2), nullptr);
    Scene_Destroy(&truck);

    AnimSet* signal = AnimSet_Load("Scenes\\Anims\\Signal", "", nullptr, nullptr);
    ASSERT_NE(signal, nullptr);
    EXPECT_EQ(AnimSet_GetClipCount(signal), 2u);
    EXPECT_EQ(signal->triggerCount, 3u);
    EXPECT_EQ(signal->eventCount, 3u);
    EXPECT_TRUE(AnimSet_HasClip(signal, "down", nullptr));
    AnimSet_Destroy(&signal);
}
} // namespace

namespace
{
// The sample signal set on the started engine in a copy of the game folder,
// with a listener and an eye five units before the arm's tip at rest
// (3, 2, 0), and a mixer the test pulls itself.
class SampleSignal : public test::SceneTest
{
protected:
    static constexpr float kFrame = 1.0f / 60.0f;

    SampleSignal()
    {
        std::filesystem::copy(std::string(KILN_GAME_DIR) + "/DATA", dir / "DATA",
                              std::filesystem::copy_options::recursive);
    }
    void SetUp() override
    {
        Audio_SetPulledByCaller(1);
        SceneTest::SetUp();
        process_.Start();
        process_.SetFrameTime(kFrame);
        root_ = Node_Create(nullptr);
        eye_ = Node_Create(nullptr);
        const Vector3d from{3, 2, -5}, at{0, 0, 1}, up{0, 1, 0};
        Node_SetPosition(eye_, &from);
        Node_SetOrientation(eye_, &at, &up);
        Sound_SetMainListener(eye_);
        view_ = Camera_CreateViewportScaled(0, 0, 1, 1, 0.5f, 100.0f);
        view_->clearColour = RwRGBA{10, 20, 30, 255};
    }
    void TearDown() override
    {
        AnimSet_Destroy(&signal_);
        Sound_SetMainListener(nullptr);
        Node_Destroy(&eye_);
        Node_Destroy(&root_);
        process_.End();
        SceneTest::TearDown();
        Audio_SetPulledByCaller(0);
    }
    // One game frame of the set; the loudest sample mixed in it.
    int Advance()
    {
        AnimSet_Advance(signal_, kFrame, kAnimEndStop);
        Sound_Update(kFrame);
        std::vector<int16_t> out(2 * 735);
        Audio_Mix(out.data(), 735);
        int loudest = 0;
        for (int16_t s : out)
            loudest = std::max(loudest, std::abs(int(s)));
        return loudest;
    }
    std::vector<RwRGBA> Render() { return DrawView(view_, root_, eye_); }
    static RwRGBA At(const std::vector<RwRGBA>& frame, int x, int y) { return frame[size_t(y) * kWidth + x]; }
    static int Brightness(const RwRGBA& p) { return p.red + p.green + p.blue; }

    test::TempDir dir;
    test::ScopedWorkingDir cwd{dir.Path()};
    test::StayingProcess process_;
    Node* root_ = nullptr;
    Node* eye_ = nullptr;
    Viewport* view_ = nullptr;
    AnimSet* signal_ = nullptr;
};

TEST_F(SampleSignal, AdvancingItSoundsTheHornThrowsSparksAndLightsTheLamp)
{
    signal_ = AnimSet_Load("Scenes\\Anims\\Signal", "", root_, nullptr);
    ASSERT_NE(signal_, nullptr);
    AnimSet_SetTime(signal_, 0.0f);
    // Raising: silent until the horn's event starts at 0.25 s.
    std::vector<int> loudness;
    for (int frame = 0; frame < 60; ++frame)
        loudness.push_back(Advance());
    EXPECT_EQ(*std::max_element(loudness.begin(), loudness.begin() + 14), 0);
    EXPECT_GT(*std::max_element(loudness.begin() + 16, loudness.begin() + 30), 1000);

    // Lowering: sparks from the tip while it swings down, the lamp at the tip.
    ASSERT_TRUE(AnimSet_SwitchClip(signal_, 1));
    EXPECT_EQ(Pool_GetCount(Particle_GetPool()), 0);
    for (int frame = 0; frame < 70; ++frame)
        Advance();
    int32_t count = 0;
    void** sparks = Pool_ToArray(Particle_GetPool(), &count);
    EXPECT_GT(count, 20);
    for (int32_t i = 0; i < count; ++i)
    {
        // Where they were thrown from: the tip's path, a quarter circle above the pivot (0, 2, 0).
        const Vector3d p = static_cast<Particle*>(sparks[i])->position;
        EXPECT_TRUE(p.x > -0.5f && p.x < 3.5f && p.y > 2.0f && p.y < 5.5f && std::fabs(p.z) < 0.01f)
            << p.x << ", " << p.y << ", " << p.z;
    }
    Mem_Free(sparks);
    // At rest the sparks are over and the lamp shines at the tip.
    Particle_DestroyAll();
    QuadBatch_Reset();
    Advance();
    const std::vector<RwRGBA> lit = Render();
    const int cx = kWidth / 2, cy = kHeight / 2;
    EXPECT_GT(Brightness(At(lit, cx, cy)), 3 * 120);
    EXPECT_TRUE(test::Near(At(lit, cx + kWidth / 4, cy), 10, 20, 30)) << "and is a small glow";
    EXPECT_TRUE(test::Near(At(lit, cx, cy - kHeight / 3), 10, 20, 30));
    // Its light is the trigger's: a frame drawn without advancing the set has none.
    EXPECT_TRUE(test::Near(At(Render(), cx, cy), 10, 20, 30));
}
} // namespace
