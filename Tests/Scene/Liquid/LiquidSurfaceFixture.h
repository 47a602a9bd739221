// A liquid surface over a loaded mesh's own geometry, every base height the same.
#pragma once

#include "Kits/Graphics/World/RpWorld.h"
#include "Scene/Liquid/Liquid.h"
#include "Scene/Mesh/Mesh.h"

#include <vector>

namespace test
{
// Attaches a liquid to a mesh by pointing a LiquidSurface at the geometry's live vertex, normal
// and triangle arrays, so an update through the mesh writes into what the test reads. The base
// heights belong to this object and the mesh keeps a plain pointer to the surface, so detach it
// before this object goes out of scope.
struct LiquidSurfaceOf
{
    std::vector<float> bases;
    LiquidSurface surface{};

    LiquidSurfaceOf(Mesh* mesh, Liquid* liquid, float base)
    {
        RpGeometry* geometry = RpAtomicGetGeometry(mesh->data->atomic);
        RpMorphTarget* target = RpGeometryGetMorphTarget(geometry, 0);
        bases.assign(static_cast<size_t>(RpGeometryGetNumVertices(geometry)), base);
        surface = LiquidSurface{liquid,
                                static_cast<uint32_t>(RpGeometryGetNumTriangles(geometry)),
                                geometry,
                                RpMorphTargetGetVertices(target),
                                RpMorphTargetGetVertexNormals(target),
                                RpGeometryGetTriangles(geometry),
                                bases.data()};
        mesh->data->liquidSurface = &surface;
    }
    // A copy's surface would still point at the first object's base heights.
    LiquidSurfaceOf(const LiquidSurfaceOf&) = delete;
    LiquidSurfaceOf& operator=(const LiquidSurfaceOf&) = delete;
};
} // namespace test
