/*
 * Keeps a small table of process makers, found by index or by name hash, and the index of the
 * current one. Names are hashed on registration, so GameType_SetCurrentByName must be given a hash
 * from GameType_HashName to match. An index out of range changes nothing and reads back as null or
 * 0.
 */
#include "Game/App/GameType.h"

#include "Engine/Base/Hash.h"

#include <cstring>

namespace
{
struct GameTypeEntry
{
    uint32_t nameHash;
    GameTypeCreateFn create;
};

struct GameTypes
{
    GameTypeEntry entries[kGameTypeCount];
    uint32_t current;
};

GameTypes g_types;

constexpr char kPrefix[] = "GAME_TYPE_";
} // namespace

uint32_t GameType_HashName(const char* name)
{
    if (!name)
        return 0;
    // sizeof counts the terminator, hence 10 characters: "GAME_TYPE_MUSICGAME" and "MUSICGAME"
    // give the same hash.
    if (std::strncmp(name, kPrefix, sizeof kPrefix - 1) == 0)
        name += sizeof kPrefix - 1;
    return Hash_String(name, 1, 1);
}

void GameType_Register(uint32_t index, const char* name, GameTypeCreateFn create)
{
    if (index >= kGameTypeCount)
        return;
    // Registering an index again replaces its entry.
    g_types.entries[index] = GameTypeEntry{GameType_HashName(name), create};
}

void GameType_SetCurrent(uint32_t index)
{
    if (index < kGameTypeCount)
        g_types.current = index;
}

void GameType_SetCurrentByName(uint32_t nameHash)
{
    // An entry never registered has no name to match.
    for (uint32_t i = 0; i < kGameTypeCount; ++i)
        if (nameHash != 0 && g_types.entries[i].nameHash == nameHash)
        {
            g_types.current = i;
            return;
        }
}

uint32_t GameType_GetCurrent()
{
    return g_types.current;
}

GameTypeCreateFn GameType_GetCreateFunction(uint32_t index)
{
    return index < kGameTypeCount ? g_types.entries[index].create : nullptr;
}

uint32_t GameType_GetNameHash(uint32_t index)
{
    return index < kGameTypeCount ? g_types.entries[index].nameHash : 0;
}

void GameType_Reset()
{
    g_types = GameTypes{};
}
