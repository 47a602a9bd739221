/*
 * Measures the small costs under every frame: hashing a 64-character string, taking and returning
 * one pool entry against malloc and free of the same size, walking a full pool with a callback,
 * and an engine update that has a single idle process to run.
 */
#include "BenchFolder.h"

#include "Engine/Base/Hash.h"
#include "Engine/Base/Pool.h"
#include "Engine/Core/App.h"
#include "Engine/Core/Process.h"
#include "Main/Main.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

namespace
{
void BM_HashString(benchmark::State& state)
{
    const std::string name(64, 'k');
    for (auto _ : state)
        benchmark::DoNotOptimize(Hash_String(name.c_str(), 1, 1));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 64);
}
BENCHMARK(BM_HashString);

// 64 bytes without padding, 4 for the hash and 60 of payload; the pool and malloc benchmarks share
// it so that their times compare.
struct Record
{
    uint32_t hash;
    char payload[60];
};

void BM_PoolAllocFree(benchmark::State& state)
{
    Pool* pool = Pool_Create(sizeof(Record), 4);
    // Done before the timing, so that the loop measures reuse of an entry and not the pool's
    // growth. Only one entry is out at a time.
    Pool_Preallocate(pool, 64);
    for (auto _ : state)
    {
        void* entry = Pool_Alloc(pool);
        benchmark::DoNotOptimize(entry);
        Pool_Free(pool, entry);
    }
    Pool_Release(&pool);
}
BENCHMARK(BM_PoolAllocFree);

void BM_MallocFree(benchmark::State& state)
{
    for (auto _ : state)
    {
        void* entry = std::malloc(sizeof(Record));
        benchmark::DoNotOptimize(entry);
        std::free(entry);
    }
}
BENCHMARK(BM_MallocFree);

// Does a real comparison that comes out 0 for each entry: BM_PoolForEach stores hashes 1 to 10000
// and looks for 0. A match would spoil its item count, which takes all 10000 entries as visited.
int NeverMatches(void* entry, void* data)
{
    return static_cast<Record*>(entry)->hash == *static_cast<uint32_t*>(data);
}

void BM_PoolForEach(benchmark::State& state)
{
    Pool* pool = Pool_Create(sizeof(Record), 4);
    for (uint32_t i = 0; i < 10000; ++i)
        static_cast<Record*>(Pool_Alloc(pool))->hash = i + 1;
    uint32_t missing = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(Pool_ForEach(pool, NeverMatches, &missing));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 10000);
    Pool_Release(&pool);
}
BENCHMARK(BM_PoolForEach);

Process* Idle(Process* p, float)
{
    return p;
}

void BM_EngineFrameEmpty(benchmark::State& state)
{
    bench::ScopedWorkingFolder folder;
    App_InitGlobals();
    App_InitRecord();
    Engine_InitModules();
    // Idle hands back the process it was given and does no work, which leaves the engine's own
    // cost per frame.
    Process_SetUpdate(Process_Create(), Idle);
    for (auto _ : state)
        Engine_Update();
}
BENCHMARK(BM_EngineFrameEmpty);
} // namespace
