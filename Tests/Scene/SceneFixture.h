// A started graphics kit and engine on a small offscreen window, with helpers
// that draw and read back the shared colour buffer.
#pragma once

#include "Engine/Base/Maths.h"
#include "Engine/Core/App.h"
#include "Engine/Core/Engine.h"
#include "Engine/Input/Input.h"
#include "Kits/Graphics/Core/RwRender.h"
#include "Kits/Graphics/Core/RwRenderState.h"
#include "Kits/Graphics/Immediate/RwIm3D.h"
#include "Main/Main.h"
#include "Platform/Window/Window.h"
#include "Scene/Batch/QuadBatch.h"
#include "Scene/Graph/Camera.h"
#include "Scene/Graph/Node.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace test
{
inline intptr_t SceneWindowProc(HWND window, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    return Window_DefaultProc(window, message, wParam, lParam);
}

inline void* StateValue(int32_t value)
{
    return reinterpret_cast<void*>(static_cast<intptr_t>(value));
}

class SceneTest : public ::testing::Test
{
protected:
    static constexpr int kWidth = 160;
    static constexpr int kHeight = 120;

    void SetUp() override
    {
        App_InitGlobals();
        App_InitRecord();
        App_SetScreenSize(width_, height_);
        Window_RegisterClass("SceneTest", SceneWindowProc);
        window_ = Window_Create("SceneTest", "scene", WS_POPUP | WS_CAPTION, CW_USEDEFAULT, CW_USEDEFAULT, width_,
                                height_);
        ASSERT_NE(window_, nullptr);
        App_GetRecord()->window = window_;
        App_SetCommandLine("-quiet");
        ASSERT_TRUE(App_StartEngine(window_));
        Engine_InitModules();
    }

    void TearDown() override
    {
        Engine_Shutdown();
        Input_ResetForTests();
        App_StopEngine();
        Window_Destroy(window_);
        Window_UnregisterClass("SceneTest");
    }

    // The whole shared colour buffer, rows top down.
    std::vector<RwRGBA> Frame()
    {
        std::vector<RwRGBA> pixels(static_cast<size_t>(width_) * height_);
        EXPECT_TRUE(RwRasterReadPixels(Camera_GetColourBuffer(), 0, 0, width_, height_, pixels.data()));
        return pixels;
    }

    // One view drawn as a process render draws it, the quad batch emptied
    // after it, then presented and read back.
    std::vector<RwRGBA> DrawView(Viewport* view, Node* root, Node* eye)
    {
        Camera_MainUpdate(1);
        Camera_Clear(view, 1, 1);
        Camera_RenderSceneNested(view, root, eye);
        Camera_MainUpdate(0);
        QuadBatch_Reset();
        Camera_Present();
        return Frame();
    }

    RwRGBA Pixel(int x, int y)
    {
        RwRGBA p{};
        EXPECT_TRUE(RwRasterReadPixels(Camera_GetColourBuffer(), x, y, 1, 1, &p));
        return p;
    }

    HWND window_ = nullptr;
    int width_ = kWidth; // a derived fixture may set another size before SetUp
    int height_ = kHeight;
};

// Within one step of the expected colour on each of red, green and blue.
inline ::testing::AssertionResult Near(const RwRGBA& p, int r, int g, int b)
{
    if (std::abs(p.red - r) <= 1 && std::abs(p.green - g) <= 1 && std::abs(p.blue - b) <= 1)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel (" << int(p.red) << ", " << int(p.green) << ", " << int(p.blue)
                                         << ") is not (" << r << ", " << g << ", " << b << ")";
}

inline RwIm3DVertex Vertex(const Vector3d& p, Colour colour, float u = 0.0f, float v = 0.0f)
{
    RwIm3DVertex vertex{};
    vertex.position = RwV3d{p.x, p.y, p.z};
    vertex.colour = colour;
    vertex.u = u;
    vertex.v = v;
    return vertex;
}

// Plain opaque drawing: no texture, no blending, no fog, depth on.
inline void PlainStates()
{
    RwRenderStateSet(rwRENDERSTATETEXTURERASTER, nullptr);
    RwRenderStateSet(rwRENDERSTATEVERTEXALPHAENABLE, StateValue(0));
    RwRenderStateSet(rwRENDERSTATEFOGENABLE, StateValue(0));
    RwRenderStateSet(rwRENDERSTATEZTESTENABLE, StateValue(1));
    RwRenderStateSet(rwRENDERSTATEZWRITEENABLE, StateValue(1));
    RwRenderStateSet(rwRENDERSTATESHADEMODE, StateValue(rwSHADEMODEGOURAUD));
}

// One triangle a, b, c in that order, in the world.
inline bool DrawTriangle(const Vector3d& a, const Vector3d& b, const Vector3d& c, Colour colour)
{
    RwIm3DVertex v[3] = {Vertex(a, colour), Vertex(b, colour), Vertex(c, colour)};
    const RwImVertexIndex indices[3] = {0, 1, 2};
    if (!RwIm3DTransform(v, 3, nullptr, rwIM3D_VERTEXXYZ | rwIM3D_VERTEXRGBA))
        return false;
    const bool drawn = RwIm3DRenderIndexedPrimitive(rwPRIMTYPETRILIST, indices, 3);
    RwIm3DEnd();
    return drawn;
}

// A square facing the viewer at the centre, half-size h, as two triangles
// clockwise seen from the side the normal points to (-z of the frame).
inline bool DrawSquare(const Vector3d& centre, const Vector3d& right, const Vector3d& up, float h, Colour colour)
{
    const auto at = [&](float x, float y) {
        return Vector3d{centre.x + (right.x * x + up.x * y) * h, centre.y + (right.y * x + up.y * y) * h,
                        centre.z + (right.z * x + up.z * y) * h};
    };
    RwIm3DVertex v[4] = {Vertex(at(-1, 1), colour), Vertex(at(1, 1), colour), Vertex(at(1, -1), colour),
                         Vertex(at(-1, -1), colour)};
    const RwImVertexIndex indices[6] = {0, 1, 2, 0, 2, 3};
    if (!RwIm3DTransform(v, 4, nullptr, rwIM3D_VERTEXXYZ | rwIM3D_VERTEXRGBA))
        return false;
    const bool drawn = RwIm3DRenderIndexedPrimitive(rwPRIMTYPETRILIST, indices, 6);
    RwIm3DEnd();
    return drawn;
}
} // namespace test
