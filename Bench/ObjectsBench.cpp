/*
 * Times game objects in three settings: a plain pool update, the loading of a whole level, and
 * crates sliding on a track with contact callbacks. Each benchmark brings up physics, a world and
 * the object manager itself, ties the world to the manager before making a pool, and takes the
 * objects down before the physics. The callbacks do no more than count in a field of the object,
 * and the contact benchmark adds those counts up at the end.
 */
#include "BenchEngine.h"
#include "BenchFolder.h"

#include "Engine/Base/Pool.h"
#include "Engine/Data/FileSys.h"
#include "Objects/AnimPath/AnimPath.h"
#include "Objects/Core/NamedCallbacks.h"
#include "Objects/Core/Object.h"
#include "Objects/SampleLevel.h"
#include "Objects/Physics/Physics.h"
#include "Scene/Graph/Node.h"
#include "Scene/Lwo/Lwo.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

namespace
{
// Does next to nothing, so the time measured is nearly all the pool's own work around the
// callback.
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
        // These are squared distances. Odd objects get 100, which is 10 units, and even ones 1e8,
        // which is 10,000 units. On a grid about 62 units wide, the two halves can thus fall on
        // different sides of their clip distance in the same frame.
        def.clipDistanceSq[0] = def.clipDistanceSq[1] = def.clipDistanceSq[2] = 100.0f * (i % 2 ? 1.0f : 1e6f);
        def.callbacks.update = CountUpdate;
        GameObject* object = Object_Create(pool, &def);
        // Rows of 32, 2 units apart: object 33 stands at x 2, z 2. The boxes are 1 unit wide, so
        // neighbours start without touching.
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
    // The scene and its configurations are opened by relative names, so the game's data has to be
    // in the current folder before the first load.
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
        // Definitions and pool are made anew in every pass and dropped at its end, so each pass
        // reads the definitions again. Setting them up is inside the measured time.
        ObjectDefs_Init();
        Pool* pool = Objects_CreatePool();
        ObjectDefs_LoadSceneObjects("Scenes\\Levels\\SampleLevel.lws", "Configs\\Objects", nullptr, pool);
        state.PauseTiming();
        // Counted while the pool still exists. The sum runs over all passes, so the reported rate
        // is objects made per second, not levels.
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

// Adds one to the crate's own counter at each call; SlideCrates sums the counters after the last
// frame.
void CountContact(GameObject* object, void*, uintptr_t)
{
    ++object->definitionWord;
}

// The frames of BM_ContactEvents on the track.
void SlideCrates(benchmark::State& state, KhWorld* world, Pool* pool)
{
    const int count = int(state.range(0));
    const Vector3d half = {0.6f, 0.3f, 0.9f};
    std::vector<GameObject*> crates;
    for (int i = 0; i < count; ++i)
    {
        ObjectDef def{};
        def.body = KhRigidBody_CreateBox(world, &half, 100.0f);
        def.mass = 100.0f;
        def.friction = 0.3f;
        def.active = 1;
        def.parent = Objects_GetRootNode();
        def.callbacks.collision = CountContact;
        GameObject* crate = Object_Create(pool, &def);
        Object_Sync(crate, kSyncAll);
        // Events are switched on body by body, in addition to the collision callback set in the
        // definition.
        KhRigidBody_EnableCollisionEvents(world, crate->body);
        crates.push_back(crate);
    }
    // Half on each straight, in two lanes, rows 8 m apart, sliding along it at 8 m/s.
    auto drop = [&] {
        // Puts every crate back at its start with the same velocity and no spin, so each second of
        // sliding begins alike.
        const Vector3d up = {0, 1, 0}, still = {0, 0, 0};
        for (int i = 0; i < count; ++i)
        {
            const bool first = i % 2 == 0;
            // The index picks the straight by its lowest bit, the lane by the next and the row by
            // the rest, four crates to a row. Crate 6 goes on the first straight, lane 2.5, row 1:
            // x is -92, y is 0.92 and z is -57.5.
            const float row = float(i / 4), lane = i / 2 % 2 ? 2.5f : -2.5f;
            const Vector3d at = {first ? -100.0f + 8.0f * row : 100.0f - 8.0f * row, 0.8f + 0.02f * float(i % 7),
                                 (first ? -60.0f : 60.0f) + lane};
            const Vector3d forward = {first ? 1.0f : -1.0f, 0, 0}, slide = {8.0f * forward.x, 0, 0};
            KhRigidBody_SetTransform(crates[i]->body, &at, &up, &forward);
            KhRigidBody_SetLinearVelocity(crates[i]->body, &slide);
            KhRigidBody_SetAngularVelocity(crates[i]->body, &still);
            // Made active again after the move, since a crate may have come to rest since the last
            // drop.
            KhRigidBody_SetActive(crates[i]->body, 1);
        }
    };
    drop();
    int64_t frame = 0;
    for (auto _ : state)
    {
        Objects_UpdatePool(pool, 0.04f);
        KhWorld_Step(world, 0.04f);
        // 25 frames of 0.04 s make one second, in which a crate at 8 m/s covers at most about the
        // 8 m between rows.
        if (++frame % 25 == 0)
        {
            state.PauseTiming();
            drop();
            state.ResumeTiming();
        }
    }
    int64_t contacts = 0;
    for (GameObject* crate : crates)
        contacts += crate->definitionWord;
    // The average is for all crates together, not for one. If the loop never ran, frame is 0 and
    // the sum is divided by 1 instead.
    state.counters["contacts/frame"] = benchmark::Counter(double(contacts) / double(frame > 0 ? frame : 1));
    state.SetItemsProcessed(state.iterations() * count);
}

// Kart-sized crates with Collision callbacks dropped onto both straights of
// the sample 20,000-triangle loop road, built from the game folder's model as
// a level builds it, sliding along them; every second (outside the clock)
// they are dropped again. One race frame of 0.04 s: the pools' update and the
// world step, whose contact events reach the crates.
void BM_ContactEvents(benchmark::State& state)
{
    bench::ScopedWorkingFolder folder;
    std::filesystem::create_directories("DATA/Tracks");
    std::filesystem::copy(std::string(KILN_GAME_DIR) + "/DATA/Tracks", "DATA/Tracks",
                          std::filesystem::copy_options::recursive);
    FileSys_Init();
    Cache_Init(6);
    Lwo_Init();
    Node_InitPool();
    KhPhysics_Init();
    const uint32_t sizes[kKhSizeCount] = {256, 256, 64, 1};
    KhWorld* world = KhWorld_Create(sizes);
    KhPick_Create();
    Objects_CreateManager();
    Objects_SetWorld(world);
    ObjectCollision_RegisterListeners();
    KhRigidBody* track = KhRigidBody_CreateFromModelUnscaled("Tracks\\Sample\\Track.lwo", world, 0.0f, kKhModelMesh);
    if (track)
    {
        const Vector3d origin = {0, 0, 0};
        KhWorld_AddRigidBody(world, track, &origin, nullptr, nullptr);
        KhPick_AddRigidBody(track);
        // Runs only when the track is there to slide on. Without it the benchmark is marked as
        // skipped, but control still reaches the teardown below.
        SlideCrates(state, world, Objects_CreatePool());
    }
    else
        state.SkipWithError("no sample track");
    // Objects go first, because their bodies belong to the physics world and their parent is the
    // root node, both of which are taken down next.
    Objects_DestroyAll();
    KhPhysics_Shutdown();
    Node_DestroyAll();
    FileSys_Shutdown();
}
BENCHMARK(BM_ContactEvents)->Arg(100)->Unit(benchmark::kMicrosecond);
} // namespace
