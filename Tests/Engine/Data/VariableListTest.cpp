/*
 * Parses argument texts into lists of typed variables and checks how they are found, read, copied
 * and assigned. A text is split at bars into name=value pieces; each value's type comes from a
 * prefix such as (S32) or is worked out from its form. New variables go to the end of the list, so
 * tests reach them by index as well as by name. An array variable holds a list of its own, which
 * is destroyed along with its owner.
 */
#include "Engine/Base/Hash.h"
#include "Engine/Data/VariableList.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

namespace
{
class VariableListTest : public ::testing::Test
{
protected:
    // Googletest builds a new fixture for each test, so each one starts with its own empty list.
    VariableList* list = VariableList_Create();
    void TearDown() override { VariableList_Destroy(&list); }
};

TEST_F(VariableListTest, ArgumentTextsGiveTypedNamedVariables)
{
    // Nine pieces give eight variables: the empty one between two bars adds nothing. A piece with
    // two equals signs becomes a nameless text holding only "a". Quotes keep a bar inside the
    // value and are dropped.
    VariableList_ParseArgs(list, "Speed=2.5|Name=Bob|7||a=b=c|Pos=1:2:3|Neg=-5|Dot=.|Q=\"a|b\"");
    ASSERT_EQ(list->count, 8);
    struct Case
    {
        const char* name; // none: nameless
        // Without a prefix, "-5" and "." are texts, not numbers.
        uint32_t type;
    } cases[] = {{"Speed", VARIABLE_FLOAT}, {"Name", VARIABLE_STRING}, {nullptr, VARIABLE_S32},
                 {nullptr, VARIABLE_STRING}, {"Pos", VARIABLE_VECTOR3D}, {"Neg", VARIABLE_STRING},
                 {"Dot", VARIABLE_STRING},   {"Q", VARIABLE_STRING}};
    for (int i = 0; i < 8; ++i)
    {
        const Variable* v = VariableList_GetAt(list, i);
        EXPECT_EQ(v->type, cases[i].type) << i;
        EXPECT_EQ(v->nameHash, cases[i].name ? Hash_String(cases[i].name, 1, 1) : 0u) << i;
    }
    EXPECT_FLOAT_EQ(Variable_GetFloat(VariableList_Find(list, "speed")), 2.5f);
    EXPECT_STREQ(Variable_GetString(VariableList_Find(list, " NAME ")), "Bob");
    EXPECT_EQ(Variable_GetS32(VariableList_GetAt(list, 2)), 7);
    EXPECT_STREQ(Variable_GetString(VariableList_GetAt(list, 3)), "a");
    const float* pos = static_cast<const float*>(VariableList_Find(list, "Pos")->value);
    // Gives each component its own digit, 1 + 20 + 300 = 321, so a swapped or missing one shows up
    // in a single comparison.
    EXPECT_EQ(pos[0] + pos[1] * 10 + pos[2] * 100, 321);
    EXPECT_STREQ(Variable_GetString(VariableList_GetAt(list, 7)), "a|b");
    EXPECT_EQ(VariableList_GetAt(list, 8), nullptr);
    EXPECT_EQ(VariableList_GetAt(list, -1), nullptr);
}

TEST_F(VariableListTest, TypePrefixesChooseTheType)
{
    // The raw words are bit patterns: 0x40400000 is 3.0f and 0x3F800000 is 1.0f. A prefix matches
    // in either case, S32 drops the fraction, "2" is not a true BOOL, and a vector with two parts
    // leaves zero. The text "12" is expected with its first character in the lowest byte.
    struct Case
    {
        const char* text;
        uint32_t type;
        uint32_t raw; // the value block's first word
    } cases[] = {
        {"(FP)3", VARIABLE_FLOAT, 0x40400000u},
        {"(fp)3", VARIABLE_FLOAT, 0x40400000u},
        {"(S32)2.9", VARIABLE_S32, 2},
        {"(HASH)Player", VARIABLE_HASH, Hash_String("Player", 1, 1)},
        {"(BOOL)yes", VARIABLE_BOOL, 1},
        {"(BOOL)2", VARIABLE_BOOL, 0},
        {"(VECTOR3D)1:2", VARIABLE_VECTOR3D, 0},
        {"(POINTER)NULL", VARIABLE_POINTER, 0},
        {"(STRING)12", VARIABLE_STRING, '1' | '2' << 8},
        {"12", VARIABLE_S32, 12},
        {"", VARIABLE_S32, 0},
        {":", VARIABLE_S32, 0},
        {"1:2.5", VARIABLE_FLOAT, 0x3F800000u},
    };
    for (const Case& c : cases)
    {
        const Variable* v = Variable_Parse(list, "n", c.text);
        ASSERT_NE(v, nullptr) << c.text;
        EXPECT_EQ(v->type, c.type) << c.text;
        EXPECT_EQ(Variable_GetRaw(v), c.raw) << c.text;
    }
    // Each parse appended one variable, so index 3 is the fourth case. The getters for other types
    // give 0 or null for a hash and do not convert it.
    const Variable* hash = VariableList_GetAt(list, 3);
    EXPECT_EQ(Variable_GetHash(hash), Hash_String("PLAYER", 1, 1));
    EXPECT_EQ(Variable_GetS32(hash), 0);
    EXPECT_EQ(Variable_GetFloat(hash), 0.0f);
    EXPECT_EQ(Variable_GetString(hash), nullptr);

    const std::string longText(2000, 'q');
    const Variable* text = Variable_Parse(list, nullptr, longText.c_str());
    EXPECT_EQ(std::strlen(Variable_GetString(text)), 1023u);
}

TEST_F(VariableListTest, ArraysNestAndMaximumsRefuseAdds)
{
    Variable* sized = Variable_Parse(list, "Slots", "(ARRAY)[4]");
    ASSERT_EQ(sized->type, VARIABLE_ARRAY);
    VariableList* nested = static_cast<VariableList*>(sized->value);
    EXPECT_EQ(nested->count, 0);
    // A maximum of 4 lets in three variables: the add that would reach the maximum is refused.
    // Parsing into the full list gives null as well.
    for (int i = 0; i < 3; ++i)
        EXPECT_NE(VariableList_Add(nested), nullptr) << i;
    EXPECT_EQ(VariableList_Add(nested), nullptr);
    EXPECT_EQ(Variable_Parse(nested, nullptr, "1"), nullptr);

    const Variable* parsed = Variable_Parse(list, "Inner", "(ARRAY)a=1");
    const VariableList* inner = static_cast<const VariableList*>(parsed->value);
    ASSERT_EQ(inner->count, 1);
    EXPECT_EQ(Variable_GetS32(VariableList_Find(inner, "a")), 1);
    EXPECT_EQ(static_cast<const VariableList*>(Variable_Parse(list, nullptr, "(ARRAY)")->value)->count, 0);

    VariableList* one = VariableList_Create();
    // By the same rule a maximum of 1 leaves room for none.
    VariableList_SetMax(one, 1);
    EXPECT_EQ(VariableList_Add(one), nullptr);
    VariableList_SetMax(one, -3); // ignored
    EXPECT_EQ(one->maximum, 1);
    VariableList_ParseArgs(one, "a=1|b=2");
    EXPECT_EQ(one->count, 0);
    VariableList_Destroy(&one);
    EXPECT_EQ(one, nullptr);
}

TEST_F(VariableListTest, CopiesAreDeepButPointersAreShared)
{
    VariableList_ParseArgs(list, "A=1|B=text|C=(ARRAY)2.5|D=(POINTER)NULL");
    int target = 0;
    // Points the variable at a local object, so a copy or a destroy that treated the target as
    // owned memory would do harm here.
    VariableList_Find(list, "D")->value = &target;
    // Given 1, the copy starts after A and holds B, C and D in their old order.
    VariableList* copy = VariableList_Copy(list, 1);
    ASSERT_EQ(copy->count, 3);
    const Variable* b = VariableList_Find(copy, "B");
    EXPECT_NE(b->value, VariableList_Find(list, "B")->value);
    EXPECT_STREQ(Variable_GetString(b), "text");
    const Variable* c = VariableList_Find(copy, "C");
    ASSERT_NE(c, nullptr);
    EXPECT_NE(c->value, VariableList_Find(list, "C")->value);
    EXPECT_FLOAT_EQ(Variable_GetFloat(VariableList_GetAt(static_cast<VariableList*>(c->value), 0)), 2.5f);
    EXPECT_EQ(VariableList_Find(copy, "D")->value, &target);

    Variable* values[8];
    EXPECT_EQ(VariableList_GetValues(copy, values, 8), 3);
    // At most the given number of pointers is written and that number is returned, so values[1] is
    // C.
    EXPECT_EQ(VariableList_GetValues(copy, values, 2), 2);
    EXPECT_EQ(values[1], c);
    EXPECT_EQ(VariableList_GetValues(copy, values, 0), 0);
    VariableList_Destroy(&copy); // frees the nested list, not target
    EXPECT_EQ(target, 0);
}

TEST_F(VariableListTest, AssignConvertsByTheDestinationsType)
{
    // NF needs its prefix, because a bare "-2.75" would become a text.
    VariableList_ParseArgs(list, "F=1.5|I=7|T=abc|H=(HASH)x|V=1:2:3|B=(BOOL)on|NF=(FP)-2.75");
    Variable* f = VariableList_Find(list, "F");
    Variable* i = VariableList_Find(list, "I");
    Variable* t = VariableList_Find(list, "T");
    Variable* h = VariableList_Find(list, "H");
    // -2.75 is cut towards zero to -2. The next assignment passes that new value on to F, not the
    // old 7.
    Variable_Assign(i, VariableList_Find(list, "NF"));
    EXPECT_EQ(Variable_GetS32(i), -2);
    Variable_Assign(f, i);
    EXPECT_EQ(Variable_GetFloat(f), -2.0f);
    Variable_Assign(t, f); // text from a float: nothing
    EXPECT_STREQ(Variable_GetString(t), "abc");
    Variable_Assign(h, t);
    // A text does not convert to a hash, so H keeps the hash of "x".
    EXPECT_EQ(Variable_GetHash(h), Hash_String("X", 1, 1));
    Variable* v2 = Variable_Parse(list, nullptr, "4:5:6");
    Variable_Assign(VariableList_Find(list, "V"), v2);
    EXPECT_EQ(static_cast<const float*>(VariableList_Find(list, "V")->value)[2], 6.0f);
    // t was fetched before these parses added to the list, so adding must not move the variables
    // already there.
    Variable_Assign(t, Variable_Parse(list, nullptr, "(STRING)new"));
    EXPECT_STREQ(Variable_GetString(t), "new");
}

TEST_F(VariableListTest, RandomTextsParseWithoutHarm)
{
    // The fixed seed gives the same texts on each run, so a failure can be repeated.
    std::mt19937 random(99);
    const char alphabet[] = "ab12.:|=\"()[]-ARYSTINGFPH ";
    for (int round = 0; round < 500; ++round)
    {
        std::string text(random() % 1500, ' ');
        // The alphabet holds the separators, quotes, brackets and letters of type names. Its
        // terminator is left out, since a zero would end the text early.
        for (char& c : text)
            c = alphabet[random() % (sizeof alphabet - 1)];
        VariableList_ParseArgs(list, text.c_str());
        EXPECT_LE(list->count, 32);
        // Emptied each round, so the limit above applies to one text at a time.
        VariableList_Clear(list);
    }
}
} // namespace
