// The graphics kit's immediate-mode 2D drawing into the updating camera, in
// pixels of its raster (x right, y down, the raster's top left at 0, 0).
#pragma once

#include "Kits/Graphics/Core/RwRenderState.h"

struct RwIm2DVertex
{
    RwReal x;
    RwReal y;
    RwReal z;           // screen depth: near 0 to far 1
    RwReal recipCameraZ;
    RwUInt32 colour;    // alpha, red, green, blue from the top byte
    RwReal u;
    RwReal v;
};

RwReal RwIm2DGetNearScreenZ();
RwReal RwIm2DGetFarScreenZ();
// Lists, strips and fans of triangles, and lists of lines; none when no
// camera is updating.
RwBool RwIm2DRenderPrimitive(RwPrimitiveType type, const RwIm2DVertex* vertices, RwInt32 count);
// Every index must name one of the vertices.
RwBool RwIm2DRenderIndexedPrimitive(RwPrimitiveType type, const RwIm2DVertex* vertices, RwInt32 vertexCount,
                                    const RwImVertexIndex* indices, RwInt32 indexCount);
