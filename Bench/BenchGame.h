// The game set up as a race finds it, for the benchmarks of racers and
// levels: the engine, a copy of the built game folder (without start-up
// logos), the game's set-up and interface, its physics world and an object
// manager with one pool, and the vehicles' module.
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
class ScopedGame
{
public:
    ScopedGame()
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
        NamedCallbacks_Init();
        ObjectDefs_Init();
        Objects_CreateManager();
        Objects_SetWorld(Game_GetPhysicsWorld());
        pool_ = Objects_CreatePool();
        Vehicles_Init();
        Game_SetFrameTime(0.04f);
    }
    ~ScopedGame()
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
    ScopedGame(const ScopedGame&) = delete;
    ScopedGame& operator=(const ScopedGame&) = delete;

    bool Started() const { return engine_.Started(); }
    Pool* GetPool() const { return pool_; }

private:
    ScopedEngine engine_;
    Pool* pool_ = nullptr;
};
} // namespace bench
