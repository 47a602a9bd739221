// The quad batch: camera-facing and world-oriented textured quads collected
// during a process render and drawn into every 3D view, one draw per run of
// quads that share a texture, blend mode and camera.
#pragma once

#include "Engine/Base/Maths.h"
#include "Kits/Graphics/Immediate/RwIm3D.h"

#include <cstdint>

struct Node;
struct Pool;
struct RwRaster;
struct RwTexture;
struct Viewport;

constexpr uint32_t kQuadBatchSize = 1000;
constexpr float kQuadBatchFarDistance = 300.0f;

enum : uint8_t
{
    kQuadBillboard = 0, // corners are camera-space offsets
    kQuadOriented = 1,  // corners are world positions
};

enum : uint32_t
{
    kQuadBatchEnabled = 1,
    kQuadBatchWrap = 2,   // the next add may overwrite the oldest quad
    kQuadBatchSorted = 4, // never set: the batch sorts at every flush
};

struct BatchTexture
{
    uint8_t blendMode; // 0..6, see QuadBatch_LoadTexture
    RwTexture* texture;
    RwRaster* raster;
    float width;
    float height;
    int8_t cullMode; // kit cull mode; 3 culls front faces
};

struct BatchQuad
{
    uint32_t slot;
    uint32_t key; // quads of equal keys share one draw; all bits set is never drawn
    uint8_t kind;
    BatchTexture* texture;
    Node* filter; // drawn only in this camera's views; none: every view
    uint16_t indices[6];
    Vector3d position;
    Vector3d corners[4];
    RwIm3DVertex* vertices;
    Colour colour; // alpha in the top byte, then red, green, blue
};

struct QuadBatch
{
    Pool* texturePool;
    Pool* textureTable; // shared textures by image name and blend mode
    uint32_t count;
    BatchQuad quads[kQuadBatchSize];
    uint16_t order[kQuadBatchSize];
    RwIm3DVertex vertices[kQuadBatchSize * 4];
    uint16_t runIndices[kQuadBatchSize * 6];
    uint32_t wrapIndex;
    uint32_t flags;
    float farDistance;
};

void QuadBatch_Init();
// Frees the batch, its pools and every texture left in them.
void QuadBatch_Shutdown();
QuadBatch* QuadBatch_Get();
Pool* QuadBatch_GetTexturePool();

// Blend modes: 0 additive, 1 subtractive, 2 alpha, 3 additive over
// everything, 4 opaque with fog, 5 alpha with depth write, 6 alpha with
// depth write over everything. Names are below the data folder; a second load
// of an image in a mode is a copy sharing the kit texture. None when the
// image cannot be read.
BatchTexture* QuadBatch_LoadTexture(const char* image, const char* mask, uint8_t blendMode);
BatchTexture* QuadBatch_CopyTexture(const BatchTexture* texture);
// Drops the record's kit texture reference and frees the record; clears *texture.
void QuadBatch_ReleaseTexture(BatchTexture** texture);

// colour: red, green, blue, alpha bytes; angle in degrees about the view axis;
// size: width and height.
void QuadBatch_AddBillboard(Node* filter, BatchTexture* texture, const Vector3d* position, const uint8_t colour[4],
                            float angle, const float size[2]);
// colour: red, green, blue, alpha in 0..1. The quad lies in the plane of the
// right and at axes of Matrix_FromPosAtUp(position, at, up).
void QuadBatch_AddOriented(Node* filter, BatchTexture* texture, const Vector3d* position, const Vector3d* up,
                           const Vector3d* at, const float colour[4], const float size[2]);
// For the next add only: a full batch overwrites its oldest quad.
void QuadBatch_SetWrap(int on);
void QuadBatch_SetEnabled(int on);
// Draws the quads of one view; needs the view camera's update open.
void QuadBatch_Flush(Viewport* viewport, Node* cameraNode);
void QuadBatch_Reset();
void QuadBatch_Clear();
