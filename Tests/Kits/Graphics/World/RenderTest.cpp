/*
 * Checks the render states, immediate-mode drawing, rasters and camera projections by drawing
 * simple shapes and reading pixels back, and checks frames, vectors and the random generator by
 * their results alone. A drawing test clears the camera's rasters, draws between begin and end of
 * an update and reads pixels after the end. Render states outlast an update, so tests set and
 * clear them around their draws. The picture is 64 pixels wide and high, and the fixture's view
 * has a half-size of 0.5 per unit of depth, from which the expected pixels follow. The last two
 * tests use no fixture.
 */
#include "../KitFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <algorithm>
#include <cstdlib>

namespace
{
using namespace kittest;

TEST_F(KitRender, StatesSetTwiceCostNothing)
{
    const RwRGBA black{0, 0, 0, 255};
    RwCameraClear(camera, &black, rwCAMERACLEARIMAGE | rwCAMERACLEARZ);
    ASSERT_TRUE(RwCameraBeginUpdate(camera));
    RwRenderStateSet(rwRENDERSTATEVERTEXALPHAENABLE, Value(1));
    RwRenderStateSet(rwRENDERSTATEZWRITEENABLE, Value(0));
    ASSERT_TRUE(DrawSquare(10, 0xFF00FF00u));
    // Counted after a first draw, so that state calls put off until drawing are already included
    // in the starting figure.
    const unsigned long afterFirst = kit::gl::StateCalls();
    for (int i = 0; i < 3; ++i)
    {
        RwRenderStateSet(rwRENDERSTATEVERTEXALPHAENABLE, Value(1));
        RwRenderStateSet(rwRENDERSTATEZWRITEENABLE, Value(0));
        // Setting culling to none must cost nothing either, although this test has not set it
        // before: it is already the current value.
        RwRenderStateSet(rwRENDERSTATECULLMODE, Value(rwCULLMODECULLNONE));
        ASSERT_TRUE(DrawSquare(10, 0xFF00FF00u));
    }
    EXPECT_EQ(kit::gl::StateCalls(), afterFirst);
    RwRenderStateSet(rwRENDERSTATECULLMODE, Value(rwCULLMODECULLBACK));
    ASSERT_TRUE(DrawSquare(10, 0xFF00FF00u));
    // The same draw after a real change must raise the counter, which shows that it does count and
    // that the equal figures above mean something.
    EXPECT_GT(kit::gl::StateCalls(), afterFirst);
    RwCameraEndUpdate(camera);

    // Values a state does not take are refused and leave it as it was.
    EXPECT_FALSE(RwRenderStateSet(rwRENDERSTATECULLMODE, Value(7)));
    // This state takes its value through a pointer, so null holds no density to read.
    EXPECT_FALSE(RwRenderStateSet(rwRENDERSTATEFOGDENSITY, nullptr));
    EXPECT_FALSE(RwRenderStateSet(static_cast<RwRenderState>(99), Value(1)));
    int cull = 0;
    RwRenderStateGet(rwRENDERSTATECULLMODE, &cull);
    // Still the value set before the refused one.
    EXPECT_EQ(cull, rwCULLMODECULLBACK);
}

TEST_F(KitRender, ImmediateModeNeedsAnUpdateAndValidIndices)
{
    RwIm3DVertex v[3] = {Vertex(0, 0, 5, 0xFFFFFFFFu, 0, 0), Vertex(1, 0, 5, 0xFFFFFFFFu, 0, 0),
                         Vertex(0, 1, 5, 0xFFFFFFFFu, 0, 0)};
    // Outside an update there is nothing to draw into, so the transform fails, and the render
    // after it has no vertices to use.
    EXPECT_EQ(RwIm3DTransform(v, 3, nullptr, rwIM3D_VERTEXXYZ), nullptr);
    EXPECT_FALSE(RwIm3DRenderPrimitive(rwPRIMTYPETRILIST));
    ASSERT_TRUE(RwCameraBeginUpdate(camera));
    EXPECT_EQ(RwCameraGetCurrentCamera(), camera);
    ASSERT_TRUE(RwIm3DTransform(v, 3, nullptr, rwIM3D_VERTEXXYZ));
    // Three vertices have indices 0 to 2, so 3 is one too far. The refused calls leave the
    // transformed vertices in place, and the valid render after them still succeeds.
    const RwImVertexIndex bad[3] = {0, 1, 3};
    EXPECT_FALSE(RwIm3DRenderIndexedPrimitive(rwPRIMTYPETRILIST, bad, 3));
    EXPECT_FALSE(RwIm3DRenderPrimitive(static_cast<RwPrimitiveType>(2)));
    EXPECT_TRUE(RwIm3DRenderPrimitive(rwPRIMTYPETRILIST));
    EXPECT_TRUE(RwIm3DEnd());
    // The first end has already closed the batch, so a second has nothing to end.
    EXPECT_FALSE(RwIm3DEnd());
    RwCameraEndUpdate(camera);
    EXPECT_EQ(RwCameraGetCurrentCamera(), nullptr);
}

TEST_F(KitRender, VerticesWithoutColoursAreWhiteAndTheMatrixMovesThem)
{
    const RwRGBA black{0, 0, 0, 255};
    RwCameraClear(camera, &black, rwCAMERACLEARIMAGE | rwCAMERACLEARZ);
    ASSERT_TRUE(RwCameraBeginUpdate(camera));
    // A small triangle around the origin, moved to the right of the picture.
    RwIm3DVertex v[3] = {Vertex(-1, 1, 0, 0xFF0000FFu, 0, 0), Vertex(1, 1, 0, 0xFF0000FFu, 0, 0),
                         Vertex(0, -1, 0, 0xFF0000FFu, 0, 0)};
    RwMatrix move;
    RwMatrixSetIdentity(&move);
    move.pos = RwV3d{4, 0, 10};
    // The flags leave out the colour, so the blue in the vertices must be ignored and the triangle
    // comes out white.
    ASSERT_TRUE(RwIm3DTransform(v, 3, &move, rwIM3D_VERTEXXYZ));
    ASSERT_TRUE(RwIm3DRenderPrimitive(rwPRIMTYPETRILIST));
    RwIm3DEnd();
    RwCameraEndUpdate(camera);
    // x = 4 at depth 10 with a half-size of 0.5: 0.8 of the way to the right edge.
    EXPECT_TRUE(Near(Pixel(colour, 58, 32), 255, 255, 255));
    EXPECT_TRUE(Near(Pixel(colour, 32, 32), 0, 0, 0));
}

TEST_F(KitRender, TextureRastersAreSampledTopRowFirst)
{
    RwRaster* texture = RwRasterCreate(2, 2, 32, rwRASTERTYPETEXTURE | rwRASTERFORMAT8888);
    RwUInt8* pixels = RwRasterLock(texture, 0, rwRASTERLOCKWRITE);
    ASSERT_NE(pixels, nullptr);
    // Two pixels of four bytes each, without padding, which the single copy of 16 bytes below
    // depends on.
    EXPECT_EQ(RwRasterGetStride(texture), 8);
    // Top row red and green, bottom row blue and white. Four different colours reveal a flip in
    // either direction.
    const RwUInt8 rows[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    std::copy(rows, rows + 16, pixels);
    RwRasterUnlock(texture);
    EXPECT_EQ(RwRasterLock(colour, 0, rwRASTERLOCKWRITE), nullptr); // camera rasters are read back instead

    const RwRGBA black{0, 0, 0, 255};
    RwCameraClear(camera, &black, rwCAMERACLEARIMAGE | rwCAMERACLEARZ);
    ASSERT_TRUE(RwCameraBeginUpdate(camera));
    RwRenderStateSet(rwRENDERSTATETEXTURERASTER, texture);
    RwRenderStateSet(rwRENDERSTATETEXTUREFILTER, Value(rwFILTERNEAREST));
    ASSERT_TRUE(DrawSquare(10, 0xFFFFFFFFu));
    RwCameraEndUpdate(camera);
    EXPECT_TRUE(Near(Pixel(colour, 8, 8), 255, 0, 0));
    EXPECT_TRUE(Near(Pixel(colour, 56, 8), 0, 255, 0));
    EXPECT_TRUE(Near(Pixel(colour, 8, 56), 0, 0, 255));
    EXPECT_TRUE(Near(Pixel(colour, 56, 56), 255, 255, 255));

    // Without texture coordinates the texture is off.
    ASSERT_TRUE(RwCameraBeginUpdate(camera));
    // The texture raster is still set, so just the missing coordinate flag turns texturing off.
    // The picture is not cleared in between: the grey square must replace the textured one at the
    // same depth.
    ASSERT_TRUE(DrawSquare(10, 0xFF808080u, rwIM3D_VERTEXXYZ | rwIM3D_VERTEXRGBA));
    RwCameraEndUpdate(camera);
    EXPECT_TRUE(Near(Pixel(colour, 8, 8), 128, 128, 128));
    RwRenderStateSet(rwRENDERSTATETEXTURERASTER, nullptr);
    RwRasterDestroy(texture);
}

TEST_F(KitRender, ADestroyedTextureIsNoLongerTheTextureRaster)
{
    RwRaster* texture = RwRasterCreate(2, 2, 32, rwRASTERTYPETEXTURE | rwRASTERFORMAT8888);
    RwUInt8* pixels = RwRasterLock(texture, 0, rwRASTERLOCKWRITE);
    ASSERT_NE(pixels, nullptr);
    // Zeros everywhere, so if the texture were still sampled, the later square could not come out
    // in its full blue.
    std::fill(pixels, pixels + 16, RwUInt8{0});
    RwRasterUnlock(texture);
    RwRenderStateSet(rwRENDERSTATETEXTURERASTER, texture);
    RwRasterDestroy(texture);
    // Starts as the old pointer, so that null afterwards must have been written by the call.
    RwRaster* state = texture;
    RwRenderStateGet(rwRENDERSTATETEXTURERASTER, &state);
    EXPECT_EQ(state, nullptr);

    // A later textured draw comes out in its vertex colour.
    const RwRGBA black{0, 0, 0, 255};
    RwCameraClear(camera, &black, rwCAMERACLEARIMAGE | rwCAMERACLEARZ);
    ASSERT_TRUE(RwCameraBeginUpdate(camera));
    ASSERT_TRUE(DrawSquare(10, 0xFF0000FFu));
    RwCameraEndUpdate(camera);
    EXPECT_TRUE(Near(Pixel(colour, 32, 32), 0, 0, 255));
}

TEST_F(KitRender, ADestroyedDepthRasterNoLongerTestsDraws)
{
    // Near depth is drawn, then the depth raster goes while another raster's
    // framebuffer is bound: a later far square is not tested against it.
    const RwRGBA black{0, 0, 0, 255};
    RwCameraClear(camera, &black, rwCAMERACLEARIMAGE | rwCAMERACLEARZ);
    ASSERT_TRUE(RwCameraBeginUpdate(camera));
    ASSERT_TRUE(DrawSquare(5, 0xFF0000FFu));
    RwCameraEndUpdate(camera);
    RwRaster* other = RwRasterCreate(kSize, kSize, 0, rwRASTERTYPECAMERA);
    RwCamera* otherCamera = RwCameraCreate();
    RwCameraSetRaster(otherCamera, other);
    // Clearing through the second camera binds the other raster's framebuffer, so the depth raster
    // is destroyed while the one it belongs to is not bound.
    RwCameraClear(otherCamera, &black, rwCAMERACLEARIMAGE);
    RwRasterDestroy(depth);
    // The fixture's pointer is cleared because the raster is gone, and teardown must not destroy
    // it again.
    depth = nullptr;
    EXPECT_EQ(RwCameraGetZRaster(camera), nullptr);
    RwCameraClear(camera, &black, rwCAMERACLEARIMAGE);
    ASSERT_TRUE(RwCameraBeginUpdate(camera));
    // Against the depth left by the square at 5 this one at 50 would fail the test and the pixel
    // would stay black.
    ASSERT_TRUE(DrawSquare(50, 0xFFFFFFFFu));
    RwCameraEndUpdate(camera);
    EXPECT_TRUE(Near(Pixel(colour, 32, 32), 255, 255, 255));
    RwCameraDestroy(otherCamera);
    RwRasterDestroy(other);
}

TEST_F(KitRender, ACameraTextureIsDrawnIntoAnotherRaster)
{
    // A camera texture with its top half blue and bottom half yellow.
    RwRaster* picture = RwRasterCreate(16, 16, 0, rwRASTERTYPECAMERATEXTURE);
    RwRaster* top = RwRasterCreate(0, 0, 0, rwRASTERTYPECAMERA | rwRASTERDONTALLOCATE);
    RwRaster* bottom = RwRasterCreate(0, 0, 0, rwRASTERTYPECAMERA | rwRASTERDONTALLOCATE);
    const RwRect topRect{0, 0, 16, 8}, bottomRect{0, 8, 16, 8};
    // The two rasters allocate no pixels of their own; they are windows onto the upper and lower 8
    // rows of the picture, so clearing through them paints just that half.
    ASSERT_TRUE(RwRasterSubRaster(top, picture, &topRect));
    ASSERT_TRUE(RwRasterSubRaster(bottom, picture, &bottomRect));
    RwCamera* painter = RwCameraCreate();
    const RwRGBA blue{0, 0, 255, 255}, yellow{255, 255, 0, 255}, black{0, 0, 0, 255};
    RwCameraSetRaster(painter, top);
    RwCameraClear(painter, &blue, rwCAMERACLEARIMAGE);
    RwCameraSetRaster(painter, bottom);
    RwCameraClear(painter, &yellow, rwCAMERACLEARIMAGE);
    // Pixels are counted from the sub-raster's own corner: (0, 0) here is row 8 of the picture.
    EXPECT_TRUE(Near(Pixel(bottom, 0, 0), 255, 255, 0));

    // Drawn stretched into the right half of the camera's raster ...
    RwCameraClear(camera, &black, rwCAMERACLEARIMAGE | rwCAMERACLEARZ);
    ASSERT_TRUE(RwRasterPushContext(colour));
    EXPECT_EQ(RwRasterGetCurrentContext(), colour);
    const RwRect half{32, 0, 32, 64};
    ASSERT_TRUE(RwRasterRenderScaled(picture, &half));
    // Popping returns the raster that was on top. The second pop finds the stack empty and returns
    // null.
    EXPECT_EQ(RwRasterPopContext(), colour);
    EXPECT_EQ(RwRasterPopContext(), nullptr);
    EXPECT_TRUE(Near(Pixel(colour, 10, 10), 0, 0, 0));
    // The 16 by 16 picture is stretched to 32 by 64, so its border between blue and yellow falls
    // on row 32; rows 10 and 54 lie well to either side of it.
    EXPECT_TRUE(Near(Pixel(colour, 48, 10), 0, 0, 255));
    EXPECT_TRUE(Near(Pixel(colour, 48, 54), 255, 255, 0));

    // ... and sampled as a texture the right way up.
    RwRasterPushContext(colour);
    // Clears away the stretched copy, so that the colours read below can come just from the
    // textured square.
    EXPECT_TRUE(RwRasterClear(0xFF000000u));
    RwRasterPopContext();
    ASSERT_TRUE(RwCameraBeginUpdate(camera));
    RwRenderStateSet(rwRENDERSTATETEXTURERASTER, picture);
    ASSERT_TRUE(DrawSquare(10, 0xFFFFFFFFu));
    RwRenderStateSet(rwRENDERSTATETEXTURERASTER, nullptr);
    RwCameraEndUpdate(camera);
    EXPECT_TRUE(Near(Pixel(colour, 32, 8), 0, 0, 255));
    EXPECT_TRUE(Near(Pixel(colour, 32, 56), 255, 255, 0));

    RwCameraDestroy(painter);
    // The windows go before the picture whose pixels they show.
    RwRasterDestroy(top);
    RwRasterDestroy(bottom);
    RwRasterDestroy(picture);
}

TEST_F(KitRender, SubRastersAreClippedToTheirParent)
{
    RwRaster* sub = RwRasterCreate(0, 0, 0, rwRASTERTYPECAMERA | rwRASTERDONTALLOCATE);
    // The rectangle runs from x = -10 to 20 and from y = 40 to 140. Cut to the 64 by 64 parent
    // that leaves x 0 to 20 and y 40 to 64, so a width of 20 and a height of 24.
    const RwRect rect{-10, 40, 30, 100};
    ASSERT_TRUE(RwRasterSubRaster(sub, colour, &rect));
    RwRect got{};
    RwRasterGetRect(sub, &got);
    EXPECT_EQ(got.x, 0);
    EXPECT_EQ(got.y, 40);
    EXPECT_EQ(got.w, 20);
    EXPECT_EQ(got.h, 24);
    EXPECT_EQ(RwRasterGetParent(sub), colour);
    // A raster with pixels of its own is its own parent.
    EXPECT_EQ(RwRasterGetParent(colour), colour);
    EXPECT_FALSE(RwRasterSubRaster(colour, sub, &rect)); // no loops
    RwRasterDestroy(sub);
}

TEST_F(KitRender, FrustumCornersAndPixelRaysFollowTheFrame)
{
    RwMatrix* m = RwFrameGetMatrix(frame);
    m->pos = RwV3d{0, 0, -5};
    // Needed after writing the matrix directly, so that the camera sees its new place.
    RwFrameUpdateObjects(frame);
    RwV3d corners[8];
    ASSERT_TRUE(RwCameraGetFrustumCorners(camera, corners));
    // Left top, right top, right bottom, left bottom; near plane, then far.
    const float expected[4][2] = {{-1, 1}, {1, 1}, {1, -1}, {-1, -1}};
    for (int i = 0; i < 8; ++i)
    {
        const float z = i < 4 ? 1.0f : 100.0f;
        // The half-size grows with depth: 0.5 at the near plane 1 and 50 at the far plane 100. The
        // frame's move shifts just z, to -4 and 95.
        EXPECT_NEAR(corners[i].x, expected[i % 4][0] * 0.5f * z, 1e-3) << i;
        EXPECT_NEAR(corners[i].y, expected[i % 4][1] * 0.5f * z, 1e-3) << i;
        EXPECT_NEAR(corners[i].z, z - 5, 1e-3) << i;
    }
    RwLine ray{};
    const RwV2d pixel{kSize, 0}; // the right top corner of the picture
    // The ray runs from the near plane to the far one, so a corner pixel must start at near corner
    // 1 and end at far corner 5.
    ASSERT_TRUE(RwCameraCalcPixelRay(camera, &ray, &pixel));
    EXPECT_NEAR(ray.start.x, corners[1].x, 1e-3);
    EXPECT_NEAR(ray.end.y, corners[5].y, 1e-3);
    EXPECT_NEAR(ray.end.z, 95, 1e-3);

    // A parallel camera's view volume is a box.
    RwCameraSetProjection(camera, rwPARALLEL);
    EXPECT_EQ(RwCameraGetProjection(camera), rwPARALLEL);
    RwCameraGetFrustumCorners(camera, corners);
    // Without perspective the far corner is no further out than the near one: both are at 0.5,
    // where the far one was at 50 before.
    EXPECT_NEAR(corners[5].x, 0.5f, 1e-4);
    EXPECT_NEAR(corners[1].x, 0.5f, 1e-4);
    EXPECT_FALSE(RwCameraSetProjection(camera, static_cast<RwCameraProjection>(3)));
}

TEST_F(KitRender, ParallelProjectionKeepsSizesAtAnyDepth)
{
    RwCameraSetProjection(camera, rwPARALLEL);
    const RwV2d window{-4.0f, 4.0f};
    RwCameraSetViewWindow(camera, &window);
    const RwRGBA black{0, 0, 0, 255};
    for (float z : {2.0f, 90.0f})
    {
        RwCameraClear(camera, &black, rwCAMERACLEARIMAGE | rwCAMERACLEARZ);
        ASSERT_TRUE(RwCameraBeginUpdate(camera));
        // Half-size 2 of a view half-size 4: the middle half of the picture.
        RwIm3DVertex v[4] = {Vertex(-2, 2, z, 0xFFFFFFFFu, 0, 0), Vertex(2, 2, z, 0xFFFFFFFFu, 0, 0),
                             Vertex(2, -2, z, 0xFFFFFFFFu, 0, 0), Vertex(-2, -2, z, 0xFFFFFFFFu, 0, 0)};
        const RwImVertexIndex indices[6] = {0, 1, 2, 0, 2, 3};
        ASSERT_TRUE(RwIm3DTransform(v, 4, nullptr, rwIM3D_VERTEXXYZ | rwIM3D_VERTEXRGBA));
        ASSERT_TRUE(RwIm3DRenderIndexedPrimitive(rwPRIMTYPETRILIST, indices, 6));
        RwIm3DEnd();
        RwCameraEndUpdate(camera);
        // The square covers pixels 16 to 48 at both depths. With perspective it would be a quarter
        // of the view wide at depth 2 and less than a pixel at depth 90.
        EXPECT_TRUE(Near(Pixel(colour, 17, 32), 255, 255, 255)) << z;
        EXPECT_TRUE(Near(Pixel(colour, 14, 32), 0, 0, 0)) << z;
    }
}

TEST(KitFrames, ModellingMatricesChainDownTheHierarchy)
{
    RwFrame* root = RwFrameCreate();
    RwFrame* child = RwFrameCreate();
    RwFrame* grandChild = RwFrameCreate();
    ASSERT_TRUE(RwFrameAddChild(root, child));
    ASSERT_TRUE(RwFrameAddChild(child, grandChild));
    EXPECT_FALSE(RwFrameAddChild(grandChild, root)); // no loops
    EXPECT_EQ(RwFrameGetParent(grandChild), child);
    RwFrameGetMatrix(root)->pos = RwV3d{1, 0, 0};
    RwMatrix* turn = RwFrameGetMatrix(child);
    // A quarter turn about y: the local z axis now points along world x.
    turn->right = RwV3d{0, 0, -1};
    turn->at = RwV3d{1, 0, 0};
    RwFrameGetMatrix(grandChild)->pos = RwV3d{0, 0, 2};
    const RwMatrix* ltm = RwFrameGetLTM(grandChild);
    // The grandchild's (0, 0, 2) turns into (2, 0, 0) under the child, and the root adds 1, which
    // gives x = 3 and z = 0.
    EXPECT_NEAR(ltm->pos.x, 3, 1e-5);
    EXPECT_NEAR(ltm->pos.z, 0, 1e-5);
    RwMatrixOptimize(turn);
    EXPECT_EQ(turn->flags & (rwMATRIXTYPEORTHOGONAL | rwMATRIXTYPENORMAL),
              rwMATRIXTYPEORTHOGONAL | rwMATRIXTYPENORMAL);
    // After an edit the recognised properties may no longer hold, so the update drops the flags
    // until the matrix is examined again.
    RwMatrixUpdate(turn);
    EXPECT_EQ(turn->flags, 0u);

    RwCamera* camera = RwCameraCreate();
    RwCameraSetFrame(camera, grandChild);
    RpWorld* world = RpWorldCreate(nullptr);
    RpWorldAddCamera(world, camera);
    EXPECT_EQ(RpWorldGetNumCameras(world), 1);
    // Destroys the root with both frames below it, so none of the three may be used afterwards.
    ASSERT_TRUE(RwFrameDestroyHierarchy(root));
    EXPECT_EQ(RwCameraGetFrame(camera), nullptr); // the camera forgets its frame
    RpWorldDestroy(world);
    EXPECT_EQ(RwCameraGetWorld(camera), nullptr);
    RwCameraDestroy(camera);
}

TEST(KitNumbers, VectorsAndTheSeededGenerator)
{
    RwV3d v{0, 3, 4}, unit{};
    EXPECT_FLOAT_EQ(RwV3dLength(&v), 5);
    EXPECT_FLOAT_EQ(RwV3dNormalize(&unit, &v), 5);
    EXPECT_FLOAT_EQ(unit.z, 0.8f);
    const RwV3d zero{0, 0, 0};
    // A zero vector has no direction. Its length 0 comes back, and the result is zeroed instead of
    // keeping the earlier (0, 0.6, 0.8) or dividing by zero.
    EXPECT_EQ(RwV3dNormalize(&unit, &zero), 0.0f);
    EXPECT_EQ(unit.x + unit.y + unit.z, 0.0f);

    RpRandomSeed(99);
    const RwUInt32 a = RpRandom(), b = RpRandom();
    // The same seed must restart the sequence from its beginning, so both numbers repeat in order.
    RpRandomSeed(99);
    EXPECT_EQ(RpRandom(), a);
    EXPECT_EQ(RpRandom(), b);
    RpRandomSeed(100);
    EXPECT_NE(RpRandom(), a);
}
} // namespace
