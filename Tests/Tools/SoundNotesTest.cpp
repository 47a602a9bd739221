// The music game's notes file that kiln-soundgen writes beside the wave of
// a score marking a part, and the sample song's.
#include "Support/TestSupport.h"
#include "Tools/SoundNotes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace
{
// Two bars, the second at half the tempo: single notes, a chord, a long
// note and a quick run on the marked Lead; another instrument beside it.
const char* const kScore = R"(rate 8000
channels 1
tempo 1 120
tempo 2 60
room 0 0
%NOTES%
instrument Lead
  osc sine
instrument Other
  osc sine
pattern Tune Lead
  C4:1 E4 G4 C4+G4
  C5:2 D4:0.3333 E4 F4 -:1.0001
pattern Drone Other
  A2:8
play Tune 1
play Drone 1
)";

std::string Score(const std::string& notesLine)
{
    std::string text = kScore;
    text.replace(text.find("%NOTES%"), 7, notesLine);
    return text;
}

test::ProcessResult Render(const test::TempDir& dir, const std::string& score)
{
    test::WriteFile(dir / "Song.score", score);
    std::filesystem::create_directories(dir / "out");
    return test::RunProgram(KILN_SOUNDGEN, {dir / "Song.score", "-o", dir / "out/Song.wav"}, {}, dir.Path());
}

TEST(SoundNotes, AMarkedPartWritesItsNotesBesideTheWave)
{
    test::TempDir dir;
    const test::ProcessResult run = Render(dir, Score("notes ../notes/Song.txt Lead"));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    ASSERT_TRUE(std::filesystem::exists(dir / "out/Song.wav"));
    // Lanes by pitch (C4 D4 E4 F4 G4 C5 over five strings), the chord's two
    // strings, the long note's sustain of what it sounds (2 beats at 60,
    // held 0.9 of them) and the triplet run's later notes without a strum.
    EXPECT_EQ(test::ReadFile(dir / "notes/Song.txt"), "9\n"
                                                      "0:1:0\n"
                                                      "500:2:0\n"
                                                      "1000:8:0\n"
                                                      "1500:1:0\n"
                                                      "1500:8:0\n"
                                                      "2000:16:1800\n"
                                                      "4000:1:0\n"
                                                      "4333:2:0:1\n"
                                                      "4667:4:0:1\n");
    // The same bytes every time.
    const std::string first = test::ReadFile(dir / "notes/Song.txt");
    ASSERT_EQ(Render(dir, Score("notes ../notes/Song.txt Lead")).exitCode, 0);
    EXPECT_EQ(test::ReadFile(dir / "notes/Song.txt"), first);
}

TEST(SoundNotes, AScoreMarkingNoPartWritesNoNotes)
{
    test::TempDir dir;
    ASSERT_EQ(Render(dir, Score("")).exitCode, 0);
    EXPECT_TRUE(std::filesystem::exists(dir / "out/Song.wav"));
    size_t files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.Path()))
        files += entry.is_regular_file();
    EXPECT_EQ(files, 2u); // the score and its wave
}

TEST(SoundNotes, AMarkingIsRefusedWithItsLine)
{
    const struct
    {
        std::string line;
        const char* error;
    } cases[] = {
        {"notes Song.txt Nobody", "6: no instrument \"Nobody\""},
        {"notes /tmp/Song.txt Lead", "6: the notes file is a path from the wave's folder"},
        {"notes Song.txt", "6: "},
        {"notes A.txt Lead\nnotes B.txt Lead", "7: a score marks one part for its notes"},
    };
    for (const auto& c : cases)
    {
        test::TempDir dir;
        const test::ProcessResult run = Render(dir, Score(c.line));
        EXPECT_EQ(run.exitCode, 1) << c.line;
        EXPECT_NE(run.err.find(c.error), std::string::npos) << run.err;
        EXPECT_FALSE(std::filesystem::exists(dir / "Song.txt"));
    }
}

TEST(SoundNotes, ChartsSpreadPitchesAndTellRunsFromLeaps)
{
    const double beat = 0.5;
    // Pitches spread over the strings by rank, whatever their intervals.
    EXPECT_EQ(SoundNotes_Chart({{0, 0.1, beat, 40}, {1, 0.1, beat, 90}, {2, 0.1, beat, 41}}),
              "3\n0:1:0\n1000:16:0\n2000:4:0\n");
    // A note a third of a beat after another is a run's, a half beat is not,
    // nor is one after a chord or on the same string.
    EXPECT_EQ(SoundNotes_Chart({{0, 0.1, beat, 60}, {beat / 3, 0.1, beat, 62}, {beat, 0.1, beat, 64},
                                {1.5 * beat, 0.1, beat, 62}, {1.5 * beat, 0.1, beat, 66},
                                {1.5 * beat + beat / 3, 0.1, beat, 60}, {1.5 * beat + 2 * beat / 3, 0.1, beat, 60}}),
              "7\n0:1:0\n167:2:0:1\n500:4:0\n750:2:0\n750:16:0\n917:1:0\n1083:1:0\n");
    // Nothing to play: a count of none.
    EXPECT_EQ(SoundNotes_Chart({}), "0\n");
}

TEST(SoundNotes, TheSampleSongsNotesAreTheGamesToRead)
{
    const std::string notes = test::ReadFile(std::string(KILN_GAME_DIR) + "/DATA/MusicGame/Cascade.txt");
    ASSERT_FALSE(notes.empty());
    const size_t count = std::stoul(notes);
    size_t lines = 0, sustains = 0, slurs = 0;
    int64_t last = -1;
    for (size_t at = notes.find('\n') + 1; at < notes.size(); at = notes.find('\n', at) + 1, ++lines)
    {
        const std::string line = notes.substr(at, notes.find('\n', at) - at);
        const int64_t time = std::stoll(line);
        EXPECT_GE(time, last) << line;
        last = time;
        const int bit = std::stoi(line.substr(line.find(':') + 1));
        EXPECT_TRUE(bit == 1 || bit == 2 || bit == 4 || bit == 8 || bit == 16) << line;
        sustains += std::stoi(line.substr(line.find(':', line.find(':') + 1) + 1)) > 0;
        slurs += std::count(line.begin(), line.end(), ':') == 3;
    }
    EXPECT_EQ(lines, count);
    EXPECT_GT(count, 100u);
    EXPECT_GT(sustains, 10u);
    EXPECT_GT(slurs, 5u);
    EXPECT_GT(last, 60000); // the song's last chord, past a minute
}
} // namespace
