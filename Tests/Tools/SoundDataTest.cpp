// The game's built sounds: the karts' sets, the music, the voices and the
// front end's sounds, as the data build made them from Data/.
#include "SoundWaves.h"

#include "Support/TestSupport.h"
#include "Tools/SoundSynth.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

namespace
{
// Measures the wave files found under KILN_GAME_DIR and holds them against the text sources under
// KILN_SOURCE_DIR. The character list sets how many karts are visited and a kart's index picks its
// folder, while the speech lists give file names and the scores give the expected length and
// loudness. The tests read what is already on disk, so the game's data must be built before they
// run. SoundDataBuild also runs the generator into a temporary folder and compares the result with
// the built file byte for byte.
const std::string kData = std::string(KILN_GAME_DIR) + "/DATA/";
const std::string kSources = std::string(KILN_SOURCE_DIR) + "/Data/";

// Pads the zero-based index to two digits, so kart 3 gives "Sounds/Vehicles/Kart03/". The closing
// slash lets callers append a file name directly.
std::string KartFolder(size_t kart)
{
    char folder[64];
    std::snprintf(folder, sizeof folder, "Sounds/Vehicles/Kart%02zu/", kart);
    return kData + folder;
}

struct Character
{
    std::string name, shortName, voice;
    int pitch;
};

// The character list: "name | short | colour | colour | voice | pitch".
std::vector<Character> Characters()
{
    std::vector<Character> characters;
    const std::regex colour("[0-9]{1,3}:[0-9]{1,3}:[0-9]{1,3}");
    for (const std::string& line : test::SourceLines(kSources + "Characters.txt"))
    {
        std::vector<std::string> fields;
        std::string field;
        // The last field has no bar after it, so find gives npos. The step then wraps from round
        // to 0, but the condition ends the loop before it is used. Five bars therefore make six
        // fields.
        for (size_t from = 0, bar = 0; bar != std::string::npos; from = bar + 1)
        {
            bar = line.find('|', from);
            field = line.substr(from, bar == std::string::npos ? std::string::npos : bar - from);
            // A field of blanks alone gives npos here, which erases all of it. The next line's
            // npos + 1 is then 0, which is harmless on an empty string.
            field.erase(0, field.find_first_not_of(' '));
            field.erase(field.find_last_not_of(' ') + 1);
            fields.push_back(field);
        }
        EXPECT_EQ(fields.size(), 6u) << line;
        // The expectation above only records the failure, so a short line has to be skipped before
        // fields[5] is read.
        if (fields.size() != 6)
            continue;
        // The two colours are checked for their form here and then dropped, as Character has no
        // place for them.
        EXPECT_TRUE(std::regex_match(fields[2], colour)) << line;
        EXPECT_TRUE(std::regex_match(fields[3], colour)) << line;
        characters.push_back({fields[0], fields[1], fields[4], std::atoi(fields[5].c_str())});
    }
    return characters;
}

// "KEY = VALUE" lines of a speech list.
std::vector<std::pair<std::string, std::string>> Pairs(const std::string& file)
{
    std::vector<std::pair<std::string, std::string>> pairs;
    for (const std::string& line : test::SourceLines(file))
    {
        // Splits at the first " = ", three characters long, so a later one stays in the value.
        // Lines without it are passed over.
        const size_t equals = line.find(" = ");
        if (equals != std::string::npos)
            pairs.emplace_back(line.substr(0, equals), line.substr(equals + 3));
    }
    return pairs;
}

test::Wave Kart(size_t kart, const char* name)
{
    return test::ReadWave(KartFolder(kart) + name + ".wav");
}

TEST(SoundData, TheCharacterListNamesEightRacers)
{
    const std::vector<Character> characters = Characters();
    ASSERT_EQ(characters.size(), 8u);
    std::set<std::string> names, shortNames;
    for (const Character& c : characters)
    {
        names.insert(c.name);
        shortNames.insert(c.shortName);
        EXPECT_GE(c.pitch, 0);
        EXPECT_LE(c.pitch, 99);
        EXPECT_FALSE(c.voice.empty());
    }
    // A set drops duplicates, so eight entries from eight racers mean that no two share a name.
    EXPECT_EQ(names.size(), 8u);
    EXPECT_EQ(shortNames.size(), 8u);
}

TEST(SoundData, EveryLoopComesBackToItsStartWithoutAStep)
{
    std::vector<std::string> loops = {kData + "Sounds/Vehicles/Common/Skid.wav",
                                      kData + "Sounds/Vehicles/Common/Scrape.wav"};
    // Five loops a kart and the two common ones make 42 paths for eight karts.
    for (size_t kart = 0; kart < Characters().size(); ++kart)
        for (const char* name : {"Idle", "Engine", "Engine2", "Engine3", "Horn"})
            loops.push_back(KartFolder(kart) + name + ".wav");
    for (const std::string& path : loops)
    {
        const test::Wave w = test::ReadWave(path);
        ASSERT_TRUE(w.ok) << path;
        EXPECT_EQ(w.rate, 24000u) << path;
        EXPECT_EQ(w.channels, 1) << path;
        EXPECT_GT(w.Seconds(), 0.5) << path;
        // The join is held against the largest value within the same wave, so the limit follows
        // the sound: a harsh loop may have a larger step at its join than a soft one.
        EXPECT_LE(test::JoinStep(w.samples), test::LargestStep(w.samples)) << path;
        EXPECT_LE(test::JoinBend(w.samples), test::LargestBend(w.samples)) << path;
    }
}

// A sound's spectral shape: its level in bands a third of an octave wide
// from 50 Hz to 6 kHz, less their mean, in dB.
std::vector<double> BandLevels(const test::Wave& w)
{
    std::vector<double> levels;
    // Three steps double the frequency: 50, 63, 79, 100 and so on. The last band under 6 kHz is
    // near 5080 Hz, which makes 21 bands.
    for (double hz = 50; hz < 6000; hz *= std::pow(2.0, 1.0 / 3))
    {
        // The filter works in place, so each band starts from a fresh copy of the samples.
        std::vector<double> band = w.samples;
        Synth_Filter(&band, Biquad::Bandpass(w.rate, hz, 4.3));
        levels.push_back(test::RmsDb(band));
    }
    // Taking out the mean removes overall loudness. A kart that is the same sound 6 dB louder gets
    // the same shape and does not count as different.
    const double mean = test::Mean(levels);
    for (double& l : levels)
        l -= mean;
    return levels;
}

TEST(SoundData, TheKartsEnginesSoundApart)
{
    for (const char* layer : {"Idle", "Engine", "Engine3"})
    {
        std::vector<std::vector<double>> shapes;
        for (size_t kart = 0; kart < Characters().size(); ++kart)
        {
            const test::Wave w = Kart(kart, layer);
            ASSERT_TRUE(w.ok) << kart;
            shapes.push_back(BandLevels(w));
        }
        // Every two karts differ by some decibels over the bands.
        for (size_t a = 0; a < shapes.size(); ++a)
            for (size_t b = a + 1; b < shapes.size(); ++b)
            {
                // The root of the mean squared difference over the bands. Shapes 2 dB apart in
                // every band give 2 and pass, while 5 dB in just one of the 21 bands gives about
                // 1.1 and fails.
                double sum = 0;
                for (size_t i = 0; i < shapes[a].size(); ++i)
                    sum += (shapes[a][i] - shapes[b][i]) * (shapes[a][i] - shapes[b][i]);
                EXPECT_GT(std::sqrt(sum / shapes[a].size()), 1.5) << layer << " of karts " << a << " and " << b;
            }
    }
}

TEST(SoundData, EachImpactHasThreeDifferentTakes)
{
    // Each set's path without its take number, and the length in seconds that all its takes share.
    const std::pair<std::string, double> sets[] = {{"Sounds/Vehicles/Common/HitLand", 0.6},
                                                   {"Sounds/Vehicles/Common/HitTruck", 0.8},
                                                   {"Sounds/Vehicles/Common/HitGround", 0.7},
                                                   {"SoundFX/Crowd_Cheer", 3.2}};
    for (const auto& [set, seconds] : sets)
    {
        std::vector<test::Wave> takes;
        for (int take = 1; take <= 3; ++take)
        {
            takes.push_back(test::ReadWave(kData + set + "_" + std::to_string(take) + ".wav"));
            // Stops the test at an unreadable take, since the comparisons below need the samples
            // of all three.
            ASSERT_TRUE(takes.back().ok) << set << take;
            EXPECT_EQ(takes.back().rate, 24000u) << set;
            EXPECT_NEAR(takes.back().Seconds(), seconds, 0.01) << set;
            EXPECT_GT(test::RmsDb(takes.back().samples), -30) << set << take;
        }
        // Compares takes 1 and 2, 1 and 3, and 2 and 3, so a take copied under another number is
        // caught.
        for (int a = 0; a < 3; ++a)
            for (int b = a + 1; b < 3; ++b)
                EXPECT_LT(test::Correlation(takes[a].samples, takes[b].samples), 0.9) << set << a << b;
    }
}

// The value after a statement of a score, such as "length 45 60".
std::vector<double> ScoreLine(const std::string& score, const std::string& verb)
{
    // rfind from position 0 asks whether the line starts with the verb. The added space keeps
    // "length" from matching a longer word, and the first line that matches wins.
    for (const std::string& line : test::SourceLines(score))
        if (line.rfind(verb + " ", 0) == 0)
        {
            std::vector<double> values;
            std::istringstream words(line.substr(verb.size()));
            // Stops at the first word that is not a number, so "length 45 60" gives 45 and 60.
            for (double v; words >> v;)
                values.push_back(v);
            return values;
        }
    // A missing statement gives an empty list, which the callers' checks on the number of values
    // turn into a failure.
    return {};
}

TEST(SoundData, TracksLastAndSoundAsTheirScoresSay)
{
    // The ids expected on the first line of each track's text file, in track order.
    const char* ids[] = {"TRACK00", "TRACK01", "BONUS1"};
    for (int track = 0; track < 3; ++track)
    {
        char name[64];
        std::snprintf(name, sizeof name, "Music/00-09/Track%02d", track);
        const std::string score = kSources + "Streams/" + name + ".score";
        const std::vector<double> length = ScoreLine(score, "length"), loudness = ScoreLine(score, "loudness");
        ASSERT_EQ(length.size(), 2u) << score;
        ASSERT_EQ(loudness.size(), 1u) << score;
        const test::Wave w = test::ReadWave(std::string(KILN_GAME_DIR) + "/Streams/" + name + ".wav");
        ASSERT_TRUE(w.ok) << name;
        EXPECT_EQ(w.channels, 2) << name;
        // The score's own range is narrowed to 30 to 60 seconds. A score with "length 20 90" would
        // still have to last between 30 and 60.
        EXPECT_GE(w.Seconds(), std::max(30.0, length[0])) << name;
        EXPECT_LE(w.Seconds(), std::min(60.0, length[1])) << name;
        EXPECT_NEAR(test::RmsDb(w.samples), loudness[0], 1.0) << name;
        // 0.892 is about 1 dB below a full scale of 1.
        EXPECT_LE(test::Peak(w.samples), 0.892) << name;

        // Its three lines beside it: id, artist, title.
        std::ifstream text(std::string(KILN_GAME_DIR) + "/Streams/" + name + ".txt");
        std::string id, artist, title;
        // && reads the lines strictly in order and stops at the first one missing, so a file with
        // fewer than three lines fails here.
        ASSERT_TRUE(std::getline(text, id) && std::getline(text, artist) && std::getline(text, title)) << name;
        EXPECT_EQ(id, ids[track]);
        EXPECT_FALSE(artist.empty());
        EXPECT_FALSE(title.empty());
        // The longer of the two decides, and size counts bytes, so accented letters in UTF-8 take
        // more than one.
        EXPECT_LT(std::max(artist.size(), title.size()), 128u);
    }
}

class SoundDataBuild : public ::testing::Test
{
protected:
    test::TempDir dir;

    // Runs the generator, then compares the file it made with the built one. A fatal assertion
    // leaves only this helper, so the calling test goes on to its next file.
    void ExpectTheBuildsBytes(const std::vector<std::string>& args, const std::string& made, const std::string& built)
    {
        const test::ProcessResult run = test::RunProgram(KILN_SOUNDGEN, args, {}, "", 120);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const std::string bytes = test::ReadFile(made);
        // Two empty strings would compare equal below, so the made file must hold something first.
        EXPECT_FALSE(bytes.empty()) << made;
        // Comparing inside EXPECT_TRUE keeps the raw bytes of both waves out of the failure
        // message.
        EXPECT_TRUE(bytes == test::ReadFile(built)) << built;
    }
};

TEST_F(SoundDataBuild, ARenderGivesTheBuildsBytes)
{
    ExpectTheBuildsBytes({kSources + "Streams/Music/00-09/Track01.score", "-o", dir / "Track01.wav"},
                         dir / "Track01.wav", std::string(KILN_GAME_DIR) + "/Streams/Music/00-09/Track01.wav");
    ExpectTheBuildsBytes({kSources + "DATA/Sounds/Vehicles/Common/Win.score", "-o", dir / "Win.wav"}, dir / "Win.wav",
                         kData + "Sounds/Vehicles/Common/Win.wav");
    // A recipe writes a whole set into a folder, so it takes -d where a score takes -o. The same
    // recipe is run again for each name checked.
    const std::vector<std::string> recipe = {kSources + "DATA/Sounds/Vehicles/Kart03/Kart.sound", "-d", dir.Path()};
    for (const char* name : {"Engine2", "Ignition", "Horn"})
        ExpectTheBuildsBytes(recipe, dir / name + ".wav", KartFolder(3) + name + ".wav");
}

TEST(SoundData, EveryRacerAndTheAnnouncerSpeakTheirLines)
{
    const std::vector<Character> characters = Characters();
    const auto lines = Pairs(kSources + "Speech/Drivers.txt");
    // Without a least number, an empty list would leave the loops below with nothing to check and
    // the test would pass.
    ASSERT_GE(lines.size(), 14u);
    for (size_t kart = 0; kart < characters.size(); ++kart)
        for (const auto& [name, words] : lines)
        {
            // A line's key is also its file name, the same in every kart's folder. Fourteen lines
            // and eight karts make at least 112 waves.
            const test::Wave w = Kart(kart, name.c_str());
            ASSERT_TRUE(w.ok) << kart << name;
            EXPECT_EQ(w.rate, 24000u) << name;
            EXPECT_GT(w.Seconds(), 0.2) << kart << name;
            EXPECT_LT(w.Seconds(), 3.0) << kart << name;
            EXPECT_GT(test::RmsDb(w.samples), -30) << kart << name;
        }
    // Two racers do not share a voice.
    EXPECT_LT(test::Correlation(Kart(0, "Fall_1").samples, Kart(1, "Fall_1").samples), 0.5);

    std::vector<std::string> announced;
    for (const auto& [path, words] : Pairs(kSources + "Speech/Announcer.txt"))
        announced.push_back(kData + path);
    // The announcer's files count the characters from 1, while the kart folders count from 0.
    for (size_t c = 1; c <= characters.size(); ++c)
        announced.push_back(kData + "SoundFX/InGameSpeech/announcer_char" + std::to_string(c) + ".wav");
    // Eight of these are the characters' names, so the announcer's list has to bring at least 37.
    EXPECT_GE(announced.size(), 45u);
    for (const std::string& path : announced)
    {
        const test::Wave w = test::ReadWave(path);
        ASSERT_TRUE(w.ok) << path;
        EXPECT_GT(w.Seconds(), 0.3) << path;
        EXPECT_GT(test::RmsDb(w.samples), -35) << path;
    }
}

TEST(SoundData, EveryBuiltSoundIsCleanAndNotSilent)
{
    size_t count = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(KILN_GAME_DIR))
    {
        if (entry.path().extension() != ".wav")
            continue;
        const test::Wave w = test::ReadWave(entry.path());
        ASSERT_TRUE(w.ok) << entry.path();
        EXPECT_LT(test::Peak(w.samples), 0.95) << entry.path(); // no clipping
        // A mean away from zero is a constant offset, which uses up headroom and can click where a
        // sound starts or stops.
        EXPECT_NEAR(test::Mean(w.samples), 0, 0.003) << entry.path();
        EXPECT_GT(test::RmsDb(w.samples), -45) << entry.path();
        ++count;
    }
    // Guards against an empty or half-built folder, where the loop would find little to fail on.
    EXPECT_GE(count, 200u);

    // The song fixture has a path of its own and is checked apart from the count above.
    const test::Wave fixture = test::ReadWave(KILN_FIXTURE_SONG);
    ASSERT_TRUE(fixture.ok);
    EXPECT_LT(fixture.Seconds(), 6);
    EXPECT_GT(test::RmsDb(fixture.samples), -25);
}
} // namespace
