// The game's settings: the rules read from the game-data configuration
// (prices, awards, scoring, limits, switches), the choices the front end makes
// for the next game, the values the race sets from its level, and the values
// every part of a running game shares. Setters clamp; nothing is reported.
#pragma once

#include <cstdint>

struct VariableList;

constexpr uint32_t kGameVehicleSlots = 24;
constexpr uint32_t kGameStunts = 8;
constexpr uint32_t kGameMoneyPlaces = 24;
constexpr uint32_t kGameStuntNameSize = 256;
constexpr uint32_t kGameMaxPlayers = 8;
constexpr uint32_t kNoLapLimit = 1000000;

// Zeroes every setting and choice (the start-up state).
void GameData_Reset();
// The first of "Configs\GameData_Demo.cfg" (a demo build),
// "Configs\GameData_Code.cfg" (a code build) and "Configs\GameData.cfg" that
// loads; keys under "GameData". With none the settings stay zero.
void GameData_Load();
// The typed values under "GameData::Variables" of "Configs\GameData.cfg".
void GameData_LoadVariables();
VariableList* GameData_GetVariables();
void GameData_FreeVariables();

// Rules from the configuration.
int32_t GameData_GetVehiclePrice(uint32_t vehicle); // stars; 0 out of range
int32_t GameData_GetStuntAward(uint32_t stunt);
const char* GameData_GetStuntName(uint32_t stunt); // "" out of range
int32_t GameData_GetNightModeStars();   // negative: never unlocked
int32_t GameData_GetReverseModeStars();
int32_t GameData_GetInitialStarCount();
uint32_t GameData_GetCupCount();   // per engine class
uint32_t GameData_GetLevelCount();
uint32_t GameData_GetEngineCount(); // 1..4 once a file has loaded
uint32_t GameData_GetMaxHumans();
uint32_t GameData_GetMaxVehicles();
void GameData_SetMaxVehicles(uint32_t count);
int32_t GameData_GetMaxPlayerLives();
int32_t GameData_GetExplosionPenalty();
int32_t GameData_GetLeaderScore();
int32_t GameData_GetWeaponHitScore();
int32_t GameData_GetWeaponFatalHitScore();
// 1 when any place of the table has a key.
uint32_t GameData_GetSingleRaceAwardCount();
uint32_t GameData_GetCupRaceAwardCount();
float GameData_GetSingleRaceMoneyAward(uint32_t place); // -1 when unset
float GameData_GetCupRaceMoneyAward(uint32_t place);
// Whether the current game mode admits several humans.
uint32_t GameData_IsMultiPlayerAllowed();
uint32_t GameData_IsDemo();
uint32_t GameData_IsCodeBuild();

// The "Misc" switches and values.
int32_t GameData_GetUsePodium();
int32_t GameData_GetUseDamage();
int32_t GameData_GetUseExplosion();
int32_t GameData_GetUseNitro();
int32_t GameData_GetUseReverse();
int32_t GameData_GetUseCurrentStars();
int32_t GameData_GetOffroadPenalty();
int32_t GameData_GetLeaderScoring();
int32_t GameData_GetWaterBrakes();
int32_t GameData_GetLapChoice();
int32_t GameData_GetAIChoice();
int32_t GameData_GetLevelUnlocking();
int32_t GameData_GetDamageFlash();
int32_t GameData_GetUseTimeUnlock();
int32_t GameData_GetUseDirt();
int32_t GameData_GetUseRandomLoadScreens();
int32_t GameData_GetMultiplayerGather();
float GameData_GetVehicleResetTime();
float GameData_GetVehicleResetRadius();
float GameData_GetVehicleAvoidance();
float GameData_GetDirtThreshold();
float GameData_GetPickupClippingDistanceSq();

// The choices for the next game.
// At most the maximum vehicles.
void Game_SetRacerCount(uint32_t count);
// By the game mode: 1 in the time trial, the gather or death-race count in
// those modes, else the racer count; at most the vehicle count of engine
// class 0; with "WadProcess" the vehicle count itself.
uint32_t Game_GetRacerCount();
void Game_ResetDeathRaceRacerCount();
void Game_SetDeathRaceRacerCount(uint32_t count);
uint32_t Game_GetDeathRaceRacerCount();
// The racer count with MultiplayerGather on, else 1.
void Game_ResetGatherRacerCount();
void Game_SetGatherRacerCount(uint32_t count);
uint32_t Game_GetGatherRacerCount();
void Game_SetHumanPlayerCount(uint32_t count);
uint32_t Game_GetHumanPlayerCount();
void Game_SetLapCount(uint32_t count);
// No limit (kNoLapLimit) in the time trial, gather and stunt modes, 3 in a
// cup, else the count set.
uint32_t Game_GetLapCount();
// At most the engine count less one.
void Game_SetEngineClass(uint32_t engineClass);
uint32_t Game_GetEngineClass();
// At most 3.
void Game_SetDifficulty(uint32_t difficulty);
uint32_t Game_GetDifficulty();
// Player and controller slots of the front end and the interface: 8.
uint32_t Game_GetMaxPlayers();

// Set by the race from its level.
void Game_SetTrackTime(float seconds);
float Game_GetTrackTime();
void Game_SetStuntTarget(uint32_t target);
uint32_t Game_GetStuntTarget();
void Game_SetGatherRequired(uint32_t count);
uint32_t Game_GetGatherRequired();
// Kinds 0 to 2; others are ignored and read 0.
void Game_SetGatherOptional(uint32_t kind, uint32_t count);
uint32_t Game_GetGatherOptional(uint32_t kind);

// Shared by a running game.
void Game_SetFrameTime(float seconds);
float Game_GetFrameTime();
// 1..4.
void Game_SetViewportCount(uint32_t count);
uint32_t Game_GetViewportCount();
void Game_SetPathDirection(int32_t direction);
int32_t Game_GetPathDirection();
