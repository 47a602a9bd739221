/*
 * Times one frame of two kinds of game object in a full race world: crowd objects with racers
 * close by, and a missile flying over flat ground. Each benchmark registers the callbacks and
 * reads the settings its objects need before creating any, then times Objects_UpdatePool on the
 * pool that holds them. Missiles live in a separate pool, which the game code reaches through the
 * race links. At the end the timed pool is emptied before the settings are freed, and the race
 * world, declared first, is destroyed last.
 */
#include "BenchRace.h"

#include "Engine/Base/Pool.h"
#include "Game/Effects/Effects.h"
#include "Game/HitMode/HitMode.h"
#include "Game/RaceLinks/RaceLinks.h"
#include "Game/Vehicle/VehicleInternal.h"
#include "Game/Weapons/Weapons.h"
#include "Game/WeaponsData/WeaponsData.h"
#include "Objects/Core/NamedCallbacks.h"
#include "Objects/Core/Object.h"
#include "Objects/Physics/Physics.h"
#include "Scene/Graph/Node.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{
// Equal to the frame time that RaceWorld gives the game; change both together.
constexpr float kFrame = 0.04f;

// Global because the lambda in the race links captures nothing and so cannot carry the pool
// itself.
Pool* g_spawned = nullptr;

// One frame of the hit-mode objects: the level's spectators on their clips,
// some by distance, with sixteen racers as touchers near them.
void BM_HitModeUpdate(benchmark::State& state)
{
    bench::RaceWorld race;
    if (!race.Started())
    {
        state.SkipWithError("no engine");
        return;
    }
    HavokUtils_HitModeObject_RegisterCallbacks();
    HavokUtils_HitModeObject_ReadConfig();
    Node* viewer = Node_Create(nullptr);
    HavokUtils_HitModeObject_SetViewer(viewer);
    // Held by pointer so that the addresses put into the definitions stay valid while the vector
    // grows.
    std::vector<std::unique_ptr<ObjectSharedValues>> values;
    for (int64_t i = 0; i < state.range(0); ++i)
    {
        values.push_back(std::make_unique<ObjectSharedValues>());
        ObjectSharedValues* v = values.back().get();
        v->floats[7] = 3.0f;
        // Bit 11 is set for all and bit 12 for odd indices only, so half the objects run with each
        // setting: 0x800 and 0x1800.
        v->bools = 1u << 11 | (i % 2 ? 1u << 12 : 0u);
        ObjectDef def{};
        def.node = Node_Create(Objects_GetRootNode());
        def.animSet = AnimSet_Load("Scenes\\Anims\\Crowd", "ANIM", def.node, nullptr);
        def.sharedValues = v;
        def.callbacks.constructor = HavokUtils_HitModeObject_Constructor;
        def.callbacks.destructor = HavokUtils_HitModeObject_Destructor;
        def.callbacks.update = HavokUtils_HitModeObject_Update;
        GameObject* object = Object_Create(race.pool, &def);
        // Rows of ten, 4 m apart: object 37 stands at x = 28, z = 12.
        const Vector3d at = {float(i % 10) * 4.0f, 0.0f, float(i / 10) * 4.0f};
        Node_SetPosition(object->node, &at);
        Node_SyncWorld(object->node);
    }
    Pool* touchers = Objects_CreatePool();
    for (int i = 0; i < 16; ++i)
    {
        ObjectDef def{};
        GameObject* toucher = Object_Create(touchers, &def);
        // A line across the crowd at z = 20, from x = 0 to 37.5, so it spans the full 36 m width
        // of the rows. The touchers have their own pool, which keeps their updates out of the
        // timing.
        const Vector3d at = {float(i) * 2.5f, 0.0f, 20.0f};
        Node_SetPosition(toucher->node, &at);
        Node_SyncWorld(toucher->node);
        HavokUtils_HitModeObject_AddToucher(toucher);
    }
    for (auto _ : state)
        Objects_UpdatePool(race.pool, kFrame);
    state.SetItemsProcessed(state.iterations() * state.range(0));
    Objects_EmptyPool(race.pool);
    HavokUtils_HitModeObject_Clear();
    HavokUtils_HitModeObject_Free();
    Node_Destroy(&viewer);
}
BENCHMARK(BM_HitModeUpdate)->Arg(100)->Unit(benchmark::kMicrosecond);

// One missile update: its ground test and the five-step sweep over the
// ground, fired again from the kart whenever its life runs out.
void BM_MissileSweep(benchmark::State& state)
{
    bench::RaceWorld race;
    if (!race.Started())
    {
        state.SkipWithError("no engine");
        return;
    }
    g_spawned = Objects_CreatePool();
    RaceLinks links{};
    links.spawnedObjects = [] { return g_spawned; };
    RaceLinks_Set(&links);
    ObjectCollision_RegisterListeners();
    Missile_RegisterCallbacks();
    WeaponsData_Load();
    // Half sizes: with its centre 1 m below zero, the box has its top face exactly at height 0.
    const Vector3d half = {200.0f, 1.0f, 200.0f};
    KhRigidBody* ground = KhRigidBody_CreateBox(race.world, &half, 0.0f);
    const Vector3d below = {0.0f, -1.0f, 0.0f};
    KhWorld_AddRigidBody(race.world, ground, &below, nullptr, nullptr);
    KhPick_AddRigidBody(ground);
    GameObject* kart = race.AddKart("Configs\\Vehicles\\Kart.cfg");
    if (!kart)
    {
        state.SkipWithError("no kart");
        return;
    }
    // Starting at z = -150 and facing +z leaves 350 m of ground ahead before the edge at 200.
    const Vector3d start = {0.0f, 0.6f, -150.0f};
    const Vector3d forward = {0.0f, 0.0f, 1.0f};
    Object_SetPosition(kart, &start, &g_upAxis, &forward);
    Vehicle_SampleState(kart);
    Vehicle* v = VehicleOf(kart);
    // The first weapon is filled in by hand, so the shot does not depend on what the kart's
    // configuration arms it with.
    v->weapons[0].fire = Missile_Fire;
    v->weapons[0].outlet = {0.0f, 0.5f, 2.0f};
    v->weapons[0].speed = 60.0f;
    v->weaponCount = 1;
    for (auto _ : state)
    {
        // True on the first pass and again whenever the last missile has gone. Firing is kept out
        // of the timing, so only updates are measured.
        if (Pool_GetCount(g_spawned) == 0)
        {
            state.PauseTiming();
            Missile_Fire(kart);
            state.ResumeTiming();
        }
        Objects_UpdatePool(g_spawned, kFrame);
    }
    // Missiles go first, while the weapon data and the race links are still in place.
    Objects_EmptyPool(g_spawned);
    WeaponsData_Free();
    RaceLinks_Set(nullptr);
}
BENCHMARK(BM_MissileSweep)->Unit(benchmark::kMicrosecond);
} // namespace
