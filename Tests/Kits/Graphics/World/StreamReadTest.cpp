/*
 * Builds atomics as byte strings, writes each to a temporary file and reads it back through the
 * stream reader, then checks either the objects it made or that the result is null. The tests go
 * through Read, which finds the atomic chunk, checks its version, reads it and keeps the result
 * for TearDown to destroy. Textures come from a callback that logs the requested names in g_reads,
 * so no image files are needed. The failing cases start from a valid triangle or skin and change
 * one property, which ties a null result to that change.
 */
#include "Kits/Graphics/Core/RwStream.h"
#include "Kits/Graphics/Image/RwTexture.h"
#include "Kits/Graphics/World/KitWorld.h"
#include "StreamBytes.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using namespace kittest;

std::vector<std::string> g_reads; // "name|mask" of every texture read

// Answers the reader's texture requests without touching the disk: it logs the names and returns a
// new 1 by 1 texture. A null mask and an empty one log alike, with nothing after the bar.
RwTexture* ReadByName(const RwChar* name, const RwChar* mask)
{
    g_reads.push_back(std::string(name) + "|" + (mask ? mask : ""));
    RwRaster* raster = RwRasterCreate(1, 1, 32, rwRASTERTYPETEXTURE | rwRASTERFORMAT8888);
    RwTexture* texture = RwTextureCreate(raster);
    RwTextureSetName(texture, name);
    return texture;
}

class StreamRead : public ::testing::Test
{
protected:
    test::TempDir dir;

    void SetUp() override
    {
        // The log is global and would otherwise carry names over from an earlier test. The
        // callback outlives the fixture too, so the old one is saved here for TearDown to put
        // back.
        g_reads.clear();
        previous = RwTextureGetReadCallBack();
        RwTextureSetReadCallBack(ReadByName);
    }
    void TearDown() override
    {
        RwTextureSetReadCallBack(previous);
        for (RpAtomic* a : atomics)
            RpAtomicDestroy(a);
    }

    // The bytes as a file, its first atomic chunk read.
    RpAtomic* Read(const std::string& bytes)
    {
        // Each call overwrites the same file. The stream is closed before Read returns, so a test
        // may call it many times in a loop.
        const std::string path = dir / "mesh.dff";
        test::WriteFile(path, bytes);
        RwStream* stream = RwStreamOpen(rwSTREAMFILENAME, rwSTREAMREAD, path.c_str());
        // ASSERT_NE would not compile here, because it returns without a value.
        EXPECT_NE(stream, nullptr);
        RpAtomic* atomic = nullptr;
        RwUInt32 length = 0, stamp = 0;
        // Only the stamp in the atomic's own header is checked here; those of the chunks inside
        // are left to RpAtomicStreamRead. A missing chunk, an unreadable version and a failed read
        // all come back as null.
        if (RwStreamFindChunk(stream, 0x14, &length, &stamp) && RwStreamVersionReadable(RwStreamStampVersion(stamp)))
            atomic = RpAtomicStreamRead(stream);
        RwStreamClose(stream, nullptr);
        if (atomic)
            atomics.push_back(atomic);
        return atomic;
    }

    RwTextureCallBackRead previous = nullptr;
    std::vector<RpAtomic*> atomics;
};

TEST_F(StreamRead, AnAtomicReadsWithItsGeometryMaterialsAndTextures)
{
    GeometryDesc d = Triangle();
    // The low byte is the filter, 2 for linear. The next four bits address U, 3 for clamp, and the
    // four above them address V, left at 0 here so that V has to follow U.
    const Bytes texture = TextureChunk(2 | 3 << 8, "crate", "crateMask");
    const Bytes envTexture = TextureChunk(1, "sky", "");
    // The environment texture sits among the effect's values as a whole chunk, header included, so
    // the reader must consume exactly its length to find the value behind it.
    Bytes effects;
    effects.U32(2).U32(2).F32(0.5f).U32(0).U32(1).Raw(envTexture.Str()).U32(0);
    const Bytes fx = Bytes().Chunk(0x120, effects);
    d.materials = {MaterialChunk(10, 20, 30, 200, &texture, fx)};
    // One split: after the leading 0 come the split count 1 and the index total 3, then the
    // split's own index count 3, its material 0 and its vertices 0, 1 and 2.
    Bytes split;
    split.U32(0).U32(1).U32(3).U32(3).U32(0).U32(0).U32(1).U32(2);
    d.geometryExtension.Chunk(0x50E, split);
    // Another chunk first: the atomic is found after it.
    Bytes file;
    file.Chunk(0x10, Bytes().U32(1)).Raw(AtomicChunk(GeometryChunk(d), 0x105, Bytes().Chunk(0x120, Bytes().U32(1))).Str());

    RpAtomic* a = Read(file.Str());
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(RpAtomicGetFlags(a), 5u); // the low byte
    EXPECT_TRUE(RpMatFXAtomicQueryEffects(a));
    RpGeometry* g = RpAtomicGetGeometry(a);
    ASSERT_EQ(RpGeometryGetNumVertices(g), 3);
    ASSERT_EQ(RpGeometryGetNumTriangles(g), 1);
    const RwUInt32 flags = RpGeometryGetFlags(g);
    EXPECT_TRUE(flags & rpGEOMETRYPRELIT);
    EXPECT_TRUE(flags & rpGEOMETRYTEXTURED);
    EXPECT_TRUE(flags & rpGEOMETRYNORMALS);
    EXPECT_TRUE(flags & rpGEOMETRYLIGHT);
    const RpTriangle& t = RpGeometryGetTriangles(g)[0];
    EXPECT_EQ(t.vertIndex[0], 0u); // stored second, first, material, third
    EXPECT_EQ(t.vertIndex[1], 1u);
    EXPECT_EQ(t.vertIndex[2], 2u);
    // Colours are stored red first, in the low byte: 0xFF0000FF gives red 255 for vertex 0, and
    // 0xFF00FF00 gives green 255 for vertex 1.
    EXPECT_EQ(RpGeometryGetPreLightColors(g)[0].red, 255);
    EXPECT_EQ(RpGeometryGetPreLightColors(g)[1].green, 255);
    EXPECT_FLOAT_EQ(RpGeometryGetVertexTexCoords(g, 1)[1].u, 1.0f);
    EXPECT_FLOAT_EQ(RpMorphTargetGetVertices(RpGeometryGetMorphTarget(g, 0))[2].y, 1.0f);
    EXPECT_FLOAT_EQ(RpMorphTargetGetVertexNormals(RpGeometryGetMorphTarget(g, 0))[0].z, -1.0f);

    ASSERT_EQ(RpGeometryGetNumMaterials(g), 1);
    RpMaterial* m = RpGeometryGetMaterial(g, 0);
    EXPECT_EQ(RpMaterialGetColor(m)->alpha, 200);
    // MaterialChunk writes 0.5, 0.25 and 0.75; diffuse is the third.
    EXPECT_FLOAT_EQ(RpMaterialGetSurfaceProperties(m)->diffuse, 0.75f);
    ASSERT_NE(RpMaterialGetTexture(m), nullptr);
    EXPECT_EQ(RwTextureGetFilterMode(RpMaterialGetTexture(m)), rwFILTERLINEAR);
    EXPECT_EQ(RwTextureGetAddressingU(RpMaterialGetTexture(m)), rwTEXTUREADDRESSCLAMP);
    EXPECT_EQ(RwTextureGetAddressingV(RpMaterialGetTexture(m)), rwTEXTUREADDRESSCLAMP); // 0: as U
    EXPECT_EQ(RpMatFXMaterialGetEffects(m), rpMATFXEFFECTENVMAP);
    EXPECT_FLOAT_EQ(RpMatFXMaterialGetEnvMapCoefficient(m), 0.5f);
    ASSERT_NE(RpMatFXMaterialGetEnvMapTexture(m), nullptr);
    // Order matters in this comparison: the material's own texture is read before the one in its
    // extension.
    EXPECT_EQ(g_reads, (std::vector<std::string>{"crate|crateMask", "sky|"}));
    // The texture starts with the one reference of its creation. A count of 1 shows that the
    // material took that reference over and that nothing else still holds one, so destroying the
    // material frees the texture.
    EXPECT_EQ(RwTextureGetRefCount(RpMaterialGetTexture(m)), 1);
}

TEST_F(StreamRead, VersionsAndTheOlderSurfaceValues)
{
    // Only the geometry's stamp varies. The atomic around it keeps 0x34002 and passes the check in
    // Read, so a null result comes from the reader's own check of the nested chunk. 0x35000 and
    // 0x35001 sit on either side of the upper bound.
    struct Case
    {
        uint32_t stamp;
        bool reads;
    } cases[] = {
        {0x310, true},                        // old stamp: version 0x31000
        {0x300, false},                       // 0x30000
        {Stamp(0x35000), true},
        {Stamp(0x35001), false},
        {Stamp(0x33002), true},
    };
    for (const Case& c : cases)
    {
        GeometryDesc d = Triangle();
        d.geometryStamp = c.stamp;
        d.surfaceFloats = c.stamp == 0x310 || c.stamp == Stamp(0x33002); // below 0x34001
        // The last argument leaves the three surface floats out of the material, so diffuse has to
        // come from elsewhere: from the geometry's 0.1, 0.2, 0.3, where it is the third, or from
        // the default.
        d.materials = {MaterialChunk(1, 2, 3, 255, nullptr, Bytes(), false)};
        RpAtomic* a = Read(AtomicChunk(GeometryChunk(d)).Str());
        EXPECT_EQ(a != nullptr, c.reads) << std::hex << c.stamp;
        if (!a)
            continue;
        const RwSurfaceProperties* s = RpMaterialGetSurfaceProperties(RpGeometryGetMaterial(RpAtomicGetGeometry(a), 0));
        // A material without surface values takes the older geometry's, or stays at 1.
        EXPECT_FLOAT_EQ(s->diffuse, d.surfaceFloats ? 0.3f : 1.0f) << std::hex << c.stamp;
    }
    // The atomic's own chunks are checked too.
    EXPECT_EQ(Read(AtomicChunk(GeometryChunk(Triangle()), 5, Bytes(), Stamp(0x36000)).Str()), nullptr);
}

TEST_F(StreamRead, SharedMaterialsNameEarlierEntries)
{
    GeometryDesc d = Triangle();
    // An entry of -1 takes the next material chunk, and any other value repeats the entry of that
    // index. Entries 0 and 1 use up the two chunks and entry 2 repeats entry 0, so three entries
    // need only two chunks.
    d.materialIndices = {-1, -1, 0};
    d.materials = {MaterialChunk(1, 0, 0, 255), MaterialChunk(2, 0, 0, 255)};
    // The triangle uses material 2, which is in range only when counted against the three entries,
    // not the two chunks.
    d.triangles = {0, 1, 2, 2};
    RpAtomic* a = Read(AtomicChunk(GeometryChunk(d)).Str());
    ASSERT_NE(a, nullptr);
    RpGeometry* g = RpAtomicGetGeometry(a);
    ASSERT_EQ(RpGeometryGetNumMaterials(g), 3);
    EXPECT_EQ(RpGeometryGetMaterial(g, 2), RpGeometryGetMaterial(g, 0));
    EXPECT_EQ(RpMaterialGetColor(RpGeometryGetMaterial(g, 1))->red, 2);
    // Entries 0 and 2 each hold a reference to the one material.
    EXPECT_EQ(RpMaterialGetRefCount(RpGeometryGetMaterial(g, 0)), 2);
}

TEST_F(StreamRead, CountsAndIndicesThatDoNotFitFailTheRead)
{
    // The triangle has vertices 0 to 2 and a single material, so corner 3 and material 1 are the
    // first values out of range.
    struct Case
    {
        const char* what;
        void (*change)(GeometryDesc&);
    } cases[] = {
        {"a corner past the vertices", [](GeometryDesc& d) { d.triangles = {0, 1, 3, 0}; }},
        {"a material past the list", [](GeometryDesc& d) { d.triangles = {0, 1, 2, 1}; }},
        {"a list entry naming a later one", [](GeometryDesc& d) { d.materialIndices = {1, -1}; }},
        {"a list entry past the list", [](GeometryDesc& d) { d.materialIndices = {-1, 7}; }},
        {"more materials than chunks", [](GeometryDesc& d) { d.materialIndices = {-1, -1}; }},
        {"coordinate sets beyond the struct", [](GeometryDesc& d) { d.format |= 8 << 16; }},
        {"a split's material past the list",
         [](GeometryDesc& d) {
             // The fifth value is the split's material, 4 in a list of one.
             d.geometryExtension.Chunk(0x50E, Bytes().U32(0).U32(1).U32(3).U32(3).U32(4).U32(0).U32(1).U32(2));
         }},
        {"a split's vertex past the vertices",
         [](GeometryDesc& d) {
             // The last index names vertex 9 of three.
             d.geometryExtension.Chunk(0x50E, Bytes().U32(0).U32(1).U32(3).U32(3).U32(0).U32(0).U32(1).U32(9));
         }},
        {"split counts that disagree",
         [](GeometryDesc& d) {
             // The total says 6 indices while the only split holds 3.
             d.geometryExtension.Chunk(0x50E, Bytes().U32(0).U32(1).U32(6).U32(3).U32(0).U32(0).U32(1).U32(2));
         }},
    };
    for (const Case& c : cases)
    {
        GeometryDesc d = Triangle();
        c.change(d);
        EXPECT_EQ(Read(AtomicChunk(GeometryChunk(d)).Str()), nullptr) << c.what;
    }
    // Every cut of a good file fails cleanly.
    GeometryDesc d = Triangle();
    // The texture puts chunks four levels deep inside the geometry, so the cuts below also fall
    // within nested headers and strings.
    const Bytes texture = TextureChunk(2, "crate", "");
    d.materials = {MaterialChunk(1, 2, 3, 255, &texture)};
    const std::string good = AtomicChunk(GeometryChunk(d)).Str();
    ASSERT_NE(Read(good), nullptr);
    // Chunks here are whole multiples of four bytes, so steps of three cut at a value's edge as
    // well as inside it. The first cut is an empty file; the last falls within the 12-byte header
    // of the atomic's empty extension, which shows that even this chunk is required.
    for (size_t cut = 0; cut < good.size(); cut += 3)
        EXPECT_EQ(Read(good.substr(0, cut)), nullptr) << cut;
    // A geometry chunk longer than the file (after the atomic's header and struct).
    std::string huge = good;
    // The atomic's header takes 12 bytes and its struct chunk 12 + 16, so the geometry's header
    // starts at 40 and its size at 44. Filling the low three bytes makes that size 0x00FFFFFF.
    huge[44] = huge[45] = huge[46] = char(0xFF);
    EXPECT_EQ(Read(huge), nullptr);
}

// Two bones over the triangle's three vertices; bone 1's inverse rest matrix moves by (0, -2, 0).
SkinDesc TriangleSkin(uint8_t limit)
{
    SkinDesc skin;
    skin.bones = 2;
    skin.limit = limit;
    skin.usedBones = {0, 1};
    // The low byte goes with the first weight. Vertex 0 is 0.75 on bone 0 and 0.25 on bone 1,
    // vertex 1 is wholly on bone 1, and vertex 2 is half on each.
    skin.indices = {0x00000100u, 0x00000001u, 0x07070100u}; // the last vertex's unweighted bytes name no bone
    skin.weights = {0.75f, 0.25f, 0, 0, 1, 0, 0, 0, 0.5f, 0.5f, 0, 0};
    skin.matrices = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, // bone 0: identity
                     1, 0, 0, 0, 1, 0, 0, 0, 1, 0, -2, 0};
    return skin;
}

TEST_F(StreamRead, AGeometrysSkinIsReadInEitherLayoutAndPlace)
{
    const struct
    {
        const char* what;
        uint8_t limit;
        bool onAtomic; // the older place, in the atomic's extension
        bool both;     // a skin in the geometry too, of one bone
    } cases[] = {
        {"the layout with a weight limit", 2, false, false},
        {"the older layout", 0, false, false},
        {"split-skin tables after the matrices", 4, false, false},
        {"on the atomic", 2, true, false},
        {"on the atomic beside the geometry's own", 2, true, true},
    };
    for (const auto& c : cases)
    {
        SkinDesc skin = TriangleSkin(c.limit);
        // With two bones and two split meshes, SkinData appends 2 + 2 * 2 + 2 = 8 table bytes,
        // which the reader must get past without failing.
        if (c.limit == 4)
            skin.splitMeshes = 2;
        GeometryDesc d = Triangle();
        Bytes atomicExtension;
        (c.onAtomic ? atomicExtension : d.geometryExtension).Chunk(0x116, SkinData(skin));
        if (c.both)
        {
            // This skin has one bone against the other's two, so the bone count alone tells which
            // of them was kept.
            SkinDesc one;
            one.indices = {0, 0, 0};
            one.weights = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
            one.matrices = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
            d.geometryExtension.Chunk(0x116, SkinData(one));
        }
        RpAtomic* a = Read(AtomicChunk(GeometryChunk(d), 5, atomicExtension).Str());
        ASSERT_NE(a, nullptr) << c.what;
        // The skin is asked of the geometry even when its chunk was in the atomic's extension:
        // both places must end up there.
        const RpSkin* read = RpSkinGeometryGetSkin(RpAtomicGetGeometry(a));
        ASSERT_NE(read, nullptr) << c.what;
        if (c.both)
        {
            EXPECT_EQ(RpSkinGetNumBones(read), 1u) << c.what << ": the geometry's own skin stands";
            continue;
        }
        ASSERT_EQ(RpSkinGetNumBones(read), 2u) << c.what;
        EXPECT_EQ(RpSkinGetNumVertices(read), 3u);
        const RwUInt32* indices = RpSkinGetVertexBoneIndices(read);
        EXPECT_EQ(indices[0], 0x00000100u) << c.what;
        EXPECT_EQ(indices[1], 0x00000001u) << c.what;
        // Stored as 0x07070100. The two 7s carry no weight, so they are cleared instead of failing
        // the read as bones out of range.
        EXPECT_EQ(indices[2], 0x00000100u) << c.what << ": unweighted indices are not used";
        const RwMatrixWeights* weights = RpSkinGetVertexBoneWeights(read);
        EXPECT_FLOAT_EQ(weights[0].w0, 0.75f);
        EXPECT_FLOAT_EQ(weights[0].w1, 0.25f);
        EXPECT_FLOAT_EQ(weights[2].w1, 0.5f);
        const RwMatrix* inverse = RpSkinGetSkinToBoneMatrices(read);
        EXPECT_FLOAT_EQ(inverse[0].up.y, 1.0f) << c.what;
        EXPECT_FLOAT_EQ(inverse[1].pos.y, -2.0f) << c.what;
        EXPECT_FLOAT_EQ(inverse[1].at.z, 1.0f) << c.what;
    }

    // Weights past the limit are not drawn: with a limit of 1, or an older
    // skin whose vertices lead with one weight, only the first counts.
    for (const uint8_t limit : {1, 0})
    {
        SkinDesc skin = TriangleSkin(limit);
        // Each vertex has 0 as its second weight, and two of them have a stray third one. The
        // older layout states no limit, so these third weights must be dropped on the strength of
        // the vertices alone.
        if (limit == 0)
            skin.weights = {1, 0, 0.25f, 0, 1, 0, 0, 0, 1, 0, 0.5f, 0};
        GeometryDesc d = Triangle();
        d.geometryExtension.Chunk(0x116, SkinData(skin));
        RpAtomic* a = Read(AtomicChunk(GeometryChunk(d)).Str());
        ASSERT_NE(a, nullptr) << int(limit);
        const RpSkin* read = RpSkinGeometryGetSkin(RpAtomicGetGeometry(a));
        ASSERT_NE(read, nullptr);
        const RwMatrixWeights* weights = RpSkinGetVertexBoneWeights(read);
        for (int v = 0; v < 3; ++v)
            EXPECT_EQ(weights[v].w1 + weights[v].w2 + weights[v].w3, 0.0f) << int(limit) << " vertex " << v;
        // Stored as 0x00000100: the 1 in the second byte goes along with its dropped weight.
        EXPECT_EQ(RpSkinGetVertexBoneIndices(read)[0], 0u) << int(limit);
    }
}

TEST_F(StreamRead, SkinsThatDoNotFitTheirGeometryFailTheRead)
{
    // With two bones, index 2 is the first out of range. The shortened skin covers two of the
    // three vertices, and the cut matrices cover one bone of two.
    const struct
    {
        const char* what;
        void (*change)(SkinDesc&);
    } cases[] = {
        {"a weighted index past the bones", [](SkinDesc& s) { s.indices[1] = 2; }},
        {"no bones", [](SkinDesc& s) { s.bones = 0; s.matrices.clear(); }},
        {"a weight limit above four", [](SkinDesc& s) { s.limit = 5; }},
        {"fewer vertices than the geometry", [](SkinDesc& s) { s.indices.pop_back(); s.weights.resize(8); }},
        {"matrices cut short", [](SkinDesc& s) { s.matrices.resize(12); }},
        {"a bone count past the matrices", [](SkinDesc& s) { s.bones = 200; }},
    };
    for (const auto& c : cases)
        for (const bool onAtomic : {false, true})
        {
            SkinDesc skin = TriangleSkin(2);
            c.change(skin);
            GeometryDesc d = Triangle();
            Bytes atomicExtension;
            (onAtomic ? atomicExtension : d.geometryExtension).Chunk(0x116, SkinData(skin));
            // A bad skin fails the whole atomic from either place, although in the atomic's
            // extension it comes after a geometry that is itself valid.
            EXPECT_EQ(Read(AtomicChunk(GeometryChunk(d), 5, atomicExtension).Str()), nullptr)
                << c.what << (onAtomic ? " on the atomic" : "");
        }
}
} // namespace
