// The game-type registry: the two game types the application process can
// push in game state 2 (0 the race, 1 the music game), chosen by index or by
// the name hash of the part of their name after "GAME_TYPE_".
#pragma once

#include <cstdint>

struct Process;

constexpr uint32_t kGameTypeCount = 2;

// Makes the game type's process; the argument is always 0.
typedef Process* (*GameTypeCreateFn)(uint32_t unused);

// The hash a type is registered and chosen by: "GAME_TYPE_" (with its case) is
// dropped from the front, the rest hashed without white space, upper-cased.
uint32_t GameType_HashName(const char* name);
// Ignored for an index of 2 or more.
void GameType_Register(uint32_t index, const char* name, GameTypeCreateFn create);
void GameType_SetCurrent(uint32_t index);
// The first entry whose hash is nameHash becomes current; no change when none is.
void GameType_SetCurrentByName(uint32_t nameHash);
uint32_t GameType_GetCurrent();
// None for an index of 2 or more or an entry without one.
GameTypeCreateFn GameType_GetCreateFunction(uint32_t index);
uint32_t GameType_GetNameHash(uint32_t index);
// Both entries empty and type 0 current.
void GameType_Reset();
