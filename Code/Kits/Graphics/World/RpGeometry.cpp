/*
 * Runs a geometry from creation through editing to its buffers on the device. RpGeometryLock notes
 * which parts are being changed; RpGeometryUnlock checks the triangles, refreshes what is derived
 * from them and hands the modes on to the stale bits, from which GeometryPrepare uploads. The
 * arrays in memory stay the master copy, so device objects can be dropped and made again at need.
 * Geometries are reference counted and sit on a global list until the last reference goes.
 */
#include "Kits/Graphics/Core/KitGL.h"
#include "Kits/Graphics/World/KitWorld.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <new>
#include <vector>

namespace
{
RpGeometry* g_live = nullptr; // every geometry, for the device's loss

// The interleaved vertex of a geometry's buffer.
struct DeviceVertex
{
    RwV3d position;
    RwV3d normal;
    RwTexCoords uv;
    RwUInt32 colour; // red, green, blue, alpha bytes
};

// The skin's part of a vertex, in a buffer of its own.
struct SkinVertex
{
    RwMatrixWeights weights;
    RwUInt32 indices; // index 0 in the low byte
};

// Gives zeroed memory. Null means either a count of zero or a failed allocation, so a caller who
// must tell them apart has to look at the count.
template <typename T> T* AllocArray(RwInt32 count)
{
    if (count <= 0)
        return nullptr;
    void* block = kit::Alloc(sizeof(T) * size_t(count));
    if (block)
        std::memset(block, 0, sizeof(T) * size_t(count));
    return static_cast<T*>(block);
}

void DeleteDeviceObjects(RpGeometry* g)
{
    // Without a device the names are only forgotten, since there is nothing to delete them from.
    // Marking every mode stale makes the next GeometryPrepare rebuild everything from the arrays.
    if (kit::DeviceReady())
    {
        if (g->vertexArray)
            glDeleteVertexArrays(1, &g->vertexArray);
        if (g->vertexBuffer)
            glDeleteBuffers(1, &g->vertexBuffer);
        if (g->indexBuffer)
            glDeleteBuffers(1, &g->indexBuffer);
        if (g->skinBuffer)
            glDeleteBuffers(1, &g->skinBuffer);
    }
    g->vertexArray = g->vertexBuffer = g->indexBuffer = g->skinBuffer = 0;
    g->stale = rpGEOMETRYLOCKALL;
}

bool Valid(const RpGeometry* g)
{
    for (RwInt32 i = 0; i < g->numTriangles; ++i)
    {
        const RpTriangle& t = g->triangles[i];
        // A triangle needs a material as well as valid vertices: while the geometry has no
        // materials, even a matIndex of 0 fails.
        if (t.vertIndex[0] >= RwUInt32(g->numVertices) || t.vertIndex[1] >= RwUInt32(g->numVertices) ||
            t.vertIndex[2] >= RwUInt32(g->numVertices) || t.matIndex >= g->numMaterials)
            return false;
    }
    return true;
}

void MakeSplits(RpGeometry* g, std::vector<RwUInt32>& indices)
{
    kit::Free(g->splits);
    g->splits = AllocArray<GeometrySplit>(g->numMaterials);
    g->numSplits = 0;
    if (!g->splits)
        return;
    // Counting sort of the triangles by material, keeping their order.
    std::vector<RwUInt32> start(size_t(g->numMaterials) + 1, 0);
    // Counts are stored one place up, so that the running sum turns them into first slots.
    // Triangles with materials 1, 0, 1 give start = 0, 1, 3 and go to slots 1, 0 and 2.
    for (RwInt32 i = 0; i < g->numTriangles; ++i)
        ++start[g->triangles[i].matIndex + 1u];
    for (RwInt32 m = 0; m < g->numMaterials; ++m)
        start[m + 1u] += start[m];
    indices.assign(size_t(g->numTriangles) * 3, 0);
    // This copy advances as triangles are placed, while start stays as it was for the splits
    // below.
    std::vector<RwUInt32> at(start.begin(), start.end() - 1);
    for (RwInt32 i = 0; i < g->numTriangles; ++i)
    {
        const RpTriangle& t = g->triangles[i];
        RwUInt32* out = &indices[size_t(at[t.matIndex]++) * 3];
        out[0] = t.vertIndex[0];
        out[1] = t.vertIndex[1];
        out[2] = t.vertIndex[2];
    }
    // A material without triangles gets no split, so a split's position is not its material
    // number. In the example above the splits are 3 indices from 0 and 6 from 3.
    for (RwInt32 m = 0; m < g->numMaterials; ++m)
        if (start[m + 1u] > start[m])
            g->splits[g->numSplits++] = GeometrySplit{RwUInt32(m), start[m] * 3, (start[m + 1u] - start[m]) * 3};
}

// Weights at attribute 4 and indices at 5, into the bound vertex array.
void MakeSkinBuffer(RpGeometry* g)
{
    std::vector<SkinVertex> vertices(size_t(g->numVertices));
    // Reads one weight and index entry for each vertex of the geometry, so the skin must cover at
    // least that many.
    for (RwInt32 i = 0; i < g->numVertices; ++i)
        vertices[size_t(i)] = SkinVertex{g->skin->weights[i], g->skin->indices[i]};
    glGenBuffers(1, &g->skinBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, g->skinBuffer);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(sizeof(SkinVertex) * vertices.size()), vertices.data(), GL_STATIC_DRAW);
    const GLsizei stride = sizeof(SkinVertex);
    glVertexAttribPointer(4, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(SkinVertex, weights)));
    // The integer form hands the bone indices to the shader as whole numbers; the plain call would
    // convert them to floats.
    glVertexAttribIPointer(5, 4, GL_UNSIGNED_BYTE, stride, reinterpret_cast<void*>(offsetof(SkinVertex, indices)));
    glEnableVertexAttribArray(4);
    glEnableVertexAttribArray(5);
}
} // namespace

namespace kit
{
bool GeometryPrepare(RpGeometry* g)
{
    if (!g || !DeviceReady() || g->numVertices <= 0)
        return false;
    // Tested apart from the stale bits, because a skin buffer can be missing while all the other
    // copies are current.
    const bool skinMissing = g->skin && !g->skinBuffer;
    if (!g->stale && !skinMissing)
        return true;
    if (!g->vertexArray)
    {
        glGenVertexArrays(1, &g->vertexArray);
        glGenBuffers(1, &g->vertexBuffer);
        glGenBuffers(1, &g->indexBuffer);
        // The vertex array records the attribute layout and the index buffer binding, so this
        // setup is done once. The polygon upload below relies on that recorded binding and does
        // not bind the index buffer again.
        glBindVertexArray(g->vertexArray);
        glBindBuffer(GL_ARRAY_BUFFER, g->vertexBuffer);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g->indexBuffer);
        const GLsizei stride = sizeof(DeviceVertex);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(DeviceVertex, position)));
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(DeviceVertex, normal)));
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(DeviceVertex, uv)));
        // Normalised, so colour bytes from 0 to 255 reach the shader as 0 to 1.
        glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                              reinterpret_cast<void*>(offsetof(DeviceVertex, colour)));
        for (GLuint a = 0; a < 4; ++a)
            glEnableVertexAttribArray(a);
    }
    else
        glBindVertexArray(g->vertexArray);

    const RwInt32 vertexModes =
        rpGEOMETRYLOCKVERTICES | rpGEOMETRYLOCKNORMALS | rpGEOMETRYLOCKPRELIGHT | rpGEOMETRYLOCKTEXCOORDS;
    // The attributes are interleaved in one buffer, so a change to any of them rewrites all
    // vertices.
    if (g->stale & vertexModes)
    {
        std::vector<DeviceVertex> vertices(size_t(g->numVertices));
        for (RwInt32 i = 0; i < g->numVertices; ++i)
        {
            DeviceVertex& v = vertices[size_t(i)];
            v.position = g->morph.vertices[i];
            // The layout is the same for every geometry. Absent arrays are filled in: zero normals
            // and texture coordinates, and opaque white as the colour.
            v.normal = g->morph.normals ? g->morph.normals[i] : RwV3d{0.0f, 0.0f, 0.0f};
            v.uv = g->texCoords ? g->texCoords[i] : RwTexCoords{0.0f, 0.0f};
            const RwRGBA c = g->preLit ? g->preLit[i] : RwRGBA{255, 255, 255, 255};
            std::memcpy(&v.colour, &c, 4);
        }
        // The array buffer binding is not part of the vertex array's state, so it must be set
        // again before the upload.
        glBindBuffer(GL_ARRAY_BUFFER, g->vertexBuffer);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(sizeof(DeviceVertex) * vertices.size()), vertices.data(),
                     GL_STATIC_DRAW);
        ++DrawCounts().vertexUploads;
    }
    if (g->stale & rpGEOMETRYLOCKPOLYGONS)
    {
        std::vector<RwUInt32> indices;
        MakeSplits(g, indices);
        // With 0x10000 vertices the highest index is 65535, which still fits 16 bits; one vertex
        // more needs the wide form.
        g->wideIndices = g->numVertices > 0x10000;
        if (g->wideIndices)
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * 4), indices.data(), GL_STATIC_DRAW);
        else
        {
            std::vector<RwUInt16> narrow(indices.begin(), indices.end());
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(narrow.size() * 2), narrow.data(), GL_STATIC_DRAW);
        }
    }
    // Must come while the geometry's vertex array is bound, since the skin attributes are recorded
    // in it.
    if (skinMissing)
        MakeSkinBuffer(g);
    g->stale = 0;
    return true;
}

void GeometryForgetSkinBuffer(RpGeometry* g)
{
    if (g->skinBuffer && DeviceReady())
    {
        glDeleteBuffers(1, &g->skinBuffer);
        // Attributes 4 and 5 are switched off so that a later unskinned draw does not read from
        // the deleted buffer. This leaves the geometry's vertex array bound.
        if (g->vertexArray)
        {
            glBindVertexArray(g->vertexArray);
            glDisableVertexAttribArray(4);
            glDisableVertexAttribArray(5);
        }
    }
    // Zero is what makes GeometryPrepare build a new buffer if the geometry has a skin then.
    g->skinBuffer = 0;
}

void GeometryDropDeviceObjects()
{
    for (RpGeometry* g = g_live; g; g = g->nextLive)
        DeleteDeviceObjects(g);
}
} // namespace kit

RpGeometry* RpGeometryCreate(RwInt32 numVerts, RwInt32 numTriangles, RwUInt32 format)
{
    if (numVerts < 0 || numTriangles < 0)
        return nullptr;
    void* place = kit::Alloc(sizeof(RpGeometry));
    if (!place)
        return nullptr;
    RpGeometry* g = new (place) RpGeometry{};
    g->flags = format | rpGEOMETRYPOSITIONS;
    g->numVertices = numVerts;
    g->numTriangles = numTriangles;
    g->refCount = 1;
    g->morph.parent = g;
    g->triangles = AllocArray<RpTriangle>(numTriangles);
    g->morph.vertices = AllocArray<RwV3d>(numVerts);
    if (format & rpGEOMETRYNORMALS)
        g->morph.normals = AllocArray<RwV3d>(numVerts);
    if (format & rpGEOMETRYPRELIT)
    {
        g->preLit = AllocArray<RwRGBA>(numVerts);
        for (RwInt32 i = 0; g->preLit && i < numVerts; ++i)
            g->preLit[i] = RwRGBA{255, 255, 255, 255};
    }
    if (format & (rpGEOMETRYTEXTURED | rpGEOMETRYTEXTURED2))
        g->texCoords = AllocArray<RwTexCoords>(numVerts);
    // A null array counts as a failure only where the count and the format asked for one; an empty
    // geometry is valid.
    const bool missing = (numTriangles && !g->triangles) || (numVerts && !g->morph.vertices) ||
                         (numVerts && (format & rpGEOMETRYNORMALS) && !g->morph.normals) ||
                         (numVerts && (format & rpGEOMETRYPRELIT) && !g->preLit) ||
                         (numVerts && (format & (rpGEOMETRYTEXTURED | rpGEOMETRYTEXTURED2)) && !g->texCoords);
    // Everything starts out locked, so the first unlock computes the sphere and the prelit alpha
    // without a call to RpGeometryLock.
    g->locked = g->stale = rpGEOMETRYLOCKALL;
    // Linking comes before the failure exit below, because RpGeometryDestroy unlinks. For a
    // geometry not on the list it would set the head to null and lose all the others.
    g->nextLive = g_live;
    if (g_live)
        g_live->prevLive = g;
    g_live = g;
    if (missing)
    {
        RpGeometryDestroy(g);
        return nullptr;
    }
    return g;
}

RwBool RpGeometryDestroy(RpGeometry* g)
{
    if (!g)
        return FALSE;
    // TRUE also when other holders remain; the memory goes only with the last reference.
    if (--g->refCount > 0)
        return TRUE;
    DeleteDeviceObjects(g);
    if (g->prevLive)
        g->prevLive->nextLive = g->nextLive;
    else
        g_live = g->nextLive;
    if (g->nextLive)
        g->nextLive->prevLive = g->prevLive;
    // Gives back the one reference that RpGeometryAddMaterial took for each slot. A material used
    // elsewhere lives on.
    for (RwInt32 m = 0; m < g->numMaterials; ++m)
        RpMaterialDestroy(g->materials[m]);
    kit::CollisionDestroy(g->collision);
    RpSkinDestroy(g->skin);
    kit::Free(g->materials);
    kit::Free(g->splits);
    kit::Free(g->triangles);
    kit::Free(g->morph.vertices);
    kit::Free(g->morph.normals);
    kit::Free(g->preLit);
    kit::Free(g->texCoords);
    g->~RpGeometry();
    kit::Free(g);
    return TRUE;
}

RpGeometry* RpGeometryAddRef(RpGeometry* g)
{
    if (g)
        ++g->refCount;
    return g;
}

RpGeometry* RpGeometryLock(RpGeometry* g, RwInt32 lockMode)
{
    if (!g)
        return nullptr;
    // Modes add up over several calls until the next successful unlock, and bits outside the known
    // modes are dropped.
    g->locked |= lockMode & rpGEOMETRYLOCKALL;
    return g;
}

RpGeometry* RpGeometryUnlock(RpGeometry* g)
{
    // When a triangle is out of range nothing has been changed yet: the modes stay locked, so the
    // caller can correct the indices and unlock again.
    if (!g || !Valid(g))
        return nullptr;
    if (g->locked & rpGEOMETRYLOCKVERTICES)
    {
        // Overwrites a sphere set through RpMorphTargetSetBoundingSphere, so a custom one has to
        // be set after the unlock. The collision tree is only dropped here;
        // RpCollisionGeometryBuildData makes a new one.
        RpMorphTargetCalcBoundingSphere(&g->morph, &g->morph.sphere);
        kit::CollisionDestroy(g->collision);
        g->collision = nullptr;
    }
    if (g->locked & rpGEOMETRYLOCKPOLYGONS)
    {
        kit::CollisionDestroy(g->collision);
        g->collision = nullptr;
    }
    if ((g->locked & rpGEOMETRYLOCKPRELIGHT) && g->preLit)
    {
        // Starts from false, so that the flag also clears when the last translucent colour is
        // gone.
        g->preLitAlpha = false;
        for (RwInt32 i = 0; i < g->numVertices; ++i)
            g->preLitAlpha |= g->preLit[i].alpha < 255;
    }
    // Added to the old bits rather than replacing them, since earlier changes may not have been
    // uploaded yet.
    g->stale |= g->locked;
    g->locked = 0;
    // The result is not needed: without a device the stale bits stay set, and a later call does
    // the upload.
    kit::GeometryPrepare(g);
    return g;
}

RwUInt32 RpGeometryGetFlags(const RpGeometry* g)
{
    return g ? g->flags : 0;
}

RwInt32 RpGeometryGetNumVertices(const RpGeometry* g)
{
    return g ? g->numVertices : 0;
}

RwInt32 RpGeometryGetNumTriangles(const RpGeometry* g)
{
    return g ? g->numTriangles : 0;
}

RpTriangle* RpGeometryGetTriangles(RpGeometry* g)
{
    return g ? g->triangles : nullptr;
}

RwRGBA* RpGeometryGetPreLightColors(RpGeometry* g)
{
    return g ? g->preLit : nullptr;
}

RwTexCoords* RpGeometryGetVertexTexCoords(RpGeometry* g, RwInt32 index)
{
    // Texture coordinate sets count from 1, unlike morph targets, which count from 0. There is one
    // of each.
    return g && index == 1 ? g->texCoords : nullptr;
}

RpMorphTarget* RpGeometryGetMorphTarget(RpGeometry* g, RwInt32 index)
{
    return g && index == 0 ? &g->morph : nullptr;
}

RwInt32 RpGeometryGetNumMorphTargets(const RpGeometry* g)
{
    return g ? 1 : 0;
}

RwV3d* RpMorphTargetGetVertices(RpMorphTarget* target)
{
    return target ? target->vertices : nullptr;
}

RwV3d* RpMorphTargetGetVertexNormals(RpMorphTarget* target)
{
    return target ? target->normals : nullptr;
}

const RwSphere* RpMorphTargetGetBoundingSphere(const RpMorphTarget* target)
{
    return target ? &target->sphere : nullptr;
}

RpMorphTarget* RpMorphTargetSetBoundingSphere(RpMorphTarget* target, const RwSphere* sphere)
{
    if (!target || !sphere)
        return nullptr;
    target->sphere = *sphere;
    return target;
}

RpMorphTarget* RpMorphTargetCalcBoundingSphere(const RpMorphTarget* target, RwSphere* sphere)
{
    if (!target || !sphere)
        return nullptr;
    // The vertex count comes from the owning geometry, so the target must have its parent set, as
    // RpGeometryCreate does.
    const RwInt32 n = target->parent->numVertices;
    RwSphere s{{0.0f, 0.0f, 0.0f}, 0.0f};
    if (n > 0)
    {
        RwV3d low = target->vertices[0], high = low;
        for (RwInt32 i = 1; i < n; ++i)
        {
            const RwV3d& v = target->vertices[i];
            low = RwV3d{std::min(low.x, v.x), std::min(low.y, v.y), std::min(low.z, v.z)};
            high = RwV3d{std::max(high.x, v.x), std::max(high.y, v.y), std::max(high.z, v.z)};
        }
        // Centred on the bounding box, with the farthest vertex giving the radius; this encloses
        // every vertex but need not be the smallest sphere. For (0,0,0), (4,0,0) and (0,2,0) the
        // centre is (2,1,0) and the radius the root of 5.
        s.center = RwV3d{(low.x + high.x) * 0.5f, (low.y + high.y) * 0.5f, (low.z + high.z) * 0.5f};
        RwReal farthest = 0.0f;
        for (RwInt32 i = 0; i < n; ++i)
        {
            const RwV3d d{target->vertices[i].x - s.center.x, target->vertices[i].y - s.center.y,
                          target->vertices[i].z - s.center.z};
            // Squares are compared, so one root at the end is enough.
            farthest = std::max(farthest, d.x * d.x + d.y * d.y + d.z * d.z);
        }
        s.radius = std::sqrt(farthest);
    }
    *sphere = s;
    return const_cast<RpMorphTarget*>(target);
}

RwInt32 RpGeometryAddMaterial(RpGeometry* g, RpMaterial* material)
{
    // The limit keeps every index within the 16 bits to which RpGeometryTriangleSetMaterial casts
    // it; the highest is 65534.
    if (!g || !material || g->numMaterials >= 0xFFFF)
        return -1;
    if (g->numMaterials == g->materialCapacity)
    {
        // Capacity goes 4, 8, 16 and so on. The old array is released only after the copy, so a
        // failed allocation leaves the geometry as it was.
        const RwInt32 capacity = g->materialCapacity ? g->materialCapacity * 2 : 4;
        RpMaterial** grown = static_cast<RpMaterial**>(kit::Alloc(sizeof(RpMaterial*) * size_t(capacity)));
        if (!grown)
            return -1;
        if (g->materials)
            std::memcpy(grown, g->materials, sizeof(RpMaterial*) * size_t(g->numMaterials));
        kit::Free(g->materials);
        g->materials = grown;
        g->materialCapacity = capacity;
    }
    // The geometry takes a reference of its own, and the caller keeps the one it had.
    g->materials[g->numMaterials] = RpMaterialAddRef(material);
    // The split table is sized by the number of materials, so the next GeometryPrepare has to make
    // it again.
    g->stale |= rpGEOMETRYLOCKPOLYGONS;
    return g->numMaterials++;
}

RwInt32 RpGeometryGetNumMaterials(const RpGeometry* g)
{
    return g ? g->numMaterials : 0;
}

RpMaterial* RpGeometryGetMaterial(const RpGeometry* g, RwInt32 index)
{
    return g && index >= 0 && index < g->numMaterials ? g->materials[index] : nullptr;
}

const RpGeometry* RpGeometryForAllMaterials(const RpGeometry* g, RpMaterialCallBack callBack, void* data)
{
    if (!g || !callBack)
        return nullptr;
    // A null from the callback stops the loop early, but the geometry is returned all the same.
    for (RwInt32 m = 0; m < g->numMaterials; ++m)
        if (!callBack(g->materials[m], data))
            break;
    return g;
}

RpGeometry* RpGeometryTriangleSetVertexIndices(RpGeometry* g, RpTriangle* t, RwUInt32 a, RwUInt32 b, RwUInt32 c)
{
    if (!g || !t)
        return nullptr;
    // Indices are neither checked nor marked as changed here. The edit belongs between a lock with
    // the polygon mode and the unlock, which does both.
    t->vertIndex[0] = a;
    t->vertIndex[1] = b;
    t->vertIndex[2] = c;
    return g;
}

RpGeometry* RpGeometryTriangleSetMaterial(RpGeometry* g, RpTriangle* t, RpMaterial* material)
{
    if (!g || !t)
        return nullptr;
    // Reuses the first slot holding this material and adds one only when there is none. Like the
    // indices, the change reaches the device only through a polygon lock and unlock.
    for (RwInt32 m = 0; m < g->numMaterials; ++m)
        if (g->materials[m] == material)
        {
            t->matIndex = RwUInt16(m);
            return g;
        }
    // A null material ends up here and is refused, which leaves the triangle's old index in place.
    const RwInt32 m = RpGeometryAddMaterial(g, material);
    if (m < 0)
        return nullptr;
    t->matIndex = RwUInt16(m);
    return g;
}

RpGeometry* RpGeometrySortByMaterial(const RpGeometry* g, RpGeometrySortByMaterialCallBack callBack)
{
    // The source is left untouched. The check matters because the loops below use the vertex
    // indices directly.
    if (!g || !Valid(g))
        return nullptr;
    std::vector<RwInt32> order(size_t(g->numTriangles));
    for (RwInt32 i = 0; i < g->numTriangles; ++i)
        order[size_t(i)] = i;
    // Stable, so triangles of one material keep their order among themselves.
    std::stable_sort(order.begin(), order.end(),
                     [g](RwInt32 a, RwInt32 b) { return g->triangles[a].matIndex < g->triangles[b].matIndex; });
    // New vertices in first use, afresh for each material.
    std::vector<RwUInt32> remap;
    std::vector<RwInt32> newIndex(size_t(g->numVertices), -1);
    std::vector<RpTriangle> triangles(size_t(g->numTriangles));
    RwInt32 material = -1;
    for (size_t k = 0; k < order.size(); ++k)
    {
        const RpTriangle& t = g->triangles[order[k]];
        if (t.matIndex != material)
        {
            material = t.matIndex;
            // Forgetting the mapping gives each material vertices of its own in one unbroken run.
            // Triangles (0,1,2) of material 0 and (2,1,3) of material 1 become (0,1,2) and
            // (3,4,5), with remap 0, 1, 2, 2, 1, 3.
            std::fill(newIndex.begin(), newIndex.end(), -1);
        }
        triangles[k].matIndex = t.matIndex;
        for (int c = 0; c < 3; ++c)
        {
            RwInt32& n = newIndex[t.vertIndex[c]];
            if (n < 0)
            {
                // The new number is the next place in remap, which therefore lists the old vertex
                // for each new one. Vertices that no triangle uses are left out.
                n = RwInt32(remap.size());
                remap.push_back(t.vertIndex[c]);
            }
            triangles[k].vertIndex[c] = RwUInt32(n);
        }
    }
    const RwUInt32 format = g->flags & ~RwUInt32(rpGEOMETRYPOSITIONS);
    RpGeometry* sorted = RpGeometryCreate(RwInt32(remap.size()), g->numTriangles, format);
    if (!sorted)
        return nullptr;
    // Added in the source's order, so that the copied matIndex values still name the same
    // materials.
    for (RwInt32 m = 0; m < g->numMaterials; ++m)
        RpGeometryAddMaterial(sorted, g->materials[m]);
    if (!triangles.empty())
        std::memcpy(sorted->triangles, triangles.data(), sizeof(RpTriangle) * triangles.size());
    for (size_t i = 0; i < remap.size(); ++i)
    {
        const RwUInt32 old = remap[i];
        sorted->morph.vertices[i] = g->morph.vertices[old];
        if (sorted->morph.normals && g->morph.normals)
            sorted->morph.normals[i] = g->morph.normals[old];
        if (sorted->preLit && g->preLit)
            sorted->preLit[i] = g->preLit[old];
        if (sorted->texCoords && g->texCoords)
            sorted->texCoords[i] = g->texCoords[old];
    }
    // Called before the unlock, so vertex changes the callback makes are included in the sphere
    // and the upload. The remap array lives only until this function returns, so the callback must
    // copy it to keep it.
    if (callBack)
        callBack(g, sorted, remap.data(), RwUInt32(remap.size()));
    RpGeometryUnlock(sorted);
    return sorted;
}
