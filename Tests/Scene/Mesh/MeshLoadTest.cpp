/*
 * Loads sample objects from the temporary folder and checks the pool of meshes and the name table
 * behind them. Loads of one name may share a data block through an entry in the table, and the
 * load flags decide whether they do. Several tests therefore compare data pointers and follow the
 * two counts through loads and destroys back to zero. Further tests read what a file name sets,
 * how levels of detail are chained and what geometry a loaded mesh keeps. The last test needs no
 * fixture and passes plain strings to the name functions.
 */
#include "Scene/Mesh/Mesh.h"

#include "Engine/Base/Pool.h"
#include "Kits/Graphics/World/RpWorld.h"
#include "../Lwo/LwoBytes.h"
#include "MeshFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;

class MeshLoadTest : public test::MeshFixture
{
protected:
    // Counts table entries, not meshes: two instances on one data block count once, and a mesh
    // loaded with kMeshLoadNoShare does not count.
    static int32_t Registered() { return Pool_GetCount(Mesh_GetNameTable()); }
};

TEST_F(MeshLoadTest, SharesOneDataBlockAndPassesTheEntryOn)
{
    // The names differ only by the extension, which must not count, or the second load would read
    // a block of its own.
    Mesh* first = Mesh_Load("Objects\\Samples\\TexturedBox.lwo", 0);
    Mesh* second = Mesh_Load("Objects\\Samples\\TexturedBox", 0);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(first->data, second->data);
    // The instances of one block are linked in both directions in the order they were loaded.
    EXPECT_EQ(first->nextInstance, second);
    EXPECT_EQ(second->previousInstance, first);
    EXPECT_EQ(Registered(), 1);

    // The first instance is the one in the name table, so destroying it is the hard case: the
    // block has to outlive it and the entry has to move to the instance that is left.
    Mesh_Destroy(&first);
    EXPECT_EQ(first, nullptr);
    ASSERT_NE(second->data->atomic, nullptr);
    // Six sides of two triangles give 12. The texture and the world are checked too, as the
    // survivor must still be drawable.
    const RpGeometry* geometry = RpAtomicGetGeometry(second->data->atomic);
    EXPECT_EQ(RpGeometryGetNumTriangles(geometry), 12);
    ASSERT_EQ(RpGeometryGetNumMaterials(geometry), 1);
    EXPECT_NE(RpMaterialGetTexture(RpGeometryGetMaterial(geometry, 0)), nullptr);
    EXPECT_NE(RpAtomicGetWorld(second->data->atomic), nullptr);
    EXPECT_EQ(second->previousInstance, nullptr);
    EXPECT_TRUE(second->state & kMeshRegistered);
    // The entry is found under the name without its extension. The find is paired with a release,
    // so that the counts of 0 below depend on the destroy alone.
    const uint32_t key = 0;
    EXPECT_EQ(NameTable_Find(Mesh_GetNameTable(), "Objects\\Samples\\TexturedBox", &key), second);
    NameTable_Release(Mesh_GetNameTable(), second);

    Mesh_Destroy(&second);
    EXPECT_EQ(Registered(), 0);
    EXPECT_EQ(Pool_GetCount(Mesh_GetPool()), 0);
    Mesh_Destroy(&second); // none is ignored
}

TEST_F(MeshLoadTest, OwnFrameAndNoShareLoadSeparately)
{
    // The first mesh stays loaded, so a block to share is there when the second load asks for its
    // own frame. That flag leads to a separate block, which is registered as well: two entries for
    // one file.
    Mesh* plain = Mesh_Load("Objects\\Samples\\TexturedBox", 0);
    Mesh* framed = Mesh_Load("Objects\\Samples\\TexturedBox", kMeshLoadOwnFrame);
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(framed, nullptr);
    EXPECT_NE(plain->data, framed->data);
    EXPECT_EQ(plain->data->frame, nullptr);
    ASSERT_NE(framed->data->frame, nullptr);
    EXPECT_EQ(RpAtomicGetFrame(framed->data->atomic), framed->data->frame);
    EXPECT_TRUE(framed->state & kMeshOwnFrame);
    EXPECT_EQ(Registered(), 2);

    // Unshared loads of one file get a block each and leave the table at the two entries from
    // above.
    Mesh* a = Mesh_Load("Objects\\Samples\\Painted", kMeshLoadNoShare);
    Mesh* b = Mesh_Load("Objects\\Samples\\Painted", kMeshLoadNoShare);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a->data, b->data);
    EXPECT_FALSE(a->state & kMeshRegistered);
    EXPECT_EQ(Registered(), 2);

    // A missing file gives null. Mesh_DestroyAll then has to free the unshared meshes as well,
    // which no table entry leads to; the local pointers are dead after it.
    EXPECT_EQ(Mesh_Load("Objects\\Samples\\Missing", 0), nullptr);
    Mesh_DestroyAll();
    EXPECT_EQ(Pool_GetCount(Mesh_GetPool()), 0);
    EXPECT_EQ(Registered(), 0);
}

TEST_F(MeshLoadTest, NamesGiveRenderFlagsAndTranslucency)
{
    struct Case
    {
        const char* name;
        uint32_t renderFlags;
        bool translucent;
    };
    // The marks stand before or after the file name proper. With fog on by default, the opaque and
    // the alpha blended mesh take it, while the two additive ones do not.
    const Case cases[] = {
        {"Objects\\Samples\\&AW_Glass.lwo", kMeshAdditive | kMeshNoDepthTest, true},
        {"Objects\\Samples\\T_Bush", kMeshAlphaBlend | kMeshFog, true},
        {"Objects\\Samples\\A_Fence_ZW", kMeshAdditive | kMeshNoDepthWrite, true},
        {"Objects\\Samples\\TexturedBox", kMeshFog, false},
    };
    // The default is shared by all loads, so it is put back to 0 after the loop.
    Mesh_SetDefaultFog(1);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Mesh* mesh = Mesh_Load(c.name, kMeshLoadNoShare);
        ASSERT_NE(mesh, nullptr);
        EXPECT_EQ(mesh->renderFlags, c.renderFlags);
        EXPECT_EQ((mesh->state & kMeshTranslucent) != 0, c.translucent);
        const RpGeometry* geometry = RpAtomicGetGeometry(mesh->data->atomic);
        ASSERT_GT(RpGeometryGetNumMaterials(geometry), 0);
        // An alpha of 254 is one step below opaque: hardly visible, but the material no longer
        // counts as fully opaque.
        EXPECT_EQ(RpMaterialGetColor(RpGeometryGetMaterial(geometry, 0))->alpha, c.translucent ? 254 : 255);
        Mesh_Destroy(&mesh);
    }
    Mesh_SetDefaultFog(0);
}

TEST_F(MeshLoadTest, LevelsOfDetailChainByFileName)
{
    Mesh* rock = Mesh_Load("Objects\\Samples\\Rock", 0);
    ASSERT_NE(rock, nullptr);
    ASSERT_NE(rock->nextLevel, nullptr);
    ASSERT_NE(rock->nextLevel->nextLevel, nullptr);
    EXPECT_EQ(rock->nextLevel->nextLevel->nextLevel, nullptr);
    // The distances below are fixed numbers for a small mesh, so the radius is checked first. The
    // second level switches at 1.6 times the first distance, 3825 * 1.6 = 6120.
    float radius = 0.0f;
    ASSERT_EQ(Mesh_GetBoundingSphere(rock, nullptr, &radius), 1);
    ASSERT_LT(radius, 15.0f);
    EXPECT_FLOAT_EQ(rock->levelSwitch, 3825.0f);
    EXPECT_FLOAT_EQ(rock->nextLevel->levelSwitch, 3825.0f * 1.6f);
    EXPECT_EQ(Pool_GetCount(Mesh_GetPool()), 3);

    // A second load shares the data level by level but gets its own three instances, so the pool
    // goes from 3 to 6. Destroying a head frees its whole chain: 6, 3, 0.
    Mesh* again = Mesh_Load("Objects\\Samples\\Rock", 0);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->data, rock->data);
    ASSERT_NE(again->nextLevel, nullptr);
    EXPECT_EQ(again->nextLevel->data, rock->nextLevel->data);
    EXPECT_EQ(Pool_GetCount(Mesh_GetPool()), 6);
    Mesh_Destroy(&rock);
    EXPECT_EQ(Pool_GetCount(Mesh_GetPool()), 3);
    Mesh_Destroy(&again);
    EXPECT_EQ(Pool_GetCount(Mesh_GetPool()), 0);
    EXPECT_EQ(Registered(), 0);
}

// A chain of files longer than the depth cap stops at the cap, shared or not.
TEST_F(MeshLoadTest, LongChainsStopAtTheDepthCap)
{
    const fs::path box = "DATA/Objects/Samples/TexturedBox.lwo";
    fs::copy_file(box, "DATA/Objects/Samples/Deep.lwo");
    // Two more level files than the cap allows. If the cap were 4, LOD_0 to LOD_5 would exist and
    // the chain would have 5 meshes, as the head is not counted in the cap.
    for (uint32_t i = 0; i < kMeshMaxLodDepth + 2; ++i)
        fs::copy_file(box, "DATA/Objects/Samples/Deep[LOD_" + std::to_string(i) + "].lwo");
    for (uint32_t flags : {0u, uint32_t(kMeshLoadNoShare)})
    {
        Mesh* mesh = Mesh_Load("Objects\\Samples\\Deep", flags);
        ASSERT_NE(mesh, nullptr);
        uint32_t levels = 0;
        for (Mesh* level = mesh; level; level = level->nextLevel)
            ++levels;
        EXPECT_EQ(levels, kMeshMaxLodDepth + 1);
        Mesh_Destroy(&mesh);
        EXPECT_EQ(Pool_GetCount(Mesh_GetPool()), 0);
    }
}

// Returning the triangle keeps the walk going; null would end it at the first hit and the count
// would never pass 1.
RpCollisionTriangle* CountHit(RpCollisionTriangle* triangle, RwReal, void* data)
{
    ++*static_cast<int*>(data);
    return triangle;
}

// A vertical line through each mesh finds the triangles of the geometry the
// mesh keeps, through that geometry's own collision data.
TEST_F(MeshLoadTest, LoadedMeshesCarryCollisionDataOfTheirGeometry)
{
    struct Case
    {
        const char* name;
        int hits;
    };
    const Case cases[] = {
        {"Objects\\Samples\\TexturedBox", 2}, // top and bottom
        {"Objects\\Samples\\Floor", 1},
        {"Objects\\Samples\\Chrome", 1}, // an environment-mapped dome
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Mesh* mesh = Mesh_Load(c.name, kMeshLoadNoShare);
        ASSERT_NE(mesh, nullptr);
        RpGeometry* geometry = RpAtomicGetGeometry(mesh->data->atomic);
        EXPECT_TRUE(RpCollisionGeometryQueryData(geometry));
        Vector3d centre{};
        float radius = 0.0f;
        ASSERT_EQ(Mesh_GetBoundingSphere(mesh, &centre, &radius), 1);
        // Off the centre, so that the line meets no shared edge.
        const RwV3d at{centre.x + 0.13f * radius, centre.y, centre.z + 0.07f * radius};
        // The line starts two radii above the centre and ends two below, so both ends lie outside
        // the bounding sphere. With a centre height of 1 and a radius of 3 it runs from 7 down to
        // -5.
        const RwLine line{{at.x, at.y + 2 * radius, at.z}, {at.x, at.y - 2 * radius, at.z}};
        int hits = 0;
        RpCollisionGeometryForAllIntersections(geometry, &line, CountHit, &hits);
        EXPECT_EQ(hits, c.hits);
        Mesh_Destroy(&mesh);
    }
}

// Polygons of fewer than three corners make no triangle: a line far off does
// not grow the bounding sphere of a small triangle.
TEST_F(MeshLoadTest, PolygonsWithoutAreaMakeNoTriangles)
{
    test::Be pols;
    pols.Id("FACE");
    for (auto corners : {std::initializer_list<uint32_t>{0, 1, 2}, {3, 4}, {5}, {}})
    {
        // A polygon is written as its corner count followed by its point indices, so the empty one
        // is a lone 0.
        pols.U16(uint32_t(corners.size()));
        for (uint32_t i : corners)
            pols.Index(i);
    }
    test::Be c;
    // Points 0 to 2 form a triangle with sides of length 1 at the origin, 3 and 4 lie at x = 10
    // and 11, and 5 at x = 20. All four polygons get the same surface, so a missing surface cannot
    // be why one is left out.
    c.Chunk("TAGS", test::Tags({"A"}))
        .Chunk("LAYR", test::Layer(0))
        .Chunk("PNTS", test::Points({0, 0, 0, 1, 0, 0, 0, 1, 0, 10, 0, 0, 11, 0, 0, 20, 0, 0}))
        .Chunk("POLS", pols)
        .Chunk("PTAG", test::SurfaceTags({{0, 0}, {1, 0}, {2, 0}, {3, 0}}));
    test::WriteFile("DATA/Objects/Lines.lwo", test::Form("LWO2", c));
    Mesh* mesh = Mesh_Load("Objects\\Lines", kMeshLoadNoShare);
    ASSERT_NE(mesh, nullptr);
    const RpGeometry* geometry = RpAtomicGetGeometry(mesh->data->atomic);
    // Points used only by the dropped polygons must not become vertices either.
    EXPECT_EQ(RpGeometryGetNumTriangles(geometry), 1);
    EXPECT_EQ(RpGeometryGetNumVertices(geometry), 3);
    Vector3d centre{};
    float radius = 0.0f;
    ASSERT_EQ(Mesh_GetBoundingSphere(mesh, &centre, &radius), 1);
    // The triangle alone needs a radius of about 0.7. With the point at x = 20 included it would
    // be about 10.
    EXPECT_LT(radius, 1.0f);
    EXPECT_LT(centre.x, 1.0f);
    Mesh_Destroy(&mesh);
}

TEST(MeshNames, FlagsNextLevelsAndFileNames)
{
    struct Flags
    {
        const char* name;
        uint32_t flags;
    };
    // A mark counts only in capitals, with the ampersand and the closing underscore, and in the
    // file part of the path. The last four names each break one of these rules.
    const Flags flags[] = {
        {"Objects\\&AW_Glass", kMeshAdditive | kMeshNoDepthTest},
        {"&SA_x", kMeshAdditive},
        {"&ST_x", kMeshSubtractive},
        {"&TR_x", kMeshAlphaBlend | kMeshNoDepthWrite},
        {"&L_Pond", kMeshLiquid},
        {"&C_x", kMeshFaceCamera},
        {"&CY_x", kMeshFaceCamera | kMeshUpright},
        {"&AW", 0},
        {"&aw_x", 0},
        {"AW_x", 0},
        {"&AW\\B_x", 0},
    };
    for (const Flags& c : flags)
        EXPECT_EQ(Mesh_ParseNameFlags(c.name), c.flags) << c.name;

    struct Next
    {
        const char* key;
        const char* next; // none: the chain ends
    };
    // A plain name starts the chain at 0 and a numbered one counts up. Going from 9 to 10 shows
    // that the number is read as a whole; a mark without a number ends the chain.
    const Next next[] = {
        {"Rock", "Rock[LOD_0]"},
        {"Rock[LOD_0]", "Rock[LOD_1]"},
        {"Rock[LOD_9]", "Rock[LOD_10]"},
        {"Rock[LOD]", nullptr},
        {"Rock[LOD_]", nullptr},
        {"Rock[LODx]", nullptr},
    };
    for (const Next& c : next)
    {
        char out[260] = {};
        EXPECT_EQ(Mesh_NextLevelName(c.key, out, sizeof out), c.next ? 1 : 0) << c.key;
        if (c.next)
        {
            EXPECT_STREQ(out, c.next);
        }
    }

    char out[260];
    // Both kinds of slash separate folders, and a path that ends in one has an empty file name.
    for (const auto& [path, file] : std::vector<std::pair<const char*, const char*>>{
             {"Objects\\Samples\\Rock.lwo", "Rock.lwo"}, {"a/b\\c", "c"}, {"plain", "plain"}, {"end\\", ""}})
    {
        Mesh_GetFileName(out, path);
        EXPECT_STREQ(out, file);
    }
    EXPECT_EQ(Mesh_GetBoundingSphere(nullptr, nullptr, nullptr), 0);
}
} // namespace
