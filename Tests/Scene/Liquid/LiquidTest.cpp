/*
 * Checks the liquid module from single wave heights up to a whole mesh surface. Liquid_Sample
 * takes no liquid and reads whichever one is current, so the sampling tests create a liquid, add
 * waves, make it current and then sample. The current liquid and the wave clock are shared by the
 * whole module, which is why the fixture drops the current liquid before the engine goes down and
 * the clock test compares differences. The configuration test instead reads the compiled files in
 * the game folder.
 */
#include "Scene/Liquid/Liquid.h"

#include "../SceneFixture.h"
#include "Engine/Base/Hash.h"
#include "LiquidSurfaceFixture.h"
#include "Support/TestSupport.h"

#include <cmath>

namespace
{
// The engine started in the game folder, which holds the compiled liquid configuration.
class LiquidTest : public test::SceneTest
{
protected:
    test::ScopedWorkingDir cwd{KILN_GAME_DIR};

    void TearDown() override
    {
        Liquid_SetCurrent(nullptr);
        test::SceneTest::TearDown();
    }
};

// A wave adds (sin(distance) + 1) * 0.5 * amplitude to the depth, so it never dips below it: at
// the crest (1 + 1) * 0.5 * 2 gives 2, and at the trough 0. A range fades the wave linearly, so at
// 5 of 10 half is left, and from 10 on nothing. Range 0 means no fading.
TEST_F(LiquidTest, WaveHeightsAtTheEdgeCases)
{
    struct Case
    {
        const char* what;
        float depth;
        bool wave; // amplitude 2, frequency 1, speed 0 at the origin
        uint32_t range;
        float x;
        float expected;
    } cases[] = {
        {"no waves is the depth", 0.5f, false, 0, 1.0f, 0.5f},
        {"crest", 0.0f, true, 0, kHalfPi, 2.0f},
        {"trough", 0.0f, true, 0, kThreeHalfPi, 0.0f},
        {"range reached", 0.0f, true, 10, 10.0f, 0.0f},
        {"beyond range", 0.0f, true, 10, 12.0f, 0.0f},
        {"half the range halves the wave", 0.0f, true, 10, 5.0f, 0.5f * (std::sin(5.0f) + 1.0f) * 0.5f * 2.0f},
        // The point's height counts in the distance: depth 2 moves the crest.
        {"depth counts in the distance", 2.0f, true, 0, kHalfPi,
         2.0f + (std::sin(std::sqrt(kHalfPi * kHalfPi + 4.0f)) + 1.0f)},
    };
    for (const Case& c : cases)
    {
        Liquid* liquid = Liquid_Create();
        ASSERT_NE(liquid, nullptr);
        liquid->depth = c.depth;
        if (c.wave)
        {
            ASSERT_NE(Liquid_AddWave(liquid, nullptr, 0.0f, 2.0f, 1.0f, c.range), nullptr);
        }
        Liquid_SetCurrent(liquid);
        // No case expects a negative height, so -1 shows up a sample that writes nothing.
        float height = -1.0f;
        Liquid_Sample(c.x, 0.0f, &height, nullptr);
        EXPECT_NEAR(height, c.expected, 1e-5f) << c.what;
        Liquid_Destroy(&liquid);
        EXPECT_EQ(liquid, nullptr);
    }
}

// Both cases must give a straight up normal for different reasons: the first wave has no height,
// while the second has height but no sampling distance to measure a slope over.
TEST_F(LiquidTest, NormalsOfFlatAndSlopedSurfaces)
{
    struct Case
    {
        const char* what;
        float resolution;
        float amplitude;
    } cases[] = {
        {"flat", 0.25f, 0.0f},
        {"zero resolution", 0.0f, 1.0f},
    };
    for (const Case& c : cases)
    {
        Liquid* liquid = Liquid_Create();
        liquid->normalResolution = c.resolution;
        Liquid_AddWave(liquid, nullptr, 0.0f, c.amplitude, 1.0f, 0);
        Liquid_SetCurrent(liquid);
        Vector3d normal{};
        Liquid_Sample(1.0f, 2.0f, nullptr, &normal);
        EXPECT_FLOAT_EQ(normal.x, 0.0f) << c.what;
        EXPECT_FLOAT_EQ(normal.y, 1.0f) << c.what;
        EXPECT_FLOAT_EQ(normal.z, 0.0f) << c.what;
        Liquid_Destroy(&liquid);
    }
    // A ring rising away from the origin along +x tilts the normal back towards it, unit length.
    Liquid* liquid = Liquid_Create();
    Liquid_AddWave(liquid, nullptr, 0.0f, 1.0f, 1.0f, 0);
    Liquid_SetCurrent(liquid);
    Vector3d normal{};
    // At distance 0.5 the sine is still climbing towards its crest at about 1.57, so the height
    // grows with x and the normal leans to negative x.
    Liquid_Sample(0.5f, 0.0f, nullptr, &normal);
    EXPECT_LT(normal.x, 0.0f);
    EXPECT_GT(normal.y, 0.0f);
    EXPECT_NEAR(Vec3_Length(&normal), 1.0f, 1e-5f);
    Liquid_Destroy(&liquid);
    // Destroying the current liquid makes the default one current again, so no dangling pointer
    // stays behind.
    EXPECT_EQ(Liquid_GetCurrent(), Liquid_Find("default", 0));
}

TEST_F(LiquidTest, ClockStepIsCappedAndMovesTheWaves)
{
    struct Case
    {
        float step;
        float advance;
    } cases[] = {{0.5f, 0.04f}, {0.04f, 0.04f}, {0.01f, 0.01f}, {0.0f, 0.0f}};
    for (const Case& c : cases)
    {
        // The clock keeps running across the cases, so each one measures its own advance. A step
        // of 0.5 counts as 0.04, while steps up to 0.04 pass unchanged.
        const float before = Liquid_GetTime();
        Liquid_AdvanceTime(c.step);
        EXPECT_NEAR(Liquid_GetTime() - before, c.advance, 1e-6f) << c.step;
    }
    Liquid* liquid = Liquid_Create();
    // Speed 10 makes a single step of 0.04 enough to change the height at a fixed point.
    Liquid_AddWave(liquid, nullptr, 10.0f, 1.0f, 1.0f, 0);
    Liquid_SetCurrent(liquid);
    float first = 0.0f, second = 0.0f;
    Liquid_Sample(1.0f, 0.0f, &first, nullptr);
    Liquid_AdvanceTime(0.04f);
    Liquid_Sample(1.0f, 0.0f, &second, nullptr);
    EXPECT_NE(first, second);
    Liquid_Destroy(&liquid);
}

TEST_F(LiquidTest, LoadsTheSampleConfigurationAndFindsByNameOrHash)
{
    // The return value is the number of liquids loaded, so a missing file gives 0.
    EXPECT_EQ(Liquid_Load("Configs\\NoSuchLiquid.cfg"), 0u);
    // The sample pond and Circuit01's ford.
    ASSERT_EQ(Liquid_Load("Configs\\Liquid.cfg"), 2u);
    Liquid* pond = Liquid_Find("Objects\\Samples\\&L_Pond.lwo", 0);
    ASSERT_NE(pond, nullptr);
    const Liquid* ford = Liquid_Find("Levels\\Circuit01\\&L_Ford.lwo", 0);
    ASSERT_NE(ford, nullptr);
    EXPECT_NE(ford, pond);
    EXPECT_EQ(ford->waveCount, 2u);
    // Names match whatever their letter case, and a null name makes the search use the hash. An
    // unknown name gives null and not the default liquid.
    EXPECT_EQ(Liquid_Find("objects\\samples\\&l_pond.LWO", 0), pond);
    EXPECT_EQ(Liquid_Find(nullptr, Hash_String("OBJECTS\\SAMPLES\\&L_POND.LWO", 0, 1)), pond);
    EXPECT_EQ(Liquid_Find("Objects\\Samples\\Lake.lwo", 0), nullptr);
    EXPECT_FLOAT_EQ(pond->depth, 0.0f);
    EXPECT_FLOAT_EQ(pond->normalResolution, 0.25f);
    ASSERT_EQ(pond->waveCount, 2u);
    // These numbers repeat the second wave of the pond in the configuration, so the two must
    // change together.
    const LiquidWave* wave = pond->waves[1];
    EXPECT_EQ(wave->liquid, pond);
    EXPECT_FLOAT_EQ(wave->centreX, 3.0f);
    EXPECT_FLOAT_EQ(wave->centreZ, -2.0f);
    EXPECT_FLOAT_EQ(wave->speed, 1.5f);
    EXPECT_FLOAT_EQ(wave->amplitude, 0.03f);
    EXPECT_FLOAT_EQ(wave->frequency, 5.0f);
    EXPECT_EQ(wave->range, 6u);
}

TEST_F(LiquidTest, TenWavesAtMostAndNoLiquidsAfterShutdown)
{
    Liquid* liquid = Liquid_Create();
    const float centre[2] = {1.0f, 2.0f};
    for (uint32_t i = 0; i < kLiquidMaxWaves; ++i)
        ASSERT_NE(Liquid_AddWave(liquid, centre, 0.0f, 1.0f, 1.0f, 0), nullptr);
    // A full liquid refuses the wave with null and keeps its count, so callers must check the
    // result.
    EXPECT_EQ(Liquid_AddWave(liquid, centre, 0.0f, 1.0f, 1.0f, 0), nullptr);
    EXPECT_EQ(liquid->waveCount, kLiquidMaxWaves);
    EXPECT_FLOAT_EQ(liquid->waves[9]->centreZ, 2.0f);
    Liquid_SetCurrent(liquid);

    // After shutdown nothing can be created, but sampling must still work without a current
    // liquid: it gives height 0 and a normal pointing up.
    Liquid_Shutdown();
    EXPECT_EQ(Liquid_GetCurrent(), nullptr);
    EXPECT_EQ(Liquid_Create(), nullptr);
    float height = -1.0f;
    Vector3d normal{};
    Liquid_Sample(0.0f, 0.0f, &height, &normal);
    EXPECT_FLOAT_EQ(height, 0.0f);
    EXPECT_FLOAT_EQ(normal.y, 1.0f);
    Liquid_Init();
    EXPECT_NE(Liquid_GetCurrent(), nullptr);
}

// A surface made by hand over the floor grid, for one known liquid and a
// raised base under every vertex.
TEST_F(LiquidTest, SurfaceUpdateMovesTheVerticesWithinReach)
{
    Mesh* mesh = Mesh_Load("Objects\\Samples\\Floor", 0);
    ASSERT_NE(mesh, nullptr);
    ASSERT_NE(mesh->data->atomic, nullptr);
    Liquid* liquid = Liquid_Create();
    liquid->depth = 1.0f;
    Liquid_AddWave(liquid, nullptr, 0.0f, 0.5f, 2.0f, 0);
    test::LiquidSurfaceOf of(mesh, liquid, 0.25f);
    const LiquidSurface& surface = of.surface;
    const int32_t vertexCount = static_cast<int32_t>(of.bases.size());
    ASSERT_GT(vertexCount, 0);
    float radius = 0.0f;
    Mesh_GetBoundingSphere(mesh, nullptr, &radius);
    Node* node = Node_Create(nullptr);
    const float before = surface.vertices[0].y;

    // The distance is one more than 40000 plus the squared bounding radius, so the vertices must
    // stay as they were. The liquid becomes current all the same.
    Liquid_UpdateSurface(mesh, node, 40000.0f + radius * radius + 1.0f);
    EXPECT_EQ(surface.vertices[0].y, before) << "out of reach";
    EXPECT_EQ(Liquid_GetCurrent(), liquid);

    // The samples below read the current liquid, so dropping it here proves that the update
    // selects the surface's own.
    Liquid_SetCurrent(nullptr);
    Liquid_UpdateSurface(mesh, node, 50.0f);
    for (int32_t i = 0; i < vertexCount; ++i)
    {
        const RwV3d& v = surface.vertices[i];
        float height = 0.0f;
        // The update changes heights and leaves the clock alone, so sampling at the vertex's own x
        // and z gives the same wave height.
        Liquid_Sample(v.x, v.z, &height, nullptr);
        EXPECT_NEAR(v.y, height + 0.25f, 1e-5f) << i;
        // Depth 1 plus base 0.25 is the lowest point, and the wave adds between 0 and its
        // amplitude 0.5, so 1.75 is the highest.
        EXPECT_GE(v.y, 1.25f - 1e-5f);
        EXPECT_LE(v.y, 1.75f + 1e-5f);
        if (surface.normals)
        {
            EXPECT_FLOAT_EQ(surface.normals[i].y, 1.0f);
        }
    }

    // The surface lives on this function's stack, so the mesh must let go of it before it is
    // destroyed.
    mesh->data->liquidSurface = nullptr;
    Liquid_UpdateSurface(mesh, node, 50.0f); // no liquid: nothing
    Node_Destroy(&node);
    Mesh_Destroy(&mesh);
    Liquid_Destroy(&liquid);
}
} // namespace
