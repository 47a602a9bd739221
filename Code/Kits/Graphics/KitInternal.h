// Shared state of the graphics kit's sources; nothing outside the kit includes
// it, except the kit's own tests.
#pragma once

#include "Kits/Graphics/RwCore.h"
#include "Kits/Graphics/RwFrame.h"
#include "Kits/Graphics/RwRender.h"
#include "Kits/Graphics/RwRenderState.h"

struct SDL_Window;

struct RwRaster
{
    RwRaster* parent; // a sub-raster is a rectangle of its parent's pixels
    RwInt32 x;
    RwInt32 y;
    RwInt32 width;
    RwInt32 height;
    RwInt32 depth;
    RwInt32 type;       // type and format flags as created
    RwUInt8* pixels;    // texture rasters: the locked copy on the CPU
    bool pixelsChanged; // the device's copy is out of date
    RwInt32 glFilter;   // the filter last set on glTexture
    unsigned glTexture;
    unsigned glFramebuffer;
    unsigned glRenderbuffer;
    RwRaster* attachedDepth; // depth raster bound to the framebuffer drawn into
    // Multisampled camera rasters are drawn through these and resolved into
    // glTexture when read.
    unsigned glMsFramebuffer;
    unsigned glMsColour;
    bool unresolved; // drawn since the last resolve
};

struct RwCamera
{
    RwRaster* frameBuffer;
    RwRaster* zBuffer;
    RwFrame* frame;
    RpWorld* world;
    RwV2d viewWindow;
    RwReal nearPlane;
    RwReal farPlane;
    RwReal fogDistance;
    RwCameraProjection projection;
    bool updating;
};

namespace kit
{
enum class EngineState
{
    Off,
    Initialised,
    Opened,
    Started,
};

EngineState State();
SDL_Window* Window();

// The GL context exists only while the kit is started.
bool DeviceStart(SDL_Window* window, bool exclusive, const RwVideoMode& mode);
void DeviceStop();
bool DeviceReady();
void DeviceSetSwapInterval(int interval);
// The most samples a multisampled raster of the window's device can have, at least 1.
RwUInt32 DeviceMaxSamples(SDL_Window* window);

void* Alloc(size_t bytes);
void Free(void* block);

// GL objects of rasters, made lazily and dropped when the device stops.
void RasterDropDeviceObjects();
RwRaster* RasterRoot(RwRaster* raster);
// Draws into the colour raster's rectangle with that depth raster; false without a device.
bool BindTarget(RwRaster* colour, RwRaster* depth);
// Forgets the bound target, so that the next BindTarget binds again.
void ForgetTarget();
// Brings a multisampled camera raster's texture up to date with what was drawn.
void ResolveRaster(RwRaster* root);
// Binds a texture raster's pixels to texture unit 0 with the filter; false when it has none.
bool BindTexture(RwRaster* raster, RwInt32 filter);

// Cameras forget frames, worlds and rasters that are destroyed under them.
void CameraForgetFrame(const RwFrame* frame);
void CameraForgetWorld(const RpWorld* world);
void CameraForgetRaster(const RwRaster* raster);
// A kit matrix as sixteen row-major floats with the fourth column 0, 0, 0, 1.
void MatrixToFloats(const RwMatrix& m, float out[16]);
// World to camera space, and camera space to GL clip space, as row-major
// 4 by 4 matrices for row vectors.
void CameraViewMatrix(RwCamera* camera, float out[16]);
void CameraProjectionMatrix(const RwCamera* camera, float out[16]);

// The render states as last set.
struct RenderStates
{
    RwRaster* textureRaster;
    RwInt32 perspective;
    RwInt32 zTest;
    RwInt32 shadeMode;
    RwInt32 zWrite;
    RwInt32 filter;
    RwInt32 srcBlend;
    RwInt32 destBlend;
    RwInt32 vertexAlpha;
    RwInt32 fog;
    RwUInt32 fogColour;
    RwInt32 fogType;
    RwReal fogDensity;
    RwInt32 cull;
};
const RenderStates& States();
void RenderStatesReset();
// A raster that is destroyed stops being the texture raster.
void RenderStatesForgetRaster(const RwRaster* raster);

// GL state as last sent; each setter calls GL only on a change.
namespace gl
{
void DepthTest(bool on);
void DepthMask(bool on);
void ColourMask(bool on);
void Scissor(bool on);
void Blend(bool on, unsigned src, unsigned dst);
void Cull(bool on, unsigned face);
void UseProgram(unsigned program);
// Calls that reached GL since the device started; for the kit's tests.
unsigned long StateCalls();
void Forget();
} // namespace gl

// Sets up GL for immediate-mode drawing with the current render states;
// false when nothing can be drawn.
bool DrawPrepare(RwCamera* camera, const float modelView[16], const float projection[16], bool hasUv);
void DrawDropDeviceObjects();
} // namespace kit
