// Bodies from LightWave objects: each layer becomes a plain model of its
// points and the first three corners of each polygon.
#include "Objects/Physics/PhysicsInternal.h"

#include "Scene/Lwo/Lwo.h"

#include <vector>

namespace
{
// Has no destructor for the object, so whoever fills it must call Lwo_Destroy; the triangle
// indices free themselves.
struct LoadedLayer
{
    LwoObject* object = nullptr;
    std::vector<uint32_t> triangles;
};

bool Load(const char* name, int32_t layer, LoadedLayer* out)
{
    out->object = Lwo_Load(name, layer);
    if (!out->object)
        return false;
    const LwoObject& o = *out->object;
    for (uint32_t p = 0; p < o.polygonCount; ++p)
    {
        const LwoPolygon& polygon = o.polygons[p];
        // Polygons without area are left out of the triangles, though their points stay in the
        // layer and still count towards a hull.
        if (!Lwo_HasArea(polygon))
            continue;
        for (uint32_t k = 0; k < 3; ++k)
            out->triangles.push_back(o.cornerPoints[polygon.firstCorner + k]);
    }
    return true;
}

// Borrows the points and triangles, so the result is valid only while the loaded layer lives. The
// division is exact because Load pushes three indices at a time: 6 entries make 2 triangles.
KhModelLayer AsLayer(const LoadedLayer& loaded)
{
    return {loaded.object->points, loaded.object->pointCount, loaded.triangles.data(),
            uint32_t(loaded.triangles.size() / 3)};
}
} // namespace

KhRigidBody* KhRigidBody_CreateFromModel(const char* name, KhWorld* world, float mass, int32_t mode, float sx,
                                         float sy, float sz)
{
    if (KhRigidBody* cached = KhRigidBody_ReadCache(name, world, mode))
        return cached;
    std::vector<LoadedLayer> loaded;
    if (mode == kKhModelLayerHulls)
    {
        int32_t ordinal = -1;
        // Stops at the first missing number: with layers 0, 1 and 3, layer 3 is not loaded.
        for (uint32_t number = 0; Lwo_FindLayerByNumber(name, number, &ordinal); ++number)
        {
            loaded.emplace_back();
            if (!Load(name, ordinal, &loaded.back()))
                loaded.pop_back();
        }
    }
    else
    {
        loaded.emplace_back();
        if (!Load(name, -1, &loaded.back()))
            loaded.pop_back();
    }
    std::vector<KhModelLayer> layers;
    for (const LoadedLayer& l : loaded)
        layers.push_back(AsLayer(l));
    KhModel model = {layers.data(), uint32_t(layers.size())};
    // Builds directly, since KhRigidBody_CreateFromModelData would read the cache again.
    KhRigidBody* body = KhRigidBody_BuildFromModel(name, &model, world, mass, mode, sx, sy, sz);
    // Only now may the objects go: the model's layers point into them during the build.
    for (LoadedLayer& l : loaded)
        Lwo_Destroy(&l.object);
    return body;
}

KhRigidBody* KhRigidBody_CreateFromModelUnscaled(const char* name, KhWorld* world, float mass, int32_t mode)
{
    return KhRigidBody_CreateFromModel(name, world, mass, mode, 1.0f, 1.0f, 1.0f);
}
