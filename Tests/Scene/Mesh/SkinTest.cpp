// Skins of meshes: the vertices' weights as packed for the kit, the bone-weight
// files, the skins of a level-of-detail chain, and the sample arm bent by its
// bones in rendered frames.
#include "Scene/Mesh/Skin.h"

#include "../SceneFixture.h"
#include "MeshStreamFiles.h"
#include "Engine/Base/Maths.h"
#include "Engine/Data/FileSys.h"
#include "Kits/Graphics/World/RpWorld.h"
#include "Scene/Anim/Scene.h"
#include "Scene/Mesh/Mesh.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
// Numbers the bones in the order of the weights and marks each entry as assigned: {0.25, 0.25}
// becomes bone 0 and bone 1 with a weight of 0.25 each.
std::vector<SkinWeight> Entries(std::initializer_list<float> weights)
{
    std::vector<SkinWeight> entries;
    uint32_t bone = 0;
    for (float w : weights)
        entries.push_back(SkinWeight{1, w, bone++});
    return entries;
}

TEST(SkinPackVertex, EntriesAreOrderedCutToFourAndNormalised)
{
    // Byte i of the packed indices, counted from the lowest, names the bone of weight i. For five
    // bones the sorted order is 0.6 (bone 1), 0.2 (bone 2), 0.1 (bone 0) and 0.1 (bone 3), which
    // packs to 0x03000201. Two weights of 0.25 are divided by their sum of 0.5. When the sum is 0
    // there is nothing to divide by, and the first entry gets the full weight. An entry not marked
    // as assigned still counts.
    const struct
    {
        const char* what;
        std::vector<SkinWeight> entries;
        float weights[4];
        uint32_t indices;
    } cases[] = {
        // The 0.05 entry is dropped; the two 0.1 entries keep their file order.
        {"five bones", Entries({0.1f, 0.6f, 0.2f, 0.1f, 0.05f}), {0.6f, 0.2f, 0.1f, 0.1f}, 0x03000201u},
        {"sum below one", Entries({0.25f, 0.25f}), {0.5f, 0.5f, 0.0f, 0.0f}, 0x00000100u},
        {"fewer than four bones", Entries({0.2f, 0.7f, 0.1f}), {0.7f, 0.2f, 0.1f, 0.0f}, 0x00020001u},
        {"one bone", Entries({0.4f}), {1.0f, 0.0f, 0.0f, 0.0f}, 0u},
        {"no weight at all", Entries({0.0f, 0.0f, 0.0f}), {1.0f, 0.0f, 0.0f, 0.0f}, 0x00020100u},
        {"unclaimed entries", {{0, 0.3f, 0}, {1, 0.7f, 1}}, {0.7f, 0.3f, 0.0f, 0.0f}, 0x00000001u},
    };
    for (const auto& c : cases)
    {
        // The function is handed a copy of the entries, so whatever sorting it does in place
        // leaves the table of cases alone.
        std::vector<SkinWeight> entries = c.entries;
        float weights[4];
        // Starting with all bits set shows that the bytes of unused slots are written too, since
        // the cases expect 0 there.
        uint32_t indices = 0xFFFFFFFF;
        Skin_PackVertex(entries.data(), uint32_t(entries.size()), weights, &indices);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(weights[i], c.weights[i], 1e-6f) << c.what << " weight " << i;
        EXPECT_EQ(indices, c.indices) << c.what;
    }
}

// Writes each word with its lowest byte first on any host, so 0x80000000 becomes the bytes 00 00
// 00 80. Weight files are built from this: the vertex count, the bone count, then one float for
// each bone of each vertex.
std::string Words(std::initializer_list<uint32_t> words)
{
    std::string bytes;
    for (uint32_t w : words)
        for (int shift = 0; shift < 32; shift += 8)
            bytes += char((w >> shift) & 0xFF);
    return bytes;
}

uint32_t Bits(float f)
{
    uint32_t word;
    std::memcpy(&word, &f, 4);
    return word;
}

// Works on bare skin records, with no scene and no kit geometry. Skin_Init and Skin_Shutdown
// enclose each test, and the skins of the levels are destroyed before the shutdown.
class SkinRecordTest : public ::testing::Test
{
protected:
    void SetUp() override { Skin_Init(); }
    void TearDown() override
    {
        // This runs for all four levels, including the last, which is expected to have no skin.
        for (Mesh& level : levels)
            Skin_Destroy(&level);
        Skin_Shutdown();
    }
    // A chain of four levels without atomics.
    Mesh levels[4]{};
    Mesh* Chain()
    {
        // The loop stops at the third level, so the fourth keeps the null nextLevel of its zero
        // initialisation and ends the chain.
        for (int i = 0; i < 3; ++i)
            levels[i].nextLevel = &levels[i + 1];
        return &levels[0];
    }
};

TEST_F(SkinRecordTest, WeightFilesThatDoNotFitTheirCountsAreRefused)
{
    Skin* skin = Skin_AttachTop(Chain(), 2);
    ASSERT_NE(skin, nullptr);
    // After the two count words a file must hold exactly vertices times bones floats. Counts of 2
    // and 2 need four, so three are refused, and counts of 1 and 2 need two, so three are refused
    // as well. For the overflow case 0x80000000 times 2 is 2^32, which wraps to 0 in 32 bits, and
    // the file must still be refused. No vertices at all is a valid file.
    const struct
    {
        const char* what;
        std::string bytes;
        int read;
        uint32_t vertices;
    } cases[] = {
        {"empty", "", 0, 0},
        {"a header cut short", Words({1}) + "\x02", 0, 0},
        {"fewer weights than the count", Words({2, 2, Bits(1), Bits(0), Bits(1)}), 0, 0},
        {"more weights than the count", Words({1, 2, Bits(1), Bits(0), Bits(1)}), 0, 0},
        {"a count whose size overflows 32 bits", Words({0x80000000u, 2, Bits(1), Bits(0)}), 0, 0},
        {"a count of no vertices", Words({0, 2}), 1, 0},
        {"two vertices of two bones", Words({2, 2, Bits(0.25f), Bits(0.75f), Bits(1), Bits(0)}), 1, 2},
    };
    for (const auto& c : cases)
    {
        // No case has 99 vertices, so the value shows whether a refused file changed the skin.
        skin->vertexCount = 99;
        const int read =
            Skin_ReadWeightBytes(skin, reinterpret_cast<const uint8_t*>(c.bytes.data()), uint32_t(c.bytes.size()));
        EXPECT_EQ(read, c.read) << c.what;
        if (read)
            EXPECT_EQ(skin->vertexCount, c.vertices) << c.what;
        else
            EXPECT_EQ(skin->vertexCount, 99u) << c.what << " leaves the skin as it was";
    }
    // These checks read what the last case left behind, so that case has to stay last and valid.
    // Entry 1 is vertex 0 with bone 1, which holds 0.75. Reading alone assigns nothing; that
    // happens when bones are added.
    EXPECT_FLOAT_EQ(skin->weights[1].weight, 0.75f);
    EXPECT_EQ(skin->weights[1].assigned, 0u);
}

TEST_F(SkinRecordTest, ThreeLevelsOfAChainOfFourGetSkinsAndBonesClaimTheirMapsOnce)
{
    Mesh* top = Chain();
    Skin* skin = Skin_AttachTop(top, 2);
    ASSERT_NE(skin, nullptr);
    EXPECT_EQ(levels[1].skin->boneCount, 2u);
    EXPECT_NE(levels[2].skin, nullptr);
    EXPECT_EQ(levels[3].skin, nullptr);
    // A second attach with another bone count must neither replace the record nor resize it, as
    // its arrays were made for two bones.
    EXPECT_EQ(Skin_AttachTop(top, 5), skin) << "a skinned mesh keeps its skin";
    EXPECT_EQ(skin->boneCount, 2u);

    const std::string bytes = Words({2, 2, Bits(0.25f), Bits(0.75f), Bits(1), Bits(0)});
    ASSERT_TRUE(Skin_ReadWeightBytes(skin, reinterpret_cast<const uint8_t*>(bytes.data()), uint32_t(bytes.size())));
    Matrix m;
    Matrix_Identity(&m);
    Node a{}, b{}, c{};
    // Added in tree order: the second map's bone first, then the first map's.
    Skin_AddBone(skin, 1, &a, &m, 1, 0);
    // The second argument is the weight map. This bone still becomes bone 1 of the skin, though it
    // finds map 1 taken by the bone before it.
    Skin_AddBone(skin, 1, &b, &m, 0, 0); // its map was claimed already
    Skin_AddBone(skin, 0, &c, &m, 0, 0); // beyond the bone count: ignored
    EXPECT_EQ(skin->bonesAdded, 2u);
    EXPECT_EQ(skin->boneNodes[0], &a);
    EXPECT_EQ(skin->boneNodes[1], &b);
    // The bone added with a fifth argument of 1 is expected only to push its parent's matrix, and
    // the one added with 0 to pop and push.
    EXPECT_EQ(skin->boneFlags[0], uint32_t(rpHANIMPUSHPARENTMATRIX));
    EXPECT_EQ(skin->boneFlags[1], uint32_t(rpHANIMPOPPARENTMATRIX | rpHANIMPUSHPARENTMATRIX));
    // Weights lie vertex by vertex with one entry per map, so map 1 of two vertices is entries 1
    // and 3. Both hold bone 0, the first bone to claim the map, and not bone 1, which came later.
    EXPECT_EQ(skin->weights[1].bone, 0u);
    EXPECT_EQ(skin->weights[3].bone, 0u);
    EXPECT_EQ(skin->weights[0].assigned, 0u) << "no bone took the first map";
}
} // namespace

namespace
{
// The sample arm of two bones, its scene and its weights copied from the game's data.
class SkinnedArmTest : public test::SceneTest
{
protected:
    // Members are built in this order and destroyed in reverse: the directory must exist before it
    // becomes the working directory, and must outlast that use. The relative paths in SetUp depend
    // on it.
    test::TempDir dir;
    test::ScopedWorkingDir cwd{dir.Path()};
    Node* root = nullptr;
    Node* eye = nullptr;
    Viewport* view = nullptr;

    void SetUp() override
    {
        namespace fs = std::filesystem;
        fs::create_directories("DATA/Scenes");
        fs::copy(fs::path(KILN_GAME_DIR) / "DATA/Scenes/Skinned", "DATA/Scenes/Skinned", fs::copy_options::recursive);
        SceneTest::SetUp();
        const std::string weights = CachePath("Scenes\\Skinned\\Arm.lwo", "bwl");
        fs::create_directories(fs::path(weights).parent_path());
        // The cache path is relative, so the same text names the source below the game's folder
        // and the target below the temporary one.
        fs::copy_file(fs::path(KILN_GAME_DIR) / weights, weights);
        root = Node_Create(nullptr);
        eye = Node_Create(nullptr);
        // The eye stands 6 units in front of the origin at half the height of a 3-unit arm and
        // looks along +z, so world x runs across the screen and y up it.
        const Vector3d from{0, 1.5f, -6}, at{0, 0, 1}, up{0, 1, 0};
        Node_SetPosition(eye, &from);
        Node_SetOrientation(eye, &at, &up);
        view = Camera_CreateViewportScaled(0, 0, 1, 1, 0.5f, 100.0f);
        // ArmPixels compares with these same numbers, so a change of the clear colour has to be
        // made in both places.
        view->clearColour = RwRGBA{10, 20, 30, 255};
    }
    void TearDown() override
    {
        // The scenes hang below the root node, so they are destroyed before it.
        Scene_DestroyAll();
        Node_Destroy(&root);
        Node_Destroy(&eye);
        SceneTest::TearDown();
    }
    static std::string CachePath(const char* name, const char* extension)
    {
        char path[256];
        Cache_PathForName(path, sizeof path, name, 0, "%s", extension);
        std::string out = std::string("DATA/") + path;
        for (char& c : out)
            c = c == '\\' ? '/' : c;
        return out;
    }
    // Draws one full frame. Clearing and rendering happen between Camera_MainUpdate(1) and
    // Camera_MainUpdate(0), and the pixels are read after the present.
    std::vector<RwRGBA> Render()
    {
        Camera_MainUpdate(1);
        Camera_Clear(view, 1, 1);
        Camera_RenderSceneNested(view, root, eye);
        Camera_MainUpdate(0);
        Camera_Present();
        return Frame();
    }
    // Pixels of the arm's colours in the rectangle.
    int ArmPixels(const std::vector<RwRGBA>& frame, int x0, int y0, int x1, int y1)
    {
        // Counts each pixel that differs from the clear colour, whatever drew it. The right and
        // bottom bounds are excluded, and rows are counted from the top of the screen.
        int count = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                count += !test::Near(frame[size_t(y) * width_ + x], 10, 20, 30);
        return count;
    }
    static Mesh* ArmMesh(Scene* scene) { return Node_GetMesh(Scene_FindNodeIndexed(scene, "Arm", 0)); }
};

TEST_F(SkinnedArmTest, TheArmGetsASkinOfItsTwoBonesAndInstancesTheirOwnBones)
{
    Scene* scene = Scene_Load("Scenes\\Skinned\\Arm", root, 0);
    ASSERT_NE(scene, nullptr);
    Mesh* arm = ArmMesh(scene);
    ASSERT_NE(arm, nullptr);
    ASSERT_NE(arm->skin, nullptr);
    EXPECT_EQ(arm->skin->boneCount, 2u);
    EXPECT_EQ(arm->skin->weights, nullptr) << "the build frees what only it needs";
    const RpSkin* kitSkin = RpSkinGeometryGetSkin(RpAtomicGetGeometry(arm->data->atomic));
    ASSERT_NE(kitSkin, nullptr);
    EXPECT_EQ(RpSkinGetNumVertices(kitSkin), Mesh_GetVertexCount(arm));
    EXPECT_EQ(RpSkinAtomicGetType(arm->data->atomic), rpSKINTYPEGENERIC);
    // Every vertex weighs on the upper bone (kit bone 1) as its height above 1 says.
    RpGeometry* geometry = RpAtomicGetGeometry(arm->data->atomic);
    const RwV3d* vertices = RpMorphTargetGetVertices(RpGeometryGetMorphTarget(geometry, 0));
    const RwMatrixWeights* weights = RpSkinGetVertexBoneWeights(kitSkin);
    const RwUInt32* indices = RpSkinGetVertexBoneIndices(kitSkin);
    for (uint32_t v = 0; v < RpSkinGetNumVertices(kitSkin); ++v)
    {
        const float w[4] = {weights[v].w0, weights[v].w1, weights[v].w2, weights[v].w3};
        // Packing sorts by weight, so bone 1 can sit in any of the four slots. Its share is found
        // by comparing each index byte and adding the weights that match.
        float upper = 0.0f;
        for (int i = 0; i < 4; ++i)
            upper += ((indices[v] >> (8 * i)) & 0xFF) == 1 ? w[i] : 0.0f;
        // A vertex at height 1.25 should give the upper bone 0.25. At height 1 or below it gives
        // 0, and at 2 or above it gives 1.
        EXPECT_NEAR(upper, std::clamp(vertices[v].y - 1.0f, 0.0f, 1.0f), 1e-5f) << "vertex " << v;
        EXPECT_NEAR(w[0] + w[1] + w[2] + w[3], 1.0f, 1e-5f);
    }
    EXPECT_EQ(arm->skin->boneNodes[0], Scene_GetBoneNode(scene, &scene->bones[0]));
    EXPECT_EQ(arm->skin->boneNodes[1], Scene_GetBoneNode(scene, &scene->bones[1]));

    // A second instance of the scene must be driven by its own bones, so its skin needs a
    // hierarchy of its own even where the mesh data is shared.
    Scene* again = Scene_Load("Scenes\\Skinned\\Arm", root, 0);
    ASSERT_NE(again, nullptr);
    Mesh* copy = ArmMesh(again);
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy->skin, nullptr);
    EXPECT_NE(copy->skin->hierarchy, arm->skin->hierarchy);
    EXPECT_EQ(copy->skin->boneNodes[1], Scene_GetBoneNode(again, &again->bones[1]));
    Scene_Destroy(&again);
    // After the second scene is gone the atomic may refer to no hierarchy or to the first arm's,
    // but not to the destroyed one.
    EXPECT_EQ(RpSkinAtomicGetHAnimHierarchy(arm->data->atomic) == nullptr ||
                  RpSkinAtomicGetHAnimHierarchy(arm->data->atomic) == arm->skin->hierarchy,
              true);
}

TEST_F(SkinnedArmTest, ALevelOfDetailReadsTheWeightsOfItsOwnName)
{
    namespace fs = std::filesystem;
    fs::copy_file("DATA/Scenes/Skinned/Arm.lwo", "DATA/Scenes/Skinned/Arm[LOD_0].lwo");
    fs::copy_file("DATA/Scenes/Skinned/Arm.lwo", "DATA/Scenes/Skinned/Arm[LOD_1].lwo");
    const std::string level = CachePath("Scenes\\Skinned\\Arm[LOD_0].lwo", "bwl");
    fs::create_directories(fs::path(level).parent_path());
    // Only LOD_0 gets a weight file under its own cache name. LOD_1 goes without, which shows that
    // a level does not borrow the weights of another.
    fs::copy_file(CachePath("Scenes\\Skinned\\Arm.lwo", "bwl"), level);
    Scene* scene = Scene_Load("Scenes\\Skinned\\Arm", root, 0);
    ASSERT_NE(scene, nullptr);
    Mesh* arm = ArmMesh(scene);
    ASSERT_TRUE(arm && arm->nextLevel && arm->nextLevel->nextLevel);
    const auto kitSkin = [](const Mesh* mesh) { return RpSkinGeometryGetSkin(RpAtomicGetGeometry(mesh->data->atomic)); };
    EXPECT_NE(kitSkin(arm), nullptr);
    EXPECT_NE(kitSkin(arm->nextLevel), nullptr);
    // The record exists because attaching covers three levels of a chain. Only the kit skin
    // depends on the weights being read.
    ASSERT_NE(arm->nextLevel->nextLevel->skin, nullptr);
    EXPECT_EQ(kitSkin(arm->nextLevel->nextLevel), nullptr) << "the second level has no weights of its own";
    EXPECT_EQ(arm->nextLevel->skin->boneNodes[1], Scene_GetBoneNode(scene, &scene->bones[1]));
}

TEST_F(SkinnedArmTest, WeightsOfAnotherVertexCountMakeNoKitSkin)
{
    const std::string weights = CachePath("Scenes\\Skinned\\Arm.lwo", "bwl");
    std::string bytes = test::ReadFile(weights);
    // Eight bytes of counts and eight for one vertex make 16, so a longer file still holds at
    // least one vertex after the cut.
    ASSERT_GT(bytes.size(), 16u);
    // Lowers the vertex count through its lowest byte, which works while that byte is not 0. With
    // the 8 bytes taken off the end, the file stays consistent in itself and disagrees only with
    // the mesh.
    bytes[0] = char(bytes[0] - 1);
    test::WriteFile(weights, bytes.substr(0, bytes.size() - 8)); // one vertex of two bones fewer
    Scene* scene = Scene_Load("Scenes\\Skinned\\Arm", root, 0);
    ASSERT_NE(scene, nullptr);
    Mesh* arm = ArmMesh(scene);
    ASSERT_NE(arm, nullptr);
    ASSERT_NE(arm->skin, nullptr);
    EXPECT_EQ(RpSkinGeometryGetSkin(RpAtomicGetGeometry(arm->data->atomic)), nullptr);
    const std::vector<RwRGBA> frame = Render();
    EXPECT_GT(ArmPixels(frame, 0, 0, width_, height_), 0) << "the arm is drawn unskinned";
}

TEST_F(SkinnedArmTest, TheUpperBoneBendsTheTopOfTheArmAside)
{
    Scene* scene = Scene_Load("Scenes\\Skinned\\Arm", root, 0);
    ASSERT_NE(scene, nullptr);
    // The counter keeps running across frames, so the test compares it with its value before the
    // render: one skinned draw adds one upload.
    const unsigned long uploads = RpAtomicGetDrawCounts()->boneUploads;
    const std::vector<RwRGBA> straight = Render();
    EXPECT_EQ(RpAtomicGetDrawCounts()->boneUploads, uploads + 1);
    // The top of the arm stands in the middle of the upper third.
    const int third = height_ / 3, middle = width_ / 2;
    EXPECT_GT(ArmPixels(straight, middle - 3, third / 2, middle + 3, third), 10);
    // The 12 pixels left out on each side of the middle leave room for the arm's width, so a
    // straight arm gives 0 in both side areas.
    const int leftStraight = ArmPixels(straight, 0, 0, middle - 12, third);
    const int rightStraight = ArmPixels(straight, middle + 12, 0, width_, third);
    EXPECT_EQ(leftStraight + rightStraight, 0);
    // The bottom stays where it was.
    const int bottom = height_ * 3 / 4;
    EXPECT_GT(ArmPixels(straight, middle - 3, bottom, middle + 3, bottom + 4), 10);

    Scene_SetTime(scene, 1.0f);
    const std::vector<RwRGBA> bent = Render();
    EXPECT_EQ(ArmPixels(bent, middle - 3, 0, middle + 3, third / 2), 0) << "the top left the middle";
    // The top went aside with the upper bone's end (the world's +x is on the screen's right).
    Vector3d tip{}, end{0, 1.5f, 0};
    // Takes a point 1.5 units along the upper bone's own y axis into the world. The sign of its x
    // picks the side to check, so the test does not depend on which way the animation bends.
    Node_LocalToWorld(Scene_GetBoneNode(scene, &scene->bones[1]), &tip, &end);
    // Makes sure that the end moved clearly sideways; near 0 the choice of side would mean
    // nothing.
    ASSERT_GT(std::abs(tip.x), 1.0f);
    const int left = ArmPixels(bent, 0, 0, middle - 12, third + 10);
    const int right = ArmPixels(bent, middle + 12, 0, width_, third + 10);
    EXPECT_GT(tip.x > 0 ? right : left, 50);
    EXPECT_EQ(tip.x > 0 ? left : right, 0);
    EXPECT_GT(ArmPixels(bent, middle - 3, bottom, middle + 3, bottom + 4), 10);
}

// The arm's mesh as built written as a compiled stream with its own skin, as
// an outside tool would: its vertices, triangles, materials and bone weights.
std::string StreamOfArm(const Mesh* arm)
{
    RpGeometry* g = RpAtomicGetGeometry(arm->data->atomic);
    // The arm must have been built with its weights, as the skin is used below without a check for
    // null.
    const RpSkin* skin = RpSkinGeometryGetSkin(g);
    kittest::GeometryDesc d;
    // Only these format flags are carried over. Whether there are normals is set separately, from
    // the array itself.
    d.format = RpGeometryGetFlags(g) & (rpGEOMETRYTEXTURED | rpGEOMETRYPRELIT | rpGEOMETRYLIGHT |
                                       rpGEOMETRYMODULATEMATERIALCOLOR);
    const RwInt32 vertices = RpGeometryGetNumVertices(g);
    RpMorphTarget* target = RpGeometryGetMorphTarget(g, 0);
    const RwV3d* positions = RpMorphTargetGetVertices(target);
    const RwV3d* normals = RpMorphTargetGetVertexNormals(target);
    const RwRGBA* colours = RpGeometryGetPreLightColors(g);
    // Sets of texture coordinates are numbered from 1 here, so this is the first set.
    const RwTexCoords* uvs = RpGeometryGetVertexTexCoords(g, 1);
    d.normals = normals != nullptr;
    kittest::SkinDesc s;
    s.bones = uint8_t(RpSkinGetNumBones(skin));
    for (RwInt32 v = 0; v < vertices; ++v)
    {
        d.positions.insert(d.positions.end(), {positions[v].x, positions[v].y, positions[v].z});
        // Normals, colours and texture coordinates are optional, and an array the geometry lacks
        // is left out of the description. A colour is packed with red in the lowest byte, so
        // opaque red becomes 0xFF0000FF.
        if (normals)
            d.normalVectors.insert(d.normalVectors.end(), {normals[v].x, normals[v].y, normals[v].z});
        if (colours)
            d.preLit.push_back(uint32_t(colours[v].red) | uint32_t(colours[v].green) << 8 |
                               uint32_t(colours[v].blue) << 16 | uint32_t(colours[v].alpha) << 24);
        if (uvs)
            d.uv.insert(d.uv.end(), {uvs[v].u, uvs[v].v});
        const RwMatrixWeights& w = RpSkinGetVertexBoneWeights(skin)[v];
        s.weights.insert(s.weights.end(), {w.w0, w.w1, w.w2, w.w3});
        s.indices.push_back(RpSkinGetVertexBoneIndices(skin)[v]);
    }
    const RpTriangle* triangles = RpGeometryGetTriangles(g);
    for (RwInt32 t = 0; t < RpGeometryGetNumTriangles(g); ++t)
        d.triangles.insert(d.triangles.end(), {uint16_t(triangles[t].vertIndex[0]), uint16_t(triangles[t].vertIndex[1]),
                                               uint16_t(triangles[t].vertIndex[2]), triangles[t].matIndex});
    // With -1 in each slot no material is shared, so there must be exactly one chunk per slot. The
    // list is cleared first so that it holds only the arm's materials.
    d.materialIndices.assign(size_t(RpGeometryGetNumMaterials(g)), -1);
    d.materials.clear();
    for (RwInt32 m = 0; m < RpGeometryGetNumMaterials(g); ++m)
    {
        const RwRGBA* c = RpMaterialGetColor(RpGeometryGetMaterial(g, m));
        d.materials.push_back(kittest::MaterialChunk(c->red, c->green, c->blue, c->alpha));
    }
    const RwSphere* sphere = RpMorphTargetGetBoundingSphere(target);
    d.sphere[0] = sphere->center.x, d.sphere[1] = sphere->center.y, d.sphere[2] = sphere->center.z;
    d.sphere[3] = sphere->radius;
    for (RwUInt32 b = 0; b < s.bones; ++b)
    {
        s.usedBones.push_back(uint8_t(b));
        // Each matrix is written as twelve floats, the right, up, at and pos vectors, without the
        // other fields of RwMatrix.
        const RwMatrix& m = RpSkinGetSkinToBoneMatrices(skin)[b];
        s.matrices.insert(s.matrices.end(), {m.right.x, m.right.y, m.right.z, m.up.x, m.up.y, m.up.z, m.at.x, m.at.y,
                                             m.at.z, m.pos.x, m.pos.y, m.pos.z});
    }
    d.geometryExtension.Chunk(0x116, kittest::SkinData(s));
    return kittest::AtomicChunk(kittest::GeometryChunk(d)).Str();
}

TEST_F(SkinnedArmTest, AStreamMeshBendsByItsOwnSkinAsTheBuiltOneDoes)
{
    Scene* scene = Scene_Load("Scenes\\Skinned\\Arm", root, 0);
    ASSERT_NE(scene, nullptr);
    ASSERT_NE(ArmMesh(scene), nullptr);
    // The stream and both reference frames are taken while the built arm is still loaded. The
    // straight frame has to come before the time is set to 1.
    const std::string stream = StreamOfArm(ArmMesh(scene));
    const std::vector<RwRGBA> builtStraight = Render();
    Scene_SetTime(scene, 1.0f);
    const std::vector<RwRGBA> builtBent = Render();
    Scene_DestroyAll();
    // Unloading the meshes as well keeps the next load from sharing the built arm, so it has to
    // read the stream.
    Mesh_DestroyAll();

    // Without its bone-weight file the arm's skin can only come from the stream.
    std::filesystem::remove(CachePath("Scenes\\Skinned\\Arm.lwo", "bwl"));
    test::Write(test::CacheFile("Scenes\\Skinned\\Arm", "pcf"), stream);
    scene = Scene_Load("Scenes\\Skinned\\Arm", root, 0);
    ASSERT_NE(scene, nullptr);
    Mesh* arm = ArmMesh(scene);
    ASSERT_NE(arm, nullptr);
    EXPECT_TRUE(arm->state & kMeshFromCache);
    EXPECT_EQ(RpSkinAtomicGetType(arm->data->atomic), rpSKINTYPEGENERIC);
    const std::vector<RwRGBA> straight = Render();
    Scene_SetTime(scene, 1.0f);
    const std::vector<RwRGBA> bent = Render();
    EXPECT_EQ(ArmPixels(straight, 0, 0, width_, height_), ArmPixels(builtStraight, 0, 0, width_, height_));
    // Equal counts could hide a different shape, so the bent frames are compared pixel by pixel,
    // within the tolerance of test::Near.
    int differ = 0;
    for (size_t i = 0; i < bent.size(); ++i)
        differ += !test::Near(bent[i], builtBent[i].red, builtBent[i].green, builtBent[i].blue);
    EXPECT_EQ(differ, 0) << "the stream's arm is bent as the built one";
    const int third = height_ / 3, middle = width_ / 2;
    EXPECT_EQ(ArmPixels(bent, middle - 3, 0, middle + 3, third / 2), 0) << "the top left the middle";
}
} // namespace
