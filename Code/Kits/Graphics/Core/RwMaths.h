// The graphics kit's numbers: vectors, matrices, lines, boxes and the random
// generator.
#pragma once

#include "Kits/Graphics/Core/RwCore.h"

struct RwV2d
{
    RwReal x;
    RwReal y;
};

struct RwV3d
{
    RwReal x;
    RwReal y;
    RwReal z;
};

// Rows right, up, at and position; points are row vectors multiplied on the
// left. The fourth column is implied as 0, 0, 0, 1.
struct RwMatrix
{
    RwV3d right;
    RwUInt32 flags;
    RwV3d up;
    RwUInt32 pad1;
    RwV3d at;
    RwUInt32 pad2;
    RwV3d pos;
    RwUInt32 pad3;
};

enum : RwUInt32
{
    rwMATRIXTYPEORTHOGONAL = 0x1, // right, up and at are orthogonal
    rwMATRIXTYPENORMAL = 0x2,     // ... and of unit length
    rwMATRIXINTERNALIDENTITY = 0x20000,
};

struct RwLine
{
    RwV3d start;
    RwV3d end;
};

struct RwBBox
{
    RwV3d sup; // largest corner
    RwV3d inf; // smallest corner
};

RwReal RwV3dLength(const RwV3d* v);
// Writes the unit vector of in to out and returns in's length; a zero vector
// gives a zero vector and 0.
RwReal RwV3dNormalize(RwV3d* out, const RwV3d* in);

void RwMatrixSetIdentity(RwMatrix* matrix);
// Marks the matrix as changed: its type flags are no longer known.
RwMatrix* RwMatrixUpdate(RwMatrix* matrix);
// Works out the type flags of the matrix.
RwMatrix* RwMatrixOptimize(RwMatrix* matrix);
// out = a then b (a x b in the row-vector sense); out may be a or b.
RwMatrix* RwMatrixMultiply(RwMatrix* out, const RwMatrix* a, const RwMatrix* b);
// Inverse of a frame whose 3 by 3 block may carry scale.
RwMatrix* RwMatrixInvert(RwMatrix* out, const RwMatrix* in);
RwV3d* RwV3dTransformPoint(RwV3d* out, const RwV3d* point, const RwMatrix* matrix);

// The random generator: an unsigned 32-bit value a draw.
RwUInt32 RpRandom();
void RpRandomSeed(RwUInt32 seed);
