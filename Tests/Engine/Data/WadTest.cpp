/*
 * Packs small folders into archives, mounts them in place of the disk, and reads the entries back
 * through the ordinary File calls. WadTest runs each of its tests on a stored and on a compressed
 * archive, while WadDamageTest edits the archive's bytes in memory and mounts the result. The
 * mounted archive is shared state: one can be open at a time, and closing it gives file access
 * back to the disk. The Huffman tests check the coding beneath it, from tree building to the table
 * decoder, against fixed codes and a plain decoder that walks the tree.
 */
#include "Engine/Base/Memory.h"
#include "Engine/Data/FileSys.h"
#include "Engine/Data/Wad.h"
#include "Kits/Graphics/Core/RwStream.h"
#include "Support/TestSupport.h"
#include "Tools/WadPack.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace
{
// Has an empty line and a last line with no line end, the two cases where reading by lines can go
// wrong.
const std::string kText = "first line\r\nsecond line\r\n\r\nlast line without end";

// What a file opened with "r" should give: "\r\n" becomes "\n", and a '\r' with no '\n' after it
// stays.
std::string TextMode(const std::string& bytes)
{
    std::string text;
    for (size_t i = 0; i < bytes.size(); ++i)
        if (!(bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n'))
            text += bytes[i];
    return text;
}

std::string LongText()
{
    std::string text;
    for (int i = 0; i < 200; ++i)
        text += "Line " + std::to_string(i) + " = some repeated words\r\n";
    return text;
}

// The seed is fixed, so each call gives the same 5000 bytes and tests can call it again for the
// expected contents. Five of the 15 characters are 'a', an uneven spread that Huffman coding can
// shorten. Taking 15 leaves out the literal's terminator.
std::string Blob()
{
    std::mt19937 random(7);
    std::string bytes(5000, '\0');
    for (char& c : bytes)
        c = char("aaaaabbbcdefg\x01\xff"[random() % 15]);
    return bytes;
}

// The parameter tells the packer whether to compress.
class WadTest : public ::testing::TestWithParam<bool>
{
protected:
    test::TempDir dir;
    test::ScopedWorkingDir cwd{dir.Path()};

    void SetUp() override
    {
        test::WriteFile("pack/DATA/Configs/Text.cfg", kText);
        test::WriteFile("pack/DATA/Configs/Long.txt", LongText());
        test::WriteFile("pack/DATA/Bin/blob.bin", Blob());
        // Eighty equal bytes fit in ten when compressed: four of size, one of symbol count and
        // five for the only symbol.
        test::WriteFile("pack/DATA/Bin/same.bin", std::string(80, 'z'));
        test::WriteFile("pack/DATA/Bin/empty.bin", "");
        std::filesystem::create_directories("pack/DATA/Empty");
        // Lies outside the packed folder, so it can be read only while no archive is mounted.
        test::WriteFile("DATA/disk.txt", "on disk");
        std::string error;
        ASSERT_TRUE(WadPack_Write("pack", "game.wad", GetParam(), &error)) << error;
        FileSys_Init();
        Wad_Init();
    }
    void TearDown() override
    {
        // The archive is closed while the file layer it took over is still running.
        Wad_Close();
        FileSys_Shutdown();
    }

    static std::string Read(const char* name, const char* mode, size_t step)
    {
        void* file = File_Open(name, mode);
        if (!file)
            return "<none>";
        std::string bytes;
        std::vector<char> buffer(step);
        size_t got;
        while ((got = File_Read(buffer.data(), 1, step, file)) > 0)
            bytes.append(buffer.data(), got);
        File_Close(file);
        return bytes;
    }
};

TEST_P(WadTest, FilesReadBackByteForByte)
{
    ASSERT_EQ(Wad_Open("game.wad", 1), 1);
    EXPECT_EQ(Wad_IsOpen(), 1);
    for (const char* path : {"DATA\\Bin\\blob.bin", "DATA\\Bin\\same.bin"})
    {
        const WadEntry* entry = Wad_FindEntry(Wad_GetArchive(), WAD_MODE_BYTE, path);
        ASSERT_NE(entry, nullptr) << path;
        EXPECT_EQ((entry->flags & WAD_ENTRY_COMPRESSED) != 0, GetParam()) << path;
    }
    const std::string blob = Blob();
    // From a byte at a time to more than a whole file at once; the size of the reads must not
    // change the bytes.
    for (size_t step : {size_t(1), size_t(100), size_t(4096), size_t(100000)})
    {
        EXPECT_EQ(Read("Bin\\blob.bin", "rb", step), blob) << step;
        EXPECT_EQ(Read("bin\\SAME.BIN", "rb", step), std::string(80, 'z')) << step;
        EXPECT_EQ(Read("Configs\\Text.cfg", "rb", step), kText) << step;
        EXPECT_EQ(Read("Configs\\Text.cfg", "r", step), TextMode(kText)) << step;
        EXPECT_EQ(Read("Bin\\empty.bin", "rb", step), "") << step;
    }
    EXPECT_EQ(Read("Bin\\blob.bin", "r", 100), "<none>"); // no text entry of that name

    uint32_t size = 0;
    // The buffer belongs to the caller, who frees it with Mem_Free.
    char* whole = static_cast<char*>(File_LoadWhole("Bin\\blob.bin", &size));
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(std::string(whole, size), blob);
    Mem_Free(whole);
}

TEST_P(WadTest, TextLinesSeeksAndTells)
{
    ASSERT_EQ(Wad_Open("game.wad", 1), 1);
    void* file = File_Open("Configs\\Text.cfg", "r");
    ASSERT_NE(file, nullptr);
    char line[8];
    std::string lines;
    while (File_GetString(line, sizeof line, file))
        lines += std::string(line) + "|";
    // Seven characters fit beside the terminator, so "first line" arrives as "first l" and
    // "ine\n". A piece without a line end is either cut or the last of the file.
    EXPECT_EQ(lines, "first l|ine\n|second |line\n|\n|last li|ne with|out end|");
    File_Close(file);

    // Lines of a long text come from its decoded bytes when it is compressed.
    const WadEntry* entry = Wad_FindEntry(Wad_GetArchive(), WAD_MODE_TEXT, "DATA\\Configs\\Long.txt");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ((entry->flags & WAD_ENTRY_COMPRESSED) != 0, GetParam());
    file = File_Open("Configs\\Long.txt", "r");
    ASSERT_NE(file, nullptr);
    std::string longLines;
    char longLine[256];
    while (File_GetString(longLine, sizeof longLine, file))
        longLines += longLine;
    EXPECT_EQ(longLines, TextMode(LongText()));
    File_Close(file);

    file = File_Open("Bin\\blob.bin", "rb");
    const std::string blob = Blob();
    char bytes[8] = {};
    EXPECT_EQ(File_Seek(file, -4, SEEK_END), 0);
    // Only four bytes are left, so asking for eight gives four, and the next read gives none.
    EXPECT_EQ(File_Read(bytes, 1, 8, file), 4u);
    EXPECT_EQ(std::string(bytes, 4), blob.substr(blob.size() - 4));
    EXPECT_EQ(File_Read(bytes, 1, 8, file), 0u);
    File_Seek(file, 100, SEEK_END); // stays at the end
    EXPECT_EQ(File_Tell(file), long(blob.size()));
    EXPECT_EQ(File_Read(bytes, 1, 8, file), 0u);
    // A seek to before the start stops at 0.
    File_Seek(file, -100000, SEEK_CUR);
    EXPECT_EQ(File_Tell(file), 0);
    File_Seek(file, 10, SEEK_SET);
    EXPECT_EQ(File_Read(bytes, 4, 2, file), 2u); // whole items
    EXPECT_EQ(std::string(bytes, 8), blob.substr(10, 8));
    File_Seek(file, -6, SEEK_END);
    // Six bytes are left, which is one whole item of four. The position moves by that item alone
    // and stays two bytes before the end.
    EXPECT_EQ(File_Read(bytes, 4, 2, file), 1u);
    EXPECT_EQ(File_Tell(file), long(blob.size() - 2));
    // Two bytes are still unread, so this is not the end yet; the read below takes them.
    EXPECT_EQ(RwOsGetFileInterface()->rwfeof(file), 0);
    File_Read(bytes, 1, 8, file);
    EXPECT_EQ(RwOsGetFileInterface()->rwfeof(file), 1);

    // Read whole, then again from the start: the second read does not use the first buffer.
    File_Seek(file, 0, SEEK_SET);
    std::string first(blob.size(), '\0');
    EXPECT_EQ(File_Read(first.data(), blob.size(), 1, file), 1u);
    // Spoils the caller's buffer. If the second read copied from it instead of from the entry, it
    // would return these marks.
    first.assign(first.size(), '#');
    File_Seek(file, 0, SEEK_SET);
    std::string second(blob.size(), '\0');
    // The same bytes asked for as 5000 items of one, so the count returned is 5000 where the first
    // read gave 1.
    EXPECT_EQ(File_Read(second.data(), 1, blob.size(), file), blob.size());
    EXPECT_EQ(second, blob);
    File_Close(file);

    // A seek before the first read is kept.
    file = File_Open("Bin\\blob.bin", "rb");
    File_Seek(file, 1000, SEEK_SET);
    EXPECT_EQ(File_Read(bytes, 1, 8, file), 8u);
    EXPECT_EQ(std::string(bytes, 8), blob.substr(1000, 8));
    File_Close(file);
}

TEST_P(WadTest, MountingReplacesTheDiskUntilClosed)
{
    EXPECT_EQ(File_Exists("disk.txt"), 1);
    ASSERT_EQ(Wad_Open("game.wad", 1), 1);
    // A second open is refused while an archive is mounted, and the mounted one stays in use.
    EXPECT_EQ(Wad_Open("game.wad", 1), 0);
    EXPECT_EQ(File_Exists("disk.txt"), 0);
    EXPECT_EQ(File_Exists("Configs\\Text.cfg"), 1);
    EXPECT_EQ(File_Exists("Empty"), 0); // folders do not open
    EXPECT_EQ(File_Open("Bin", "rb"), nullptr);
    // The function table takes the path with DATA in front and finds folders, unlike File_Exists
    // above.
    EXPECT_EQ(RwOsGetFileInterface()->rwfexist("DATA\\Empty"), 1);
    EXPECT_EQ(RwOsGetFileInterface()->rwfexist("DATA\\Nothing"), 0);
    // The archive cannot be written to, so opening for writing fails.
    EXPECT_EQ(File_Open("Configs\\Text.cfg", "w"), nullptr);
    // The second file is missing both here and at the end of the test, yet the answer is 0 while
    // mounted and 1 once closed.
    EXPECT_EQ(File_IsNewer("Configs\\Text.cfg", "[Cache]\\00\\missing"), 0);
    void* open = File_Open("Bin\\blob.bin", "rb");
    EXPECT_NE(open, nullptr);
    Wad_Close(); // closes the open file too
    EXPECT_EQ(Wad_IsOpen(), 0);
    EXPECT_EQ(File_Exists("disk.txt"), 1);
    EXPECT_EQ(File_Exists("Configs\\Text.cfg"), 0);
    EXPECT_EQ(File_IsNewer("Configs\\Text.cfg", "[Cache]\\00\\missing"), 1);
}

// The engine shuts its file layer down with the game's archive still mounted.
TEST_P(WadTest, FileLayerShutDownClosesAMountedArchive)
{
    // A copy of the standard functions, to show after the shutdown that the table points to them
    // again.
    const RwFileFunctions kit = *FileSys_GetStandardFileFunctions();
    ASSERT_EQ(Wad_Open("game.wad", 1), 1);
    FileSys_Shutdown();
    EXPECT_EQ(Wad_IsOpen(), 0);
    EXPECT_EQ(RwOsGetFileInterface()->rwfopen, kit.rwfopen);
    EXPECT_EQ(RwOsGetFileInterface()->rwfread, kit.rwfread);
    EXPECT_EQ(RwOsGetFileInterface()->rwfgets, kit.rwfgets);
    // Reading from the disk still works after the shutdown, through the functions put back.
    EXPECT_EQ(Read("disk.txt", "rb", 100), "on disk");

    // Starts the layer again, both to show that an archive can be mounted a second time and to
    // give TearDown a running layer to shut down.
    FileSys_Init();
    Wad_Init();
    ASSERT_EQ(Wad_Open("game.wad", 1), 1);
    EXPECT_EQ(Read("Bin\\blob.bin", "rb", 100), Blob());
}

TEST_P(WadTest, WithoutTheLoadFlagFilesOpenButReadNothing)
{
    ASSERT_EQ(Wad_Open("game.wad", 0), 1);
    EXPECT_EQ(File_Exists("Bin\\blob.bin"), 1);
    EXPECT_EQ(Read("Bin\\blob.bin", "rb", 100), "");
}

// The loading screen's callback reads other files while a load reads the
// archive; every read still gets its own entry's bytes.
struct OtherRead
{
    int calls = 0;
    std::string bytes;
};

void ReadOtherEntry(uint32_t, float, void* data)
{
    // The pointer given to Loading_Begin comes back here, which is how the test sees the calls and
    // the bytes.
    OtherRead* other = static_cast<OtherRead*>(data);
    ++other->calls;
    void* file = File_Open("Bin\\blob.bin", "rb");
    // Takes only part of the 5000 bytes and closes the file early; the test compares the same 700.
    char buffer[700];
    const size_t got = file ? File_Read(buffer, 1, sizeof buffer, file) : 0;
    other->bytes.assign(buffer, got);
    if (file)
        File_Close(file);
}

TEST_P(WadTest, ProgressCallbackReadingTheArchiveLeavesTheLoadsBytesRight)
{
    std::string thousand(1000, '\0');
    // The i / 13 term keeps the letters from simply repeating every 26 bytes, so data from a wrong
    // position shows up. Byte 0 is 'A', byte 1 is 'H' and byte 13 is 'O'.
    for (size_t i = 0; i < thousand.size(); ++i)
        thousand[i] = char('A' + (i * 7 + i / 13) % 26);
    test::WriteFile("pack/DATA/Bin/thousand.bin", thousand);
    std::string error;
    // The fixture's archive lacks the new file, so it is written again, before it is mounted.
    ASSERT_TRUE(WadPack_Write("pack", "game.wad", GetParam(), &error)) << error;
    ASSERT_EQ(Wad_Open("game.wad", 1), 1);

    // Time moves only when the test advances it, so the run does not depend on the speed of the
    // machine.
    test::ManualClock_Install(1000);
    OtherRead other;
    Loading_Begin(0, ReadOtherEntry, &other);
    // A failed ASSERT leaves the test at once, and this destructor still runs. It ends the loading
    // before the clock is removed. Being declared after other, it also runs before other is
    // destroyed, while the callback's pointer is still good.
    struct Restore
    {
        ~Restore()
        {
            Loading_End();
            test::ManualClock_Remove();
        }
    } restore;
    // A compressed entry reads its stored bytes once an open, so it takes
    // several opens before the callback runs inside one of its reads.
    for (int open = 0; open < 12; ++open)
    {
        void* file = File_Open("Bin\\thousand.bin", "rb");
        ASSERT_NE(file, nullptr);
        std::string bytes;
        // Ten bytes a read make 100 reads an open, with the clock moving 20 after each.
        char chunk[10];
        size_t got;
        while ((got = File_Read(chunk, 1, sizeof chunk, file)) > 0)
        {
            bytes.append(chunk, got);
            test::ManualClock_Advance(20);
        }
        File_Close(file);
        ASSERT_EQ(bytes, thousand) << "open " << open;
    }
    // Without a call the comparisons above would prove nothing about interleaved reads.
    EXPECT_GT(other.calls, 0);
    EXPECT_EQ(other.bytes, Blob().substr(0, 700));
}

// Runs each WadTest twice, and the names tell which kind of archive failed.
INSTANTIATE_TEST_SUITE_P(StoredAndCompressed, WadTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Compressed" : "Stored"; });

// SetUp keeps the bytes of a good compressed archive. A test changes them through Header and
// Entry, then Mount writes them to a file of their own and opens that.
class WadDamageTest : public ::testing::Test
{
protected:
    test::TempDir dir;
    test::ScopedWorkingDir cwd{dir.Path()};
    std::string archive;

    void SetUp() override
    {
        test::WriteFile("pack/DATA/a.bin", Blob());
        test::WriteFile("pack/DATA/b.bin", std::string("be\0e", 4)); // bytes, not text
        std::string error;
        ASSERT_TRUE(WadPack_Write("pack", "game.wad", true, &error)) << error;
        archive = test::ReadFile("game.wad");
        FileSys_Init();
        Wad_Init();
    }
    void TearDown() override
    {
        Wad_Close();
        FileSys_Shutdown();
    }

    WadHeader* Header() { return reinterpret_cast<WadHeader*>(archive.data()); }
    // The entry table follows the 16-byte header. These pointers lead into the string, so fetch
    // them again after it is assigned or resized.
    WadEntry* Entry(uint32_t i) { return reinterpret_cast<WadEntry*>(archive.data() + 16) + i; }
    int Mount()
    {
        test::WriteFile("bad.wad", archive);
        return Wad_Open("bad.wad", 1);
    }
};

TEST_F(WadDamageTest, BadHeadersAreRefused)
{
    // A size of 10 cuts the header itself, and 40 leaves 24 bytes for a table of four entries. The
    // name table size is so near the top of 32 bits that a 32-bit sum adding 256 or more to it
    // would wrap to a small number.
    struct Case
    {
        const char* what;
        void (*damage)(std::string*);
    } cases[] = {
        {"wrong magic", [](std::string* a) { (*a)[0] = 'X'; }},
        {"cut header", [](std::string* a) { a->resize(10); }},
        {"no entries", [](std::string* a) { reinterpret_cast<WadHeader*>(a->data())->entryCount = 0; }},
        {"more entries than the file", [](std::string* a) { reinterpret_cast<WadHeader*>(a->data())->entryCount = 0x10000000; }},
        {"name table past the end", [](std::string* a) { reinterpret_cast<WadHeader*>(a->data())->nameTableSize = 0xFFFFFF00u; }},
        {"cut entry table", [](std::string* a) { a->resize(40); }},
    };
    const std::string good = archive;
    for (const Case& c : cases)
    {
        // Each case starts from the good bytes, so just one thing is wrong at a time.
        archive = good;
        c.damage(&archive);
        EXPECT_EQ(Mount(), 0) << c.what;
        EXPECT_EQ(Wad_IsOpen(), 0) << c.what;
    }
    EXPECT_EQ(Wad_Open("missing.wad", 1), 0);
}

TEST_F(WadDamageTest, BadEntriesFailCleanly)
{
    // Entries: 0 root, 1 DATA, 2 a.bin, 3 b.bin.
    ASSERT_EQ(Header()->entryCount, 4u);
    ASSERT_TRUE(Entry(2)->flags & WAD_ENTRY_COMPRESSED);
    const std::string good = archive;

    Entry(2)->size += 1; // the decoded size word no longer agrees
    // Mounting still succeeds, since the damage lies in one entry. It shows only when that entry
    // is read, as no bytes or a null load.
    ASSERT_EQ(Mount(), 1);
    char byte;
    void* file = File_Open("a.bin", "rb");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(File_Read(&byte, 1, 1, file), 0u);
    File_Close(file);
    uint32_t size;
    EXPECT_EQ(File_LoadWhole("a.bin", &size), nullptr);
    Wad_Close();

    archive = good;
    // The folder's chain now starts at b.bin, which names itself as the next. Looking for c.bin
    // has to end all the same, and b.bin is still found.
    Entry(3)->nextSibling = 3; // a sibling chain that loops
    Entry(1)->firstChild = 3;
    ASSERT_EQ(Mount(), 1);
    EXPECT_EQ(File_Exists("c.bin"), 0);
    EXPECT_EQ(File_Exists("b.bin"), 1);
    Wad_Close();

    archive = good;
    // The table has four entries, so index 1000 leads nowhere and the lookup finds nothing.
    Entry(0)->firstChild = 1000; // past the table
    Entry(2)->nextSibling = 77;
    ASSERT_EQ(Mount(), 1);
    EXPECT_EQ(File_Exists("a.bin"), 0);
    Wad_Close();

    archive = good;
    Entry(3)->dataOffset = 0x7FFFFFF0u; // data past the end of the file
    // Three bytes do not even hold the four-byte size at the start of compressed data.
    Entry(2)->storedSize = 3;            // a symbol table that does not fit
    ASSERT_EQ(Mount(), 1);
    EXPECT_EQ(File_LoadWhole("b.bin", &size), nullptr);
    EXPECT_EQ(File_LoadWhole("a.bin", &size), nullptr);
    Wad_Close();

    // A decoded size of more than eight bytes a stored byte is refused
    // before anything of that size is made.
    archive = good;
    // This list reads storedSize before the loop restores anything, so the bytes must already be
    // good again: the case before left 3 there. The first value is one byte over the limit; the
    // second does not fit a signed 32-bit number.
    for (const uint32_t declared : {Entry(2)->storedSize * 8 + 1, 3300000000u})
    {
        archive = good;
        Entry(2)->size = declared;
        // The data's own size word is changed to match the entry. Otherwise the two would disagree
        // and the read would fail for that reason, not for the limit. dataOffset counts from
        // dataBase.
        std::memcpy(&archive[Header()->dataBase + Entry(2)->dataOffset], &declared, 4);
        ASSERT_EQ(Mount(), 1);
        void* file = File_Open("a.bin", "rb");
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(File_Read(&byte, 1, 1, file), 0u) << declared;
        File_Close(file);
        EXPECT_EQ(File_LoadWhole("a.bin", &size), nullptr) << declared;
        Wad_Close();
    }
}

TEST(Huffman, TreeMergesTheLastTwoAndCodesLowestBitFirst)
{
    HuffmanNode nodes[kHuffmanMaxNodes] = {};
    // Highest first. c and d merge to 4, which goes ahead of b's 3; those two merge to 7, and 7
    // with a's 5 makes 12. In each merge the last node takes bit 0 and the one before it bit 1.
    const uint32_t frequencies[4] = {5, 3, 3, 1};
    for (int i = 0; i < 4; ++i)
    {
        nodes[i].frequency = frequencies[i];
        nodes[i].symbol = uint8_t('a' + i);
    }
    const int root = Huffman_BuildTree(nodes, 4, 1);
    EXPECT_EQ(nodes[root].frequency, 12u);
    struct Code
    {
        uint32_t bits; // first bit lowest
        uint16_t length;
    } expected[4] = {{0b0, 1}, {0b01, 2}, {0b111, 3}, {0b011, 3}}; // a 0, b 10, c 111, d 110
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(nodes[i].code, expected[i].bits) << char('a' + i);
        EXPECT_EQ(nodes[i].codeLength, expected[i].length) << char('a' + i);
    }

    // "abcd" in those codes: 0, 1 0, 1 1 1, 1 1 0 -> bits 0101 1111 0 from the lowest.
    const uint8_t data[] = {4, 0, 0, 0, 3, 5, 0, 0, 0, 'a', 3, 0, 0, 0, 'b', 3, 0, 0, 0, 'c', 1, 0, 0, 0, 'd',
                            0b11111010, 0b0};
    uint32_t size = 0;
    // With no output buffer given, the decoder makes one, which the caller frees.
    uint8_t* decoded = Huffman_Decode(data, sizeof data, nullptr, &size);
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(decoded), size), "abcd");
    Mem_Free(decoded);
    EXPECT_EQ(Huffman_Decode(data, 20, nullptr, &size), nullptr); // the symbol table is cut

    // One symbol needs no code bits, but a size of more than eight bytes a
    // stored byte is refused all the same.
    uint8_t one[10] = {80, 0, 0, 0, 0, 80, 0, 0, 0, 'z'};
    decoded = Huffman_Decode(one, sizeof one, nullptr, &size);
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(decoded), size), std::string(80, 'z'));
    Mem_Free(decoded);
    // Ten stored bytes allow 80 decoded ones, so 81 is the first size refused.
    one[0] = 81;
    EXPECT_EQ(Huffman_Decode(one, sizeof one, nullptr, &size), nullptr);
}

TEST(Huffman, PackedDataDecodesWithCodesOfAtMost25Bits)
{
    // Fibonacci frequencies make the deepest tree.
    std::string bytes;
    // Counts of 1, 1, 2, 3, 5 and so on make each merge take in just one more symbol. Thirty such
    // symbols would get codes of up to 29 bits, so the packer has to do something to stay within
    // its limit.
    uint32_t a = 1, b = 1;
    for (int symbol = 0; symbol < 30; ++symbol)
    {
        bytes.append(a, char(symbol));
        const uint32_t next = a + b;
        a = b;
        b = next;
    }
    const std::vector<uint8_t> packed = WadPack_Compress(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    ASSERT_FALSE(packed.empty());
    HuffmanNode nodes[kHuffmanMaxNodes] = {};
    // The tree is rebuilt from the frequencies in the packed data, which are the ones a decoder
    // works with. The symbols are not copied, as only the code lengths matter here.
    const int symbols = packed[4] + 1;
    for (int i = 0; i < symbols; ++i)
        std::memcpy(&nodes[i].frequency, &packed[5 + 5 * i], 4);
    Huffman_BuildTree(nodes, symbols, 1);
    for (int i = 0; i < symbols; ++i)
        EXPECT_LE(nodes[i].codeLength, kWadPackMaxCodeBits);
    std::string decoded(bytes.size(), '\0');
    uint32_t size = 0;
    ASSERT_NE(Huffman_Decode(packed.data(), uint32_t(packed.size()), reinterpret_cast<uint8_t*>(decoded.data()), &size),
              nullptr);
    EXPECT_EQ(size, bytes.size());
    EXPECT_EQ(decoded, bytes);
}
} // namespace

namespace
{
// The decoder as the format reads: from the root a bit at a time, lowest
// first, bytes past the stored data reading as zero.
std::vector<uint8_t> DecodeBitByBit(const std::vector<uint8_t>& data)
{
    uint32_t size;
    std::memcpy(&size, data.data(), 4);
    const int symbols = data[4] + 1;
    HuffmanNode nodes[kHuffmanMaxNodes] = {};
    for (int i = 0; i < symbols; ++i)
    {
        std::memcpy(&nodes[i].frequency, &data[5 + 5 * size_t(i)], 4);
        nodes[i].symbol = data[5 + 5 * size_t(i) + 4];
    }
    Huffman_BuildTree(nodes, symbols, 0);
    // Climbs from the first leaf through the parents; the root is the node that has none.
    int root = 0;
    while (nodes[root].parent >= 0)
        root = nodes[root].parent;
    std::vector<uint8_t> out;
    // The code bits start right after the symbol table: with two symbols that is byte 15, or bit
    // 120.
    size_t bit = 8 * (5 + 5 * size_t(symbols));
    while (out.size() < size)
    {
        int node = root;
        // A node with no zero child is a leaf, and its symbol is the next output byte.
        while (nodes[node].zero >= 0)
        {
            const size_t byte = bit / 8;
            const bool one = byte < data.size() && (data[byte] >> (bit % 8) & 1);
            node = one ? nodes[node].one : nodes[node].zero;
            ++bit;
        }
        out.push_back(nodes[node].symbol);
    }
    return out;
}

// A compressed entry of the frequencies (symbols 0, 1, ...), the size and code bits.
std::vector<uint8_t> Entry(const std::vector<uint32_t>& frequencies, uint32_t size, const std::vector<uint8_t>& bits)
{
    std::vector<uint8_t> data(5);
    std::memcpy(data.data(), &size, 4);
    data[4] = uint8_t(frequencies.size() - 1);
    for (size_t i = 0; i < frequencies.size(); ++i)
    {
        const uint32_t f = frequencies[i];
        data.insert(data.end(), {uint8_t(f), uint8_t(f >> 8), uint8_t(f >> 16), uint8_t(f >> 24), uint8_t(i * 7)});
    }
    data.insert(data.end(), bits.begin(), bits.end());
    return data;
}

TEST(Huffman, TableDecodingMatchesTheTreeBitByBit)
{
    std::vector<uint32_t> fibonacci{1, 1}; // codes of up to 39 bits
    while (fibonacci.size() < 40)
        fibonacci.push_back(fibonacci[fibonacci.size() - 1] + fibonacci[fibonacci.size() - 2]);
    // The tree is built by merging from the end of the list, so the smallest frequencies have to
    // come last.
    std::reverse(fibonacci.begin(), fibonacci.end());
    const struct
    {
        const char* what;
        std::vector<uint32_t> frequencies;
    } trees[] = {
        {"two symbols", {9, 4}},
        {"three symbols", {5, 3, 2}},
        {"a flat alphabet of eight-bit codes", std::vector<uint32_t>(256, 10)},
        {"skewed codes longer than a table look-up", fibonacci},
        {"a leaf of no frequency ends the list", {7, 5, 3, 0, 9}},
    };
    std::mt19937 random(11);
    // The sizes lie just around 4096 and 4112, where a fast loop and its tail could disagree. Five
    // bytes a symbol cover even a code of 39 bits. A third or a seventh may run out, after which
    // zeros are read, yet a seventh still passes the limit of eight decoded bytes a stored byte.
    for (const auto& tree : trees)
        for (const uint32_t size : {1u, 4095u, 4096u, 4097u, 4111u, 4112u, 4113u, 20000u})
            for (const size_t bitBytes : {size_t(size) * 5, size_t(size) / 3, size_t(size) / 7}) // enough, or cut short
            {
                std::vector<uint8_t> bits(bitBytes);
                for (uint8_t& b : bits)
                    b = uint8_t(random());
                const std::vector<uint8_t> data = Entry(tree.frequencies, size, bits);
                const std::vector<uint8_t> expected = DecodeBitByBit(data);
                // One byte longer than the output, with a mark at the end that must survive. It is
                // cut off again before the comparison.
                std::vector<uint8_t> decoded(size + 1, 0xEE);
                uint32_t decodedSize = 0;
                ASSERT_NE(Huffman_Decode(data.data(), uint32_t(data.size()), decoded.data(), &decodedSize), nullptr)
                    << tree.what << " " << size;
                EXPECT_EQ(decodedSize, size);
                EXPECT_EQ(decoded[size], 0xEE) << tree.what << " " << size << ": nothing past the output";
                decoded.resize(size);
                EXPECT_EQ(decoded, expected) << tree.what << ", " << size << " bytes from " << bitBytes;
            }

    // Packed text decodes back, through the table and its tail.
    const std::string text = LongText();
    const std::vector<uint8_t> packed = WadPack_Compress(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    std::string decoded(text.size(), '\0');
    uint32_t size = 0;
    ASSERT_NE(Huffman_Decode(packed.data(), uint32_t(packed.size()), reinterpret_cast<uint8_t*>(decoded.data()), &size),
              nullptr);
    EXPECT_EQ(decoded, text);
}
} // namespace
