#include "BenchEngine.h"

#include "Engine/Base/Pool.h"
#include "Objects/AnimPath/AnimPath.h"
#include "Objects/Core/NamedCallbacks.h"
#include "Objects/Core/Object.h"
#include "Objects/SampleLevel.h"
#include "Objects/Physics/Physics.h"
#include "Scene/Graph/Node.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

namespace
{
void CountUpdate(GameObject* object, void*, uintptr_t)
{
    ++object->definitionWord;
}

// A pool of clipped objects with bodies and an Update callback, updated in one frame.
void BM_ObjectsUpdate(benchmark::State& state)
{
    Node_InitPool();
    KhPhysics_Init();
    const uint32_t sizes[kKhSizeCount] = {2048, 2048, 64, 1};
    KhWorld* world = KhWorld_Create(sizes);
    Objects_CreateManager();
    Objects_SetWorld(world);
    Pool* pool = Objects_CreatePool();
    const Vector3d half = {0.5f, 0.5f, 0.5f};
    for (int64_t i = 0; i < state.range(0); ++i)
    {
        ObjectDef def{};
        def.body = KhRigidBody_CreateBox(world, &half, 1.0f);
        def.mass = 1.0f;
        def.motionDamping = 0.1f;
        def.rotationDamping = 0.1f;
        def.parent = Objects_GetRootNode();
        def.clipping = 1;
        def.clipDistanceSq[0] = def.clipDistanceSq[1] = def.clipDistanceSq[2] = 100.0f * (i % 2 ? 1.0f : 1e6f);
        def.callbacks.update = CountUpdate;
        GameObject* object = Object_Create(pool, &def);
        const Vector3d at = {float(i % 32) * 2.0f, 0.0f, float(i / 32) * 2.0f};
        Object_SetPosition(object, &at, nullptr, nullptr);
        Object_Sync(object, kSyncAll);
    }
    for (auto _ : state)
        Objects_UpdatePool(pool, 1.0f / 60.0f);
    state.SetItemsProcessed(state.iterations() * state.range(0));
    Objects_DestroyAll();
    KhPhysics_Shutdown();
    Node_DestroyAll();
}
BENCHMARK(BM_ObjectsUpdate)->Arg(1000);

// The sample level's objects made from its scene's nodes (definitions read,
// meshes loaded from their caches, bodies built, constraints and the ferry's
// route made), then destroyed with their pool outside the clock.
void BM_LevelLoad(benchmark::State& state)
{
    bench::ScopedEngine engine;
    if (!engine.Started())
    {
        state.SkipWithError("no graphics device");
        return;
    }
    std::filesystem::copy(std::string(KILN_GAME_DIR) + "/DATA", "DATA", std::filesystem::copy_options::recursive);
    KhPhysics_Init();
    KhPick_Create();
    const uint32_t sizes[kKhSizeCount] = {256, 256, 256, 4};
    KhWorld* world = KhWorld_Create(sizes);
    NamedCallbacks_Init();
    test::RegisterSampleLevelTypes();
    Objects_CreateManager();
    Objects_SetWorld(world);
    int64_t objects = 0;
    for (auto _ : state)
    {
        ObjectDefs_Init();
        Pool* pool = Objects_CreatePool();
        ObjectDefs_LoadSceneObjects("Scenes\\Levels\\SampleLevel.lws", "Configs\\Objects", nullptr, pool);
        state.PauseTiming();
        objects += Pool_GetCount(pool);
        Objects_DestroyPool(pool);
        ObjectDefs_Shutdown();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(objects);
    Objects_DestroyAll();
    AnimPath_Shutdown();
    NamedCallbacks_Shutdown();
    KhPhysics_Shutdown();
}
BENCHMARK(BM_LevelLoad)->Unit(benchmark::kMillisecond);
} // namespace
