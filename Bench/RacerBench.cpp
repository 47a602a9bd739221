// The racers' vehicles as a race runs them: the game's karts on the sample
// road, rolling along it, with their records, sounds and chase cameras.
#include "BenchRace.h"

#include "Engine/Base/Pool.h"
#include "Engine/Data/Config.h"
#include "Engine/Sound/SoundList.h"
#include "Game/Camera/RaceCamera.h"
#include "Game/Effects/Effects.h"
#include "Game/Vehicle/Vehicle.h"
#include "Objects/Core/Object.h"
#include "Scene/Batch/Particle.h"
#include "Scene/Batch/QuadBatch.h"
#include "Scene/Graph/Node.h"
#include "Scene/Lwo/Lwo.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace
{
const char* const kRoad = "Tracks\\Sample\\Track";

// The game's set-up, its physics world with the sample road, and count of
// its karts (Kart00 to Kart07 in turn) in rows on the road, rolling forward
// at 15 m/s, their sound lists and engine tuning read.
class Grid
{
public:
    explicit Grid(int count)
    {
        if (!race_.Started())
        {
            error = "no graphics device";
            return;
        }
        KhRigidBody* road = KhRigidBody_CreateFromModel(kRoad, race_.world, 0.0f, kKhModelMesh, 1, 1, 1);
        LwoObject* line = Lwo_Load(kRoad, -1);
        if (!road || !line || line->pointCount < 5 * 200)
        {
            Lwo_Destroy(&line);
            error = "no sample road";
            return;
        }
        const Vector3d origin = {0, 0, 0};
        KhWorld_AddRigidBody(race_.world, road, &origin, nullptr, nullptr);
        KhPick_AddRigidBody(road);

        for (int n = 0; n < count; ++n)
        {
            char name[64];
            std::snprintf(name, sizeof name, "Vehicles\\Config\\50cc\\Kart%02d.cfg", n % 8);
            GameObject* racer = race_.AddKart(name);
            if (!racer)
            {
                error = std::string("no ") + name;
                break;
            }
            ConfigEntry* config = Config_Load(name);
            Vehicle_ReadEngineSoundConfig(racer, config, 0, 0);
            Config_Release(config);

            // Rows of four across the road, 6 m apart.
            const uint32_t row = 5 * (20 + 2 * uint32_t(n / 4));
            const Vector3d& left = line->points[row];
            const Vector3d& right = line->points[row + 4];
            const Vector3d& ahead = line->points[row + 5 + 2];
            const float across = (float(n % 4) + 0.5f) / 4.0f;
            const Vector3d at = {left.x + (right.x - left.x) * across, left.y + 0.5f,
                                 left.z + (right.z - left.z) * across};
            Vector3d forward = {ahead.x - line->points[row + 2].x, 0, ahead.z - line->points[row + 2].z};
            Vec3_Normalize(&forward);
            Object_SetPosition(racer, &at, &g_upAxis, &forward);
            const Vector3d speed = {forward.x * 15.0f, 0, forward.z * 15.0f};
            KhRigidBody_SetLinearVelocity(racer->body, &speed);
            racers.push_back(racer);
        }
        Lwo_Destroy(&line);
        for (int frame = 0; frame < 10; ++frame)
            Frame();
    }

    // One race frame: throttle on, the physics step.
    void Frame()
    {
        for (GameObject* racer : racers)
            KhVehicle_SetControls(Vehicle_GetPhysicsVehicle(racer), 0.0f, -0.6f, 0, 0);
        KhWorld_Step(Game_GetPhysicsWorld(), 0.04f);
    }

    std::vector<GameObject*> racers;
    std::string error;

private:
    bench::RaceWorld race_;
};

// The motion sample of every racer, as the ground check takes it each frame.
void BM_VehicleSampleState(benchmark::State& state)
{
    Grid grid(int(state.range(0)));
    if (!grid.error.empty())
    {
        state.SkipWithError(grid.error.c_str());
        return;
    }
    for (auto _ : state)
    {
        for (GameObject* racer : grid.racers)
            Vehicle_SampleState(racer);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_VehicleSampleState)->Arg(16)->Unit(benchmark::kMicrosecond);

// Every racer's engine and skid sounds as each is updated on its turn in the
// running race: four layers' gains and pitches, the skid's level and pitch.
void BM_EngineSoundUpdate(benchmark::State& state)
{
    Grid grid(int(state.range(0)));
    if (!grid.error.empty())
    {
        state.SkipWithError(grid.error.c_str());
        return;
    }
    for (GameObject* racer : grid.racers)
    {
        Vehicle_StartEngineSounds(racer);
        Vehicle_SampleState(racer);
    }
    const VehicleSoundFrame running{kRacePhaseRunning, 0, 0};
    for (auto _ : state)
        for (GameObject* racer : grid.racers)
            Vehicle_UpdateEngineSound(racer, &running);
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.counters["sound_entries"] = double(Pool_GetCount(SoundList_GetPool()));
}
BENCHMARK(BM_EngineSoundUpdate)->Arg(16)->Unit(benchmark::kMicrosecond);

// Four players' chase cameras following their karts, each frame, their line
// picks against the road as often as they take them.
void BM_RaceCameraUpdate(benchmark::State& state)
{
    Grid grid(int(state.range(0)));
    if (!grid.error.empty())
    {
        state.SkipWithError(grid.error.c_str());
        return;
    }
    std::vector<RaceCamera*> cameras;
    for (size_t i = 0; i < grid.racers.size(); ++i)
    {
        RaceCamera* camera = RaceCamera_Create(int32_t(i));
        char name[64];
        std::snprintf(name, sizeof name, "Vehicles\\Config\\50cc\\Kart%02d.cfg", int(i % 8));
        ConfigEntry* config = Config_Load(name);
        RaceCamera_ReadConfig(camera, config, 1, nullptr);
        Config_Release(config);
        RaceCamera_SetTarget(camera, KhVehicle_GetVisualNode(Vehicle_GetPhysicsVehicle(grid.racers[i])));
        RaceCamera_Reset(camera);
        cameras.push_back(camera);
    }
    for (auto _ : state)
        for (RaceCamera* camera : cameras)
            RaceCamera_Update(camera, 0.04f);
    state.SetItemsProcessed(state.iterations() * state.range(0));
    for (RaceCamera*& camera : cameras)
        RaceCamera_Destroy(&camera);
}
BENCHMARK(BM_RaceCameraUpdate)->Arg(4)->Unit(benchmark::kMicrosecond);

// Every racer's effects in one race frame at their caps: a damaged kart under
// turbo on the handbrake smoking, puffing at its wheels and lighting its
// lamps, with its shadow, and the particles moved on.
void BM_VehicleEffects(benchmark::State& state)
{
    Grid grid(int(state.range(0)));
    if (!grid.error.empty())
    {
        state.SkipWithError(grid.error.c_str());
        return;
    }
    Pool* spawned = Objects_CreatePool();
    EffectsData_Load(spawned);
    for (GameObject* racer : grid.racers)
    {
        Vehicle_SampleState(racer);
        Vehicle_SetDamage(racer, 5.0f);
        Vehicle_SetTurboTime(racer, 1000.0f);
        Vehicle_SetBraking(racer, 1);
    }
    auto frame = [&grid] {
        for (GameObject* racer : grid.racers)
        {
            Vehicle_UpdateWheelEffects(racer, 0.04f);
            Vehicle_UpdateLights(racer);
            Vehicle_UpdateWater(racer, 0.04f);
        }
        Particle_UpdateAll(0.04f);
        QuadBatch_Clear();
    };
    for (int i = 0; i < 50; ++i)
        frame();
    for (auto _ : state)
        frame();
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.counters["particles"] = double(Particle_GetCount());
    Particle_DestroyAll();
    EffectsData_Free();
}
BENCHMARK(BM_VehicleEffects)->Arg(16)->Unit(benchmark::kMicrosecond);
} // namespace
