// The graphics kit's immediate-mode 3D drawing into the updating camera.
#pragma once

#include "Kits/Graphics/Core/RwMaths.h"
#include "Kits/Graphics/Core/RwRenderState.h"

struct RwIm3DVertex
{
    RwV3d position;
    RwV3d normal;
    RwUInt32 colour; // alpha, red, green, blue from the top byte
    RwReal u;
    RwReal v;
};

enum : RwUInt32
{
    rwIM3D_VERTEXUV = 0x1,
    rwIM3D_ALLOPAQUE = 0x2,
    rwIM3D_VERTEXXYZ = 0x8,
    rwIM3D_VERTEXRGBA = 0x10, // without it every vertex is opaque white
};

// Takes the vertices through matrix (none: they are in the world) for the
// primitives that follow, until RwIm3DEnd. None when no camera is updating.
void* RwIm3DTransform(RwIm3DVertex* vertices, RwUInt32 count, const RwMatrix* matrix, RwUInt32 flags);
RwBool RwIm3DRenderPrimitive(RwPrimitiveType type);
// Every index must name one of the transformed vertices.
RwBool RwIm3DRenderIndexedPrimitive(RwPrimitiveType type, const RwImVertexIndex* indices, RwInt32 count);
RwBool RwIm3DEnd();
