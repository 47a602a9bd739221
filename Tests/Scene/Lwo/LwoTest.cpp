/*
 * Checks the LightWave object loader and its queries against files built in memory, for both the
 * older LWOB and the newer LWO2 format. Each test composes chunks with the byte builder, writes
 * them under DATA in a temporary folder, loads them by a path relative to DATA and compares the
 * resulting object. Chunk order matters in these files, because tags and corner maps refer to the
 * polygon chunk before them. Corner normals exist only after Lwo_ComputeNormals has run on a
 * loaded object. Loaded objects are collected by the fixture and freed at the end of each test.
 */
#include "Scene/Lwo/Lwo.h"

#include "Engine/Data/FileSys.h"
#include "LwoBytes.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
using test::Be;

// Gives each test its own empty data folder and frees what it loaded. An ASSERT leaves the test
// body early, so cleaning up here rather than in the tests keeps a failure from leaking objects.
class LwoTest : public ::testing::Test
{
protected:
    // Declared before the working directory, which needs its path. Members are destroyed in
    // reverse order, so the process leaves the folder before it is removed.
    test::TempDir dir;
    test::ScopedWorkingDir cwd{dir.Path()};
    std::vector<LwoObject*> objects;

    void SetUp() override
    {
        // The path is relative, so this lands in the temporary folder that is already the working
        // directory.
        std::filesystem::create_directory("DATA");
        FileSys_Init();
        Lwo_Init();
    }
    void TearDown() override
    {
        // The loop variable is a reference because Lwo_Destroy takes the address of the pointer.
        // The objects go before the file system shuts down.
        for (LwoObject*& object : objects)
            Lwo_Destroy(&object);
        FileSys_Shutdown();
    }

    void Write(const std::string& name, const std::string& bytes) { test::WriteFile("DATA/" + name, bytes); }

    // Layer -1 merges all layers, while 0 and up pick one by its position in the file. Failed
    // loads return null and are not recorded, so tests may expect them freely.
    LwoObject* Load(const char* path, int32_t layer = -1)
    {
        LwoObject* object = Lwo_Load(path, layer);
        if (object)
            objects.push_back(object);
        return object;
    }

    // One layer of a unit square of two triangles, surface "A".
    static Be SquareChunks()
    {
        // The twelve floats are four points, and the tag pairs give polygons 0 and 1 the surface
        // at index 0 in TAGS. There is no SURF chunk, so the surface keeps its default values
        // until a test appends one.
        Be c;
        c.Chunk("TAGS", test::Tags({"A"}))
            .Chunk("LAYR", test::Layer(0))
            .Chunk("PNTS", test::Points({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}))
            .Chunk("POLS", test::Faces({{0, 1, 2}, {0, 2, 3}}))
            .Chunk("PTAG", test::SurfaceTags({{0, 0}, {1, 0}}));
        return c;
    }
};

// The extension is added unless the path already ends in it, in any letter case. "twice.lwo"
// therefore stays as it is and finds nothing, although "twice.lwo.lwo" exists. The stored folder
// keeps the spelling of the caller, as "objects" shows.
TEST_F(LwoTest, PathsGetTheExtensionUnlessTheyEndInItAndKeepTheirFolder)
{
    const std::string square = test::Form("LWO2", SquareChunks());
    Write("Objects/square.lwo", square);
    Write("Objects/upper.LWO", square);
    Write("Objects/twice.lwo.lwo", square);
    struct Case
    {
        const char* path;
        bool loads;
        const char* directory;
    } cases[] = {
        {"Objects\\square", true, "Objects"},
        {"Objects\\square.lwo", true, "Objects"},
        {"objects\\SQUARE.Lwo", true, "objects"},
        {"Objects\\upper.LWO", true, "Objects"},
        {"Objects\\upper", true, "Objects"}, // the file layer ignores letter case
        {"Objects\\twice.lwo", false, nullptr}, // used unchanged: no "twice.lwo"
        {"Objects\\twice.lwo.lwo", true, "Objects"},
        {"Objects\\missing", false, nullptr},
    };
    for (const Case& c : cases)
    {
        LwoObject* object = Load(c.path);
        ASSERT_EQ(object != nullptr, c.loads) << c.path;
        if (object)
        {
            EXPECT_STREQ(object->directory, c.directory) << c.path;
            EXPECT_EQ(object->format, kLwoFormatLwo2);
            EXPECT_EQ(object->pointCount, 4u);
            EXPECT_EQ(object->polygonCount, 2u);
        }
    }
    Write("square.lwo", square);
    LwoObject* top = Load("square");
    ASSERT_NE(top, nullptr);
    // A path without a folder gives a null directory and not an empty string, so users of it must
    // check.
    EXPECT_EQ(top->directory, nullptr);
}

// An LWOB square with one surface whose values are 16-bit fixed point.
std::string LwobSquare(const Be& surfaceSubs, uint32_t surfaceNumber = 1)
{
    // One polygon: the corner count, four 16-bit point indices, then the surface number. Surface
    // numbers count from 1 here, so 1 becomes surface index 0 after loading.
    Be pols;
    pols.U16(4).U16(0).U16(1).U16(2).U16(3).U16(surfaceNumber);
    Be surf;
    surf.Text("Plain").Raw(surfaceSubs.Str());
    Be c;
    c.Chunk("PNTS", test::Points({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}))
        .Chunk("SRFS", test::Tags({"Plain"}))
        .Chunk("POLS", pols)
        .Chunk("SURF", surf);
    return test::Form("LWOB", c);
}

TEST_F(LwoTest, LwobHasOnlyLayerMinusOneAndSixteenBitSurfaceValues)
{
    Be subs;
    // In this format 256 stands for 1.0, so 128 loads as 0.5, 64 as 0.25 and 32 as 0.125. Values
    // above 1 are not clamped: 512 gives a bump of 2.
    subs.Sub("COLR", Be().U8(200).U8(100).U8(50).U8(7))
        .Sub("DIFF", Be().U16(128))
        .Sub("LUMI", Be().U16(64))
        .Sub("SPEC", Be().U16(256))
        .Sub("REFL", Be().U16(0))
        .Sub("TRAN", Be().U16(32))
        .Sub("BUMP", Be().U16(512))
        .Sub("FLAG", Be().U16(0x24));
    Write("old.lwo", LwobSquare(subs));

    // This format has no layers, so asking for layer 0 fails even though the file itself is good.
    EXPECT_EQ(Load("old", 0), nullptr);
    LwoObject* object = Load("old", -1);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->format, kLwoFormatLwob);
    ASSERT_EQ(object->polygonCount, 1u);
    EXPECT_EQ(object->polygons[0].cornerCount, 4u);
    EXPECT_EQ(object->polygons[0].surface, 0u);
    const LwoSurface& s = object->surfaces[0];
    EXPECT_STREQ(s.name, "Plain");
    // Alpha comes from the transparency, which the file gives after the colour: 0.875 * 255 is
    // 223.1, cut down to 223.
    EXPECT_EQ(s.colour, Colour_Pack(223, 200, 100, 50)); // the fourth byte is padding; 1 - 0.125 opaque
    EXPECT_FLOAT_EQ(s.diffuse, 0.5f);
    EXPECT_FLOAT_EQ(s.luminosity, 0.25f);
    EXPECT_FLOAT_EQ(s.specular, 1.0f);
    EXPECT_FLOAT_EQ(s.reflection, 0.0f);
    EXPECT_FLOAT_EQ(s.transparency, 0.125f);
    EXPECT_FLOAT_EQ(s.bump, 2.0f);
    EXPECT_EQ(s.flags, 0x24u);

    // A surface number naming no surface fails the file.
    Write("nosurface.lwo", LwobSquare(Be(), 0));
    // With a single surface, number 0 lies below the first valid number and 2 lies beyond the
    // last. Both must fail the load rather than index outside the surface array.
    EXPECT_EQ(Load("nosurface"), nullptr);
    Write("farsurface.lwo", LwobSquare(Be(), 2));
    EXPECT_EQ(Load("farsurface"), nullptr);
}

TEST_F(LwoTest, Lwo2SurfaceValuesAreFloatsWithinTheirSubChunks)
{
    Be subs;
    // Each value is a float followed by a 16-bit envelope index, which is 0 here. A reader must
    // step by the size of the sub-chunk and not by what it used, or the next sub-chunk would be
    // misread.
    subs.Sub("COLR", Be().Vec(1.0f, 0.5f, 0.0f).U16(0))
        .Sub("DIFF", Be().F32(0.75f).U16(0))
        .Sub("LUMI", Be().F32(0.25f).U16(0))
        .Sub("TRAN", Be().U16(1)) // too short for a float: reads zeros, nothing past it
        .Sub("SMAN", Be().F32(float(M_PI / 3)))
        .Sub("SIDE", Be().U16(3));
    Be c = SquareChunks();
    c.Chunk("SURF", test::Surface("A", subs));
    Write("values.lwo", test::Form("LWO2", c));
    LwoObject* object = Load("values");
    ASSERT_NE(object, nullptr);
    const LwoSurface& s = object->surfaces[0];
    EXPECT_EQ(s.colour, Colour_PackFloatsRGB(1.0f, 0.5f, 0.0f));
    EXPECT_FLOAT_EQ(s.diffuse, 0.75f);
    EXPECT_FLOAT_EQ(s.luminosity, 0.25f);
    EXPECT_FLOAT_EQ(s.transparency, 0.0f);
    // The angle is stored as its cosine, so 60 degrees becomes 0.5. A smaller threshold therefore
    // means smoothing over a wider angle.
    EXPECT_NEAR(s.smoothingThreshold, 0.5f, 1e-6f);
    EXPECT_EQ(s.flags, kLwoDoubleSided);
    // Neither value is in the file, so these are defaults: full reflection, and -1 for no texture
    // map.
    EXPECT_FLOAT_EQ(s.reflection, 1.0f);
    EXPECT_EQ(s.uvMap, -1);
}

TEST_F(LwoTest, SurfacesAreOpaqueUnlessTheirTransparencySaysOtherwise)
{
    // Alpha is (1 - transparency) * 255 with the fraction cut off: 0.5 gives 127, 0.25 gives 191
    // and 1 gives 0. The transparency comes after the colour in one case and before it in another,
    // so neither order may lose the alpha. A surface without a colour is black, and still opaque.
    const struct
    {
        const char* name;
        std::string bytes;
        Colour colour;
    } cases[] = {
        {"lwob", LwobSquare(Be().Sub("COLR", Be().U8(200).U8(100).U8(50).U8(0))), Colour_Pack(255, 200, 100, 50)},
        {"lwobhalf", LwobSquare(Be().Sub("COLR", Be().U8(200).U8(100).U8(50).U8(0)).Sub("TRAN", Be().U16(128))),
         Colour_Pack(127, 200, 100, 50)},
        {"lwobplain", LwobSquare(Be()), Colour_Pack(255, 0, 0, 0)},
        {"nosurf", test::Form("LWO2", SquareChunks()), Colour_Pack(255, 0, 0, 0)},
        {"lwo2", test::Form("LWO2", Be(SquareChunks()).Chunk("SURF", test::Surface("A", Be().Sub(
                                                                                  "COLR", Be().Vec(1, 0.5f, 0).U16(0))))),
         Colour_Pack(255, 255, 127, 0)},
        {"lwo2quarter",
         test::Form("LWO2", Be(SquareChunks()).Chunk("SURF", test::Surface("A", Be().Sub("TRAN", Be().F32(0.25f).U16(0))
                                                                                     .Sub("COLR", Be().Vec(0, 0, 1).U16(0))))),
         Colour_Pack(191, 0, 0, 255)},
        {"lwo2clear", test::Form("LWO2", Be(SquareChunks()).Chunk("SURF", test::Surface("A", Be().Sub("TRAN", Be().F32(1).U16(0))))),
         Colour_Pack(0, 0, 0, 0)},
    };
    for (const auto& c : cases)
    {
        Write(std::string(c.name) + ".lwo", c.bytes);
        LwoObject* object = Load(c.name);
        ASSERT_NE(object, nullptr) << c.name;
        ASSERT_EQ(object->surfaceCount, 1u);
        EXPECT_EQ(object->surfaces[0].colour, c.colour) << c.name << std::hex << " " << object->surfaces[0].colour;
    }
}

TEST_F(LwoTest, TagsAndCornerMapsApplyToThePolygonChunkTheyFollow)
{
    // Faces, then a subpatch chunk of one polygon with its own tags and
    // corner colours, then a second face chunk: each chunk's polygons are
    // numbered from 0 by what follows it.
    Be subpatch;
    // The four corners reuse the points of the square. Its tag and its blue corner colour both
    // name polygon 0, so a loader that applied them to the faces would turn polygon 0 into surface
    // "C" and its first corner blue.
    subpatch.Id("SUBD").U16(4).Index(0).Index(1).Index(2).Index(3);
    Be c;
    // VMAP colours a point for every polygon, here point 0 red. VMAD names a point and then a
    // polygon, so the first one makes point 0 green in polygon 1 alone. VCOL ties a surface to the
    // map called "paint".
    c.Chunk("TAGS", test::Tags({"A", "B", "C"}))
        .Chunk("LAYR", test::Layer(0))
        .Chunk("PNTS", test::Points({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}))
        .Chunk("VMAP", Be().Id("RGB ").U16(3).Text("paint").Index(0).Vec(1, 0, 0))
        .Chunk("POLS", test::Faces({{0, 1, 2}, {0, 2, 3}}))
        .Chunk("PTAG", test::SurfaceTags({{0, 1}, {1, 1}}))
        .Chunk("VMAD", Be().Id("RGB ").U16(3).Text("paint").Index(0).Index(1).Vec(0, 1, 0))
        .Chunk("POLS", subpatch)
        .Chunk("PTAG", test::SurfaceTags({{0, 2}}))
        .Chunk("VMAD", Be().Id("RGB ").U16(3).Text("paint").Index(0).Index(0).Vec(0, 0, 1))
        .Chunk("POLS", test::Faces({{1, 2, 3}}))
        .Chunk("PTAG", test::SurfaceTags({{0, 2}}))
        .Chunk("SURF", test::Surface("B", Be().Sub("VCOL", Be().F32(1).U16(0).Id("RGB ").Text("paint"))))
        .Chunk("SURF", test::Surface("C", Be().Sub("VCOL", Be().F32(1).U16(0).Id("RGB ").Text("paint"))));
    Write("kinds.lwo", test::Form("LWO2", c));
    LwoObject* object = Load("kinds");
    ASSERT_NE(object, nullptr);
    ASSERT_EQ(object->polygonCount, 3u); // the subpatch is not read
    EXPECT_EQ(object->polygons[0].surface, 1u);
    EXPECT_EQ(object->polygons[1].surface, 1u);
    // The second face chunk starts again at polygon 0, which is polygon 2 in the merged object
    // because the first chunk gave two.
    EXPECT_EQ(object->polygons[2].surface, 2u); // the second face chunk's own tag
    // Corner 0 is point 0 in both polygons: the first falls back to the red point colour, and the
    // second has its own green entry.
    const struct
    {
        uint32_t polygon;
        Colour colour;
    } corners[] = {{0, Colour_PackFloatsRGB(1, 0, 0)}, {1, Colour_PackFloatsRGB(0, 1, 0)}};
    for (const auto& k : corners)
    {
        Colour colour = 0;
        ASSERT_EQ(Lwo_GetCornerColour(object, k.polygon, 0, &colour), 1) << k.polygon;
        EXPECT_EQ(colour, k.colour) << k.polygon;
    }
}

TEST_F(LwoTest, TwoLayersMergeWithTheirIndicesOffsetAndLoadOneByOne)
{
    Be c;
    // The layers carry the numbers 4 and 7 but sit at positions 0 and 1. The first has three
    // points and one triangle, the second four points and two triangles, and both number their
    // points from 0.
    c.Chunk("TAGS", test::Tags({"First", "Second"}))
        .Chunk("LAYR", test::Layer(4))
        .Chunk("PNTS", test::Points({0, 0, 0, 1, 0, 0, 0, 1, 0}))
        .Chunk("POLS", test::Faces({{0, 1, 2}}))
        .Chunk("PTAG", test::SurfaceTags({{0, 0}}))
        .Chunk("LAYR", test::Layer(7))
        .Chunk("PNTS", test::Points({5, 0, 0, 6, 0, 0, 5, 1, 0, 6, 1, 0}))
        .Chunk("POLS", test::Faces({{0, 1, 2}, {1, 3, 2}}))
        .Chunk("PTAG", test::SurfaceTags({{1, 1}}));
    Write("layers.lwo", test::Form("LWO2", c));

    LwoObject* all = Load("layers", -1);
    ASSERT_NE(all, nullptr);
    EXPECT_EQ(all->pointCount, 7u);
    ASSERT_EQ(all->polygonCount, 3u);
    // The second layer's indices move up by the three points before them: its index 0 becomes 3,
    // and index 3 in its last triangle becomes 6.
    EXPECT_EQ(all->cornerPoints[all->polygons[1].firstCorner], 3u);
    EXPECT_EQ(all->cornerPoints[all->polygons[2].firstCorner + 1], 6u);
    EXPECT_EQ(all->polygons[0].surface, 0u);
    // No tag names this polygon, so it falls back to surface 0.
    EXPECT_EQ(all->polygons[1].surface, 0u);
    EXPECT_EQ(all->polygons[2].surface, 1u); // tag polygon 1 of the second layer
    EXPECT_EQ(all->currentLayer, -1);

    // The argument is the position 1 and not the number 7. With one layer loaded nothing is
    // offset, so the first point is that layer's own.
    LwoObject* second = Load("layers", 1);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->pointCount, 4u);
    ASSERT_EQ(second->polygonCount, 2u);
    EXPECT_EQ(second->polygons[1].surface, 1u);
    EXPECT_EQ(second->points[0].x, 5.0f);
    EXPECT_EQ(second->currentLayer, 1);
    EXPECT_EQ(second->layerNumber, 7u);
    EXPECT_EQ(Load("layers", 2), nullptr);

    struct Find
    {
        uint32_t number;
        int found;
        int32_t ordinal;
    } finds[] = {{4, 1, 0}, {7, 1, 1}, {5, 0, -2}};
    for (const Find& f : finds)
    {
        // The start value 99 shows that a failed search also writes its result. That result is -2,
        // which stays distinct from the -1 that loads every layer.
        int32_t ordinal = 99;
        EXPECT_EQ(Lwo_FindLayerByNumber("layers", f.number, &ordinal), f.found) << f.number;
        EXPECT_EQ(ordinal, f.ordinal) << f.number;
    }
}

TEST_F(LwoTest, IndicesOutOfRangeAreDroppedOrFailTheFile)
{
    // A polygon naming a missing point fails the file.
    Be badPoint;
    // Three points make 2 the highest valid index, so the 3 in the polygon is one too far.
    badPoint.Chunk("TAGS", test::Tags({"A"}))
        .Chunk("PNTS", test::Points({0, 0, 0, 1, 0, 0, 0, 1, 0}))
        .Chunk("POLS", test::Faces({{0, 1, 3}}));
    Write("badpoint.lwo", test::Form("LWO2", badPoint));
    EXPECT_EQ(Load("badpoint"), nullptr);

    // Polygons without any surface fail it too.
    Be noTags;
    noTags.Chunk("PNTS", test::Points({0, 0, 0, 1, 0, 0, 0, 1, 0})).Chunk("POLS", test::Faces({{0, 1, 2}}));
    Write("notags.lwo", test::Form("LWO2", noTags));
    EXPECT_EQ(Load("notags"), nullptr);

    // Tags, map records, clips and blocks naming nothing are skipped.
    Be c;
    // Each reference here misses: map point 9, tagged polygon 5, tag 9, corner map polygon 3, and
    // clips 4 and 3. The polygon then keeps surface 0, and of the map entries only the one for
    // point 1 is left.
    c.Chunk("TAGS", test::Tags({"A", "B"}))
        .Chunk("PNTS", test::Points({0, 0, 0, 1, 0, 0, 0, 1, 0}))
        .Chunk("VMAP", Be().Id("TXUV").U16(2).Text("uv").Index(9).F32(1).F32(1).Index(1).F32(0.25f).F32(0.25f))
        .Chunk("POLS", test::Faces({{0, 1, 2}}))
        .Chunk("PTAG", test::SurfaceTags({{5, 1}, {0, 9}}))
        .Chunk("VMAD", Be().Id("TXUV").U16(2).Text("uv").Index(1).Index(3).F32(1).F32(1))
        .Chunk("SURF", test::Surface("A", Be().Sub("RIMG", Be().U16(4)).Sub(
                                              "BLOK", Be().Sub("IMAG", Be().U16(3)).Sub("VMAP", Be().Text("uv")))));
    Write("skips.lwo", test::Form("LWO2", c));
    LwoObject* object = Load("skips");
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->polygons[0].surface, 0u);
    ASSERT_EQ(object->uvMapCount, 1u);
    ASSERT_EQ(object->uvMaps[0].entryCount, 1u);
    EXPECT_EQ(object->uvMaps[0].uv[0].point, 1u);
    EXPECT_EQ(object->surfaces[0].reflectionImage, nullptr);
    ASSERT_EQ(object->surfaces[0].blockCount, 1u);
    // The block itself is kept although its image is missing, and clip 0 marks that it has none.
    EXPECT_EQ(object->surfaces[0].blocks[0].clip, 0u);

    uint32_t count = 0;
    const char* name = nullptr;
    Vector3d v;
    float u = 0, w = 0;
    // The getters report failure by returning 0 for a bad surface, block, polygon or corner as
    // well as for data that is absent. Callers can therefore probe without checking the counts
    // first.
    EXPECT_EQ(Lwo_GetImageCount(object, 0, 0, &count), 0); // no clips at all
    EXPECT_EQ(Lwo_GetImageCount(object, 0, 1, &count), 0);
    EXPECT_EQ(Lwo_GetImageCount(object, 5, 0, &count), 0);
    EXPECT_EQ(Lwo_GetImageName(object, 9, 0, 0, &name), 0);
    EXPECT_EQ(Lwo_GetReflectionImage(object, 9, &name, nullptr), 0);
    EXPECT_EQ(Lwo_GetCornerPosition(object, 1, 0, &v), 0);
    EXPECT_EQ(Lwo_GetCornerPosition(object, 0, 3, &v), 0);
    EXPECT_EQ(Lwo_GetCornerNormal(object, 0, 0, &v), 0); // before the normals
    EXPECT_EQ(Lwo_GetMorphOffset(object, 0, 0, &v), 0);
    // Corner 1 is point 1, which has the one surviving entry. Its stored v of 0.25 comes back as 1
    // - 0.25 = 0.75, while corner 0 has no entry and fails.
    ASSERT_EQ(Lwo_GetCornerUv(object, 0, 1, &u, &w), 1);
    EXPECT_FLOAT_EQ(w, 0.75f); // stored as 1 - v
    EXPECT_EQ(Lwo_GetCornerUv(object, 0, 0, &u, &w), 0);
}

TEST_F(LwoTest, CornerMapsPreferPerPolygonEntriesAndScaleColoursByDiffuse)
{
    Be c;
    // Point 0 has two entries in "paint", red and then green, to show which duplicate counts.
    // Point 1 is blue by itself but yellow in polygon 1. The corner map is spelled "PAINT" and the
    // surface asks for "Paint", so names must match in any letter case.
    c.Chunk("TAGS", test::Tags({"A"}))
        .Chunk("PNTS", test::Points({0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0}))
        .Chunk("VMAP", Be().Id("RGB ").U16(3).Text("paint").Index(0).Vec(1, 0, 0).Index(0).Vec(0, 1, 0).Index(1).Vec(
                           0, 0, 1))
        .Chunk("VMAP", Be().Id("RGBA").U16(4).Text("glass").Index(2).Vec(1, 1, 1).F32(0.5f))
        .Chunk("VMAP", Be().Id("MORF").U16(3).Text("bulge").Index(3).Vec(0, 0, 2))
        .Chunk("VMAP", Be().Id("WGHT").U16(1).Text("weight").Index(3).F32(0.5f))
        .Chunk("POLS", test::Faces({{0, 1, 2}, {1, 3, 2}}))
        .Chunk("PTAG", test::SurfaceTags({{0, 0}, {1, 0}}))
        .Chunk("VMAD", Be().Id("RGB ").U16(3).Text("PAINT").Index(1).Index(1).Vec(1, 1, 0))
        .Chunk("SURF", test::Surface("A", Be().Sub("VCOL", Be().F32(1).U16(0).Id("RGB ").Text("Paint"))));
    Write("paint.lwo", test::Form("LWO2", c));
    LwoObject* object = Load("paint");
    ASSERT_NE(object, nullptr);
    ASSERT_EQ(object->colourMapCount, 2u);
    // Three entries come from the point map and one from the corner map. Duplicates are kept and
    // settled at lookup.
    EXPECT_EQ(object->colourMaps[0].entryCount, 4u); // "PAINT" adds to "paint"
    EXPECT_EQ(object->surfaces[0].colourMap, 0);
    EXPECT_EQ(Lwo_GetMorphCount(object), 1u);
    EXPECT_EQ(object->weightMapCount, 1u);

    struct Case
    {
        uint32_t polygon, corner;
        int found;
        Colour colour;
    } cases[] = {
        {0, 0, 1, Colour_PackFloatsRGB(0, 1, 0)}, // the last per-point entry, alpha 1
        {0, 1, 1, Colour_PackFloatsRGB(0, 0, 1)},
        {1, 0, 1, Colour_PackFloatsRGB(1, 1, 0)}, // the per-polygon entry wins
        {1, 1, 0, 0},                             // point 3 has no colour
    };
    for (const Case& k : cases)
    {
        Colour colour = 0;
        EXPECT_EQ(Lwo_GetCornerColour(object, k.polygon, k.corner, &colour), k.found) << k.polygon << k.corner;
        if (k.found)
        {
            EXPECT_EQ(colour, k.colour) << k.polygon << k.corner;
        }
    }
    // The diffuse value is changed after loading, so this shows that the scaling happens at each
    // lookup and is not stored in the map.
    object->surfaces[0].diffuse = 0.5f;
    Colour half = 0;
    ASSERT_EQ(Lwo_GetCornerColour(object, 0, 1, &half), 1);
    EXPECT_EQ(half, Colour_Scale(Colour_PackFloatsRGB(0, 0, 1), 0.5f));
    EXPECT_EQ(object->colourMaps[1].colour[0].colour, Colour_PackFloats(0.5f, 1, 1, 1));

    Vector3d offset{};
    // Morph offsets are looked up by map and point index, not by polygon and corner as the other
    // getters do. A point without an entry returns 0.
    EXPECT_EQ(Lwo_GetMorphOffset(object, 0, 3, &offset), 1);
    EXPECT_FLOAT_EQ(offset.z, 2.0f);
    EXPECT_EQ(Lwo_GetMorphOffset(object, 0, 2, &offset), 0);
}

// A clip chunk of one sub-chunk.
Be Clip(uint32_t number, const char* id, const Be& data)
{
    // The number is what surfaces refer to, and it is independent of the position in the file's
    // clip list.
    Be b;
    b.U32(number).Sub(id, data);
    return b;
}

TEST_F(LwoTest, ClipsNameStillImagesAndSequenceFrames)
{
    Be c = SquareChunks();
    // The sequence asks for 3 digits and runs from frame 5 to 9, both included, so it has 5
    // images. Folders are cut off at either kind of slash, which the mixed paths test. Block 0
    // uses clip 2 and block 1 uses clip 1, so mixing up block order and clip numbers would show.
    c.Chunk("CLIP", Clip(1, "STIL", Be().Text("C:\\Art/Kart\\wheel.bmp")))
        .Chunk("CLIP", Clip(2, "ISEQ", Be().U8(3).U8(1).U16(0).U16(0).U16(5).U16(9).Text("D:/Work/Data/Fx\\flame").Text(
                                           ".bmp")))
        .Chunk("CLIP", Clip(3, "STIL", Be().Text("sky.bmp")))
        .Chunk("SURF",
               test::Surface("A", Be().Sub("BLOK", Be().Sub("IMAP", Be().U16(0x8000).Sub("CHAN", Be().Id("COLR")))
                                                       .Sub("IMAG", Be().U16(2)))
                                      .Sub("BLOK", Be().Sub("IMAP", Be().U16(0x8000).Sub("CHAN", Be().Id("DIFF")))
                                                       .Sub("IMAG", Be().U16(1)))
                                      .Sub("RIMG", Be().U16(3))
                                      .Sub("REFL", Be().F32(0.3f).U16(0))));
    Write("clips.lwo", test::Form("LWO2", c));
    LwoObject* object = Load("clips");
    ASSERT_NE(object, nullptr);
    ASSERT_EQ(object->clipCount, 3u);
    EXPECT_STREQ(object->clips[1].sequencePrefix, "flame");
    EXPECT_STREQ(object->clips[1].sequenceSuffix, ".bmp");
    ASSERT_EQ(object->surfaces[0].blockCount, 2u);
    EXPECT_EQ(std::string(object->surfaces[0].blocks[1].channel, 4), "DIFF");

    uint32_t count = 0;
    const char* name = nullptr;
    ASSERT_EQ(Lwo_GetImageCount(object, 0, 0, &count), 1);
    EXPECT_EQ(count, 5u);
    // Frames count from the start of the sequence: frame 2 is 5 + 2 = 7, padded to "007". A still
    // image gives the same name for every frame asked for.
    struct Frame
    {
        uint32_t block, frame;
        const char* name;
    } frames[] = {{0, 2, "flame007.bmp"}, {0, 0, "flame005.bmp"}, {1, 0, "wheel.bmp"}, {1, 4, "wheel.bmp"}};
    for (const Frame& f : frames)
    {
        ASSERT_EQ(Lwo_GetImageName(object, 0, f.block, f.frame, &name), 1);
        EXPECT_STREQ(name, f.name);
    }
    ASSERT_EQ(Lwo_GetImageCount(object, 0, 1, &count), 1);
    EXPECT_EQ(count, 1u);
    float reflection = 0;
    ASSERT_EQ(Lwo_GetReflectionImage(object, 0, &name, &reflection), 1);
    EXPECT_STREQ(name, "sky.bmp");
    EXPECT_FLOAT_EQ(reflection, 0.3f);
}

TEST_F(LwoTest, PlanarProjectionFollowsTheBlockAxis)
{
    // Projection needs just a surface with blocks, so both are built on the stack without a file,
    // and nothing here goes to Lwo_Destroy.
    LwoBlock block{};
    std::memcpy(block.channel, "COLR", 4);
    block.size = Vector3d{2, 4, 8};
    block.centre = Vector3d{1, 1, 1};
    LwoSurface surface{};
    surface.blocks = &block;
    surface.blockCount = 1;
    const Vector3d point{2, 2, 3};
    // The point lies (1, 1, 2) from the centre; divided by the size (2, 4, 8) that is (0.5, 0.25,
    // 0.25). Adding 0.5 puts the centre in the middle of the image, and v is flipped. Along X this
    // gives 0.75 and 0.25, along Y or Z 1 and 0.25. With two axis bits set one projection must
    // still come out, and with none the call fails.
    struct Case
    {
        uint16_t axis;
        int ok;
        float u, v;
    } cases[] = {
        {kLwoAxisX, 1, 0.25f + 0.5f, 1 - (0.25f + 0.5f)},
        {kLwoAxisY, 1, 0.5f + 0.5f, 1 - (0.25f + 0.5f)},
        {kLwoAxisZ, 1, 0.5f + 0.5f, 1 - (0.25f + 0.5f)},
        {kLwoAxisY | kLwoAxisZ, 1, 1.0f, 0.25f},
        {0, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        block.axisFlags = c.axis;
        float u = -1, v = -1;
        ASSERT_EQ(Lwo_ProjectPlanarUv(&surface, "COLR", &point, &u, &v), c.ok) << c.axis;
        if (c.ok)
        {
            EXPECT_FLOAT_EQ(u, c.u) << c.axis;
            EXPECT_FLOAT_EQ(v, c.v) << c.axis;
        }
    }
    // The last case left no axis set, which fails by itself. A valid axis makes sure that the
    // missing "DIFF" block is the cause here.
    block.axisFlags = kLwoAxisZ;
    float u, v;
    EXPECT_EQ(Lwo_ProjectPlanarUv(&surface, "DIFF", &point, &u, &v), 0);
}

// A unit cube of six quads wound outwards, its surface smoothing at the angle.
std::string Cube(float degrees)
{
    // SMAN holds the angle in radians. There is no PTAG chunk, so all six quads fall back to the
    // one surface.
    Be c;
    c.Chunk("TAGS", test::Tags({"Cube"}))
        .Chunk("PNTS", test::Points({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 0, 0, 1, 1, 0, 1, 1, 1, 1, 0, 1, 1}))
        .Chunk("POLS", test::Faces({{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {3, 7, 6, 2}, {0, 4, 7, 3}, {1, 2, 6, 5}}))
        .Chunk("SURF", test::Surface("Cube", Be().Sub("SMAN", Be().F32(float(degrees * M_PI / 180.0)))));
    return test::Form("LWO2", c);
}

TEST_F(LwoTest, CubeCornersSmoothOnlyWithinTheAngle)
{
    // Neighbouring faces of a cube meet at 90 degrees, so the two angles lie just below and just
    // above it: the first must keep every edge hard and the second must smooth them all.
    Write("sharp.lwo", Cube(89.5f));
    Write("round.lwo", Cube(91.0f));
    const float third = 1.0f / std::sqrt(3.0f);
    for (const char* name : {"sharp", "round"})
    {
        LwoObject* object = Load(name);
        ASSERT_NE(object, nullptr);
        // The corner normals queried below do not exist until this has run.
        Lwo_ComputeNormals(object);
        const bool round = name[0] == 'r';
        for (uint32_t p = 0; p < object->polygonCount; ++p)
        {
            const Vector3d face = object->polygons[p].faceNormal;
            // For a unit vector the absolute parts add up to 1 only when it lies along an axis, as
            // each cube face must.
            EXPECT_NEAR(std::fabs(face.x) + std::fabs(face.y) + std::fabs(face.z), 1.0f, 1e-6f);
            for (uint32_t k = 0; k < 4; ++k)
            {
                Vector3d n{}, at{};
                ASSERT_EQ(Lwo_GetCornerNormal(object, p, k, &n), 1);
                Lwo_GetCornerPosition(object, p, k, &at);
                if (!round)
                {
                    EXPECT_NEAR(n.x, face.x, 1e-6f);
                    EXPECT_NEAR(n.y, face.y, 1e-6f);
                    EXPECT_NEAR(n.z, face.z, 1e-6f);
                    continue;
                }
                // Outwards from the cube's centre along the corner's diagonal.
                EXPECT_NEAR(n.x, (at.x * 2 - 1) * third, 1e-5f) << p << k;
                // A coordinate of 0 maps to -1 and 1 maps to +1. Averaging three perpendicular
                // face normals gives such a diagonal, and dividing by the square root of 3 makes
                // it unit length.
                EXPECT_NEAR(n.y, (at.y * 2 - 1) * third, 1e-5f) << p << k;
                EXPECT_NEAR(n.z, (at.z * 2 - 1) * third, 1e-5f) << p << k;
            }
        }
    }
}

TEST_F(LwoTest, TwoPointPolygonHasNoNormalAndLeavesItsNeighboursAlone)
{
    Be c;
    // The second polygon is a line that shares points 0 and 1 with the triangle. The wide angle of
    // 162 degrees invites smoothing between them, so a bad normal from the line would spread to
    // those corners.
    c.Chunk("TAGS", test::Tags({"A"}))
        .Chunk("PNTS", test::Points({0, 0, 0, 1, 0, 0, 0, 1, 0}))
        .Chunk("POLS", test::Faces({{0, 1, 2}, {0, 1}}))
        .Chunk("SURF", test::Surface("A", Be().Sub("SMAN", Be().F32(float(M_PI * 0.9)))));
    Write("line.lwo", test::Form("LWO2", c));
    LwoObject* object = Load("line");
    ASSERT_NE(object, nullptr);
    Lwo_ComputeNormals(object);
    const Vector3d zero = object->polygons[1].faceNormal;
    EXPECT_EQ(zero.x, 0.0f);
    EXPECT_EQ(zero.y, 0.0f);
    EXPECT_EQ(zero.z, 0.0f);
    for (uint32_t k = 0; k < 3; ++k)
    {
        Vector3d n{};
        // Two of these corners touch the line, yet all three must keep the triangle's own normal
        // along z.
        ASSERT_EQ(Lwo_GetCornerNormal(object, 0, k, &n), 1);
        EXPECT_FLOAT_EQ(n.z, 1.0f);
    }
}

TEST_F(LwoTest, TruncatedAndForeignFilesFailCleanly)
{
    const std::string good = test::Form("LWO2", SquareChunks());
    // The cut at 11 bytes falls inside the form type, which ends at byte 12, and the last entry is
    // a complete file of another type.
    const std::string cases[] = {
        "",
        "FORM",
        good.substr(0, 11),
        good.substr(0, 40), // cut inside the points: no polygons, no surface is wrong yet
        test::Form("ILBM", Be().Chunk("BODY", Be().U32(1))),
    };
    int index = 0;
    for (const std::string& bytes : cases)
    {
        const std::string name = "cut" + std::to_string(index++);
        Write(name + ".lwo", bytes);
        LwoObject* object = Load(name.c_str());
        // A damaged file may either fail or load as an object without polygons. In the second case
        // computing normals must cope with having nothing to work on.
        if (object)
        {
            EXPECT_EQ(object->polygonCount, 0u) << name;
            Lwo_ComputeNormals(object);
        }
    }
    LwoObject* none = nullptr;
    // Destroying must accept both a pointer to null and null itself, so cleanup code needs no
    // checks.
    Lwo_Destroy(&none);
    Lwo_Destroy(nullptr);
}
} // namespace
