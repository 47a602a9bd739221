// The moving vertices of liquid meshes: the geometry's own arrays and each
// vertex's height at load, which the liquid's waves are added to.
#include "Kits/Graphics/World/RpWorld.h"
#include "Scene/Liquid/Liquid.h"
#include "Scene/Mesh/Mesh.h"
#include "Scene/Mesh/MeshInternal.h"

#include "Scene/Graph/Node.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

namespace
{
// Beyond this squared distance (less the mesh's radius) a liquid mesh stands still;
// within the near one its vertices are sampled in world space.
constexpr float kReachSquared = 40000.0f;
constexpr float kNearSquared = 10000.0f;
} // namespace

namespace mesh
{
// Only the record and its height array are allocated here; the vertices, normals and triangles
// still belong to the geometry. The record is therefore valid only while that geometry lives.
void BuildLiquidSurface(Mesh* mesh, const char* keyName)
{
    MeshData* data = mesh->data;
    Liquid* liquid = Liquid_Find((std::string(keyName) + ".lwo").c_str(), 0);
    data->liquid = liquid;
    if (data->liquidSurface)
        return;
    RpGeometry* geometry = RpAtomicGetGeometry(data->atomic);
    RpMorphTarget* target = RpGeometryGetMorphTarget(geometry, 0);
    const RwInt32 vertexCount = RpGeometryGetNumVertices(geometry);
    // The first vertex seeds the bounds below, so an empty geometry has to leave before that.
    if (!target || vertexCount <= 0)
        return;
    auto* surface = static_cast<LiquidSurface*>(std::calloc(1, sizeof(LiquidSurface)));
    auto* heights = static_cast<float*>(std::calloc(static_cast<size_t>(vertexCount), sizeof(float)));
    // Either allocation may have failed, and freeing null does nothing. The mesh then has no
    // liquid surface, and the update and the surface test both return early.
    if (!surface || !heights)
    {
        std::free(surface);
        std::free(heights);
        return;
    }
    RwV3d* vertices = RpMorphTargetGetVertices(target);
    *surface = LiquidSurface{liquid,
                             static_cast<uint32_t>(RpGeometryGetNumTriangles(geometry)),
                             geometry,
                             vertices,
                             RpMorphTargetGetVertexNormals(target),
                             RpGeometryGetTriangles(geometry),
                             heights,
                             {vertices[0].x, vertices[0].z},
                             {vertices[0].x, vertices[0].z},
                             vertices[0].y};
    // Keeps each resting height and widens the bounds in the mesh's own space: x values of -4, 0
    // and 6 give low[0] = -4 and high[0] = 6.
    for (RwInt32 v = 0; v < vertexCount; ++v)
    {
        const RwV3d& at = vertices[v];
        heights[v] = at.y;
        surface->low[0] = std::min(surface->low[0], at.x);
        surface->low[1] = std::min(surface->low[1], at.z);
        surface->high[0] = std::max(surface->high[0], at.x);
        surface->high[1] = std::max(surface->high[1], at.z);
        surface->top = std::max(surface->top, at.y);
    }
    data->liquidSurface = surface;
}

// Clearing the pointer makes a second call harmless and lets BuildLiquidSurface make a new record.
void FreeLiquidSurface(Mesh* mesh)
{
    LiquidSurface* surface = mesh->data->liquidSurface;
    if (!surface)
        return;
    std::free(surface->baseHeights);
    std::free(surface);
    mesh->data->liquidSurface = nullptr;
}
} // namespace mesh

void Liquid_UpdateSurface(Mesh* mesh, Node* node, float cameraDistanceSquared)
{
    LiquidSurface* surface = mesh && mesh->data ? mesh->data->liquidSurface : nullptr;
    if (!surface || !surface->liquid || !surface->geometry)
        return;
    // Liquid_GetTime and Liquid_Sample take no liquid, so the current one must be set before
    // either is called.
    Liquid_SetCurrent(surface->liquid);
    const float time = Liquid_GetTime();
    float radius = 0.0f;
    Mesh_GetBoundingSphere(mesh, nullptr, &radius);
    // The radius is squared before it is taken off: with a radius of 50, a squared distance of
    // 42000 leaves 39500 and still moves, while 43000 leaves 40500 and stands still.
    if (cameraDistanceSquared - radius * radius > kReachSquared)
        return;
    const bool near = cameraDistanceSquared <= kNearSquared && node;
    Matrix world{};
    if (near)
        Node_GetWorldMatrix(node, &world);
    // The arrays are written in place, so the lock has to name both vertices and normals for the
    // changes to reach the device after the unlock.
    RpGeometryLock(surface->geometry, rpGEOMETRYLOCKVERTICES | rpGEOMETRYLOCKNORMALS);
    for (uint32_t t = 0; t < surface->triangleCount; ++t)
    {
        for (uint32_t corner = 0; corner < 3; ++corner)
        {
            const uint32_t index = surface->triangles[t].vertIndex[corner];
            RwV3d& vertex = surface->vertices[index];
            Vector3d at{vertex.x, vertex.y, vertex.z};
            if (near)
            {
                // A copy is needed because the transform writes its result over the point it would
                // otherwise be reading.
                const Vector3d local = at;
                Matrix_TransformPoint(&at, &local, &world);
            }
            float height = 0.0f;
            Liquid_Sample(at.x, at.z, &height, nullptr);
            // The wave is added to the height at load and not to the current one, so repeated
            // updates don't pile up.
            vertex.y = height + surface->baseHeights[index];
            if (surface->normals)
                surface->normals[index] = RwV3d{0.2f * std::sin(10.0f * std::cos(0.25f * time + at.z) + at.x), 1.0f,
                                                0.2f * std::cos(10.0f * std::sin(0.43f * time + at.x) + at.z)};
        }
    }
    RpGeometryUnlock(surface->geometry);
}

// Tests against the rectangle of the bounds, edges included, not the mesh's outline. A result of 0
// leaves height untouched.
int Liquid_IsOverSurface(const Mesh* mesh, Node* node, float x, float z, float* height)
{
    const LiquidSurface* surface = mesh && mesh->data ? mesh->data->liquidSurface : nullptr;
    if (!surface || !node)
        return 0;
    Matrix world{}, inverse{};
    Node_GetWorldMatrix(node, &world);
    Matrix_InvertFrame(&inverse, &world);
    // The caller gives no height, so the node's own stands in for it when the point is taken into
    // mesh space.
    const Vector3d point{x, world.pos.y, z};
    Vector3d local;
    Matrix_TransformPoint(&local, &point, &inverse);
    if (local.x < surface->low[0] || local.x > surface->high[0] || local.z < surface->low[1] ||
        local.z > surface->high[1])
        return 0;
    if (height)
    {
        // The height is that of the highest vertex at rest, without waves: a top of 2 on an
        // unturned, unscaled node at y = 5 gives 7.
        const Vector3d still{local.x, surface->top, local.z};
        Vector3d at;
        *height = Matrix_TransformPoint(&at, &still, &world)->y;
    }
    return 1;
}
