/*
 * Loads meshes by name, shares them between callers and destroys them. A load tries the compiled
 * stream first and the Lwo object second, then applies material directives, fog and name prefixes,
 * registers the result in the name table and links the next level of detail. A later load of the
 * same name clones the registered record: instances share one MeshData and sit in a doubly linked
 * list, and the last one destroyed frees that data. The pool, name table and frames are file state
 * made by Mesh_Init, which has to run before a load can succeed.
 */
#include "Scene/Mesh/Mesh.h"

#include "Engine/Base/Memory.h"
#include "Engine/Base/Pool.h"
#include "Engine/Core/Engine.h"
#include "Kits/Graphics/Core/RwFrame.h"
#include "Kits/Graphics/Image/RwTexture.h"
#include "Kits/Graphics/World/RpWorld.h"
#include "Scene/Lwo/Lwo.h"
#include "Scene/Mesh/MeshInternal.h"
#include "Scene/Mesh/Skin.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

namespace mesh
{
// Render flags parsed from the name of the mesh being loaded. Mesh_Load sets them before a reader
// runs and zeroes them afterwards, and MeshOfAtomic copies the low 16 bits into the new record.
uint32_t g_pendingFlags = 0;
}

namespace
{
constexpr size_t kNameSize = 260;

// Null means the module is not initialised; Mesh_Load, Mesh_Shutdown and Mesh_DestroyAll test it
// and return early.
Pool* g_pool = nullptr;
NameTable* g_names = nullptr;
RwFrame* g_drawFrame = nullptr;
RwFrame* g_envFrame = nullptr;
// Nonzero gives kMeshFog to meshes read after it is set; records that already exist keep their
// flags.
uint32_t g_defaultFog = 0;
// Number of LinkLevelOfDetail calls now nested. It bounds the recursion through Mesh_LoadByName at
// kMeshMaxLodDepth.
uint32_t g_lodDepth = 0;

// Only a backslash separates folders here, so "a/b" comes back whole.
const char* FilePart(const char* name)
{
    const char* slash = std::strrchr(name, '\\');
    return slash ? slash + 1 : name;
}

// The name without ".lwo" (its last four characters) when it holds ".lwo".
std::string KeyName(const char* name)
{
    std::string key = name;
    if (key.find(".lwo") != std::string::npos && key.size() >= 4)
        key.resize(key.size() - 4);
    return key;
}

// The key name without a final ".lwo" in any case.
std::string CacheName(const std::string& keyName)
{
    // KeyName looks for lower case only, so "SHIP.LWO" keeps its ending as a key; it is removed
    // here and the stream is looked up as "SHIP".
    const size_t n = keyName.size();
    if (n >= 4 && strcasecmp(keyName.c_str() + n - 4, ".lwo") == 0)
        return keyName.substr(0, n - 4);
    return keyName;
}

std::string Upper(std::string text)
{
    // std::toupper is undefined for negative values other than EOF, hence the cast for characters
    // above 127.
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// The materials belong to the shared geometry, so the new alpha shows on all instances of the
// mesh. Red, green and blue are kept by changing a copy of the current colour.
void SetMaterialAlpha(RpAtomic* atomic, uint8_t alpha)
{
    RpGeometry* geometry = RpAtomicGetGeometry(atomic);
    for (RwInt32 i = 0; i < RpGeometryGetNumMaterials(geometry); ++i)
    {
        RpMaterial* material = RpGeometryGetMaterial(geometry, i);
        RwRGBA colour = *RpMaterialGetColor(material);
        colour.alpha = alpha;
        RpMaterialSetColor(material, &colour);
    }
}

// Turns marks in the file name into render flags, ignoring letter case. For "fx\a_glow_zw" the
// tested text is "A_GLOW_ZW": the prefix sets additive blending and drops fog, and "_ZW" turns
// depth writes off. Prefixes exclude one another, while "_ZT" and "_ZW" may stand anywhere and
// combine.
void ApplyPrefixes(Mesh* mesh, const std::string& keyName)
{
    const std::string file = Upper(FilePart(keyName.c_str()));
    const auto startsWith = [&](const char* prefix) { return file.compare(0, std::strlen(prefix), prefix) == 0; };
    if (startsWith("A_"))
        mesh->renderFlags = (mesh->renderFlags | kMeshAdditive) & ~kMeshFog;
    else if (startsWith("S_"))
        mesh->renderFlags = (mesh->renderFlags | kMeshSubtractive) & ~kMeshFog;
    else if (startsWith("T_"))
        mesh->renderFlags |= kMeshAlphaBlend;
    if (file.find("_ZT") != std::string::npos)
        mesh->renderFlags |= kMeshNoDepthTest;
    if (file.find("_ZW") != std::string::npos)
        mesh->renderFlags |= kMeshNoDepthWrite;
    // Tests the flags rather than the prefix, because they may also come from the "&" letters in
    // the name. Alpha-blended meshes become translucent too but keep their fog.
    if (mesh->renderFlags & (kMeshAdditive | kMeshSubtractive))
    {
        mesh->state |= kMeshTranslucent;
        mesh->renderFlags &= ~kMeshFog;
    }
    else if (mesh->renderFlags & kMeshAlphaBlend)
        mesh->state |= kMeshTranslucent;
}

// Once a material: a stream's material list may name one material at several indices.
void ApplyDirectives(Mesh* mesh, const std::string& keyName)
{
    const RpGeometry* geometry = RpAtomicGetGeometry(mesh->data->atomic);
    std::vector<const RpMaterial*> applied;
    for (RwInt32 i = 0; i < RpGeometryGetNumMaterials(geometry); ++i)
    {
        RpMaterial* material = RpGeometryGetMaterial(geometry, i);
        // A second pass over the same material would add another texture animation or use up
        // another environment texture slot.
        if (std::find(applied.begin(), applied.end(), material) != applied.end())
            continue;
        applied.push_back(material);
        Mesh_ApplySurfaceDirectives(mesh, material, keyName.c_str());
    }
}

// Loads the next coarser name and hangs it on this mesh. That load comes through here again for
// the level after it, so the chain grows until a name fails to load or the depth limit is met.
void LinkLevelOfDetail(Mesh* mesh, const std::string& keyName, uint32_t flags)
{
    char next[kNameSize];
    if (g_lodDepth >= kMeshMaxLodDepth || !Mesh_NextLevelName(keyName.c_str(), next, sizeof next))
        return;
    ++g_lodDepth;
    Mesh* level = Mesh_LoadByName(next, flags);
    --g_lodDepth;
    if (!level)
        return;
    // Stays zero when the mesh has no sphere, and the minimum of 15 below then applies.
    float radius = 0.0f;
    Mesh_GetBoundingSphere(mesh, nullptr, &radius);
    radius = std::max(radius, 15.0f);
    // At the minimum radius of 15 this is 60 * 60 + 15 * 15 = 3825, and the next level gets 3825 +
    // 2295 = 6120.
    const float value = (4.0f * radius) * (4.0f * radius) + radius * radius;
    mesh->nextLevel = level;
    mesh->levelSwitch = value;
    // Replaces the value the level's own nested load may have stored, so this has to follow that
    // load.
    level->levelSwitch = value + 0.6f * value;
}

// Accepts whichever record it is shown; Mesh_DestroyAll needs some live record, not a particular
// one.
int TakeFirst(void*, void*)
{
    return 1;
}
} // namespace

namespace mesh
{
Pool* MeshPool()
{
    return g_pool;
}

RwFrame* DrawFrame()
{
    return g_drawFrame;
}

RwFrame* EnvFrame()
{
    return g_envFrame;
}
} // namespace mesh

// Can be called again: the shutdown first drops the earlier pool, names and frames, and returns at
// once when there are none.
void Mesh_Init()
{
    Mesh_Shutdown();
    g_pool = Pool_Create(sizeof(Mesh), 4);
    g_names = NameTable_Create();
    g_drawFrame = RwFrameCreate();
    g_envFrame = RwFrameCreate();
    if (RwFrame* root = Engine_GetRootFrame())
    {
        RwFrameAddChild(root, g_drawFrame);
        RwFrameAddChild(root, g_envFrame);
    }
    g_defaultFog = 0;
    mesh::g_pendingFlags = 0;
    mesh::g_kitRead = nullptr;
    // A negative value means no override, so coefficients stored in streams stay in force.
    Mesh_SetEnvMapCoefficient(-1.0f);
    Mesh_ClearTextureSubstitutions();
    // Pass state of an earlier run must not outlive its meshes and nodes.
    Mesh_BeginPass(nullptr);
    Mesh_SetCameraNode(nullptr);
    Mesh_SetReducedLod(0);
    Mesh_SetFrustumCulling(1);
}

void Mesh_Shutdown()
{
    if (!g_pool)
        return;
    // Has to come before the pool and name table go, since Mesh_Destroy returns records to the one
    // and releases names in the other.
    Mesh_DestroyAll();
    Mesh_BeginPass(nullptr);
    Pool_Release(&g_pool);
    NameTable_Destroy(g_names);
    g_names = nullptr;
    RwFrameDestroy(g_drawFrame);
    RwFrameDestroy(g_envFrame);
    g_drawFrame = g_envFrame = nullptr;
}

Pool* Mesh_GetPool()
{
    return g_pool;
}

NameTable* Mesh_GetNameTable()
{
    return g_names;
}

// Reads the capitals between a leading "&" and the first "_" of the file part. "&AR_glow" gives
// "AR", so additive blending without depth writes. A name lacking either mark gives 0.
uint32_t Mesh_ParseNameFlags(const char* name)
{
    const char* file = FilePart(name);
    if (*file != '&')
        return 0;
    const char* end = std::strchr(file, '_');
    if (!end)
        return 0;
    const std::string letters(file + 1, end);
    const auto has = [&](char c) { return letters.find(c) != std::string::npos; };
    uint32_t flags = 0;
    // At most one blend mode is chosen: A wins over S, and S over T.
    if (has('A'))
        flags |= kMeshAdditive;
    else if (has('S'))
        flags |= kMeshSubtractive;
    else if (has('T'))
        flags |= kMeshAlphaBlend;
    if (has('R'))
        flags |= kMeshNoDepthWrite;
    if (has('W'))
        flags |= kMeshNoDepthTest;
    if (has('L'))
        flags |= kMeshLiquid;
    // Y counts only together with C.
    if (has('C'))
        flags |= kMeshFaceCamera | (has('Y') ? uint32_t(kMeshUpright) : 0u);
    return flags;
}

// Writes the name of the next level: "tree" gives "tree[LOD_0]", and "tree[LOD_0]" gives
// "tree[LOD_1]". Text after the number is dropped. Returns 0 when no further name can be formed or
// it does not fit.
int Mesh_NextLevelName(const char* keyName, char* out, uint32_t outSize)
{
    const char* lod = std::strstr(keyName, "[LOD");
    int written;
    if (!lod)
        written = std::snprintf(out, outSize, "%s[LOD_0]", keyName);
    else
    {
        // "[LOD" without "_" and a number would name the same mesh again.
        const char* part = std::strchr(lod, '_');
        if (!part || !std::isdigit(static_cast<unsigned char>(part[1])))
            return 0;
        const long level = std::strtol(part + 1, nullptr, 10);
        written = std::snprintf(out, outSize, "%.*s[LOD_%ld]", static_cast<int>(lod - keyName), keyName, level + 1);
    }
    // snprintf returns the length it wanted to write, so a result of outSize or more means the
    // name was cut.
    return written > 0 && static_cast<uint32_t>(written) < outSize;
}

Mesh* Mesh_Load(const char* name, uint32_t flags)
{
    if (!name || !g_pool)
        return nullptr;
    const std::string keyName = KeyName(name);
    // Part of the lookup, so that a mesh with its own frame is not shared with a caller who asked
    // for one without.
    const uint32_t key = (flags & kMeshLoadOwnFrame) ? 1 : 0;
    if (!(flags & kMeshLoadNoShare))
    {
        if (Mesh* found = static_cast<Mesh*>(NameTable_Find(g_names, keyName.c_str(), &key)))
        {
            // The clone is tracked through the instance list, and Mesh_Destroy releases the name
            // only with the last instance.
            NameTable_Release(g_names, found);
            return Mesh_Clone(found);
        }
    }

    // Both ways out below put this callback back. Mesh_ReadTextureRaw calls it through g_kitRead
    // while the mesh callbacks are installed.
    const RwTextureCallBackRead savedRead = RwTextureGetReadCallBack();
    mesh::g_kitRead = savedRead;
    RwTextureSetReadCallBack(Mesh_ReadTextureCallback);
    mesh::g_pendingFlags = Mesh_ParseNameFlags(name);
    Mesh* mesh = Mesh_LoadDFF(CacheName(keyName).c_str());
    Mesh_SetSourceFolder(keyName.c_str());
    if (!mesh)
    {
        // Building from the source object uses the masked reader, which also copies the textures
        // into the cache.
        RwTextureSetReadCallBack(Mesh_ReadMaskedTextureCallback);
        if (LwoObject* object = Lwo_Load(keyName.c_str(), -1))
        {
            Mesh_SetSourceFolder(keyName.c_str());
            Lwo_ComputeNormals(object);
            mesh = Mesh_BuildFromLwo(object, (flags & kMeshLoadOwnFrame) ? 1 : 0, keyName.c_str());
            Lwo_Destroy(&object);
        }
    }
    if (mesh)
        ApplyDirectives(mesh, keyName);
    if (mesh && (flags & kMeshLoadOwnFrame))
        mesh->state |= kMeshOwnFrame;
    mesh::g_pendingFlags = 0;
    if (!mesh)
    {
        RwTextureSetReadCallBack(savedRead);
        return nullptr;
    }

    mesh->data->appliedAlpha = -1.0f;
    if (flags & kMeshLoadOwnFrame)
    {
        mesh->data->frame = RwFrameCreate();
        RpAtomicSetFrame(mesh->data->atomic, mesh->data->frame);
    }
    // Fog goes in before the prefixes are applied, because ApplyPrefixes removes it again from
    // additive and subtractive meshes.
    if (g_defaultFog)
        mesh->renderFlags |= kMeshFog;
    ApplyPrefixes(mesh, keyName);
    if (mesh->renderFlags & kMeshLiquid)
        mesh::BuildLiquidSurface(mesh, keyName.c_str());
    // Mesh_ApplySurfaceDirectives clears the folder, so it is set again from the key name.
    Mesh_SetSourceFolder(keyName.c_str());
    if (mesh->state & kMeshTranslucent)
        SetMaterialAlpha(mesh->data->atomic, 254);
    // Registered only once fully built. A kMeshLoadNoShare mesh stays out of the table, so later
    // loads do not find it.
    if (!(flags & kMeshLoadNoShare))
    {
        mesh->state |= kMeshRegistered;
        NameTable_Add(g_names, keyName.c_str(), mesh, key);
    }
    // Restored before the next level loads: the nested call would otherwise save a mesh callback
    // as the kit's reader, and Mesh_ReadTextureRaw refuses those.
    RwTextureSetReadCallBack(savedRead);
    LinkLevelOfDetail(mesh, keyName, flags);
    return mesh;
}

Mesh* Mesh_LoadByName(const char* name, uint32_t flags)
{
    return Mesh_Load(name, flags);
}

// Copies the record but shares its MeshData. The skin and the chain of levels are cloned, because
// each instance destroys its own. The copy is linked directly after the source: cloning S in S-B
// gives S-C-B.
Mesh* Mesh_Clone(Mesh* source)
{
    if (!source)
        return nullptr;
    Mesh* copy = static_cast<Mesh*>(Pool_Alloc(g_pool));
    if (!copy)
        return nullptr;
    *copy = *source;
    copy->skin = Skin_Clone(source->skin);
    copy->previousInstance = source;
    copy->nextInstance = source->nextInstance;
    if (source->nextInstance)
        source->nextInstance->previousInstance = copy;
    source->nextInstance = copy;
    copy->nextLevel = source->nextLevel ? Mesh_Clone(source->nextLevel) : nullptr;
    return copy;
}

// Frees what this instance owns, and the shared MeshData too when no other instance is left. Sets
// the caller's pointer to null; a null target or mesh is ignored.
void Mesh_Destroy(Mesh** target)
{
    if (!target || !*target)
        return;
    Mesh* mesh = *target;
    Mesh_Destroy(&mesh->nextLevel);
    Skin_Destroy(mesh);
    const bool alone = !mesh->previousInstance && !mesh->nextInstance;
    if (mesh->data && mesh->data->atomic)
    {
        if (alone)
        {
            MeshData* data = mesh->data;
            Mesh_FreeTextureAnims(mesh);
            const RpGeometry* geometry = RpAtomicGetGeometry(data->atomic);
            // The material plugin has no destructor callback, so the directive text must be freed
            // here, before the atomic takes its materials along.
            for (RwInt32 i = 0; i < RpGeometryGetNumMaterials(geometry); ++i)
                Mesh_SetMaterialDirective(RpGeometryGetMaterial(geometry, i), nullptr);
            mesh::FreeLiquidSurface(mesh);
            if (RpWorld* world = RpAtomicGetWorld(data->atomic))
                RpWorldRemoveAtomic(world, data->atomic);
            // The atomic lets go of its frame first, as the frame is destroyed separately below.
            RpAtomicSetFrame(data->atomic, nullptr);
            RpAtomicDestroy(data->atomic);
            for (uint32_t i = 0; i < data->envTextureCount; ++i)
                RwTextureDestroy(data->envTextures[i]);
            if (data->frame)
                RwFrameDestroy(data->frame);
            std::free(data);
        }
        if (mesh->previousInstance)
            mesh->previousInstance->nextInstance = mesh->nextInstance;
        if (mesh->nextInstance)
            mesh->nextInstance->previousInstance = mesh->previousInstance;
    }
    if (alone)
        NameTable_Release(g_names, mesh);
    else if (mesh->state & kMeshRegistered)
    {
        // The name passes to a neighbour, so the next load finds a live record. Cloning copies
        // kMeshRegistered as well, which is why the heir is marked only when the table really
        // replaced an entry.
        Mesh* heir = mesh->nextInstance ? mesh->nextInstance : mesh->previousInstance;
        if (NameTable_Replace(g_names, mesh, heir))
            heir->state |= kMeshRegistered;
    }
    Pool_Free(g_pool, mesh);
    *target = nullptr;
}

void Mesh_DestroyAll()
{
    if (!g_pool)
        return;
    // Chains are cut first so that each record is destroyed once, on its own.
    int32_t count = 0;
    void** all = Pool_ToArray(g_pool, &count);
    for (int32_t i = 0; i < count; ++i)
        static_cast<Mesh*>(all[i])->nextLevel = nullptr;
    Mem_Free(all);
    // Each round asks the pool afresh, because destroying a record changes both the pool and its
    // neighbours' links.
    while (Pool_GetCount(g_pool) > 0)
    {
        Mesh* mesh = static_cast<Mesh*>(Pool_ForEach(g_pool, TakeFirst, nullptr));
        if (!mesh)
            break;
        Mesh_Destroy(&mesh);
    }
}

void Mesh_SetDefaultFog(uint32_t on)
{
    g_defaultFog = on;
}

uint32_t Mesh_GetDefaultFog()
{
    return g_defaultFog;
}

void Mesh_SetRenderFlags(Mesh* mesh, uint32_t bits, uint32_t on)
{
    if (!mesh)
        return;
    mesh->renderFlags = on ? (mesh->renderFlags | bits) : (mesh->renderFlags & ~bits);
}

// Gives the sphere of morph target 0 without applying the frame. Either output may be null, and on
// a return of 0 both are left untouched.
int Mesh_GetBoundingSphere(const Mesh* mesh, Vector3d* centre, float* radius)
{
    if (!mesh || !mesh->data || !mesh->data->atomic)
        return 0;
    RpGeometry* geometry = RpAtomicGetGeometry(mesh->data->atomic);
    const RwSphere* sphere = RpMorphTargetGetBoundingSphere(RpGeometryGetMorphTarget(geometry, 0));
    if (!sphere)
        return 0;
    if (centre)
        *centre = Vector3d{sphere->center.x, sphere->center.y, sphere->center.z};
    if (radius)
        *radius = sphere->radius;
    return 1;
}

// Splits at both kinds of slash, unlike FilePart. The buffer must hold 260 characters; a longer
// name is cut, and a path ending in a slash gives an empty string.
void Mesh_GetFileName(char* out, const char* path)
{
    const char* last = path;
    for (const char* p = path; *p; ++p)
        if (*p == '\\' || *p == '/')
            last = p + 1;
    std::snprintf(out, kNameSize, "%s", last);
}
