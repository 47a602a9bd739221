// The settings record the game-data files share; only the game-data module's
// own files include it.
#pragma once

#include "Game/Data/GameData.h"

enum : uint32_t
{
    kMultiRace,
    kMultiCup,
    kMultiTimeTrial,
    kMultiGather,
    kMultiStunts,
    kMultiCount,
};

// The Misc switches, in the file's order.
enum : uint32_t
{
    kMiscUsePodium,
    kMiscUseDamage,
    kMiscUseExplosion,
    kMiscUseNitro,
    kMiscUseReverse,
    kMiscUseCurrentStars,
    kMiscOffroadPenalty,
    kMiscLeaderScoring,
    kMiscWaterBrakes,
    kMiscLapChoice,
    kMiscAIChoice,
    kMiscLevelUnlocking,
    kMiscDamageFlash,
    kMiscUseTimeUnlock,
    kMiscUseDirt,
    kMiscUseRandomLoadScreens,
    kMiscMultiplayerGather,
    kMiscSwitchCount,
};

// The Misc values.
enum : uint32_t
{
    kMiscVehicleResetTime,
    kMiscVehicleResetRadius,
    kMiscVehicleAvoidance,
    kMiscDirtThreshold,
    kMiscPickupClippingDistanceSq,
    kMiscValueCount,
};

struct GameRules
{
    int32_t vehiclePrices[kGameVehicleSlots];
    int32_t nightModeStars;
    int32_t reverseModeStars;
    int32_t stuntAwards[kGameStunts];
    char stuntNames[kGameStunts][kGameStuntNameSize];
    int32_t initialStarCount;
    uint32_t cupCount;
    uint32_t levelCount;
    uint32_t engineCount;
    int32_t multiPlayer[kMultiCount];
    int32_t explosionPenalty;
    int32_t leaderScore;
    int32_t weaponHit;
    int32_t weaponFatalHit;
    int32_t maxPlayerLives;
    uint32_t maxHumans;
    float singleRaceMoney[kGameMoneyPlaces];
    float cupRaceMoney[kGameMoneyPlaces];
    uint32_t singleRaceMoneyPresent;
    uint32_t cupRaceMoneyPresent;
    int32_t miscSwitches[kMiscSwitchCount];
    float miscValues[kMiscValueCount];
    uint32_t demo;
    uint32_t codeBuild;
};

// The choices, per-track and shared values, kept apart from the rules: a
// load replaces the rules and keeps these.
struct GameChoices
{
    uint32_t maxVehicles;
    uint32_t racerCount;
    uint32_t deathRaceRacerCount;
    uint32_t gatherRacerCount;
    uint32_t humanPlayerCount;
    uint32_t lapCount;
    uint32_t engineClass;
    uint32_t difficulty;
    float trackTime;
    uint32_t stuntTarget;
    uint32_t gatherRequired;
    uint32_t gatherOptional[3];
    float frameTime;
    uint32_t viewportCount;
    int32_t pathDirection;
};

GameRules& GameData_Rules();
GameChoices& GameData_Choices();
