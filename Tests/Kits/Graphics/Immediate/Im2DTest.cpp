/*
 * Draws small shapes through the immediate 2D calls and reads single pixels back to check
 * coverage, blending, addressing, filtering and the choice of render target. A test makes its
 * textures, calls Begin to clear the picture and open a camera update, sets render states, draws,
 * and closes the update before it reads a pixel. Render states belong to the kit and not to a
 * draw, so what is set for one draw still holds for the next. The last test also watches the kit's
 * upload and stream counters.
 */
#include "../KitFixture.h"
#include "Kits/Graphics/Immediate/RwIm2D.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
using namespace kittest;

// The depth is the far screen z, so x and y alone place a shape, in pixels from the top left.
// Colours are packed alpha, red, green, blue from the high byte down: 0xFFFF0000 is opaque red.
RwIm2DVertex V2(float x, float y, RwUInt32 colour, float u, float v)
{
    return RwIm2DVertex{x, y, RwIm2DGetFarScreenZ(), 1.0f, colour, u, v};
}

// A strip over the rectangle, u and v from 0 to the given ends.
bool DrawRect(float x0, float y0, float x1, float y1, RwUInt32 colour, float u1 = 1.0f, float v1 = 1.0f)
{
    // The corners run top left, bottom left, top right, bottom right, so the strip's two triangles
    // share the edge from bottom left to top right.
    const RwIm2DVertex strip[4] = {V2(x0, y0, colour, 0, 0), V2(x0, y1, colour, 0, v1), V2(x1, y0, colour, u1, 0),
                                   V2(x1, y1, colour, u1, v1)};
    return RwIm2DRenderPrimitive(rwPRIMTYPETRISTRIP, strip, 4);
}

// A texture raster of width by height pixels of one colour each, given row by row.
RwRaster* Texture(int width, int height, const std::vector<RwRGBA>& pixels)
{
    RwRaster* raster = RwRasterCreate(width, height, 32, rwRASTERTYPETEXTURE | rwRASTERFORMAT8888);
    RwUInt8* p = RwRasterLock(raster, 0, rwRASTERLOCKWRITE);
    // All rows go over in one block, so pixels must hold width * height entries and the locked
    // rows must follow each other without gaps. The caller destroys the raster.
    std::memcpy(p, pixels.data(), pixels.size() * 4);
    RwRasterUnlock(raster);
    return raster;
}

class KitIm2D : public KitRender
{
protected:
    // Returns void because a failing ASSERT_TRUE leaves the function with a plain return. The test
    // itself closes the update with RwCameraEndUpdate.
    void Begin()
    {
        const RwRGBA black{0, 0, 0, 255};
        RwCameraClear(camera, &black, rwCAMERACLEARIMAGE | rwCAMERACLEARZ);
        ASSERT_TRUE(RwCameraBeginUpdate(camera));
        // With the depth test off, a later draw covers an earlier one although both lie at the
        // same far z. Nearest filtering keeps neighbouring texels from mixing, so pixels can be
        // compared with plain colours.
        RwRenderStateSet(rwRENDERSTATEZTESTENABLE, Value(0));
        RwRenderStateSet(rwRENDERSTATETEXTUREFILTER, Value(rwFILTERNEAREST));
    }
};

TEST_F(KitIm2D, StripsListsAndFansCoverTheirPixels)
{
    EXPECT_FALSE(DrawRect(0, 0, 10, 10, 0xFFFFFFFFu)); // no camera update
    Begin();
    EXPECT_TRUE(DrawRect(8, 4, 24, 12, 0xFFFF0000u));
    const RwIm2DVertex list[3] = {V2(40, 40, 0xFF00FF00u, 0, 0), V2(60, 40, 0xFF00FF00u, 0, 0),
                                  V2(40, 60, 0xFF00FF00u, 0, 0)};
    EXPECT_TRUE(RwIm2DRenderPrimitive(rwPRIMTYPETRILIST, list, 3));
    const RwImVertexIndex indices[3] = {0, 1, 2};
    // Three vertices allow the indices 0 to 2, so the 3 must make the whole call fail.
    const RwImVertexIndex bad[3] = {0, 1, 3};
    EXPECT_FALSE(RwIm2DRenderIndexedPrimitive(rwPRIMTYPETRILIST, list, 3, bad, 3));
    EXPECT_TRUE(RwIm2DRenderIndexedPrimitive(rwPRIMTYPETRIFAN, list, 3, indices, 3));
    EXPECT_FALSE(RwIm2DRenderPrimitive(static_cast<RwPrimitiveType>(2), list, 3));
    RwCameraEndUpdate(camera);
    // Right and bottom edges are exclusive: x from 8 to 24 fills columns 8 to 23, and y from 4 to
    // 12 fills rows 4 to 11.
    EXPECT_TRUE(Near(Pixel(colour, 8, 4), 255, 0, 0));
    EXPECT_TRUE(Near(Pixel(colour, 23, 11), 255, 0, 0));
    EXPECT_TRUE(Near(Pixel(colour, 24, 11), 0, 0, 0));
    EXPECT_TRUE(Near(Pixel(colour, 7, 4), 0, 0, 0));
    EXPECT_TRUE(Near(Pixel(colour, 8, 12), 0, 0, 0));
    // The triangle's long side is the line x + y = 100, so (42, 42), with a sum of 84, is inside
    // and (58, 58), with 116, is outside.
    EXPECT_TRUE(Near(Pixel(colour, 42, 42), 0, 255, 0));
    EXPECT_TRUE(Near(Pixel(colour, 58, 58), 0, 0, 0));
}

TEST_F(KitIm2D, TexturesWithAlphaBlendWithoutVertexAlpha)
{
    RwRaster* seeThrough = Texture(1, 1, {RwRGBA{255, 255, 255, 128}});
    RwRaster* opaque = Texture(1, 1, {RwRGBA{255, 255, 255, 255}});
    EXPECT_TRUE(RwRasterHasAlpha(seeThrough));
    EXPECT_FALSE(RwRasterHasAlpha(opaque));
    Begin();
    // With vertex alpha off, the half-transparent texture is the one thing that can cause blending
    // in the first draw.
    RwRenderStateSet(rwRENDERSTATEVERTEXALPHAENABLE, Value(0));
    RwRenderStateSet(rwRENDERSTATETEXTURERASTER, seeThrough);
    ASSERT_TRUE(DrawRect(0, 0, 32, 64, 0xFFFFFFFFu));
    // Vertex alpha with the state off draws opaque when the texture has none.
    RwRenderStateSet(rwRENDERSTATETEXTURERASTER, opaque);
    ASSERT_TRUE(DrawRect(32, 0, 64, 64, 0x40FFFFFFu));
    RwCameraEndUpdate(camera);
    // White at alpha 128 over black gives 255 * 128 / 255 = 128. Had the second draw blended by
    // its vertex alpha of 0x40, it would read about 64 instead of 255.
    EXPECT_TRUE(Near(Pixel(colour, 16, 32), 128, 128, 128));
    EXPECT_TRUE(Near(Pixel(colour, 48, 32), 255, 255, 255));
    RwRasterDestroy(seeThrough);
    RwRasterDestroy(opaque);
}

TEST_F(KitIm2D, AddressingWrapsOrClampsPerDirection)
{
    RwRaster* texture = Texture(2, 1, {RwRGBA{255, 0, 0, 255}, RwRGBA{0, 0, 255, 255}});
    Begin();
    RwRenderStateSet(rwRENDERSTATETEXTURERASTER, texture);
    // This state sets both directions at once; the U state below then replaces one of them, so the
    // order matters.
    RwRenderStateSet(rwRENDERSTATETEXTUREADDRESS, Value(rwTEXTUREADDRESSWRAP));
    // With u running to 2 over 64 pixels, one repeat takes 32 pixels and one texel 16. Column 40
    // has u of about 1.27, which wraps to 0.27, the red texel, but clamps to 1, the blue one.
    ASSERT_TRUE(DrawRect(0, 0, 64, 32, 0xFFFFFFFFu, 2.0f));
    RwRenderStateSet(rwRENDERSTATETEXTUREADDRESSU, Value(rwTEXTUREADDRESSCLAMP));
    ASSERT_TRUE(DrawRect(0, 32, 64, 64, 0xFFFFFFFFu, 2.0f));
    RwCameraEndUpdate(camera);
    // Wrapped: red, blue, red, blue in quarters; clamped: red, then blue from the middle on.
    EXPECT_TRUE(Near(Pixel(colour, 40, 16), 255, 0, 0));
    EXPECT_TRUE(Near(Pixel(colour, 56, 16), 0, 0, 255));
    EXPECT_TRUE(Near(Pixel(colour, 8, 48), 255, 0, 0));
    EXPECT_TRUE(Near(Pixel(colour, 40, 48), 0, 0, 255));
    RwInt32 u = 0, v = 0;
    RwRenderStateGet(rwRENDERSTATETEXTUREADDRESSU, &u);
    RwRenderStateGet(rwRENDERSTATETEXTUREADDRESSV, &v);
    EXPECT_EQ(u, rwTEXTUREADDRESSCLAMP);
    EXPECT_EQ(v, rwTEXTUREADDRESSWRAP);
    RwRasterDestroy(texture);
}

TEST_F(KitIm2D, MipmappedTexturesAverageWhenMinified)
{
    // An 8 by 8 checker of red and blue drawn into one pixel.
    std::vector<RwRGBA> checker;
    // A texel is red where column plus row is odd, which gives 32 red and 32 blue ones and an
    // average of about 128 in both channels.
    for (int i = 0; i < 64; ++i)
        checker.push_back(((i % 8) + (i / 8)) % 2 ? RwRGBA{255, 0, 0, 255} : RwRGBA{0, 0, 255, 255});
    RwRaster* plain = Texture(8, 8, checker);
    RwRaster* mipmapped = RwRasterCreate(8, 8, 32, rwRASTERTYPETEXTURE | rwRASTERFORMAT8888 | rwRASTERFORMATMIPMAP);
    // Just the top level is written here, so the average expected below has to come from smaller
    // levels that the kit fills itself.
    std::memcpy(RwRasterLock(mipmapped, 0, rwRASTERLOCKWRITE), checker.data(), 64 * 4);
    RwRasterUnlock(mipmapped);
    Begin();
    RwRenderStateSet(rwRENDERSTATETEXTUREFILTER, Value(rwFILTERLINEARMIPLINEAR));
    RwRenderStateSet(rwRENDERSTATETEXTURERASTER, mipmapped);
    // Eight texels fall on one pixel in each direction, and log2(8) = 3 selects the 1 by 1 level.
    ASSERT_TRUE(DrawRect(10, 10, 11, 11, 0xFFFFFFFFu));
    // Without mipmaps the same filter samples the top level (which a
    // mipmapped filter alone would leave incomplete, drawing black).
    RwRenderStateSet(rwRENDERSTATETEXTURERASTER, plain);
    ASSERT_TRUE(DrawRect(20, 10, 21, 11, 0xFFFFFFFFu));
    RwCameraEndUpdate(camera);
    const RwRGBA averaged = Pixel(colour, 10, 10);
    EXPECT_NEAR(averaged.red, 128, 8);
    EXPECT_NEAR(averaged.blue, 128, 8);
    const RwRGBA sampled = Pixel(colour, 20, 10);
    // Either checker colour, or any mix of the two, has red and blue adding up to about 255, while
    // black gives 0. The test thus holds whichever texels are sampled.
    EXPECT_GT(sampled.red + sampled.blue, 200);
    RwRasterDestroy(plain);
    RwRasterDestroy(mipmapped);
}

TEST_F(KitIm2D, SubRastersSampleTheirRectangle)
{
    RwRaster* texture = Texture(2, 2, {RwRGBA{255, 0, 0, 255}, RwRGBA{0, 255, 0, 255}, RwRGBA{0, 0, 255, 255},
                                       RwRGBA{255, 255, 255, 255}});
    // Created without pixels or size of its own; RwRasterSubRaster ties it to a rectangle of the
    // other raster.
    RwRaster* part = RwRasterCreate(0, 0, 32, rwRASTERTYPETEXTURE | rwRASTERDONTALLOCATE);
    const RwRect lowerRight{1, 1, 1, 1};
    ASSERT_TRUE(RwRasterSubRaster(part, texture, &lowerRight));
    Begin();
    RwRenderStateSet(rwRENDERSTATETEXTURERASTER, part);
    // The part is the white texel at (1, 1), which the vertex colour turns magenta. The other
    // texels would give red, black or blue, so magenta at both ends shows that u and v from 0 to 1
    // span just the part.
    ASSERT_TRUE(DrawRect(0, 0, 64, 64, 0xFFFF00FFu));
    RwCameraEndUpdate(camera);
    EXPECT_TRUE(Near(Pixel(colour, 4, 4), 255, 0, 255));
    EXPECT_TRUE(Near(Pixel(colour, 60, 60), 255, 0, 255));
    RwRasterDestroy(part);
    RwRasterDestroy(texture);
}

TEST_F(KitIm2D, ACameraTextureIsNeverSampledWhileDrawnInto)
{
    RwRaster* picture = RwRasterCreate(kSize, kSize, 0, rwRASTERTYPECAMERATEXTURE);
    RwCameraSetRaster(camera, picture);
    RwCameraSetZRaster(camera, nullptr);
    Begin();
    RwRenderStateSet(rwRENDERSTATETEXTURERASTER, picture);
    // The picture is the camera's target here, so reading it in the same draw must be refused.
    EXPECT_FALSE(DrawRect(0, 0, 64, 64, 0xFFFFFFFFu));
    RwCameraEndUpdate(camera);
    // Drawn into another raster it shows what it holds.
    RwCameraSetRaster(camera, colour);
    RwCameraSetZRaster(camera, depth);
    Begin();
    RwRenderStateSet(rwRENDERSTATETEXTURERASTER, picture);
    EXPECT_TRUE(DrawRect(0, 0, 64, 64, 0xFFFFFFFFu));
    RwCameraEndUpdate(camera);
    RwRasterDestroy(picture);
}

TEST_F(KitIm2D, AFreshCameraTextureIsReadWhileTheTargetStaysBound)
{
    // Its device objects are made when it is first read; the draw still goes
    // into the camera's raster.
    RwRaster* fresh = RwRasterCreate(8, 8, 0, rwRASTERTYPECAMERATEXTURE);
    Begin();
    const RwRGBA green{0, 255, 0, 255};
    // This clear comes inside the update and replaces Begin's black, so green marks what the draw
    // has not touched.
    RwCameraClear(camera, &green, rwCAMERACLEARIMAGE);
    RwRenderStateSet(rwRENDERSTATETEXTURERASTER, fresh);
    ASSERT_TRUE(DrawRect(0, 0, 64, 64, 0xFFFFFFFFu));
    RwCameraEndUpdate(camera);
    // Nothing was drawn into the fresh raster, so no exact colour is expected. Green left at this
    // pixel would mean that the draw went somewhere else.
    EXPECT_FALSE(Near(Pixel(colour, 32, 32), 0, 255, 0));
    RwRasterDestroy(fresh);
}

TEST_F(KitIm2D, DrawsShareOneStreamAndSendMatricesOnlyWhenTheyChange)
{
    Begin();
    // A first draw sends whatever this update needs, so the counters read next should stay still
    // through the hundred equal draws.
    ASSERT_TRUE(DrawRect(0, 0, 8, 8, 0xFFFFFFFFu));
    const unsigned long uploads = kit::MatrixUploads();
    const unsigned long wraps = kit::StreamWraps();
    for (int i = 0; i < 100; ++i)
        ASSERT_TRUE(DrawRect(0, 0, 8, 8, 0xFFFFFFFFu));
    EXPECT_EQ(kit::MatrixUploads(), uploads);
    EXPECT_EQ(kit::StreamWraps(), wraps);
    // Filling the stream orphans it once and drawing goes on from its start.
    const std::vector<RwIm2DVertex> many(60000, V2(0, 0, 0xFFFFFFFFu, 0, 0));
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(RwIm2DRenderPrimitive(rwPRIMTYPETRILIST, many.data(), 60000));
    // The four draws push 240000 vertices and must pass the stream's end exactly once. A change to
    // the stream's size or to the vertex layout can upset this count.
    EXPECT_EQ(kit::StreamWraps(), wraps + 1);
    // Green over the earlier white shows that vertices written after the wrap are the ones drawn.
    ASSERT_TRUE(DrawRect(0, 0, 8, 8, 0xFF00FF00u));
    RwCameraEndUpdate(camera);
    EXPECT_TRUE(Near(Pixel(colour, 4, 4), 0, 255, 0));
}
} // namespace
