/*
 * These tests render small frames and read back pixels, render states and raster rectangles to pin
 * down how viewports, cameras and line batches behave. Drawing is handed in as a function that
 * runs inside the viewport's pass through a pre- or post-render callback. A frame opens the main
 * update, clears, renders nested views and closes the update again, and the pixels are read after
 * that. Expected positions follow from the view window, whose half height at unit distance is
 * tan(fov) / 2. The rectangle tests need only the camera module and no drawn frame.
 */
#include "../SceneFixture.h"

#include "Engine/Core/EngineFlags.h"
#include "Kits/Graphics/Core/RwFrame.h"
#include "Scene/Batch/LineBatch.h"

#include <array>
#include <cmath>
#include <functional>

namespace
{
using test::Near;
using test::SceneTest;

// Alpha is in the top byte, then red, green and blue. The fog setter takes its colour the other
// way round, with red in the low byte.
constexpr Colour kRed = 0xFFFF0000u;
constexpr Colour kWhite = 0xFFFFFFFFu;
constexpr Colour kGrey = 0xFF808080u;

// Draws whatever the test hands it, inside the pass.
void RunDraw(Viewport*, Node* cameraNode, void* data)
{
    // The data is the address of a std::function, which must live as long as the callback can run.
    // The plain states are set first, so whatever the test's function sets holds for its own
    // drawing.
    test::PlainStates();
    (*static_cast<std::function<void(Node*)>*>(data))(cameraNode);
}

class ViewTest : public SceneTest
{
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        root = Node_Create(nullptr);
        cameraNode = Node_Create(root);
        // Near 0.5 and far 100 enter the fog, ray and clip values expected below.
        viewport = Camera_CreateViewportScaled(0, 0, 1, 1, 0.5f, 100.0f);
        ASSERT_NE(viewport, nullptr);
        viewport->clearColour = RwRGBA{0, 0, 0, 255};
    }

    // One frame as a process render draws it: clear, then the 3D view.
    void RenderFrame(Viewport* vp, std::function<void(Node*)> draw)
    {
        // The callback keeps the address of this parameter, which ends with the call; that is why
        // it is removed again at the end.
        Camera_SetPreRenderCallback(vp, RunDraw, &draw);
        Camera_MainUpdate(1);
        Camera_Clear(vp, 1, 1);
        Camera_RenderSceneNested(vp, root, cameraNode);
        Camera_MainUpdate(0);
        Camera_SetPreRenderCallback(vp, nullptr, nullptr);
    }

    // Counts pixels near the colour in the left and right halves.
    void CountHalves(int r, int g, int b, int* left, int* right)
    {
        *left = *right = 0;
        // The frame is read once and then scanned, since each call reads the whole picture.
        const std::vector<RwRGBA> frame = Frame();
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                if (Near(frame[static_cast<size_t>(y) * kWidth + x], r, g, b))
                    ++(x < kWidth / 2 ? *left : *right);
    }

    // A triangle beside the camera node's right row, wound as given.
    std::function<void(Node*)> TriangleOnTheRight(bool clockwise)
    {
        // The points are built from the camera's own axes, so the triangle stays at the same place
        // in the view however the camera is moved or turned.
        return [clockwise](Node* camera) {
            Vector3d at, up, pos;
            Node_GetWorldOrientation(camera, &at, &up);
            Node_GetWorldPosition(camera, &pos);
            Matrix world;
            Node_GetWorldMatrix(camera, &world);
            const Vector3d right = world.right;
            const auto p = [&](float x, float y, float z) {
                return Vector3d{pos.x + right.x * x + up.x * y + at.x * z, pos.y + right.y * x + up.y * y + at.y * z,
                                pos.z + right.z * x + up.z * y + at.z * z};
            };
            // At depth 12 the triangle spans 1.5 to 4.5 along the right row, so it never touches
            // the middle of the picture.
            const Vector3d top = p(3, 1.5f, 12), rightFoot = p(4.5f, -1.5f, 12), leftFoot = p(1.5f, -1.5f, 12);
            // The two branches swap the feet, which changes only the winding and not the shape.
            if (clockwise)
                test::DrawTriangle(top, rightFoot, leftFoot, kRed);
            else
                test::DrawTriangle(top, leftFoot, rightFoot, kRed);
        };
    }

    Node* root = nullptr;
    Node* cameraNode = nullptr;
    Viewport* viewport = nullptr;
};

TEST_F(ViewTest, NormalViewPutsTheRightRowOnTheRightAndCullsFrontFaces)
{
    // A turned and moved camera, so that the right row is not the world's x.
    const Vector3d where{1, 2, -3};
    Node_SetRotation(cameraNode, &g_upAxis, 0.6f);
    Node_SetPosition(cameraNode, &where);

    const RwV2d* window = RwCameraGetViewWindow(viewport->camera);
    // A negative x in the view window is what puts the right row on the right of the picture.
    EXPECT_LT(window->x, 0.0f);
    EXPECT_GT(window->y, 0.0f);

    int left = 0, right = 0;
    RenderFrame(viewport, TriangleOnTheRight(true));
    CountHalves(255, 0, 0, &left, &right);
    EXPECT_GT(right, 100);
    EXPECT_EQ(left, 0);
    int cull = 0;
    // The cull mode stays set after the frame, so it can be read here.
    RwRenderStateGet(rwRENDERSTATECULLMODE, &cull);
    EXPECT_EQ(cull, rwCULLMODECULLFRONT);

    // Wound the other way, the triangle shows its back and is culled.
    RenderFrame(viewport, TriangleOnTheRight(false));
    CountHalves(255, 0, 0, &left, &right);
    EXPECT_EQ(left + right, 0);
}

TEST_F(ViewTest, NegativeAspectMirrorsAndCullsBackFaces)
{
    Camera_SetAspect(viewport, -4, 3);
    // The aspect is stored as height over width: 3 / -4 = -0.75.
    EXPECT_FLOAT_EQ(viewport->aspect, -0.75f);
    EXPECT_GT(RwCameraGetViewWindow(viewport->camera)->x, 0.0f);

    int left = 0, right = 0;
    // The triangle is the same one that the normal view shows. Mirroring reverses its winding on
    // screen, so the culled side has to change too, or it would vanish.
    RenderFrame(viewport, TriangleOnTheRight(true));
    CountHalves(255, 0, 0, &left, &right);
    EXPECT_GT(left, 100);
    EXPECT_EQ(right, 0);
    int cull = 0;
    RwRenderStateGet(rwRENDERSTATECULLMODE, &cull);
    EXPECT_EQ(cull, rwCULLMODECULLBACK);

    RenderFrame(viewport, TriangleOnTheRight(false));
    CountHalves(255, 0, 0, &left, &right);
    EXPECT_EQ(left + right, 0);
}

TEST_F(ViewTest, ViewWindowFollowsSizeAspectAndFieldOfView)
{
    // Full window, aspect 0.75, field of view 0.5: square pixels.
    const float t = std::tan(0.5f);
    // The pointer leads to the camera's live view window, so later changes show through w without
    // asking again.
    const RwV2d* w = RwCameraGetViewWindow(viewport->camera);
    EXPECT_FLOAT_EQ(w->y, t * 0.5f);
    // The width follows the pixel size, 160 / 120 of the height, with the sign that a positive
    // aspect gives.
    EXPECT_FLOAT_EQ(w->x, -(160.0f / 120.0f) * t * 0.5f);

    Camera_SetFov(viewport, 0.8f);
    EXPECT_FLOAT_EQ(w->y, std::tan(0.8f) * 0.5f);
    Camera_SetViewport(viewport, 0, 0, 80.9f, 120);
    // A fractional width is cut down: 80.9 becomes 80, and the view window is worked out from the
    // whole number.
    EXPECT_EQ(viewport->width, 80);
    EXPECT_FLOAT_EQ(w->x, -(80.0f / 120.0f) * std::tan(0.8f) * 0.5f);
    Camera_SetClipPlanes(viewport, 2.0f, 50.0f);
    EXPECT_EQ(RwCameraGetNearClipPlane(viewport->camera), 2.0f);
    EXPECT_EQ(RwCameraGetFarClipPlane(viewport->camera), 50.0f);
    EXPECT_EQ(viewport->farPlane, 50.0f);
    Camera_SetClipPlanes(nullptr, 1, 2); // ignored
}

TEST_F(ViewTest, LinearFogRunsFromTheFogDistanceToTheFarPlaneInTheGivenColour)
{
    struct Case
    {
        const char* name;
        uint32_t colour; // red in the low byte
        float depth;
        int r, g, b;
    };
    // keep = (far - depth) / (far - fog distance) of the white polygon.
    const Case cases[] = {
        {"red fog, nearer than the fog distance", 0xFF0000FFu, 3.0f, 255, 255, 255},
        {"red fog, half way", 0xFF0000FFu, 52.5f, 255, 128, 128},
        {"red fog, near the far plane", 0xFF0000FFu, 95.0f, 255, 13, 13},
        {"blue fog, near the far plane", 0xFFFF0000u, 95.0f, 13, 13, 255},
        {"green fog, half way", 0xFF00FF00u, 52.5f, 128, 255, 128},
    };
    // At 52.5 the polygon keeps (100 - 52.5) / 95 = 0.5 of its white, so the channels that the fog
    // lacks fall to 128. At 95 it keeps 5 / 95, about 0.053, which leaves 13. At 3 the factor
    // would pass 1 and is held there.
    for (const Case& c : cases)
    {
        Camera_SetFog(viewport, rwFOGTYPELINEAR, c.colour, 5.0f, 1.0f);
        RenderFrame(viewport, [&](Node*) {
            // Fog is switched on inside the pass, after the plain states have been set.
            RwRenderStateSet(rwRENDERSTATEFOGENABLE, test::StateValue(1));
            const Vector3d centre{0, 0, c.depth}, right{1, 0, 0}, up{0, 1, 0};
            // The size grows with the depth, so the square covers the same part of the picture in
            // every case.
            test::DrawSquare(centre, right, up, c.depth * 0.2f, kWhite);
        });
        EXPECT_TRUE(Near(Pixel(80, 60), c.r, c.g, c.b)) << c.name;
    }
}

TEST_F(ViewTest, FogStatesAreSentAgainOnlyAfterAChange)
{
    Camera_SetFog(viewport, rwFOGTYPELINEAR, 0xFF0000FFu, 5.0f, 0.5f);
    // Red moves from the low byte to its place below alpha, the order that the render state uses.
    EXPECT_EQ(viewport->fogColour, 0xFFFF0000u);
    RenderFrame(viewport, [](Node*) {});
    RwUInt32 colour = 0;
    RwRenderStateGet(rwRENDERSTATEFOGCOLOR, &colour);
    EXPECT_EQ(colour, 0xFFFF0000u);
    RwReal density = 0;
    RwRenderStateGet(rwRENDERSTATEFOGDENSITY, &density);
    EXPECT_EQ(density, 0.5f);

    // Another module changes the state; an unchanged viewport does not send it again ...
    RwRenderStateSet(rwRENDERSTATEFOGCOLOR, reinterpret_cast<void*>(uintptr_t{0x12345678u}));
    RenderFrame(viewport, [](Node*) {});
    RwRenderStateGet(rwRENDERSTATEFOGCOLOR, &colour);
    EXPECT_EQ(colour, 0x12345678u);
    // ... but a new field of view does.
    Camera_SetFov(viewport, 0.6f);
    RenderFrame(viewport, [](Node*) {});
    RwRenderStateGet(rwRENDERSTATEFOGCOLOR, &colour);
    EXPECT_EQ(colour, 0xFFFF0000u);
    Camera_SetFog(nullptr, 1, 0, 1, 1); // ignored
}

TEST_F(ViewTest, SideBySideViewportsEachKeepTheirOwnFog)
{
    Viewport* left = Camera_CreateViewportScaled(0, 0, 0.5f, 1, 0.5f, 100.0f);
    Viewport* right = Camera_CreateViewportScaled(0.5f, 0, 0.5f, 1, 0.5f, 100.0f);
    Camera_SetFog(left, rwFOGTYPELINEAR, 0xFF0000FFu, 5.0f, 1.0f);  // red
    Camera_SetFog(right, rwFOGTYPELINEAR, 0xFFFF0000u, 5.0f, 1.0f); // blue
    // One function serves both viewports and outlives them, since both are destroyed before the
    // test returns.
    std::function<void(Node*)> draw = [](Node*) {
        RwRenderStateSet(rwRENDERSTATEFOGENABLE, test::StateValue(1));
        const Vector3d centre{0, 0, 95}, right{1, 0, 0}, up{0, 1, 0};
        test::DrawSquare(centre, right, up, 95 * 0.2f, kWhite);
    };
    // The second frame changes nothing, so neither viewport's fog is marked changed.
    for (int frame = 0; frame < 2; ++frame)
    {
        Camera_MainUpdate(1);
        // The device holds one fog colour, and each view replaces the other's. In the second frame
        // neither viewport has changed, so the fog must be sent on the switch between them as
        // well.
        for (Viewport* vp : {left, right})
        {
            Camera_SetPreRenderCallback(vp, RunDraw, &draw);
            Camera_Clear(vp, 1, 1);
            Camera_RenderSceneNested(vp, root, cameraNode);
        }
        Camera_MainUpdate(0);
        // Pixels 40 and 120 are the middles of the two halves. At depth 95 the fog colour leaves
        // 13 of the other channels.
        EXPECT_TRUE(Near(Pixel(40, 60), 255, 13, 13)) << "frame " << frame;
        EXPECT_TRUE(Near(Pixel(120, 60), 13, 13, 255)) << "frame " << frame;
    }
    Camera_Destroy(&left);
    Camera_Destroy(&right);
}

TEST_F(ViewTest, LinesDrawOverAndBehindAPolygon)
{
    LineBatch* batch = LineBatch_Create(4, 4);
    ASSERT_NE(batch, nullptr);
    // Line colours are floats from 0 to 255 in the order red, green, blue, alpha.
    const float green[4] = {0, 255, 0, 255}, blue[4] = {0, 0, 255, 255}, yellow[4] = {255, 255, 0, 255};
    RenderFrame(viewport, [&](Node*) {
        const Vector3d centre{0, 0, 10}, right{1, 0, 0}, up{0, 1, 0};
        test::DrawSquare(centre, right, up, 4.0f, kGrey);
        // Behind the polygon: the overlay line shows, the depth-tested one does not.
        const Vector3d a{-1, 2, 20}, b{1, 2, 20}, c{-1, 0, 20}, d{1, 0, 20};
        // Without the depth flag a line goes to the overlay list, and this one shows although the
        // square at depth 10 is nearer than its 20.
        LineBatch_Add(batch, &a, &b, green, green, 0);
        LineBatch_Add(batch, &c, &d, yellow, yellow, kLineDepthTested);
        // In front of it: the depth-tested line shows.
        const Vector3d e{-1, -1, 5}, f{1, -1, 5};
        LineBatch_Add(batch, &e, &f, blue, blue, kLineDepthTested);
        // The lines are drawn here, so the flush has to come inside the pass and after the square
        // they are tested against.
        LineBatch_Flush(batch);
    });
    // A flush empties both lists.
    EXPECT_EQ(batch->depthCount + batch->overlayCount, 0u);

    const std::vector<RwRGBA> frame = Frame();
    // Looks three rows either way in the middle column, as a thin line may land a row or so from
    // the computed one.
    const auto bandHas = [&](int centreRow, int r, int g, int b) {
        for (int y = centreRow - 3; y <= centreRow + 3; ++y)
            if (Near(frame[static_cast<size_t>(y) * kWidth + 80], r, g, b))
                return true;
        return false;
    };
    // Rows: 60 - y / (z * half-height) * 60, with half-height tan(0.5) / 2.
    const float half = std::tan(0.5f) * 0.5f;
    // The half height at depth 20 is about 5.46, so y = 2 lies 22 rows above the middle, at row
    // 38. The blue line at depth 5 comes out near row 103 in the same way.
    const int rowGreen = static_cast<int>(60 - 2 / (20 * half) * 60);
    const int rowYellow = 60;
    const int rowBlue = static_cast<int>(60 + 1 / (5 * half) * 60);
    EXPECT_TRUE(bandHas(rowGreen, 0, 255, 0));
    EXPECT_FALSE(bandHas(rowYellow, 255, 255, 0));
    // Grey at this row shows that the square hid the yellow line, rather than both being absent.
    EXPECT_TRUE(bandHas(rowYellow, 128, 128, 128));
    EXPECT_TRUE(bandHas(rowBlue, 0, 0, 255));

    // The flush leaves depth test and depth write on.
    int state = 0;
    RwRenderStateGet(rwRENDERSTATEZTESTENABLE, &state);
    EXPECT_EQ(state, 1);
    RwRenderStateGet(rwRENDERSTATEZWRITEENABLE, &state);
    EXPECT_EQ(state, 1);
    LineBatch_Destroy(batch);
}

TEST_F(ViewTest, TranslucentAndAdditiveLinesBlend)
{
    LineBatch* batch = LineBatch_Create(0, 8);
    const float halfRed[4] = {255, 0, 0, 128}, blue[4] = {0, 0, 255, 255};
    const float grey[4] = {100, 100, 100, 255};
    viewport->clearColour = RwRGBA{0, 0, 200, 255};
    const auto band = [&](int row) {
        const std::vector<RwRGBA> frame = Frame();
        // The line covers only part of the band, so the pixel with the most red is taken as the
        // line's.
        RwRGBA best = frame[static_cast<size_t>(row) * kWidth + 80];
        for (int y = row - 3; y <= row + 3; ++y)
        {
            const RwRGBA p = frame[static_cast<size_t>(y) * kWidth + 80];
            if (p.red > best.red)
                best = p;
        }
        return best;
    };
    RenderFrame(viewport, [&](Node*) {
        const Vector3d a{-1, 0, 10}, b{1, 0, 10};
        LineBatch_Add(batch, &a, &b, halfRed, halfRed, 0);
        LineBatch_Flush(batch);
    });
    // Alpha 128 / 255 is about half: red 255 * 0.502 = 128, and blue keeps 200 * 0.498 = 100.
    EXPECT_TRUE(Near(band(60), 128, 0, 100)); // source alpha over the blue clear colour

    LineBatch_SetAdditive(batch, 1);
    RenderFrame(viewport, [&](Node*) {
        const Vector3d a{-1, 0, 10}, b{1, 0, 10};
        // The colour runs from grey to blue along the line, so the middle column gets a mixture of
        // both ends.
        LineBatch_Add(batch, &a, &b, grey, blue, 0);
        LineBatch_Flush(batch);
    });
    const RwRGBA p = band(60);
    EXPECT_GT(p.blue, 200); // one, one: added to the clear colour
    EXPECT_GE(p.red, 1);
    int src = 0, dst = 0;
    // The flush leaves the blend mode set, so the additive factors can still be read after the
    // frame.
    RwRenderStateGet(rwRENDERSTATESRCBLEND, &src);
    RwRenderStateGet(rwRENDERSTATEDESTBLEND, &dst);
    EXPECT_EQ(src, rwBLENDONE);
    EXPECT_EQ(dst, rwBLENDONE);
    LineBatch_Destroy(batch);
}

TEST_F(ViewTest, NestedRenderLeavesTheMainUpdateOpen)
{
    int calls = 0;
    std::function<void(Node*)> draw = [&](Node*) {
        ++calls;
        // While the callback runs, the viewport's camera is the open one, not the main camera.
        EXPECT_EQ(RwCameraGetCurrentCamera(), viewport->camera);
    };
    Camera_SetPostRenderCallback(viewport, RunDraw, &draw);
    Camera_MainUpdate(1);
    EXPECT_EQ(RwCameraGetCurrentCamera(), Camera_GetMainCamera());
    Camera_RenderSceneNested(viewport, root, cameraNode);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(Camera_IsUpdating());
    // The nested render has to close the main camera for its own pass, so it must open it again
    // before returning.
    EXPECT_EQ(RwCameraGetCurrentCamera(), Camera_GetMainCamera());
    Camera_MainUpdate(0);
    EXPECT_FALSE(Camera_IsUpdating());

    // Mode 0 expects no update open and leaves none.
    Camera_RenderScene(viewport, root, cameraNode, 0);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(RwCameraGetCurrentCamera(), nullptr);
}

TEST_F(ViewTest, PixelRayRunsFromTheNearToTheFarPlane)
{
    const Vector3d where{0, 1, 0};
    Node_SetPosition(cameraNode, &where);
    RwV3d start{}, end{};
    const RwV2d centre{80, 60};
    Camera_GetPixelRay(viewport, cameraNode, &start, &end, &centre);
    EXPECT_NEAR(start.x, 0, 1e-4);
    // Pixel (80, 60) is the centre of the picture, so the ray runs straight ahead from the
    // camera's height of 1. It starts at the near plane, 0.5, and ends at the far plane, 100.
    EXPECT_NEAR(start.y, 1, 1e-4);
    EXPECT_NEAR(start.z, 0.5f, 1e-4);
    EXPECT_NEAR(end.z, 100.0f, 1e-3);
    EXPECT_EQ(RwCameraGetCurrentCamera(), nullptr); // opened and closed by itself

    // Inside the main update it leaves the update alone; the left of the
    // picture lies against the right row.
    Camera_MainUpdate(1);
    const RwV2d corner{0, 0};
    Camera_GetPixelRay(viewport, cameraNode, &start, &end, &corner);
    EXPECT_EQ(RwCameraGetCurrentCamera(), Camera_GetMainCamera());
    Camera_MainUpdate(0);
    const float t = std::tan(0.5f);
    // The corner ray ends at the far plane's own corner: the view window's half width and half
    // height times 100. That is about -36.4 in x and 1 + 27.3 in y.
    EXPECT_NEAR(end.x, -100 * (160.0f / 120.0f) * t * 0.5f, 1e-2);
    EXPECT_NEAR(end.y, 1 + 100 * t * 0.5f, 1e-2);
}

struct RectCase
{
    const char* name;
    // Window and buffer sizes are separate, since a view is given as a fraction of the window but
    // lies in the buffer.
    int windowWidth, windowHeight, bufferWidth, bufferHeight;
    std::vector<std::array<float, 4>> views; // fractions
    std::vector<RwRect> expected;            // buffer pixels
    // True if each buffer pixel belongs to exactly one of the views.
    bool coversExactly;
};

class ViewportRectTest : public ::testing::Test
{
protected:
    // The loop already shuts the camera down after each case. This call is for an assertion that
    // leaves the loop early.
    void TearDown() override { Camera_Shutdown(); }
};

TEST_F(ViewportRectTest, ScaledViewportsMapToBufferRectangles)
{
    const RectCase cases[] = {
        {"one view", 160, 120, 160, 120, {{0, 0, 1, 1}}, {{0, 0, 160, 120}}, true},
        {"two views", 160, 120, 160, 120, {{0, 0, 1, 0.5f}, {0, 0.5f, 1, 0.5f}}, {{0, 0, 160, 60}, {0, 60, 160, 60}},
         true},
        {"three views",
         160,
         120,
         160,
         120,
         {{0, 0, 1, 0.5f}, {0, 0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f, 0.5f}},
         {{0, 0, 160, 60}, {0, 60, 80, 60}, {80, 60, 80, 60}},
         true},
        {"four views",
         160,
         120,
         160,
         120,
         {{0, 0, 0.5f, 0.5f}, {0.5f, 0, 0.5f, 0.5f}, {0, 0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f, 0.5f}},
         {{0, 0, 80, 60}, {80, 0, 80, 60}, {0, 60, 80, 60}, {80, 60, 80, 60}},
         true},
        {"four views of an odd window truncate",
         161,
         121,
         161,
         121,
         {{0, 0, 0.5f, 0.5f}, {0.5f, 0, 0.5f, 0.5f}, {0, 0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f, 0.5f}},
         {{0, 0, 80, 60}, {80, 0, 80, 60}, {0, 60, 80, 60}, {80, 60, 80, 60}},
         false},
        {"a buffer half the window's size", 160, 120, 80, 60, {{0.5f, 0.5f, 0.5f, 0.5f}}, {{40, 30, 40, 30}}, false},
    };
    // The application record is set up first, as the screen size is stored through it before each
    // camera set-up.
    App_InitGlobals();
    App_InitRecord();
    for (const RectCase& c : cases)
    {
        // A case may give the buffer another size than the window. With a window 160 wide and a
        // buffer of 80, a view starting at half the window begins at 80 * 80 / 160 = 40.
        App_SetScreenSize(c.windowWidth, c.windowHeight);
        Camera_Init(static_cast<uint32_t>(c.bufferWidth), static_cast<uint32_t>(c.bufferHeight));
        // One counter for each buffer pixel, raised by every view that contains it.
        std::vector<int> cover(static_cast<size_t>(c.bufferWidth) * c.bufferHeight, 0);
        for (size_t i = 0; i < c.views.size(); ++i)
        {
            const auto& f = c.views[i];
            Viewport* vp = Camera_CreateViewportScaled(f[0], f[1], f[2], f[3], 1, 100);
            ASSERT_NE(vp, nullptr) << c.name;
            RwRect r{};
            RwRasterGetRect(vp->colourRaster, &r);
            EXPECT_EQ(r.x, c.expected[i].x) << c.name << " view " << i;
            EXPECT_EQ(r.y, c.expected[i].y) << c.name << " view " << i;
            EXPECT_EQ(r.w, c.expected[i].w) << c.name << " view " << i;
            EXPECT_EQ(r.h, c.expected[i].h) << c.name << " view " << i;
            EXPECT_EQ(vp->width, r.w);
            EXPECT_EQ(vp->height, r.h);
            RwRect d{};
            // The depth raster must cover the same columns as the colour raster, or the view would
            // test against another view's depth.
            RwRasterGetRect(vp->depthRaster, &d);
            EXPECT_EQ(d.x, r.x);
            EXPECT_EQ(d.w, r.w);
            for (int y = r.y; y < r.y + r.h; ++y)
                for (int x = r.x; x < r.x + r.w; ++x)
                    ++cover[static_cast<size_t>(y) * c.bufferWidth + x];
        }
        bool exact = true;
        // A gap leaves 0 and an overlap gives 2; either one breaks the exact cover. In the odd
        // window 161 * 0.5 is cut to 80, so the last column and row stay at 0.
        for (int n : cover)
            exact = exact && n == 1;
        EXPECT_EQ(exact, c.coversExactly) << c.name;
        // The next case needs buffers of its own size, so each one starts from a closed camera
        // module.
        Camera_Shutdown();
    }
}

TEST_F(ViewTest, QuarterViewportsClearAndDrawOnlyTheirOwnRectangles)
{
    const RwRGBA colours[4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 0, 255}};
    Viewport* quarters[4];
    for (int i = 0; i < 4; ++i)
    {
        // i % 2 picks the column and the whole-number i / 2 the row, so quarter 2 is at the bottom
        // left.
        quarters[i] = Camera_CreateViewportScaled(0.5f * (i % 2), 0.5f * (i / 2), 0.5f, 0.5f, 0.5f, 100.0f);
        quarters[i]->clearColour = colours[i];
    }
    Camera_MainUpdate(1);
    // All four are cleared before anything is drawn, so a clear that spilled over its rectangle
    // would leave the wrong colour in a neighbour.
    for (Viewport* vp : quarters)
        Camera_Clear(vp, 1, 1);
    // A white square far larger than the view, drawn in the third quarter only.
    std::function<void(Node*)> draw = [](Node*) {
        const Vector3d centre{0, 0, 10}, right{1, 0, 0}, up{0, 1, 0};
        test::DrawSquare(centre, right, up, 1.0f, kWhite);
    };
    Camera_SetPreRenderCallback(quarters[2], RunDraw, &draw);
    Camera_RenderSceneNested(quarters[2], root, cameraNode);
    Camera_MainUpdate(0);
    Camera_Present();

    for (int i = 0; i < 4; ++i)
    {
        // The corner pixels of each 80 by 60 quarter must show its clear colour, the third one's
        // included: the white square reaches its middle but not its corners.
        const int x0 = 80 * (i % 2), y0 = 60 * (i / 2);
        const RwRGBA& c = colours[i];
        for (const auto& p : {std::make_pair(x0, y0), std::make_pair(x0 + 79, y0), std::make_pair(x0, y0 + 59),
                              std::make_pair(x0 + 79, y0 + 59)})
            EXPECT_TRUE(Near(Pixel(p.first, p.second), c.red, c.green, c.blue)) << "quarter " << i;
    }
    // (40, 90) is the middle of the third quarter, where the square was drawn, and (40, 30) the
    // middle of the first, which must stay red.
    EXPECT_TRUE(Near(Pixel(40, 90), 255, 255, 255));
    EXPECT_TRUE(Near(Pixel(40, 30), 255, 0, 0));
    // Taken by reference, so that the destroy call can set the array's own entries to null.
    for (Viewport*& vp : quarters)
        Camera_Destroy(&vp);
    EXPECT_EQ(quarters[0], nullptr);
}

TEST_F(ViewTest, ViewportsLiveInTheWorldUnderTheRootFrame)
{
    // Only the fixture's viewport counts here; the main camera is not in the world.
    EXPECT_EQ(RpWorldGetNumCameras(Camera_GetWorld()), 1);
    EXPECT_EQ(RwFrameGetParent(viewport->frame), Engine_GetRootFrame());
    EXPECT_EQ(RwCameraGetWorld(viewport->camera), Camera_GetWorld());
    EXPECT_EQ(viewport->clearColour.alpha, 255);
    Viewport* second = Camera_CreateViewport(0, 0, 80, 60, 1, 10);
    // The new viewport was given neither aspect nor field of view nor fog, so the values that
    // follow are the defaults.
    EXPECT_EQ(second->aspect, 0.75f);
    EXPECT_EQ(second->fov, 0.5f);
    EXPECT_EQ(RwCameraGetFogDistance(second->camera), 5.0f);
    EXPECT_EQ(second->fogColour, 0xFFFFFFFFu);
    EXPECT_EQ(second->fogType, 1u);
    EXPECT_EQ(RpWorldGetNumCameras(Camera_GetWorld()), 2);
    Camera_Destroy(&second);
    EXPECT_EQ(second, nullptr);
    // Destroying a viewport also takes its camera out of the world, which brings the count back to
    // one.
    EXPECT_EQ(RpWorldGetNumCameras(Camera_GetWorld()), 1);
    Camera_Destroy(&second); // an empty pointer is ignored
    Camera_Destroy(nullptr);
}
} // namespace

namespace
{
TEST_F(SceneTest, ViewportEffectsShowTheFrameThroughAClearedDisplayedBuffer)
{
    EXPECT_EQ(Camera_GetDisplayedBuffer(), nullptr);
    // The flag has to be set before the camera module is set up again, because that is when the
    // buffers are made. Without it there is no separate displayed buffer.
    EngineFlags_SetEnabled(RWKILN_FLAGS_VIEWPORTEFFECTS, 1);
    Camera_Init(kWidth, kHeight);
    ASSERT_NE(Camera_GetDisplayedBuffer(), nullptr);
    // With effects on, the colour buffer is a camera texture, so it can be drawn into and then
    // read as a texture.
    EXPECT_EQ(RwRasterGetType(Camera_GetColourBuffer()), rwRASTERTYPECAMERATEXTURE);

    // Top half red, bottom half blue, in the frame the effects read.
    Viewport* top = Camera_CreateViewportScaled(0, 0, 1, 0.5f, 1, 100);
    Viewport* bottom = Camera_CreateViewportScaled(0, 0.5f, 1, 0.5f, 1, 100);
    top->clearColour = RwRGBA{255, 0, 0, 255};
    bottom->clearColour = RwRGBA{0, 0, 255, 255};
    Camera_Clear(top, 1, 1);
    Camera_Clear(bottom, 1, 1);
    // The picture reaches the displayed buffer only here, so it is read after this call.
    Camera_Present();

    std::vector<RwRGBA> shown(static_cast<size_t>(kWidth) * kHeight);
    ASSERT_TRUE(RwRasterReadPixels(Camera_GetDisplayedBuffer(), 0, 0, kWidth, kHeight, shown.data()));
    // Row 10 lies in the top half and row 110 in the bottom one, so a picture copied upside down
    // would swap the colours.
    EXPECT_TRUE(test::Near(shown[static_cast<size_t>(10) * kWidth + 80], 255, 0, 0));
    EXPECT_TRUE(test::Near(shown[static_cast<size_t>(110) * kWidth + 80], 0, 0, 255));
    Camera_Destroy(&top);
    Camera_Destroy(&bottom);
}
} // namespace
