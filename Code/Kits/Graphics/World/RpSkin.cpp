// Skins on geometry, skinned atomics and their bone hierarchies.
#include "Kits/Graphics/World/KitWorld.h"

#include <cstring>
#include <new>

namespace
{
// Returns a kit::Alloc copy of count elements, or zeroed memory when from is null. A null result
// therefore means the allocation failed, not that the source was missing. The bytes are copied
// raw, so T must be trivially copyable.
template <typename T> T* CopyArray(const T* from, RwUInt32 count)
{
    T* to = static_cast<T*>(kit::Alloc(sizeof(T) * count));
    if (to && from)
        std::memcpy(to, from, sizeof(T) * count);
    else if (to)
        std::memset(to, 0, sizeof(T) * count);
    return to;
}

RwMatrix* IdentityMatrices(RwInt32 count)
{
    RwMatrix* matrices = static_cast<RwMatrix*>(kit::Alloc(sizeof(RwMatrix) * size_t(count)));
    // The pointer is tested in the loop condition, so a failed allocation skips the loop and null
    // is returned.
    for (RwInt32 i = 0; matrices && i < count; ++i)
        RwMatrixSetIdentity(&matrices[i]);
    return matrices;
}
} // namespace

// Copies all three arrays, so the caller keeps its own. The skin is freed with RpSkinDestroy, or
// by the geometry that takes it.
RpSkin* RpSkinCreate(RwUInt32 numVertices, RwUInt32 numBones, const RwMatrixWeights* weights,
                     const RwUInt32* indices, const RwMatrix* inverseMatrices)
{
    if (numVertices == 0 || numBones == 0 || numBones > rpSKINMAXBONES || !weights || !indices || !inverseMatrices)
        return nullptr;
    // Each vertex packs four bone indices into one word, the first in the low byte. All four are
    // checked, even those with weight 0, so unused slots must still name a bone. With 20 bones,
    // 0x00001403 is refused because its second byte is 20.
    for (RwUInt32 v = 0; v < numVertices; ++v)
        for (int shift = 0; shift < 32; shift += 8)
            if (((indices[v] >> shift) & 0xFF) >= numBones)
                return nullptr;
    void* place = kit::Alloc(sizeof(RpSkin));
    if (!place)
        return nullptr;
    RpSkin* skin = new (place) RpSkin{numVertices, numBones, CopyArray(weights, numVertices),
                                      CopyArray(indices, numVertices), CopyArray(inverseMatrices, numBones)};
    // The three copies are made inside the initialiser, so a failure among them can only be seen
    // once the struct exists.
    if (!skin->weights || !skin->indices || !skin->inverseMatrices)
    {
        RpSkinDestroy(skin);
        return nullptr;
    }
    return skin;
}

RwBool RpSkinDestroy(RpSkin* skin)
{
    if (!skin)
        return FALSE;
    kit::Free(skin->weights);
    kit::Free(skin->indices);
    kit::Free(skin->inverseMatrices);
    // The struct was built with placement new, so its destructor is run by hand before its memory
    // goes back to the kit.
    skin->~RpSkin();
    kit::Free(skin);
    return TRUE;
}

RwUInt32 RpSkinGetNumBones(const RpSkin* skin)
{
    return skin ? skin->numBones : 0;
}

RwUInt32 RpSkinGetNumVertices(const RpSkin* skin)
{
    return skin ? skin->numVertices : 0;
}

const RwMatrixWeights* RpSkinGetVertexBoneWeights(const RpSkin* skin)
{
    return skin ? skin->weights : nullptr;
}

const RwUInt32* RpSkinGetVertexBoneIndices(const RpSkin* skin)
{
    return skin ? skin->indices : nullptr;
}

const RwMatrix* RpSkinGetSkinToBoneMatrices(const RpSkin* skin)
{
    return skin ? skin->inverseMatrices : nullptr;
}

// On success the geometry owns the skin and the one it had is destroyed; a null skin just removes
// the old one. When null is returned the caller still owns the skin. Never give one skin to two
// geometries, as replacing it on one frees it under the other.
RpGeometry* RpSkinGeometrySetSkin(RpGeometry* geometry, RpSkin* skin)
{
    if (!geometry || (skin && skin->numVertices != RwUInt32(geometry->numVertices)))
        return nullptr;
    // Without this test, setting the same skin again would free it and then store the dead
    // pointer.
    if (skin != geometry->skin)
    {
        RpSkinDestroy(geometry->skin);
        geometry->skin = skin;
        kit::GeometryForgetSkinBuffer(geometry);
    }
    return geometry;
}

RpSkin* RpSkinGeometryGetSkin(const RpGeometry* geometry)
{
    return geometry ? geometry->skin : nullptr;
}

RpAtomic* RpSkinAtomicSetType(RpAtomic* atomic, RpSkinType type)
{
    if (!atomic)
        return nullptr;
    atomic->skinType = type;
    return atomic;
}

RpSkinType RpSkinAtomicGetType(const RpAtomic* atomic)
{
    return atomic ? atomic->skinType : rpNASKINTYPE;
}

// Stores the pointer without copying the hierarchy or freeing the previous one, so the hierarchy
// must outlive its use by the atomic.
RpAtomic* RpSkinAtomicSetHAnimHierarchy(RpAtomic* atomic, RpHAnimHierarchy* hierarchy)
{
    if (!atomic)
        return nullptr;
    atomic->hierarchy = hierarchy;
    return atomic;
}

RpHAnimHierarchy* RpSkinAtomicGetHAnimHierarchy(const RpAtomic* atomic)
{
    return atomic ? atomic->hierarchy : nullptr;
}

// Null nodeFlags gives every node flags of 0. The matrices start as identity until someone writes
// them through RpHAnimHierarchyGetMatrixArray.
RpHAnimHierarchy* RpHAnimHierarchyCreate(RwInt32 numNodes, const RwUInt32* nodeFlags)
{
    if (numNodes <= 0)
        return nullptr;
    void* place = kit::Alloc(sizeof(RpHAnimHierarchy));
    if (!place)
        return nullptr;
    RpHAnimHierarchy* h =
        new (place) RpHAnimHierarchy{numNodes, CopyArray(nodeFlags, RwUInt32(numNodes)), IdentityMatrices(numNodes)};
    if (!h->flags || !h->matrices)
    {
        RpHAnimHierarchyDestroy(h);
        return nullptr;
    }
    return h;
}

// Copies the node count and flags but not the pose: the new matrices are identity.
RpHAnimHierarchy* RpHAnimHierarchyCreateFromHierarchy(const RpHAnimHierarchy* hierarchy)
{
    return hierarchy ? RpHAnimHierarchyCreate(hierarchy->numNodes, hierarchy->flags) : nullptr;
}

RwBool RpHAnimHierarchyDestroy(RpHAnimHierarchy* hierarchy)
{
    if (!hierarchy)
        return FALSE;
    kit::Free(hierarchy->flags);
    kit::Free(hierarchy->matrices);
    hierarchy->~RpHAnimHierarchy();
    kit::Free(hierarchy);
    return TRUE;
}

RwInt32 RpHAnimHierarchyGetNumNodes(const RpHAnimHierarchy* hierarchy)
{
    return hierarchy ? hierarchy->numNodes : 0;
}

// A node out of range gives 0, the same answer as a node whose flags are 0.
RwUInt32 RpHAnimHierarchyGetNodeFlags(const RpHAnimHierarchy* hierarchy, RwInt32 node)
{
    return hierarchy && node >= 0 && node < hierarchy->numNodes ? hierarchy->flags[node] : 0;
}

RwMatrix* RpHAnimHierarchyGetMatrixArray(RpHAnimHierarchy* hierarchy)
{
    return hierarchy ? hierarchy->matrices : nullptr;
}

namespace kit
{
const RpSkin* AtomicDrawnSkin(const RpAtomic* atomic)
{
    const RpSkin* skin = atomic->geometry ? atomic->geometry->skin : nullptr;
    // Skinning needs a bone matrix for each bone of the skin, so a skin of 30 bones with a
    // hierarchy of 28 nodes gives null, while 32 nodes will do. The atomic itself must not be
    // null.
    if (!skin || atomic->skinType == rpNASKINTYPE || !atomic->hierarchy ||
        RwUInt32(atomic->hierarchy->numNodes) < skin->numBones)
        return nullptr;
    return skin;
}
} // namespace kit
