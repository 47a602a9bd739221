/*
 * Decides which meshes of a pass are visible, files them in one of two queues and draws the queues
 * afterwards. Mesh_BeginPass empties both, Mesh_RenderAtNode culls and files each mesh during the
 * walk, then Mesh_DrawOpaqueQueue draws by device state and Mesh_DrawSortedQueue from far to near.
 * The queues keep plain pointers, so meshes and nodes must live until they are drawn. Depth is a
 * squared distance throughout. The view, the frustum, the detail setting and the mesh being drawn
 * are file-wide state, so passes can't overlap.
 */
#include "Scene/Mesh/Mesh.h"

#include "Engine/Core/EngineFlags.h"
#include "Kits/Graphics/Core/RwFrame.h"
#include "Kits/Graphics/Core/RwMaths.h"
#include "Kits/Graphics/Core/RwRender.h"
#include "Kits/Graphics/Core/RwRenderState.h"
#include "Kits/Graphics/World/RpWorld.h"
#include "Scene/Graph/Camera.h"
#include "Scene/Graph/Node.h"
#include "Scene/Liquid/Liquid.h"
#include "Scene/Mesh/MeshInternal.h"
#include "Scene/Mesh/Skin.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

namespace
{
struct Queued
{
    Mesh* mesh;
    Node* node;
    float depth;
};

Queued g_queue[kMeshQueueSize];
uint32_t g_queueCount = 0;

// Opaque draws of the pass, drawn after the walk grouped by what the device must
// switch between them: program, then texture, then depth and fog states.
struct OpaqueDraw
{
    uint32_t program;
    const RwTexture* texture;
    uint32_t states;
    Mesh* mesh;
    Node* node;
    float depth;
    uint32_t order; // walk order, which equal keys keep
};
std::vector<OpaqueDraw> g_opaque;

// The mesh being drawn, for the atomic's render callback.
struct DrawContext
{
    Mesh* level;
    Node* node;
    float depth;
    // The callback the atomic had before RenderMesh took its place; Mesh_Draw puts it back.
    RpAtomicCallBackRender own;
};
DrawContext g_draw{};
float g_fieldOfView = 1.0f;
uint32_t g_reducedLod = 0;
Node* g_cameraNode = nullptr;
uint32_t g_culling = 1;
uint32_t g_haveFrustum = 0;

struct Plane
{
    Vector3d point;
    Vector3d normal;
};
Plane g_planes[6];

// The normal is a cross b, so the order of the two edges decides which side counts as inside.
Plane MakePlane(const Vector3d& point, const Vector3d& a, const Vector3d& b)
{
    Plane plane{point, {}};
    Vec3_Cross(&plane.normal, &a, &b);
    Vec3_Normalize(&plane.normal);
    return plane;
}

Vector3d Minus(const Vector3d& a, const Vector3d& b)
{
    return Vector3d{a.x - b.x, a.y - b.y, a.z - b.z};
}

// A mesh with any of these bits goes to the depth-sorted queue and is drawn with vertex alpha on.
constexpr uint32_t kBlendBits = kMeshAdditive | kMeshSubtractive | kMeshAlphaBlend | 0x8;

// Render states are passed as pointer-sized values, so the number itself is stored in the pointer.
void* Value(int32_t v)
{
    return reinterpret_cast<void*>(static_cast<intptr_t>(v));
}

// The atomic at the node: its own frame, else the shared one for this draw.
void Place(Mesh* mesh, Node* node)
{
    RpAtomic* atomic = mesh->data->atomic;
    RwFrame* frame = mesh->data->frame;
    if (!frame)
    {
        frame = mesh::DrawFrame();
        RpAtomicSetFrame(atomic, frame);
    }
    Node_GetWorldRwMatrix(node, RwFrameGetMatrix(frame));
    RwFrameUpdateObjects(frame);
}

// Takes back only the borrowed frame. Since that frame is shared, an atomic left attached to it
// would move with the next mesh placed.
void Unplace(Mesh* mesh)
{
    if (!mesh->data->frame)
        RpAtomicSetFrame(mesh->data->atomic, nullptr);
}

// The node's world matrix turned to face the eye, upright when asked.
void FaceCamera(Node* node, Node* eye, bool upright)
{
    Node_SyncWorld(node);
    Node_SyncWorld(eye);
    const Vector3d position = node->world.pos;
    // The facing direction is the reverse of the eye's, not the line from node to eye, so all such
    // meshes of a view turn the same way wherever they stand.
    const Vector3d at{-eye->world.at.x, -eye->world.at.y, -eye->world.at.z};
    const Vector3d up = upright ? Vector3d{0.0f, 1.0f, 0.0f} : eye->world.up;
    Matrix_FromPosAtUp(&node->world, &position, &at, &up);
}

// The environment-map frame follows the camera node, moved when the node is
// given: a node kept from an earlier pass may be gone.
void MoveEnvFrame()
{
    RwFrame* frame = mesh::EnvFrame();
    if (!frame || !g_cameraNode || !EngineFlags_IsEnabled(RWKILN_FLAGS_MATERIALEFFECTS))
        return;
    Node_GetWorldRwMatrix(g_cameraNode, RwFrameGetMatrix(frame));
    RwFrameUpdateObjects(frame);
}

// What selects the device program of the atomic's draws.
uint32_t ProgramKey(const Mesh* mesh)
{
    RpAtomic* atomic = mesh->data->atomic;
    const RpGeometry* geometry = RpAtomicGetGeometry(atomic);
    const uint32_t format = geometry ? RpGeometryGetFlags(geometry) : 0;
    const uint32_t features = format & (rpGEOMETRYLIGHT | rpGEOMETRYPRELIT | rpGEOMETRYTEXTURED | rpGEOMETRYTEXTURED2);
    return features | (RpMatFXAtomicQueryEffects(atomic) ? 0x100u : 0u) | (mesh->renderFlags & kMeshFog);
}

const RwTexture* FirstTexture(const Mesh* mesh)
{
    const RpGeometry* geometry = RpAtomicGetGeometry(mesh->data->atomic);
    if (!geometry || RpGeometryGetNumMaterials(geometry) == 0)
        return nullptr;
    // Only the first material counts. This is a sorting key and doesn't choose what is drawn, so a
    // mesh with several materials is merely grouped less well.
    return RpMaterialGetTexture(RpGeometryGetMaterial(geometry, 0));
}

// The engine's part of every mesh draw, then the atomic's own callback.
RpAtomic* RenderMesh(RpAtomic* atomic)
{
    if (g_draw.level->renderFlags & kMeshLiquid)
        Liquid_UpdateSurface(g_draw.level, g_draw.node, g_draw.depth);
    return g_draw.own(atomic);
}

} // namespace

void Mesh_BeginPass(const Viewport* viewport)
{
    g_queueCount = 0;
    g_opaque.clear();
    if (viewport)
        g_fieldOfView = viewport->fov;
}

// Corners 0 to 3 go round one end and 4 to 7 are their partners at the other; corner 6 isn't read.
// The normals must point inwards for the sphere test, so a reversed winding would turn the culling
// inside out.
void Mesh_SetFrustumCorners(const Vector3d c[8])
{
    g_planes[0] = MakePlane(c[0], Minus(c[3], c[0]), Minus(c[1], c[0]));
    g_planes[1] = MakePlane(c[4], Minus(c[5], c[4]), Minus(c[7], c[4]));
    g_planes[2] = MakePlane(c[0], Minus(c[4], c[0]), Minus(c[3], c[0]));
    g_planes[3] = MakePlane(c[1], Minus(c[2], c[1]), Minus(c[5], c[1]));
    g_planes[4] = MakePlane(c[2], Minus(c[7], c[3]), Minus(c[2], c[3]));
    g_planes[5] = MakePlane(c[0], Minus(c[1], c[0]), Minus(c[4], c[0]));
    g_haveFrustum = 1;
}

void Mesh_SetFrustumFromCamera(RwCamera* camera)
{
    RwV3d corners[8];
    // Cleared first, so a missing camera or failed query turns culling off instead of leaving the
    // planes of an earlier view in force.
    g_haveFrustum = 0;
    if (!camera || !RwCameraGetFrustumCorners(camera, corners))
        return;
    Vector3d c[8];
    for (int i = 0; i < 8; ++i)
        c[i] = Vector3d{corners[i].x, corners[i].y, corners[i].z};
    Mesh_SetFrustumCorners(c);
}

int Mesh_IsOutsideFrustum(const Vector3d* centre, float radius)
{
    for (const Plane& plane : g_planes)
    {
        const Vector3d offset = Minus(*centre, plane.point);
        const float d = Vec3_Dot(&offset, &plane.normal);
        // d is the signed distance to the plane, positive inside. With radius 2, a centre at -1.5
        // is kept because part of the sphere reaches in, while one at -2 is outside.
        if (!(d > 0.0f || d + radius > 0.0f))
            return 1;
    }
    return 0;
}

void Mesh_SetFrustumCulling(uint32_t on)
{
    g_culling = on;
}

// The node is also the eye for Mesh_RenderAtNode calls that pass no camera node, so it must stay
// alive until another is set.
void Mesh_SetCameraNode(Node* node)
{
    g_cameraNode = node;
    MoveEnvFrame();
}

void Mesh_SetReducedLod(uint32_t on)
{
    g_reducedLod = on;
}

int Mesh_ApplyRenderFlags(uint32_t flags)
{
    if (flags & kBlendBits)
    {
        Camera_SetRenderState(rwRENDERSTATEVERTEXALPHAENABLE, Value(1));
        // When several blend bits are set, additive wins over subtractive and subtractive over
        // alpha blend. With only 0x8 the blend factors stay as the last draw left them.
        if (flags & kMeshAdditive)
        {
            Camera_SetRenderState(rwRENDERSTATESRCBLEND, Value(2));
            Camera_SetRenderState(rwRENDERSTATEDESTBLEND, Value(2));
        }
        else if (flags & kMeshSubtractive)
        {
            Camera_SetRenderState(rwRENDERSTATESRCBLEND, Value(1));
            Camera_SetRenderState(rwRENDERSTATEDESTBLEND, Value(4));
        }
        else if (flags & kMeshAlphaBlend)
        {
            Camera_SetRenderState(rwRENDERSTATESRCBLEND, Value(5));
            Camera_SetRenderState(rwRENDERSTATEDESTBLEND, Value(6));
        }
    }
    else
    {
        Camera_SetRenderState(rwRENDERSTATEVERTEXALPHAENABLE, Value(0));
        Camera_SetRenderState(rwRENDERSTATESRCBLEND, Value(5));
        Camera_SetRenderState(rwRENDERSTATEDESTBLEND, Value(6));
    }
    Camera_SetRenderState(rwRENDERSTATEZTESTENABLE, Value((flags & kMeshNoDepthTest) ? 0 : 1));
    Camera_SetRenderState(rwRENDERSTATEZWRITEENABLE, Value((flags & kMeshNoDepthWrite) ? 0 : 1));
    Camera_SetRenderState(rwRENDERSTATEFOGENABLE, Value((flags & kMeshFog) ? 1 : 0));
    return 1;
}

void Mesh_SetAlpha(Mesh* mesh, float alpha)
{
    if (!mesh || !mesh->data || !mesh->data->atomic)
        return;
    RpGeometry* geometry = RpAtomicGetGeometry(mesh->data->atomic);
    // The fraction is cut off, so 0.5 gives 127 and 0.003 gives 0, which marks the mesh invisible
    // below though its alpha isn't quite zero.
    const int32_t g = static_cast<int32_t>(std::clamp(alpha, 0.0f, 1.0f) * 255.0f);
    const auto byte = static_cast<RwUInt8>(g);
    for (RwInt32 i = 0; i < RpGeometryGetNumMaterials(geometry); ++i)
    {
        RpMaterial* material = RpGeometryGetMaterial(geometry, i);
        RwRGBA colour = *RpMaterialGetColor(material);
        // Additive and subtractive meshes fade through their colour, so the alpha goes into red,
        // green and blue as well.
        if (mesh->renderFlags & (kMeshAdditive | kMeshSubtractive))
            colour = RwRGBA{byte, byte, byte, static_cast<RwUInt8>(std::min(g, 254))};
        else if (mesh->renderFlags & kMeshAlphaBlend)
            colour.alpha = byte;
        else
            continue;
        // The kit sends a material's colour with each draw: the vertices stay as they are.
        RpMaterialSetColor(material, &colour);
    }
    // Mesh_RenderAtNode reads this bit to choose the queue, so a mesh without blend flags is
    // depth-sorted too once it is translucent.
    mesh->state = alpha < 1.0f ? (mesh->state | kMeshTranslucent) : (mesh->state & ~kMeshTranslucent);
    mesh->state = g == 0 ? (mesh->state | kMeshInvisible) : (mesh->state & ~kMeshInvisible);
}

Mesh* Mesh_SelectLod(Mesh* mesh, float depth, uint32_t reduce)
{
    Mesh* level = mesh;
    // Reduced detail skips the first level and halves the depth for the rest. The inner call
    // passes 0 for reduce, so only one level is skipped this way.
    if (g_reducedLod == 1 && reduce == 1 && mesh->nextLevel)
        return Mesh_SelectLod(mesh->nextLevel, depth * 0.5f, 0);
    // With a field of view of 1 and switches at 100 and 400, a depth of 250 passes the first and
    // stops at the second level. The switches are therefore compared with squared distances.
    while (level->nextLevel && level->levelSwitch <= g_fieldOfView * depth)
        level = level->nextLevel;
    return level;
}

int Mesh_Draw(Mesh* mesh, Node* node, float depth)
{
    MeshData* data = mesh->data;
    // The node's alpha runs to 255 and the mesh's two factors to 1: 127.5, 0.5 and 1 give 0.25.
    // Without a node only the mesh's factors count.
    const float a = (node ? node->alpha : 255.0f) / 255.0f * mesh->alpha * mesh->alphaFactor;
    if ((mesh->state & kMeshInvisible) && a == data->appliedAlpha)
        return 1;
    // Rewriting the material colours is needed only when the combined alpha differs from the one
    // last applied.
    if (a != data->appliedAlpha)
    {
        Mesh_SetAlpha(mesh, a);
        data->appliedAlpha = a;
    }
    if (mesh->state & kMeshInvisible)
        return 1;
    Mesh* level = mesh->nextLevel ? Mesh_SelectLod(mesh, depth, 1) : mesh;
    RpAtomic* atomic = level->data->atomic;
    RwFrame* saved = RpAtomicGetFrame(atomic);
    // Place gave the frame to the base mesh's atomic, so another level borrows it for this draw
    // and gets its own back afterwards.
    if (level != mesh)
        RpAtomicSetFrame(atomic, RpAtomicGetFrame(data->atomic));
    Mesh_UpdateTextureAnims(level);
    Skin_Update(level);
    // The old callback is saved before RenderMesh is installed and restored after the draw. If
    // RenderMesh stayed, the next draw would save it as its own callback and it would call itself
    // without end.
    g_draw = DrawContext{level, node, depth, RpAtomicGetRenderCallBack(atomic)};
    RpAtomicSetRenderCallBack(atomic, RenderMesh);
    RpAtomicRender(atomic);
    RpAtomicSetRenderCallBack(atomic, g_draw.own);
    g_draw = DrawContext{};
    if (level != mesh)
        RpAtomicSetFrame(atomic, saved);
    return 1;
}

int Mesh_QueueSorted(Mesh* mesh, Node* node, float depth)
{
    // A full queue refuses the mesh and returns 1; a stored one returns 0.
    if (g_queueCount >= kMeshQueueSize)
        return 1;
    g_queue[g_queueCount++] = Queued{mesh, node, depth};
    return 0;
}

uint32_t Mesh_GetQueueCount()
{
    return g_queueCount;
}

uint32_t Mesh_GetOpaqueCount()
{
    return static_cast<uint32_t>(g_opaque.size());
}

void Mesh_DrawOpaqueQueue()
{
    // An unstable sort with the walk order as the last key: no buffer a frame.
    std::sort(g_opaque.begin(), g_opaque.end(), [](const OpaqueDraw& a, const OpaqueDraw& b) {
        if (a.program != b.program)
            return a.program < b.program;
        // std::less gives a total order even for pointers to unrelated objects, which a plain <
        // doesn't promise and the sort needs.
        if (a.texture != b.texture)
            return std::less<const RwTexture*>()(a.texture, b.texture);
        if (a.states != b.states)
            return a.states < b.states;
        return a.order < b.order;
    });
    // No masked state value has all bits set, so the first draw always applies its flags. Later
    // ones can skip it on an equal key, since opaque meshes have no blend bits and the key holds
    // the other flags that are read.
    uint32_t states = ~0u;
    for (const OpaqueDraw& draw : g_opaque)
    {
        Place(draw.mesh, draw.node);
        if (draw.states != states)
            Mesh_ApplyRenderFlags(draw.mesh->renderFlags);
        states = draw.states;
        Mesh_Draw(draw.mesh, draw.node, draw.depth);
        Unplace(draw.mesh);
    }
    g_opaque.clear();
}

void Mesh_DrawSortedQueue()
{
    // Blended meshes mix with what is already behind them, so the farthest goes first. The entries
    // stay in the queue until Mesh_BeginPass resets the count.
    std::sort(g_queue, g_queue + g_queueCount, [](const Queued& a, const Queued& b) { return a.depth > b.depth; });
    for (uint32_t i = 0; i < g_queueCount; ++i)
    {
        const Queued& entry = g_queue[i];
        Place(entry.mesh, entry.node);
        Mesh_ApplyRenderFlags(entry.mesh->renderFlags);
        Mesh_Draw(entry.mesh, entry.node, entry.depth);
        Unplace(entry.mesh);
    }
}

int Mesh_RenderAtNode(const Viewport* viewport, Node* cameraNode, Mesh* mesh, Node* node)
{
    if (!mesh || !mesh->data || !mesh->data->atomic || !node)
        return 1;
    Node* eye = cameraNode ? cameraNode : g_cameraNode;
    if ((mesh->renderFlags & kMeshFaceCamera) && eye)
        FaceCamera(node, eye, (mesh->renderFlags & kMeshUpright) != 0);
    // The world bounding sphere follows the atomic's frame, so the mesh must be placed before the
    // sphere is read. It is placed again when drawn, because the shared frame will have moved on
    // by then.
    Place(mesh, node);
    const RwSphere* sphere = RpAtomicGetWorldBoundingSphere(mesh->data->atomic);
    float depth = 0.0f;
    if (sphere && eye)
    {
        const float dx = sphere->center.x - eye->world.pos.x;
        const float dy = sphere->center.y - eye->world.pos.y;
        const float dz = sphere->center.z - eye->world.pos.z;
        depth = dx * dx + dy * dy + dz * dz;
    }
    const float radius = sphere ? sphere->radius : 0.0f;
    // A negative aspect in the viewport switches the frustum test off for that view.
    if (sphere && g_culling && g_haveFrustum && viewport && viewport->aspect >= 0.0f)
    {
        const Vector3d centre{sphere->center.x, sphere->center.y, sphere->center.z};
        if (Mesh_IsOutsideFrustum(&centre, radius))
        {
            Unplace(mesh);
            return 1;
        }
    }
    const float farPlane = viewport ? viewport->farPlane : 0.0f;
    // Compared in squares to avoid a root: with a far plane of 100 and a radius of 10, the mesh is
    // dropped from a squared distance of 10200.
    if (viewport && depth - 2.0f * radius * radius >= farPlane * farPlane)
    {
        Unplace(mesh);
        return 1;
    }
    if (!(mesh->renderFlags & kBlendBits) && !(mesh->state & kMeshTranslucent))
    {
        // The keys come from the level that will be drawn, but the base mesh is queued, since
        // Mesh_Draw picks the level again and needs the base's alpha and frame.
        const Mesh* level = mesh->nextLevel ? Mesh_SelectLod(mesh, depth, 1) : mesh;
        g_opaque.push_back(OpaqueDraw{ProgramKey(level), FirstTexture(level),
                                      mesh->renderFlags & (kMeshNoDepthTest | kMeshNoDepthWrite | kMeshFog), mesh,
                                      node, depth, static_cast<uint32_t>(g_opaque.size())});
    }
    else
        Mesh_QueueSorted(mesh, node, depth);
    Unplace(mesh);
    return 1;
}

void Mesh_SetTextureTime(Mesh* mesh, float seconds)
{
    if (mesh)
        mesh->textureTime = seconds;
}

float Mesh_GetTextureTime(const Mesh* mesh)
{
    return mesh ? mesh->textureTime : 0.0f;
}

void Mesh_SetTextureFrame(Mesh* mesh, int32_t frame)
{
    if (!mesh)
        return;
    // A negative frame releases the fixed frame: the number goes back to 0 and the flag is
    // cleared.
    mesh->fixedTextureFrame = frame >= 0 ? static_cast<uint32_t>(frame) : 0;
    Mesh_SetRenderFlags(mesh, kMeshFixedTextureFrame, frame >= 0);
}
