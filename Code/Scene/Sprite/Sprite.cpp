/*
 * Makes, shares and draws 2D sprites whose records live in a pool and whose references are counted
 * in a name table. Creation fills a pool record and then registers it; the release of the last
 * reference frees what the record holds and hands it back to the pool. Sprite_RenderAt and
 * Sprite_Render both go through Sprite_DrawTile, which scales to the real screen and passes twelve
 * vertices to Sprite_DrawTriangles. Viewport sprites are filled separately by
 * Sprite_CaptureViewport, which can blur the picture through two work rasters. Sprite_Init has to
 * run first, because without the pool no record can be made.
 */
#include "Scene/Sprite/Sprite.h"

#include "Engine/Core/Engine.h"
#include "Engine/Data/FileSys.h"
#include "Kits/Graphics/Core/RwFrame.h"
#include "Kits/Graphics/Image/RwImage.h"
#include "Kits/Graphics/Immediate/RwIm2D.h"
#include "Scene/Graph/Camera.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
constexpr float kVirtualWidth = 640.0f;
constexpr float kVirtualHeight = 480.0f;

// Both pointers are null before Sprite_Init and after Sprite_Shutdown, and the functions test them
// to do nothing in that state. The screen size is kept as floats for the scale in Sprite_DrawTile.
struct SpriteModule
{
    Pool* pool;
    NameTable* cache;
    float screenWidth;
    float screenHeight;
};
SpriteModule g_sprites;

// Render states travel as pointers; widening to pointer size first keeps the cast well defined
// where pointers are 64 bits.
void* StateValue(int32_t value)
{
    return reinterpret_cast<void*>(static_cast<intptr_t>(value));
}

// Floats 0..255 truncated towards zero; out-of-range values stop at the ends.
uint8_t ToByte(float value)
{
    // Written as a negation so that NaN, which fails every comparison, also gives 0 and never
    // reaches the cast.
    if (!(value > 0.0f))
        return 0;
    return value >= 255.0f ? 255 : static_cast<uint8_t>(value);
}

// Replaces the top byte and keeps red, green and blue: 0xFF102030 with alpha 127.5 becomes
// 0x7F102030.
Colour WithAlpha(Colour colour, float alpha)
{
    return (colour & 0x00FFFFFFu) | static_cast<Colour>(ToByte(alpha)) << 24;
}

// The record starts with every pointer null, so FreeContents can run on one that is half built. It
// is not yet in the name table: until Register takes it, a caller that fails must free the
// contents and the pool record itself.
Sprite* NewRecord()
{
    if (!g_sprites.pool)
        return nullptr;
    Sprite* sprite = static_cast<Sprite*>(Pool_Alloc(g_sprites.pool));
    if (!sprite)
        return nullptr;
    *sprite = Sprite{};
    sprite->edgeColour = sprite->centreColour = 0xFFFFFFFFu;
    return sprite;
}

// Everything the record holds, then the record.
void FreeContents(Sprite* sprite)
{
    // Pointers are nulled once freed, so a second run finds nothing to free twice. The viewport is
    // left alone, as the sprite merely refers to it.
    RwImageDestroy(sprite->image);
    for (RwRaster*& raster : sprite->tileRasters)
    {
        RwRasterDestroy(raster);
        raster = nullptr;
    }
    for (RwRaster*& raster : sprite->blurRasters)
    {
        RwRasterDestroy(raster);
        raster = nullptr;
    }
    // The camera goes before the frame that was attached to it.
    RwCameraDestroy(sprite->camera);
    RwFrameDestroy(sprite->cameraFrame);
    sprite->image = nullptr;
    sprite->camera = nullptr;
    sprite->cameraFrame = nullptr;
}

// Pool_ForEach callback for the shutdown. It leaves the record itself, whose memory goes with the
// pool.
int FreeLiveContents(void* entry, void*)
{
    FreeContents(static_cast<Sprite*>(entry));
    return 0;
}

// Unnamed entries are released by Sprite_Destroy like loaded ones.
Sprite* Register(Sprite* sprite, const char* name)
{
    // Takes over the sprite: when the table refuses it, everything is freed here, so callers can
    // return the result without a cleanup of their own.
    if (!NameTable_Add(g_sprites.cache, name, sprite, 0))
    {
        FreeContents(sprite);
        Pool_Free(g_sprites.pool, sprite);
        return nullptr;
    }
    return sprite;
}

// Setting bit 0x20 turns an ASCII capital into its small letter, so ".BMP" matches too. The length
// test keeps the tail from starting before the string.
bool EndsWithBmp(const char* name)
{
    const size_t length = std::strlen(name);
    if (length < 4)
        return false;
    const char* tail = name + length - 4;
    return tail[0] == '.' && (tail[1] | 0x20) == 'b' && (tail[2] | 0x20) == 'm' && (tail[3] | 0x20) == 'p';
}

// All vertices get the same depth and reciprocal depth, so the texture is mapped flat, without
// perspective.
RwIm2DVertex Vertex(float x, float y, Colour colour, float u, float v)
{
    return RwIm2DVertex{x, y, 0.0f, 0.5f, colour, u, v};
}

// The result is source * first factor + screen * second factor. Subtractive gives screen * (1 -
// source), so 200 under a source of 0.25 becomes 150; additive gives the sum and multiply the
// product. An unknown mode falls back to alpha blending, the one case whose factors read the
// source alpha.
void SetBlend(uint32_t mode)
{
    int32_t source = rwBLENDSRCALPHA;
    int32_t destination = rwBLENDINVSRCALPHA;
    switch (mode)
    {
    case kSpriteBlendSubtractive:
        source = rwBLENDZERO;
        destination = rwBLENDINVSRCCOLOR;
        break;
    case kSpriteBlendAdditive:
        source = rwBLENDONE;
        destination = rwBLENDONE;
        break;
    case kSpriteBlendMultiply:
        source = rwBLENDZERO;
        destination = rwBLENDSRCCOLOR;
        break;
    default: break;
    }
    Camera_SetRenderState(rwRENDERSTATESRCBLEND, StateValue(source));
    Camera_SetRenderState(rwRENDERSTATEDESTBLEND, StateValue(destination));
}

// One step of a blur: the camera draws the source over the whole target, its
// coordinates offset by (du, dv) as Direct3D 8 reads them. Its pixel centres
// stood on whole coordinates, OpenGL's stand half a pixel in, so the offset
// loses half a target pixel here.
void BlurStep(RwCamera* camera, RwRaster* target, RwRaster* source, float du, float dv, int32_t srcBlend,
              int32_t destBlend)
{
    // At least 1, because both sizes are divisors below.
    const float width = static_cast<float>(std::max(RwRasterGetWidth(target), 1));
    const float height = static_cast<float>(std::max(RwRasterGetHeight(target), 1));
    RwCameraSetRaster(camera, target);
    if (!RwCameraBeginUpdate(camera))
        return;
    Camera_SetRenderState(rwRENDERSTATETEXTURERASTER, source);
    Camera_SetRenderState(rwRENDERSTATESRCBLEND, StateValue(srcBlend));
    Camera_SetRenderState(rwRENDERSTATEDESTBLEND, StateValue(destBlend));
    // A source 640 wide drawn on a target 160 wide with du of half a source texel gives 0.00078 -
    // 0.00313 = -0.00234. With equal widths the two halves cancel and the picture is not shifted.
    Sprite_DrawQuad(0.0f, 0.0f, width, height, RwIm2DGetFarScreenZ(), 1.0f / RwCameraGetNearClipPlane(camera),
                    du - 0.5f / width, dv - 0.5f / height);
    RwCameraEndUpdate(camera);
}

// The share of a texel of the raster's width and height.
void TexelShare(RwRaster* raster, float share, float* u, float* v)
{
    *u = share / static_cast<float>(std::max(RwRasterGetWidth(raster), 1));
    *v = share / static_cast<float>(std::max(RwRasterGetHeight(raster), 1));
}
} // namespace

// Call it once before each Sprite_Shutdown: a second call would overwrite the pool and table
// pointers and lose what they hold.
void Sprite_Init(uint32_t screenWidth, uint32_t screenHeight)
{
    g_sprites.pool = Pool_Create(sizeof(Sprite), 4);
    g_sprites.cache = NameTable_Create();
    g_sprites.screenWidth = static_cast<float>(screenWidth);
    g_sprites.screenHeight = static_cast<float>(screenHeight);
}

// The contents are freed first, while the pool can still be walked, and the pool goes after the
// table that refers to its records. Clearing the module last means that a late Sprite_Destroy
// finds no table and just clears the caller's pointer.
void Sprite_Shutdown()
{
    if (g_sprites.pool)
        Pool_ForEach(g_sprites.pool, FreeLiveContents, nullptr);
    if (g_sprites.cache)
        NameTable_Destroy(g_sprites.cache);
    if (g_sprites.pool)
        Pool_Release(&g_sprites.pool);
    g_sprites = SpriteModule{};
}

Sprite* Sprite_Load(const char* fileName)
{
    // A blank name would find an unnamed sprite.
    if (!NameTable_IsName(fileName) || !g_sprites.cache)
        return nullptr;
    RwImageSetPath("");
    // Looked up before any file is read, so a name already loaded costs no second image or raster.
    if (Sprite* shared = static_cast<Sprite*>(NameTable_Find(g_sprites.cache, fileName, nullptr)))
        return shared;
    RwImage* image = RwImageRead(File_ResolvePath(fileName));
    if (!image)
        return nullptr;
    Sprite* sprite = NewRecord();
    if (!sprite)
    {
        RwImageDestroy(image);
        return nullptr;
    }
    // From here FreeContents covers the image, and the failure path below relies on that.
    sprite->image = image;
    sprite->width = static_cast<uint32_t>(RwImageGetWidth(image));
    sprite->height = static_cast<uint32_t>(RwImageGetHeight(image));
    sprite->flags = kSpriteImage | (EndsWithBmp(fileName) ? kSprite32Bit : 0);

    const bool wide = (sprite->flags & kSprite32Bit) != 0;
    // Names ending in .bmp ask for 32 bits with 8 per channel; for others, depth 0 and the default
    // format leave the choice to the library.
    RwRaster* raster = RwRasterCreate(RwImageGetWidth(image), RwImageGetHeight(image), wide ? 32 : 0,
                                      rwRASTERTYPETEXTURE | (wide ? rwRASTERFORMAT8888 : rwRASTERFORMATDEFAULT));
    // The raster is not in the record yet, so on failure it is destroyed on its own, while
    // FreeContents takes the image.
    if (!raster || !RwRasterSetFromImage(raster, image))
    {
        RwRasterDestroy(raster);
        FreeContents(sprite);
        Pool_Free(g_sprites.pool, sprite);
        return nullptr;
    }
    sprite->tileRasters[0] = raster;
    const int32_t largest = RwEngineGetMaxTextureSize();
    // Halves both sides of the raster once: with a limit of 4096, a 6000 by 1000 image gets a 3000
    // by 500 raster. The tile size set below still comes from the full image, so the sprite is
    // drawn as large as before, with less detail.
    if (RwImageGetWidth(image) > largest || RwImageGetHeight(image) > largest)
        Sprite_FitToMaxTextureSize(sprite, 1);
    sprite->tileSizes[0][0] = static_cast<float>(sprite->width);
    sprite->tileSizes[0][1] = static_cast<float>(sprite->height);
    sprite->tileCount = 1;
    RwImageDestroy(sprite->image);
    sprite->image = nullptr;
    return Register(sprite, fileName);
}

// With no raster the triangles are untextured, which makes a plain rectangle in the sprite's
// colours. Sprite_RenderAt draws it one virtual unit wide and high, while Sprite_Render stretches
// it over the rectangle it is given.
Sprite* Sprite_Create()
{
    Sprite* sprite = NewRecord();
    if (!sprite)
        return nullptr;
    sprite->flags = kSpriteBlank;
    sprite->width = sprite->height = 1;
    sprite->tileSizes[0][0] = sprite->tileSizes[0][1] = 1.0f;
    sprite->tileCount = 1;
    return Register(sprite, nullptr);
}

// Only sets up the rasters and the blur camera; the picture arrives with Sprite_CaptureViewport,
// which can be repeated to refresh it. The viewport is kept by pointer, so it has to outlive the
// captures.
Sprite* Sprite_CreateFromViewport(Viewport* viewport, uint32_t blurLevel)
{
    if (!viewport || !viewport->colourRaster)
        return nullptr;
    Sprite* sprite = NewRecord();
    if (!sprite)
        return nullptr;
    sprite->viewport = viewport;
    sprite->flags = kSpriteImage | kSprite32Bit | kSpriteViewport;
    const int32_t width = std::max(RwRasterGetWidth(viewport->colourRaster), 1);
    const int32_t height = std::max(RwRasterGetHeight(viewport->colourRaster), 1);
    sprite->width = sprite->reducedWidth = static_cast<uint32_t>(width);
    sprite->height = sprite->reducedHeight = static_cast<uint32_t>(height);
    // Failures are gathered here instead of returned at once, so the one cleanup below frees
    // whatever had been made.
    bool made = true;
    if (blurLevel > 0)
    {
        // Level 1 keeps the full size; level 3 shifts by 2 and turns 640 by 480 into 160 by 120.
        // The cap at 31 avoids an undefined shift of a 32-bit value, and the minimum of 1 avoids
        // empty rasters.
        const uint32_t shift = std::min<uint32_t>(blurLevel - 1, 31);
        sprite->reducedWidth = std::max<uint32_t>(sprite->width >> shift, 1);
        sprite->reducedHeight = std::max<uint32_t>(sprite->height >> shift, 1);
        sprite->camera = RwCameraCreate();
        sprite->cameraFrame = RwFrameCreate();
        made = sprite->camera && sprite->cameraFrame;
        if (made)
        {
            RwCameraSetFrame(sprite->camera, sprite->cameraFrame);
            RwCameraSetProjection(sprite->camera, rwPARALLEL);
        }
        for (RwRaster*& raster : sprite->blurRasters)
        {
            raster = RwRasterCreate(static_cast<RwInt32>(sprite->reducedWidth),
                                    static_cast<RwInt32>(sprite->reducedHeight), 0, rwRASTERTYPECAMERATEXTURE);
            made = made && raster;
        }
    }
    // Full size even with a blur, since the reduced rasters are work space and the blurred result
    // is written back into this one.
    sprite->tileRasters[0] = RwRasterCreate(width, height, 0, rwRASTERTYPECAMERATEXTURE);
    sprite->tileSizes[0][0] = static_cast<float>(width);
    sprite->tileSizes[0][1] = static_cast<float>(height);
    sprite->tileCount = 1;
    if (!made || !sprite->tileRasters[0])
    {
        FreeContents(sprite);
        Pool_Free(g_sprites.pool, sprite);
        return nullptr;
    }
    return Register(sprite, nullptr);
}

// Each added reference needs its own Sprite_Destroy. Null passes straight through.
Sprite* Sprite_AddRef(Sprite* sprite)
{
    if (sprite && g_sprites.cache)
        NameTable_AddRef(g_sprites.cache, sprite);
    return sprite;
}

void Sprite_Destroy(Sprite** sprite)
{
    if (!sprite)
        return;
    // A true result means that the last reference is gone and the record has left the table. The
    // contents are freed before the pool record, because they are found through it.
    if (*sprite && g_sprites.cache && NameTable_Release(g_sprites.cache, *sprite))
    {
        FreeContents(*sprite);
        Pool_Free(g_sprites.pool, *sprite);
    }
    *sprite = nullptr;
}

Pool* Sprite_GetPool()
{
    return g_sprites.pool;
}

NameTable* Sprite_GetCache()
{
    return g_sprites.cache;
}

uint32_t Sprite_GetWidth(const Sprite* sprite)
{
    return sprite ? sprite->width : 0;
}

uint32_t Sprite_GetHeight(const Sprite* sprite)
{
    return sprite ? sprite->height : 0;
}

// The image is held during Sprite_Load alone, so a finished sprite answers with its stored size.
// No sprite gives 0 by 0, and either output may be null.
void Sprite_GetImageSize(const Sprite* sprite, uint32_t* width, uint32_t* height)
{
    uint32_t w = 0, h = 0;
    if (sprite && sprite->image)
    {
        w = static_cast<uint32_t>(RwImageGetWidth(sprite->image));
        h = static_cast<uint32_t>(RwImageGetHeight(sprite->image));
    }
    else if (sprite)
    {
        w = sprite->width;
        h = sprite->height;
    }
    if (width)
        *width = w;
    if (height)
        *height = h;
}

void Sprite_SetBlendMode(Sprite* sprite, uint32_t mode)
{
    if (sprite)
        sprite->blendMode = mode;
}

// Sets the centre as well, so a different centre colour has to be set after this call.
void Sprite_SetColour(Sprite* sprite, float red, float green, float blue, float alpha)
{
    if (!sprite)
        return;
    sprite->edgeColour = Colour_Pack(ToByte(alpha), ToByte(red), ToByte(green), ToByte(blue));
    sprite->centreColour = sprite->edgeColour;
}

void Sprite_SetCentreColour(Sprite* sprite, float red, float green, float blue, float alpha)
{
    if (sprite)
        sprite->centreColour = Colour_Pack(ToByte(alpha), ToByte(red), ToByte(green), ToByte(blue));
}

void Sprite_SetAlpha(Sprite* sprite, float alpha)
{
    if (!sprite)
        return;
    sprite->edgeColour = WithAlpha(sprite->edgeColour, alpha);
    sprite->centreColour = sprite->edgeColour;
}

// Starts from the edge colour, so the centre also takes the corners' red, green and blue,
// replacing a centre colour set earlier.
void Sprite_SetCentreAlpha(Sprite* sprite, float alpha)
{
    if (sprite)
        sprite->centreColour = WithAlpha(sprite->edgeColour, alpha);
}

float Sprite_GetAlpha(const Sprite* sprite)
{
    return sprite ? static_cast<float>(Colour_GetAlpha(sprite->edgeColour)) : 255.0f;
}

// Without a sprite the outputs keep what they held, so callers should give them values first.
void Sprite_GetColour(const Sprite* sprite, float* red, float* green, float* blue, float* alpha)
{
    if (!sprite)
        return;
    if (red)
        *red = Colour_GetRed(sprite->edgeColour);
    if (green)
        *green = Colour_GetGreen(sprite->edgeColour);
    if (blue)
        *blue = Colour_GetBlue(sprite->edgeColour);
    if (alpha)
        *alpha = Colour_GetAlpha(sprite->edgeColour);
}

void Sprite_RenderAt(Sprite* sprite, float x, float y, int relative)
{
    if (!sprite)
        return;
    if (relative)
    {
        // -100 becomes 540. This places the left side of the picture, so one 100 units wide ends
        // at the right edge of the screen.
        if (x < 0.0f)
            x += kVirtualWidth;
        if (y < 0.0f)
            y += kVirtualHeight;
    }
    for (uint32_t t = 0; t < sprite->tileCount && t < kSpriteTiles; ++t)
    {
        const SpriteRect destination{x + sprite->tileOffsets[t][0], y + sprite->tileOffsets[t][1],
                                     sprite->tileSizes[t][0], sprite->tileSizes[t][1]};
        Sprite_DrawTile(sprite, t, nullptr, &destination);
    }
}

void Sprite_Render(Sprite* sprite, uint32_t, const SpriteRect* destination, uint32_t)
{
    Sprite_DrawTile(sprite, 0, nullptr, destination);
}

void Sprite_DrawTile(Sprite* sprite, uint32_t tile, const SpriteRect* source, const SpriteRect* destination)
{
    if (!sprite || tile >= kSpriteTiles)
        return;
    // On a 1280 by 960 screen both factors are 2, so x = 100 with w = 50 covers pixels 200 to 300.
    // The axes scale separately, so a screen of another shape stretches the picture.
    const float sx = g_sprites.screenWidth / kVirtualWidth;
    const float sy = g_sprites.screenHeight / kVirtualHeight;
    const SpriteRect d = destination ? *destination : SpriteRect{0.0f, 0.0f, kVirtualWidth, kVirtualHeight};
    const float left = d.x * sx;
    const float top = d.y * sy;
    const float right = (d.x + d.w) * sx;
    const float bottom = (d.y + d.h) * sy;

    RwRaster* raster = sprite->tileRasters[tile];
    RwRaster* part = nullptr;
    if (source && raster)
    {
        // The part is created without pixels of its own and made a window into the tile's raster,
        // its rectangle cut to whole pixels. If that fails, the whole tile is drawn instead.
        part = RwRasterCreate(0, 0, 32, rwRASTERTYPETEXTURE | rwRASTERFORMAT8888 | rwRASTERDONTALLOCATE);
        const RwRect rect{static_cast<RwInt32>(source->x), static_cast<RwInt32>(source->y),
                          static_cast<RwInt32>(source->w), static_cast<RwInt32>(source->h)};
        if (part && RwRasterSubRaster(part, raster, &rect))
            raster = part;
    }

    // Coordinates inset by half a texel; the centre samples the middle.
    const float tileWidth = sprite->tileSizes[tile][0] > 0.0f ? sprite->tileSizes[tile][0] : 1.0f;
    // The fallback of 1 keeps tiles with no size from dividing by zero; both coordinates then
    // become 0.5.
    const float tileHeight = sprite->tileSizes[tile][1] > 0.0f ? sprite->tileSizes[tile][1] : 1.0f;
    // For a tile 64 wide this is 0.0078 to 0.9922, the middles of the first and last texels.
    // Linear filtering at the full 0 to 1 would reach past the picture's border.
    const float u0 = 0.5f / tileWidth, u1 = 1.0f - 0.5f / tileWidth;
    const float v0 = 0.5f / tileHeight, v1 = 1.0f - 0.5f / tileHeight;
    const Colour edge = sprite->edgeColour;
    const RwIm2DVertex centre = Vertex((left + right) * 0.5f, (top + bottom) * 0.5f, sprite->centreColour, 0.5f, 0.5f);
    const RwIm2DVertex topLeft = Vertex(left, top, edge, u0, v0);
    const RwIm2DVertex topRight = Vertex(right, top, edge, u1, v0);
    const RwIm2DVertex bottomRight = Vertex(right, bottom, edge, u1, v1);
    const RwIm2DVertex bottomLeft = Vertex(left, bottom, edge, u0, v1);
    // Four triangles share the centre, so its colour fades evenly towards all corners; two
    // triangles would leave no vertex there to colour.
    RwIm2DVertex vertices[12] = {centre, topLeft,     topRight,   centre, topRight,   bottomRight,
                                 centre, bottomRight, bottomLeft, centre, bottomLeft, topLeft};
    Sprite_DrawTriangles(raster, vertices, sprite->blendMode);
    // Destroyed after the draw that samples through it; the tile's own raster stays with the
    // sprite.
    RwRasterDestroy(part);
}

// The count is fixed, so vertices must point to twelve of them. Outside a camera update nothing is
// drawn and no state changes.
void Sprite_DrawTriangles(RwRaster* raster, RwIm2DVertex* vertices, uint32_t blendMode)
{
    if (!vertices || !Camera_IsUpdating())
        return;
    // These states are not put back afterwards, so later drawing has to set what it needs. With
    // depth testing and writing off, the order of calls alone decides which sprite covers which.
    Camera_SetRenderState(rwRENDERSTATETEXTUREFILTER, StateValue(rwFILTERLINEAR));
    Camera_SetRenderState(rwRENDERSTATETEXTURERASTER, raster);
    Camera_SetRenderState(rwRENDERSTATECULLMODE, StateValue(rwCULLMODECULLNONE));
    Camera_SetRenderState(rwRENDERSTATEVERTEXALPHAENABLE, StateValue(1));
    Camera_SetRenderState(rwRENDERSTATEFOGENABLE, StateValue(0));
    Camera_SetRenderState(rwRENDERSTATEZWRITEENABLE, StateValue(0));
    Camera_SetRenderState(rwRENDERSTATEZTESTENABLE, StateValue(0));
    SetBlend(blendMode);
    RwIm2DRenderPrimitive(rwPRIMTYPETRILIST, vertices, 12);
}

// The corners zigzag from left to right, as a triangle strip needs. The texture spans exactly one
// unit from (u, v), so changing these slides the whole picture. No render state is set here: the
// caller chooses raster and blending beforehand, as BlurStep does.
void Sprite_DrawQuad(float x0, float y0, float x1, float y1, float z, float recipZ, float u, float v)
{
    const RwIm2DVertex strip[4] = {
        RwIm2DVertex{x0, y0, z, recipZ, 0xFFFFFFFFu, u, v},
        RwIm2DVertex{x0, y1, z, recipZ, 0xFFFFFFFFu, u, v + 1.0f},
        RwIm2DVertex{x1, y0, z, recipZ, 0xFFFFFFFFu, u + 1.0f, v},
        RwIm2DVertex{x1, y1, z, recipZ, 0xFFFFFFFFu, u + 1.0f, v + 1.0f},
    };
    RwIm2DRenderPrimitive(rwPRIMTYPETRISTRIP, strip, 4);
}

void Sprite_CaptureViewport(Sprite* sprite)
{
    if (!sprite || !sprite->flags || !sprite->tileRasters[0] || !sprite->viewport ||
        !sprite->viewport->colourRaster)
        return;
    RwRaster* picture = sprite->tileRasters[0];
    // Raster drawing is redirected into the picture until the pop, which has to match a push that
    // succeeded. The viewport's raster is scaled to fill it.
    if (RwRasterPushContext(picture))
    {
        const RwRect whole{0, 0, RwRasterGetWidth(picture), RwRasterGetHeight(picture)};
        RwRasterRenderScaled(sprite->viewport->colourRaster, &whole);
        RwRasterPopContext();
    }
    // Source and target may be the same raster, because the blur reads the source in its first
    // step and writes the target in its last. Sprites made with blur level 0 have no camera and
    // stay sharp.
    if (sprite->camera && sprite->blurRasters[0] && sprite->blurRasters[1])
        Sprite_BlurRaster(picture, picture, sprite->blurRasters[0], sprite->blurRasters[1], sprite->camera, 8);
}

// Works through an image in memory and swaps the raster only once the new one is filled, so on
// failure the sprite keeps its old picture. The stored and drawn sizes do not change.
void Sprite_ResampleRaster(Sprite* sprite, uint32_t width, uint32_t height)
{
    if (!sprite || !sprite->tileRasters[0] || width == 0 || height == 0)
        return;
    RwRaster* old = sprite->tileRasters[0];
    RwImage* image = RwImageCreate(RwRasterGetWidth(old), RwRasterGetHeight(old), 32);
    RwImage* resampled = nullptr;
    if (image && RwImageSetFromRaster(image, old))
        resampled = RwImageCreateResample(image, static_cast<RwInt32>(width), static_cast<RwInt32>(height));
    RwImageDestroy(image);
    if (!resampled)
        return;
    // The new raster has 4 bits per channel, 16 levels each, so gradients come out coarser than in
    // an 8-bit picture.
    RwRaster* raster = RwRasterCreate(static_cast<RwInt32>(width), static_cast<RwInt32>(height), 16,
                                      rwRASTERTYPETEXTURE | rwRASTERFORMAT4444);
    if (raster && RwRasterSetFromImage(raster, resampled))
    {
        RwRasterDestroy(old);
        sprite->tileRasters[0] = raster;
    }
    else
    {
        RwRasterDestroy(raster);
    }
    RwImageDestroy(resampled);
}

void Sprite_FitToMaxTextureSize(Sprite* sprite, uint32_t level)
{
    if (!sprite || !sprite->tileRasters[0])
        return;
    // The level alone sets the new size; the texture limit is tested by the caller. Level 1 turns
    // 2048 by 1024 into 1024 by 512, and level 0 keeps the size but still converts the raster.
    const uint32_t shift = std::min<uint32_t>(level, 31);
    const uint32_t width = std::max<uint32_t>(static_cast<uint32_t>(RwRasterGetWidth(sprite->tileRasters[0])) >> shift, 1);
    const uint32_t height =
        std::max<uint32_t>(static_cast<uint32_t>(RwRasterGetHeight(sprite->tileRasters[0])) >> shift, 1);
    Sprite_ResampleRaster(sprite, width, height);
}

void Sprite_BlurRaster(RwRaster* source, RwRaster* target, RwRaster* workA, RwRaster* workB, RwCamera* camera,
                       uint32_t passes)
{
    if (!source || !target || !workA || !workB || !camera)
        return;
    // The blur camera takes the kit's one update: an open one is closed for it.
    RwCamera* open = RwCameraGetCurrentCamera();
    if (open)
        RwCameraEndUpdate(open);
    float halfU, halfV, texelU, texelV;
    TexelShare(source, 0.5f, &halfU, &halfV);
    TexelShare(workA, 1.0f, &texelU, &texelV);
    // Samples beside the picture clamp to its edge instead of wrapping round.
    RwInt32 addressU = rwTEXTUREADDRESSWRAP, addressV = rwTEXTUREADDRESSWRAP;
    // Just the two address modes are saved and restored. The other states set here stay changed
    // after the call.
    RwRenderStateGet(rwRENDERSTATETEXTUREADDRESSU, &addressU);
    RwRenderStateGet(rwRENDERSTATETEXTUREADDRESSV, &addressV);
    Camera_SetRenderState(rwRENDERSTATETEXTUREADDRESS, StateValue(rwTEXTUREADDRESSCLAMP));
    Camera_SetRenderState(rwRENDERSTATECULLMODE, StateValue(rwCULLMODECULLNONE));
    Camera_SetRenderState(rwRENDERSTATEVERTEXALPHAENABLE, StateValue(1));
    Camera_SetRenderState(rwRENDERSTATEFOGENABLE, StateValue(0));
    Camera_SetRenderState(rwRENDERSTATEZWRITEENABLE, StateValue(0));
    Camera_SetRenderState(rwRENDERSTATEZTESTENABLE, StateValue(0));
    Camera_SetRenderState(rwRENDERSTATETEXTUREFILTER, StateValue(rwFILTERLINEAR));
    BlurStep(camera, workB, source, halfU, halfV, rwBLENDSRCALPHA, rwBLENDINVSRCALPHA);
    for (uint32_t pass = 0; pass < passes; ++pass)
    {
        // After BlurStep takes off half a texel, this step samples half a texel to one side and
        // the next half a texel to the other: +0.003125 and -0.003125 for work rasters 160 wide.
        // Linear filtering averages four neighbours each time, and the shifts cancel, so the
        // picture softens without drifting. This needs both work rasters to be the same size. One
        // and zero overwrite the target, so its old contents do not matter.
        BlurStep(camera, workA, workB, texelU, texelV, rwBLENDONE, rwBLENDZERO);
        BlurStep(camera, workB, workA, 0.0f, 0.0f, rwBLENDONE, rwBLENDZERO);
    }
    BlurStep(camera, target, workB, halfU, halfV, rwBLENDSRCALPHA, rwBLENDINVSRCALPHA);
    Camera_SetRenderState(rwRENDERSTATETEXTUREADDRESSU, StateValue(addressU));
    Camera_SetRenderState(rwRENDERSTATETEXTUREADDRESSV, StateValue(addressV));
    // Leaves the camera without a hold on the last target, which belongs to the caller.
    RwCameraSetRaster(camera, nullptr);
    // BlurStep has ended its own updates by now, so the caller's can open again and its drawing
    // goes on.
    if (open)
        RwCameraBeginUpdate(open);
}
