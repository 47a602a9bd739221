/*
 * Tests the registry that maps names to functions: a function is registered under a name and found
 * again by it, cast back to its own type before it is called.
 */
#include "Objects/Core/NamedCallbacks.h"

#include <gtest/gtest.h>

namespace
{
// Two functions with different results, so a test can tell which one a lookup returned.
int First()
{
    return 1;
}
int Second()
{
    return 2;
}

class NamedCallbacksTest : public ::testing::Test
{
  protected:
    void SetUp() override { NamedCallbacks_Init(); }
    void TearDown() override { NamedCallbacks_Shutdown(); }
};

TEST_F(NamedCallbacksTest, LookupsIgnoreCaseButNotWhiteSpace)
{
    NamedCallbacks_Register("Mine_Fire", &First);
    using Fn = int (*)();
    for (const char* name : {"Mine_Fire", "MINE_FIRE", "mine_fire"})
    {
        Fn fn = NamedCallbacks_Find<Fn>(name);
        ASSERT_NE(fn, nullptr) << name;
        EXPECT_EQ(fn(), 1);
    }
    EXPECT_EQ(NamedCallbacks_Find<Fn>(" Mine_Fire"), nullptr);
    EXPECT_EQ(NamedCallbacks_Find<Fn>("Mine_Drop"), nullptr);
    EXPECT_EQ(NamedCallbacks_Find<Fn>(""), nullptr);
    EXPECT_EQ(NamedCallbacks_Find<Fn>(nullptr), nullptr);
}

TEST_F(NamedCallbacksTest, TheFirstRegistrationOfANameWins)
{
    NamedCallbacks_Register("Crate_Update", &First);
    // The same name apart from case. It must not replace the earlier entry, so calling the result
    // gives 1 and not 2.
    NamedCallbacks_Register("crate_update", &Second);
    EXPECT_EQ(NamedCallbacks_Find<int (*)()>("Crate_Update")(), 1);
}

TEST(NamedCallbacksStopped, FindsNothingWithoutTheRegistry)
{
    NamedCallbacks_RegisterFn("Lost", reinterpret_cast<NamedFn>(&First));
    EXPECT_EQ(NamedCallbacks_FindFn("Lost"), nullptr);
}
} // namespace
