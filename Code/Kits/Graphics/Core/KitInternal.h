// Shared state of the graphics kit's sources; nothing outside the kit includes
// it, except the kit's own tests.
#pragma once

#include "Kits/Graphics/Core/RwCore.h"
#include "Kits/Graphics/Core/RwFrame.h"
#include "Kits/Graphics/Core/RwRender.h"
#include "Kits/Graphics/Core/RwRenderState.h"

#include <cstddef>
#include <cstdint>
#include <vector>

struct SDL_Window;
struct RwImage;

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
    bool hasAlpha;      // texture rasters: some pixel's alpha is below 255
    // Sampling last set on glTexture: filter, addressing, anisotropy.
    RwInt32 glFilter;
    RwInt32 glAddressU;
    RwInt32 glAddressV;
    RwInt32 glAnisotropy;
    RwInt32 anisotropy;  // wanted, 1 off
    bool glMipmapsValid; // the smaller levels match the pixels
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
// Binds a texture raster's pixels to texture unit 0 with the filter and
// addressing; false when it has none. uvMap takes the scale and offset of u
// and v that bring a sub-raster's coordinates into its parent's texture.
bool BindTexture(RwRaster* raster, RwInt32 filter, RwInt32 addressU, RwInt32 addressV, float uvMap[4]);
// The largest texture width and height, with the override.
RwInt32 MaxTextureSize();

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
// Counts camera updates begun, so that what is sent once per update can tell them apart.
unsigned long CameraUpdateSerial();

// The render states as last set.
struct RenderStates
{
    RwRaster* textureRaster;
    RwInt32 perspective;
    RwInt32 zTest;
    RwInt32 shadeMode;
    RwInt32 zWrite;
    RwInt32 filter;
    RwInt32 addressU;
    RwInt32 addressV;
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

// GLSL of FogKeep(type, start, end, density, depth): the share of a colour
// that fog of the kit's type leaves at that eye depth.
const char* FogShaderFunction();
// The GL factor of a kit blend function.
unsigned BlendFactor(RwInt32 blend);

// out = a times b, row-major 4 by 4.
void MatrixMultiply(float out[16], const float a[16], const float b[16]);

// Sets up GL for immediate-mode drawing with the current render states;
// false when nothing can be drawn (also when the texture raster is the
// camera's own target).
bool DrawPrepare(RwCamera* camera, const float modelView[16], const float projection[16], bool hasUv, bool fog);
unsigned PrimitiveMode(RwPrimitiveType type);
bool KnownPrimitive(RwPrimitiveType type);
// Streams the indices and draws them over the vertices from baseVertex on.
bool DrawIndexed(RwPrimitiveType type, long baseVertex, const RwImVertexIndex* indices, RwInt32 count);
// Matrix uniforms sent since the kit was loaded; for the kit's tests.
unsigned long MatrixUploads();
void DrawDropDeviceObjects();

// The streaming buffers of immediate-mode drawing: one persistent vertex
// buffer and one index buffer, written in order and orphaned when full.
enum class VertexLayout
{
    Im3D, // RwIm3DVertex
    Im2D, // RwIm2DVertex
};
// Copies the vertices into the stream; the index of the first, which a draw
// takes as its first vertex or base vertex, or -1.
long StreamVertices(VertexLayout layout, const void* vertices, RwUInt32 count);
// Copies the indices into the stream; their byte offset, or -1.
long StreamIndices(const RwImVertexIndex* indices, RwUInt32 count);
// Binds the vertex array of the layout over the stream.
bool StreamBind(VertexLayout layout);
// Times a stream buffer was orphaned; for the kit's tests.
unsigned long StreamWraps();
void StreamDropDeviceObjects();

// Image formats, texture settings and the texture-size override go back to
// their defaults when the kit ends.
void ImagesReset();
void TexturesReset();
// Whole files through the file-function table; false when they cannot be
// read (or are bigger than limit) or written.
bool ReadFileBytes(const char* name, std::vector<uint8_t>& out, size_t limit);
bool WriteFileBytes(const char* name, const std::vector<uint8_t>& bytes);
// Decoders of the kit's own formats over bytes in memory; none for bad data.
RwImage* BmpDecode(const uint8_t* data, size_t size);
RwImage* PngDecode(const uint8_t* data, size_t size);
} // namespace kit
