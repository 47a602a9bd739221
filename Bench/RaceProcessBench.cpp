// The race process as the game runs it on the sample circuit, entered
// through the launch path: its init under the loading screen, one race
// frame of computer racers in the running race, and one drawn frame of
// sixteen racers in one to four views.
#include "BenchGame.h"

#include "Engine/Base/Pool.h"
#include "Engine/Sound/SoundList.h"
#include "Game/App/GameType.h"
#include "Game/Data/GameData.h"
#include "Game/FrontEndData/FrontEndData.h"
#include "Game/Mode/GameMode.h"
#include "Game/Race/TruckMain.h"
#include "Game/Race/TruckMainInternal.h"
#include "Game/RaceSetup/RaceSetup.h"
#include "Game/Racers/Players.h"
#include "Game/Setup/ListSizes.h"
#include "FrontEnd/Loading/LoadingScreen.h"
#include "Objects/Core/Object.h"
#include "Scene/Anim/Scene.h"
#include "Scene/Batch/Particle.h"
#include "Scene/Batch/QuadBatch.h"
#include "Scene/Graph/Node.h"
#include "Scene/Mesh/Mesh.h"
#include "Scene/Graph/Camera.h"
#include "Scene/Sprite/Font.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

namespace
{
constexpr float kRaceFrame = 0.04f;
constexpr uint32_t kRacers = 16;

// The race setup the launch leaves: Circuit01, the racers on the karts in
// turn, the first of them human.
void SetUpRace(uint32_t racers, uint32_t humans)
{
    // The application process's set-up has run already (LoadedGame).
    if (Process* app = Process_GetCurrent())
        app->init = nullptr;
    RaceSetup_SetLevel("Configs\\Levels\\Circuit01.cfg", 0);
    RaceSetup_SetLevel("NONE", 1);
    FrontEnd_GetData()->vehicleCount = kPlayerSlotCount;
    GameData_SetMaxVehicles(kPlayerSlotCount);
    Game_SetRacerCount(racers);
    Game_SetHumanPlayerCount(humans);
    for (uint32_t slot = 0; slot < kPlayerSlotCount; ++slot)
    {
        char name[64];
        std::snprintf(name, sizeof name, "Vehicles\\Config\\50cc\\Kart%02u.cfg", slot % 8);
        RaceSetup_SetVehicleConfig(name, slot);
        RaceSetup_SetSlotComputer(slot >= humans, slot);
    }
    GameMode_Set(GAME_MODE_SINGLE_RACE);
    Game_SetState(GAME_STATE_GAME_TYPE);
    GameType_SetCurrent(0);
}

// The race process on the process stack over the loaded game, from its init
// to its shutdown.
class RaceProcess
{
public:
    RaceProcess(uint32_t racers, uint32_t humans)
    {
        if (!game_.Started())
            return;
        SetUpRace(racers, humans);
        Process_Update(0.0f); // the application process hands over
        Frame(0.0f);          // the race's init
        state_ = TruckMain_State();
        if (!state_)
            return;
        LoadingScreen_Select(kLoadingImageMain, 1); // the intro ends at once
    }

    ~RaceProcess()
    {
        if (TruckMain_State())
        {
            TruckMain_State()->quitRequest = 1;
            Frame(kRaceFrame);
        }
        LoadingScreen_End();
    }

    RaceProcess(const RaceProcess&) = delete;
    RaceProcess& operator=(const RaceProcess&) = delete;

    bool Started() const { return state_ != nullptr; }

    // Through the countdown and the start into the running race; with no
    // human the race is over at once, so its end state is held at 0 after
    // each frame where the benchmark stands in for the end rule.
    bool RunToRace()
    {
        for (int i = 0; i < 400 && state_->phase != kTruckPhaseRunning; ++i)
            Frame(kRaceFrame);
        return state_->phase == kTruckPhaseRunning;
    }

    // One engine frame: the update and the render, as the process stack runs them.
    void Frame(float dt)
    {
        Font_NewFrame();
        Process_Update(dt);
        QuadBatch_Reset();
    }

    // One undrawn race frame.
    void Update()
    {
        TruckMain_Update(Process_GetCurrent(), kRaceFrame);
        state_->endState = kTruckEndNone;
    }

    void Render()
    {
        Camera_MainUpdate(1);
        TruckMain_Render(Process_GetCurrent());
        Camera_MainUpdate(0);
        QuadBatch_Reset();
        Camera_Present();
        RwEngineFinish();
    }

private:
    bench::LoadedGame game_;
    TruckMainState* state_ = nullptr;
};

// The race's init on Circuit01 with sixteen racers, one human, its files
// already cached; the counts of the engine's pools after it are reported.
void BM_RaceInit(benchmark::State& state)
{
    bench::LoadedGame game;
    if (!game.Started())
    {
        state.SkipWithError("no graphics device");
        return;
    }
    uint32_t objects = 0, racers = 0;
    struct Counted
    {
        const char* name;
        Pool* (*pool)();
        GameListSize size;
        int32_t count;
    } pools[] = {{"nodes", Node_GetPool, kListFrame, 0},     {"meshes", Mesh_GetPool, kListMesh, 0},
                 {"scenes", Scene_GetPool, kListLws, 0},     {"fonts", Font_GetPool, kListFont, 0},
                 {"particles", Particle_GetPool, kListParticle, 0}, {"soundLists", SoundList_GetPool, kListSoundFX, 0}};
    for (auto _ : state)
    {
        state.PauseTiming();
        SetUpRace(kRacers, 1);
        Process_Update(0.0f); // the application process hands over
        Process* race = Process_GetCurrent();
        state.ResumeTiming();
        TruckMain_Init(race);
        state.PauseTiming();
        race->init = nullptr; // done here, not by the stack
        objects = static_cast<uint32_t>(Pool_GetCount(TruckMain_GetLevelObjects()));
        racers = Players_GetCount();
        for (Counted& c : pools)
            c.count = Pool_GetCount(c.pool());
        TruckMain_State()->quitRequest = 1;
        Process_Update(0.0f);
        LoadingScreen_End();
        state.ResumeTiming();
    }
    state.counters["levelObjects"] = objects;
    state.counters["racers"] = racers;
    // Each pool's count after the init beside the list size it is made with.
    uint32_t sizes[kGameListSizeCount];
    GameData_SetDefaultListSizes(sizes);
    GameData_LoadListSizes(sizes);
    for (const Counted& c : pools)
    {
        state.counters[c.name] = c.count;
        state.counters[std::string(c.name) + "Size"] = sizes[c.size];
    }
}
BENCHMARK(BM_RaceInit)->Unit(benchmark::kMillisecond)->Iterations(5);

// One undrawn race frame of N computer racers in the running race.
void BM_RaceStep(benchmark::State& state)
{
    RaceProcess race(static_cast<uint32_t>(state.range(0)), 0);
    if (!race.Started() || !race.RunToRace())
    {
        state.SkipWithError("no race");
        return;
    }
    for (int i = 0; i < 75; ++i)
        race.Update(); // three seconds into the race
    for (auto _ : state)
        race.Update();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RaceStep)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond);

// One drawn frame of sixteen racers, V of them human with a view each, at 640 by 480, waited for.
void BM_RaceRender(benchmark::State& state)
{
    RaceProcess race(kRacers, static_cast<uint32_t>(state.range(0)));
    if (!race.Started() || !race.RunToRace())
    {
        state.SkipWithError("no race");
        return;
    }
    for (int i = 0; i < 75; ++i)
        race.Update();
    for (auto _ : state)
        race.Render();
}
BENCHMARK(BM_RaceRender)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond);
} // namespace
