// The race game type's eleven game modes: their names and the current one,
// the test that ends a race by mode, the finishing order completed for the
// racers still out on the track, and the scoring of a race that is over.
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

constexpr float kPromoRaceTime = 90.0f; // the promotional race's limit in seconds

// The table of names ("GameMode_TimeTrial" to "GameMode_TaxiPerfect"), from
// the game's start to its end; the current mode becomes 0.
void GameMode_Register();
void GameMode_Free();
// The mode's name, which also names its HUD pages; "" for a mode of 11 or
// more or without the table.
const char* GameMode_GetName(uint32_t mode);
// A mode of 11 or more is ignored.
void GameMode_Set(uint32_t mode);
uint32_t GameMode_Get();

// 1 when the current mode's race is over. In the gather and stunt modes the
// racer whose time decided it gets its score as its rounded score when it
// reached the target, else 0. In the promotional demo a human that has
// finished ends the program.
uint32_t GameMode_IsRaceOver();

// Places 0 to 7 score 10, 8, 6, 5, 4, 3, 2, 1; any other place 0.
uint32_t GameMode_GetPlacePoints(int32_t place);

// The standings completed: the racers not finished get a simulated race time
// (and in the battle mode their kills and lives lost), the places are taken
// again, and each empty place goes to the unfinished racer placed best, who
// retires to its computer driver.
void Standings_Finalise();

// What the scoring hands the race.
struct RaceScore
{
    int32_t bestLapSlot; // -1 when no racer set a lap
    float bestLapTime;
    int32_t richestSlot; // -1 when nobody has money
    uint32_t highestMoney;
    int32_t starAward; // less the star count with UseCurrentStars, so it can be negative
};

// When the race is over: the standings finalised; each slot's race and cup
// points, place points, money and the best lap and race time into the race
// setup; the finishing order by cup points (a tie keeps the earlier slot
// ahead); the cup's money on its last level; the humans' mean money and score
// as the star award. levelIndex is the race's place in the race setup's level
// list. Returns 1 when it scored (the race's results are due), else 0.
uint32_t TruckMain_ScoreRace(uint32_t levelIndex, RaceScore* out);
