// Collision geometry from models: convex hulls and triangle meshes, scaled
// as they are built, and bodies made of them.
#include "Objects/Physics/PhysicsInternal.h"

#include "Engine/Base/Memory.h"
#include "Engine/Base/Pool.h"

namespace
{
// The hull parameters and tolerance that every hull is built with.
constexpr float kHullParams[4] = {0.001f, 0.01f, 0.02f, 0.992f};
constexpr float kHullTolerance = 0.01f;

// Four-float points of the layers, scaled; counted in 32 bits.
float* ScaledPoints(const KhModelLayer* layers, uint32_t layerCount, float sx, float sy, float sz, uint32_t* count)
{
    // Summed in 64 bits so that many large layers cannot wrap the total before the range check.
    uint64_t total = 0;
    for (uint32_t l = 0; l < layerCount; ++l)
        total += layers[l].pointCount;
    *count = 0;
    // The upper bound keeps the number of floats within 32 bits: 0x3FFFFFFF points times 4 is
    // 0xFFFFFFFC. No points or too many gives null with the count at 0.
    if (total == 0 || total > 0x3FFFFFFFu)
        return nullptr;
    // The caller owns this block and must release it with Mem_Free, as BuildGeometry does.
    auto* points = static_cast<float*>(Mem_Alloc(size_t(total) * 4 * sizeof(float), 16));
    float* out = points;
    for (uint32_t l = 0; l < layerCount; ++l)
        for (uint32_t i = 0; i < layers[l].pointCount; ++i)
        {
            const Vector3d& p = layers[l].points[i];
            *out++ = p.x * sx;
            *out++ = p.y * sy;
            *out++ = p.z * sz;
            *out++ = 0.0f;
        }
    *count = uint32_t(total);
    return points;
}

// Passes a failed build through: without kit geometry no pool record is taken and the caller gets
// null.
KhGeometry* Record(KhWorld* world, Havok::Geometry* kitGeometry, uint32_t convex)
{
    if (!kitGeometry)
        return nullptr;
    KhGeometry* geometry = KhWorld_AllocGeometry(world);
    geometry->kitGeometry = kitGeometry;
    geometry->convex = convex;
    return geometry;
}

// Merges all the given layers into one geometry. A hull uses only the points; a mesh also needs
// the triangles, whose indices count from the start of their own layer and must be moved to the
// merged point list.
KhGeometry* BuildGeometry(KhWorld* world, const KhModelLayer* layers, uint32_t layerCount, int convex, float sx,
                          float sy, float sz)
{
    uint32_t count = 0;
    float* points = ScaledPoints(layers, layerCount, sx, sy, sz, &count);
    if (!points)
        return nullptr;
    Havok::Geometry* kitGeometry = nullptr;
    if (convex)
        kitGeometry = KhGeometry_BuildHull(points, count);
    else
    {
        auto* mesh = new Havok::MeshGeometry();
        mesh->addVertices(points, count);
        uint32_t base = 0;
        for (uint32_t l = 0; l < layerCount; ++l)
        {
            const KhModelLayer& layer = layers[l];
            // Room for one extra triangle keeps the request above zero bytes: a layer with no
            // triangles still asks for 12.
            uint32_t* shifted = static_cast<uint32_t*>(Mem_Alloc(sizeof(uint32_t) * 3 * (layer.triangleCount + 1), 4));
            uint32_t kept = 0;
            for (uint32_t t = 0; t < layer.triangleCount; ++t)
            {
                const uint32_t* tri = layer.triangles + t * 3;
                // Drops a triangle that names a point outside its own layer; once base is added,
                // such an index could silently pick a point of the next layer.
                if (tri[0] >= layer.pointCount || tri[1] >= layer.pointCount || tri[2] >= layer.pointCount)
                    continue;
                // With a first layer of 8 points, triangle (0, 1, 2) of the second layer becomes
                // (8, 9, 10).
                for (int k = 0; k < 3; ++k)
                    shifted[kept * 3 + k] = base + tri[k];
                ++kept;
            }
            mesh->addTriangles(shifted, kept);
            Mem_Free(shifted);
            // Advances by all the layer's points, whatever triangles were dropped, because
            // ScaledPoints wrote every point.
            base += layer.pointCount;
        }
        kitGeometry = mesh;
    }
    // Reached on both paths, so the scaled points are freed even when no hull came out.
    Mem_Free(points);
    return Record(world, kitGeometry, convex ? 1 : 0);
}
} // namespace

Havok::Geometry* KhGeometry_BuildHull(const float* points, uint32_t count)
{
    return Havok::ConvexGeometry_CreateFromPoints(points, count, kHullParams[0], kHullParams[1], kHullParams[2],
                                                  kHullParams[3], kHullTolerance);
}

uint32_t KhGeometry_GetRecordSize()
{
    return sizeof(KhGeometry);
}

KhGeometry* KhGeometry_CreateFromMesh(KhWorld* world, const KhModelLayer* layer, int convex, float sx, float sy,
                                      float sz)
{
    return BuildGeometry(world, layer, 1, convex, sx, sy, sz);
}

KhRigidBody* KhRigidBody_CreateFromMesh(KhWorld* world, const KhModelLayer* layer, float mass, int convex, float sx,
                                        float sy, float sz)
{
    KhGeometry* geometry = KhGeometry_CreateFromMesh(world, layer, convex, sx, sy, sz);
    return geometry ? KhRigidBody_CreateFromGeometry(world, geometry, mass) : nullptr;
}

// Gives up the kit geometry through release(), not delete, before the record returns to the pool.
void KhGeometry_Destroy(KhGeometry* geometry, KhWorld* world)
{
    if (geometry->kitGeometry)
        geometry->kitGeometry->release();
    Pool_Free(world->geometries, geometry);
}

KhRigidBody* KhRigidBody_CreateFromModelData(const char* name, const KhModel* model, KhWorld* world, float mass,
                                             int32_t mode, float sx, float sy, float sz)
{
    // A cache hit returns before the model is looked at; model, mass and scale matter only when
    // the body is built.
    if (KhRigidBody* cached = KhRigidBody_ReadCache(name, world, mode))
        return cached;
    return KhRigidBody_BuildFromModel(name, model, world, mass, mode, sx, sy, sz);
}

KhRigidBody* KhRigidBody_BuildFromModel(const char* name, const KhModel* model, KhWorld* world, float mass,
                                        int32_t mode, float sx, float sy, float sz)
{
    // KhRigidBody_CreateFromModel relies on this test: when no layer could be loaded it passes a
    // model with zero layers.
    if (!model || model->layerCount == 0)
        return nullptr;

    KhRigidBody* body = nullptr;
    if (mode == kKhModelLayerHulls)
    {
        // A layer without volume adds nothing; the body has the other layers' hulls.
        for (uint32_t l = 0; l < model->layerCount; ++l)
        {
            KhGeometry* geometry = BuildGeometry(world, &model->layers[l], 1, 1, sx, sy, sz);
            if (!geometry)
                continue;
            // The first layer that yields a hull creates the body and later ones are added to it.
            // If layer 0 is flat and 1 and 2 are solid, layer 1 creates the body and layer 2 joins
            // it.
            if (!body)
                body = KhRigidBody_CreateFromGeometry(world, geometry, mass);
            else
                KhRigidBody_AddGeometry(body, geometry, mass);
        }
    }
    else
    {
        // Any mode other than 1 or 2 ends up as a triangle mesh, since only kKhModelHull sets the
        // convex argument.
        KhGeometry* geometry =
            BuildGeometry(world, model->layers, model->layerCount, mode == kKhModelHull, sx, sy, sz);
        if (geometry)
            body = KhRigidBody_CreateFromGeometry(world, geometry, mass);
    }
    // Nothing is cached for a failed build, and a failed cache write is ignored: the body is still
    // returned.
    if (body)
        KhRigidBody_WriteCache(name, body);
    return body;
}
