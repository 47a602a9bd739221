// The list sizes: the capacities of the engine's record pools and of the
// physics world's pools, read from the plain-text "configs\listSizes.cfg"
// (a name and a count a line) over their defaults.
#pragma once

#include <cstdint>

enum GameListSize : uint32_t
{
    kListFrame,          // "frameList": nodes
    kListConfig,         // "configList": configuration entries
    kListConfigSet,      // "configSetList": configuration files
    kListLws,            // "lwsList": scenes
    kListLwsShared,      // "lwsSharedObjectList": the shared-scene name table
    kListMesh,           // "meshList"
    kListMeshShared,     // "meshSharedObjectList": the shared-mesh name table
    kListMeshMaterial,   // "meshMaterialList": read, not applied
    kListMeshTexture,    // "meshTextureList": read, not applied
    kListFont,           // "fontList"
    kListSprite3D,       // "sprite3DList": quad-batch textures
    kListParticle,       // "particleList"
    kListSoundFX,        // "soundFXList": sound lists
    kListViewport,       // "viewportList"
    kListKhRigidBody,    // "khtkrigidbody": the four physics capacities, in the
    kListKhActiveBody,   // "khtkactiverigidbody"  order the physics world takes them
    kListKhGeometry,     // "khtkgeometry"
    kListKhVehicle,      // "khtkvehicle"
    kListAnimTrigger,    // "animTriggerList": animation-trigger definitions
    kListAnimTriggerShare, // "animTriggerShareList": the animation-trigger cache
    kGameListSizeCount,
};

const char* GameData_GetListSizeName(uint32_t index);
void GameData_SetDefaultListSizes(uint32_t sizes[kGameListSizeCount]);
// Applies the file over the values given; a missing file changes nothing.
void GameData_LoadListSizes(uint32_t sizes[kGameListSizeCount]);
// Makes room in each engine pool for its count (the four physics
// capacities and the two mesh lists are not pools of the engine).
void Game_PreallocatePools(const uint32_t sizes[kGameListSizeCount]);

// The game's own list sizes, read at start-up.
uint32_t* Game_GetListSizes();
// The four physics capacities in the physics world's order.
const uint32_t* Game_GetPhysicsSizes();
