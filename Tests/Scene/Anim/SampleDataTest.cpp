// The sample scenes and animation set of the game folder, loaded from a copy.
#include "Scene/Anim/AnimSet.h"
#include "SceneFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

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
