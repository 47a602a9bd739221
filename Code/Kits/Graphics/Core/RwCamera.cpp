/*
 * Keeps the cameras and turns their settings into matrices, corner points, pixel rays, cleared
 * targets and shown frames. A camera points at its rasters, frame and world without owning them,
 * and nothing derived is stored: view, projection, corners and rays are worked out afresh from the
 * current settings on each call. Live cameras stand in a list so that the forget functions can
 * null pointers to destroyed objects. Drawing runs between begin and end update, for one camera at
 * a time; clearing and showing bind the target themselves and need no open update.
 */
#include "Kits/Graphics/Core/KitGL.h"
#include "Kits/Graphics/Core/KitInternal.h"

#include <SDL.h>

#include <algorithm>
#include <new>
#include <vector>

namespace
{
// Holds each camera from create to destroy. The forget functions dereference every entry, so a
// freed camera must not stay in it.
std::vector<RwCamera*> g_cameras;
// The camera between begin and end update, otherwise null. While it is set, no other update can
// begin.
RwCamera* g_current = nullptr;
// Rises only when an update has really begun; a refused begin leaves it alone.
unsigned long g_updateSerial = 0;

void Identity(float m[16])
{
    std::fill(m, m + 16, 0.0f);
    m[0] = m[5] = m[10] = m[15] = 1.0f;
}

// A camera without a frame sits at the world's origin, unturned.
RwMatrix FrameMatrix(RwCamera* camera)
{
    RwMatrix ltm;
    if (camera->frame)
        ltm = *RwFrameGetLTM(camera->frame);
    else
        RwMatrixSetIdentity(&ltm);
    return ltm;
}

// A point at depth z in camera space through normalised picture position
// (sx, sy), each -1 to 1 with x right and y up.
RwV3d CameraPoint(const RwCamera* camera, RwReal sx, RwReal sy, RwReal z)
{
    // In perspective the view window is the half size at depth 1 and grows with z; in parallel it
    // is the half size at every depth. With a window x of 0.5, sx 1 and z 10, perspective gives x
    // = -5 and parallel -0.5. The minus is there because picture right is negative x in camera
    // space, matching out[0] of the projection matrix.
    const RwReal scale = camera->projection == rwPARALLEL ? 1.0f : z;
    return RwV3d{-sx * camera->viewWindow.x * scale, sy * camera->viewWindow.y * scale, z};
}
} // namespace

namespace kit
{
void CameraForgetFrame(const RwFrame* frame)
{
    // Several cameras may share one frame, so the walk doesn't stop at the first match.
    for (RwCamera* c : g_cameras)
        if (c->frame == frame)
            c->frame = nullptr;
}

void CameraForgetWorld(const RpWorld* world)
{
    for (RwCamera* c : g_cameras)
        if (c->world == world)
            c->world = nullptr;
}

void CameraForgetRaster(const RwRaster* raster)
{
    for (RwCamera* c : g_cameras)
    {
        if (c->frameBuffer == raster)
            c->frameBuffer = nullptr;
        if (c->zBuffer == raster)
            c->zBuffer = nullptr;
    }
}

unsigned long CameraUpdateSerial()
{
    return g_updateSerial;
}

void CameraViewMatrix(RwCamera* camera, float out[16])
{
    // The frame's matrix takes camera space to world space; the view needs the way back, hence the
    // inverse.
    const RwMatrix ltm = FrameMatrix(camera);
    RwMatrix view;
    RwMatrixInvert(&view, &ltm);
    MatrixToFloats(view, out);
}

void CameraProjectionMatrix(const RwCamera* camera, float out[16])
{
    Identity(out);
    const RwReal n = camera->nearPlane;
    const RwReal f = camera->farPlane;
    // Equal clip planes would divide by zero; a depth of 1 keeps the matrix finite. A zero view
    // window likewise gives a scale of 0 below.
    const RwReal depth = f - n != 0.0f ? f - n : 1.0f;
    out[0] = camera->viewWindow.x != 0.0f ? -1.0f / camera->viewWindow.x : 0.0f;
    out[5] = camera->viewWindow.y != 0.0f ? 1.0f / camera->viewWindow.y : 0.0f;
    if (camera->projection == rwPARALLEL)
    {
        // Maps the near plane to -1 and the far plane to 1 with w left at 1. For n = 1 and f = 9
        // the terms are 0.25 and -1.25, so z = 1 gives -1 and z = 9 gives 1.
        out[10] = 2.0f / depth;
        out[14] = -(f + n) / depth;
    }
    else
    {
        // Here w becomes z through out[11], and GL divides by it. For n = 1 and f = 9 the terms
        // are 1.25 and -2.25: z = 1 gives -1 / 1 = -1, and z = 9 gives 9 / 9 = 1.
        out[10] = (f + n) / depth;
        out[11] = 1.0f;
        out[14] = -2.0f * f * n / depth;
        out[15] = 0.0f;
    }
}
} // namespace kit

RwCamera* RwCameraCreate()
{
    void* place = kit::Alloc(sizeof(RwCamera));
    if (!place)
        return nullptr;
    // The empty braces null the raster, frame and world pointers and clear the updating flag
    // before the defaults go in.
    RwCamera* camera = new (place) RwCamera{};
    camera->viewWindow = RwV2d{1.0f, 1.0f};
    camera->nearPlane = 0.05f;
    camera->farPlane = 10.0f;
    camera->fogDistance = 5.0f;
    camera->projection = rwPERSPECTIVE;
    g_cameras.push_back(camera);
    return camera;
}

RwBool RwCameraDestroy(RwCamera* camera)
{
    if (!camera)
        return FALSE;
    // Destroying a camera in mid-update must release the slot, or no later update could begin.
    if (g_current == camera)
        g_current = nullptr;
    if (camera->world)
        RpWorldRemoveCamera(camera->world, camera);
    g_cameras.erase(std::remove(g_cameras.begin(), g_cameras.end(), camera), g_cameras.end());
    camera->~RwCamera();
    kit::Free(camera);
    return TRUE;
}

RwCamera* RwCameraSetRaster(RwCamera* camera, RwRaster* raster)
{
    if (!camera)
        return nullptr;
    camera->frameBuffer = raster;
    return camera;
}

RwRaster* RwCameraGetRaster(const RwCamera* camera)
{
    return camera ? camera->frameBuffer : nullptr;
}

RwCamera* RwCameraSetZRaster(RwCamera* camera, RwRaster* raster)
{
    if (!camera)
        return nullptr;
    camera->zBuffer = raster;
    return camera;
}

RwRaster* RwCameraGetZRaster(const RwCamera* camera)
{
    return camera ? camera->zBuffer : nullptr;
}

RwCamera* RwCameraSetViewWindow(RwCamera* camera, const RwV2d* viewWindow)
{
    if (!camera || !viewWindow)
        return nullptr;
    camera->viewWindow = *viewWindow;
    return camera;
}

const RwV2d* RwCameraGetViewWindow(const RwCamera* camera)
{
    // Points into the camera itself, so it follows later changes and dies with the camera.
    return camera ? &camera->viewWindow : nullptr;
}

RwCamera* RwCameraSetNearClipPlane(RwCamera* camera, RwReal distance)
{
    if (!camera)
        return nullptr;
    camera->nearPlane = distance;
    return camera;
}

RwReal RwCameraGetNearClipPlane(const RwCamera* camera)
{
    return camera ? camera->nearPlane : 0.0f;
}

RwCamera* RwCameraSetFarClipPlane(RwCamera* camera, RwReal distance)
{
    if (!camera)
        return nullptr;
    camera->farPlane = distance;
    return camera;
}

RwReal RwCameraGetFarClipPlane(const RwCamera* camera)
{
    return camera ? camera->farPlane : 0.0f;
}

RwCamera* RwCameraSetProjection(RwCamera* camera, RwCameraProjection projection)
{
    if (!camera || (projection != rwPERSPECTIVE && projection != rwPARALLEL))
        return nullptr;
    camera->projection = projection;
    return camera;
}

RwCameraProjection RwCameraGetProjection(const RwCamera* camera)
{
    return camera ? camera->projection : rwPERSPECTIVE;
}

RwCamera* RwCameraSetFogDistance(RwCamera* camera, RwReal distance)
{
    if (!camera)
        return nullptr;
    camera->fogDistance = distance;
    return camera;
}

RwReal RwCameraGetFogDistance(const RwCamera* camera)
{
    return camera ? camera->fogDistance : 0.0f;
}

RwBool RwCameraGetFrustumCorners(RwCamera* camera, RwV3d corners[8])
{
    if (!camera || !corners)
        return FALSE;
    // Picture corners in the order left top, right top, right bottom, left
    // bottom for a normal (negative half-size) view window.
    static const RwReal kSigns[4][2] = {{-1, 1}, {1, 1}, {1, -1}, {-1, -1}};
    const RwMatrix ltm = FrameMatrix(camera);
    for (int i = 0; i < 8; ++i)
    {
        // Corners 0 to 3 lie on the near plane and 4 to 7 on the far plane, in the same order;
        // corner 5 is the far right top.
        const RwReal z = i < 4 ? camera->nearPlane : camera->farPlane;
        const RwV3d local = CameraPoint(camera, kSigns[i % 4][0], kSigns[i % 4][1], z);
        RwV3dTransformPoint(&corners[i], &local, &ltm);
    }
    return TRUE;
}

RwLine* RwCameraCalcPixelRay(RwCamera* camera, RwLine* line, const RwV2d* pixel)
{
    if (!camera || !line || !pixel || !camera->frameBuffer || camera->frameBuffer->width <= 0 ||
        camera->frameBuffer->height <= 0)
        return nullptr;
    // Pixels count from the left top, picture positions from the centre with y up. In a 640 by 480
    // raster, pixel (320, 0) becomes sx = 0, sy = 1.
    const RwReal sx = 2.0f * pixel->x / static_cast<RwReal>(camera->frameBuffer->width) - 1.0f;
    const RwReal sy = 1.0f - 2.0f * pixel->y / static_cast<RwReal>(camera->frameBuffer->height);
    const RwMatrix ltm = FrameMatrix(camera);
    const RwV3d nearPoint = CameraPoint(camera, sx, sy, camera->nearPlane);
    const RwV3d farPoint = CameraPoint(camera, sx, sy, camera->farPlane);
    RwV3dTransformPoint(&line->start, &nearPoint, &ltm);
    RwV3dTransformPoint(&line->end, &farPoint, &ltm);
    return line;
}

RwCamera* RwCameraBeginUpdate(RwCamera* camera)
{
    // The target is bound last, so a begin refused because another update is open doesn't move
    // that update's drawing elsewhere.
    if (!camera || g_current || !kit::BindTarget(camera->frameBuffer, camera->zBuffer))
        return nullptr;
    camera->updating = true;
    g_current = camera;
    ++g_updateSerial;
    return camera;
}

RwCamera* RwCameraEndUpdate(RwCamera* camera)
{
    if (!camera || !camera->updating)
        return nullptr;
    camera->updating = false;
    if (g_current == camera)
        g_current = nullptr;
    return camera;
}

RwCamera* RwCameraGetCurrentCamera()
{
    return g_current;
}

RwCamera* RwCameraClear(RwCamera* camera, const RwRGBA* colour, RwInt32 clearMode)
{
    if (!camera || !kit::BindTarget(camera->frameBuffer, camera->zBuffer))
        return nullptr;
    GLbitfield mask = 0;
    if (clearMode & rwCAMERACLEARIMAGE)
    {
        const RwRGBA c = colour ? *colour : RwRGBA{0, 0, 0, 0};
        glClearColor(c.red / 255.0f, c.green / 255.0f, c.blue / 255.0f, c.alpha / 255.0f);
        // glClear obeys the write masks, so they are opened first, through the tracked setters to
        // keep the remembered state true.
        kit::gl::ColourMask(true);
        mask |= GL_COLOR_BUFFER_BIT;
    }
    if ((clearMode & rwCAMERACLEARZ) && camera->zBuffer)
    {
        glClearDepth(1.0);
        kit::gl::DepthMask(true);
        mask |= GL_DEPTH_BUFFER_BIT;
    }
    if (mask)
        glClear(mask);
    return camera;
}

RwCamera* RwCameraShowRaster(RwCamera* camera, void* window, RwUInt32 flags)
{
    // Without focus nothing is shown, yet the call counts as a success.
    if (!camera || !window || !RwEngineGetFocus())
        return camera && window ? camera : nullptr;
    RwRaster* raster = camera->frameBuffer;
    RwRaster* root = kit::RasterRoot(raster);
    if (!root || !kit::BindTarget(raster, nullptr))
        return nullptr;
    SDL_Window* sdl = static_cast<SDL_Window*>(window);
    int width = 0, height = 0;
    SDL_GL_GetDrawableSize(sdl, &width, &height);
    // GL counts rows from the bottom. A raster at y = 0, 100 high in a root of 480, starts at row
    // 380.
    const GLint srcY = root->height - (raster->y + raster->height);
    kit::ResolveRaster(root);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, root->glFramebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // The scissor would also clip the blit into the window.
    kit::gl::Scissor(false);
    glBlitFramebuffer(raster->x, srcY, raster->x + raster->width, srcY + raster->height, 0, 0, width, height,
                      GL_COLOR_BUFFER_BIT, GL_LINEAR);
    // The framebuffers were bound directly, behind the back of BindTarget, which must not take its
    // last target as still bound.
    kit::ForgetTarget();
    kit::DeviceSetSwapInterval((flags & rwRASTERFLIPWAITVSYNC) ? 1 : 0);
    SDL_GL_SwapWindow(sdl);
    return camera;
}
