// The moving vertices of liquid meshes: the geometry's own arrays and each
// vertex's height at load, which the liquid's waves are added to.
#include "Kits/Graphics/World/RpWorld.h"
#include "Scene/Liquid/Liquid.h"
#include "Scene/Mesh/Mesh.h"
#include "Scene/Mesh/MeshInternal.h"

#include <cstdlib>
#include <string>

namespace mesh
{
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
    if (!target || vertexCount <= 0)
        return;
    auto* surface = static_cast<LiquidSurface*>(std::calloc(1, sizeof(LiquidSurface)));
    auto* heights = static_cast<float*>(std::calloc(static_cast<size_t>(vertexCount), sizeof(float)));
    if (!surface || !heights)
    {
        std::free(surface);
        std::free(heights);
        return;
    }
    RwV3d* vertices = RpMorphTargetGetVertices(target);
    for (RwInt32 v = 0; v < vertexCount; ++v)
        heights[v] = vertices[v].y;
    *surface = LiquidSurface{liquid,
                             static_cast<uint32_t>(RpGeometryGetNumTriangles(geometry)),
                             geometry,
                             vertices,
                             RpMorphTargetGetVertexNormals(target),
                             RpGeometryGetTriangles(geometry),
                             heights};
    data->liquidSurface = surface;
}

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
