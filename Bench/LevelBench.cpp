// A race's level and racers as the race sets them up: Circuit01 read and
// made again with its cache warm, the places of its sixteen racers, and a
// frame of its level objects and of its pickups' visibility.
#include "BenchRace.h"

#include "Engine/Base/Pool.h"
#include "Game/Data/GameData.h"
#include "Game/FrontEndData/FrontEndData.h"
#include "Game/LevelObjects/LevelObjects.h"
#include "Game/LevelObjects/PickupObject.h"
#include "Game/Mode/GameMode.h"
#include "Game/RaceSetup/RaceSetup.h"
#include "Game/Racers/Players.h"
#include "Game/Track/Track.h"
#include "Game/Vehicle/Vehicle.h"
#include "Game/Waypoint/Waypoint.h"
#include "Objects/AnimPath/AnimPath.h"
#include "Objects/Core/Object.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

namespace
{
constexpr const char* kLevel = "Configs\\Levels\\Circuit01.cfg";

// The game's set-up with its level-object types and count racers (one
// human) on the game's karts in a single race, Circuit01 loaded once.
class RaceLevel
{
public:
    explicit RaceLevel(uint32_t racers)
    {
        if (!race_.Started())
        {
            error = "no graphics device";
            return;
        }
        pool = race_.pool;
        GameData_Load();
        GameMode_Set(GAME_MODE_SINGLE_RACE); // every racer races, on a level with its pickups
        FrontEnd_GetData()->vehicleCount = kPlayerSlotCount;
        GameData_SetMaxVehicles(kPlayerSlotCount);
        LevelObjects_RegisterTypes();
        AnimPath_LoadSettings();
        Players_Init();
        Track_Init(pool);

        Game_SetRacerCount(racers);
        Game_SetHumanPlayerCount(1);
        for (uint32_t slot = 0; slot < racers; ++slot)
        {
            char name[64];
            std::snprintf(name, sizeof name, "Vehicles\\Config\\50cc\\Kart%02u.cfg", slot % 8);
            RaceSetup_SetVehicleConfig(name, slot);
            RaceSetup_SetSlotComputer(slot > 0, slot);
        }
        TruckMain_CreateRacers();
        if (Players_GetCount() != racers)
        {
            error = "not every racer was made";
            return;
        }
        RaceSetup_SetLevel(kLevel, 0);
        TruckMain_LoadTrackConfig(0);
        if (Waypoint_GetCount() == 0)
            error = "no racing line";
    }

    ~RaceLevel()
    {
        if (!race_.Started())
            return;
        Track_Shutdown();
        Players_Shutdown();
        Waypoint_FreeAll();
        AnimPath_Shutdown();
    }

    Pool* pool = nullptr;
    std::string error;

private:
    bench::RaceWorld race_;
};

// The level read again as a cup's next level reads it: its objects made from
// the map scene (definitions cached), the racing line, the sky dome and the
// fly-over, the racers put on the grid. The last level's objects go first,
// outside the timing.
void BM_TrackLoad(benchmark::State& state)
{
    RaceLevel level(16);
    if (!level.error.empty())
    {
        state.SkipWithError(level.error.c_str());
        return;
    }
    for (auto _ : state)
    {
        state.PauseTiming();
        Objects_EmptyPool(level.pool);
        state.ResumeTiming();
        TruckMain_LoadTrackConfig(0);
    }
    state.counters["objects"] = double(Pool_GetCount(level.pool));
    state.counters["waypoints"] = double(Waypoint_GetCount());
}
BENCHMARK(BM_TrackLoad)->Unit(benchmark::kMillisecond);

// Every frame's ranking of the racers on the level's racing line.
void BM_PlacesUpdate(benchmark::State& state)
{
    RaceLevel level(uint32_t(state.range(0)));
    if (!level.error.empty())
    {
        state.SkipWithError(level.error.c_str());
        return;
    }
    for (auto _ : state)
    {
        Players_UpdatePlaces();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PlacesUpdate)->Arg(16)->Unit(benchmark::kMicrosecond);

// A race frame's update of Circuit01's level objects (pickups, the pad, the
// trigger and its gate, the target, props and grounds) with sixteen racers
// on the grid.
void BM_LevelObjectsUpdate(benchmark::State& state)
{
    RaceLevel level(16);
    if (!level.error.empty())
    {
        state.SkipWithError(level.error.c_str());
        return;
    }
    Game_SetFrameTime(0.04f);
    for (auto _ : state)
    {
        Objects_UpdatePool(level.pool, 0.04f);
        benchmark::ClobberMemory();
    }
    state.counters["objects"] = double(Pool_GetCount(level.pool));
}
BENCHMARK(BM_LevelObjectsUpdate)->Unit(benchmark::kMicrosecond);

// Each of Circuit01's pickups asking how near the nearest human of the
// racers is, spinning and bobbing when it is in view.
void BM_PickupVisibility(benchmark::State& state)
{
    RaceLevel level(uint32_t(state.range(0)));
    if (!level.error.empty())
    {
        state.SkipWithError(level.error.c_str());
        return;
    }
    std::vector<GameObject*> pickups;
    Pool_ForEach(
        level.pool,
        [](void* entry, void* list) {
            if (PickupObject_IsPickup(static_cast<GameObject*>(entry)))
                static_cast<std::vector<GameObject*>*>(list)->push_back(static_cast<GameObject*>(entry));
            return 0;
        },
        &pickups);
    if (pickups.empty())
    {
        state.SkipWithError("no pickups on the level");
        return;
    }
    Game_SetFrameTime(0.04f);
    for (auto _ : state)
    {
        for (GameObject* pickup : pickups)
            PickupObject_UpdateVisual(pickup);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(pickups.size()));
    state.counters["pickups"] = double(pickups.size());
}
BENCHMARK(BM_PickupVisibility)->Arg(16)->Unit(benchmark::kMicrosecond);
} // namespace
