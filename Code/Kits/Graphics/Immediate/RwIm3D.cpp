/*
 * Draws 3D vertices given directly by the caller into the current camera. A transform call copies
 * the vertices into the shared stream once and keeps the combined matrices, flags and starting
 * position in one batch. Render calls then draw from that batch, as often as wanted, until it is
 * closed. Each draw sets up GL again from the kept matrices and the render states of that moment.
 */
#include "Kits/Graphics/Core/KitGL.h"
#include "Kits/Graphics/Core/KitInternal.h"
#include "Kits/Graphics/Immediate/RwIm3D.h"
#include <algorithm>

namespace
{
// The vertices of the open transform, written once into the vertex stream.
struct Batch
{
    bool open = false;
    RwUInt32 count = 0;
    RwUInt32 flags = 0;
    long baseVertex = -1;
    float modelView[16];
    float projection[16];
};
Batch g_batch;

bool Prepare(RwPrimitiveType type)
{
    RwCamera* camera = RwCameraGetCurrentCamera();
    if (!g_batch.open || !camera || !kit::KnownPrimitive(type) ||
        !kit::DrawPrepare(camera, g_batch.modelView, g_batch.projection, (g_batch.flags & rwIM3D_VERTEXUV) != 0,
                          true) ||
        !kit::StreamBind(kit::VertexLayout::Im3D))
        return false;
    // The enable switch belongs to the bound vertex array, which outlives the batch, so both
    // branches must set it after StreamBind. With the array off, GL takes the constant white for
    // each vertex.
    if (g_batch.flags & rwIM3D_VERTEXRGBA)
        glEnableVertexAttribArray(1);
    else
    {
        glDisableVertexAttribArray(1);
        glVertexAttrib4f(1, 1.0f, 1.0f, 1.0f, 1.0f);
    }
    return true;
}
} // namespace

void* RwIm3DTransform(RwIm3DVertex* vertices, RwUInt32 count, const RwMatrix* matrix, RwUInt32 flags)
{
    RwCamera* camera = RwCameraGetCurrentCamera();
    if (!vertices || count == 0 || !camera)
        return nullptr;
    const long base = kit::StreamVertices(kit::VertexLayout::Im3D, vertices, count);
    if (base < 0)
        return nullptr;
    float view[16];
    kit::CameraViewMatrix(camera, view);
    if (matrix)
    {
        float model[16];
        kit::MatrixToFloats(*matrix, model);
        kit::MatrixMultiply(g_batch.modelView, model, view);
    }
    else
    {
        std::copy(view, view + 16, g_batch.modelView);
    }
    kit::CameraProjectionMatrix(camera, g_batch.projection);
    g_batch.count = count;
    g_batch.flags = flags;
    g_batch.baseVertex = base;
    g_batch.open = true;
    return vertices;
}

RwBool RwIm3DRenderPrimitive(RwPrimitiveType type)
{
    if (!Prepare(type))
        return FALSE;
    glDrawArrays(kit::PrimitiveMode(type), static_cast<GLint>(g_batch.baseVertex), static_cast<GLsizei>(g_batch.count));
    return TRUE;
}

RwBool RwIm3DRenderIndexedPrimitive(RwPrimitiveType type, const RwImVertexIndex* indices, RwInt32 count)
{
    if (!indices || count <= 0)
        return FALSE;
    // Indices count from the batch's first vertex, not the stream's: with 4 vertices, 3 passes and
    // 4 is refused before anything is drawn.
    for (RwInt32 i = 0; i < count; ++i)
        if (indices[i] >= g_batch.count)
            return FALSE;
    return Prepare(type) && kit::DrawIndexed(type, g_batch.baseVertex, indices, count) ? TRUE : FALSE;
}

RwBool RwIm3DEnd()
{
    const bool wasOpen = g_batch.open;
    g_batch.open = false;
    return wasOpen ? TRUE : FALSE;
}
