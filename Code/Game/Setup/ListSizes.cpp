/*
 * Holds one capacity for each engine record pool and physics pool, indexed by GameListSize.
 * Start-up copies the defaults into the shared array, lays the file's values over them, then hands
 * the array to the preallocation, and that order has to be kept. The physics capacities are read
 * out of the same array by pointer. The name and default tables carry no keys of their own and
 * must follow the enum's order.
 */
#include "Game/Setup/ListSizes.h"

#include "Engine/Base/Pool.h"
#include "Engine/Data/Config.h"
#include "Engine/Data/ListFile.h"
#include "Engine/Sound/SoundList.h"
#include "Objects/Physics/Physics.h"
#include "Scene/Anim/AnimTrigger.h"
#include "Scene/Anim/Scene.h"
#include "Scene/Batch/Particle.h"
#include "Scene/Batch/QuadBatch.h"
#include "Scene/Graph/Camera.h"
#include "Scene/Graph/Node.h"
#include "Scene/Mesh/Mesh.h"
#include "Scene/Sprite/Font.h"

namespace
{
// Game_GetPhysicsSizes hands out a bare pointer into the sizes, so the four entries must stay
// adjacent and in this order; moving one in the enum stops the build here.
static_assert(kListKhActiveBody - kListKhRigidBody == kKhSizeSyncedBodies &&
                  kListKhGeometry - kListKhRigidBody == kKhSizeGeometries &&
                  kListKhVehicle - kListKhRigidBody == kKhSizeVehicles,
              "the physics capacities lie in the physics world's order");

constexpr const char* kNames[kGameListSizeCount] = {
    "frameList",      "configList",          "configSetList",       "lwsList",         "lwsSharedObjectList",
    "meshList",       "meshSharedObjectList", "meshMaterialList",    "meshTextureList", "fontList",
    "sprite3DList",   "particleList",        "soundFXList",         "viewportList",    "khtkrigidbody",
    "khtkactiverigidbody", "khtkgeometry",   "khtkvehicle",         "animTriggerList", "animTriggerShareList",
};

// Matched by position: the sixth value, 3072, belongs to kListMesh.
constexpr uint32_t kDefaults[kGameListSizeCount] = {15360, 2048, 24,   1536, 1024, 3072, 513,  64,  256, 20,
                                                    140,   800,  800, 52,   1024, 1024, 1024, 16, 64,  128};

uint32_t g_sizes[kGameListSizeCount];

struct PoolSize
{
    // An index into the sizes, not a count.
    uint32_t list;
    Pool* (*pool)();
};

// In the order they are sized.
constexpr PoolSize kPools[] = {
    {kListFrame, Node_GetPool},
    {kListConfig, Config_GetEntryPool},
    {kListConfigSet, Config_GetFilePool},
    {kListLws, Scene_GetPool},
    {kListLwsShared, Scene_GetNameTable},
    {kListMesh, Mesh_GetPool},
    {kListMeshShared, Mesh_GetNameTable},
    {kListFont, Font_GetPool},
    {kListSprite3D, QuadBatch_GetTexturePool},
    {kListParticle, Particle_GetPool},
    {kListSoundFX, SoundList_GetPool},
    {kListViewport, Camera_GetViewportPool},
    {kListAnimTrigger, AnimTrigger_GetDefinitionPool},
    {kListAnimTriggerShare, AnimTrigger_GetCache},
};
} // namespace

const char* GameData_GetListSizeName(uint32_t index)
{
    return index < kGameListSizeCount ? kNames[index] : "";
}

void GameData_SetDefaultListSizes(uint32_t sizes[kGameListSizeCount])
{
    for (uint32_t i = 0; i < kGameListSizeCount; ++i)
        sizes[i] = kDefaults[i];
}

void GameData_LoadListSizes(uint32_t sizes[kGameListSizeCount])
{
    // The names are the keys looked for in the file, and a name's position is the slot its count
    // goes into.
    ListFile_ReadSizes("configs\\listSizes.cfg", kNames, sizes, kGameListSizeCount);
}

void Game_PreallocatePools(const uint32_t sizes[kGameListSizeCount])
{
    for (const PoolSize& entry : kPools)
        Pool_Preallocate(entry.pool(), static_cast<int32_t>(sizes[entry.list]));
}

uint32_t* Game_GetListSizes()
{
    return g_sizes;
}

const uint32_t* Game_GetPhysicsSizes()
{
    // Entry 0 here is entry 14 of the full list, "khtkrigidbody".
    return g_sizes + kListKhRigidBody;
}
