/*
 * Feeds note texts to the parser and compares the notes it returns, field by field, with those
 * expected. Each case goes through Parse, which copies the notes into plain values, checks their
 * flags and frees the parser's array before anything is compared. The cases cover string
 * numbering, short sustains, malformed lines, wrong counts and ordering. A separate test calls the
 * string mapping directly, including the extreme integers.
 */
#include "MusicGame/Notes/MusicNotes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
struct Expected
{
    int32_t time, string, duration, value;
};

struct NotesCase
{
    // Also becomes the test's name suffix, so it must be unique and hold only characters allowed
    // in a test name.
    const char* name;
    std::string text;
    // Durations below this become 0, while one equal to it is kept.
    int32_t minSustain;
    // In the order the parser returns them, which is by time and not by line.
    std::vector<Expected> notes;
};

std::vector<Expected> Parse(const std::string& text, int32_t minSustain)
{
    MusicNote* notes = nullptr;
    // The length is passed along, so zero bytes inside the text do not end it.
    const uint32_t count = MusicNotes_Parse(text.data(), text.size(), minSustain, &notes);
    std::vector<Expected> out;
    for (uint32_t i = 0; i < count; ++i)
        out.push_back({notes[i].time, notes[i].string, notes[i].duration, notes[i].value});
    for (uint32_t i = 0; i < count; ++i)
        EXPECT_EQ(notes[i].flags, 0u);
    // Freeing takes the pointer's address and must leave it null; the values were copied out
    // first.
    MusicNotes_Free(&notes);
    EXPECT_EQ(notes, nullptr);
    return out;
}

class NotesFile : public ::testing::TestWithParam<NotesCase>
{
};

TEST_P(NotesFile, ReadsItsNotes)
{
    const NotesCase& c = GetParam();
    const std::vector<Expected> got = Parse(c.text, c.minSustain);
    // Must stop the test on a mismatch, since the loop indexes both lists by the same number.
    ASSERT_EQ(got.size(), c.notes.size());
    for (size_t i = 0; i < got.size(); ++i)
    {
        EXPECT_EQ(got[i].time, c.notes[i].time) << "note " << i;
        EXPECT_EQ(got[i].string, c.notes[i].string) << "note " << i;
        EXPECT_EQ(got[i].duration, c.notes[i].duration) << "note " << i;
        EXPECT_EQ(got[i].value, c.notes[i].value) << "note " << i;
    }
}

const std::string kLongLine(3000, '9');

// The first line's count is only an upper limit: 5 with two lines gives two notes, 1 with two
// lines gives one. A line with fewer than three fields, even a blank one, still yields a note of
// zeros, which sorts to the front. With a minimum of 100, a duration of 99 becomes 0 and 100
// stays. The Binary text is given its length of 11 because its zero bytes would otherwise cut it
// short.
INSTANTIATE_TEST_SUITE_P(
    Cases, NotesFile,
    ::testing::Values(
        NotesCase{"FiveBits", "5\n1000:1:0\n1100:2:0\n1200:4:0\n1300:8:0\n1400:16:0\n", 0,
                  {{1000, 0, 0, 0}, {1100, 1, 0, 0}, {1200, 2, 0, 0}, {1300, 3, 0, 0}, {1400, 4, 0, 0}}},
        // 1, 2 and 4 are bits before they are numbers; 0 and 3 are strings as they stand.
        NotesCase{"Numbers", "2\n10:0:0\n20:3:0\n", 0, {{10, 0, 0, 0}, {20, 3, 0, 0}}},
        NotesCase{"AboveFour", "4\n10:5:0\n20:6:0\n30:32:0\n40:100:0\n", 0,
                  {{10, 4, 0, 0}, {20, 4, 0, 0}, {30, 4, 0, 0}, {40, 4, 0, 0}}},
        NotesCase{"Negative", "2\n10:-1:0\n20:-16:0\n", 0, {{10, 0, 0, 0}, {20, 0, 0, 0}}},
        NotesCase{"ShortSustains", "4\n1000:4:50\n2000:1:100\n3000:1:99\n4000:1:-300\n", 100,
                  {{1000, 2, 0, 0}, {2000, 0, 100, 0}, {3000, 0, 0, 0}, {4000, 0, 0, 0}}},
        NotesCase{"NegativeDurationWithoutMinimum", "1\n10:1:-5\n", 0, {{10, 0, 0, 0}}},
        NotesCase{"UnderThreeFields", "4\n2000:3\n\nabc\n500:2:10:1\n", 0,
                  {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {500, 1, 10, 1}}},
        NotesCase{"Values", "3\n10:1:0:1\n20:1:0:0\n30:1:0:-7\n", 0, {{10, 0, 0, 1}, {20, 0, 0, 0}, {30, 0, 0, -7}}},
        NotesCase{"Quotes", "2\n\"1000\":\"2\":\"300\"\n\"10:00\":1:0\n", 0, {{10, 0, 0, 0}, {1000, 1, 300, 0}}},
        NotesCase{"JunkFields", "2\n12x:2y:30z:1q\n:::\n", 0, {{0, 0, 0, 0}, {12, 1, 30, 1}}},
        NotesCase{"CountAboveTheLines", "5\n1:1:0\n2:1:0\n", 0, {{1, 0, 0, 0}, {2, 0, 0, 0}}},
        NotesCase{"CountBelowTheLines", "1\n1:1:0\n2:1:0\n", 0, {{1, 0, 0, 0}}},
        NotesCase{"NegativeCount", "-3\n1:1:0\n", 0, {}},
        NotesCase{"HugeCount", "2147483647\n1:1:0\n2:2:0", 0, {{1, 0, 0, 0}, {2, 1, 0, 0}}},
        NotesCase{"NoCount", "1:1:0\n", 0, {}},
        NotesCase{"Empty", "", 0, {}},
        NotesCase{"Unterminated", "1\n500:2:0", 0, {{500, 1, 0, 0}}},
        NotesCase{"WindowsLines", "2\r\n500:2:0:1\r\n600:8:20\r\n", 0, {{500, 1, 0, 1}, {600, 3, 20, 0}}},
        // A line beyond the line size is one line: its start is read, its rest dropped.
        NotesCase{"LongLine", "2\n" + kLongLine + ":1:0\n700:1:0\n", 0, {{0, 0, 0, 0}, {700, 0, 0, 0}}},
        NotesCase{"LongLineWithFields", "2\n5:1:0:" + kLongLine + "\n700:2:0\n", 0,
                  {{5, 0, 0, -1}, {700, 1, 0, 0}}},
        NotesCase{"TimeOrder", "3\n300:1:0\n100:2:0\n200:4:0\n", 0, {{100, 1, 0, 0}, {200, 2, 0, 0}, {300, 0, 0, 0}}},
        NotesCase{"Binary", std::string("3\n\x01\xff\x00:\x80\n\x00\x00\n", 11), 0,
                  {{0, 0, 0, 0}, {0, 0, 0, 0}}}),
    [](const ::testing::TestParamInfo<NotesCase>& info) { return info.param.name; });

TEST(NotesStrings, FieldsMapToStrings)
{
    // Pairs of field and expected string. Single bits up to 16 give their bit's index, so 8 gives
    // 3; negatives give 0, and other values above four give 4, as 5 and 17 do.
    const int32_t cases[][2] = {{1, 0}, {2, 1}, {4, 2}, {8, 3}, {16, 4}, {0, 0}, {3, 3},
                                {5, 4}, {7, 4}, {17, 4}, {-1, 0}, {-8, 0}, {INT32_MIN, 0}, {INT32_MAX, 4}};
    for (const auto& c : cases)
        EXPECT_EQ(MusicNotes_StringOfField(c[0]), c[1]) << c[0];
}
} // namespace
