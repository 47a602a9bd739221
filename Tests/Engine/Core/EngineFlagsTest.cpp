/*
 * Checks how lines of Streams/Flags.txt and direct calls change the two states of an engine flag,
 * available and enabled. The fixture moves each test into a temporary folder, the test writes a
 * flags file or leaves it out, and EngineFlags_Load reads it from there. The results are gathered
 * into two bit masks and compared with expected sums. The flags live outside the tests, so a state
 * that is not loaded afresh carries over.
 */
#include "Engine/Core/EngineFlags.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace
{
constexpr uint32_t kAllFlags[] = {1, 2, 4, 8, 16, 32, 64, 128};
constexpr uint32_t kDefaultAvailable = 1 | 2 | 4 | 8 | 16 | 32;

// Asks about one bit at a time and packs the answers, so a single comparison covers the eight
// flags and also catches a change to a flag the case does not name.
uint32_t AvailableMask()
{
    uint32_t mask = 0;
    for (uint32_t bit : kAllFlags)
        mask |= EngineFlags_IsAvailable(bit) ? bit : 0;
    return mask;
}

uint32_t EnabledMask()
{
    uint32_t mask = 0;
    for (uint32_t bit : kAllFlags)
        mask |= EngineFlags_IsEnabled(bit) ? bit : 0;
    return mask;
}

// Runs in a working folder of its own, with or without a flags file.
class EngineFlagsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The old folder has to be read before the move. TearDown goes back to it before dir is
        // destroyed.
        previous = std::filesystem::current_path();
        std::filesystem::current_path(dir.Path());
    }
    void TearDown() override { std::filesystem::current_path(previous); }

    void WriteFlags(const std::string& text)
    {
        std::filesystem::create_directories("Streams");
        // Binary mode keeps the \r\n of a case as written. The temporary stream truncates the
        // previous case's file and closes at the end of this statement, so the text is complete
        // before the load.
        std::ofstream("Streams/Flags.txt", std::ios::binary) << text;
    }

    test::TempDir dir;
    std::filesystem::path previous;
};

TEST_F(EngineFlagsTest, WithoutAFileOnlyMaterialEffectsAreOn)
{
    EngineFlags_Load();
    EXPECT_EQ(AvailableMask(), kDefaultAvailable);
    EXPECT_EQ(EnabledMask(), uint32_t(RWKILN_FLAGS_MATERIALEFFECTS));
    EXPECT_EQ(EngineFlags_IsAvailable(RWKILN_FLAGS_ANTIALIASING), 1);
    EXPECT_EQ(EngineFlags_IsEnabled(RWKILN_FLAGS_ANTIALIASING), 0);
}

// The first character is the command: * makes a flag available, / unavailable, + turns it on and -
// off. Lines apply in order: * then + on flag 64 gives 2 | 64, while + then * leaves only 2,
// because the + came while the flag was unavailable.
TEST_F(EngineFlagsTest, FileLines)
{
    struct Case
    {
        const char* text;
        uint32_t available;
        uint32_t enabled;
    } cases[] = {
        {"", kDefaultAvailable, 2},
        {"*RWKILN_FLAGS_DYNAMICCONTENT\n+RWKILN_FLAGS_DYNAMICCONTENT\n", kDefaultAvailable | 64, 2 | 64},
        {"+RWKILN_FLAGS_DYNAMICCONTENT\n*RWKILN_FLAGS_DYNAMICCONTENT\n", kDefaultAvailable | 64, 2},
        {"+RWKILN_FLAGS_ANTIALIASING\n", kDefaultAvailable, 2 | 4},
        {"+rwkiln_flags_AntiAliasing\n", kDefaultAvailable, 2 | 4},
        {"-RWKILN_FLAGS_MATERIALEFFECTS\n", kDefaultAvailable, 0},
        {"/RWKILN_FLAGS_MATERIALEFFECTS\n", kDefaultAvailable & ~2u, 0},
        {"/RWKILN_FLAGS_ANISOTROPIC\n+RWKILN_FLAGS_ANISOTROPIC\n", kDefaultAvailable & ~8u, 2},
        // The enabled bit outlives a spell of being unavailable.
        {"+RWKILN_FLAGS_HDRBLOOM\n/RWKILN_FLAGS_HDRBLOOM\n*RWKILN_FLAGS_HDRBLOOM\n", kDefaultAvailable, 2 | 16},
        {"+RWKILN_FLAGS_FULLREFLECT\r\n-RWKILN_FLAGS_MATERIALEFFECTS\r\n", kDefaultAvailable, 32},
        {"+RWKILN_FLAGS_VIEWPORTEFFECTS", kDefaultAvailable, 2 | 1},
        {"+RWKILN_FLAGS_NOSUCHFLAG\n*RWKILN_FLAGS_CHANGEDYNAMICCONTENT_\n", kDefaultAvailable, 2},
        {"RWKILN_FLAGS_HDRBLOOM\n#RWKILN_FLAGS_HDRBLOOM\n+ RWKILN_FLAGS_HDRBLOOM\n+RWKILN_FLAGS_HDRBLOOM \n\n",
         kDefaultAvailable, 2},
        {"*RWKILN_FLAGS_CHANGEDYNAMICCONTENT\n+RWKILN_FLAGS_CHANGEDYNAMICCONTENT\n", kDefaultAvailable | 128,
         2 | 128},
    };
    for (const Case& c : cases)
    {
        WriteFlags(c.text);
        // The expected masks start from the defaults in each case, so a load has to drop what the
        // previous case set.
        EngineFlags_Load();
        EXPECT_EQ(AvailableMask(), c.available) << c.text;
        EXPECT_EQ(EnabledMask(), c.enabled) << c.text;
    }
}

TEST(EngineFlags, OnlyAvailableFlagsTurnOn)
{
    // The flag must be off at this point: a bit that was already on would survive being
    // unavailable and show up again in the second check.
    EngineFlags_SetAvailable(RWKILN_FLAGS_HDRBLOOM, 0);
    EngineFlags_SetEnabled(RWKILN_FLAGS_HDRBLOOM, 1);
    EXPECT_EQ(EngineFlags_IsEnabled(RWKILN_FLAGS_HDRBLOOM), 0);
    EngineFlags_SetAvailable(RWKILN_FLAGS_HDRBLOOM, 1);
    EXPECT_EQ(EngineFlags_IsEnabled(RWKILN_FLAGS_HDRBLOOM), 0); // the request was not kept

    EngineFlags_SetEnabled(RWKILN_FLAGS_HDRBLOOM, 1);
    EXPECT_EQ(EngineFlags_IsEnabled(RWKILN_FLAGS_HDRBLOOM), 1);
    EngineFlags_SetEnabled(RWKILN_FLAGS_HDRBLOOM, 0);
    EXPECT_EQ(EngineFlags_IsEnabled(RWKILN_FLAGS_HDRBLOOM), 0);
}
} // namespace
