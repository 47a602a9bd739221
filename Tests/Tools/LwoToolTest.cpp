/*
 * Checks the tools that make models and bitmaps from text against the engine's own reader. A
 * description is parsed by LwoText_Parse into a source, the writer turns its object into bytes or
 * a file, and Lwo_Load reads the file back, so a pass means that writer and reader agree. The
 * fixture works in a temporary folder and keeps the loaded objects until its TearDown, which
 * releases them before the file system stops. Several tests stop earlier and look at the parsed
 * points, the bytes, the error texts or single pixels. The last one runs in the built game folder
 * and loads the samples there.
 */
#include "Engine/Data/Config.h"
#include "Engine/Data/FileSys.h"
#include "Scene/Lwo/Lwo.h"
#include "Support/TestSupport.h"
#include "Tools/LwoShapes.h"
#include "Tools/LwoText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
class LwoToolTest : public ::testing::Test
{
protected:
    // Declared before the working directory, which is built from its path; members are destroyed
    // in reverse order, so the directory guard ends first.
    test::TempDir dir;
    test::ScopedWorkingDir cwd{dir.Path()};
    std::vector<LwoObject*> objects;

    void SetUp() override
    {
        // Made here because Write puts its files in this folder without creating it.
        std::filesystem::create_directories("DATA/Objects");
        FileSys_Init();
        Lwo_Init();
    }
    void TearDown() override
    {
        // Taken by reference, since Lwo_Destroy wants the address of the pointer.
        for (LwoObject*& object : objects)
            Lwo_Destroy(&object);
        FileSys_Shutdown();
    }

    // The description written as DATA/Objects/NAME.lwo and read back.
    LwoObject* RoundTrip(const std::string& name, const std::string& text, int32_t layer = -1)
    {
        // A layer of -1 loads all the layers, as the chunk order test shows by its triangle
        // counts.
        LwoSource source;
        std::string error;
        EXPECT_TRUE(LwoText_Parse(text, &source, &error)) << error;
        return Write(name, source.object, layer);
    }
    LwoObject* Write(const std::string& name, const LwoDesc& desc, int32_t layer = -1)
    {
        std::string error;
        EXPECT_TRUE(LwoWrite_File(desc, "DATA/Objects/" + name + ".lwo", &error)) << error;
        // The file is written with its ending and forward slashes but loaded by the engine's kind
        // of name, without the ending. A failed load returns null without reporting it, so callers
        // assert on the result.
        LwoObject* object = Lwo_Load(("Objects\\" + name).c_str(), layer);
        if (object)
            objects.push_back(object);
        return object;
    }
};

TEST_F(LwoToolTest, DescriptionsReadBackAsWritten)
{
    // Covers the statements for surfaces, clips and maps in one object. Point 2 has no uv and
    // point 1 no colour on purpose, so that missing values are tested too.
    LwoObject* o = RoundTrip("crate", R"(# a crate
clip crate.bmp
clip sky.bmp
sequence flame 3 1 3 .bmp
surface Crate
  colour 1 0.5 0.25
  diffuse 0.8
  luminosity 0.1
  specular 0.4
  smoothing 30
  double-sided
  texture COLR crate.bmp uv main
  environment sky.bmp
  reflection 0.6
surface Floor
  planar COLR flame y size 4 1 4 centre 0 0 0
  vertex-colours paint
layer 3 Body
point 0 0 0
uv main 0 0
rgb paint 1 0 0 1
point 1 0 0
uv main 1 0.25
point 0 1 0
rgb paint 0 0 1 0.5
tri 0 1 2 Crate
tri 2 1 0 Floor
)");
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->format, kLwoFormatLwo2);
    EXPECT_EQ(o->layerNumber, 3u);
    ASSERT_EQ(o->surfaceCount, 2u);
    // Triangles refer to surfaces by their place in the description, from 0.
    EXPECT_EQ(o->polygons[0].surface, 0u);
    EXPECT_EQ(o->polygons[1].surface, 1u);

    const LwoSurface& crate = o->surfaces[0];
    EXPECT_STREQ(crate.name, "Crate");
    EXPECT_EQ(crate.colour, Colour_PackFloatsRGB(1, 0.5f, 0.25f));
    EXPECT_FLOAT_EQ(crate.diffuse, 0.8f);
    EXPECT_FLOAT_EQ(crate.luminosity, 0.1f);
    EXPECT_FLOAT_EQ(crate.specular, 0.4f);
    EXPECT_FLOAT_EQ(crate.transparency, 0.0f);
    // The text gives the smoothing angle in degrees; the loaded surface holds its cosine.
    EXPECT_NEAR(crate.smoothingThreshold, std::cos(30 * M_PI / 180), 1e-6);
    EXPECT_EQ(crate.flags, kLwoDoubleSided);
    const char* name = nullptr;
    float reflection = 0;
    ASSERT_EQ(Lwo_GetReflectionImage(o, 0, &name, &reflection), 1);
    EXPECT_STREQ(name, "sky.bmp");
    EXPECT_FLOAT_EQ(reflection, 0.6f);
    ASSERT_EQ(Lwo_GetImageName(o, 0, 0, 0, &name), 1);
    EXPECT_STREQ(name, "crate.bmp");

    // Corners 0, 1 and 2 of the first triangle are the points of the same numbers. Point 2 was
    // given no uv, so its lookup must report nothing found.
    struct Uv
    {
        uint32_t corner;
        int found;
        float u, v;
    } uvs[] = {{0, 1, 0, 0}, {1, 1, 1, 0.25f}, {2, 0, 0, 0}};
    for (const Uv& c : uvs)
    {
        float u = -1, v = -1;
        ASSERT_EQ(Lwo_GetCornerUv(o, 0, c.corner, &u, &v), c.found) << c.corner;
        if (c.found)
        {
            EXPECT_FLOAT_EQ(u, c.u);
            EXPECT_FLOAT_EQ(v, c.v); // the file holds 1 - v, the reader turns it back
        }
    }

    const LwoSurface& floor = o->surfaces[1];
    ASSERT_EQ(floor.blockCount, 1u);
    EXPECT_EQ(floor.blocks[0].axisFlags, kLwoAxisY);
    EXPECT_FLOAT_EQ(floor.blocks[0].size.x, 4.0f);
    uint32_t count = 0;
    ASSERT_EQ(Lwo_GetImageCount(o, 1, 0, &count), 1);
    EXPECT_EQ(count, 3u);
    // The sequence has three digits and runs from 1 to 3, so frame index 2 is the image
    // flame003.bmp.
    ASSERT_EQ(Lwo_GetImageName(o, 1, 0, 2, &name), 1);
    EXPECT_STREQ(name, "flame003.bmp");
    Colour colour = 0;
    // The second triangle lists its points as 2 1 0, so corner 0 is point 2, blue at half alpha,
    // and corner 1 is point 1, which has no colour. Colour_PackFloats takes the alpha first.
    ASSERT_EQ(Lwo_GetCornerColour(o, 1, 0, &colour), 1); // point 2
    EXPECT_EQ(colour, Colour_PackFloats(0.5f, 0, 0, 1));
    ASSERT_EQ(Lwo_GetCornerColour(o, 1, 2, &colour), 1); // point 0
    EXPECT_EQ(colour, Colour_PackFloatsRGB(1, 0, 0));
    EXPECT_EQ(Lwo_GetCornerColour(o, 1, 1, &colour), 0);
}

// Chunk identifiers of a file in order, failing on an odd size.
std::vector<std::string> ChunkOrder(const std::string& bytes)
{
    std::vector<std::string> ids;
    // An IFF file starts with 12 bytes of FORM, size and type; after them come chunks with an
    // 8-byte header, a name of four letters and a size.
    for (size_t at = 12; at + 8 <= bytes.size();)
    {
        const auto* b = reinterpret_cast<const uint8_t*>(bytes.data() + at + 4);
        // The size is big-endian: the bytes 0, 0, 1, 2 mean 258.
        const uint32_t size = uint32_t(b[0]) << 24 | b[1] << 16 | b[2] << 8 | b[3];
        EXPECT_EQ(size % 2, 0u) << bytes.substr(at, 4);
        ids.push_back(bytes.substr(at, 4));
        // Steps by the bare size. A chunk of odd size would be followed by a padding byte that
        // this walk does not skip, which is why odd sizes are reported above.
        at += 8 + size;
    }
    return ids;
}

TEST_F(LwoToolTest, ChunksComeInTheReadersOrderWithEvenSizes)
{
    LwoSource source;
    std::string error;
    ASSERT_TRUE(LwoText_Parse("clip a.bmp\nsurface S\n texture COLR a.bmp uv main\nlayer 0\nbox 1 1 1 S uv main\n"
                              "layer 1\npoint 0 0 0\npoint 1 0 0\npoint 0 1 0\ntri 0 1 2 S\n",
                              &source, &error))
        << error;
    // Entries name a point, a triangle and the values. The first holds for point 0 in triangle 0
    // alone, the second, with -1, for point 1 wherever it is used; so this one map must come out
    // as both a VMAP and a VMAD chunk.
    source.object.layers[1].maps.push_back(LwoMap{"TXUV", "main", {{0, 0, {0.5f, 0.5f}}, {1, -1, {0, 0}}}});
    const std::vector<std::string> order = ChunkOrder(LwoWrite_Bytes(source.object));
    const std::vector<std::string> expected = {"TAGS", "LAYR", "PNTS", "BBOX", "VMAP", "POLS", "PTAG", "LAYR",
                                               "PNTS", "BBOX", "VMAP", "POLS", "PTAG", "VMAD", "CLIP", "SURF"};
    EXPECT_EQ(order, expected);

    LwoObject* o = Write("order", source.object);
    ASSERT_NE(o, nullptr);
    // Twelve triangles from the box and one from the second layer, which therefore has index 12
    // below.
    EXPECT_EQ(o->polygonCount, 13u);
    float u = 0, v = 0;
    ASSERT_EQ(Lwo_GetCornerUv(o, 12, 0, &u, &v), 1); // the per-triangle value of the second layer
    EXPECT_FLOAT_EQ(u, 0.5f);
    ASSERT_EQ(Lwo_GetCornerUv(o, 12, 1, &u, &v), 1);
    EXPECT_FLOAT_EQ(u, 0.0f);
    // Asking for layer 1 leaves the box out.
    LwoObject* second = Write("order", source.object, 1);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->polygonCount, 1u);
}

TEST_F(LwoToolTest, ShapesAreTrianglesFacingTheirWay)
{
    // The counts follow from the shape's divisions: a wheel has 4 triangles to a side, so 12 sides
    // make 48; a cone has 2, which makes 24; a grid of 4 by 4 squares has 32. The sky's 4 rings of
    // 16 give 16 at the top and 32 for each of the other three.
    struct Case
    {
        const char* shape;
        uint32_t triangles;
        int facing; // 1 outwards from the inside point, -1 inwards, 2 up
        Vector3d inside;
    } cases[] = {
        {"box 2 1 3 S", 12, 1, {0, 0, 0}},
        {"wheel 0.5 0.3 12 S", 48, 1, {0, 0, 0}},
        {"cone 0.5 2 12 S", 24, 1, {0, 0.5f, 0}},
        {"box 4 1 1 S turn z 90 at 10 0 0", 12, 1, {10, 0, 0}},
        {"wheel 0.5 0.3 12 S turn y 90 at 0 2 -3", 48, 1, {0, 2, -3}},
        {"sky 100 4 16 S", 16 + 3 * 2 * 16, -1, {0, 0, 0}},
        {"grid 10 10 4 S", 32, 2, {0, 0, 0}},
        {"track 20000 12 S", 20000, 2, {0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        LwoObject* o = RoundTrip("shape", std::string("surface S\n") + c.shape + " uv main\n");
        ASSERT_NE(o, nullptr) << c.shape;
        EXPECT_EQ(o->polygonCount, c.triangles) << c.shape;
        ASSERT_EQ(o->uvMapCount, 1u);
        // Each point must have a uv of its own.
        EXPECT_EQ(o->uvMaps[0].entryCount, o->pointCount) << c.shape;
        // Fills in the face normals that the loop reads.
        Lwo_ComputeNormals(o);
        int wrong = 0;
        for (uint32_t p = 0; p < o->polygonCount; ++p)
        {
            const LwoPolygon& polygon = o->polygons[p];
            EXPECT_EQ(polygon.cornerCount, 3u);
            Vector3d centre{0, 0, 0};
            for (uint32_t k = 0; k < 3; ++k)
            {
                const Vector3d& q = o->points[o->cornerPoints[polygon.firstCorner + k]];
                centre = Vector3d{centre.x + q.x / 3, centre.y + q.y / 3, centre.z + q.z / 3};
            }
            const Vector3d& n = polygon.faceNormal;
            // Positive when the triangle faces away from the inside point: the right side of a box
            // 2 wide has normal (1, 0, 0) and centre x 1, which gives 1.
            const float outwards =
                n.x * (centre.x - c.inside.x) + n.y * (centre.y - c.inside.y) + n.z * (centre.z - c.inside.z);
            // Multiplying by the facing turns the test round for the sky, which is seen from
            // within. Ground must point up to within about 25 degrees. A triangle without area has
            // no usable normal and counts as wrong.
            const bool right = c.facing == 2 ? n.y > 0.9f : c.facing * outwards > 0;
            wrong += !right;
        }
        EXPECT_EQ(wrong, 0) << c.shape;
    }
}

TEST_F(LwoToolTest, PlacedShapesTurnAboutTheOriginThenMove)
{
    // The case that turns about x and then moves up 3 tells the order: the depth of 2 becomes the
    // height, from 2 to 4. Moving first would swing the box away from that spot.
    struct Case
    {
        const char* shape;
        Vector3d low, high; // of the points
    } cases[] = {
        {"box 4 1 2 S", {-2, -0.5f, -1}, {2, 0.5f, 1}},
        {"box 4 1 2 S at 10 0 -5", {8, -0.5f, -6}, {12, 0.5f, -4}},
        {"box 4 1 2 S turn y 90", {-1, -0.5f, -2}, {1, 0.5f, 2}},
        {"box 4 1 2 S turn z 90", {-0.5f, -2, -1}, {0.5f, 2, 1}},
        {"box 4 1 2 S turn x 90 at 0 3 0", {-2, 2, -0.5f}, {2, 4, 0.5f}},
        {"cone 1 2 8 S at 0 5 0 uv main", {-1, 5, -1}, {1, 7, 1}},
    };
    for (const Case& c : cases)
    {
        LwoSource source;
        std::string error;
        ASSERT_TRUE(LwoText_Parse(std::string("surface S\n") + c.shape + "\n", &source, &error)) << error;
        // Starts inside out, so the first point sets both ends.
        Vector3d low{1e9f, 1e9f, 1e9f}, high{-1e9f, -1e9f, -1e9f};
        for (const LwoVec3& p : source.object.layers[0].points)
        {
            low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
            high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
        }
        for (int k = 0; k < 3; ++k)
        {
            // Reads the three coordinates as an array, which relies on x, y and z being floats
            // stored one after another.
            EXPECT_NEAR((&low.x)[k], (&c.low.x)[k], 1e-4f) << c.shape << " axis " << k;
            EXPECT_NEAR((&high.x)[k], (&c.high.x)[k], 1e-4f) << c.shape << " axis " << k;
        }
    }
}

// The sample track (and the vehicle benchmark's road) is the track shape: its
// bytes stay as they were, the signs of its zeros included.
TEST_F(LwoToolTest, TheSampleTracksBytesStayAsTheyWere)
{
    LwoSource source;
    std::string error;
    ASSERT_TRUE(LwoText_Parse(test::ReadFile(std::string(KILN_DATA_SOURCE_DIR) + "/DATA/Tracks/Sample/Track.lwd"),
                              &source, &error))
        << error;
    const std::string bytes = LwoWrite_Bytes(source.object);
    // The 64-bit FNV-1a hash, whose multiplication is meant to wrap. The bytes are taken as
    // unsigned, because a negative char would change the high bits.
    uint64_t fnv = 14695981039346656037ull;
    for (unsigned char b : bytes)
        fnv = (fnv ^ b) * 1099511628211ull;
    // The size is compared as well, so a failure tells a changed length from changed contents. A
    // deliberate change to the shape or the writer needs both numbers renewed.
    EXPECT_EQ(bytes.size(), 515378u);
    EXPECT_EQ(fnv, 2513857600381073714ull);
}

TEST_F(LwoToolTest, MalformedDescriptionsNameTheirLine)
{
    // The number before the colon is the line of the description, counted from 1. Texts are
    // compared in full, so rewording a message means changing it here.
    struct Case
    {
        const char* text;
        const char* error;
    } cases[] = {
        {"surface S\nbogus 1\n", "2: unknown statement \"bogus\""},
        {"tri 0 1 2 S\n", "1: no surface \"S\""},
        {"surface S\n texture COLR missing.bmp uv main\n", "2: no clip \"missing.bmp\""},
        {"surface S\n planar COLR\n", "2: \"planar\" needs more values"},
        {"point 1 2 x\n", "1: \"x\" is not a number"},
        {"uv main 0 0\n", "1: a value needs a point before it"},
        {"bitmap a.bmp 4 4 plaid 1 2 3\n", "1: unknown pattern \"plaid\""},
        {"sequence f 3 5 2 .bmp\n", "1: a sequence needs digits and its last frame at or after its first"},
        {"surface S\nbox 1 1 1 S uv\n", "2: \"box\" needs more values"},
        {"surface S\nbox 1 1 1 S turn w 90\n", "2: the axis is x, y or z"},
        {"surface S\ncone 1 1 8 S at 1 2\n", "2: \"cone\" needs more values"},
        {"surface S\nwheel 1 1 8 S spin\n", "2: unexpected \"spin\""},
    };
    for (const Case& c : cases)
    {
        LwoSource source;
        std::string error;
        EXPECT_FALSE(LwoText_Parse(c.text, &source, &error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }

    LwoSource source;
    std::string error;
    // The parser accepts a triangle that names a point not given; the writer's check is what
    // refuses it.
    ASSERT_TRUE(LwoText_Parse("surface S\npoint 0 0 0\ntri 0 0 1 S\n", &source, &error));
    EXPECT_FALSE(LwoWrite_Check(source.object, &error));
    EXPECT_EQ(error, "a triangle names point 1, which does not exist");
    // Two surface names that differ only in case also pass the parser and are refused by the
    // check.
    ASSERT_TRUE(LwoText_Parse("surface S\nsurface s\n", &source, &error));
    EXPECT_FALSE(LwoWrite_Check(source.object, &error));
}

TEST_F(LwoToolTest, BitmapsAreBottomUpTwentyFourBitFiles)
{
    BitmapDesc b{"t.bmp", 16, 9, BitmapPattern::Checker, {255, 0, 0}, {0, 0, 255}};
    const std::string bytes = Bitmap_Bytes(b);
    // Rows are padded to a multiple of four bytes. 16 pixels take 48 and need none; 13 would take
    // 39 and be padded to 40.
    const uint32_t stride = (16 * 3 + 3) & ~3u;
    // 54 bytes of headers, 14 for the file and 40 for the image, and then 9 rows of 48: 486 in
    // all.
    ASSERT_EQ(bytes.size(), 54u + stride * 9);
    EXPECT_EQ(bytes.substr(0, 2), "BM");
    // The low byte of the header's bits per pixel.
    EXPECT_EQ(uint8_t(bytes[28]), 24);
    // Top-left pixel (the last row in the file) is the first colour, as BGR.
    const size_t topLeft = 54 + stride * 8;
    EXPECT_EQ(uint8_t(bytes[topLeft + 2]), 255);
    EXPECT_EQ(uint8_t(bytes[topLeft]), 0);
    uint8_t rgb[3];
    Bitmap_Pixel(b, 8, 0, rgb);
    EXPECT_EQ(rgb[2], 255);
    b.pattern = BitmapPattern::Gradient;
    // Bitmap_Pixel counts its rows from the top, unlike the file. Row 8 is the last of nine, where
    // the gradient must have fully reached the second colour.
    Bitmap_Pixel(b, 0, 8, rgb);
    EXPECT_EQ(rgb[0], 0);
    EXPECT_EQ(rgb[2], 255);
}

// A mottle tiles: a texture's step from its last column to its first, and from
// its last row to its first, is no bigger than its steps inside.
TEST_F(LwoToolTest, NoiseBitmapsTileAndSpanTheirColours)
{
    for (uint32_t size : {16u, 64u, 256u})
    {
        const BitmapDesc b{"n.bmp", size, size, BitmapPattern::Noise, {40, 80, 20}, {200, 160, 100}};
        // Coordinates wrap, so asking for the column after the last gives the first, as when the
        // texture is repeated. The range check runs on each pixel read.
        const auto red = [&](uint32_t x, uint32_t y) {
            uint8_t rgb[3];
            Bitmap_Pixel(b, x % size, y % size, rgb);
            EXPECT_GE(rgb[0], 40);
            EXPECT_LE(rgb[0], 200);
            return int(rgb[0]);
        };
        int inside = 0, wrap = 0, low = 255, high = 0;
        for (uint32_t y = 0; y < size; ++y)
            for (uint32_t x = 0; x < size; ++x)
            {
                const int step = std::max(std::abs(red(x + 1, y) - red(x, y)), std::abs(red(x, y + 1) - red(x, y)));
                // The last column and row step across the seam, so their differences go into wrap
                // and the others into inside.
                int& most = x + 1 == size || y + 1 == size ? wrap : inside;
                most = std::max(most, step);
                low = std::min(low, red(x, y));
                high = std::max(high, red(x, y));
            }
        // One level of slack allows for rounding to whole bytes.
        EXPECT_LE(wrap, inside + 1) << size;
        EXPECT_GT(high - low, 60) << size; // of the 160 between the colours
    }
    BitmapPattern pattern;
    EXPECT_TRUE(Bitmap_Parse("noise", &pattern));
    EXPECT_EQ(pattern, BitmapPattern::Noise);
}
} // namespace

namespace
{
// The sample objects the build writes into the game's data folder.
TEST(LwoSamples, TheBuiltSamplesLoadWithTheirFeatures)
{
    // This test has no fixture, so it changes to the built game folder and starts and stops the
    // engine parts itself.
    test::ScopedWorkingDir cwd{KILN_GAME_DIR};
    FileSys_Init();
    Lwo_Init();
    Config_Init();
    struct Sample
    {
        const char* path;
        uint32_t polygons; // 0: any
        uint32_t surfaces;
        const char* feature; // "uv", "planar", "colours", "sequence", "environment" or ""
    } samples[] = {
        {"Objects\\Samples\\TexturedBox", 12, 1, "uv"},
        {"Objects\\Samples\\Floor", 128, 1, "planar"},
        {"Objects\\Samples\\Painted", 6, 1, "colours"},
        {"Objects\\Samples\\TwoLayer", 12 + 64, 2, ""},
        {"Objects\\Samples\\&AW_Glass", 2, 1, ""},
        {"Objects\\Samples\\T_Bush", 12, 1, "uv"},
        {"Objects\\Samples\\A_Fence_ZW", 12, 1, "uv"},
        {"Objects\\Samples\\Rock", 0, 1, ""},
        {"Objects\\Samples\\Rock[LOD_0]", 0, 1, ""},
        {"Objects\\Samples\\Rock[LOD_1]", 0, 1, ""},
        {"Objects\\Samples\\Flame", 12, 1, "sequence"},
        {"Objects\\Samples\\Chrome", 0, 1, "environment"},
        {"Objects\\Samples\\&L_Pond", 512, 1, "uv"},
        {"Objects\\Samples\\Sky", 0, 1, "uv"},
        {"Tracks\\Sample\\Track", 20000, 1, "uv"},
    };
    for (const Sample& s : samples)
    {
        LwoObject* o = Lwo_Load(s.path, -1);
        ASSERT_NE(o, nullptr) << s.path;
        if (s.polygons)
        {
            EXPECT_EQ(o->polygonCount, s.polygons) << s.path;
        }
        EXPECT_EQ(o->surfaceCount, s.surfaces) << s.path;
        const std::string feature = s.feature;
        uint32_t count = 0;
        const char* name = nullptr;
        if (feature == "uv")
        {
            float u, v;
            EXPECT_EQ(Lwo_GetCornerUv(o, 0, 0, &u, &v), 1) << s.path;
            ASSERT_EQ(Lwo_GetImageName(o, 0, 0, 0, &name), 1) << s.path;
            // Image names are relative to the folder the object was loaded from.
            EXPECT_TRUE(File_Exists((std::string(o->directory) + "\\" + name).c_str())) << name;
        }
        else if (feature == "planar")
        {
            float u, v;
            const Vector3d corner{1.25f, 0, 1.25f};
            EXPECT_EQ(Lwo_ProjectPlanarUv(&o->surfaces[0], "COLR", &corner, &u, &v), 1);
            // A corner 1.25 out must land on the edge of the image, which pins the size of the
            // projection.
            EXPECT_FLOAT_EQ(u, 1.0f);
        }
        else if (feature == "colours")
        {
            Colour c;
            EXPECT_EQ(Lwo_GetCornerColour(o, 0, 0, &c), 1);
        }
        else if (feature == "sequence")
        {
            ASSERT_EQ(Lwo_GetImageCount(o, 0, 0, &count), 1);
            EXPECT_EQ(count, 3u);
            for (uint32_t frame = 0; frame < count; ++frame)
            {
                ASSERT_EQ(Lwo_GetImageName(o, 0, 0, frame, &name), 1);
                EXPECT_TRUE(File_Exists((std::string(o->directory) + "\\" + name).c_str())) << name;
            }
        }
        else if (feature == "environment")
        {
            // The strength is not needed here, so null is passed for it.
            ASSERT_EQ(Lwo_GetReflectionImage(o, 0, &name, nullptr), 1);
            EXPECT_TRUE(File_Exists((std::string(o->directory) + "\\" + name).c_str())) << name;
        }
        Lwo_Destroy(&o);
    }
    // Starts at -1, so the 1 below must come from the lookup: layer number 1 is the second in the
    // file, counted from 0.
    int32_t ordinal = -1;
    EXPECT_EQ(Lwo_FindLayerByNumber("Objects\\Samples\\TwoLayer", 1, &ordinal), 1);
    EXPECT_EQ(ordinal, 1);

    ConfigEntry* sqt = Config_Load("objects\\samples\\flame001.sqt");
    ASSERT_NE(sqt, nullptr);
    // Four steps over the three images of the flame, going up to the last and back through the
    // middle one.
    EXPECT_STREQ(Config_GetValue(sqt, "SQT::IndexList"), "0,1,2,1");
    Config_Release(sqt);
    ConfigEntry* liquid = Config_Load("Configs\\Liquid.cfg");
    ASSERT_NE(liquid, nullptr);
    ConfigEntry* pond = Config_FirstChild(liquid, "Liquid");
    ASSERT_NE(pond, nullptr);
    // The entry's key is the object's path with its ending, while the sample above is loaded
    // without it.
    EXPECT_STREQ(pond->key, "Objects\\Samples\\&L_Pond.lwo");
    Config_Release(liquid);
    FileSys_Shutdown();
}
} // namespace
