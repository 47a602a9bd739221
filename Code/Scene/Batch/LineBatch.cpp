/*
 * Collects coloured line segments in two vertex arrays of fixed size and draws them through
 * RenderWare immediate mode. LineBatch_Add picks the array by flag and appends two vertices;
 * LineBatch_Draw sends the overlay array with the depth test off, then the other with it on.
 * Drawing leaves the counts alone, so lines pile up until LineBatch_Clear or LineBatch_Flush
 * resets them. The batch owns both arrays, and LineBatch_Destroy frees them with it.
 */
#include "Scene/Batch/LineBatch.h"

#include "Engine/Base/Memory.h"
#include "Kits/Graphics/Core/RwRenderState.h"
#include "Scene/Graph/Camera.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace
{
void* StateValue(int32_t value)
{
    return reinterpret_cast<void*>(static_cast<intptr_t>(value));
}

RwIm3DVertex* MakeVertices(uint32_t count)
{
    // Room for at least one vertex is requested even for an empty list, so a null result means
    // failure and not a size of zero.
    return static_cast<RwIm3DVertex*>(Mem_Calloc(sizeof(RwIm3DVertex) * (count ? count : 1), 4));
}

// The low byte of the value truncated to an integer.
uint32_t LowByte(float value)
{
    if (!std::isfinite(value))
        return 0;
    // The value is reduced before the cast, since converting an out-of-range float to an integer
    // is undefined. 300 gives 44 and -1 gives 255.
    double r = std::fmod(std::trunc(static_cast<double>(value)), 256.0);
    if (r < 0.0)
        r += 256.0;
    return static_cast<uint32_t>(r);
}

uint32_t Pack(const float* rgba)
{
    if (!rgba)
        return 0xFFFFFFFFu;
    // Alpha goes into the top byte, then red, green and blue: {255, 128, 0, 255} becomes
    // 0xFFFF8000.
    return LowByte(rgba[3]) << 24 | LowByte(rgba[0]) << 16 | LowByte(rgba[1]) << 8 | LowByte(rgba[2]);
}

void SetVertex(RwIm3DVertex& v, const Vector3d* p, const float* colour)
{
    v = RwIm3DVertex{};
    v.position = RwV3d{p->x, p->y, p->z};
    v.colour = Pack(colour);
}

void Draw(RwIm3DVertex* vertices, uint32_t count)
{
    if (count == 0)
        return;
    // Rendering and RwIm3DEnd belong to a successful transform, so both are skipped when it fails.
    if (RwIm3DTransform(vertices, count, nullptr, rwIM3D_VERTEXXYZ | rwIM3D_VERTEXRGBA))
    {
        RwIm3DRenderPrimitive(rwPRIMTYPELINELIST);
        RwIm3DEnd();
    }
}
} // namespace

LineBatch* LineBatch_Create(uint32_t depthTestedLines, uint32_t overlayLines)
{
    // Each line takes two vertices, and the doubled count must still fit in 32 bits.
    if (depthTestedLines > UINT32_MAX / 2 || overlayLines > UINT32_MAX / 2)
        return nullptr;
    LineBatch* batch = static_cast<LineBatch*>(Mem_Calloc(sizeof(LineBatch), 4));
    if (!batch)
        return nullptr;
    batch->depthCapacity = depthTestedLines * 2;
    batch->overlayCapacity = overlayLines * 2;
    batch->depthVertices = MakeVertices(batch->depthCapacity);
    batch->overlayVertices = MakeVertices(batch->overlayCapacity);
    batch->enabled = 1;
    if (!batch->depthVertices || !batch->overlayVertices)
    {
        LineBatch_Destroy(batch);
        return nullptr;
    }
    return batch;
}

void LineBatch_Destroy(LineBatch* batch)
{
    if (!batch)
        return;
    Mem_Free(batch->depthVertices);
    Mem_Free(batch->overlayVertices);
    Mem_Free(batch);
}

void LineBatch_Add(LineBatch* batch, const Vector3d* from, const Vector3d* to, const float* fromColour,
                   const float* toColour, uint32_t flags)
{
    const bool depth = (flags & kLineDepthTested) != 0;
    RwIm3DVertex* vertices = depth ? batch->depthVertices : batch->overlayVertices;
    // A reference, so that the increment below reaches the counter of the chosen list.
    uint32_t& count = depth ? batch->depthCount : batch->overlayCount;
    const uint32_t capacity = depth ? batch->depthCapacity : batch->overlayCapacity;
    // The count does not exceed the capacity, so the unsigned difference cannot wrap.
    if (capacity - count < 2)
        return;
    SetVertex(vertices[count], from, fromColour);
    SetVertex(vertices[count + 1], to, toColour);
    count += 2;
}

void LineBatch_SetEnabled(LineBatch* batch, int on)
{
    batch->enabled = on ? 1 : 0;
}

void LineBatch_SetAdditive(LineBatch* batch, int on)
{
    batch->additive = on ? 1 : 0;
}

void LineBatch_Clear(LineBatch* batch)
{
    batch->depthCount = 0;
    batch->overlayCount = 0;
}

void LineBatch_Draw(LineBatch* batch)
{
    if ((batch->depthCount == 0 && batch->overlayCount == 0) || !batch->enabled)
        return;
    Camera_SetRenderState(rwRENDERSTATETEXTURERASTER, nullptr);
    Camera_SetRenderState(rwRENDERSTATESHADEMODE, StateValue(rwSHADEMODEGOURAUD));
    Camera_SetRenderState(rwRENDERSTATEZTESTENABLE, StateValue(0));
    Camera_SetRenderState(rwRENDERSTATEZWRITEENABLE, StateValue(0));
    Camera_SetRenderState(rwRENDERSTATEVERTEXALPHAENABLE, StateValue(1));
    Camera_SetRenderState(rwRENDERSTATEFOGENABLE, StateValue(0));
    // Additive lines add their full colour to the picture and ignore alpha; otherwise alpha blends
    // them over it.
    Camera_SetRenderState(rwRENDERSTATESRCBLEND, StateValue(batch->additive ? rwBLENDONE : rwBLENDSRCALPHA));
    Camera_SetRenderState(rwRENDERSTATEDESTBLEND, StateValue(batch->additive ? rwBLENDONE : rwBLENDINVSRCALPHA));
    Draw(batch->overlayVertices, batch->overlayCount);
    // The depth states must change between the two draws, as they apply to whatever is drawn next.
    Camera_SetRenderState(rwRENDERSTATEZTESTENABLE, StateValue(1));
    Camera_SetRenderState(rwRENDERSTATEZWRITEENABLE, StateValue(1));
    Draw(batch->depthVertices, batch->depthCount);
}

void LineBatch_Flush(LineBatch* batch)
{
    // LineBatch_Draw has its own test but reports nothing back; without this one the lines would
    // be cleared undrawn.
    if (!batch->enabled)
        return;
    LineBatch_Draw(batch);
    LineBatch_Clear(batch);
}
