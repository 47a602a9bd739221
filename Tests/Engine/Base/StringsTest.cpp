/*
 * Checks the text helpers: splitting into tokens, reading booleans and hex numbers, searching
 * without case, and setting flag bits. The tokeniser cuts the text in place and returns pointers
 * into it, so the tests give it writable text that outlives the tokens.
 */
#include "Engine/Base/Strings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
struct TokeniseCase
{
    const char* text;
    const char* delimiter;
    int quotes;
    int maximum;
    // Counts the tokens found, which may be more than the maximum stored: "a|b|c" with room for 2
    // gives 3.
    int expectedCount;
    std::vector<std::string> expectedTokens; // the stored ones
};

TEST(Strings, Tokenise)
{
    // A given delimiter splits at each occurrence and keeps empty tokens, even after the last one.
    // Without a delimiter, a run of white space separates once, and quotes hold a token together
    // only when asked to.
    const TokeniseCase cases[] = {
        {"a,b,,c", ",", 0, 10, 4, {"a", "b", "", "c"}},
        {"a,b,", ",", 0, 10, 3, {"a", "b", ""}},
        {",a", ",", 0, 10, 2, {"", "a"}},
        {"a::b::c", "::", 0, 10, 3, {"a", "b", "c"}},
        {"-Width 800 \"two  words\"", nullptr, 1, 10, 3, {"-Width", "800", "two  words"}},
        {"a   b\t\tc", nullptr, 0, 10, 3, {"a", "b", "c"}},
        {"x \"a b\" y", nullptr, 0, 10, 4, {"x", "\"a", "b\"", "y"}},
        {"1 2 3 4 5 6 7 8 9 10 11 12", nullptr, 1, 10, 12, {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}},
        {"a|b|c", "|", 0, 2, 3, {"a", "b"}},
        {"", ",", 0, 10, 0, {}},
    };
    for (const TokeniseCase& c : cases)
    {
        std::string text = c.text;
        // Larger than the largest maximum, so the slot after the stored tokens exists and must
        // still be null.
        char* tokens[12] = {};
        const int count = String_Tokenise(text.data(), tokens, c.maximum, c.delimiter, c.quotes);
        EXPECT_EQ(count, c.expectedCount) << c.text;
        for (size_t i = 0; i < c.expectedTokens.size(); ++i)
            EXPECT_STREQ(tokens[i], c.expectedTokens[i].c_str()) << c.text << " token " << i;
        EXPECT_EQ(tokens[c.expectedTokens.size()], nullptr) << c.text << ": stored past the maximum";
    }
}

TEST(Strings, TokeniseWithoutArrayOnlyCounts)
{
    std::string text = "a b c";
    EXPECT_EQ(String_TokeniseWhitespace(text.data(), nullptr, 0, 0), 3);
}

TEST(Strings, ParseBool)
{
    for (const char* yes : {"TRUE", "true", "Yes", "ON", "1"})
        EXPECT_EQ(String_ParseBool(yes), 1) << yes;
    // Only certain whole words count as true, so another number such as 2 is false.
    for (const char* no : {"FALSE", "0", "2", "", "maybe", "ONE"})
        EXPECT_EQ(String_ParseBool(no), 0) << no;
}

TEST(Strings, FindNoCase)
{
    const char* text = "Configs\\Levels\\L01.cfg";
    // "Configs\" takes 8 characters, and "Levels\L01." another 11, which gives the offsets 8 and
    // 19.
    EXPECT_EQ(String_FindNoCase(text, "levels"), text + 8);
    EXPECT_EQ(String_FindNoCase(text, "CFG"), text + 19);
    EXPECT_EQ(String_FindNoCase(text, "missing"), nullptr);
    EXPECT_EQ(String_FindNoCase("", "a"), nullptr);
}

TEST(Strings, ParseHex)
{
    struct Case
    {
        const char* text;
        uint32_t value;
        size_t consumed;
    } cases[] = {
        {"1aF", 0x1AF, 3},
        {"ff-", 0xFF, 2},
        {"", 0, 0},
        {"x1", 0, 0},
        {"FFFFFFFF", 0xFFFFFFFFu, 8},
        {"123456789", 0x12345678u, 8}, // stops before the value can overflow
    };
    for (const Case& c : cases)
    {
        const char* end = nullptr;
        EXPECT_EQ(String_ParseHex(c.text, &end), c.value) << c.text;
        // The end pointer stands behind the last digit used, or at the start when there was none.
        EXPECT_EQ(static_cast<size_t>(end - c.text), c.consumed) << c.text;
    }
}

TEST(Strings, FlagsSet)
{
    // The last argument chooses between adding the mask's bits and clearing them; other bits stay.
    EXPECT_EQ(Flags_Set(0x10, 0x03, 1), 0x13u);
    EXPECT_EQ(Flags_Set(0x13, 0x03, 0), 0x10u);
}
} // namespace
