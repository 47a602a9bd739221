// Shared state of the graphics kit's sources; nothing outside the kit includes it.
#pragma once

#include "Kits/Graphics/RwCore.h"
#include "Kits/Graphics/RwRender.h"

struct SDL_Window;

struct RwRaster
{
    RwRaster* parent; // a sub-raster is a rectangle of its parent's pixels
    RwInt32 x;
    RwInt32 y;
    RwInt32 width;
    RwInt32 height;
    RwInt32 depth;
    RwInt32 type;
    unsigned glTexture;
    unsigned glFramebuffer;
    unsigned glRenderbuffer;
    RwRaster* attachedDepth; // depth raster bound to glFramebuffer
};

struct RwCamera
{
    RwRaster* frameBuffer;
    RwRaster* zBuffer;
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

// GL objects of rasters, made lazily and dropped when the device stops.
void RasterDropDeviceObjects();
RwRaster* RasterRoot(RwRaster* raster);
// Draws into the colour raster's rectangle with that depth raster; false without a device.
bool BindTarget(RwRaster* colour, RwRaster* depth);
} // namespace kit
