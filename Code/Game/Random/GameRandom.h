// The game's one random source: whole numbers 0 to 32767 for every chance the
// game's rules take. Its seed also seeds the graphics kit's generator (behind
// Math_Random*) and the C library's rand() that the objects layer draws from,
// so a run repeats from its seed.
#pragma once

#include <cstdint>

constexpr int32_t kGameRandomMax = 32767;

// Seeds the game's, the kit's and the C library's generators.
void GameRandom_Seed(uint32_t seed);
// 0 to 32767.
int32_t GameRandom_Next();
// 0 to n - 1 (the next number modulo n); 0 for n of 1 or less.
int32_t GameRandom_Below(int32_t n);
