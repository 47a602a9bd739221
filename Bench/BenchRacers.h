// The game's set-up for the benchmarks of racers: the engine, a copy of the
// built game folder without start-up logos, the game's start-up, its physics
// world, the object system with a pool for racers and the vehicle records;
// all shut down again in reverse.
#pragma once

#include "BenchEngine.h"

#include "Game/Data/GameData.h"
#include "Game/Physics/GamePhysics.h"
#include "Game/Setup/Startup.h"
#include "Game/Vehicle/Vehicle.h"
#include "Interface/KiInterface.h"
#include "Objects/Core/NamedCallbacks.h"
#include "Objects/Core/Object.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace bench
{
class RacerSetUp
{
public:
    RacerSetUp()
    {
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        if (!engine_.Started())
            return;
        std::filesystem::copy(std::string(KILN_GAME_DIR) + "/DATA", "DATA",
                              std::filesystem::copy_options::recursive |
                                  std::filesystem::copy_options::overwrite_existing);
        for (const char* list : {"DATA/Configs/Logos.cfg", "DATA/Configs/EndLogos.cfg"})
            std::filesystem::resize_file(list, 0);
        Game_PreInit();
        KiInterface_Init();
        Game_CreatePhysicsWorld();
        world = Game_GetPhysicsWorld();
        NamedCallbacks_Init();
        ObjectDefs_Init();
        Objects_CreateManager();
        Objects_SetWorld(world);
        pool = Objects_CreatePool();
        Vehicles_Init();
        Game_SetFrameTime(0.04f);
    }

    ~RacerSetUp()
    {
        if (!engine_.Started())
            return;
        Objects_DestroyAll();
        ObjectDefs_Shutdown();
        NamedCallbacks_Shutdown();
        Vehicles_Free();
        Game_DestroyPhysicsWorld();
        KiInterface_Shutdown();
        Game_FreeSetup();
        GameData_Reset();
    }

    bool Started() const { return engine_.Started(); }

    KhWorld* world = nullptr;
    Pool* pool = nullptr;

private:
    ScopedEngine engine_;
};
} // namespace bench
