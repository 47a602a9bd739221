// The choices for the next game, the per-track values and the values a
// running game shares.
#include "Game/Data/GameDataInternal.h"

#include "Game/FrontEndData/FrontEndData.h"
#include "Game/Mode/GameMode.h"
#include "Game/Setup/Switches.h"

#include <algorithm>

namespace
{
// Holds the choices for the next game in one shared record and gives them out through plain
// setters and getters. Some setters limit the value as it is stored, while the racer and lap
// getters work out their answer from the current game mode on each call. The limits come from
// other data, so the maximum vehicle count must be set before the racer count, and the engine
// count loaded before the engine class.
GameChoices g_choices;

// Counts as 0 while there is no front-end data, which also brings Game_GetRacerCount down to 0.
uint32_t VehicleCount()
{
    const FrontEndData* data = FrontEnd_GetData();
    return data ? data->vehicleCount : 0;
}
} // namespace

// Gives the record itself, so the rules loader can change or reset it in place.
GameChoices& GameData_Choices()
{
    return g_choices;
}

uint32_t GameData_GetMaxVehicles()
{
    return g_choices.maxVehicles;
}

// Does not touch a racer count already stored; the limit applies at the next Game_SetRacerCount.
void GameData_SetMaxVehicles(uint32_t count)
{
    g_choices.maxVehicles = count;
}

void Game_SetRacerCount(uint32_t count)
{
    // With a maximum of 4, a request for 6 stores 4.
    g_choices.racerCount = std::min(count, g_choices.maxVehicles);
}

uint32_t Game_GetRacerCount()
{
    // This process takes the whole vehicle list, whatever the mode or the choice.
    if (Game_IsWadProcess())
        return VehicleCount();
    uint32_t count = g_choices.racerCount;
    switch (GameMode_Get())
    {
    case GAME_MODE_TIME_TRIAL:
        count = 1;
        break;
    case GAME_MODE_GATHER:
        count = g_choices.gatherRacerCount;
        break;
    case GAME_MODE_DEATH_RACE:
        count = g_choices.deathRaceRacerCount;
        break;
    default:
        break;
    }
    // The cap applies to the answer only, so the stored choices survive a short vehicle list. A
    // choice of 8 with 5 vehicles gives 5.
    return std::min(count, VehicleCount());
}

void Game_ResetDeathRaceRacerCount()
{
    // Copies the stored choice, not the mode-dependent answer of Game_GetRacerCount.
    g_choices.deathRaceRacerCount = g_choices.racerCount;
}

void Game_SetDeathRaceRacerCount(uint32_t count)
{
    g_choices.deathRaceRacerCount = count;
}

uint32_t Game_GetDeathRaceRacerCount()
{
    return g_choices.deathRaceRacerCount;
}

void Game_ResetGatherRacerCount()
{
    // Gather is a solo game unless the rules allow it for several racers.
    g_choices.gatherRacerCount = GameData_GetMultiplayerGather() ? g_choices.racerCount : 1;
}

void Game_SetGatherRacerCount(uint32_t count)
{
    g_choices.gatherRacerCount = count;
}

uint32_t Game_GetGatherRacerCount()
{
    return g_choices.gatherRacerCount;
}

void Game_SetHumanPlayerCount(uint32_t count)
{
    g_choices.humanPlayerCount = count;
}

uint32_t Game_GetHumanPlayerCount()
{
    return g_choices.humanPlayerCount;
}

void Game_SetLapCount(uint32_t count)
{
    g_choices.lapCount = count;
}

// The stored choice counts only in the default case; a cup has 3 laps whatever was chosen.
uint32_t Game_GetLapCount()
{
    switch (GameMode_Get())
    {
    case GAME_MODE_TIME_TRIAL:
    case GAME_MODE_GATHER:
    case GAME_MODE_STUNTS:
        return kNoLapLimit;
    case GAME_MODE_CUP:
        return 3;
    default:
        return g_choices.lapCount;
    }
}

void Game_SetEngineClass(uint32_t engineClass)
{
    const uint32_t engines = GameData_GetEngineCount();
    // The last valid class is one below the count: with 4 engines, 7 becomes 3. The test for zero
    // keeps the unsigned subtraction from wrapping before the rules are loaded.
    g_choices.engineClass = std::min(engineClass, engines > 0 ? engines - 1 : 0);
}

uint32_t Game_GetEngineClass()
{
    return g_choices.engineClass;
}

void Game_SetDifficulty(uint32_t difficulty)
{
    g_choices.difficulty = std::min(difficulty, 3u);
}

uint32_t Game_GetDifficulty()
{
    return g_choices.difficulty;
}

uint32_t Game_GetMaxPlayers()
{
    return kGameMaxPlayers;
}

void Game_SetTrackTime(float seconds)
{
    g_choices.trackTime = seconds;
}

float Game_GetTrackTime()
{
    return g_choices.trackTime;
}

void Game_SetStuntTarget(uint32_t target)
{
    g_choices.stuntTarget = target;
}

uint32_t Game_GetStuntTarget()
{
    return g_choices.stuntTarget;
}

void Game_SetGatherRequired(uint32_t count)
{
    g_choices.gatherRequired = count;
}

uint32_t Game_GetGatherRequired()
{
    return g_choices.gatherRequired;
}

void Game_SetGatherOptional(uint32_t kind, uint32_t count)
{
    // Kinds run from 0 to 2; others are dropped here and read back as 0.
    if (kind < 3)
        g_choices.gatherOptional[kind] = count;
}

uint32_t Game_GetGatherOptional(uint32_t kind)
{
    return kind < 3 ? g_choices.gatherOptional[kind] : 0;
}

void Game_SetFrameTime(float seconds)
{
    g_choices.frameTime = seconds;
}

float Game_GetFrameTime()
{
    return g_choices.frameTime;
}

void Game_SetViewportCount(uint32_t count)
{
    // At least one viewport is kept, so 0 is stored as 1.
    g_choices.viewportCount = std::clamp(count, 1u, 4u);
}

uint32_t Game_GetViewportCount()
{
    return g_choices.viewportCount;
}

void Game_SetPathDirection(int32_t direction)
{
    g_choices.pathDirection = direction;
}

int32_t Game_GetPathDirection()
{
    return g_choices.pathDirection;
}
