/*
 * Draws small hand-built geometries through the fixture's camera and compares pixels, draw
 * counters, reference counts and return values with figures worked out by hand. A drawing test
 * usually makes a material, builds a geometry on it, wraps that in an atomic, draws after Begin
 * and reads pixels of the colour raster. The atomic takes over the geometry's reference, while the
 * fixture keeps its own reference to a material until End, so tests that use the material helper
 * finish with End even if they drew nothing. Atomics and their frames stay listed until teardown;
 * lights and bone hierarchies are destroyed by the test that made them.
 */
#include "../KitFixture.h"

#include "Kits/Graphics/Image/RwTexture.h"
#include "Kits/Graphics/World/KitWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <vector>

namespace
{
using namespace kittest;

// The pixels are copied in one block, so their number must be width times height and the raster's
// rows must follow each other without padding. The caller owns the returned texture and drops its
// reference once a material holds it.
RwTexture* SolidTexture(const std::vector<RwRGBA>& pixels, int width, int height)
{
    RwRaster* raster = RwRasterCreate(width, height, 32, rwRASTERTYPETEXTURE | rwRASTERFORMAT8888);
    RwUInt8* p = RwRasterLock(raster, 0, rwRASTERLOCKWRITE);
    std::memcpy(p, pixels.data(), pixels.size() * 4);
    RwRasterUnlock(raster);
    RwTexture* texture = RwTextureCreate(raster);
    // Nearest filtering keeps a texel's colour unmixed across its whole part of the square, so a
    // test can read one pixel per quadrant and expect the exact texel.
    RwTextureSetFilterMode(texture, rwFILTERNEAREST);
    return texture;
}

class KitGeometry : public KitRender
{
protected:
    void SetUp() override
    {
        KitRender::SetUp();
        const RwBBox box{{200, 200, 200}, {-200, -200, -200}};
        world = RpWorldCreate(&box);
        RpWorldAddCamera(world, camera);
    }
    void TearDown() override
    {
        // Atomics go first because they still refer to their frames and may still be in the world;
        // the world goes before the base fixture takes down what it set up, the camera among it.
        for (RpAtomic* a : atomics)
            RpAtomicDestroy(a);
        for (RwFrame* f : frames)
            RwFrameDestroy(f);
        RpWorldDestroy(world);
        KitRender::TearDown();
    }

    // A square facing the camera at depth z, half-size h, centred at (x, y), of one material.
    RpGeometry* Square(float x, float y, float z, float h, RwUInt32 format, RpMaterial* material)
    {
        // Normals are added to whatever format the caller asks for, since the loop below writes
        // them without checking for their array.
        RpGeometry* g = RpGeometryCreate(4, 2, format | rpGEOMETRYNORMALS);
        RwV3d* v = RpMorphTargetGetVertices(RpGeometryGetMorphTarget(g, 0));
        RwV3d* n = RpMorphTargetGetVertexNormals(RpGeometryGetMorphTarget(g, 0));
        const RwV3d corners[4] = {{x - h, y + h, z}, {x + h, y + h, z}, {x + h, y - h, z}, {x - h, y - h, z}};
        const RwTexCoords uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        for (int i = 0; i < 4; ++i)
        {
            v[i] = corners[i];
            // The camera looks along +z, so a normal of -z points back at it. A light shining
            // along +z then meets the surface at cosine 1.
            n[i] = RwV3d{0, 0, -1};
            // Texture coordinates exist just for the textured formats, so a null array means there
            // is nothing to fill. Corner 0, the upper left, gets (0, 0), which puts the texture's
            // first row at the top.
            if (RwTexCoords* t = RpGeometryGetVertexTexCoords(g, 1))
                t[i] = uv[i];
        }
        // The two triangles share the diagonal from corner 0 to corner 2 and run round the square
        // in the same direction, so culling treats them alike.
        RpTriangle* t = RpGeometryGetTriangles(g);
        RpGeometryTriangleSetVertexIndices(g, &t[0], 0, 1, 2);
        RpGeometryTriangleSetVertexIndices(g, &t[1], 0, 2, 3);
        RpGeometryTriangleSetMaterial(g, &t[0], material);
        RpGeometryTriangleSetMaterial(g, &t[1], material);
        EXPECT_TRUE(RpGeometryUnlock(g));
        return g;
    }

    // Takes over the caller's reference to the geometry. A caller that wants to go on using the
    // geometry by itself, or to share it between atomics, must add a reference for each call.
    RpAtomic* Atomic(RpGeometry* geometry, bool inWorld = true)
    {
        RpAtomic* a = RpAtomicCreate();
        RwFrame* f = RwFrameCreate();
        RpAtomicSetGeometry(a, geometry, 0);
        RpGeometryDestroy(geometry); // the atomic holds it
        RpAtomicSetFrame(a, f);
        if (inWorld)
            RpWorldAddAtomic(world, a);
        atomics.push_back(a);
        frames.push_back(f);
        return a;
    }

    // The list keeps the creating reference until End. After that a material lives on just through
    // the geometries that use it, which is why reference counts read before End include one for
    // the fixture.
    RpMaterial* Material(RwRGBA colour)
    {
        RpMaterial* m = RpMaterialCreate();
        RpMaterialSetColor(m, &colour);
        materials.push_back(m);
        return m;
    }

    // Plain pointers without ownership: the test destroys both lights and then the frame, which
    // the sun refers to until it is gone.
    struct Lights
    {
        RpLight* sun;
        RpLight* sky;
        RwFrame* sunFrame;
    };
    // In the world: a half-bright sun whose at row, +z, shines away from the
    // camera onto the squares, and a quarter-bright sky.
    Lights SunAndSky()
    {
        Lights lights{RpLightCreate(rpLIGHTDIRECTIONAL), RpLightCreate(rpLIGHTAMBIENT), RwFrameCreate()};
        RpLightSetFrame(lights.sun, lights.sunFrame);
        const RwRGBAReal half{0.5f, 0.5f, 0.5f, 1.0f}, quarter{0.25f, 0.25f, 0.25f, 1.0f};
        RpLightSetColor(lights.sun, &half);
        RpLightSetColor(lights.sky, &quarter);
        RpWorldAddLight(world, lights.sun);
        RpWorldAddLight(world, lights.sky);
        return lights;
    }

    // The assertion sits in a helper, so a failure here leaves the helper but not the calling
    // test, which goes on to draw and reports further failures.
    void Begin()
    {
        const RwRGBA black{0, 0, 0, 255};
        RwCameraClear(camera, &black, rwCAMERACLEARIMAGE | rwCAMERACLEARZ);
        ASSERT_TRUE(RwCameraBeginUpdate(camera));
    }
    // Some tests have already ended their update, or never began one, and call this to give back
    // the fixture's material references. Clearing the list keeps a second call from releasing them
    // twice.
    void End()
    {
        RwCameraEndUpdate(camera);
        for (RpMaterial* m : materials)
            RpMaterialDestroy(m);
        materials.clear();
    }

    // Teardown destroys whatever this points to, so a test that destroys the world early must set
    // it to null.
    RpWorld* world = nullptr;
    std::vector<RpAtomic*> atomics;
    std::vector<RwFrame*> frames;
    std::vector<RpMaterial*> materials;
};

TEST_F(KitGeometry, LitTexturedSquareTakesTheWorldsLights)
{
    RwTexture* texture = SolidTexture({{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}}, 2, 2);
    RpMaterial* m = Material({255, 255, 255, 255});
    RpMaterialSetTexture(m, texture);
    RwTextureDestroy(texture); // the material holds it
    RpAtomic* lit = Atomic(Square(0, 0, 10, 5, rpGEOMETRYTEXTURED | rpGEOMETRYLIGHT, m));
    RpAtomic* outside = Atomic(Square(0, 0, 10, 5, rpGEOMETRYTEXTURED | rpGEOMETRYLIGHT, m), false);

    auto [sun, sky, sunFrame] = SunAndSky();
    // The sky was added by the helper already. Adding it again must leave the count at 2; a second
    // entry would also light the square twice and raise the expected 191.
    RpWorldAddLight(world, sky);
    EXPECT_EQ(RpWorldGetNumLights(world), 2);

    // The square's half-size 5 at depth 10 just fills the view, whose half-size is 0.5 per unit of
    // depth. The picture is 64 pixels wide, so pixels 16 and 48 lie in the middle of the texels.
    // The lit share is 0.5 * 1 + 0.25 = 0.75, and 0.75 * 255 gives 191.
    Begin();
    ASSERT_TRUE(RpAtomicRender(lit));
    // Three quarters of each texel: half from the sun, a quarter from the sky.
    EXPECT_TRUE(Near(Pixel(colour, 16, 16), 191, 0, 0));
    EXPECT_TRUE(Near(Pixel(colour, 48, 16), 0, 191, 0));
    EXPECT_TRUE(Near(Pixel(colour, 16, 48), 0, 0, 191));
    EXPECT_TRUE(Near(Pixel(colour, 48, 48), 191, 191, 191));
    // Outside the world no light reaches it.
    RwRenderStateSet(rwRENDERSTATEZTESTENABLE, Value(0));
    ASSERT_TRUE(RpAtomicRender(outside));
    EXPECT_TRUE(Near(Pixel(colour, 16, 16), 0, 0, 0));
    RwRenderStateSet(rwRENDERSTATEZTESTENABLE, Value(1));
    End();

    // Destroying a light also takes it out of the world, which the count of 0 checks. The frame
    // goes last because the sun is attached to it.
    RpLightDestroy(sun);
    RpLightDestroy(sky);
    RwFrameDestroy(sunFrame);
    EXPECT_EQ(RpWorldGetNumLights(world), 0);
}

TEST_F(KitGeometry, PointAndSpotLightsReachByDistanceAndCone)
{
    // Lit per corner: each corner is 12.25 from the light at the camera, at
    // cosine 0.8165 both to the square's normal and to the light's axis (+z).
    RpAtomic* lit = Atomic(Square(0, 0, 10, 5, rpGEOMETRYLIGHT, Material({255, 255, 255, 255})));
    // The distance is sqrt(5 * 5 + 5 * 5 + 10 * 10) = 12.25 and the cosine 10 / 12.25 = 0.8165.
    // With radius 100 the light falls off linearly to 1 - 0.1225 = 0.8775, so full is 0.8775 *
    // 0.8165 = 0.7165, or 183 of 255.
    const float d = std::sqrt(150.0f), c = 10 / d;
    const float full = (1 - d / 100) * c;
    struct Case
    {
        RwInt32 type;
        float cone;
        // The corner's angle from the axis is acos(0.8165), about 0.616 radians, which lies
        // between the two cone angles 0.5 and 0.7. The soft spot scales by (0.8165 - 0.7648) / (1
        // - 0.7648) = 0.22, which leaves about 40 of 255.
        float expected;
    } cases[] = {
        {rpLIGHTPOINT, 0, full},
        {rpLIGHTSPOT, 0.7f, full},                                             // inside the cone
        {rpLIGHTSPOT, 0.5f, 0},                                                // outside it
        {rpLIGHTSPOTSOFT, 0.7f, full * (c - std::cos(0.7f)) / (1 - std::cos(0.7f))}, // fading to the edge
    };
    RwFrame* at = RwFrameCreate();
    RwRenderStateSet(rwRENDERSTATEZTESTENABLE, Value(0));
    for (const Case& k : cases)
    {
        RpLight* light = RpLightCreate(k.type);
        RpLightSetFrame(light, at);
        RpLightSetRadius(light, 100);
        RpLightSetConeAngle(light, k.cone);
        RpWorldAddLight(world, light);
        Begin();
        RpAtomicRender(lit);
        const int v = int(255 * k.expected + 0.5f);
        // The corners are equally lit, so interpolation gives the centre the same value. Lighting
        // worked out per pixel would give 0.9 here for the point light, at distance 10 and cosine
        // 1, and fail.
        EXPECT_TRUE(Near(Pixel(colour, 32, 32), v, v, v)) << k.type << " " << k.cone << " " << v;
        RwCameraEndUpdate(camera);
        // The light must leave the world before the next round, or the next case would be lit by
        // two lights at once.
        RpLightDestroy(light);
    }
    RwFrameDestroy(at);
    End();
}

TEST_F(KitGeometry, GeometryDrawsAgainAfterTheDeviceIsRemade)
{
    RpAtomic* a = Atomic(Square(0, 0, 10, 5, rpGEOMETRYPRELIT, Material({0, 255, 0, 255})));
    // Round 0 draws in the first context and round 1 draws the same atomic in the one made after
    // it. The restart at the end of round 1 leaves a running engine for teardown.
    for (int round = 0; round < 2; ++round)
    {
        Begin();
        RpAtomicRender(a);
        EXPECT_TRUE(Near(Pixel(colour, 32, 32), 0, 255, 0)) << round;
        RwCameraEndUpdate(camera);
        // A new context: the geometry's buffers and the programs are made again.
        ASSERT_TRUE(RwEngineStop());
        ASSERT_TRUE(RwEngineStart());
        // The new context starts from its own defaults, so the remembered render states are reset
        // to match it; culling is then switched off again for the next draw.
        kit::RenderStatesReset();
        RwRenderStateSet(rwRENDERSTATECULLMODE, Value(rwCULLMODECULLNONE));
    }
    End();
}

TEST_F(KitGeometry, LinearFogRunsFromTheFogDistanceToTheFarPlane)
{
    RpAtomic* a = Atomic(Square(0, 0, 10, 5, 0, Material({0, 0, 0, 255})));
    RwCameraSetFogDistance(camera, 5);
    // The far plane is the end of the fog as well as of the view. At depth 10 the share kept is
    // (20 - 10) / (20 - 5) = 2/3, and the other third of white adds 85 to the black square.
    RwCameraSetFarClipPlane(camera, 20);
    RwRenderStateSet(rwRENDERSTATEFOGENABLE, Value(1));
    RwRenderStateSet(rwRENDERSTATEFOGTYPE, Value(rwFOGTYPELINEAR));
    RwRenderStateSet(rwRENDERSTATEFOGCOLOR, Value(int32_t(0xFFFFFFFFu)));
    Begin();
    RpAtomicRender(a);
    // Depth 10 of 5 to 20 keeps two thirds of the black square.
    EXPECT_TRUE(Near(Pixel(colour, 32, 32), 85, 85, 85));
    // The second draw lies at the same depth as the first, in the same update, and must still
    // replace it. The test therefore relies on equal depths passing the depth test.
    RwRenderStateSet(rwRENDERSTATEFOGENABLE, Value(0));
    RpAtomicRender(a);
    EXPECT_TRUE(Near(Pixel(colour, 32, 32), 0, 0, 0));
    End();
}

TEST_F(KitGeometry, TranslucentMaterialBlendsOverWhatIsBehind)
{
    // Half-size 10 at depth 20 fills the picture, while half-size 2.5 at depth 10 covers pixels 16
    // to 48. Pixel (4, 4) thus shows the back square alone and (32, 32) the mixture.
    RpAtomic* back = Atomic(Square(0, 0, 20, 10, rpGEOMETRYPRELIT, Material({0, 0, 255, 255})));
    RpAtomic* front = Atomic(Square(0, 0, 10, 2.5f, rpGEOMETRYPRELIT, Material({255, 0, 0, 128})));
    Begin();
    // The back square has to be drawn first: blending takes what is already in the raster. An
    // alpha of 128 weighs red by 128 / 255 = 0.502 and leaves 0.498 of the blue, giving 128 and
    // 127.
    RpAtomicRender(back);
    RpAtomicRender(front);
    EXPECT_TRUE(Near(Pixel(colour, 4, 4), 0, 0, 255));
    const RwRGBA mixed = Pixel(colour, 32, 32);
    EXPECT_NEAR(mixed.red, 128, 2);
    EXPECT_NEAR(mixed.blue, 127, 2);
    End();
}

TEST_F(KitGeometry, EnvironmentMapAddsTheSecondTexture)
{
    // With a single texel the reflected texture coordinates don't matter: wherever the map is
    // sampled, it gives 200 green.
    RwTexture* shine = SolidTexture({{0, 200, 0, 255}}, 1, 1);
    RpMaterial* m = Material({100, 0, 0, 255});
    RpMatFXMaterialSetEffects(m, rpMATFXEFFECTENVMAP);
    ASSERT_TRUE(RpMatFXMaterialSetupEnvMap(m, shine, nullptr, FALSE, 0.5f));
    RwTextureDestroy(shine);
    // Both atomics use the same material with the effect set up. The first shows that the material
    // alone changes nothing until effects are enabled on the atomic as well.
    RpAtomic* plain = Atomic(Square(0, 0, 10, 5, 0, m));
    RpAtomic* shiny = Atomic(Square(0, 0, 10, 5, 0, m));
    RpMatFXAtomicEnableEffects(shiny);
    RwRenderStateSet(rwRENDERSTATEZTESTENABLE, Value(0));
    Begin();
    RpAtomicRender(plain);
    EXPECT_TRUE(Near(Pixel(colour, 32, 32), 100, 0, 0));
    RpAtomicRender(shiny);
    // The map is added on top, scaled by its coefficient: 0.5 * 200 = 100 green, next to the
    // unchanged 100 red.
    EXPECT_TRUE(Near(Pixel(colour, 32, 32), 100, 100, 0));
    End();
}

TEST_F(KitGeometry, CameraValuesGoOncePerUpdateAndTheMatrixOncePerDraw)
{
    RpMaterial* red = Material({255, 0, 0, 255});
    RpMaterial* green = Material({0, 255, 0, 255});
    RpGeometry* two = RpGeometryCreate(8, 4, rpGEOMETRYNORMALS | rpGEOMETRYLIGHT);
    RwV3d* v = RpMorphTargetGetVertices(RpGeometryGetMorphTarget(two, 0));
    // Two rows of four vertices. The triangles below take i and i + 1 from the first row and i + 4
    // from the second; for the last one, i = 3, that is 3, 4 and 7.
    for (int i = 0; i < 8; ++i)
        v[i] = RwV3d{float(i % 4), float(i / 4), 10};
    RpTriangle* t = RpGeometryGetTriangles(two);
    for (int i = 0; i < 4; ++i)
    {
        RpGeometryTriangleSetVertexIndices(two, &t[i], RwUInt32(i), RwUInt32(i + 1), RwUInt32(i + 4) % 8);
        // Alternating materials give two groups of two triangles, so one atomic costs two draw
        // calls although it has four triangles.
        RpGeometryTriangleSetMaterial(two, &t[i], i % 2 ? green : red);
    }
    ASSERT_TRUE(RpGeometryUnlock(two));
    std::vector<RpAtomic*> many;
    // Ten atomics share one geometry. The helper uses up a reference for each, and the one from
    // creation is dropped after the loop.
    for (int i = 0; i < 10; ++i)
        many.push_back(Atomic(RpGeometryAddRef(two)));
    RpGeometryDestroy(two);
    RpLight* sky = RpLightCreate(rpLIGHTAMBIENT);
    RpWorldAddLight(world, sky);

    for (int frame = 0; frame < 2; ++frame)
    {
        // The counters are running totals, so this must be a copy; a pointer or reference would
        // move along with them and each difference would be 0.
        const RpAtomicDrawCounts before = *RpAtomicGetDrawCounts();
        Begin();
        for (RpAtomic* a : many)
            RpAtomicRender(a);
        RwCameraEndUpdate(camera);
        const RpAtomicDrawCounts& after = *RpAtomicGetDrawCounts();
        // The ten atomics share one camera and one set of lights, so those values go up once per
        // update, while the matrix differs by atomic and goes up ten times.
        EXPECT_EQ(after.passUploads - before.passUploads, 1u);
        EXPECT_EQ(after.lightUploads - before.lightUploads, 1u);
        EXPECT_EQ(after.modelUploads - before.modelUploads, 10u); // both materials share one program
        EXPECT_EQ(after.drawCalls - before.drawCalls, 20u);       // one draw per material
        // The camera's and the lights' buffers stay bound to their blocks.
        EXPECT_LE(after.blockBinds - before.blockBinds, frame == 0 ? 2u : 0u);
        // Drawing must not send vertices again, not even in the first frame. Programs may still be
        // made in frame 0, so just frame 1 is held to making none.
        EXPECT_EQ(after.vertexUploads, before.vertexUploads);
        if (frame == 1)
        {
            EXPECT_EQ(after.programsMade, before.programsMade);
        }
    }
    End();
    RpLightDestroy(sky);
}

TEST_F(KitGeometry, LargeGeometryDrawsWithThirtyTwoBitIndices)
{
    // More than 65536 vertices, so the triangle's indices, 69997 to 69999, don't fit in 16 bits.
    // Cut to 16 bits, 69997 would become 4461, a vertex that was not set here, and the triangle
    // would be missing.
    const RwInt32 n = 70000;
    RpMaterial* m = Material({255, 255, 0, 255});
    RpGeometry* g = RpGeometryCreate(n, 1, 0);
    RwV3d* v = RpMorphTargetGetVertices(RpGeometryGetMorphTarget(g, 0));
    v[n - 3] = RwV3d{-5, 5, 10};
    v[n - 2] = RwV3d{5, 5, 10};
    v[n - 1] = RwV3d{5, -5, 10};
    RpTriangle* t = RpGeometryGetTriangles(g);
    RpGeometryTriangleSetVertexIndices(g, t, RwUInt32(n - 3), RwUInt32(n - 2), RwUInt32(n - 1));
    RpGeometryTriangleSetMaterial(g, t, m);
    ASSERT_TRUE(RpGeometryUnlock(g));
    EXPECT_TRUE(g->wideIndices);
    RpAtomic* a = Atomic(g);
    Begin();
    RpAtomicRender(a);
    // The triangle has its corners at the upper left, upper right and lower right, so it covers
    // the half above the diagonal. The lower left pixel must keep the clear colour.
    EXPECT_TRUE(Near(Pixel(colour, 60, 4), 255, 255, 0)); // inside the triangle's upper right
    EXPECT_TRUE(Near(Pixel(colour, 4, 60), 0, 0, 0));
    End();
}

TEST_F(KitGeometry, UnlockRefusesTrianglesNamingWhatIsMissing)
{
    RpMaterial* m = Material({255, 255, 255, 255});
    struct Case
    {
        RwUInt32 a, b, c;
        bool withMaterial;
        // With three vertices the highest valid index is 2, so index 3 is refused, and so is a
        // triangle without a material.
        bool ok;
    } cases[] = {{0, 1, 2, true, true}, {0, 1, 3, true, false}, {0, 1, 2, false, false}};
    for (const Case& k : cases)
    {
        RpGeometry* g = RpGeometryCreate(3, 1, 0);
        RpTriangle* t = RpGeometryGetTriangles(g);
        RpGeometryTriangleSetVertexIndices(g, t, k.a, k.b, k.c);
        if (k.withMaterial)
            RpGeometryTriangleSetMaterial(g, t, m);
        EXPECT_EQ(RpGeometryUnlock(g) != nullptr, k.ok) << k.c << k.withMaterial;
        // A refused geometry is still the caller's and is destroyed like the others.
        RpGeometryDestroy(g);
    }
    // Just the fixture's reference is left, so the geometries gave back theirs, whether or not
    // their unlock succeeded.
    EXPECT_EQ(RpMaterialGetRefCount(m), 1);
    End();
}

TEST_F(KitGeometry, SortByMaterialGroupsTrianglesAndCopiesSharedVertices)
{
    RpMaterial* a = Material({255, 0, 0, 255});
    RpMaterial* b = Material({0, 255, 0, 255});
    RpGeometry* g = RpGeometryCreate(4, 3, rpGEOMETRYPRELIT);
    RwV3d* v = RpMorphTargetGetVertices(RpGeometryGetMorphTarget(g, 0));
    for (int i = 0; i < 4; ++i)
        v[i] = RwV3d{float(i), 0, 0};
    RpTriangle* t = RpGeometryGetTriangles(g);
    // Triangle 0 uses b, so b becomes material 0 although a was created first: materials are
    // numbered as the triangles meet them.
    RpGeometryTriangleSetVertexIndices(g, &t[0], 0, 1, 2);
    RpGeometryTriangleSetMaterial(g, &t[0], b);
    RpGeometryTriangleSetVertexIndices(g, &t[1], 1, 2, 3);
    RpGeometryTriangleSetMaterial(g, &t[1], a);
    RpGeometryTriangleSetVertexIndices(g, &t[2], 2, 3, 0);
    RpGeometryTriangleSetMaterial(g, &t[2], b);
    ASSERT_TRUE(RpGeometryUnlock(g));
    // The callback has no captures, since it is passed as a plain function pointer, so the table
    // has to be static. An entry's position is the new vertex and its value the old one.
    static std::vector<RwUInt32> remap;
    RpGeometry* sorted = RpGeometrySortByMaterial(g, [](const RpGeometry*, RpGeometry*, const RwUInt32* r,
                                                        RwUInt32 n) { remap.assign(r, r + n); });
    ASSERT_NE(sorted, nullptr);
    // Material 0 (b) first: its triangles 0 and 2 use vertices 0, 1, 2, 3; then a's uses copies of 1, 2, 3.
    EXPECT_EQ(remap, (std::vector<RwUInt32>{0, 1, 2, 3, 1, 2, 3}));
    RpTriangle* s = RpGeometryGetTriangles(sorted);
    EXPECT_EQ(s[0].matIndex, 0);
    EXPECT_EQ(s[1].matIndex, 0);
    EXPECT_EQ(s[2].matIndex, 1);
    // The triangle of a used vertices 1, 2 and 3. The four vertices of b come first, so its copies
    // are 4, 5 and 6, and vertex 6 has the position of old vertex 3, with x = 3.
    EXPECT_EQ(s[2].vertIndex[0], 4u);
    EXPECT_EQ(RpMorphTargetGetVertices(RpGeometryGetMorphTarget(sorted, 0))[6].x, 3.0f);
    // One reference is the fixture's, one is held by the source geometry and one by the sorted
    // copy.
    EXPECT_EQ(RpMaterialGetRefCount(a), 3);
    RpGeometryDestroy(sorted);
    RpGeometryDestroy(g);
    End();
}

// Returning the triangle lets the search go on to further hits. The set drops the order of the
// hits, which may differ between the two searches, and distances are rounded to thousandths so
// that tiny differences don't count.
RpCollisionTriangle* Collect(RpCollisionTriangle* triangle, RwReal distance, void* data)
{
    auto* hits = static_cast<std::set<std::pair<RwInt32, int>>*>(data);
    hits->insert({triangle->index, int(distance * 1000 + 0.5f)});
    return triangle;
}

TEST_F(KitGeometry, LinesFindTheSameTrianglesWithAndWithoutCollisionData)
{
    // A grid of 20 by 20 squares in the x-z plane at y = 0.
    const int cells = 20;
    RpMaterial* m = Material({255, 255, 255, 255});
    RpGeometry* g = RpGeometryCreate((cells + 1) * (cells + 1), cells * cells * 2, 0);
    RwV3d* v = RpMorphTargetGetVertices(RpGeometryGetMorphTarget(g, 0));
    for (int j = 0; j <= cells; ++j)
        for (int i = 0; i <= cells; ++i)
            v[j * (cells + 1) + i] = RwV3d{float(i), 0, float(j)};
    RpTriangle* t = RpGeometryGetTriangles(g);
    for (int j = 0, k = 0; j < cells; ++j)
        for (int i = 0; i < cells; ++i)
        {
            // Vertex numbers run along x first, so one step in z is cells + 1 = 21. The two
            // triangles of a square share the diagonal from a to a + 22.
            const RwUInt32 a = RwUInt32(j * (cells + 1) + i);
            RpGeometryTriangleSetVertexIndices(g, &t[k], a, a + cells + 1, a + cells + 2);
            RpGeometryTriangleSetMaterial(g, &t[k++], m);
            RpGeometryTriangleSetVertexIndices(g, &t[k], a, a + cells + 2, a + 1);
            RpGeometryTriangleSetMaterial(g, &t[k++], m);
        }
    ASSERT_TRUE(RpGeometryUnlock(g));
    const RwLine lines[] = {
        {{2.25f, 5, 3.75f}, {2.25f, -5, 3.75f}}, // straight down through one square
        {{0.5f, 1, 0.5f}, {19.5f, -1, 19.5f}},   // diagonally across the grid
        {{5, 1, 5}, {6, 0.5f, 6}},               // ends above it
        {{-1, -1, -1}, {30, -1, 30}},            // below it
    };
    const size_t expected[] = {1, 0, 0, 0};
    for (size_t l = 0; l < 4; ++l)
    {
        std::set<std::pair<RwInt32, int>> plain, tree;
        RpCollisionGeometryForAllIntersections(g, &lines[l], Collect, &plain);
        // The first search ran without the data and the next one uses it. It is destroyed before
        // the next line so that the plain search there starts without it again.
        ASSERT_TRUE(RpCollisionGeometryBuildData(g, nullptr));
        EXPECT_TRUE(RpCollisionGeometryQueryData(g));
        RpCollisionGeometryForAllIntersections(g, &lines[l], Collect, &tree);
        RpCollisionGeometryDestroyData(g);
        EXPECT_EQ(plain, tree) << l;
        if (expected[l])
        {
            EXPECT_EQ(plain.size(), expected[l]) << l;
            // The distance is a fraction of the line: from y = 5 to y = -5 the plane is met
            // halfway, 0.5, stored as 500. The point (2.25, 3.75) lies off the diagonal, so one
            // triangle is hit.
            EXPECT_EQ(plain.begin()->second, 500);
        }
        else if (l > 1)
        {
            EXPECT_TRUE(plain.empty()) << l;
        }
        else
        {
            EXPECT_FALSE(plain.empty());
        }
    }
    RpGeometryDestroy(g);
    End();
}

TEST_F(KitGeometry, AtomicsPlaceTheirSphereAndTakeOtherRenderCallbacks)
{
    RpAtomic* a = Atomic(Square(0, 0, 0, 1, 0, Material({255, 255, 255, 255})));
    RwMatrix* m = RwFrameGetMatrix(RpAtomicGetFrame(a));
    m->right = RwV3d{2, 0, 0};
    m->up = RwV3d{0, 2, 0};
    m->at = RwV3d{0, 0, 2};
    m->pos = RwV3d{3, 4, 5};
    // The matrix was written directly, so the frame has to be told before the atomic's world
    // sphere is read.
    RwFrameUpdateObjects(RpAtomicGetFrame(a));
    const RwSphere* s = RpAtomicGetWorldBoundingSphere(a);
    EXPECT_FLOAT_EQ(s->center.x, 3);
    EXPECT_FLOAT_EQ(s->center.z, 5);
    // The square of half-size 1 has a sphere of radius sqrt(2) about the origin. The matrix
    // doubles it to 2.83 and moves its centre to (3, 4, 5).
    EXPECT_NEAR(s->radius, 2 * std::sqrt(2.0f), 1e-5f);

    static int calls = 0;
    RpAtomicSetRenderCallBack(a, [](RpAtomic* atomic) {
        ++calls;
        return atomic;
    });
    RpAtomicRender(a);
    EXPECT_EQ(calls, 1);
    // Without its flags the atomic is not rendered, so its callback is not called and the count
    // stays at 1.
    RpAtomicSetFlags(a, 0);
    RpAtomicRender(a);
    EXPECT_EQ(calls, 1);
    RpAtomicSetRenderCallBack(a, nullptr);
    EXPECT_EQ(RpAtomicGetRenderCallBack(a), AtomicDefaultRenderCallBack);

    EXPECT_EQ(RpWorldGetNumAtomics(world), 1);
    RpWorldAddAtomic(world, a);
    EXPECT_EQ(RpWorldGetNumAtomics(world), 1);
    RpLight* light = RpLightCreate(rpLIGHTPOINT);
    RpWorldAddLight(world, light);
    RpWorldDestroy(world); // its members leave it
    // Teardown would otherwise destroy the same world a second time.
    world = nullptr;
    EXPECT_EQ(RpAtomicGetWorld(a), nullptr);
    EXPECT_EQ(RpLightGetWorld(light), nullptr);
    RpLightDestroy(light);
    EXPECT_EQ(RpLightCreate(5), nullptr);
    End();
}

TEST_F(KitGeometry, MaterialPluginsAreRegisteredBeforeTheFirstMaterial)
{
    // Static because the constructor and destructor callbacks capture nothing.
    static int made = 0, unmade = 0;
    // The fixture's kit has no material yet.
    const RwInt32 offset = RpMaterialRegisterPlugin(
        4, 0xDEADDEAD, [](void* o, RwInt32 at, RwInt32) { ++made; *reinterpret_cast<void**>(static_cast<char*>(o) + at) = nullptr; return o; },
        [](void* o, RwInt32, RwInt32) { ++unmade; return o; }, nullptr);
    // Plugin data lies behind the material's own fields, so the offset can't be smaller than the
    // structure.
    ASSERT_GE(offset, RwInt32(sizeof(RpMaterial)));
    EXPECT_EQ(RpMaterialRegisterPlugin(4, 0xDEADDEAD, nullptr, nullptr, nullptr), -1);
    RpMaterial* m = Material({1, 2, 3, 4});
    EXPECT_EQ(made, 1);
    EXPECT_EQ(RpMaterialGetPluginOffset(0xDEADDEAD), offset);
    EXPECT_EQ(RpMaterialRegisterPlugin(4, 0xBEEF, nullptr, nullptr, nullptr), -1); // too late
    *reinterpret_cast<const char**>(reinterpret_cast<char*>(m) + offset) = "directive";
    End();
    // Read after End, which drops the last reference to the material and so runs the plugin's
    // destructor.
    EXPECT_EQ(unmade, 1);
}

TEST_F(KitGeometry, SkinsRefuseIndicesAndCountsThatDoNotFit)
{
    const RwMatrixWeights weights[2] = {{1, 0, 0, 0}, {0.5f, 0.5f, 0, 0}};
    RwMatrix inverse[2];
    RwMatrixSetIdentity(&inverse[0]);
    RwMatrixSetIdentity(&inverse[1]);
    const struct
    {
        const char* what;
        RwUInt32 vertices, bones;
        // One byte per weight, the lowest byte for the first weight. 0x0100 names bones 0, 1, 0
        // and 0. In 0x02000100 the top byte names bone 2 of two and is refused, although the
        // weight that goes with it is 0.
        RwUInt32 indices[2];
        bool made;
    } cases[] = {
        {"two bones", 2, 2, {0, 0x0100}, true},
        {"an index byte beyond the bones", 2, 2, {0, 0x02000100}, false},
        {"no bones", 2, 0, {0, 0}, false},
        {"more bones than a hierarchy draws", 2, rpSKINMAXBONES + 1, {0, 0}, false},
        {"no vertices", 0, 2, {0, 0}, false},
    };
    for (const auto& c : cases)
    {
        RpSkin* skin = RpSkinCreate(c.vertices, c.bones, weights, c.indices, inverse);
        EXPECT_EQ(skin != nullptr, c.made) << c.what;
        RpSkinDestroy(skin);
    }
    // Made directly and not through the helper, since this test does not call End; the geometry
    // then holds the last reference.
    RpMaterial* m = RpMaterialCreate();
    RpGeometry* g = Square(0, 0, 10, 2.5f, 0, m);
    RpMaterialDestroy(m);
    RpSkin* two = RpSkinCreate(2, 2, weights, cases[0].indices, inverse);
    EXPECT_EQ(RpSkinGeometrySetSkin(g, two), nullptr) << "a square has four vertices";
    // The refused skin still belongs to the test. Once accepted by a geometry, as in the tests
    // below, it is no longer destroyed here.
    RpSkinDestroy(two);
    RpGeometryDestroy(g);

    const RwUInt32 flags[3] = {rpHANIMPUSHPARENTMATRIX, rpHANIMPOPPARENTMATRIX, 0};
    RpHAnimHierarchy* h = RpHAnimHierarchyCreate(3, flags);
    // The moved bone in the source shows that a copy takes over the nodes and their flags but not
    // the pose.
    RpHAnimHierarchyGetMatrixArray(h)[1].pos = RwV3d{1, 2, 3};
    RpHAnimHierarchy* copy = RpHAnimHierarchyCreateFromHierarchy(h);
    EXPECT_EQ(RpHAnimHierarchyGetNumNodes(copy), 3);
    EXPECT_EQ(RpHAnimHierarchyGetNodeFlags(copy, 1), RwUInt32(rpHANIMPOPPARENTMATRIX));
    EXPECT_EQ(RpHAnimHierarchyGetMatrixArray(copy)[1].pos.y, 0.0f) << "a copy starts at identity";
    RpHAnimHierarchyDestroy(copy);
    RpHAnimHierarchyDestroy(h);
}

TEST_F(KitGeometry, ASkinnedSquareFollowsItsBonesOnlyWithTypeAndHierarchy)
{
    // The top corners follow bone 1, whose inverse rest pose is two and a half
    // units up; the bottom ones bone 0 at rest.
    RpAtomic* a = Atomic(Square(0, 0, 10, 2.5f, 0, Material({255, 255, 255, 255})));
    const RwMatrixWeights weights[4] = {{1, 0, 0, 0}, {1, 0, 0, 0}, {1, 0, 0, 0}, {1, 0, 0, 0}};
    const RwUInt32 indices[4] = {1, 1, 0, 0};
    RwMatrix inverse[2];
    RwMatrixSetIdentity(&inverse[0]);
    RwMatrixSetIdentity(&inverse[1]);
    inverse[1].pos = RwV3d{0, -2.5f, 0};
    RpGeometry* g = RpAtomicGetGeometry(a);
    ASSERT_NE(RpSkinGeometrySetSkin(g, RpSkinCreate(4, 2, weights, indices, inverse)), nullptr);
    RpHAnimHierarchy* h = RpHAnimHierarchyCreate(2, nullptr);
    RwMatrix* bones = RpHAnimHierarchyGetMatrixArray(h);
    // The square covers rows 16 to 48 of 64. Row 24 lies in its upper half, at height 1.25, and
    // row 40 in its lower half, at -1.25.
    const int x = kSize / 2, upper = kSize * 3 / 8, lower = kSize * 5 / 8;
    const auto draw = [&] {
        Begin();
        RpAtomicRender(a);
        // A pixel that is not black counts as drawn, because Begin clears to black and the
        // material is white.
        const bool drawn[2] = {!Near(Pixel(colour, x, upper), 0, 0, 0), !Near(Pixel(colour, x, lower), 0, 0, 0)};
        RwCameraEndUpdate(camera);
        return std::vector<bool>(drawn, drawn + 2);
    };
    const unsigned long uploads = RpAtomicGetDrawCounts()->boneUploads;
    EXPECT_EQ(draw(), (std::vector<bool>{true, true})) << "without a type the square is drawn as it is";
    RpSkinAtomicSetType(a, rpSKINTYPEGENERIC);
    EXPECT_EQ(draw(), (std::vector<bool>{true, true})) << "nor without a hierarchy";
    RpSkinAtomicSetHAnimHierarchy(a, h);
    // With bone 1 at identity the inverse moves the top corners from 2.5 to 0, so the square
    // covers just rows 32 to 48.
    EXPECT_EQ(draw(), (std::vector<bool>{false, true})) << "the top corners sink to the middle";
    // The counter was read before the first draw, so the draws without a type or hierarchy sent no
    // bones and this one sent them once.
    EXPECT_EQ(RpAtomicGetDrawCounts()->boneUploads, uploads + 1);
    bones[1].pos = RwV3d{0, 2.5f, 0};
    EXPECT_EQ(draw(), (std::vector<bool>{true, true})) << "and rise with their bone";
    bones[0].pos = RwV3d{0, 10, 0};
    bones[1].pos = RwV3d{0, 12.5f, 0};
    // The bottom edge rises to -2.5 + 10 = 7.5 and the top to 12.5, both above the view's upper
    // edge at 5.
    EXPECT_EQ(draw(), (std::vector<bool>{false, false})) << "both bones up takes the square out of the picture";
    // The atomic outlives the hierarchy, as teardown destroys it later, so it has to let go of it
    // first.
    RpSkinAtomicSetHAnimHierarchy(a, nullptr);
    RpHAnimHierarchyDestroy(h);
    End();
}

TEST_F(KitGeometry, ASkinnedAtomicIsPosedByItsBoneInTheWorldAndLitByTurnedNormals)
{
    // One bone carries the whole lit square; the sun shines along +z onto it.
    RpAtomic* a = Atomic(Square(0, 0, 10, 5, rpGEOMETRYLIGHT, Material({255, 255, 255, 255})));
    const RwMatrixWeights weights[4] = {{1, 0, 0, 0}, {1, 0, 0, 0}, {1, 0, 0, 0}, {1, 0, 0, 0}};
    const RwUInt32 indices[4] = {0, 0, 0, 0};
    RwMatrix rest;
    RwMatrixSetIdentity(&rest);
    ASSERT_NE(RpSkinGeometrySetSkin(RpAtomicGetGeometry(a), RpSkinCreate(4, 1, weights, indices, &rest)), nullptr);
    RpHAnimHierarchy* h = RpHAnimHierarchyCreate(1, nullptr);
    RpSkinAtomicSetType(a, rpSKINTYPEGENERIC);
    RpSkinAtomicSetHAnimHierarchy(a, h);
    auto [sun, sky, sunFrame] = SunAndSky();

    const struct
    {
        const char* what;
        float atomicX;  // where the atomic's own frame stands
        float turn;     // the bone's turn about the square's vertical axis, degrees
        // The sun gives 0.5 times the cosine and the sky 0.25. Facing the sun that is 0.75; turned
        // by 60 degrees the cosine is 0.5, so 0.5 * 0.5 + 0.25 = 0.5.
        float expected; // the lit red at the centre
    } cases[] = {
        {"at rest", 0, 0, 0.75f},
        {"the atomic's frame moved aside does not move the posed square", 100, 0, 0.75f},
        {"a bone turned by 60 degrees turns the normals from the sun", 0, 60, 0.5f},
        {"both at once", -40, 60, 0.5f},
    };
    for (const auto& c : cases)
    {
        RwMatrix* placed = RwFrameGetMatrix(RpAtomicGetFrame(a));
        RwMatrixSetIdentity(placed);
        placed->pos = RwV3d{c.atomicX, 0, 0};
        RwFrameUpdateObjects(RpAtomicGetFrame(a));
        // A turn about the vertical line through the square's centre (0, 0, 10).
        const float s = std::sin(c.turn * 3.14159265f / 180), k = std::cos(c.turn * 3.14159265f / 180);
        RwMatrix& bone = RpHAnimHierarchyGetMatrixArray(h)[0];
        bone.right = RwV3d{k, 0, -s};
        bone.up = RwV3d{0, 1, 0};
        bone.at = RwV3d{s, 0, k};
        // This offset keeps the square's centre in place: (0, 0, 10) turns to (10s, 0, 10k), and
        // adding the offset gives (0, 0, 10) again. At 60 degrees it is (-8.66, 0, 5).
        bone.pos = RwV3d{-10 * s, 0, 10 - 10 * k};
        Begin();
        ASSERT_TRUE(RpAtomicRender(a));
        const RwRGBA centre = Pixel(colour, kSize / 2, kSize / 2);
        RwCameraEndUpdate(camera);
        EXPECT_NEAR(centre.red, c.expected * 255, 2) << c.what;
    }
    End();
    RpSkinAtomicSetHAnimHierarchy(a, nullptr);
    RpHAnimHierarchyDestroy(h);
    RpLightDestroy(sun);
    RpLightDestroy(sky);
    RwFrameDestroy(sunFrame);
}
} // namespace
