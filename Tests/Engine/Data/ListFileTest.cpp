/*
 * Checks the reader for comma-separated list files, which calls back once per line with the fields
 * it split, and the reader that fills a table of sizes from such a file. Names are looked up
 * either under the data folder or straight in the working folder, depending on the source passed.
 * The tests write small files into a temporary folder and compare what comes back, with empty,
 * overlong and malformed lines among them.
 */
#include "Engine/Data/FileSys.h"
#include "Engine/Data/ListFile.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
class ListFileTest : public ::testing::Test
{
protected:
    test::TempDir dir;
    test::ScopedWorkingDir cwd{dir.Path()};

    void SetUp() override { FileSys_Init(); }
    void TearDown() override { FileSys_Shutdown(); }

    // Each line's fields joined by "|".
    static std::vector<std::string> Lines(const char* name, int source, int maxFields)
    {
        std::vector<std::string> lines;
        // The lambda captures nothing so that it can serve as a plain function pointer, and the
        // result vector travels through the data argument. The fields are copied into strings
        // during the call.
        ListFile_Read(
            name, source, maxFields,
            [](char** fields, int count, void* data) {
                std::string line;
                for (int i = 0; i < count; ++i)
                    line += (i ? "|" : "") + std::string(fields[i]);
                static_cast<std::vector<std::string>*>(data)->push_back(line);
            },
            &lines);
        return lines;
    }
};

TEST_F(ListFileTest, LinesSplitAtCommasAndEmptyLinesAreSkipped)
{
    test::WriteFile("DATA/Lists/a.txt", "one,2,three\r\n\n,\nfour\nlast,no feed");
    // The blank line is dropped, but a lone comma is a line with two empty fields and comes out as
    // "|".
    const std::vector<std::string> lines = Lines("lists\\A.TXT", LIST_FROM_DATA, kListMaxFields);
    const std::vector<std::string> expected = {"one|2|three", "|", "four", "last|no feed"};
    EXPECT_EQ(lines, expected);
    // At most the fields asked for; the rest of the line is cut off.
    EXPECT_EQ(Lines("Lists\\a.txt", LIST_FROM_DATA, 2).front(), "one|2");
    // A missing file returns 0 without calling back, so a null callback does no harm here.
    EXPECT_EQ(ListFile_Read("Lists\\missing.txt", LIST_FROM_DATA, 4, nullptr, nullptr), 0);
}

TEST_F(ListFileTest, WorkingFolderFilesAreReadWithoutTheDataFolder)
{
    test::WriteFile("Streams/List.dat", "Intro,YES,PAL\n");
    // A file of the same name under the data folder would show up as "wrong" if the source were
    // ignored.
    test::WriteFile("DATA/Streams/List.dat", "wrong\n");
    EXPECT_EQ(Lines("streams\\list.dat", LIST_FROM_WORKING, 100), std::vector<std::string>{"Intro|YES|PAL"});
}

TEST_F(ListFileTest, ALongLineKeepsItsStartAndDropsTheRest)
{
    // 1,023 characters fit a line; a longer one's tail is not read as a line of its own.
    const std::string fits(kListLineSize - 1, 'a');
    const std::string longer = std::string(3000, 'b') + ",frameList,5";
    test::WriteFile("DATA/long.txt", fits + "\n" + longer + "\nafter\n");
    const std::vector<std::string> lines = Lines("long.txt", LIST_FROM_DATA, kListMaxFields);
    // If the tail were read as further lines, there would be more than three. The line after the
    // long one must also start at its own beginning.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], fits);
    EXPECT_EQ(lines[1], std::string(kListLineSize - 1, 'b'));
    EXPECT_EQ(lines[2], "after");
}

TEST_F(ListFileTest, SizesTakeWholePositiveNumbersForTheirExactNames)
{
    static const char* const kNames[] = {"alpha", "beta", "gamma", "delta", "epsilon", "zeta", "eta"};
    // Each start value is the index plus one, so an entry that should be left alone is easy to
    // spot in the expected list.
    uint32_t values[7] = {1, 2, 3, 4, 5, 6, 7};
    test::WriteFile("DATA/configs/sizes.cfg", "# comment,99\n"
                                              "alpha,300\r\n"
                                              "beta,0\n"
                                              "gamma,-5\n"
                                              "delta,abc\n"
                                              "Epsilon,9\n"
                                              "zeta,12,extra\n"
                                              "eta,99999999999\n"
                                              "eta,4000000000\n"
                                              "eta,2147483647\n"
                                              "beta,12abc\n"
                                              "alpha\n");
    ListFile_ReadSizes("Configs\\Sizes.cfg", kNames, values, 7);
    // Alpha keeps 300 because its second line has no number. Zeta takes 12 and ignores the extra
    // field. Epsilon differs from its name in case and stays 5. Beta, gamma and delta get only
    // zero, negative or non-numeric texts and keep 2, 3 and 4. Eta ends at 2147483647, the largest
    // size accepted.
    const uint32_t expected[7] = {300, 2, 3, 4, 5, 12, kListMaxSize};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(values[i], expected[i]) << kNames[i];
}
} // namespace
