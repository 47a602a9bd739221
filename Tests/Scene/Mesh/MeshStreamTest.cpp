/*
 * Tests how meshes load from compiled streams in the data cache, and how the text files beside
 * those streams reach the materials. The tests build chunk bytes in memory, write them under a
 * mesh's cache name, call the loaders, and read back the atomic, its geometry and its materials. A
 * file must be written before the load that is to find it, and it stays in place for the later
 * steps of the same test. Colours and texts act as marks that show which file a result came from.
 */
#include "Scene/Mesh/Mesh.h"

#include "Engine/Base/Pool.h"
#include "Engine/Data/FileSys.h"
#include "Kits/Graphics/Image/RwTexture.h"
#include "Kits/Graphics/World/RpWorld.h"
#include "MeshFixture.h"
#include "MeshStreamFiles.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using namespace kittest;
using test::CacheFile;
using test::Stream;
using test::Write;

// A material's directive text, "-" when it has none.
std::string TextOf(RpGeometry* geometry, int material)
{
    // A std::string cannot be built from a null pointer, so a missing text is replaced before the
    // conversion.
    const char* text = Mesh_GetMaterialDirective(RpGeometryGetMaterial(geometry, material));
    return text ? text : "-";
}

// Stream() writes its red argument into each material, so the red of material 0 tells which of
// several streams was loaded.
uint8_t FirstRed(const Mesh* mesh)
{
    return RpMaterialGetColor(RpGeometryGetMaterial(RpAtomicGetGeometry(mesh->data->atomic), 0))->red;
}

class MeshStreamTest : public test::MeshFixture
{
protected:
    void SetUp() override
    {
        MeshFixture::SetUp();
        // The start-up registers the material text slot before any material is made.
        ASSERT_EQ(Mesh_RegisterMaterialPlugin(), 1);
    }
    void TearDown() override
    {
        // The meshes go first, while what the base fixture set up still exists.
        Mesh_DestroyAll();
        SceneTest::TearDown();
    }
};

TEST_F(MeshStreamTest, LoadsPreferThePcfStreamAndFallBackToTheObject)
{
    const char* box = "Objects\\Samples\\TexturedBox";
    // Only the dff stream exists at this point. The load below names the .lwo object, yet is
    // expected to end at this same cache file.
    Write(CacheFile(box, "dff"), Stream(1, 40));
    Mesh* fromDff = Mesh_Load("Objects\\Samples\\TexturedBox.lwo", kMeshLoadNoShare);
    ASSERT_NE(fromDff, nullptr);
    EXPECT_EQ(fromDff->state & kMeshFromCache, kMeshFromCache);
    EXPECT_EQ(RpGeometryGetNumTriangles(RpAtomicGetGeometry(fromDff->data->atomic)), 1);
    EXPECT_EQ(FirstRed(fromDff), 40);
    EXPECT_FLOAT_EQ(fromDff->alpha, 1.0f);
    EXPECT_FLOAT_EQ(fromDff->data->appliedAlpha, -1.0f);
    EXPECT_NE(RpAtomicGetWorld(fromDff->data->atomic), nullptr);

    // With both, the pcf stream; a chunk before the atomic is skipped.
    Write(CacheFile(box, "pcf"), Bytes().Chunk(0x02, Text("first")).Str() + Stream(1, 50));
    // Without kMeshLoadNoShare this load could return the data already loaded under the name,
    // whose red is 40, and the new file would go untested.
    Mesh* fromPcf = Mesh_Load(box, kMeshLoadNoShare | kMeshLoadOwnFrame);
    ASSERT_NE(fromPcf, nullptr);
    EXPECT_EQ(FirstRed(fromPcf), 50);
    EXPECT_EQ(fromPcf->state & (kMeshFromCache | kMeshOwnFrame), kMeshFromCache | kMeshOwnFrame);
    EXPECT_NE(fromPcf->data->frame, nullptr);

    // A stream that does not read falls back to the object.
    Write(CacheFile(box, "pcf"), Stream().substr(0, 40));
    // The dff stream with red 40 is still in the cache, but the 12 triangles expected below are
    // the object's, not the stream's single one. A pcf stream that fails therefore leads to the
    // object and not to the dff stream.
    Mesh* fromObject = Mesh_Load(box, kMeshLoadNoShare);
    ASSERT_NE(fromObject, nullptr);
    EXPECT_EQ(fromObject->state & kMeshFromCache, 0);
    EXPECT_EQ(RpGeometryGetNumTriangles(RpAtomicGetGeometry(fromObject->data->atomic)), 12);
}

TEST_F(MeshStreamTest, NameFlagsAndPrefixesApplyToStreamMeshes)
{
    Write(CacheFile("Objects\\Samples\\&AW_Cached", "dff"), Stream());
    Write(CacheFile("Objects\\Samples\\T_Cached", "dff"), Stream());
    Mesh* glass = Mesh_Load("Objects\\Samples\\&AW_Cached", 0);
    ASSERT_NE(glass, nullptr);
    EXPECT_EQ(glass->renderFlags, kMeshAdditive | kMeshNoDepthTest);
    EXPECT_EQ(glass->state & kMeshTranslucent, kMeshTranslucent);
    Mesh* bush = Mesh_Load("Objects\\Samples\\T_Cached", 0);
    ASSERT_NE(bush, nullptr);
    EXPECT_EQ(bush->renderFlags, kMeshAlphaBlend);
    // The stream stores an alpha of 255, so the 254 can only come from the name's prefix.
    EXPECT_EQ(RpMaterialGetColor(RpGeometryGetMaterial(RpAtomicGetGeometry(bush->data->atomic), 0))->alpha, 254);
    // Shared like any other mesh.
    Mesh* again = Mesh_Load("Objects\\Samples\\T_Cached", 0);
    ASSERT_NE(again, nullptr);
    // The two loads give the same data because neither passes kMeshLoadNoShare.
    EXPECT_EQ(again->data, bush->data);
}

TEST_F(MeshStreamTest, StreamsThatDoNotReadGiveNoMesh)
{
    GeometryDesc badCorner = Triangle();
    // A triangle is three corners followed by a material index. With three vertices the valid
    // corners are 0 to 2, so 3 is the first one out of range; the other bad triangle names
    // material 1 where only material 0 exists.
    badCorner.triangles = {0, 1, 3, 0};
    GeometryDesc badMaterial = Triangle();
    badMaterial.triangles = {0, 1, 2, 1};
    const std::string good = Stream();
    std::string badStamp = good;
    // A chunk header is three 32-bit words: type, size and version. Clearing bytes 8 to 11 changes
    // only the third, so this case fails on the version alone.
    badStamp[8] = badStamp[9] = badStamp[10] = badStamp[11] = 0; // version 0
    const struct
    {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"an empty file", ""},
        {"no atomic chunk", Bytes().Chunk(0x02, Text("none")).Str()},
        {"an atomic of an unreadable version", badStamp},
        {"a cut stream", good.substr(0, good.size() - 5)},
        {"a corner past the vertices", AtomicChunk(GeometryChunk(badCorner)).Str()},
        {"a material past the list", AtomicChunk(GeometryChunk(badMaterial)).Str()},
    };
    for (const auto& c : cases)
    {
        // Each case overwrites the same file, so the loads below see only the current bytes.
        // Mesh_Load may fall back to an object, and the null expected from it means that none was
        // found either.
        Write(CacheFile("Objects\\Bad", "dff"), c.bytes);
        EXPECT_EQ(Mesh_LoadDFF("Objects\\Bad"), nullptr) << c.what;
        EXPECT_EQ(Mesh_Load("Objects\\Bad", 0), nullptr) << c.what;
    }
    EXPECT_EQ(Mesh_LoadDFF("Objects\\Missing"), nullptr);
    EXPECT_EQ(Mesh_LoadDFF(nullptr), nullptr);
    // Failed loads must give back the mesh they may have taken from the pool, so none is left
    // after all the cases.
    EXPECT_EQ(Pool_GetCount(Mesh_GetPool()), 0);
}

TEST_F(MeshStreamTest, SideFilesGiveEachMaterialItsFirstLine)
{
    const char* name = "Objects\\Samples\\Sided";
    GeometryDesc d = Triangle();
    // An index of -1 takes the next material chunk, and any other value reuses the material of
    // that earlier slot. Three slots thus need only two chunks, and slot 2 is the same material as
    // slot 0.
    d.materialIndices = {-1, -1, 0};
    d.materials = {MaterialChunk(1, 0, 0, 255), MaterialChunk(2, 0, 0, 255)};
    Write(CacheFile(name, "dff"), AtomicChunk(GeometryChunk(d)).Str());
    Write(CacheFile(name, "M00"), "FIRST\nsecond line\n");
    Write(CacheFile(name, "M01"), "ENV:chrome.bmp\r\n");
    Mesh* mesh = Mesh_Load(name, 0);
    ASSERT_NE(mesh, nullptr);
    RpGeometry* g = RpAtomicGetGeometry(mesh->data->atomic);
    ASSERT_EQ(RpGeometryGetNumMaterials(g), 3);
    EXPECT_EQ(TextOf(g, 0), "FIRST");
    EXPECT_EQ(TextOf(g, 1), "ENV:chrome.bmp");

    // The third material shares the first: its side file, when there is one, is read last.
    Write(CacheFile(name, "M02"), "THIRD\n");
    // Slots are read in rising order, so the text of slot 2 replaces "FIRST" on the material it
    // shares with slot 0.
    EXPECT_EQ(Mesh_ReadMaterialFile(mesh, name), 3u);
    EXPECT_EQ(TextOf(g, 0), "THIRD");
    EXPECT_EQ(Mesh_ReadMaterialFile(nullptr, name), 0u);
    Mesh_Destroy(&mesh); // frees the texts

    // Past 255 materials the side files go on ("M256"), not round to "M00".
    const char* many = "Objects\\Samples\\Many";
    Write(CacheFile(many, "dff"), Stream(257));
    Write(CacheFile(many, "M256"), "LAST\n");
    Mesh* large = Mesh_Load(many, 0);
    ASSERT_NE(large, nullptr);
    RpGeometry* lg = RpAtomicGetGeometry(large->data->atomic);
    ASSERT_EQ(RpGeometryGetNumMaterials(lg), 257);
    EXPECT_EQ(TextOf(lg, 0), "-");
    EXPECT_EQ(TextOf(lg, 256), "LAST");
}

// Material 0 of the stream, which material 2 shares, carries an environment
// map without its texture; its side file names the texture, which the mesh's
// build left in the cache. The shared material takes it once.
TEST_F(MeshStreamTest, ASideFileEnvironmentDirectiveGivesASharedMaterialOneMap)
{
    // The source folder is shared state. It is set only for the texture copy and cleared before
    // the mesh is loaded.
    Mesh_SetSourceFolder("Objects\\Samples\\x");
    Mesh_CopyTextureToCache("horizon.bmp", nullptr, nullptr);
    Mesh_SetSourceFolder(nullptr);
    const char* name = "Objects\\Samples\\Shiny";
    Bytes effects;
    effects.U32(2).U32(2).F32(0.4f).U32(1).U32(0).U32(0); // an environment map of coefficient 0.4, no texture
    GeometryDesc d = Triangle();
    d.materialIndices = {-1, -1, 0};
    d.materials = {MaterialChunk(1, 0, 0, 255, nullptr, Bytes().Chunk(0x120, effects)), MaterialChunk(2, 0, 0, 255)};
    Write(CacheFile(name, "dff"), AtomicChunk(GeometryChunk(d), 5, Bytes().Chunk(0x120, Bytes().U32(1))).Str());
    Write(CacheFile(name, "M00"), "ENV:0.70|Objects\\Samples\\horizon.bmp\n");

    Mesh* mesh = Mesh_Load(name, 0);
    ASSERT_NE(mesh, nullptr);
    // Slots 0 and 2 lead to the same material, so handling the directive once per slot would count
    // the texture twice.
    EXPECT_EQ(mesh->data->envTextureCount, 1u);
    RpGeometry* g = RpAtomicGetGeometry(mesh->data->atomic);
    RpMaterial* shiny = RpGeometryGetMaterial(g, 0);
    ASSERT_EQ(RpGeometryGetMaterial(g, 2), shiny);
    RwTexture* texture = RpMatFXMaterialGetEnvMapTexture(shiny);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture, mesh->data->envTextures[0]);
    char cached[260];
    Cache_PathForName(cached, sizeof cached, "Data\\Objects\\Samples\\horizon.bmp", 1, "bmp");
    EXPECT_STREQ(RwTextureGetName(texture), cached);
    EXPECT_NE(RwTextureGetRaster(texture), nullptr);
    EXPECT_EQ(RpMatFXMaterialGetEffects(shiny), rpMATFXEFFECTENVMAP);
    EXPECT_NE(RpMatFXMaterialGetEnvMapFrame(shiny), nullptr);
    // The directive asks for 0.70 while the stream holds 0.4. The side file supplies only the
    // missing texture, and the coefficient already there is kept.
    EXPECT_NEAR(RpMatFXMaterialGetEnvMapCoefficient(shiny), 0.4f, 1e-6f) << "the stream's";
    EXPECT_TRUE(RpMatFXAtomicQueryEffects(mesh->data->atomic));
    EXPECT_EQ(RpMatFXMaterialGetEnvMapTexture(RpGeometryGetMaterial(g, 1)), nullptr);
}

TEST_F(MeshStreamTest, SideFileLinesAreBoundedAndEmptyOnesGiveNothing)
{
    const char* name = "Objects\\Lines";
    // The read value is 1 when the first line holds text and 0 when it is empty. The long line
    // stops at 259 characters because the 260-byte buffer also needs its terminator. The case with
    // a zero byte passes its length of 6, as the string would otherwise end after "AB".
    const struct
    {
        const char* what;
        std::string bytes;
        int read;
        std::string line;
    } cases[] = {
        {"a plain line", "TEXTURE:a.bmp\n", 1, "TEXTURE:a.bmp"},
        {"no line end", "MASK", 1, "MASK"},
        {"a carriage return", "ADD\r\n", 1, "ADD"},
        {"an empty first line", "\nSECOND\n", 0, ""},
        {"an empty file", "", 0, ""},
        {"a long line, cut at 259", std::string(400, 'x') + "\n", 1, std::string(259, 'x')},
        {"a zero byte", std::string("AB\0CD\n", 6), 1, "AB"},
    };
    for (const auto& c : cases)
    {
        Write(CacheFile(name, "M07"), c.bytes);
        // The buffer is left unset on purpose of the check below: the reader must terminate it
        // even when it returns 0.
        char line[260];
        EXPECT_EQ(Mesh_ReadMaterialLine(name, 7, line), c.read) << c.what;
        EXPECT_EQ(std::string(line), c.line) << c.what;
    }
    char line[260];
    EXPECT_EQ(Mesh_ReadMaterialLine(name, 8, line), 0) << "missing";
    EXPECT_STREQ(line, "");
    // Numbers are padded to two digits, as in "M07", but not cut to two, so material 123 has a
    // name of its own.
    Write(CacheFile(name, "M123"), "THREE DIGITS\n");
    EXPECT_EQ(Mesh_ReadMaterialLine(name, 123, line), 1);
}
} // namespace
