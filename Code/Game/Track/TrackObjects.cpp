// What the race keeps of the level's objects: the respawn points, and the
// mission objectives that objects report by name.
#include "Game/Track/TrackInternal.h"

#include "Engine/Base/Hash.h"
#include "Engine/Base/Memory.h"
#include "Engine/Base/Pool.h"
#include "Objects/Core/NamedCallbacks.h"
#include "Objects/Core/Object.h"

#include <algorithm>

namespace
{
// Builds the level's list of respawn points and keeps the values that objectives report, both in
// the shared track state. The list comes from two walks over the object pool with one callback:
// the first counts the objects whose group hash matches, the second stores them in an array of
// that size. The object pool and the group hash function must be set before the collection, or the
// list stays empty. The array holds pointers only, so it must be collected again when the level's
// objects change.
struct RespawnScan
{
    uint32_t hash;
    TrackGroupHashFn groupHash;
    GameObject** out; // none while counting
    uint32_t count;
};

int ScanRespawn(void* entry, void* data)
{
    auto* scan = static_cast<RespawnScan*>(data);
    auto* object = static_cast<GameObject*>(entry);
    if (scan->groupHash(object) == scan->hash)
    {
        if (scan->out)
            scan->out[scan->count] = object;
        ++scan->count;
    }
    return 0;
}
} // namespace

void Track_CollectRespawnPoints()
{
    TrackState& track = Track_State();
    // Freed before the checks, so that each early return below leaves no points instead of the
    // last level's pointers.
    Track_FreeRespawnPoints();
    if (!track.levelObjects || !track.groupHash)
        return;
    RespawnScan scan = {Hash_String("RESPAWN", 1, 1), track.groupHash, nullptr, 0};
    Pool_ForEach(track.levelObjects, ScanRespawn, &scan);
    if (scan.count == 0)
        return;
    scan.out = static_cast<GameObject**>(Mem_Calloc(sizeof(GameObject*) * scan.count, alignof(GameObject*)));
    if (!scan.out)
        return;
    const uint32_t counted = scan.count;
    // The count is also the write index, so the storing pass has to start again from 0.
    scan.count = 0;
    Pool_ForEach(track.levelObjects, ScanRespawn, &scan);
    track.respawnPoints = scan.out;
    track.respawnCount = std::min(scan.count, counted);
}

void Track_FreeRespawnPoints()
{
    TrackState& track = Track_State();
    Mem_Free(track.respawnPoints);
    track.respawnPoints = nullptr;
    track.respawnCount = 0;
}

uint32_t Track_GetRespawnCount()
{
    return Track_State().respawnCount;
}

GameObject* Track_GetRespawnPoint(uint32_t index)
{
    const TrackState& track = Track_State();
    return index < track.respawnCount ? track.respawnPoints[index] : nullptr;
}

void Track_SetGroupHashFn(TrackGroupHashFn fn)
{
    Track_State().groupHash = fn;
}

void Track_RegisterCallbacks()
{
    NamedCallbacks_Register("TruckMain_MissionObjectiveActivated", &TruckMain_MissionObjectiveActivated);
}

void TruckMain_MissionObjectiveActivated(uint32_t value)
{
    TrackState& track = Track_State();
    // Reports beyond kTrackObjectives are dropped and the earlier ones keep their slots.
    if (track.objectiveCount < kTrackObjectives)
        track.objectives[track.objectiveCount++] = value;
}

uint32_t Track_GetObjective(uint32_t index)
{
    const TrackState& track = Track_State();
    // A reported value of 0 looks the same as an index past the end; Track_GetObjectiveCount tells
    // them apart.
    return index < track.objectiveCount ? track.objectives[index] : 0;
}

uint32_t Track_GetObjectiveCount()
{
    return Track_State().objectiveCount;
}

void Track_ClearObjectives()
{
    TrackState& track = Track_State();
    track.objectiveCount = 0;
    for (uint32_t& slot : track.objectives)
        slot = 0;
}
