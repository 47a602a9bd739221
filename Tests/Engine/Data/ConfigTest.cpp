/*
 * Checks how compiled config files are loaded into a linked list of entries and how values are
 * then found by key path. Each test puts a cache file into a temporary working folder, from
 * hand-laid bytes or from source text run through the tools' parser and writer, and loads it by
 * its source name. The handle is the head of the list, and lookups, typed getters and section
 * prefixes work from it. The fixture releases the handles it has kept before the file system shuts
 * down, so a test that releases one itself must also drop it from that list.
 */
#include "Engine/Base/Hash.h"
#include "Engine/Base/Memory.h"
#include "Engine/Data/Config.h"
#include "Engine/Data/FileSys.h"
#include "Support/TestSupport.h"
#include "Tools/ConfigSource.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace
{
// A compiled file built byte by byte, independent of the engine's writer.
class Records
{
public:
    // A record is key text, key hash, value text and depth, in that order. "Next" with "after"
    // takes 12 + 4 + 12 + 4 = 32 bytes. Returning the object lets records be chained.
    Records& Add(const std::string& key, const std::string& value, uint32_t depth)
    {
        Text(key);
        Word(Hash_String(key.c_str(), 1, 1));
        Text(value);
        Word(depth);
        return *this;
    }
    // The four bytes go out in the machine's own byte order.
    void Word(uint32_t value) { bytes_.append(reinterpret_cast<const char*>(&value), 4); }
    // The length word counts only the characters, not the padding that follows them.
    void Text(const std::string& text)
    {
        Word(uint32_t(text.size()));
        bytes_ += text;
        // Pads with zeros to a multiple of four and leaves at least one zero, so the text is
        // terminated in place. Three characters give 4 * (4 / 4 + 1) = 8 bytes, and so do four; an
        // empty text still takes 4.
        bytes_.append(4 * ((text.size() + 1) / 4 + 1) - text.size(), '\0');
    }
    const std::string& Bytes() const { return bytes_; }

private:
    std::string bytes_;
};

class ConfigTest : public ::testing::Test
{
protected:
    // The working folder is built from dir's path, so dir has to be declared first. Members are
    // destroyed in reverse, which ends cwd while dir still exists.
    test::TempDir dir;
    test::ScopedWorkingDir cwd{dir.Path()};
    // Handles that TearDown still has to release.
    std::vector<ConfigEntry*> handles;

    void SetUp() override
    {
        // The data folder must exist before Cache_Init, which makes no cache tree without one.
        std::filesystem::create_directory("DATA");
        FileSys_Init();
        Cache_Init(6);
        Config_Init();
    }
    void TearDown() override
    {
        // Handles go first, while the file system they were loaded through is still up.
        for (ConfigEntry* handle : handles)
            Config_Release(handle);
        FileSys_Shutdown();
    }

    // Gives the host path of the compiled file that Config_Load reads for a source name. The
    // engine's name is relative to the data folder and uses backslashes, so the folder is put in
    // front and the separators are turned round.
    std::string CachePath(const char* name)
    {
        char path[64];
        Cache_PathForName(path, sizeof path, name, 0, "cfb");
        std::string file = std::string("DATA/") + path;
        for (char& c : file)
            c = c == '\\' ? '/' : c;
        return file;
    }

    // Only the compiled file is written; no source file exists under the name, so the loader sees
    // exactly these bytes. The result is null when they hold no entry.
    ConfigEntry* LoadBytes(const std::string& bytes, const char* name = "Configs\\Bytes.cfg")
    {
        test::WriteFile(CachePath(name), bytes);
        return Keep(Config_Load(name));
    }

    // Parses and compiles the source with the tools, then loads the result through the engine. The
    // checks are EXPECT because ASSERT needs a function that returns void; callers test the handle
    // for null themselves.
    ConfigEntry* LoadSource(const std::string& source, const char* name = "Configs\\Test.cfg")
    {
        std::vector<ConfigSourceEntry> entries;
        std::string error;
        EXPECT_TRUE(ConfigSource_Parse(source, &entries, &error)) << error;
        EXPECT_TRUE(ConfigSource_Write(entries, CachePath(name).c_str()));
        return Keep(Config_Load(name));
    }

    // Null passes through without being stored, so tests of failed loads can use the same path.
    ConfigEntry* Keep(ConfigEntry* handle)
    {
        if (handle)
            handles.push_back(handle);
        return handle;
    }

    // A null handle counts as 0, which is how the tests of bad files express that nothing was
    // loaded.
    static int Count(const ConfigEntry* handle)
    {
        int count = 0;
        for (; handle; handle = handle->next)
            ++count;
        return count;
    }
};

TEST_F(ConfigTest, KeysAndValuesArePaddedToWholeWords)
{
    struct Case
    {
        const char* key;
        // Padded size of the text without its length word. The lengths 0, 3, 4, 7 and 8 lie on
        // both sides of the points where the field grows.
        size_t keyField;
    } cases[] = {{"", 4}, {"abc", 8}, {"abcd", 8}, {"abcdefg", 12}, {"abcdefgh", 12}};
    for (const Case& c : cases)
    {
        Records records;
        records.Add(c.key, c.key, 0).Add("Next", "after", 1);
        // Key and value are the same text, hence the factor 2. The 8 is the hash and depth of the
        // first record and the 32 is the whole second one: for "abc", 2 * (4 + 8) + 8 + 32 = 64.
        EXPECT_EQ(records.Bytes().size(), 2 * (4 + c.keyField) + 8 + 32) << c.key;

        // The tools write the same bytes.
        if (*c.key)
        {
            std::vector<ConfigSourceEntry> entries{{c.key, c.key, 0}, {"Next", "after", 1}};
            ASSERT_TRUE(ConfigSource_Write(entries, "written.cfb"));
            EXPECT_EQ(test::ReadFile("written.cfb"), records.Bytes()) << c.key;
        }

        // Earlier handles stay open until TearDown, and a file that is still loaded is shared
        // instead of read again, so each case needs a name of its own.
        ConfigEntry* handle = LoadBytes(records.Bytes(), (std::string("Configs\\") + c.key).c_str());
        ASSERT_NE(handle, nullptr) << c.key;
        ASSERT_EQ(Count(handle), 2) << c.key;
        EXPECT_STREQ(handle->key, c.key);
        EXPECT_STREQ(handle->value, c.key);
        EXPECT_STREQ(handle->next->key, "Next");
        EXPECT_STREQ(handle->next->value, "after");
        EXPECT_EQ(handle->next->depth, 1u);
        // The stored hash was made from "Next", so equality here shows that key hashes ignore
        // case.
        EXPECT_EQ(handle->next->keyHash, Hash_String("NEXT", 1, 1));
    }
}

// Wheel and Mass occur under different parents with different values, so a lookup that ignored the
// parents would return the wrong number.
const char* const kTree = R"(
Wheel {
  Radius = 0.3
}
Car {
  Wheel {
    Radius = 0.5
  }
  Mass = 1200
}
General {
  Mass = 80
  Engine {
    Power = 300
  }
}
)";

TEST_F(ConfigTest, KeyPathsFindEntriesUnderTheRightParents)
{
    ConfigEntry* handle = LoadSource(kTree);
    ASSERT_NE(handle, nullptr);
    struct Case
    {
        const char* path;
        // A section's own value is its opening brace, which is why "Car" yields "{".
        const char* value; // none: not found
    } cases[] = {
        {"Wheel::Radius", "0.3"},
        {"wheel :: RADIUS", "0.3"},
        {"Car::Wheel::Radius", "0.5"},
        {"Car::Mass", "1200"},
        {"\"Car\"::Mass", "1200"},
        {"Car", "{"},
        {"Radius", nullptr},
        {"Car::Radius", nullptr},
        {"Wheel::Mass", nullptr},
        {"General::Engine::Power", "300"},
        {"", nullptr},
    };
    for (const Case& c : cases)
    {
        const char* value = Config_GetValue(handle, c.path);
        if (c.value)
            EXPECT_STREQ(value, c.value) << c.path;
        else
            EXPECT_EQ(value, nullptr) << c.path;
    }
    EXPECT_STREQ(Config_GetValue(handle, Config_Path({"Car", "Wheel", "Radius"})), "0.5");
    EXPECT_STREQ(Config_Path({"A", "B"}), "A::B");
    const std::string longPart(2000, 'x');
    // The joined path is cut to 1023 characters: "A::" and the first 1020 of the 2000.
    EXPECT_EQ(std::strlen(Config_Path({"A", longPart.c_str()})), 1023u);

    const ConfigEntry* wheel = Config_FirstChild(handle, "Car");
    ASSERT_NE(wheel, nullptr);
    EXPECT_STREQ(wheel->key, "Wheel");
    // The sibling step passes over Radius, which lies deeper inside Wheel, and lands on Mass.
    const ConfigEntry* mass = Config_NextSibling(wheel);
    ASSERT_NE(mass, nullptr);
    EXPECT_STREQ(mass->key, "Mass");
    // General comes later in the list but at a shallower depth, so Mass is the last child of Car.
    EXPECT_EQ(Config_NextSibling(mass), nullptr);
    // A plain value has no children.
    EXPECT_EQ(Config_FirstChild(handle, "Car::Mass"), nullptr);
    // A search from a child entry still sees its ancestors.
    EXPECT_STREQ(Config_GetValue(wheel, "Car::Wheel::Radius"), "0.5");
}

TEST_F(ConfigTest, SectionPrefixesGoBeforeTheKey)
{
    ConfigEntry* handle = LoadSource(kTree);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(Config_GetSection(handle), nullptr);
    // With this prefix "Mass" is looked up as "General::Mass", giving 80 and not Car's 1200.
    Config_SetSection(handle, "General");
    EXPECT_STREQ(Config_GetSection(handle), "General");
    EXPECT_STREQ(Config_GetValue(handle, "Mass"), "80");
    // The subsection goes between section and key, so "Power" becomes "General::Engine::Power".
    Config_SetSubSection(handle, "Engine");
    EXPECT_STREQ(Config_GetSubSection(handle), "Engine");
    EXPECT_STREQ(Config_GetValue(handle, "Power"), "300");
    Config_SetSection(handle, nullptr);
    EXPECT_EQ(Config_GetValue(handle, "Power"), nullptr); // Engine::Power is not top-level
    // Both prefixes have to be cleared before a full path is searched from the top again.
    Config_SetSubSection(handle, nullptr);
    EXPECT_STREQ(Config_GetValue(handle, "Car::Mass"), "1200");
}

// Commas separate vector components, colons separate colour components in lists, and bars separate
// list items. Several entries have one component too many or too few on purpose.
const char* const kValues = R"(
V12 = 1,2
V123 = 1,2,3
V1234 = 1,2,3,4
F12 = 1|2
F5 = 1|2|3|4|5|6|7|8|9
I29 = 2.9
IN29 = -2.9
Big = 1e20
Minus = -1
RGB = 10,20,300
RGBA = 10,20,30,40
RGBA5 = 1,2,3,4,5
Colours = 1:2:3|4:5:6:7|8:9
C3 = 1:2:3
C4 = 1:2:3:4
Yes = yes
Nope = nope
Pairs = 1,2|3|5,6
Vectors = 1,2,3|4,5
Empty =
Text = hello world
)";

TEST_F(ConfigTest, TypedGettersReadTheirValues)
{
    ConfigEntry* h = LoadSource(kValues);
    ASSERT_NE(h, nullptr);

    // Targets are preset to values the file does not supply, so a getter that writes when it
    // should not is noticed.
    float v[4] = {9, 9, 9, 9};
    EXPECT_EQ(Config_GetVector2(h, "V12", v), 1);
    EXPECT_EQ(v[0], 1);
    EXPECT_EQ(v[1], 2);
    float v3[3] = {7, 7, 7};
    // The component count must match exactly: two and four are both refused, and the 7 checked
    // below shows that neither attempt wrote anything.
    EXPECT_EQ(Config_GetVector3(h, "V12", v3), 0);
    EXPECT_EQ(Config_GetVector3(h, "V1234", v3), 0);
    EXPECT_EQ(v3[0], 7);
    EXPECT_EQ(Config_GetVector3(h, "V123", v3), 1);
    EXPECT_EQ(v3[2], 3);

    float x = 0, y = 0, z = 0;
    EXPECT_EQ(Config_GetVector2or3(h, "V12", &x, &y, &z), 1);
    // Folds three results into one number: 1 + 2 * 10 + 0 * 100 = 21, so z is 0 for a
    // two-component value.
    EXPECT_EQ(x + y * 10 + z * 100, 21);
    EXPECT_EQ(Config_GetVector2or3(h, "V123", &x, &y, &z), 1);
    EXPECT_EQ(z, 3);
    EXPECT_EQ(Config_GetVector2or3(h, "Missing", &x, &y, nullptr), 0);

    float floats[4] = {};
    // The return value counts the items in the text, while slots beyond them are filled with the
    // first item: "1|2" into four slots gives 1, 2, 1, 1.
    EXPECT_EQ(Config_GetFloats(h, "F12", floats, 4), 2u);
    EXPECT_EQ(std::vector<float>(floats, floats + 4), (std::vector<float>{1, 2, 1, 1}));
    float many[10] = {};
    EXPECT_EQ(Config_GetFloats(h, "F5", many, 10), 8u); // eight items at most
    EXPECT_EQ(many[7], 8);
    EXPECT_EQ(many[8], 1);
    EXPECT_EQ(Config_GetFloats(h, "Empty", floats, 4), 0u);

    int32_t i = 0;
    uint32_t u = 0;
    EXPECT_EQ(Config_GetInt(h, "I29", &i), 1);
    // Fractions are cut toward zero, so 2.9 gives 2 and -2.9 gives -2.
    EXPECT_EQ(i, 2);
    EXPECT_EQ(Config_GetInt(h, "IN29", &i), 1);
    EXPECT_EQ(i, -2);
    EXPECT_EQ(Config_GetInt(h, "Big", &i), 1);
    EXPECT_EQ(i, INT32_MIN);
    EXPECT_EQ(Config_GetUInt(h, "Minus", &u), 1);
    EXPECT_EQ(u, 0xFFFFFFFFu);
    i = 5;
    EXPECT_EQ(Config_GetInt(h, "Missing", &i), 0);
    // A missing key leaves the caller's default in place.
    EXPECT_EQ(i, 5);
    float f = 0;
    EXPECT_EQ(Config_GetFloat(h, "I29", &f), 1);
    EXPECT_FLOAT_EQ(f, 2.9f);

    uint8_t rgba[4] = {};
    // Three components are accepted and alpha becomes 255. 300 is 256 + 44, so blue is 44.
    EXPECT_EQ(Config_GetRGBA(h, "RGB", rgba), 1);
    EXPECT_EQ(std::vector<int>(rgba, rgba + 4), (std::vector<int>{10, 20, 44, 255})); // 300's low byte
    EXPECT_EQ(Config_GetRGBA(h, "RGBA", rgba), 1);
    EXPECT_EQ(rgba[3], 40);
    EXPECT_EQ(Config_GetRGBA(h, "RGBA5", rgba), 0);
    // RGBA5 starts with 1, so the 10 left from the call before proves that a refused value writes
    // nothing.
    EXPECT_EQ(rgba[0], 10);

    uint8_t colours[4][4] = {};
    std::memset(colours[2], 99, 4);
    // The count is 3 because the malformed "8:9" is still an item. The fourth slot has no item and
    // gets a copy of the first colour.
    EXPECT_EQ(Config_GetRGBAList(h, "Colours", colours[0], 4), 3u);
    EXPECT_EQ(std::vector<int>(colours[0], colours[0] + 4), (std::vector<int>{1, 2, 3, 255}));
    EXPECT_EQ(std::vector<int>(colours[1], colours[1] + 4), (std::vector<int>{4, 5, 6, 7}));
    EXPECT_EQ(colours[2][0], 99); // two components leave the slot alone
    EXPECT_EQ(std::vector<int>(colours[3], colours[3] + 4), (std::vector<int>{1, 2, 3, 255}));

    float r = 0, g = 0, b = 0, a = 0;
    EXPECT_EQ(Config_GetColour3(h, "C3", &r, &g, &b), 1);
    EXPECT_EQ(r + g + b, 6);
    EXPECT_EQ(Config_GetColour3(h, "C4", &r, &g, &b), 0);
    EXPECT_EQ(Config_GetColour4(h, "C4", &r, &g, &b, &a), 1);
    EXPECT_EQ(a, 4);
    EXPECT_EQ(Config_GetColour4(h, "C3", &r, &g, &b, &a), 0);

    // 7 is neither result, so both outcomes below must have been written. The return value tells
    // whether the key exists; the flag holds its value.
    int32_t flag = 7;
    EXPECT_EQ(Config_GetBool(h, "Yes", &flag), 1);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(Config_GetBool(h, "Nope", &flag), 1);
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(Config_GetBool(h, "Yes", nullptr), 1);
    EXPECT_EQ(Config_GetBool(h, "Missing", &flag), 0);
    EXPECT_EQ(Config_GetBoolOr2(h, "Yes"), 1);
    // 2 marks a missing key, which the caller can then tell from a false value.
    EXPECT_EQ(Config_GetBoolOr2(h, "Missing"), 2);

    float pairs[4][2] = {{0, 0}, {-1, -1}, {0, 0}, {0, 0}};
    EXPECT_EQ(Config_GetVector2List(h, "Pairs", pairs[0], 4), 3u);
    EXPECT_EQ(pairs[0][1], 2);
    EXPECT_EQ(pairs[1][0], -1); // "3" leaves its slot unchanged
    EXPECT_EQ(pairs[2][0], 5);
    // The text has three items, so the fourth slot repeats the first pair.
    EXPECT_EQ(pairs[3][0], 1);
    float vectors[3][3] = {};
    EXPECT_EQ(Config_GetVector3List(h, "Vectors", vectors[0], 3), 2u);
    EXPECT_EQ(vectors[0][2], 3);
    EXPECT_EQ(vectors[1][0], 0);
    EXPECT_EQ(vectors[2][2], 3);

    // Room for five characters and the terminator, so "hello world" is cut to "hello".
    char text[6];
    EXPECT_EQ(Config_GetString(h, "Text", text, sizeof text), 1);
    EXPECT_STREQ(text, "hello");
    EXPECT_EQ(Config_GetString(h, "Missing", text, sizeof text), 0);
    // Unlike the number getters, a missing string does overwrite the target, with an empty text.
    EXPECT_STREQ(text, "");
    char* copy = Config_GetStringCopy(h, "Text");
    EXPECT_STREQ(copy, "hello world");
    // The copy belongs to the caller.
    Mem_Free(copy);
    EXPECT_EQ(Config_GetStringCopy(h, "Missing"), nullptr);
    EXPECT_STREQ(Config_GetValue(h, "Text"), "hello world"); // the getters split copies
    EXPECT_STREQ(Config_GetValue(h, "Colours"), "1:2:3|4:5:6:7|8:9");
}

// Text is shared and counted per file, while the entry list and section prefix belong to each
// handle.
TEST_F(ConfigTest, HandlesOfOneFileShareTheirText)
{
    ConfigEntry* first = LoadSource(kTree);
    ASSERT_NE(first, nullptr);
    Config_SetSection(first, "Car");
    std::filesystem::remove_all("DATA/[Cache]"); // a second load does not read the disk
    ConfigEntry* second = Config_Load("configs\\test.cfg");
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    // Compares the pointers, not the characters: both lists point into the same text.
    EXPECT_EQ(first->key, second->key);
    EXPECT_EQ(Count(first), Count(second));
    EXPECT_EQ(Config_GetSection(second), nullptr);
    EXPECT_EQ(Config_GetFile(first)->text, Config_GetFile(second)->text);
    EXPECT_EQ(Config_GetFile(second)->text->refCount, 2);

    Config_Release(first);
    // The handle is already released, so TearDown must not see it again.
    handles.erase(handles.begin());
    EXPECT_STREQ(Config_GetValue(second, "Car::Wheel::Radius"), "0.5");
    EXPECT_EQ(Config_GetFile(second)->text->refCount, 1);
    Config_Release(second);
    handles.clear();
    // The last release dropped the text and the cache folder is gone, so there is nothing left to
    // load from.
    EXPECT_EQ(Config_Load("Configs\\Test.cfg"), nullptr);
    EXPECT_EQ(Config_FindLoaded("[Cache]\\00\\00000000.cfb"), nullptr);
}

TEST_F(ConfigTest, RecordsThatDoNotFitEndTheList)
{
    Records good;
    good.Add("Key", "Value", 0);
    struct Case
    {
        const char* what;
        std::string bytes;
        // A record that breaks off still yields an entry, with the fields that could not be read
        // left empty.
        int entries;           // 0: no handle
        const char* lastKey;   // of the last entry read
        const char* lastValue;
    };
    std::vector<Case> cases;
    cases.push_back({"empty file", "", 0, nullptr, nullptr});
    cases.push_back({"three bytes", "abc", 0, nullptr, nullptr});
    cases.push_back({"one whole record", good.Bytes(), 1, "Key", "Value"});
    {
        Records r = good;
        r.Word(0xFFFFFFFFu); // a key longer than the file
        r.Word(0);
        cases.push_back({"huge key length", r.Bytes(), 2, "", ""});
    }
    {
        Records r = good;
        r.Text("Second");
        r.Word(Hash_String("Second", 1, 1));
        r.Word(0x7FFFFFF0u); // a value longer than the file
        r.Word(0);
        cases.push_back({"huge value length", r.Bytes(), 2, "Second", ""});
    }
    {
        Records r = good;
        r.Add("Cut", "Short", 0);
        std::string bytes = r.Bytes();
        // Six bytes are the four of the depth and the last two of the eight-byte value field. The
        // letters of "Short" are still there, but the field no longer fits and the value reads as
        // empty.
        bytes.resize(bytes.size() - 6); // the value's text and depth are cut
        cases.push_back({"truncated last record", bytes, 2, "Cut", ""});
    }
    int file = 0;
    for (const Case& c : cases)
    {
        const std::string name = "Configs\\Bad" + std::to_string(file++) + ".cfg";
        ConfigEntry* handle = LoadBytes(c.bytes, name.c_str());
        EXPECT_EQ(Count(handle), c.entries) << c.what;
        if (!handle || !c.entries)
            continue;
        const ConfigEntry* last = handle;
        while (last->next)
            last = last->next;
        EXPECT_STREQ(last->key, c.lastKey) << c.what;
        EXPECT_STREQ(last->value, c.lastValue) << c.what;
        EXPECT_STREQ(Config_GetValue(handle, "Key"), "Value") << c.what;
    }
}

TEST_F(ConfigTest, RandomBytesNeverReadOutsideTheFile)
{
    // The fixed seed gives the same files on each run, so a failure can be repeated.
    std::mt19937 random(1234);
    for (int round = 0; round < 200; ++round)
    {
        std::string bytes(random() % 200, '\0');
        // About three bytes in four are 0 to 7, which makes terminators and small lengths more
        // common than evenly spread bytes would.
        for (char& c : bytes)
            c = char(random() % 4 == 0 ? random() : random() % 8);
        ConfigEntry* handle = LoadBytes(bytes);
        for (const ConfigEntry* e = handle; e; e = e->next)
            EXPECT_LE(std::strlen(e->key) + std::strlen(e->value), bytes.size());
        Config_GetValue(handle, "A::B");
        // Every round uses the same name, so the handle must go before the next load or that load
        // would share the old text. Clearing the list then keeps TearDown from releasing it twice.
        Config_Release(handle);
        handles.clear();
    }
}
} // namespace
