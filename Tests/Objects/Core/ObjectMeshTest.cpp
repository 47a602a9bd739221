// Objects' mesh visuals, loaded by name from the sample crate definition in a
// copy of the game folder, cloned, timed and released with their objects.
#include "../../Scene/SceneFixture.h"
#include "../ObjectsFixture.h"
#include "Engine/Base/Pool.h"
#include "Scene/Mesh/Mesh.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace
{
namespace fs = std::filesystem;

class ObjectMeshTest : public test::GameFolderTest<test::SceneTest>
{
protected:
    // Counts live mesh instances rather than models: two crates sharing one model's data count as
    // two.
    static int32_t Meshes() { return Pool_GetCount(Mesh_GetPool()); }
    static std::string NodeName(const Node* node)
    {
        char name[64] = {};
        Node_GetName(node, name, sizeof name);
        return name;
    }
};

TEST_F(ObjectMeshTest, TheCrateLoadsItsModelAndItsClonesShareIt)
{
    GameObject* crate = ObjectDef_CreateObject("Configs\\Objects\\Crate.cfg", nullptr, pool);
    ASSERT_NE(crate, nullptr);
    ASSERT_NE(crate->mesh, nullptr);
    EXPECT_EQ(Node_GetMesh(crate->node), crate->mesh);
    EXPECT_EQ(NodeName(crate->node), "TexturedBox");

    GameObject* second = ObjectDef_CreateObject("Configs\\Objects\\Crate.cfg", nullptr, pool);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(second->mesh, nullptr);
    // The mesh pointers differ while their data is the same: each object has its own mesh over one
    // loaded model, so state kept in the mesh stays separate.
    EXPECT_NE(second->mesh, crate->mesh);
    EXPECT_EQ(second->mesh->data, crate->mesh->data);
    EXPECT_EQ(Node_GetMesh(second->node), second->mesh);
    EXPECT_EQ(Meshes(), 2);

    // Two updates of 0.25 s add up to 0.5 on the crate's mesh; the second object is never updated,
    // so its time must stay at zero.
    const float dt = 0.25f;
    Object_Update(crate, &dt);
    Object_Update(crate, &dt);
    EXPECT_FLOAT_EQ(Mesh_GetTextureTime(crate->mesh), 0.5f);
    EXPECT_FLOAT_EQ(Mesh_GetTextureTime(second->mesh), 0.0f);

    Object_Destroy(second);
    EXPECT_EQ(Meshes(), 1);
    Object_Destroy(crate);
    EXPECT_EQ(Meshes(), 0);
}

TEST_F(ObjectMeshTest, AModelPathOfAnyDepthNamesTheNode)
{
    // Builds the same twenty levels twice: with slashes below DATA for the disk, and with
    // backslashes and no DATA for the model name, which ends up 85 characters long.
    std::string folder = "DATA", model;
    for (int i = 0; i < 20; ++i)
    {
        folder += "/D" + std::to_string(i);
        model += "D" + std::to_string(i) + "\\";
    }
    fs::create_directories(folder);
    fs::copy("DATA/Objects/Samples", folder, fs::copy_options::recursive);
    model += "TexturedBox.lwo";
    ObjectDef def = {};
    // The definition holds only a pointer into the string, so model must stay unchanged until the
    // object is made.
    def.visualModel = model.c_str();
    GameObject* box = Object_Create(pool, &def);
    ASSERT_NE(box, nullptr);
    ASSERT_NE(box->mesh, nullptr);
    EXPECT_EQ(NodeName(box->node), "TexturedBox");

    // The file named after the word exists, so it is NOVISUAL that keeps the mesh away.
    def.visualModel = "NOVISUAL Objects\\Samples\\TexturedBox.lwo";
    GameObject* bare = Object_Create(pool, &def);
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->mesh, nullptr);
    Object_Destroy(box);
    Object_Destroy(bare);
    EXPECT_EQ(Meshes(), 0);
}
} // namespace
