/*
 * Gives the levels of a mesh's detail chain pooled records that collect bones and vertex weights,
 * turns each record into the kit's objects and poses them from scene nodes. Order matters:
 * Skin_Init makes the pool, Skin_AttachTop hands out records, the weights are read before
 * Skin_AddBone so that bones can claim them, and Skin_Build then consumes and frees that input. A
 * cloned record skips those steps and gets its nodes through Skin_BindNodes instead. After either
 * route Skin_Update can run for each draw.
 */
#include "Scene/Mesh/Skin.h"

#include "Engine/Base/Maths.h"
#include "Engine/Base/Memory.h"
#include "Engine/Base/Pool.h"
#include "Engine/Data/FileSys.h"
#include "Kits/Graphics/World/RpWorld.h"
#include "Scene/Graph/Node.h"
#include "Scene/Mesh/Mesh.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace
{
constexpr int32_t kPreallocated = 289;

// Owns the skin records. While it is null nothing can be attached or cloned, and Skin_Destroy
// takes a null pool to mean that the records are already gone.
Pool* g_pool = nullptr;

// A mesh that already has a skin keeps it, even if its bone count differs from the one asked for.
// With no bones to hold, a mesh without a skin gets null.
Skin* Attach(Mesh* mesh, uint32_t boneCount)
{
    if (mesh->skin || boneCount == 0)
        return mesh->skin;
    auto* skin = static_cast<Skin*>(Pool_Alloc(g_pool));
    if (!skin)
        return nullptr;
    *skin = Skin{};
    skin->boneCount = boneCount;
    mesh->skin = skin;
    return skin;
}

// Started with 3, the count falls to 2 and then 1 down the chain, and the level that receives 1
// goes no deeper. Results of the deeper levels are dropped, so the return value tells only about
// this mesh.
Skin* AttachLevels(Mesh* mesh, uint32_t boneCount, uint32_t levelsLeft)
{
    if (mesh->nextLevel && levelsLeft > 1)
        AttachLevels(mesh->nextLevel, boneCount, levelsLeft - 1);
    return Attach(mesh, boneCount);
}

RpAtomic* AtomicOf(const Mesh* mesh)
{
    return mesh && mesh->data ? mesh->data->atomic : nullptr;
}

// What only the build needs.
void FreeBuildData(Skin* skin)
{
    Mem_Free(skin->weights);
    Mem_Free(skin->boneFlags);
    Mem_Free(skin->inverseRest);
    // Cleared because FreeRecord and Skin_Shutdown come through here again for records that
    // Skin_Build has already emptied.
    skin->weights = nullptr;
    skin->boneFlags = nullptr;
    skin->inverseRest = nullptr;
}

// Frees the array of node pointers but not the nodes, which the skin only refers to.
void FreeRecord(Skin* skin)
{
    FreeBuildData(skin);
    RpHAnimHierarchyDestroy(skin->hierarchy);
    Mem_Free(skin->boneNodes);
    Pool_Free(g_pool, skin);
}

// Assembles a little-endian word byte by byte, so neither the buffer's alignment nor the machine's
// byte order matters: 10 02 00 00 in hexadecimal gives 528.
uint32_t ReadWord(const uint8_t* at)
{
    return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}
} // namespace

void Skin_Init()
{
    if (g_pool)
        return;
    g_pool = Pool_Create(sizeof(Skin), 4);
    Pool_Preallocate(g_pool, kPreallocated);
}

void Skin_Shutdown()
{
    if (!g_pool)
        return;
    int32_t count = 0;
    void** all = Pool_ToArray(g_pool, &count);
    // Only what the records point to is freed one by one; the records themselves go with the pool.
    // Meshes may still hold pointers to them, which Skin_Destroy then just clears.
    for (int32_t i = 0; i < count; ++i)
    {
        auto* skin = static_cast<Skin*>(all[i]);
        FreeBuildData(skin);
        RpHAnimHierarchyDestroy(skin->hierarchy);
        Mem_Free(skin->boneNodes);
    }
    Mem_Free(all);
    Pool_Release(&g_pool);
}

Skin* Skin_AttachTop(Mesh* mesh, uint32_t boneCount)
{
    if (!mesh || !g_pool)
        return nullptr;
    return AttachLevels(mesh, boneCount, kSkinMaxLevels);
}

// The bytes are a vertex count, four bytes that are not examined, and then one float for each bone
// of each vertex. A failed read leaves the record's earlier weights in place.
int Skin_ReadWeightBytes(Skin* skin, const uint8_t* bytes, uint32_t size)
{
    if (!skin || !bytes || size < 8)
        return 0;
    const uint32_t vertexCount = ReadWord(bytes);
    // Multiplied in 64 bits, because 65,536 vertices by 65,536 bones would wrap to 0 in 32. For
    // 100 vertices and 2 bones the 200 entries call for exactly 808 bytes.
    const uint64_t entries = uint64_t(vertexCount) * skin->boneCount;
    if (uint64_t(size) != 8 + 4 * entries)
        return 0;
    // At least one entry is requested, so that a file with no entries is not mistaken for a failed
    // allocation. The zero fill also marks the entries as unclaimed.
    auto* weights = static_cast<SkinWeight*>(Mem_Calloc((entries ? entries : 1) * sizeof(SkinWeight), 4));
    if (!weights)
        return 0;
    for (uint64_t e = 0; e < entries; ++e)
    {
        const uint32_t word = ReadWord(bytes + 8 + 4 * e);
        std::memcpy(&weights[e].weight, &word, 4);
    }
    Mem_Free(skin->weights);
    skin->weights = weights;
    skin->vertexCount = vertexCount;
    return 1;
}

int Skin_ReadWeights(Skin* skin, const char* objectPath)
{
    if (!skin || !objectPath)
        return 0;
    char object[512], cache[512];
    // A path that would be cut is refused, since the shortened name could belong to another file.
    if (std::snprintf(object, sizeof object, "%s.lwo", objectPath) >= int(sizeof object))
        return 0;
    Cache_PathForName(cache, sizeof cache, object, 0, "bwl");
    uint32_t size = 0;
    auto* bytes = static_cast<uint8_t*>(File_LoadWhole(cache, &size));
    const int read = bytes ? Skin_ReadWeightBytes(skin, bytes, size) : 0;
    Mem_Free(bytes);
    return read;
}

// Bones are numbered in the order of the calls, and that number is what the vertices, matrices and
// nodes share. Calls beyond the record's bone count are ignored.
void Skin_AddBone(Skin* skin, uint32_t weightMapIndex, Node* node, const Matrix* inverseRest, int hasChildren,
                  int hasNextSibling)
{
    if (!skin || skin->bonesAdded >= skin->boneCount)
        return;
    if (!skin->boneNodes)
        skin->boneNodes = static_cast<Node**>(Mem_Calloc(skin->boneCount * sizeof(Node*), 8));
    if (!skin->boneFlags)
        skin->boneFlags = static_cast<uint32_t*>(Mem_Calloc(skin->boneCount * sizeof(uint32_t), 4));
    if (!skin->inverseRest)
        skin->inverseRest = static_cast<RwMatrix*>(Mem_Calloc(skin->boneCount * sizeof(RwMatrix), 16));
    // If an array is missing the bone is not counted, and the next call tries again for just the
    // arrays that are still null.
    if (!skin->boneNodes || !skin->boneFlags || !skin->inverseRest)
        return;
    const uint32_t bone = skin->bonesAdded;
    if (inverseRest)
    {
        RwMatrix& m = skin->inverseRest[bone];
        m.right = RwV3d{inverseRest->right.x, inverseRest->right.y, inverseRest->right.z};
        m.up = RwV3d{inverseRest->up.x, inverseRest->up.y, inverseRest->up.z};
        m.at = RwV3d{inverseRest->at.x, inverseRest->at.y, inverseRest->at.z};
        m.pos = RwV3d{inverseRest->pos.x, inverseRest->pos.y, inverseRest->pos.z};
        // The fields were written directly, so the kit has to bring the matrix's internal flags in
        // line with them.
        RwMatrixUpdate(&m);
    }
    else
        RwMatrixSetIdentity(&skin->inverseRest[bone]);
    skin->boneNodes[bone] = node;
    // The weight-map index picks the column in the file's table, which need not equal the bone's
    // number. With 3 bones, vertex 2 and map index 1 lead to entry 7. If two bones name the same
    // column, the first one keeps it. Without weights, or with an index out of range, the bone is
    // still added but moves no vertex.
    if (skin->weights && weightMapIndex < skin->boneCount)
        for (uint32_t v = 0; v < skin->vertexCount; ++v)
        {
            SkinWeight& entry = skin->weights[size_t(v) * skin->boneCount + weightMapIndex];
            if (!entry.assigned)
            {
                entry.assigned = 1;
                entry.bone = bone;
            }
        }
    skin->boneFlags[bone] = (hasChildren ? 0u : uint32_t(rpHANIMPOPPARENTMATRIX)) |
                            (hasNextSibling ? 0u : uint32_t(rpHANIMPUSHPARENTMATRIX));
    ++skin->bonesAdded;
}

void Skin_PackVertex(SkinWeight* entries, uint32_t count, float weights[4], uint32_t* indices)
{
    // Sorts the caller's entries in place, so a column no longer corresponds to a weight map
    // afterwards and no bone may claim entries after this. The strict comparison keeps equal
    // weights in order and lets the loop end.
    for (bool swapped = count > 1; swapped;)
    {
        swapped = false;
        for (uint32_t i = 0; i + 1 < count; ++i)
            if (entries[i + 1].weight > entries[i].weight)
            {
                const SkinWeight kept = entries[i];
                entries[i] = entries[i + 1];
                entries[i + 1] = kept;
                swapped = true;
            }
    }
    // Dividing by the sum of the kept weights makes up for the dropped ones: 0.4, 0.2, 0.1, 0.1
    // and 0.1 keep four that sum to 0.8 and become 0.5, 0.25, 0.125 and 0.125.
    float sum = 0.0f;
    for (uint32_t i = 0; i < 4 && i < count; ++i)
        sum += entries[i].weight;
    *indices = 0;
    for (uint32_t i = 0; i < 4; ++i)
    {
        weights[i] = 0.0f;
        if (i >= count)
            continue;
        // Bones 7 and 2 as the only two entries pack to 0x0207.
        weights[i] = sum != 0.0f ? entries[i].weight / sum : (i == 0 ? 1.0f : 0.0f);
        *indices |= (entries[i].bone & 0xFFu) << (8 * i);
    }
}

void Skin_Build(Skin* skin, Mesh* mesh)
{
    if (!skin || !mesh)
        return;
    // Without weights both arrays stay empty, which rules out a kit skin further down but not a
    // hierarchy.
    std::vector<RwMatrixWeights> weights(skin->weights ? skin->vertexCount : 0);
    std::vector<RwUInt32> indices(weights.size());
    for (size_t v = 0; v < weights.size(); ++v)
    {
        float w[4];
        Skin_PackVertex(&skin->weights[v * skin->boneCount], skin->boneCount, w, &indices[v]);
        weights[v] = RwMatrixWeights{w[0], w[1], w[2], w[3]};
    }
    if (skin->boneFlags)
        skin->boneFlags[0] &= ~uint32_t(rpHANIMPUSHPARENTMATRIX);
    RpAtomic* atomic = AtomicOf(mesh);
    if (RpGeometry* geometry = RpAtomicGetGeometry(atomic))
    {
        RpSkin* kitSkin = RpSkinGeometryGetSkin(geometry);
        const uint32_t vertexCount = Mesh_GetVertexCount(mesh);
        // The kit reads one weight set and one index word for each of the mesh's vertices, so
        // arrays of another length must not reach it.
        if (!kitSkin && skin->inverseRest && !weights.empty() && skin->vertexCount == vertexCount)
        {
            kitSkin = RpSkinCreate(vertexCount, skin->boneCount, weights.data(), indices.data(), skin->inverseRest);
            // Once set, the skin belongs to the geometry. If that is refused it is destroyed here,
            // and the null pointer keeps the atomic from being given a skin type.
            if (kitSkin && !RpSkinGeometrySetSkin(geometry, kitSkin))
            {
                RpSkinDestroy(kitSkin);
                kitSkin = nullptr;
            }
        }
        // Has to happen before FreeBuildData, which releases the bone flags read here.
        if (!skin->hierarchy)
            skin->hierarchy = RpHAnimHierarchyCreate(RwInt32(skin->boneCount), skin->boneFlags);
        if (kitSkin)
            RpSkinAtomicSetType(atomic, (mesh->state & kMeshOwnFrame) ? rpSKINTYPEMATFX : rpSKINTYPEGENERIC);
    }
    // Runs even if no kit skin came about, so a second build would find no weights or matrices to
    // work from.
    FreeBuildData(skin);
}

void Skin_Update(Mesh* mesh)
{
    Skin* skin = mesh ? mesh->skin : nullptr;
    RpAtomic* atomic = AtomicOf(mesh);
    if (!skin || !skin->hierarchy || !atomic)
        return;
    RpSkinAtomicSetHAnimHierarchy(atomic, skin->hierarchy);
    RwMatrix* matrices = RpHAnimHierarchyGetMatrixArray(skin->hierarchy);
    // World matrices go straight into the hierarchy's array. A bone without a node keeps the
    // matrix it had.
    for (uint32_t b = 0; skin->boneNodes && b < skin->boneCount; ++b)
        if (skin->boneNodes[b])
            Node_GetWorldRwMatrix(skin->boneNodes[b], &matrices[b]);
}

// Weights, flags and rest matrices are not copied, so a clone relies on a geometry that already
// carries its kit skin. Linking the result to a mesh is up to the caller.
Skin* Skin_Clone(const Skin* source)
{
    if (!source || !g_pool)
        return nullptr;
    auto* skin = static_cast<Skin*>(Pool_Alloc(g_pool));
    if (!skin)
        return nullptr;
    *skin = Skin{};
    skin->boneCount = source->boneCount;
    skin->vertexCount = source->vertexCount;
    skin->bonesAdded = source->bonesAdded;
    skin->hierarchy = RpHAnimHierarchyCreateFromHierarchy(source->hierarchy);
    skin->boneNodes = static_cast<Node**>(Mem_Calloc((skin->boneCount ? skin->boneCount : 1) * sizeof(Node*), 8));
    return skin;
}

// Walks both chains in step and stops where either ends. A bone whose name is not found keeps its
// present node.
void Skin_BindNodes(Mesh* mesh, const Mesh* modelMesh, Node* const* boneNodes, uint32_t boneNodeCount)
{
    if (!mesh || !modelMesh)
        return;
    Skin_BindNodes(mesh->nextLevel, modelMesh->nextLevel, boneNodes, boneNodeCount);
    Skin* skin = mesh->skin;
    const Skin* model = modelMesh->skin;
    if (!skin || !model || !skin->boneNodes || !model->boneNodes)
        return;
    for (uint32_t b = 0; b < skin->boneCount && b < model->boneCount; ++b)
    {
        if (!model->boneNodes[b])
            continue;
        for (uint32_t n = 0; n < boneNodeCount; ++n)
            if (boneNodes[n] && boneNodes[n]->nameHash == model->boneNodes[b]->nameHash)
                skin->boneNodes[b] = boneNodes[n];
    }
}

// The walk down the chain ends at the first level without a skin.
void Skin_Destroy(Mesh* mesh)
{
    if (!mesh || !mesh->skin)
        return;
    if (!g_pool)
    {
        mesh->skin = nullptr; // freed with the pool
        return;
    }
    Skin_Destroy(mesh->nextLevel);
    RpAtomic* atomic = AtomicOf(mesh);
    // The atomic must let go of the hierarchy before it is freed, or it would keep a dangling
    // pointer. A hierarchy bound from elsewhere is left alone.
    if (atomic && RpSkinAtomicGetHAnimHierarchy(atomic) == mesh->skin->hierarchy)
        RpSkinAtomicSetHAnimHierarchy(atomic, nullptr);
    FreeRecord(mesh->skin);
    mesh->skin = nullptr;
}

uint32_t Mesh_GetVertexCount(const Mesh* mesh)
{
    return uint32_t(RpGeometryGetNumVertices(RpAtomicGetGeometry(AtomicOf(mesh))));
}
