// Cameras and viewports: the shared colour and depth buffers, the main camera
// for 2D and full-screen work, the one kit world, and the 3D views (viewports)
// that draw a node tree into a rectangle of the shared buffers.
#pragma once

#include "Kits/Graphics/Core/RwRender.h"

#include <cstdint>

struct Node;
struct Pool;
struct RpWorld;
struct Viewport;

typedef void (*ViewportCallback)(Viewport* viewport, Node* cameraNode, void* data);

struct Viewport
{
    RwFrame* frame; // child of the engine's root frame, moved to the camera node each pass
    RwCamera* camera;
    RwRaster* colourRaster; // rectangle of the shared colour buffer
    RwRaster* depthRaster;  // the same rectangle of the shared depth buffer
    uint16_t width;
    uint16_t height;
    float aspect; // height over width; negative mirrors the view
    float fov;    // radians
    ViewportCallback preRender;
    void* preRenderData;
    ViewportCallback postRender;
    void* postRenderData;
    RwRGBA clearColour;
    uint32_t fogChanged;
    uint32_t fogType;
    uint32_t fogColour; // as the fog-colour render state takes it
    float fogDensity;
    float nearPlane;
    float farPlane;
};

void Camera_Init(uint32_t width, uint32_t height);
void Camera_Shutdown();
Pool* Camera_GetViewportPool();
RpWorld* Camera_GetWorld();
RwCamera* Camera_GetMainCamera();
// The shared buffers every viewport draws into.
RwRaster* Camera_GetColourBuffer();
// The buffer shown in the window when viewport effects are on; none otherwise.
RwRaster* Camera_GetDisplayedBuffer();
RwRaster* Camera_GetDepthBuffer();
void Camera_SetRenderState(int32_t state, void* value);

// A rectangle in window pixels.
Viewport* Camera_CreateViewport(int32_t x, int32_t y, uint32_t width, uint32_t height, float nearPlane,
                                float farPlane);
// A rectangle in fractions 0..1 of the window.
Viewport* Camera_CreateViewportScaled(float fx, float fy, float fw, float fh, float nearPlane, float farPlane);
void Camera_Destroy(Viewport** viewport);
// A rectangle in buffer pixels.
void Camera_SetViewport(Viewport* viewport, float x, float y, float width, float height);
void Camera_SetViewportScaled(Viewport* viewport, float fx, float fy, float fw, float fh);
// aspect = b / a: 4 and 3 for a normal view, -4 and 3 for a mirrored one.
void Camera_SetAspect(Viewport* viewport, float a, float b);
void Camera_SetFov(Viewport* viewport, float fov);
void Camera_SetClipPlanes(Viewport* viewport, float nearPlane, float farPlane);
void Camera_SetPreRenderCallback(Viewport* viewport, ViewportCallback fn, void* data);
void Camera_SetPostRenderCallback(Viewport* viewport, ViewportCallback fn, void* data);
// colour: red in the low byte, then green, blue and alpha.
void Camera_SetFog(Viewport* viewport, uint32_t type, uint32_t colour, float distance, float density);
// Sends the fog render states when they changed, or when another viewport sent its own last.
void Camera_ApplyFog(Viewport* viewport);
// Clears the viewport's rectangle: the image when colour is 1, depth when depth is 1.
void Camera_Clear(Viewport* viewport, int colour, int depth);
// Camera_Clear of each viewport; when together they tile the whole buffer, the
// depth buffer is cleared once, whole, instead of rectangle by rectangle.
void Camera_ClearViewports(Viewport* const* viewports, uint32_t count, int colour, int depth);
// The world-space segment through a pixel of the viewport, near to far plane.
void Camera_GetPixelRay(Viewport* viewport, Node* cameraNode, RwV3d* start, RwV3d* end, const RwV2d* pixel);

void Camera_BeginUpdate(RwCamera* camera);
void Camera_EndUpdate(RwCamera* camera);
// Begins (non-zero) or ends the main camera's update.
void Camera_MainUpdate(int on);
int Camera_IsUpdating();
// One 3D view. Mode 1 runs inside the main camera's update, which is closed
// for the pass and opened again after it; mode 0 expects no update open.
void Camera_RenderScene(Viewport* viewport, Node* root, Node* cameraNode, int mode);
void Camera_RenderSceneNested(Viewport* viewport, Node* root, Node* cameraNode);
// Shows the frame in the window.
void Camera_Present();
