// The game's set-up with its physics world and an object pool, on the engine
// in a working folder of its own holding the game's data, for the benchmarks
// of racers; and the karts of the game as racer objects in it.
#pragma once

#include "BenchEngine.h"
#include "../Tests/Game/Vehicle/RaceObjects.h"

#include "Game/Data/GameData.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace bench
{
class RaceWorld
{
public:
    RaceWorld()
    {
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        if (!engine_.Started())
            return;
        std::filesystem::copy(std::string(KILN_GAME_DIR) + "/DATA", "DATA",
                              std::filesystem::copy_options::recursive |
                                  std::filesystem::copy_options::overwrite_existing);
        for (const char* list : {"DATA/Configs/Logos.cfg", "DATA/Configs/EndLogos.cfg"})
            std::filesystem::resize_file(list, 0);
        const test::RaceObjects objects = test::StartRaceObjects();
        world = objects.world;
        pool = objects.pool;
        Game_SetFrameTime(0.04f);
    }

    ~RaceWorld()
    {
        if (!engine_.Started())
            return;
        test::StopRaceObjects();
        GameData_Reset();
    }

    RaceWorld(const RaceWorld&) = delete;
    RaceWorld& operator=(const RaceWorld&) = delete;

    bool Started() const { return engine_.Started(); }

    // The kart of the configuration as a racer object in the pool; none when
    // it does not load.
    GameObject* AddKart(const char* config) const
    {
        KhVehicle* kart = KhVehicle_Create(world, config, Objects_GetRootNode(), KhPick_GetSolver(), 1);
        return kart ? test::MakeVehicleObject(kart, pool) : nullptr;
    }

    KhWorld* world = nullptr;
    Pool* pool = nullptr;

private:
    ScopedEngine engine_;
};
} // namespace bench
