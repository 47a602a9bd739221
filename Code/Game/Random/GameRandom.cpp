#include "Game/Random/GameRandom.h"

#include "Kits/Graphics/Core/RwMaths.h"

#include <cstdlib>

namespace
{
// A linear congruential generator whose upper bits give 15-bit numbers.
uint32_t g_state = 1;
} // namespace

void GameRandom_Seed(uint32_t seed)
{
    g_state = seed;
    RpRandomSeed(seed);
    std::srand(seed);
}

int32_t GameRandom_Next()
{
    g_state = g_state * 214013u + 2531011u;
    return static_cast<int32_t>((g_state >> 16) & 0x7FFFu);
}

int32_t GameRandom_Below(int32_t n)
{
    return n > 1 ? GameRandom_Next() % n : 0;
}
