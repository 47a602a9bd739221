// The race standings and the message hashes the vehicles compare, one table
// from the racers' set-up to their shut-down.
#include "Game/Vehicle/VehicleInternal.h"

#include "Engine/Base/Hash.h"
#include "Engine/Base/Memory.h"

namespace
{
// Holds who is at each race place, now and at the last save, together with the number of racers
// out of the race and the hashes of the message names. Finishers fill the places from the front
// and dropouts from the back, and both raise the same count. Vehicles_Init has to create the table
// first, since the standings calls and the hash lookup reach it through an accessor that asserts
// it exists.
struct StandingsTable
{
    int32_t playerAtPlace[kStandingsPlaces]; // -1 empty
    int32_t previousPlayerAtPlace[kStandingsPlaces];
    uint32_t finishedCount;
    uint32_t messageHash[kVehicleMessageCount];
};

// The order must match the kVehicleMessage values, which index the hashes made from these names.
constexpr const char* kMessageNames[kVehicleMessageCount] = {"Pickup", "Cleanup",       "ExtraTime", "Nitro",
                                                             "UnlockToken", "WeatherChange", "DAMAGE"};

StandingsTable* g_standings;

StandingsTable& Table()
{
    assert(g_standings);
    return *g_standings;
}

int32_t FindIn(const int32_t* places, int32_t player)
{
    const uint32_t racers = Game_GetRacerCount();
    // The racer count leaves out places beyond this race's field, and the second bound keeps a
    // larger field inside the array.
    for (uint32_t p = 0; p < racers && p < kStandingsPlaces; ++p)
        if (places[p] == player)
            return static_cast<int32_t>(p);
    return kNoPlace;
}
} // namespace

void Vehicles_Init()
{
    Vehicles_Free();
    g_standings = static_cast<StandingsTable*>(Mem_Calloc(sizeof(StandingsTable), alignof(StandingsTable)));
    if (!g_standings)
        return;
    for (uint32_t i = 0; i < kVehicleMessageCount; ++i)
        g_standings->messageHash[i] = Hash_String(kMessageNames[i], 1, 1);
    Standings_Reset();
    // Place i starts with player i, so in a race of eight a lookup of player 3 before the first
    // save gives place 3, not kNoPlace.
    for (uint32_t i = 0; i < kStandingsPlaces; ++i)
        g_standings->previousPlayerAtPlace[i] = static_cast<int32_t>(i);
}

void Vehicles_Free()
{
    Mem_Free(g_standings);
    g_standings = nullptr;
}

uint32_t Vehicles_GetMessageHash(uint32_t message)
{
    assert(message < kVehicleMessageCount);
    return Table().messageHash[message];
}

// The saved places are left alone, so they outlive a reset.
void Standings_Reset()
{
    StandingsTable& t = Table();
    for (int32_t& player : t.playerAtPlace)
        player = -1;
    t.finishedCount = 0;
}

void Standings_SaveCurrent()
{
    StandingsTable& t = Table();
    for (uint32_t i = 0; i < kStandingsPlaces; ++i)
        t.previousPlayerAtPlace[i] = t.playerAtPlace[i];
}

int32_t Standings_GetPlayerAtPlace(uint32_t place)
{
    assert(place < kStandingsPlaces);
    return Table().playerAtPlace[place];
}

void Standings_SetPlayerAtPlace(uint32_t place, int32_t player)
{
    assert(place < kStandingsPlaces);
    Table().playerAtPlace[place] = player;
}

int32_t Standings_FindPlace(int32_t player)
{
    return FindIn(Table().playerAtPlace, player);
}

int32_t Standings_FindPreviousPlace(int32_t player)
{
    return FindIn(Table().previousPlayerAtPlace, player);
}

uint32_t Standings_GetFinishedCount()
{
    return Table().finishedCount;
}

void Standings_AddFinisher(int32_t player)
{
    StandingsTable& t = Table();
    // The count before its increase is the free place: 0 for the first finisher. Once the table is
    // full only the count goes on rising.
    if (t.finishedCount < kStandingsPlaces)
        t.playerAtPlace[t.finishedCount] = player;
    ++t.finishedCount;
}

void Standings_AddDropout(int32_t player)
{
    StandingsTable& t = Table();
    ++t.finishedCount;
    // With 8 racers the first dropout gets 8 - 1 = 7, the last place, because the count has
    // already gone up. The signed type lets a count above the racers come out negative and fail
    // the check below, where an unsigned one would wrap.
    const int64_t place = static_cast<int64_t>(Game_GetRacerCount()) - t.finishedCount;
    if (place >= 0 && place < kStandingsPlaces)
        t.playerAtPlace[place] = player;
}
