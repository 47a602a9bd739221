// Object items' meshes in the sample map scene: loaded at their nodes, cloned
// with instances, given the scene time, and released with the scene.
#include "../SceneFixture.h"
#include "Engine/Base/Pool.h"
#include "Scene/Anim/Scene.h"
#include "Scene/Mesh/Mesh.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace
{
class SceneMeshTest : public test::SceneTest
{
protected:
    test::TempDir dir;
    test::ScopedWorkingDir cwd{dir.Path()};

    void SetUp() override
    {
        std::filesystem::copy(std::string(KILN_GAME_DIR) + "/DATA", "DATA", std::filesystem::copy_options::recursive);
        SceneTest::SetUp();
    }
    static int32_t Meshes() { return Pool_GetCount(Mesh_GetPool()); }
};

TEST_F(SceneMeshTest, TheMapsTrackGetsItsMeshAndInstancesCloneIt)
{
    Scene* map = Scene_Load("Scenes\\Tracks\\SampleMap", nullptr, kSceneLoop);
    ASSERT_NE(map, nullptr);
    Mesh* track = Node_GetMesh(Scene_FindNodeIndexed(map, "Track", 0));
    ASSERT_NE(track, nullptr);
    ASSERT_NE(track->data->atomic, nullptr);
    EXPECT_EQ(Node_GetMesh(Scene_FindNodeIndexed(map, "__Waypoint", 0)), nullptr); // a null has none
    EXPECT_EQ(Node_GetMesh(Scene_GetCameraNode(map, 0, nullptr)), nullptr);
    const int32_t loaded = Meshes();

    Scene* copy = Scene_Load("Scenes\\Tracks\\SampleMap", nullptr, kSceneLoop);
    ASSERT_NE(copy, nullptr);
    Mesh* copied = Node_GetMesh(Scene_FindNodeIndexed(copy, "Track", 0));
    ASSERT_NE(copied, nullptr);
    EXPECT_NE(copied, track);
    EXPECT_EQ(copied->data, track->data);
    EXPECT_EQ(Meshes(), 2 * loaded);

    // A single-key item's mesh takes the time as given, not the wrapped one.
    Scene_SetTime(map, 8.5f);
    EXPECT_NEAR(Scene_GetTime(map), 0.5f, 1e-5f);
    EXPECT_FLOAT_EQ(Mesh_GetTextureTime(track), 8.5f);
    EXPECT_FLOAT_EQ(Mesh_GetTextureTime(copied), 0.0f);

    Scene_Destroy(&map);
    EXPECT_EQ(Meshes(), loaded);
    ASSERT_NE(copied->data->atomic, nullptr);
    Scene_Destroy(&copy);
    EXPECT_EQ(Meshes(), 0);
}

TEST_F(SceneMeshTest, NoMeshesLoadsNone)
{
    Scene* map = Scene_Load("Scenes\\Tracks\\SampleMap", nullptr, kSceneNoMeshes);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(Node_GetMesh(Scene_FindNodeIndexed(map, "Track", 0)), nullptr);
    EXPECT_EQ(Meshes(), 0);
    Scene_Destroy(&map);
}
} // namespace
