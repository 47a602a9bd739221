// Line batches: coloured segments collected during a frame and drawn in one go,
// one list over everything and one against the depth buffer.
#pragma once

#include "Engine/Base/Maths.h"
#include "Kits/Graphics/Immediate/RwIm3D.h"

#include <cstdint>

enum : uint32_t
{
    kLineDepthTested = 1, // LineBatch_Add flag: the depth-tested list, else the overlay
};

struct LineBatch
{
    uint32_t depthCapacity;   // vertices
    uint32_t overlayCapacity; // vertices
    uint32_t depthCount;
    uint32_t overlayCount;
    RwIm3DVertex* depthVertices;
    RwIm3DVertex* overlayVertices;
    uint32_t enabled;
    uint32_t additive;
};

// Room for that many lines on each list; none when it cannot be had.
LineBatch* LineBatch_Create(uint32_t depthTestedLines, uint32_t overlayLines);
void LineBatch_Destroy(LineBatch* batch);
// Colours are red, green, blue and alpha floats 0..255, or none for opaque
// white. A line for a full list is ignored.
void LineBatch_Add(LineBatch* batch, const Vector3d* from, const Vector3d* to, const float* fromColour,
                   const float* toColour, uint32_t flags);
void LineBatch_SetEnabled(LineBatch* batch, int on);
void LineBatch_SetAdditive(LineBatch* batch, int on);
void LineBatch_Clear(LineBatch* batch);
// Draws the overlay list, then the depth-tested one, keeping both, so that
// every view of a frame can draw them; a disabled batch draws nothing. Needs
// an open camera update.
void LineBatch_Draw(LineBatch* batch);
// Draws as LineBatch_Draw, then empties both lists (a disabled batch keeps its lines).
void LineBatch_Flush(LineBatch* batch);
