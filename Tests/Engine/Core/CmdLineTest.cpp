/*
 * Checks the readers that pick named flags, integers and strings out of a tokenised command line.
 * A test splits a literal line into an Args, passes its tokens to a CmdLine call with pairs of
 * name and target, then looks at the targets and the tokens. With 1 as the third argument matched
 * tokens become null in that array, so a later call on the same Args sees what an earlier one
 * took.
 */
#include "Engine/Base/Strings.h"
#include "Engine/Core/CmdLine.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
struct Args
{
    // The tokeniser is given a writable buffer, so the literal is copied into text first. The body
    // runs after the member initialisers, which is why count = 0 does not wipe its result.
    explicit Args(const char* line) : text(line) { count = String_TokeniseWhitespace(text.data(), tokens, 10, 1); }
    std::string text;
    char* tokens[10] = {};
    int count = 0;
};

TEST(CmdLine, FlagValues)
{
    struct Case
    {
        const char* line;
        int32_t fullscreen;
        int32_t quiet;
    } cases[] = {
        {"-fullscreen NO", 0, 7},
        {"-fullscreen -quiet", 1, 1},
        {"-fullscreen maybe", 7, 7},
        {"-FULLSCREEN", 1, 7},
        {"-fullscreen off -quiet yes", 0, 1},
        {"fullscreen", 7, 7},
    };
    for (const Case& c : cases)
    {
        Args args(c.line);
        // A flag reads as 0 or 1, so a 7 that is still there shows the target was not written.
        int32_t fullscreen = 7, quiet = 7;
        CmdLine_GetFlags(args.count, args.tokens, 0, {{"fullscreen", &fullscreen}, {"quiet", &quiet}});
        EXPECT_EQ(fullscreen, c.fullscreen) << c.line;
        EXPECT_EQ(quiet, c.quiet) << c.line;
    }
}

TEST(CmdLine, ConsumedValueIsRemovedWithTheFlag)
{
    Args args("-fullscreen maybe -PAL");
    int32_t fullscreen = 0, pal = 0;
    CmdLine_GetFlags(args.count, args.tokens, 1, {{"fullscreen", &fullscreen}});
    EXPECT_EQ(args.tokens[0], nullptr);
    EXPECT_EQ(args.tokens[1], nullptr);
    EXPECT_STREQ(args.tokens[2], "-PAL");
    // Later readers skip removed tokens.
    CmdLine_GetFlags(args.count, args.tokens, 1, {{"PAL", &pal}});
    EXPECT_EQ(pal, 1);
    EXPECT_EQ(args.tokens[2], nullptr);
}

TEST(CmdLine, Ints)
{
    // The second -Width has no value behind it and must leave the 800 from the first.
    Args args("-width 800 -Height 600 -Width");
    int32_t width = 640, height = 480, depth = 16;
    CmdLine_GetInts(args.count, args.tokens, 0, {{"Width", &width}, {"Height", &height}, {"Depth", &depth}});
    EXPECT_EQ(width, 800);
    EXPECT_EQ(height, 600);
    EXPECT_EQ(depth, 16);
    EXPECT_STREQ(args.tokens[0], "-width"); // not removed

    Args last("-Width");
    int32_t unchanged = 640;
    CmdLine_GetInts(last.count, last.tokens, 1, {{"Width", &unchanged}});
    EXPECT_EQ(unchanged, 640);
}

TEST(CmdLine, Strings)
{
    Args args("-level \"Configs\\Levels\\L01 Hell.cfg\" -x");
    char* level = nullptr;
    CmdLine_GetStrings(args.count, args.tokens, 1, {{"level", &level}});
    ASSERT_NE(level, nullptr);
    EXPECT_STREQ(level, "Configs\\Levels\\L01 Hell.cfg");
    EXPECT_EQ(args.tokens[0], nullptr);
    EXPECT_EQ(args.tokens[1], nullptr);
}
} // namespace
