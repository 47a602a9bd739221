/*
 * Keeps the current game mode and a table of the modes' names, and turns a finishing place into
 * points. GameMode_Register builds the table and sets the mode back to time trial, and
 * GameMode_Free releases it. Names can be read only between those two calls, while the mode and
 * the place points need no table.
 */
#include "Game/Mode/GameMode.h"

#include "Engine/Base/Memory.h"

#include <cstring>

namespace
{
// Indexed by GameModeIndex, so the order here must follow that enum.
const char* const kModeNames[kGameModeCount] = {
    "GameMode_TimeTrial",    "GameMode_Qualify",         "GameMode_SingleRace", "GameMode_Cup",
    "GameMode_Gather",       "GameMode_Stunts",          "GameMode_BattleMode", "GameMode_DeathRace",
    "GameMode_TaxiTimeLimit", "GameMode_TaxiMoneyTarget", "GameMode_TaxiPerfect",
};

struct GameModeTable
{
    uint32_t initialised;
    char* names[kGameModeCount]; // each its own copy
};

GameModeTable* g_table = nullptr;
uint32_t g_mode = GAME_MODE_TIME_TRIAL;

constexpr uint32_t kPlacePoints[] = {10, 8, 6, 5, 4, 3, 2, 1};

// The caller owns the copy. Null when the allocation fails, in which case GameMode_GetName answers
// "" for that mode.
char* CopyOf(const char* text)
{
    const size_t size = std::strlen(text) + 1;
    char* copy = static_cast<char*>(Mem_Calloc(size, 1));
    if (copy)
        std::memcpy(copy, text, size);
    return copy;
}
} // namespace

void GameMode_Register()
{
    // Drops an earlier table first, so registering twice does not leak it.
    GameMode_Free();
    g_table = static_cast<GameModeTable*>(Mem_Calloc(sizeof(GameModeTable), alignof(GameModeTable)));
    if (!g_table)
        return;
    g_table->initialised = 1;
    for (uint32_t i = 0; i < kGameModeCount; ++i)
        g_table->names[i] = CopyOf(kModeNames[i]);
    g_mode = GAME_MODE_TIME_TRIAL;
}

void GameMode_Free()
{
    if (!g_table)
        return;
    for (char* name : g_table->names)
        Mem_Free(name);
    // The table goes last, since it holds the pointers to the names.
    Mem_Free(g_table);
    g_table = nullptr;
}

const char* GameMode_GetName(uint32_t mode)
{
    if (!g_table || mode >= kGameModeCount || !g_table->names[mode])
        return "";
    return g_table->names[mode];
}

void GameMode_Set(uint32_t mode)
{
    if (mode < kGameModeCount)
        g_mode = mode;
}

uint32_t GameMode_Get()
{
    return g_mode;
}

uint32_t GameMode_GetPlacePoints(int32_t place)
{
    if (place < 0 || static_cast<uint32_t>(place) >= sizeof kPlacePoints / sizeof kPlacePoints[0])
        return 0;
    return kPlacePoints[place];
}
