/*
 * Owns the shared colour and depth buffers, the main camera and the world, and renders viewports,
 * each a camera on a sub-rectangle of those buffers. Camera_Init must run before a viewport is
 * created. To draw one, Camera_RenderScene places its camera at a scene node, opens the camera
 * update, sends fog and cull states, draws meshes and then quads, and closes the update.
 * Camera_Present then brings the colour buffer to the window. One flag records whether an update
 * is open, and one pointer records whose fog the render states hold.
 */
#include "Scene/Graph/Camera.h"

#include "Engine/Base/Pool.h"
#include "Engine/Core/App.h"
#include "Engine/Core/Engine.h"
#include "Engine/Core/EngineFlags.h"
#include "Kits/Graphics/Core/RwFrame.h"
#include "Kits/Graphics/Core/RwRenderState.h"
#include "Kits/Graphics/Toolkit2D/Rt2d.h"
#include "Platform/Window/Window.h"
#include "Scene/Batch/QuadBatch.h"
#include "Scene/Graph/Light.h"
#include "Scene/Graph/Node.h"
#include "Scene/Mesh/Mesh.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace
{
const RwRGBA kClearColour = {0, 96, 144, 255};
constexpr float kWorldExtent = 200.0f;

// The single set of shared objects behind all functions here. A null pool means Camera_Init has
// not run or Camera_Shutdown has.
struct Cameras
{
    Pool* pool;
    float bufferWidth;
    float bufferHeight;
    RwRaster* colourBuffer;
    RwRaster* depthBuffer;
    RwRaster* displayedBuffer; // with viewport effects: the colour buffer is drawn into it to be shown
    RwCamera* displayCamera;
    RwCamera* mainCamera;
    RwFrame* mainFrame;
    RpWorld* world;
    // A flag, not a depth count: any Camera_EndUpdate clears it, so updates must be closed before
    // another is opened.
    int updating;
    const Viewport* fogSentBy; // the fog render states are this viewport's
};

Cameras g_cameras;

// Render states take a pointer-sized argument, so integer values travel inside the pointer itself.
void* StateValue(int32_t value)
{
    return reinterpret_cast<void*>(static_cast<intptr_t>(value));
}

// Window pixels to buffer pixels on one axis, truncated toward zero.
float ToBuffer(float value, float buffer, uint32_t window)
{
    // With a 1280 wide buffer and a 640 wide window, 101 becomes 202. A window size of zero skips
    // the scaling instead of dividing by it.
    return window ? std::trunc(value * (buffer / static_cast<float>(window))) : std::trunc(value);
}

// Must run again whenever the size, field of view or aspect changes. For a 640 by 480 viewport on
// a buffer of that size, with fov 0.5 and aspect 0.75, t is about 0.546, x is 1.333 * 0.546 =
// 0.728, and the window becomes (-0.364, 0.273). A negative aspect flips the sign of x and so
// mirrors the view, which Camera_RenderScene answers with the opposite cull mode.
void ComputeViewWindow(Viewport* vp)
{
    const float t = std::tan(vp->fov);
    float x = (vp->height ? static_cast<float>(vp->width) / static_cast<float>(vp->height) : 1.0f) * t;
    x = x * ((g_cameras.bufferHeight / g_cameras.bufferWidth) / vp->aspect);
    // A normal view has a negative horizontal half-size.
    const RwV2d window{x * -0.5f, t * 0.5f};
    RwCameraSetViewWindow(vp->camera, &window);
    // Makes the next Camera_ApplyFog send the fog states again, even if this viewport sent them
    // last.
    vp->fogChanged = 1;
}

// Makes both sub-rasters the rectangle of the shared buffers.
void Retarget(Viewport* vp, int32_t x, int32_t y, int32_t width, int32_t height)
{
    const RwRect rect{x, y, width, height};
    RwRasterSubRaster(vp->colourRaster, g_cameras.colourBuffer, &rect);
    RwRasterSubRaster(vp->depthRaster, g_cameras.depthBuffer, &rect);
    // ComputeViewWindow reads these sizes, so it has to be called after this function. They are
    // kept in 16 bits.
    vp->width = static_cast<uint16_t>(width);
    vp->height = static_cast<uint16_t>(height);
}

int DestroyOne(void* entry, void*)
{
    Viewport* vp = static_cast<Viewport*>(entry);
    Camera_Destroy(&vp);
    return 0;
}

// Copies the node's world matrix into the viewport's frame. The matrix is written directly, so
// RwFrameUpdateObjects has to tell the kit that the frame and the camera on it are out of date.
void PlaceAt(Viewport* vp, Node* cameraNode)
{
    Node_GetWorldRwMatrix(cameraNode, RwFrameGetMatrix(vp->frame));
    RwFrameUpdateObjects(vp->frame);
}
} // namespace

void Camera_Init(uint32_t width, uint32_t height)
{
    // A second call starts over: the old buffers, world and viewports are destroyed first.
    if (g_cameras.pool)
        Camera_Shutdown();
    g_cameras.pool = Pool_Create(sizeof(Viewport), 4);
    g_cameras.bufferWidth = static_cast<float>(width);
    g_cameras.bufferHeight = static_cast<float>(height);
    const RwInt32 w = static_cast<RwInt32>(width);
    const RwInt32 h = static_cast<RwInt32>(height);
    if (EngineFlags_IsEnabled(RWKILN_FLAGS_VIEWPORTEFFECTS))
    {
        // Effects sample the frame, so it is drawn into a texture and shown through another buffer.
        g_cameras.colourBuffer = RwRasterCreate(w, h, 0, rwRASTERTYPECAMERATEXTURE);
        g_cameras.displayedBuffer = RwRasterCreate(w, h, 0, rwRASTERTYPECAMERA);
        g_cameras.displayCamera = RwCameraCreate();
        RwCameraSetRaster(g_cameras.displayCamera, g_cameras.displayedBuffer);
    }
    else
    {
        g_cameras.colourBuffer = RwRasterCreate(w, h, 0, rwRASTERTYPECAMERA);
    }
    g_cameras.depthBuffer = RwRasterCreate(w, h, 0, rwRASTERTYPEZBUFFER);
    g_cameras.mainCamera = RwCameraCreate();
    g_cameras.mainFrame = RwFrameCreate();
    RwCameraSetRaster(g_cameras.mainCamera, g_cameras.colourBuffer);
    RwCameraSetZRaster(g_cameras.mainCamera, g_cameras.depthBuffer);
    RwCameraSetFrame(g_cameras.mainCamera, g_cameras.mainFrame);
    Rt2dOpen(g_cameras.mainCamera);
    // RwBBox lists its upper corner first. The world spans 400 units on each axis, centred on the
    // origin.
    const RwBBox box{{kWorldExtent, kWorldExtent, kWorldExtent}, {-kWorldExtent, -kWorldExtent, -kWorldExtent}};
    g_cameras.world = RpWorldCreate(&box);
    g_cameras.updating = 0;
}

void Camera_Shutdown()
{
    // Viewports first: they leave the world and sit on the buffers.
    Pool_ForEach(g_cameras.pool, DestroyOne, nullptr);
    // A camera must not be destroyed while its update is open.
    if (g_cameras.mainCamera && g_cameras.mainCamera == RwCameraGetCurrentCamera())
        RwCameraEndUpdate(g_cameras.mainCamera);
    RwCameraDestroy(g_cameras.mainCamera);
    RwFrameDestroy(g_cameras.mainFrame);
    RpWorldDestroy(g_cameras.world);
    RwRasterDestroy(g_cameras.colourBuffer);
    RwRasterDestroy(g_cameras.depthBuffer);
    RwCameraDestroy(g_cameras.displayCamera);
    RwRasterDestroy(g_cameras.displayedBuffer);
    Pool_Release(&g_cameras.pool);
    // Clears the stale pointers, so the getters return null and Camera_Init can run again.
    g_cameras = Cameras{};
}

Pool* Camera_GetViewportPool()
{
    return g_cameras.pool;
}

RpWorld* Camera_GetWorld()
{
    return g_cameras.world;
}

RwCamera* Camera_GetMainCamera()
{
    return g_cameras.mainCamera;
}

RwRaster* Camera_GetColourBuffer()
{
    return g_cameras.colourBuffer;
}

// Null unless viewport effects were enabled at Camera_Init; Camera_Present uses that to choose its
// path.
RwRaster* Camera_GetDisplayedBuffer()
{
    return g_cameras.displayedBuffer;
}

RwRaster* Camera_GetDepthBuffer()
{
    return g_cameras.depthBuffer;
}

void Camera_SetRenderState(int32_t state, void* value)
{
    RwRenderStateSet(static_cast<RwRenderState>(state), value);
}

// The rectangle is in window pixels and is converted to buffer pixels here. Returns null when the
// pool gives no slot or a kit object cannot be created.
Viewport* Camera_CreateViewport(int32_t x, int32_t y, uint32_t width, uint32_t height, float nearPlane,
                                float farPlane)
{
    const uint32_t windowWidth = static_cast<uint32_t>(App_GetWidth());
    const uint32_t windowHeight = static_cast<uint32_t>(App_GetHeight());
    const float bx = ToBuffer(static_cast<float>(x), g_cameras.bufferWidth, windowWidth);
    const float by = ToBuffer(static_cast<float>(y), g_cameras.bufferHeight, windowHeight);
    const float bw = ToBuffer(static_cast<float>(width), g_cameras.bufferWidth, windowWidth);
    const float bh = ToBuffer(static_cast<float>(height), g_cameras.bufferHeight, windowHeight);

    Viewport* vp = static_cast<Viewport*>(Pool_Alloc(g_cameras.pool));
    if (!vp)
        return nullptr;
    vp->clearColour = kClearColour;
    // Height over width of a 4:3 picture; Camera_SetAspect stores its ratio the same way round.
    vp->aspect = 0.75f;
    vp->fov = 0.5f;
    vp->camera = RwCameraCreate();
    vp->frame = RwFrameCreate();
    // These rasters own no pixels. Retarget turns them into windows onto the shared buffers, which
    // must therefore outlive them.
    vp->colourRaster = RwRasterCreate(0, 0, 0, rwRASTERTYPECAMERA | rwRASTERDONTALLOCATE);
    vp->depthRaster = RwRasterCreate(0, 0, 0, rwRASTERTYPEZBUFFER | rwRASTERDONTALLOCATE);
    if (!vp->camera || !vp->frame || !vp->colourRaster || !vp->depthRaster)
    {
        Camera_Destroy(&vp);
        return nullptr;
    }
    // PlaceAt writes world matrices into this child frame, so the view matches its node only while
    // the root frame stays at identity.
    if (RwFrame* root = Engine_GetRootFrame())
        RwFrameAddChild(root, vp->frame);
    RwCameraSetFrame(vp->camera, vp->frame);
    RwCameraSetRaster(vp->camera, vp->colourRaster);
    RwCameraSetZRaster(vp->camera, vp->depthRaster);
    // The size has to be known before ComputeViewWindow below can work out the proportions.
    Retarget(vp, static_cast<int32_t>(bx), static_cast<int32_t>(by), static_cast<int32_t>(bw),
             static_cast<int32_t>(bh));
    RwCameraSetNearClipPlane(vp->camera, nearPlane);
    RwCameraSetFarClipPlane(vp->camera, farPlane);
    vp->nearPlane = nearPlane;
    vp->farPlane = farPlane;
    RpWorldAddCamera(g_cameras.world, vp->camera);
    ComputeViewWindow(vp);
    Camera_SetFog(vp, rwFOGTYPELINEAR, 0xFFFFFFFFu, 5.0f, 0.0f);
    return vp;
}

// Takes fractions of the window: 0.5 of a 640 pixel width gives 320, truncated to whole pixels.
Viewport* Camera_CreateViewportScaled(float fx, float fy, float fw, float fh, float nearPlane, float farPlane)
{
    const float w = static_cast<float>(App_GetWidth());
    const float h = static_cast<float>(App_GetHeight());
    return Camera_CreateViewport(static_cast<int32_t>(w * fx), static_cast<int32_t>(h * fy),
                                 static_cast<uint32_t>(w * fw), static_cast<uint32_t>(h * fh), nearPlane, farPlane);
}

// Clears the caller's pointer before anything is freed and accepts null. The camera leaves its
// world and closes an open update first, and it lets go of its frame before both are destroyed.
void Camera_Destroy(Viewport** viewport)
{
    if (!viewport)
        return;
    Viewport* vp = *viewport;
    *viewport = nullptr;
    if (!vp)
        return;
    if (vp->camera)
    {
        RpWorldRemoveCamera(RwCameraGetWorld(vp->camera), vp->camera);
        if (vp->camera == RwCameraGetCurrentCamera())
            Camera_EndUpdate(vp->camera);
    }
    RwRasterDestroy(vp->colourRaster);
    RwRasterDestroy(vp->depthRaster);
    RwCameraSetFrame(vp->camera, nullptr);
    RwCameraDestroy(vp->camera);
    RwFrameDestroy(vp->frame);
    // The pool may give the same address to a new viewport, which would then be mistaken for the
    // one whose fog is in the render states.
    if (g_cameras.fogSentBy == vp)
        g_cameras.fogSentBy = nullptr;
    Pool_Free(g_cameras.pool, vp);
}

// The rectangle is used as buffer pixels, with fractions cut off; unlike Camera_CreateViewport,
// nothing is scaled from the window size.
void Camera_SetViewport(Viewport* viewport, float x, float y, float width, float height)
{
    Retarget(viewport, static_cast<int32_t>(x), static_cast<int32_t>(y), static_cast<int32_t>(width),
             static_cast<int32_t>(height));
    ComputeViewWindow(viewport);
}

void Camera_SetViewportScaled(Viewport* viewport, float fx, float fy, float fw, float fh)
{
    const float w = static_cast<float>(App_GetWidth());
    const float h = static_cast<float>(App_GetHeight());
    Camera_SetViewport(viewport, fx * w, fy * h, fw * w, fh * h);
}

// Passing 4 and 3 stores 0.75. A negative ratio mirrors the view; neither argument may be zero,
// since both this ratio and its inverse are used.
void Camera_SetAspect(Viewport* viewport, float a, float b)
{
    viewport->aspect = b / a;
    ComputeViewWindow(viewport);
}

void Camera_SetFov(Viewport* viewport, float fov)
{
    viewport->fov = fov;
    ComputeViewWindow(viewport);
}

// The planes are kept twice, in the kit camera and in the viewport, and must change together. They
// do not enter the view window, so recomputing it yields the same window but marks the fog for
// resending.
void Camera_SetClipPlanes(Viewport* viewport, float nearPlane, float farPlane)
{
    if (!viewport)
        return;
    RwCameraSetNearClipPlane(viewport->camera, nearPlane);
    RwCameraSetFarClipPlane(viewport->camera, farPlane);
    viewport->nearPlane = nearPlane;
    viewport->farPlane = farPlane;
    ComputeViewWindow(viewport);
}

// The callback runs inside the open update, after the fog and cull states are set and before the
// scene tree is walked. Null removes it; a new one replaces the old.
void Camera_SetPreRenderCallback(Viewport* viewport, ViewportCallback fn, void* data)
{
    viewport->preRender = fn;
    viewport->preRenderData = data;
}

// The callback runs after the quads are flushed and before the update closes, so it can still draw
// over the finished view.
void Camera_SetPostRenderCallback(Viewport* viewport, ViewportCallback fn, void* data)
{
    viewport->postRender = fn;
    viewport->postRenderData = data;
}

// The distance goes to the kit camera at once, while type, density and colour wait for
// Camera_ApplyFog. Swapping the outer colour bytes turns 0xFF112233 into 0xFF332211; alpha and
// green stay in place.
void Camera_SetFog(Viewport* viewport, uint32_t type, uint32_t colour, float distance, float density)
{
    if (!viewport || !viewport->camera)
        return;
    RwCameraSetFogDistance(viewport->camera, distance);
    viewport->fogType = type;
    viewport->fogDensity = density;
    // Red moves from the low byte to the third, where the kit reads it.
    viewport->fogColour = (colour & 0xFF00FF00u) | ((colour & 0xFFu) << 16) | ((colour >> 16) & 0xFFu);
    viewport->fogChanged = 1;
}

// Sends the three fog states unless this viewport was the last to send them and has not changed
// since. Code that sets these states directly, without going through here, would leave that record
// wrong.
void Camera_ApplyFog(Viewport* viewport)
{
    // The states are shared: another viewport's pass may have sent its own.
    if (!viewport->fogChanged && g_cameras.fogSentBy == viewport)
        return;
    Camera_SetRenderState(rwRENDERSTATEFOGTYPE, StateValue(static_cast<int32_t>(viewport->fogType)));
    Camera_SetRenderState(rwRENDERSTATEFOGCOLOR, reinterpret_cast<void*>(static_cast<uintptr_t>(viewport->fogColour)));
    // Density is a float, so the kit takes its address, not the value packed in the pointer.
    Camera_SetRenderState(rwRENDERSTATEFOGDENSITY, &viewport->fogDensity);
    viewport->fogChanged = 0;
    g_cameras.fogSentBy = viewport;
}

// Only the exact value 1 selects a buffer; other nonzero values count as off.
void Camera_Clear(Viewport* viewport, int colour, int depth)
{
    const RwInt32 mode = (colour == 1 ? rwCAMERACLEARIMAGE : 0) | (depth == 1 ? rwCAMERACLEARZ : 0);
    RwCameraClear(viewport->camera, &viewport->clearColour, mode);
}

namespace
{
// Shared edges do not count as overlap: a rectangle at x 0 with width 320 and another at x 320
// fail the test 320 < 320.
bool Overlap(const RwRect& a, const RwRect& b)
{
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// The viewports cover the shared depth buffer exactly, each pixel once.
bool TileDepthBuffer(Viewport* const* viewports, uint32_t count)
{
    RwRect whole{};
    if (!g_cameras.depthBuffer || !RwRasterGetRect(g_cameras.depthBuffer, &whole))
        return false;
    // Since each rectangle lies inside the buffer and no two overlap, equal areas prove full
    // cover. Two 320 by 480 halves of a 640 by 480 buffer add 153600 each and reach 307200. The
    // sum is 64-bit so large buffers cannot overflow it.
    int64_t area = 0;
    std::vector<RwRect> rects;
    for (uint32_t i = 0; i < count; ++i)
    {
        RwRect r{};
        if (!viewports[i] || !RwRasterGetRect(viewports[i]->depthRaster, &r) || r.x < whole.x || r.y < whole.y ||
            r.x + r.w > whole.x + whole.w || r.y + r.h > whole.y + whole.h)
            return false;
        for (const RwRect& other : rects)
            if (Overlap(r, other))
                return false;
        rects.push_back(r);
        area += int64_t(r.w) * r.h;
    }
    return area == int64_t(whole.w) * whole.h;
}
} // namespace

// When the viewports tile the depth buffer, one depth clear through the main camera replaces the
// separate ones. Colour is still cleared per viewport, because each has its own clear colour. Null
// entries are skipped, but a single one rules out the shared depth clear.
void Camera_ClearViewports(Viewport* const* viewports, uint32_t count, int colour, int depth)
{
    const bool whole = depth == 1 && g_cameras.mainCamera && TileDepthBuffer(viewports, count);
    for (uint32_t i = 0; i < count; ++i)
        if (viewports[i] && (colour == 1 || (depth == 1 && !whole)))
            Camera_Clear(viewports[i], colour, whole ? 0 : depth);
    // No colour is passed because only depth is cleared.
    if (whole)
        RwCameraClear(g_cameras.mainCamera, nullptr, rwCAMERACLEARZ);
}

// Moves the viewport's camera to the node, then gets the line through the pixel. If the kit cannot
// compute it, start and end keep their old values.
void Camera_GetPixelRay(Viewport* viewport, Node* cameraNode, RwV3d* start, RwV3d* end, const RwV2d* pixel)
{
    PlaceAt(viewport, cameraNode);
    // An update that is already open is reused and left open, so a call made during rendering does
    // not end the caller's pass.
    const bool open = !g_cameras.updating;
    if (open)
        Camera_BeginUpdate(viewport->camera);
    RwLine line;
    if (RwCameraCalcPixelRay(viewport->camera, &line, pixel))
    {
        *start = line.start;
        *end = line.end;
    }
    if (open)
        Camera_EndUpdate(viewport->camera);
}

// The matrix may have just been written by PlaceAt, so RwMatrixOptimize re-examines it before the
// kit builds the view from it. The 2D toolkit is pointed at the same camera, so its drawing
// follows the current view.
void Camera_BeginUpdate(RwCamera* camera)
{
    g_cameras.updating = 1;
    Rt2dDeviceSetCamera(camera);
    if (RwFrame* frame = RwCameraGetFrame(camera))
        RwMatrixOptimize(RwFrameGetMatrix(frame));
    RwCameraBeginUpdate(camera);
}

void Camera_EndUpdate(RwCamera* camera)
{
    g_cameras.updating = 0;
    RwCameraEndUpdate(camera);
}

// Does nothing before Camera_Init, so callers need not check for a main camera.
void Camera_MainUpdate(int on)
{
    if (!g_cameras.mainCamera)
        return;
    if (on)
        Camera_BeginUpdate(g_cameras.mainCamera);
    else
        Camera_EndUpdate(g_cameras.mainCamera);
}

int Camera_IsUpdating()
{
    return g_cameras.updating;
}

// Draws one complete view. Mode 1 is for calls made while the main camera's update is open: the
// kit allows one open update at a time, so the main one is closed here and reopened at the end.
void Camera_RenderScene(Viewport* viewport, Node* root, Node* cameraNode, int mode)
{
    // A mirrored view reverses the winding of triangles on screen, so the other side has to be
    // culled.
    const int32_t cull = viewport->aspect > 0.0f ? rwCULLMODECULLFRONT : rwCULLMODECULLBACK;
    if (mode == 1)
        Camera_MainUpdate(0);
    Light_SyncAll();
    // The camera must be placed before its update opens, because the kit takes the view matrix at
    // that point.
    PlaceAt(viewport, cameraNode);
    Camera_BeginUpdate(viewport->camera);
    Camera_ApplyFog(viewport);
    Camera_SetRenderState(rwRENDERSTATECULLMODE, StateValue(cull));
    Camera_SetRenderState(rwRENDERSTATETEXTUREFILTER, StateValue(rwFILTERLINEAR));
    Camera_SetRenderState(rwRENDERSTATETEXTUREPERSPECTIVE, StateValue(1));
    if (viewport->preRender)
        viewport->preRender(viewport, cameraNode, viewport->preRenderData);
    Mesh_BeginPass(viewport);
    Mesh_SetCameraNode(cameraNode);
    Mesh_SetFrustumFromCamera(viewport->camera);
    Node_UpdateAndRenderTree(viewport, cameraNode, root);
    // Opaque meshes go first so that later draws can be tested against their depth and blended
    // over their colours. Quads follow the sorted meshes, while the update that QuadBatch_Flush
    // needs is still open.
    Mesh_DrawOpaqueQueue();
    Mesh_DrawSortedQueue();
    QuadBatch_Flush(viewport, cameraNode);
    if (viewport->postRender)
        viewport->postRender(viewport, cameraNode, viewport->postRenderData);
    if (cull == rwCULLMODECULLBACK)
        Camera_SetRenderState(rwRENDERSTATECULLMODE, StateValue(rwCULLMODECULLBACK));
    Camera_EndUpdate(viewport->camera);
    if (mode == 1)
        Camera_MainUpdate(1);
}

void Camera_RenderSceneNested(Viewport* viewport, Node* root, Node* cameraNode)
{
    Camera_RenderScene(viewport, root, cameraNode, 1);
}

// Without viewport effects the main camera's raster is shown directly. With them, the colour
// buffer is a texture, so it is first drawn into the displayed buffer. Both paths wait for
// vertical sync.
void Camera_Present()
{
    if (!g_cameras.mainCamera)
        return;
    void* window = Window_GetNativeHandle(App_GetWindow());
    if (!g_cameras.displayedBuffer)
    {
        RwCameraShowRaster(g_cameras.mainCamera, window, rwRASTERFLIPWAITVSYNC);
        return;
    }
    // Makes the displayed buffer the target of the clear and the scaled draw; the pop restores the
    // previous target before the buffer is shown.
    RwRasterPushContext(g_cameras.displayedBuffer);
    RwRasterClear(0);
    const RwRect whole{0, 0, App_GetWidth(), App_GetHeight()};
    RwRasterRenderScaled(g_cameras.colourBuffer, &whole);
    RwRasterPopContext();
    RwCameraShowRaster(g_cameras.displayCamera, window, rwRASTERFLIPWAITVSYNC);
}
