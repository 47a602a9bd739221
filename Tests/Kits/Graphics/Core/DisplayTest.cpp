/*
 * Walks the graphics engine through initialise, open, start, stop, close and terminate, and shows
 * camera frames in a 160 by 120 popup window. The fixture makes a window for each test and undoes
 * the engine steps in reverse before destroying it. Tests either take the steps themselves, to
 * probe calls made too early or too late, or use Start to reach a running engine. Refused calls
 * are expected to return FALSE or null.
 */
#include "Kits/Graphics/Core/RwCore.h"
#include "Kits/Graphics/Core/RwRender.h"
#include "Platform/Window/Window.h"

#include <gtest/gtest.h>

namespace
{
intptr_t Proc(HWND window, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    return Window_DefaultProc(window, message, wParam, lParam);
}

class KitDisplay : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Window_RegisterClass("KitTest", Proc);
        window = Window_Create("KitTest", "kit", WS_POPUP | WS_CAPTION, CW_USEDEFAULT, CW_USEDEFAULT, 160, 120);
        ASSERT_NE(window, nullptr);
    }
    void TearDown() override
    {
        // Runs whatever stage the test reached, so the results are ignored; after
        // LifeCycleRunsInOrder the engine has already been terminated.
        RwEngineStop();
        RwEngineClose();
        RwEngineTerm();
        Window_Destroy(window);
        Window_UnregisterClass("KitTest");
    }

    void Start()
    {
        ASSERT_TRUE(RwEngineInit(nullptr, 0, 0));
        ASSERT_TRUE(RwEngineOpen(Window_GetNativeHandle(window)));
        ASSERT_TRUE(RwEngineStart());
    }

    HWND window = nullptr;
};

TEST_F(KitDisplay, LifeCycleRunsInOrder)
{
    EXPECT_FALSE(RwEngineOpen(Window_GetNativeHandle(window))); // not initialised
    ASSERT_TRUE(RwEngineInit(nullptr, 0, 0));
    EXPECT_FALSE(RwEngineInit(nullptr, 0, 0));
    EXPECT_TRUE(RwResourcesSetArenaSize(2048000));
    EXPECT_EQ(RwResourcesGetArenaSize(), 2048000u);
    // Plugins attach between init and open; the same call is refused once the engine is open.
    EXPECT_TRUE(RpWorldPluginAttach());
    EXPECT_TRUE(RtAnimInitialize());
    EXPECT_FALSE(RwEngineStart()); // not opened
    ASSERT_TRUE(RwEngineOpen(Window_GetNativeHandle(window)));
    EXPECT_FALSE(RpWorldPluginAttach()); // plugins attach before open
    EXPECT_FALSE(RwEngineFinish());      // no device yet
    EXPECT_TRUE(RwEngineStart());
    EXPECT_TRUE(RwEngineFinish());
    EXPECT_FALSE(RwEngineClose()); // stop first
    EXPECT_TRUE(RwEngineStop());
    // Stopping takes the device away again, so finishing fails as it did before the start.
    EXPECT_FALSE(RwEngineFinish());
    EXPECT_TRUE(RwEngineClose());
    EXPECT_TRUE(RwEngineTerm());
}

TEST_F(KitDisplay, HeadlessHasOnlyTheWindowMode)
{
    ASSERT_TRUE(RwEngineInit(nullptr, 0, 0));
    ASSERT_TRUE(RwEngineOpen(Window_GetNativeHandle(window)));
    EXPECT_EQ(RwEngineGetNumSubSystems(), 1);
    RwSubSystemInfo info{};
    EXPECT_NE(RwEngineGetSubSystemInfo(&info, 0), nullptr);
    EXPECT_TRUE(RwEngineSetSubSystem(0));
    ASSERT_EQ(RwEngineGetNumVideoModes(), 1);
    RwVideoMode mode{};
    ASSERT_NE(RwEngineGetVideoModeInfo(&mode, 0), nullptr);
    // The single mode takes its size from the window made in SetUp.
    EXPECT_EQ(mode.width, 160);
    EXPECT_EQ(mode.height, 120);
    EXPECT_EQ(mode.flags & rwVIDEOMODEEXCLUSIVE, 0u);
    EXPECT_EQ(RwEngineGetVideoModeInfo(&mode, 1), nullptr);
    EXPECT_FALSE(RwEngineSetVideoMode(1));
    EXPECT_TRUE(RwEngineSetVideoMode(0));
    EXPECT_EQ(RwEngineGetCurrentVideoMode(), 0);
}

TEST_F(KitDisplay, ClearedFrameReadsBack)
{
    Start();
    RwRaster* colour = RwRasterCreate(160, 120, 0, rwRASTERTYPECAMERA);
    RwRaster* depth = RwRasterCreate(160, 120, 0, rwRASTERTYPEZBUFFER);
    RwCamera* camera = RwCameraCreate();
    RwCameraSetRaster(camera, colour);
    RwCameraSetZRaster(camera, depth);

    const RwRGBA red{200, 30, 40, 255};
    ASSERT_NE(RwCameraClear(camera, &red, rwCAMERACLEARIMAGE | rwCAMERACLEARZ), nullptr);
    ASSERT_NE(RwCameraBeginUpdate(camera), nullptr);
    // The refused second begin leaves the first update open, so the one end below closes it.
    EXPECT_EQ(RwCameraBeginUpdate(camera), nullptr); // one update at a time
    ASSERT_NE(RwCameraEndUpdate(camera), nullptr);
    ASSERT_NE(RwCameraShowRaster(camera, Window_GetNativeHandle(window), rwRASTERFLIPWAITVSYNC), nullptr);

    RwRGBA pixels[4] = {};
    ASSERT_TRUE(RwRasterReadPixels(colour, 0, 0, 2, 2, pixels));
    for (const RwRGBA& p : pixels)
    {
        EXPECT_EQ(p.red, 200);
        EXPECT_EQ(p.green, 30);
        EXPECT_EQ(p.blue, 40);
        EXPECT_EQ(p.alpha, 255);
    }
    // Columns 159 and 160 are asked for, but the last is 159: the read is refused, not clipped.
    EXPECT_FALSE(RwRasterReadPixels(colour, 159, 0, 2, 1, pixels)); // outside the raster

    // The camera goes first because it still refers to both rasters.
    RwCameraDestroy(camera);
    RwRasterDestroy(depth);
    RwRasterDestroy(colour);
}

TEST_F(KitDisplay, FocusGatesPresent)
{
    Start();
    EXPECT_TRUE(RwEngineGetFocus());
    EXPECT_TRUE(RwEngineSetFocus(FALSE));
    EXPECT_FALSE(RwEngineGetFocus());
    RwRaster* colour = RwRasterCreate(160, 120, 0, rwRASTERTYPECAMERA);
    RwCamera* camera = RwCameraCreate();
    RwCameraSetRaster(camera, colour);
    // Without focus the call still reports success by returning the camera; only that result is
    // checked, not what reaches the window.
    EXPECT_EQ(RwCameraShowRaster(camera, Window_GetNativeHandle(window), 0), camera);
    RwEngineSetFocus(TRUE);
    RwCameraDestroy(camera);
    RwRasterDestroy(colour);
}
} // namespace
