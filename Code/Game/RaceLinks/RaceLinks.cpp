/*
 * Holds one table of function pointers and passes each question on to its pointer, so callers need
 * not know who answers. A null pointer gives a fixed default instead. Installing replaces the
 * whole table, so a part that owns only some answers has to copy the current one, change its own
 * entries and set it back.
 */
#include "Game/RaceLinks/RaceLinks.h"

namespace
{
RaceLinks g_links;
} // namespace

void RaceLinks_Set(const RaceLinks* links)
{
    g_links = links ? *links : RaceLinks{};
}

const RaceLinks* RaceLinks_Get()
{
    return &g_links;
}

uint32_t RaceLinks_RacerCount()
{
    return g_links.racerCount ? g_links.racerCount() : 0;
}

GameObject* RaceLinks_RacerVehicle(uint32_t slot)
{
    return g_links.racerVehicle ? g_links.racerVehicle(slot) : nullptr;
}

uint32_t RaceLinks_PlayerSlot(const Player* player)
{
    return player && g_links.playerSlot ? g_links.playerSlot(player) : 0;
}

int32_t RaceLinks_PlayerPlace(const Player* player)
{
    return player && g_links.playerPlace ? g_links.playerPlace(player) : 0;
}

int32_t RaceLinks_PlayerLives(const Player* player)
{
    // The fallback is 1, not 0 as for slot and place. The null test matters too, since
    // Player_GetLives would answer 0 for no player.
    return player && g_links.playerLives ? g_links.playerLives(player) : 1;
}

RaceCamera* RaceLinks_PlayerCamera(const Player* player)
{
    return player && g_links.playerCamera ? g_links.playerCamera(player) : nullptr;
}

uint32_t RaceLinks_IsRaceOver()
{
    return g_links.isRaceOver ? g_links.isRaceOver() : 0;
}

uint32_t RaceLinks_ViewCount()
{
    return g_links.viewCount ? g_links.viewCount() : 0;
}

void RaceLinks_Rescue(GameObject* vehicle, float* timer, float threshold)
{
    if (g_links.rescue)
        g_links.rescue(vehicle, timer, threshold);
}

Pool* RaceLinks_LevelObjects()
{
    return g_links.levelObjects ? g_links.levelObjects() : nullptr;
}

Pool* RaceLinks_SpawnedObjects()
{
    return g_links.spawnedObjects ? g_links.spawnedObjects() : nullptr;
}
