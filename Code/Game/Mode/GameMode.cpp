#include "Game/Mode/GameMode.h"

namespace
{
uint32_t g_mode = GAME_MODE_TIME_TRIAL;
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
