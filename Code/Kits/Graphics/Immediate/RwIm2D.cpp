/*
 * Draws 2D primitives given in raster pixels into the camera now updating. Both draw calls check
 * their arguments, have Prepare set the pixel projection and vertex layout, then stream the
 * vertices and draw. The indexed path hands its last step to kit::DrawIndexed.
 */
#include "Kits/Graphics/Core/KitGL.h"
#include "Kits/Graphics/Core/KitInternal.h"
#include "Kits/Graphics/Immediate/RwIm2D.h"

#include <algorithm>

namespace
{
const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Pixels of the camera's raster (y down, depth 0 near to 1 far) to clip space.
bool Prepare(RwPrimitiveType type)
{
    RwCamera* camera = RwCameraGetCurrentCamera();
    if (!camera || !camera->frameBuffer || !kit::KnownPrimitive(type))
        return false;
    // At least 1, so the divisions below cannot be by zero.
    const float w = static_cast<float>(std::max(camera->frameBuffer->width, 1));
    const float h = static_cast<float>(std::max(camera->frameBuffer->height, 1));
    // In column order. On a 640 by 480 raster, x 0 and 640 map to -1 and 1, y 0 and 480 to 1 and
    // -1, and depth 0 and 1 to -1 and 1.
    const float projection[16] = {2.0f / w, 0, 0, 0, 0, -2.0f / h, 0, 0, 0, 0, 2.0f, 0, -1.0f, 1.0f, -1.0f, 1.0f};
    if (!kit::DrawPrepare(camera, kIdentity, projection, true, false) || !kit::StreamBind(kit::VertexLayout::Im2D))
        return false;
    // Attribute 1 is the shader's colour, read here per vertex.
    glEnableVertexAttribArray(1);
    return true;
}
} // namespace

RwReal RwIm2DGetNearScreenZ()
{
    return 0.0f;
}

RwReal RwIm2DGetFarScreenZ()
{
    return 1.0f;
}

RwBool RwIm2DRenderPrimitive(RwPrimitiveType type, const RwIm2DVertex* vertices, RwInt32 count)
{
    if (!vertices || count <= 0 || !Prepare(type))
        return FALSE;
    const long base = kit::StreamVertices(kit::VertexLayout::Im2D, vertices, static_cast<RwUInt32>(count));
    if (base < 0)
        return FALSE;
    glDrawArrays(kit::PrimitiveMode(type), static_cast<GLint>(base), count);
    return TRUE;
}

RwBool RwIm2DRenderIndexedPrimitive(RwPrimitiveType type, const RwIm2DVertex* vertices, RwInt32 vertexCount,
                                    const RwImVertexIndex* indices, RwInt32 indexCount)
{
    // Indices are drawn as 16-bit values, so they reach at most 65535 and no vertex past 65536
    // could be named.
    if (!vertices || vertexCount <= 0 || vertexCount > 65536 || !indices || indexCount <= 0)
        return FALSE;
    // Checked before Prepare, so a refused call changes no GL state.
    for (RwInt32 i = 0; i < indexCount; ++i)
        if (indices[i] >= vertexCount)
            return FALSE;
    if (!Prepare(type))
        return FALSE;
    const long base = kit::StreamVertices(kit::VertexLayout::Im2D, vertices, static_cast<RwUInt32>(vertexCount));
    return base >= 0 && kit::DrawIndexed(type, base, indices, indexCount) ? TRUE : FALSE;
}
