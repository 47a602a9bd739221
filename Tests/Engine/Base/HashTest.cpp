/*
 * Pins the string and buffer hashes to fixed values and to each other, so that a change in either
 * algorithm shows up here. The string cases vary two switches, one skipping white space and one
 * upper-casing, while the buffer cases take raw bytes and a length.
 */
#include "Engine/Base/Hash.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
struct StringCase
{
    const char* text;
    int skip;
    int upper;
    uint32_t expected;
};

TEST(Hash, StringExamples)
{
    const StringCase cases[] = {
        {"abc", 0, 0, 0xAA1941DAu},
        {"abc", 0, 1, 0xA065D01Au},
        {"ABC", 0, 0, 0xA065D01Au},
        {"a  b  c", 1, 1, 0xA065D01Au},
        {"abc \t\r\n", 1, 0, 0xAA1941DAu}, // trailing white space adds nothing
        {"", 0, 0, 0},
        {"", 1, 1, 0},
        {" \t ", 1, 0, 0},
    };
    for (const StringCase& c : cases)
        EXPECT_EQ(Hash_String(c.text, c.skip, c.upper), c.expected) << '"' << c.text << '"';
}

TEST(Hash, SkippedWhiteSpaceTakesNoPosition)
{
    EXPECT_EQ(Hash_String("a b", 1, 0), Hash_String("ab", 0, 0));
    EXPECT_NE(Hash_String("a b", 0, 0), Hash_String("ab", 0, 0));
    // Only a-z are upper-cased.
    EXPECT_EQ(Hash_String("a_1", 0, 1), Hash_String("A_1", 0, 0));
}

TEST(Hash, CharactersAboveAsciiCountAsNegative)
{
    const char text[] = {static_cast<char>(0xE9), 0};
    // 0xE9 is -23 as a signed char, so the hash must sign-extend it; read as 233 it would differ.
    EXPECT_EQ(Hash_String(text, 0, 0), static_cast<uint32_t>(-23) * kHashMultiplier);
}

TEST(Hash, BufferExamples)
{
    EXPECT_EQ(Hash_Buffer("abc", 3), 0xCA66DD68u);
    const unsigned char zero = 0;
    // A byte counts as its unsigned value plus one, 0 as 1 and 0xFF as 256, so a zero byte still
    // changes the hash.
    EXPECT_EQ(Hash_Buffer(&zero, 1), kHashMultiplier);
    EXPECT_EQ(Hash_Buffer(&zero, 0), 0u);
    const unsigned char high = 0xFF;
    EXPECT_EQ(Hash_Buffer(&high, 1), 256u * kHashMultiplier);
}
} // namespace
