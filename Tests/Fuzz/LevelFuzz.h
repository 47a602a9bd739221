// The modules a race level is read and made with, started once in the fuzz
// working folder: files, configuration, nodes and scenes, a physics world
// and an object manager with the level-object pool.
#pragma once

#include "../Objects/Physics/Vehicle/VehicleModules.h"
#include "FuzzSupport.h"
#include "Objects/Core/NamedCallbacks.h"
#include "Objects/Core/Object.h"
#include "Objects/Physics/Physics.h"

namespace fuzz
{
struct Level
{
    KhWorld* world;
    Pool* pool;
};

inline Level& StartLevel()
{
    static Level level{};
    if (level.pool)
        return level;
    EnterWorkingFolder();
    test::VehicleModules_Start();
    KhPhysics_Init();
    KhPick_Create();
    const uint32_t sizes[kKhSizeCount] = {64, 64, 64, 4};
    level.world = KhWorld_Create(sizes);
    NamedCallbacks_Init();
    ObjectDefs_Init();
    Objects_CreateManager();
    Objects_SetWorld(level.world);
    level.pool = Objects_CreatePool();
    if (!level.world || !level.pool)
        std::abort();
    return level;
}

inline void Check(bool ok)
{
    if (!ok)
        std::abort();
}
} // namespace fuzz
