// A window, a started kit and a camera over a small square picture, for the
// kit's drawing tests.
#pragma once

#include "Kits/Graphics/Core/KitInternal.h"
#include "Kits/Graphics/Immediate/RwIm3D.h"
#include "Platform/Window/Window.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

namespace kittest
{
// Sizes the window and the rasters alike; tests that draw up to 64 rely on it.
constexpr int kSize = 64;

inline intptr_t Proc(HWND window, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    return Window_DefaultProc(window, message, wParam, lParam);
}

// Render states are passed as void pointers. Going through intptr_t widens the number to pointer
// size before the cast.
inline void* Value(int32_t v)
{
    return reinterpret_cast<void*>(static_cast<intptr_t>(v));
}

// Allows a difference of 1 per channel for rounding, so 127 passes for 128. Alpha is not compared.
inline bool Near(const RwRGBA& p, int r, int g, int b)
{
    return std::abs(p.red - r) <= 1 && std::abs(p.green - g) <= 1 && std::abs(p.blue - b) <= 1;
}

inline RwIm3DVertex Vertex(float x, float y, float z, RwUInt32 colour, float u, float v)
{
    // The empty braces zero every member that is not set below.
    RwIm3DVertex vertex{};
    vertex.position = RwV3d{x, y, z};
    vertex.colour = colour;
    vertex.u = u;
    vertex.v = v;
    return vertex;
}

// A camera at the origin looking along +z over a square picture.
class KitRender : public ::testing::Test
{
protected:
    // The engine goes through init, open and start before any raster or camera is made. A fatal
    // failure here makes the test framework skip the test body.
    void SetUp() override
    {
        Window_RegisterClass("KitRender", Proc);
        window = Window_Create("KitRender", "kit", WS_POPUP | WS_CAPTION, CW_USEDEFAULT, CW_USEDEFAULT, kSize, kSize);
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(RwEngineInit(nullptr, 0, 0));
        ASSERT_TRUE(RwEngineOpen(Window_GetNativeHandle(window)));
        ASSERT_TRUE(RwEngineStart());
        // Tests share one process, so states changed by an earlier one are reset before this
        // fixture sets its own.
        kit::RenderStatesReset();
        colour = RwRasterCreate(kSize, kSize, 0, rwRASTERTYPECAMERA);
        depth = RwRasterCreate(kSize, kSize, 0, rwRASTERTYPEZBUFFER);
        camera = RwCameraCreate();
        frame = RwFrameCreate();
        RwCameraSetRaster(camera, colour);
        RwCameraSetZRaster(camera, depth);
        RwCameraSetFrame(camera, frame);
        // Half-sizes of 0.5 show z * 0.5 to each side of the axis at depth z. This local hides the
        // window member for the rest of the function.
        const RwV2d window{-0.5f, 0.5f};
        RwCameraSetViewWindow(camera, &window);
        RwCameraSetNearClipPlane(camera, 1.0f);
        RwCameraSetFarClipPlane(camera, 100.0f);
        // Shapes are drawn whichever way their corners wind.
        RwRenderStateSet(rwRENDERSTATECULLMODE, Value(rwCULLMODECULLNONE));
    }

    // Undoes SetUp from the inside out: the kit's objects go while the engine runs, and the window
    // outlives the engine opened on it.
    void TearDown() override
    {
        RwCameraDestroy(camera);
        RwFrameDestroy(frame);
        RwRasterDestroy(colour);
        RwRasterDestroy(depth);
        RwEngineStop();
        RwEngineClose();
        RwEngineTerm();
        Window_Destroy(window);
        Window_UnregisterClass("KitRender");
    }

    // A square at depth z filling the picture, textured left to right and top to bottom.
    bool DrawSquare(float z, RwUInt32 colour, RwUInt32 flags = rwIM3D_VERTEXXYZ | rwIM3D_VERTEXRGBA | rwIM3D_VERTEXUV)
    {
        // Matches the view window: at z = 10 the square reaches from -5 to 5. A z outside the clip
        // planes at 1 and 100 would not be seen.
        const float h = z * 0.5f;
        // The view window's negative x half-size puts +x on the right.
        RwIm3DVertex v[4] = {Vertex(-h, h, z, colour, 0, 0), Vertex(h, h, z, colour, 1, 0),
                             Vertex(h, -h, z, colour, 1, 1), Vertex(-h, -h, z, colour, 0, 1)};
        const RwImVertexIndex indices[6] = {0, 1, 2, 0, 2, 3};
        if (!RwIm3DTransform(v, 4, nullptr, flags))
            return false;
        // The result is kept so that RwIm3DEnd closes the successful transform even when the draw
        // fails.
        const bool drawn = RwIm3DRenderIndexedPrimitive(rwPRIMTYPETRILIST, indices, 6);
        RwIm3DEnd();
        return drawn;
    }

    // Uses EXPECT_TRUE because ASSERT_TRUE cannot be used in a function that returns a value. A
    // failed read is reported at that point.
    RwRGBA Pixel(RwRaster* raster, int x, int y)
    {
        RwRGBA p{};
        EXPECT_TRUE(RwRasterReadPixels(raster, x, y, 1, 1, &p));
        return p;
    }

    // Made anew for each test and released in TearDown. A test may swap the camera's rasters but
    // must not destroy these.
    HWND window = nullptr;
    RwRaster* colour = nullptr;
    RwRaster* depth = nullptr;
    RwCamera* camera = nullptr;
    RwFrame* frame = nullptr;
};
} // namespace kittest
