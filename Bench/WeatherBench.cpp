// The race's weather and spark streaks as a race frame runs them, in the
// sample data.
#include "BenchEngine.h"

#include "Engine/Data/Config.h"
#include "Game/Effects/Effects.h"
#include "Game/Waypoint/Waypoint.h"
#include "Game/Weather/Weather.h"
#include "Objects/Core/Object.h"
#include "Scene/Batch/LineBatch.h"
#include "Scene/Batch/Particle.h"
#include "Scene/Batch/QuadBatch.h"
#include "Scene/Graph/Node.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <string>

namespace
{
// Brings the sample data into the working folder, where relative paths such as the level's config
// file are looked up. Overwriting is allowed because std::filesystem::copy otherwise reports an
// error on a file that already exists, as after an earlier copy into the same folder.
void CopyGameData()
{
    std::filesystem::copy(std::string(KILN_GAME_DIR) + "/DATA", "DATA",
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
}

// "Rain_Heavy" round a camera driving along a ring of 64 waypoints with the
// mist of Circuit01 (every drop of the 768 alive), one frame an iteration.
void BM_WeatherUpdate(benchmark::State& state)
{
    bench::ScopedEngine engine;
    if (!engine.Started())
    {
        // SkipWithError only marks the run as failed, so the function must still return by itself.
        state.SkipWithError("no graphics device");
        return;
    }
    CopyGameData();
    const Vector3d up = {0, 1, 0};
    for (int i = 0; i < 64; ++i)
    {
        const float a = float(i) * 6.2831853f / 64.0f;
        const Vector3d at = {100.0f * std::sin(a), 0.0f, 100.0f * std::cos(a)};
        // The derivative of the position by a, so each waypoint faces along the ring: at a = 0 it
        // stands at (0, 0, 100) and faces +x.
        const Vector3d forward = {std::cos(a), 0.0f, -std::sin(a)};
        Waypoint_Add(&at, &forward, &up, float(i), 0, "__Waypoint");
    }
    Waypoint_Prepare();
    Weather* weather = Weather_Create();
    ConfigEntry* level = Config_Load("Configs\\Levels\\L01_Hell_01.cfg");
    Weather_ReadMist(weather, level);
    Config_Release(level);
    // Leaves type 3 as the only one enabled, the same type that is set below.
    for (int32_t type = 0; type < 7; ++type)
        Weather_SetTypeEnabled(weather, type, type == 3);
    Node* camera = Node_Create(nullptr);
    const Vector3d ground = {0, 0, 0};
    float t = 0.0f;
    auto frame = [&] {
        t += 0.04f;
        // The angle grows by 0.04 * 0.2 = 0.008 radians a frame, so at radius 100 the camera moves
        // about 0.8 units a frame and laps the ring in about 785 frames.
        const Vector3d at = {100.0f * std::sin(t * 0.2f), 3.0f, 100.0f * std::cos(t * 0.2f)};
        Node_SetWorldPosition(camera, &at);
        Weather_Update(weather, camera, &ground, 0.04f);
        Particle_UpdateAll(0.04f);
        // Emptied each frame so that quads do not pile up from one iteration to the next.
        QuadBatch_Clear();
    };
    // These 200 frames, 100 before the type is set and 100 after, run outside the timed loop, so
    // filling up the rain is not measured.
    for (int i = 0; i < 100; ++i)
        frame();
    Weather_SetType(weather, 3, 0.0f);
    for (int i = 0; i < 100; ++i)
        frame();
    for (auto _ : state)
        frame();
    // Read before the teardown below destroys the particles.
    state.counters["particles"] = double(Particle_GetCount());
    Weather_Destroy(&weather);
    Node_Destroy(&camera);
    Particle_DestroyAll();
    Waypoint_FreeAll();
}
BENCHMARK(BM_WeatherUpdate)->Unit(benchmark::kMicrosecond);

// Every one of the 500 streaks lit, faded and laid into the streak batch.
void BM_StreaksUpdate(benchmark::State& state)
{
    bench::ScopedEngine engine;
    if (!engine.Started())
    {
        state.SkipWithError("no graphics device");
        return;
    }
    CopyGameData();
    Objects_CreateManager();
    Pool* spawned = Objects_CreatePool();
    EffectsData_Load(spawned);
    const Vector3d a = {0, 1, 0}, b = {0.3f, 1.2f, 0};
    const int64_t count = state.range(0);
    for (int64_t i = 0; i < count; ++i)
        Effects_AddStreak(1000.0f, 0.5f, &a, &b);
    for (auto _ : state)
    {
        // Part of the timed work: without it the batch would keep the lines of earlier iterations.
        LineBatch_Clear(Effects_GetStreakBatch());
        // A tiny step, so that the streaks hardly age while measured: 10,000 iterations add up to
        // 1.0.
        Effects_UpdateStreaks(0.0001f);
    }
    state.counters["streaks"] = double(Effects_GetStreakCount());
    state.SetItemsProcessed(state.iterations() * count);
    EffectsData_Free();
    Objects_DestroyAll();
}
BENCHMARK(BM_StreaksUpdate)->Arg(500)->Unit(benchmark::kMicrosecond);
} // namespace
