// Sprites: 2D pictures on the virtual 640 by 480 screen (y down), scaled to
// the real one: images loaded from ".bmp" or ".png" files and shared by
// name, plain colour rectangles, and pictures captured from a viewport. Each
// is drawn as four triangles around its centre, with one colour at the
// corners and another at the centre.
#pragma once

#include "Engine/Base/Maths.h"
#include "Engine/Base/Pool.h"

#include <cstdint>

struct RwCamera;
struct RwFrame;
struct RwImage;
struct RwRaster;
struct RwIm2DVertex;
struct Viewport;

enum : uint8_t
{
    kSpriteImage = 0x01,
    kSpriteBlank = 0x04,
    kSprite32Bit = 0x08,
    kSpriteViewport = 0x10,
};

enum : uint32_t
{
    kSpriteBlendAlpha = 0,
    kSpriteBlendSubtractive = 1,
    kSpriteBlendAdditive = 2,
    kSpriteBlendMultiply = 3,
};

constexpr int kSpriteTiles = 16;

// x, y, width, height on the virtual screen (or in raster pixels for a
// source rectangle).
struct SpriteRect
{
    float x;
    float y;
    float w;
    float h;
};

struct Sprite
{
    uint8_t flags;
    uint32_t blendMode;
    RwImage* image; // held only while the raster is made
    RwRaster* tileRasters[kSpriteTiles];
    float tileSizes[kSpriteTiles][2];   // drawn size in virtual units
    float tileOffsets[kSpriteTiles][2]; // from the sprite's position
    uint8_t tileCount;
    uint32_t width; // image size in pixels
    uint32_t height;
    Colour edgeColour;
    Colour centreColour;
    Viewport* viewport; // source of a viewport picture
    uint32_t reducedWidth;
    uint32_t reducedHeight;
    RwFrame* cameraFrame;
    RwCamera* camera; // parallel camera drawing into the blur rasters
    RwRaster* blurRasters[2];
};

void Sprite_Init(uint32_t screenWidth, uint32_t screenHeight);
// Destroys the cache and releases the pool; the rasters of sprites still
// alive go with it.
void Sprite_Shutdown();
// Shared by the name as given; none when the image cannot be read or the name
// is blank.
Sprite* Sprite_Load(const char* fileName);
// White, 1 by 1, without a raster; none when the pool is exhausted.
Sprite* Sprite_Create();
// A picture of the viewport, reduced by 2^(blurLevel - 1) and blurred when
// blurLevel is above 0.
Sprite* Sprite_CreateFromViewport(Viewport* viewport, uint32_t blurLevel);
Sprite* Sprite_AddRef(Sprite* sprite);
// Drops a reference; the last frees the image, every raster, the blur camera
// and the record. Clears the pointer.
void Sprite_Destroy(Sprite** sprite);
Pool* Sprite_GetPool();
NameTable* Sprite_GetCache();

uint32_t Sprite_GetWidth(const Sprite* sprite);
uint32_t Sprite_GetHeight(const Sprite* sprite);
void Sprite_GetImageSize(const Sprite* sprite, uint32_t* width, uint32_t* height);
void Sprite_SetBlendMode(Sprite* sprite, uint32_t mode);
// Colours and alphas as floats 0..255, truncated to bytes.
void Sprite_SetColour(Sprite* sprite, float red, float green, float blue, float alpha);
void Sprite_SetCentreColour(Sprite* sprite, float red, float green, float blue, float alpha);
void Sprite_SetAlpha(Sprite* sprite, float alpha);
void Sprite_SetCentreAlpha(Sprite* sprite, float alpha);
// 255 for none.
float Sprite_GetAlpha(const Sprite* sprite);
void Sprite_GetColour(const Sprite* sprite, float* red, float* green, float* blue, float* alpha);

// Drawing happens only inside a camera update. Relative: a negative x counts
// from the right edge, a negative y from the bottom.
void Sprite_RenderAt(Sprite* sprite, float x, float y, int relative);
// Tile 0 into the rectangle, the whole screen when none; unused and mode are
// not used.
void Sprite_Render(Sprite* sprite, uint32_t unused, const SpriteRect* destination, uint32_t mode);
void Sprite_DrawTile(Sprite* sprite, uint32_t tile, const SpriteRect* source, const SpriteRect* destination);

void Sprite_CaptureViewport(Sprite* sprite);
void Sprite_ResampleRaster(Sprite* sprite, uint32_t width, uint32_t height);
// Tile raster 0 at its size divided by 2^level.
void Sprite_FitToMaxTextureSize(Sprite* sprite, uint32_t level);
void Sprite_DrawTriangles(RwRaster* raster, RwIm2DVertex* vertices, uint32_t blendMode);
void Sprite_DrawQuad(float x0, float y0, float x1, float y1, float z, float recipZ, float u, float v);
void Sprite_BlurRaster(RwRaster* source, RwRaster* target, RwRaster* workA, RwRaster* workB, RwCamera* camera,
                       uint32_t passes);
