// The race game type's eleven game modes and the current one.
#pragma once

#include <cstdint>

enum GameModeIndex : uint32_t
{
    GAME_MODE_TIME_TRIAL,
    GAME_MODE_QUALIFY,
    GAME_MODE_SINGLE_RACE,
    GAME_MODE_CUP,
    GAME_MODE_GATHER,
    GAME_MODE_STUNTS,
    GAME_MODE_BATTLE,
    GAME_MODE_DEATH_RACE,
    GAME_MODE_TAXI_TIME_LIMIT,
    GAME_MODE_TAXI_MONEY_TARGET,
    GAME_MODE_TAXI_PERFECT,
    kGameModeCount,
};

// A mode of 11 or more is ignored.
void GameMode_Set(uint32_t mode);
uint32_t GameMode_Get();
