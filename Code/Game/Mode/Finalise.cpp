// The finishing order completed when a race is over: simulated results for
// the racers still out on the track, then the empty places filled.
#include "Game/Mode/GameMode.h"

#include "Game/Ai/Ai.h"
#include "Game/Data/GameData.h"
#include "Game/Racers/Players.h"
#include "Game/Random/GameRandom.h"
#include "Game/Vehicle/Vehicle.h"
#include "Game/Waypoint/Waypoint.h"

#include <algorithm>
#include <vector>

namespace
{
// Linear from a random draw: a draw of 0 gives low, a draw of kGameRandomMax gives high.
float RandomIn(float low, float high)
{
    return low + (high - low) * static_cast<float>(GameRandom_Next()) / static_cast<float>(kGameRandomMax);
}

// Sorts a copy, so the players' own list keeps its order; racers with equal places stay in list
// order.
std::vector<Player*> RacersByPlace()
{
    uint32_t count = 0;
    Player* const* list = Players_GetList(&count);
    std::vector<Player*> byPlace(list, list + count);
    std::stable_sort(byPlace.begin(), byPlace.end(),
                     [](const Player* a, const Player* b) { return Player_GetPlace(a) < Player_GetPlace(b); });
    return byPlace;
}

bool Finished(const Player* player)
{
    return Vehicle_IsFinished(Player_GetVehicle(player)) != 0;
}

// How much of the lap is still ahead of the racer's driver: 1 at the first
// waypoint, near 0 at the last; 1 on a path without a last order value.
float LapLeft(GameObject* vehicle)
{
    const Waypoint* last = Waypoint_GetLast();
    const float lastOrder = last ? Waypoint_GetOrder(last) : 0.0f;
    // Also guards the division below against a last order of zero.
    if (lastOrder == 0.0f)
        return 1.0f;
    const AiState* driver = Vehicle_GetAiState(vehicle);
    const Waypoint* target = driver ? Ai_GetCurrentWaypoint(driver) : nullptr;
    // With a last order of 40 and a target of order 10 this is 1 - 10/40 = 0.75. A vehicle without
    // a driver or a target counts as having the whole lap ahead.
    return 1.0f - (target ? Waypoint_GetOrder(target) : 0.0f) / lastOrder;
}

// Race times for the unfinished, each behind the one before it: from the
// front, or in the battle mode from the back.
void SimulateTimes(const std::vector<Player*>& byPlace, uint32_t mode)
{
    // Captured by reference and carried from racer to racer, so each unfinished racer's time
    // contains all the gaps drawn before it. Finished racers add nothing to it.
    float sum = 0.0f;
    const auto simulate = [&](Player* player) {
        if (Finished(player))
            return;
        GameObject* vehicle = Player_GetVehicle(player);
        // At least half a second per racer, which keeps the sums strictly rising even when the lap
        // left is 0.
        sum += RandomIn(0.5f, 2.0f);
        // With half a lap left, draws of 1 and 40 add 1 + 40 * 0.5 = 21 to the sum.
        if (mode == GAME_MODE_SINGLE_RACE || mode == GAME_MODE_CUP)
            sum += RandomIn(30.0f, 60.0f) * LapLeft(vehicle);
        else if (mode == GAME_MODE_BATTLE)
            sum += RandomIn(20.0f, 70.0f);
        Vehicle_AddRaceTime(vehicle, sum);
    };
    // From the back, the unfinished racer placed best gets the largest sum; SimulateBattle then
    // looks for its survivor by the longest time.
    if (mode == GAME_MODE_BATTLE)
        std::for_each(byPlace.rbegin(), byPlace.rend(), simulate);
    else
        std::for_each(byPlace.begin(), byPlace.end(), simulate);
}

void AddTally(GameObject* vehicle, uint32_t tally, uint32_t n)
{
    Vehicle_SetTally(vehicle, tally, Vehicle_GetTally(vehicle, tally) + n, 1);
}

// One kill counts as a hit and a fatal hit together: tally 2 rises by 3, tallies 3 and 1 by 1
// each, and both scores are added. Two kills therefore raise tally 2 by 6. A count of zero or less
// does nothing.
void GiveKills(GameObject* vehicle, int32_t kills)
{
    for (int32_t k = 0; k < kills; ++k)
    {
        AddTally(vehicle, 2, 3);
        AddTally(vehicle, 3, 1);
        Vehicle_AddScore(vehicle, static_cast<float>(GameData_GetWeaponHitScore()));
        AddTally(vehicle, 1, 1);
        Vehicle_AddScore(vehicle, static_cast<float>(GameData_GetWeaponFatalHitScore()));
    }
}

// The battle's kills and lives lost that the racers still fighting would
// have ended with.
void SimulateBattle(const std::vector<Player*>& racers)
{
    if (racers.empty())
        return;
    // The survivor is the racer with the longest time, so the simulated times must already be in.
    // On a tie the first in the list wins.
    Player* survivor = *std::max_element(racers.begin(), racers.end(), [](const Player* a, const Player* b) {
        return Vehicle_GetRaceTimeWithPenalty(Player_GetVehicle(a)) <
               Vehicle_GetRaceTimeWithPenalty(Player_GetVehicle(b));
    });
    GameObject* survivorVehicle = Player_GetVehicle(survivor);
    const int32_t maxLives = GameData_GetMaxPlayerLives();
    int64_t livesLost = 0;
    int32_t unfinished = 0;
    for (const Player* player : racers)
    {
        livesLost += Vehicle_GetTally(Player_GetVehicle(player), 0);
        unfinished += Finished(player) ? 0 : 1;
    }
    // Kills still to hand out: all lives in the battle, less those already lost and those the
    // survivor has left. With 3 lives, 4 racers, 5 lost and a survivor on 2 lives, that is 12 - 5
    // - 2 = 5.
    int64_t remaining = static_cast<int64_t>(maxLives) * static_cast<int64_t>(Game_GetRacerCount()) - livesLost -
                        Player_GetLives(survivor);
    // A survivor that is a computer, or has no view of its own, gets invented results; a human one
    // with a view keeps its own count of lives lost.
    const bool survivorSimulated = Player_IsComputer(survivor) || !(Player_GetFlags(survivor) & kPlayerView);
    if (survivorSimulated)
    {
        // The simulated survivor gets one kill outright, taken off the remainder before the others
        // draw their shares.
        GiveKills(survivorVehicle, 1);
        --remaining;
    }
    for (Player* player : racers)
    {
        if (Finished(player))
            continue;
        // The current racer is still counted in unfinished, so the divisor is at least 1. With 5
        // kills left and 2 racers to serve, fair is 2.5 and the draw runs from 0 to 5; a draw of
        // 3.2 rounds to 3 and leaves 2 for the next racer.
        const float fair = remaining > 0 ? static_cast<float>(remaining) / static_cast<float>(unfinished) : 0.0f;
        const int64_t share = std::min<int64_t>(remaining, static_cast<int64_t>(RandomIn(0.0f, 2.0f * fair) + 0.5f));
        // Lowered for each racer served, so that the next fair share is split among those still to
        // come.
        --unfinished;
        if (share > 0)
        {
            remaining -= share;
            GiveKills(Player_GetVehicle(player), static_cast<int32_t>(share));
        }
        // Every unfinished racer but the survivor ends with all its lives lost.
        if (player != survivor)
            Vehicle_SetTally(Player_GetVehicle(player), 0, static_cast<uint32_t>(std::max(0, maxLives)), 1);
        else if (survivorSimulated)
        {
            // Between the lives the survivor has already lost and one less than the maximum, so it
            // ends with a life in hand. With 3 lives and 2 left the draw runs from 1 to 2, and the
            // cast cuts 1.7 down to 1.
            const float lost = RandomIn(static_cast<float>(maxLives - Player_GetLives(survivor)),
                                        static_cast<float>(maxLives - 1));
            Vehicle_SetTally(survivorVehicle, 0, static_cast<uint32_t>(std::max(0.0f, lost)), 1);
        }
    }
    // Whatever the random shares left over goes to the survivor, so no kill of the remainder is
    // dropped.
    if (remaining > 0)
        GiveKills(survivorVehicle, static_cast<int32_t>(remaining));
}
} // namespace

// The order of steps matters: the simulated times come first because the battle's survivor is
// chosen by them, then the places are taken again, and only then are the empty standings filled by
// those new places.
void Standings_Finalise()
{
    const uint32_t mode = GameMode_Get();
    std::vector<Player*> byPlace = RacersByPlace();
    SimulateTimes(byPlace, mode);
    if (mode == GAME_MODE_BATTLE)
    {
        uint32_t count = 0;
        Player* const* list = Players_GetList(&count);
        SimulateBattle(std::vector<Player*>(list, list + count));
    }
    Players_UpdatePlaces();
    // Read again because the first list was sorted by the places from before the simulation.
    byPlace = RacersByPlace();
    const uint32_t racers = std::min<uint32_t>(Game_GetRacerCount(), kStandingsPlaces);
    for (uint32_t p = 0; p < racers; ++p)
    {
        // A place already taken, as by a racer that finished, is left as it is.
        if (Standings_GetPlayerAtPlace(p) >= 0)
            continue;
        // The unfinished racer placed best that the standings do not hold yet.
        const auto next = std::find_if(byPlace.begin(), byPlace.end(), [](const Player* player) {
            // The standings written at the end of each pass take that racer out of the next
            // search, so the same search moves on to the next racer by place.
            return Standings_FindPlace(static_cast<int32_t>(Player_GetSlot(player))) == kNoPlace;
        });
        // Every listed racer has a place by now; further places stay empty.
        if (next == byPlace.end())
            break;
        Vehicle_Retire(Player_GetVehicle(*next));
        Standings_SetPlayerAtPlace(p, static_cast<int32_t>(Player_GetSlot(*next)));
    }
}
