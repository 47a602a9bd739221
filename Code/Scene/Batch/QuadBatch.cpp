/*
 * Gathers textured quads in one fixed array and draws them with as few state changes as their
 * order allows. Each add takes a slot, stores corners, colour and a sort key made from texture,
 * blend states and camera filter, then finishes the count. QuadBatch_Flush sorts by key, places
 * and fades the corners for one camera, transforms all vertices together and draws each run of
 * equal keys in one call. A flush keeps the quads, so several views can draw them until
 * QuadBatch_Reset or QuadBatch_Clear. Everything hangs on g_batch, which QuadBatch_Init must
 * create first.
 */
#include "Scene/Batch/QuadBatch.h"

#include "Engine/Base/Hash.h"
#include "Engine/Base/Memory.h"
#include "Engine/Base/Pool.h"
#include "Kits/Graphics/Core/RwRenderState.h"
#include "Kits/Graphics/Image/RwTexture.h"
#include "Scene/Graph/Camera.h"
#include "Scene/Graph/Node.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>

namespace
{
// Marks a quad to be skipped, and also stands for no current run while flushing.
constexpr uint32_t kNoKey = 0xFFFFFFFFu;
// The cosine limit for InView, about 96 degrees away from the view direction. The slack past 90
// keeps quads whose centre is slightly behind the camera.
constexpr float kBehindDot = -0.1f;
constexpr float kFadeShare = 0.75f;
constexpr float kDegrees = 3.14159265358979f / 180.0f;

struct BlendStates
{
    int32_t srcBlend;
    int32_t destBlend;
    int32_t zWrite;
    int32_t zTest;
    int32_t fog;
};

constexpr uint8_t kQuadBlendModes = 7;

// Indexed by the texture's blend mode. Rows 0 and 3 add, row 1 darkens by the source colour, row 4
// overwrites and the others blend by alpha. Rows 3 and 6 ignore depth.
const BlendStates kBlendModes[kQuadBlendModes] = {
    {rwBLENDONE, rwBLENDONE, 0, 1, 0},
    {rwBLENDZERO, rwBLENDINVSRCCOLOR, 0, 1, 0},
    {rwBLENDSRCALPHA, rwBLENDINVSRCALPHA, 0, 1, 0},
    {rwBLENDONE, rwBLENDONE, 0, 0, 0},
    {rwBLENDONE, rwBLENDZERO, 1, 1, 1},
    {rwBLENDSRCALPHA, rwBLENDINVSRCALPHA, 1, 1, 0},
    {rwBLENDSRCALPHA, rwBLENDINVSRCALPHA, 1, 0, 0},
};

// Upper left, upper right, lower left, lower right, the order in which both adds fill their
// corners. The small inset keeps samples away from the texture's border.
const float kCornerUv[4][2] = {{0.01f, 0.01f}, {0.99f, 0.01f}, {0.01f, 0.99f}, {0.99f, 0.99f}};

QuadBatch* g_batch = nullptr;

// Keys made lately, by texture and camera, so an add rarely formats and hashes.
struct KnownKey
{
    const RwRaster* raster;
    uint8_t blendMode;
    int8_t cullMode;
    const Node* filter;
    uint32_t key;
};
constexpr size_t kKnownKeys = 64;
// One entry per slot, replaced when another texture and camera pair lands on it. A key of zero
// means the slot is empty.
KnownKey g_knownKeys[kKnownKeys];

void* StateValue(intptr_t value)
{
    return reinterpret_cast<void*>(value);
}

const BlendStates& ModeOf(const BatchTexture* texture)
{
    // A mode beyond the table falls back to row 2, plain alpha blending, so the table is not read
    // out of bounds.
    return kBlendModes[texture->blendMode < kQuadBlendModes ? texture->blendMode : 2];
}

// Quads of one key draw in one call. Every pointer is written whole, so two
// textures or cameras never share a key by their low 32 bits.
uint32_t SortKey(const BatchTexture* texture, const Node* filter)
{
    const uintptr_t mix = reinterpret_cast<uintptr_t>(texture->raster) ^ reinterpret_cast<uintptr_t>(filter) >> 4 ^
                          static_cast<uintptr_t>(texture->blendMode) * 7;
    // The mixed bits just choose a slot. The full comparison below decides, so a collision costs a
    // new formatting and cannot return a wrong entry.
    KnownKey& known = g_knownKeys[(mix >> 4 ^ mix >> 10) % kKnownKeys];
    if (known.key && known.raster == texture->raster && known.blendMode == texture->blendMode &&
        known.cullMode == texture->cullMode && known.filter == filter)
        return known.key;
    const BlendStates& m = ModeOf(texture);
    // Two 16-digit pointers, five integers and six dashes take at most 93 characters, so the text
    // is not cut short. Fog is not part of it, which works while no two rows of kBlendModes differ
    // in fog alone; a new row that did would need it added.
    char text[128];
    std::snprintf(text, sizeof text, "%.16" PRIxPTR "-%d-%d-%d-%d-%.16" PRIxPTR "-%d",
                  reinterpret_cast<uintptr_t>(texture->raster), m.srcBlend, m.destBlend, m.zWrite, m.zTest,
                  reinterpret_cast<uintptr_t>(filter), texture->cullMode);
    known = KnownKey{texture->raster, texture->blendMode, texture->cullMode, filter, Hash_String(text, 1, 1)};
    return known.key;
}

uint32_t PackColour(uint32_t r, uint32_t g, uint32_t b, uint32_t a)
{
    return (a & 0xFF) << 24 | (r & 0xFF) << 16 | (g & 0xFF) << 8 | (b & 0xFF);
}

void SetVertexColours(BatchQuad& q, uint32_t colour)
{
    for (int i = 0; i < 4; ++i)
        q.vertices[i].colour = colour;
}

// Steps of both adds before the corners: the slot, or none when the quad is refused.
BatchQuad* TakeSlot(Node* filter, BatchTexture* texture, const Vector3d* position, uint8_t kind)
{
    // Does not raise the count itself; the caller must end with FinishAdd once the corners and
    // colour are in.
    QuadBatch* b = g_batch;
    if (!b || !texture)
    {
        // A wrap request covers a single add, so it is used up even when there is no texture.
        if (b)
            b->flags &= ~kQuadBatchWrap;
        return nullptr;
    }
    uint32_t slot = b->count;
    // With room left the quad is appended as usual. The flag has to go here, because FinishAdd
    // takes a set flag to mean that an old slot was overwritten.
    if ((b->flags & kQuadBatchWrap) && b->count < kQuadBatchSize)
        b->flags &= ~kQuadBatchWrap;
    if (b->count >= kQuadBatchSize)
    {
        // Full and not asked to wrap: the new quad is dropped and the old ones stay.
        if (!(b->flags & kQuadBatchWrap))
            return nullptr;
        // The wrap index stays inside the batch however many quads wrap.
        slot = b->wrapIndex % kQuadBatchSize;
        b->wrapIndex = (slot + 1) % kQuadBatchSize;
    }
    BatchQuad& q = b->quads[slot];
    q.slot = slot;
    q.filter = filter;
    q.key = SortKey(texture, filter);
    q.texture = texture;
    q.position = *position;
    q.kind = kind;
    b->order[slot] = static_cast<uint16_t>(slot);
    // Slot 5 has base 20 and gives the triangles 20, 21, 22 and 21, 23, 22. The indices are 16
    // bits wide, so the batch size must not pass 16384 quads.
    const uint16_t base = static_cast<uint16_t>(slot * 4);
    const uint16_t indices[6] = {base, static_cast<uint16_t>(base + 1), static_cast<uint16_t>(base + 2),
                                 static_cast<uint16_t>(base + 1), static_cast<uint16_t>(base + 3),
                                 static_cast<uint16_t>(base + 2)};
    std::memcpy(q.indices, indices, sizeof indices);
    q.vertices = &b->vertices[slot * 4];
    for (int i = 0; i < 4; ++i)
    {
        q.vertices[i].normal = RwV3d{0.0f, 0.0f, 0.0f};
        q.vertices[i].u = kCornerUv[i][0];
        q.vertices[i].v = kCornerUv[i][1];
    }
    return &q;
}

void FinishAdd()
{
    // A flag that survived TakeSlot means a slot was reused, so the count stays; otherwise the
    // quad was appended.
    if (g_batch->flags & kQuadBatchWrap)
        g_batch->flags &= ~kQuadBatchWrap;
    else
        ++g_batch->count;
}

Vector3d Combine(const Vector3d& a, float sa, const Vector3d& b, float sb)
{
    return Vector3d{a.x * sa + b.x * sb, a.y * sa + b.y * sb, a.z * sa + b.z * sb};
}

void PlaceCorners(BatchQuad& q, const Matrix& camera)
{
    for (int i = 0; i < 4; ++i)
    {
        Vector3d p = q.corners[i];
        // Billboard corners are offsets along the camera's axes and have to be worked out anew for
        // each view. Oriented corners are already world positions and are copied as they are.
        if (q.kind == kQuadBillboard)
        {
            const Vector3d& o = q.corners[i];
            p = Vector3d{q.position.x + camera.right.x * o.x + camera.up.x * o.y + camera.at.x * o.z,
                         q.position.y + camera.right.y * o.x + camera.up.y * o.y + camera.at.y * o.z,
                         q.position.z + camera.right.z * o.x + camera.up.z * o.y + camera.at.z * o.z};
        }
        q.vertices[i].position = RwV3d{p.x, p.y, p.z};
    }
}

// A quad fades out as the camera comes within 0.75 of its height. A quad
// faded for one view is drawn as given in the next, so its colour is written
// at every flush.
void Fade(BatchQuad& q, const Vector3d& eye)
{
    // Reads the placed vertices, so PlaceCorners must run first. Vertices 0 and 2 are the ends of
    // the left edge, which gives the height.
    const float d = Vec3_Distance(&eye, &q.position);
    const RwV3d& c0 = q.vertices[0].position;
    const RwV3d& c2 = q.vertices[2].position;
    const Vector3d a{c0.x, c0.y, c0.z}, b{c2.x, c2.y, c2.z};
    const float t = kFadeShare * Vec3_Distance(&a, &b);
    // This also catches a quad of no height, where t is 0, so the division below is not reached
    // with zero.
    if (t <= d)
    {
        SetVertexColours(q, q.colour);
        return;
    }
    // With height 4, t is 3; at distance 1.5 an alpha of 200 becomes 100.
    const float alpha = static_cast<float>(Colour_GetAlpha(q.colour)) * d / t;
    SetVertexColours(q, PackColour(Colour_GetRed(q.colour), Colour_GetGreen(q.colour), Colour_GetBlue(q.colour),
                                   static_cast<uint32_t>(alpha)));
}

bool ForThisCamera(const BatchQuad& q, const Node* cameraNode)
{
    // A quad without a filter shows for every camera.
    return !q.filter || q.filter == cameraNode;
}

bool InView(const BatchQuad& q, const Vector3d& eye, const Vector3d& at, float farDistance)
{
    Vector3d dir;
    Vec3_Sub(&dir, &q.position, &eye);
    const float d = Vec3_Normalize(&dir);
    // Distance and direction are measured to the quad's centre; its size is not considered.
    if (d > farDistance)
        return false;
    // A quad exactly at the eye has no direction to test and is kept.
    return d == 0.0f || Vec3_Dot(&dir, &at) > kBehindDot;
}

void SetRunStates(const BatchTexture* texture)
{
    const BlendStates& m = ModeOf(texture);
    Camera_SetRenderState(rwRENDERSTATETEXTURERASTER, texture->raster);
    Camera_SetRenderState(rwRENDERSTATEZWRITEENABLE, StateValue(m.zWrite));
    Camera_SetRenderState(rwRENDERSTATEZTESTENABLE, StateValue(m.zTest));
    Camera_SetRenderState(rwRENDERSTATECULLMODE, StateValue(texture->cullMode));
    Camera_SetRenderState(rwRENDERSTATESRCBLEND, StateValue(m.srcBlend));
    Camera_SetRenderState(rwRENDERSTATEDESTBLEND, StateValue(m.destBlend));
    Camera_SetRenderState(rwRENDERSTATEFOGENABLE, StateValue(m.fog));
}

int DestroyKitTexture(void* entry, void*)
{
    BatchTexture* t = static_cast<BatchTexture*>(entry);
    // The pool frees its entries but knows nothing of the textures they hold, so these are
    // destroyed before the pool is released.
    if (t->texture)
        RwTextureDestroy(t->texture);
    t->texture = nullptr;
    return 0;
}

void DrawRun(const uint16_t* indices, uint32_t count)
{
    // The first key change in a flush arrives with an empty run, and so does one after a run whose
    // quads were all culled.
    if (count)
        RwIm3DRenderIndexedPrimitive(rwPRIMTYPETRILIST, indices, static_cast<RwInt32>(count));
}
} // namespace

void QuadBatch_Init()
{
    if (g_batch)
    {
        // A second call empties the quads and keeps the texture pool and name table.
        QuadBatch_Clear();
        return;
    }
    g_batch = static_cast<QuadBatch*>(Mem_Calloc(sizeof(QuadBatch), 16));
    if (!g_batch)
        return;
    g_batch->texturePool = Pool_Create(sizeof(BatchTexture), 4);
    g_batch->textureTable = NameTable_Create();
    g_batch->flags = kQuadBatchEnabled;
    g_batch->farDistance = kQuadBatchFarDistance;
}

void QuadBatch_Shutdown()
{
    if (!g_batch)
        return;
    Pool_ForEach(g_batch->texturePool, DestroyKitTexture, nullptr);
    Pool_Release(&g_batch->texturePool);
    NameTable_Destroy(g_batch->textureTable);
    Mem_Free(g_batch);
    g_batch = nullptr;
    // The remembered keys hold raster and camera pointers, so they are dropped together with the
    // batch.
    std::fill(std::begin(g_knownKeys), std::end(g_knownKeys), KnownKey{});
}

QuadBatch* QuadBatch_Get()
{
    return g_batch;
}

Pool* QuadBatch_GetTexturePool()
{
    return g_batch ? g_batch->texturePool : nullptr;
}

void QuadBatch_AddBillboard(Node* filter, BatchTexture* texture, const Vector3d* position, const uint8_t colour[4],
                            float angle, const float size[2])
{
    BatchQuad* q = TakeSlot(filter, texture, position, kQuadBillboard);
    if (!q)
        return;
    Matrix r;
    const Vector3d axis{0.0f, 0.0f, 1.0f};
    // The angle comes in degrees and turns the quad about its own facing axis.
    Matrix_FromAxisAngle(&r, &axis, angle * kDegrees, nullptr);
    Vector3d right, up;
    Vec3_Scale(&right, &r.right, size[0] * 0.5f);
    Vec3_Scale(&up, &r.up, size[1] * 0.5f);
    // Half sizes on either side of the centre. For size 2 by 4 at angle 0, corner 0 is (-1, 2, 0)
    // and corner 3 is (1, -2, 0).
    q->corners[0] = Combine(up, 1.0f, right, -1.0f);
    q->corners[1] = Combine(up, 1.0f, right, 1.0f);
    q->corners[2] = Combine(up, -1.0f, right, -1.0f);
    q->corners[3] = Combine(right, 1.0f, up, -1.0f);
    q->colour = PackColour(colour[0], colour[1], colour[2], colour[3]);
    SetVertexColours(*q, q->colour);
    FinishAdd();
}

void QuadBatch_AddOriented(Node* filter, BatchTexture* texture, const Vector3d* position, const Vector3d* up,
                           const Vector3d* at, const float colour[4], const float size[2])
{
    BatchQuad* q = TakeSlot(filter, texture, position, kQuadOriented);
    if (!q)
        return;
    Matrix m;
    Matrix_FromPosAtUp(&m, position, at, up);
    Vector3d r, a;
    Vec3_Scale(&r, &m.right, size[0] * 0.5f);
    Vec3_Scale(&a, &m.at, size[1] * 0.5f);
    // The position is included here, so the corners are final and PlaceCorners does not move them
    // with the camera.
    const Vector3d top = Combine(*position, 1.0f, a, 1.0f);
    const Vector3d bottom = Combine(*position, 1.0f, a, -1.0f);
    q->corners[0] = Combine(top, 1.0f, r, -1.0f);
    q->corners[1] = Combine(top, 1.0f, r, 1.0f);
    q->corners[2] = Combine(bottom, 1.0f, r, -1.0f);
    q->corners[3] = Combine(bottom, 1.0f, r, 1.0f);
    // Goes through a signed integer, as casting a negative float straight to unsigned is
    // undefined. PackColour then keeps the low byte.
    auto byte = [](float v) { return static_cast<uint32_t>(static_cast<int32_t>(v * 255.0f)); };
    q->colour = PackColour(byte(colour[0]), byte(colour[1]), byte(colour[2]), byte(colour[3]));
    SetVertexColours(*q, q->colour);
    FinishAdd();
}

void QuadBatch_SetWrap(int on)
{
    if (!g_batch)
        return;
    // Holds for the next add alone and matters just when the batch is full, so it is set again
    // before each quad that may replace an old one.
    if (on)
        g_batch->flags |= kQuadBatchWrap;
    else
        g_batch->flags &= ~kQuadBatchWrap;
}

void QuadBatch_SetEnabled(int on)
{
    if (!g_batch)
        return;
    if (on)
        g_batch->flags |= kQuadBatchEnabled;
    else
        g_batch->flags &= ~kQuadBatchEnabled;
}

void QuadBatch_Flush(Viewport* viewport, Node* cameraNode)
{
    QuadBatch* b = g_batch;
    if (!b || !(b->flags & kQuadBatchEnabled) || !cameraNode)
        return;
    b->count = std::max(b->count, b->wrapIndex);
    const uint32_t count = b->count;
    if (count == 0)
        return;

    // Equal keys end up next to each other; within a key the quads keep their slot order.
    // The order starts afresh, as a quad wrapped in since the last flush left it out of step.
    for (uint32_t i = 0; i < count; ++i)
        b->order[i] = static_cast<uint16_t>(i);
    std::sort(b->order, b->order + count, [b](uint16_t x, uint16_t y) {
        // The slot breaks ties because std::sort is not stable; without it, overlapping blended
        // quads of one key could change order between frames.
        const uint32_t kx = b->quads[x].key, ky = b->quads[y].key;
        return kx != ky ? kx > ky : x < y;
    });

    Camera_SetRenderState(rwRENDERSTATETEXTUREFILTER, StateValue(rwFILTERLINEAR));
    Camera_SetRenderState(rwRENDERSTATEZTESTENABLE, StateValue(0));
    Camera_SetRenderState(rwRENDERSTATEVERTEXALPHAENABLE, StateValue(1));
    Camera_SetRenderState(rwRENDERSTATEFOGENABLE, StateValue(0));

    Matrix camera;
    Node_GetWorldMatrix(cameraNode, &camera);
    const Vector3d eye = camera.pos;
    Vector3d at = camera.at;
    // Unit length makes the dot product in InView a cosine, which kBehindDot expects.
    Vec3_Normalize(&at);
    for (uint32_t i = 0; i < count; ++i)
    {
        BatchQuad& q = b->quads[b->order[i]];
        // Quads of other cameras keep old vertices. They are transformed with the rest but get no
        // indices below.
        if (q.key == kNoKey || !ForThisCamera(q, cameraNode))
            continue;
        PlaceCorners(q, camera);
        Fade(q, eye);
    }

    // All vertices go in together because each quad's indices count from the start of the whole
    // array.
    if (!RwIm3DTransform(b->vertices, count * 4, nullptr, rwIM3D_VERTEXXYZ | rwIM3D_VERTEXUV | rwIM3D_VERTEXRGBA))
        return;
    // A negative aspect mirrors the picture and with it the winding. Reading the six indices
    // backwards turns 0, 1, 2, 1, 3, 2 into 2, 3, 1, 2, 1, 0, so culling still removes the right
    // side.
    const bool mirrored = viewport && viewport->aspect < 0.0f;
    uint32_t runKey = kNoKey;
    uint32_t runLength = 0;
    for (uint32_t i = 0; i < count; ++i)
    {
        const BatchQuad& q = b->quads[b->order[i]];
        if (q.key == kNoKey)
            continue;
        if (q.key != runKey)
        {
            // The finished run must be drawn before SetRunStates, or it would appear with the next
            // texture and blend.
            DrawRun(b->runIndices, runLength);
            runLength = 0;
            runKey = q.key;
            SetRunStates(q.texture);
        }
        if (!ForThisCamera(q, cameraNode) || !InView(q, eye, at, b->farDistance))
            continue;
        for (int k = 0; k < 6; ++k)
            b->runIndices[runLength++] = q.indices[mirrored ? 5 - k : k];
    }
    // No key change follows the last run, so it is drawn here.
    DrawRun(b->runIndices, runLength);
    RwIm3DEnd();
}

void QuadBatch_Reset()
{
    if (!g_batch)
        return;
    // Starts a new collection without touching the old slots, as each add rewrites the slot it
    // takes.
    g_batch->count = 0;
    g_batch->wrapIndex = 0;
    g_batch->flags &= ~kQuadBatchSorted;
}

void QuadBatch_Clear()
{
    QuadBatch* b = g_batch;
    if (!b)
        return;
    // Unlike QuadBatch_Reset this also wipes the stored contents. Textures, the enabled flag and
    // the far distance survive.
    std::memset(b->quads, 0, sizeof b->quads);
    std::memset(b->order, 0, sizeof b->order);
    std::memset(b->vertices, 0, sizeof b->vertices);
    std::memset(b->runIndices, 0, sizeof b->runIndices);
    b->flags &= ~(kQuadBatchWrap | kQuadBatchSorted);
    b->count = 0;
    b->wrapIndex = 0;
}
