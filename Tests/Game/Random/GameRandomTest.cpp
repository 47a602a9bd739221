// The game's random source: numbers 0 to 32767, repeated from a seed
// together with the kit's and the C library's.
#include "Game/Random/GameRandom.h"

#include "Engine/Base/Maths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace
{
// One sequence for each generator, kept apart so that each can be compared alone.
struct Draws
{
    std::vector<int32_t> game;
    std::vector<float> kit;
    std::vector<int> library;
    bool operator==(const Draws& o) const { return game == o.game && kit == o.kit && library == o.library; }
};

// Interleaved draws from the three generators after a seed.
Draws DrawAfter(uint32_t seed)
{
    // The only seeding done: the kit's and the C library's generators must be reset by this call
    // too.
    GameRandom_Seed(seed);
    Draws d;
    for (int i = 0; i < 200; ++i)
    {
        d.game.push_back(GameRandom_Next());
        d.kit.push_back(Math_RandomSigned());
        d.library.push_back(std::rand());
    }
    return d;
}

TEST(GameRandomTest, OneSeedRepeatsEveryGenerator)
{
    const Draws first = DrawAfter(7);
    EXPECT_TRUE(first == DrawAfter(7));
    const Draws other = DrawAfter(8);
    // Compared one by one, because unequal structs would only show that at least one generator
    // took the new seed.
    EXPECT_NE(first.game, other.game);
    EXPECT_NE(first.kit, other.kit);
    EXPECT_NE(first.library, other.library);
}

TEST(GameRandomTest, NumbersCoverTheirRange)
{
    GameRandom_Seed(1);
    int32_t low = kGameRandomMax, high = 0;
    std::vector<int> tens(10), below3(3);
    for (int i = 0; i < 30000; ++i)
    {
        const int32_t n = GameRandom_Next();
        ASSERT_GE(n, 0);
        ASSERT_LE(n, kGameRandomMax);
        low = std::min(low, n);
        high = std::max(high, n);
        // Dividing by the maximum plus one keeps the index in 0 to 9: 32767 * 10 / 32768 is 9,
        // where dividing by 32767 would give 10, past the end.
        tens[n * 10 / (kGameRandomMax + 1)] += 1;
        const int32_t b = GameRandom_Below(3);
        ASSERT_GE(b, 0);
        ASSERT_LT(b, 3);
        below3[b] += 1;
    }
    EXPECT_LT(low, 50);
    EXPECT_GT(high, kGameRandomMax - 50);
    for (int t : tens)
        EXPECT_NEAR(t, 3000, 300);
    for (int b : below3)
        EXPECT_NEAR(b, 10000, 500);
    // A limit of one leaves only 0, and zero or a negative limit gives 0 as well.
    for (int32_t n : {1, 0, -4})
        EXPECT_EQ(GameRandom_Below(n), 0) << n;
}
} // namespace
