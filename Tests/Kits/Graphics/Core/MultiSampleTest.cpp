/*
 * Renders into a 64 by 64 raster and reads the pixels back to see what multisampling does to
 * triangle edges, scaled copies and camera textures. SetUp goes only as far as opening the engine,
 * because the sample level can change only between open and start. A drawing test therefore picks
 * its level first and then calls Start, which creates the camera, frame and rasters that TearDown
 * releases. Smoothing is measured by counting pixels that are neither black nor white.
 */
#include "Kits/Graphics/Core/RwCore.h"
#include "Kits/Graphics/Core/RwFrame.h"
#include "Kits/Graphics/Core/RwRender.h"
#include "Kits/Graphics/Core/RwRenderState.h"
#include "Kits/Graphics/Immediate/RwIm3D.h"
#include "Platform/Window/Window.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace
{
// Sizes both the window and the rasters; the literal pixel positions and the copy rectangle in the
// tests assume 64.
constexpr int kSize = 64;

intptr_t Proc(HWND window, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    return Window_DefaultProc(window, message, wParam, lParam);
}

// Allows each colour channel to be off by one for rounding; alpha is not compared.
bool Near(const RwRGBA& p, int r, int g, int b)
{
    return std::abs(p.red - r) <= 1 && std::abs(p.green - g) <= 1 && std::abs(p.blue - b) <= 1;
}

class KitMultiSample : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Window_RegisterClass("KitMultiSample", Proc);
        window = Window_Create("KitMultiSample", "kit", WS_POPUP | WS_CAPTION, CW_USEDEFAULT, CW_USEDEFAULT, kSize,
                               kSize);
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(RwEngineInit(nullptr, 0, 0));
        ASSERT_TRUE(RwEngineOpen(Window_GetNativeHandle(window)));
    }
    void TearDown() override
    {
        // The camera is null when a test skipped or never called Start, and then there is nothing
        // to release. Otherwise these objects must go while the engine is still running.
        if (camera)
        {
            RwCameraDestroy(camera);
            RwFrameDestroy(frame);
            RwRasterDestroy(colour);
            RwRasterDestroy(depth);
        }
        RwEngineStop();
        RwEngineClose();
        RwEngineTerm();
        Window_Destroy(window);
        Window_UnregisterClass("KitMultiSample");
    }

    // Starts the kit with a camera at the origin looking along +z.
    void Start()
    {
        ASSERT_TRUE(RwEngineStart());
        colour = RwRasterCreate(kSize, kSize, 0, rwRASTERTYPECAMERA);
        depth = RwRasterCreate(kSize, kSize, 0, rwRASTERTYPEZBUFFER);
        camera = RwCameraCreate();
        frame = RwFrameCreate();
        RwCameraSetRaster(camera, colour);
        RwCameraSetZRaster(camera, depth);
        RwCameraSetFrame(camera, frame);
        // At depth 10 this window spans -5 to 5 on both axes, so x -5, y 5 falls on the top left
        // corner of the picture.
        const RwV2d view{-0.5f, 0.5f};
        RwCameraSetViewWindow(camera, &view);
        RwCameraSetNearClipPlane(camera, 1.0f);
        RwCameraSetFarClipPlane(camera, 100.0f);
        // With culling off, the winding order of the test triangles does not matter.
        RwRenderStateSet(rwRENDERSTATECULLMODE, reinterpret_cast<void*>(static_cast<intptr_t>(rwCULLMODECULLNONE)));
    }

    // A white triangle whose long edge runs slanted across the picture, over black.
    void DrawSlantedTriangle()
    {
        const RwRGBA black{0, 0, 0, 255};
        RwCameraClear(camera, &black, rwCAMERACLEARIMAGE | rwCAMERACLEARZ);
        ASSERT_TRUE(RwCameraBeginUpdate(camera));
        RwIm3DVertex v[3]{};
        // In pixels the corners are about (0, 0), (64, 19) and (0, 64): the third side lies along
        // the picture's left border and the other two cross its full width.
        v[0].position = RwV3d{-5, 5, 10};
        v[1].position = RwV3d{5, 2, 10};
        v[2].position = RwV3d{-5, -5, 10};
        for (RwIm3DVertex& vertex : v)
            vertex.colour = 0xFFFFFFFFu;
        // No matrix is given, so the positions already stand in world space.
        ASSERT_TRUE(RwIm3DTransform(v, 3, nullptr, rwIM3D_VERTEXXYZ | rwIM3D_VERTEXRGBA));
        ASSERT_TRUE(RwIm3DRenderPrimitive(rwPRIMTYPETRILIST));
        RwIm3DEnd();
        RwCameraEndUpdate(camera);
    }

    // Pixels neither black nor white: the edge's smoothing.
    int PartlyCoveredPixels()
    {
        std::vector<RwRGBA> pixels(kSize * kSize);
        EXPECT_TRUE(RwRasterReadPixels(colour, 0, 0, kSize, kSize, pixels.data()));
        int partly = 0;
        // Red alone is enough because the scene holds only black, white and blends of them; values
        // 9 to 246 count as blends.
        for (const RwRGBA& p : pixels)
            partly += p.red > 8 && p.red < 247;
        return partly;
    }

    HWND window = nullptr;
    RwRaster* colour = nullptr;
    RwRaster* depth = nullptr;
    RwCamera* camera = nullptr;
    RwFrame* frame = nullptr;
};

TEST_F(KitMultiSample, LevelsAreSetBetweenOpenAndStart)
{
    const RwUInt32 most = RwEngineGetMaxMultiSamplingLevels();
    EXPECT_GE(most, 1u);
    EXPECT_EQ(RwEngineGetMultiSamplingLevels(), 1u);
    EXPECT_FALSE(RwEngineSetMultiSamplingLevels(0));
    // Zero is refused, but a level that is too high is accepted and lowered to the device's
    // maximum.
    EXPECT_TRUE(RwEngineSetMultiSamplingLevels(most + 64));
    EXPECT_EQ(RwEngineGetMultiSamplingLevels(), most); // no more than the device has
    ASSERT_TRUE(RwEngineStart());
    EXPECT_FALSE(RwEngineSetMultiSamplingLevels(1));
    EXPECT_EQ(RwEngineGetMultiSamplingLevels(), most);
}

TEST_F(KitMultiSample, WithoutSamplesEdgesAreHard)
{
    // No level is set, so the default of 1 applies and a pixel is either covered or not.
    Start();
    DrawSlantedTriangle();
    EXPECT_EQ(PartlyCoveredPixels(), 0);
}

TEST_F(KitMultiSample, SamplesSmoothTheEdges)
{
    if (RwEngineGetMaxMultiSamplingLevels() < 2)
        GTEST_SKIP() << "the device has no multisampling";
    ASSERT_TRUE(RwEngineSetMultiSamplingLevels(RwEngineGetMaxMultiSamplingLevels()));
    Start();
    DrawSlantedTriangle();
    // The triangle's two slanted edges each cross 64 columns, so more than 32 blended pixels is a
    // modest demand.
    EXPECT_GT(PartlyCoveredPixels(), kSize / 2);
    // In column 4 the triangle runs from about row 1 to row 61, so row 32 is well inside and must
    // be pure white.
    EXPECT_TRUE(Near([&] {
        RwRGBA p{};
        RwRasterReadPixels(colour, 4, 32, 1, 1, &p);
        return p;
    }(), 255, 255, 255));
}

TEST_F(KitMultiSample, ScaledCopiesAndCameraTexturesKeepTheirPixels)
{
    if (RwEngineGetMaxMultiSamplingLevels() < 2)
        GTEST_SKIP() << "the device has no multisampling";
    ASSERT_TRUE(RwEngineSetMultiSamplingLevels(RwEngineGetMaxMultiSamplingLevels()));
    Start();
    RwRaster* picture = RwRasterCreate(16, 16, 0, rwRASTERTYPECAMERATEXTURE);
    RwCamera* painter = RwCameraCreate();
    const RwRGBA blue{0, 0, 255, 255}, black{0, 0, 0, 255};
    RwCameraSetRaster(painter, picture);
    RwCameraClear(painter, &blue, rwCAMERACLEARIMAGE);

    // Copied into the right half, then drawn over by the camera: both show.
    RwCameraClear(camera, &black, rwCAMERACLEARIMAGE | rwCAMERACLEARZ);
    // The pushed raster is the target of the scaled copy until the context is popped.
    ASSERT_TRUE(RwRasterPushContext(colour));
    // Position first, then size: the 16 by 16 picture is stretched over columns 32 to 63 at full
    // height.
    const RwRect half{32, 0, 32, 64};
    ASSERT_TRUE(RwRasterRenderScaled(picture, &half));
    RwRasterPopContext();
    RwRGBA p{};
    ASSERT_TRUE(RwRasterReadPixels(colour, 48, 10, 1, 1, &p));
    EXPECT_TRUE(Near(p, 0, 0, 255));
    ASSERT_TRUE(RwRasterReadPixels(colour, 10, 10, 1, 1, &p));
    EXPECT_TRUE(Near(p, 0, 0, 0));

    ASSERT_TRUE(RwCameraBeginUpdate(camera));
    RwRenderStateSet(rwRENDERSTATETEXTURERASTER, picture);
    RwIm3DVertex v[3]{};
    // Covers the top left corner down to about pixel 25 on both sides, so (4, 4) is inside it and
    // (48, 10) is not.
    v[0].position = RwV3d{-5, 5, 10};
    v[1].position = RwV3d{-1, 5, 10};
    v[2].position = RwV3d{-5, 1, 10};
    for (RwIm3DVertex& vertex : v)
        vertex.colour = 0xFFFFFFFFu;
    // The texture coordinates all stay zero, which is enough because the picture is a single
    // colour; white vertices leave that colour unchanged.
    ASSERT_TRUE(RwIm3DTransform(v, 3, nullptr, rwIM3D_VERTEXXYZ | rwIM3D_VERTEXRGBA | rwIM3D_VERTEXUV));
    ASSERT_TRUE(RwIm3DRenderPrimitive(rwPRIMTYPETRILIST));
    RwIm3DEnd();
    // Clears the state before the picture is destroyed, so that it does not keep pointing at a
    // dead raster.
    RwRenderStateSet(rwRENDERSTATETEXTURERASTER, nullptr);
    RwCameraEndUpdate(camera);
    ASSERT_TRUE(RwRasterReadPixels(colour, 4, 4, 1, 1, &p));
    EXPECT_TRUE(Near(p, 0, 0, 255)); // the camera texture, sampled
    ASSERT_TRUE(RwRasterReadPixels(colour, 48, 10, 1, 1, &p));
    EXPECT_TRUE(Near(p, 0, 0, 255)); // the copy is still there

    RwCameraDestroy(painter);
    RwRasterDestroy(picture);
}
} // namespace
