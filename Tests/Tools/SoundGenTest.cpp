// kiln-soundgen's recipes, scores and speech conditioning, on small sources.
#include "SoundWaves.h"

#include "Support/TestSupport.h"
#include "Tools/SoundRecipe.h"
#include "Tools/SoundScore.h"
#include "Tools/SoundVoice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace
{
// Feeds small sources to the sound tools and measures the rate, length, level and pitch of what
// comes back, with no stored reference waves. Recipe tests go through Render, which works in
// memory and keys the waves by name; a failed render is reported with its recipe, and a name that
// was not made yields an empty wave. SoundGenTool tests write a source into a temporary folder,
// run the generator as a process, and read its files or its error text. The voice test builds wave
// bytes by hand and calls the conditioner directly.
std::map<std::string, SoundWave> Render(const std::string& recipe)
{
    std::vector<SoundWave> waves;
    std::string error;
    EXPECT_TRUE(SoundRecipe_Render(recipe, &waves, &error)) << error << "\n" << recipe;
    std::map<std::string, SoundWave> byName;
    for (SoundWave& w : waves)
        byName[w.name] = std::move(w);
    return byName;
}

// Rising zero crossings a second between two times.
double CrossingsPerSecond(const SoundWave& w, double from, double to)
{
    int count = 0;
    // Starts one sample into the window, so that i - 1 stays inside it. A plain tone rises through
    // zero once a cycle, which makes the result its frequency in Hz. The samples are taken as one
    // channel, and the window must end within the wave.
    for (size_t i = size_t(from * w.rate) + 1; i < size_t(to * w.rate); ++i)
        count += w.samples[i - 1] < 0 && w.samples[i] >= 0;
    return count / (to - from);
}

// The level in dB between two times in seconds. Like CrossingsPerSecond, it indexes samples as one
// channel and needs a window that lies within the wave.
double Energy(const SoundWave& w, double from, double to)
{
    const std::vector<double> part(w.samples.begin() + long(from * w.rate), w.samples.begin() + long(to * w.rate));
    return test::RmsDb(part);
}

TEST(SoundRecipe, LoopsComeRoundWholeWhateverTheirLength)
{
    // Lengths that hold no whole number of the cycles asked for.
    const char* cases[] = {
        "sound A loop 1.037\n  tone 100\n",
        "sound A loop 0.77\n  tone 330 wave=square vibrato=5.3 vdepth=0.5\n",
        "sound A loop 0.913\n  engine rate=37 pattern=1,0.6,0.8 body=500 rough=0.3\n",
        "sound A loop 0.5\n  noise 300 3000 flutter=3.3 crackle=40\n",
        "sound A loop 0.61\n  tone 440 wave=saw tremolo=4.4 tdepth=0.9 lowpass=2000\n  noise 100 400 bands=3\n",
    };
    for (const char* recipe : cases)
    {
        const SoundWave w = Render(recipe)["A"];
        // Also stops here when the render failed, since the wave is then empty and has nothing to
        // measure.
        ASSERT_GT(w.samples.size(), 1000u) << recipe;
        EXPECT_LE(test::JoinStep(w.samples), test::LargestStep(w.samples)) << recipe;
        EXPECT_LE(test::JoinBend(w.samples), test::LargestBend(w.samples)) << recipe;
        // The tight tolerance shows that the peak is brought to 0.7 whatever the layers add up to,
        // and that the next line's zero mean holds at the same time.
        EXPECT_NEAR(test::Peak(w.samples), 0.7, 1e-9) << recipe;
        EXPECT_NEAR(test::Mean(w.samples), 0.0, 1e-9) << recipe;
    }
    // The 100 Hz tone is retuned to 104 whole cycles of its 1.037 seconds.
    const SoundWave hum = Render(cases[0])["A"];
    // 100 Hz for 1.037 s would be 103.7 cycles, and the nearest whole number is 104. Multiplying
    // by the length turns the rate back into a count. One crossing may be missed, as a rise at the
    // very first sample has no sample before it.
    EXPECT_NEAR(CrossingsPerSecond(hum, 0, hum.samples.size() / double(hum.rate)) * 1.037, 104, 1);
}

TEST(SoundRecipe, TakesDrawFromTheirSeeds)
{
    // A tilde gives a range to draw a value from, and each seed makes one take. The first and
    // third seeds are equal on purpose, so that takes 1 and 3 can be compared.
    const std::string recipe = "sound Knock once 0.4\n  seeds 5 9 5\n"
                               "  ring 300~400,700~900 decay=0.1~0.2\n  noise 100 2000~4000 decay=0.05\n";
    std::map<std::string, SoundWave> takes = Render(recipe);
    ASSERT_EQ(takes.size(), 3u);
    const std::vector<double>&a = takes["Knock_1"].samples, &b = takes["Knock_2"].samples,
                              &c = takes["Knock_3"].samples;
    EXPECT_LT(test::Correlation(a, b), 0.9);
    EXPECT_EQ(a, c); // the same seed, the same take
    // A second render gives the same samples, so no random state may carry over from one render to
    // the next.
    EXPECT_EQ(Render(recipe)["Knock_2"].samples, b);
    // Without a seeds line one take, named as the sound.
    EXPECT_EQ(Render("sound Knock once 0.1\n  noise 100 200\n").count("Knock"), 1u);
}

TEST(SoundRecipe, OneShotLayersFollowTheirEnvelopesAndRamps)
{
    // Late sounds from 0.2 s to 0.5 s, Rise sweeps over its full second, and Fade starts at once
    // and dies away.
    std::map<std::string, SoundWave> w = Render("sound Late once 1\n  tone 440 start=0.2 length=0.3 attack=0.05\n"
                                                "sound Rise once 1\n  tone 200>800\n"
                                                "sound Fade once 1\n  noise 200 2000 decay=0.1\n");
    const SoundWave& late = w["Late"];
    // The windows stop short of the layer's edges at 0.2 s and 0.5 s, so the attack and the ending
    // do not blur the readings.
    EXPECT_LT(Energy(late, 0, 0.19), -90);
    EXPECT_GT(Energy(late, 0.3, 0.45), -10);
    EXPECT_LT(Energy(late, 0.52, 1.0), -90);
    EXPECT_NEAR(CrossingsPerSecond(late, 0.3, 0.45), 440, 15);
    // The sweep climbs 600 Hz in its second. The middle of this window, 0.05 s, is at 200 + 30 =
    // 230 Hz, and the middle of the next, 0.95 s, at 770 Hz.
    EXPECT_NEAR(CrossingsPerSecond(w["Rise"], 0.0, 0.1), 230, 20);
    EXPECT_NEAR(CrossingsPerSecond(w["Rise"], 0.9, 1.0), 770, 20);
    // An exponential fall of 0.1 s: about 8.7 dB each tenth of a second.
    EXPECT_NEAR(Energy(w["Fade"], 0.1, 0.2) - Energy(w["Fade"], 0.3, 0.4), 17.4, 3);
}

// Onsets: where the sound rises above a floor after at least 0.2 s under it.
std::vector<double> Onsets(const test::Wave& w, double floor)
{
    std::vector<double> onsets;
    // Starts as if 0.2 s of quiet had already passed, so a sound on the very first frame counts as
    // an onset.
    size_t quiet = size_t(0.2 * w.rate);
    for (size_t i = 0; i < w.Frames(); ++i)
    {
        // Steps by whole frames and looks at the first channel only.
        const bool loud = std::fabs(w.samples[i * w.channels]) > floor;
        if (loud && quiet >= size_t(0.2 * w.rate))
            onsets.push_back(double(i) / w.rate);
        // A tone dips under the floor at each zero crossing, but those gaps are far shorter than
        // 0.2 s, so one held note gives one onset.
        quiet = loud ? 0 : quiet + 1;
    }
    return onsets;
}

class SoundGenTool : public ::testing::Test
{
protected:
    test::TempDir dir;

    // Hands back the exit code and the error text without checking them, because some tests expect
    // the run to fail.
    test::ProcessResult Run(const std::vector<std::string>& args) { return test::RunProgram(KILN_SOUNDGEN, args, {}, ""); }
};

TEST_F(SoundGenTool, ScoresPlaceEveryNoteByTheirTempoMap)
{
    // Three beats a bar; two bars at 120, then 60 a minute.
    test::WriteFile(dir / "Clicks.score", "rate 8000\nchannels 1\nroom 0 0\nbeats 3\ntempo 1 120\ntempo 3 60\n"
                                          "instrument Click\n  osc sine\n  envelope 0.001 0.05 0 0.01\n  pitch A5\n"
                                          "pattern Beat Click\n  A5:0.25 -:2.75\n"
                                          "play Beat 1-4\n");
    ASSERT_EQ(Run({dir / "Clicks.score", "-o", dir / "Clicks.wav"}).exitCode, 0);
    const test::Wave w = test::ReadWave(dir / "Clicks.wav");
    ASSERT_TRUE(w.ok);
    EXPECT_EQ(w.rate, 8000u);
    EXPECT_EQ(w.channels, 1);
    const std::vector<double> onsets = Onsets(w, 0.02);
    ASSERT_EQ(onsets.size(), 4u);
    // Three beats at 120 last 1.5 s, so bars 1 to 3 start at 0, 1.5 and 3 s. Bar 3 is already at
    // 60 and lasts 3 s, which puts bar 4 at 6 s.
    const double expected[] = {0.0, 1.5, 3.0, 6.0};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_NEAR(onsets[i], expected[i], 0.003) << i;
    // It ends soon after the last click dies away.
    EXPECT_GT(w.Seconds(), 6.2);
    // Bar 4 would run on to 9 s. The limit shows that the file ends with its sound and not with
    // its last bar.
    EXPECT_LT(w.Seconds(), 6.8);
}

TEST_F(SoundGenTool, ScoresComeOutAtTheirLoudnessUnderTheCeilingTheSameEachTime)
{
    // A short kick and a held, panned pad give the score both sharp peaks and steady level. LOUD
    // stands where each pass puts its own target.
    const std::string score = "loudness LOUD\ntempo 1 120\nroom 0.3 0.5\n"
                              "instrument Kick\n  osc sine\n  drop 24 0.03\n  envelope 0.001 0.3 0 0.05\n  level 2\n"
                              "instrument Pad\n  osc saw detune=-8\n  osc saw detune=8\n  filter lowpass 1500 env=500\n"
                              "  envelope 0.2 0.3 0.7 0.5\n  pan 0.5\n"
                              "pattern Four Kick\n  steps 0.5 x.x.x.x.\n"
                              "pattern Chord Pad\n  A3+C4+E4:4 F3+A3+C4:4\n"
                              "play Four 1-4\nplay Chord 1 3\n";
    for (const char* loudness : {"-24", "-14", "-8"})
    {
        std::string text = score;
        // The search heeds case, so it passes over the word "loudness" and finds the placeholder.
        text.replace(text.find("LOUD"), 4, loudness);
        test::WriteFile(dir / "Loud.score", text);
        ASSERT_EQ(Run({dir / "Loud.score", "-o", dir / "a.wav"}).exitCode, 0) << loudness;
        // The same source is rendered by two separate processes, so anything that varies between
        // runs, such as a seed taken from the clock, would show as differing bytes.
        ASSERT_EQ(Run({dir / "Loud.score", "-o", dir / "b.wav"}).exitCode, 0) << loudness;
        EXPECT_EQ(test::ReadFile(dir / "a.wav"), test::ReadFile(dir / "b.wav")) << loudness;
        const test::Wave w = test::ReadWave(dir / "a.wav");
        ASSERT_TRUE(w.ok);
        // The score has no channels or rate line, so these two are the defaults.
        EXPECT_EQ(w.channels, 2);
        EXPECT_EQ(w.rate, 44100u);
        // Where the peaks cannot allow the target, they win.
        if (std::atof(loudness) < -10)
            EXPECT_NEAR(test::RmsDb(w.samples), std::atof(loudness), 1.0) << loudness;
        else
            EXPECT_GT(test::RmsDb(w.samples), -12) << loudness;
        // The ceiling applies to all three targets. For -8 it is the reason the level may fall
        // short, and only a floor of -12 dB is asked for above.
        EXPECT_LE(test::Peak(w.samples), 0.892) << loudness;
        EXPECT_NEAR(test::Mean(w.samples), 0, 1e-3) << loudness;
    }
}

TEST_F(SoundGenTool, MalformedSourcesAreRefusedWithTheirLine)
{
    // Each row is a source, the file name it is saved under and the start of the message it must
    // bring. The number is that of the statement at fault, which need not be where reading
    // stopped: a sound without layers is named by its own line, though only the next sound shows
    // that it has none. Totals count too, as two tones of 40 s pass the 60 s limit on the second
    // line. A fault of the whole recipe, such as holding no sound, has no number.
    const struct
    {
        const char* file;
        const char* text;
        const char* line; // what the message names
    } cases[] = {
        {"Bad.tones", "rate 8000\ntone 440\n", "Bad.tones:2: "},
        {"Bad.tones", "tone 440 40\ntone 440 40\n", "Bad.tones:2: a list of tones lasts at most 60 seconds"},
        {"Bad.sound", "sound A loop 1\n  tone 100>200\n", "Bad.sound:2: a loop holds steady"},
        {"Bad.sound", "sound A loop 1\n  tone 100 attack=0.1\n", "Bad.sound:2: a loop has no attack"},
        {"Bad.sound", "sound A loop 1\n  ring 300,500\n", "Bad.sound:2: a loop holds no ring"},
        {"Bad.sound", "# a comment\nsound A once 1\n  tone 100 colour=red\n", "Bad.sound:3: tone has no setting"},
        {"Bad.sound", "sound A once 1\n  noise 100 nan\n", "Bad.sound:2: noise takes numbers"},
        {"Bad.sound", "sound A once 1\n  engine rate=1e9\n", "Bad.sound:2: rate takes numbers"},
        {"Bad.sound", "sound A once 1\n  seeds 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17\n", "Bad.sound:2: seeds"},
        {"Bad.sound", "sound A once 1\n  tone 100 style=Missing\n", "Bad.sound:2: no style"},
        {"Bad.sound", "tone 100\n", "Bad.sound:1: expected rate, style or sound"},
        {"Bad.sound", "sound A once 1\nsound B once 1\n  tone 100\n", "Bad.sound:1: sound A has no layers"},
        {"Bad.sound", "sound A once 1\n  tone 100\nsound A once 2\n  tone 100\n", "Bad.sound:3: a second sound"},
        {"Bad.sound", "sound A once 60\n  seeds 1 2 3 4 5 6 7 8 9 10 11\n  tone 100\n", "Bad.sound:1: a recipe's"},
        {"Bad.sound", "# nothing\n", "Bad.sound: holds no sound"},
        {"Bad.score", "tempo 2 120\n", "Bad.score:1: the tempo map starts at bar 1"},
        {"Bad.score", "tempo 1 120\ninstrument A\n  osc sine\npattern P A\n  H4:1\n", "Bad.score:5: \"H4\" is not a note"},
        {"Bad.score", "tempo 1 120\ninstrument A\n  osc sine\npattern P A\nplay P 1\n", "Bad.score:5: pattern P holds no"},
        {"Bad.score", "tempo 1 120\ninstrument A\n  osc sine\npattern P A\n  C4\nplay Q 1\n", "Bad.score:6: no pattern"},
        {"Bad.score", "tempo 1 120\ninstrument A\n  osc organ\n", "Bad.score:3: an oscillator is"},
        {"Bad.score", "tempo 1 120\ninstrument A\n  osc sine\n  envelope 0.1 0.1 2 0.1\n", "Bad.score:4: "},
        {"Bad.score", "tempo 1 120\ninstrument A\n  osc sine\npattern P A\n  C9\nplay P 1 +48\n",
         "Bad.score:6: a transposed note"},
        {"Bad.score", "length 30 60\ntempo 1 120\ninstrument A\n  osc sine\npattern P A\n  C4\nplay P 1\n",
         "Bad.score:1: the piece lasts"},
        {"Bad.score", "tempo 1 120\ninstrument A\n  osc sine\npattern P A\n  steps 0.25 x.y.\n",
         "Bad.score:5: a step is"},
        {"Bad.score", "tempo 1 20\ninstrument A\n  osc sine\npattern P A\n  C4:64\nplay P 1-9999\n", "Bad.score:6: "},
        {"Bad.score", "tempo 1 120\n", "Bad.score:1: the score plays nothing"},
    };
    for (const auto& c : cases)
    {
        test::WriteFile(dir / c.file, c.text);
        const test::ProcessResult bad = Run({dir / c.file, "-o", dir / "out.wav"});
        // Exactly 1 is the code for a refusal, so a crash or another failure does not pass for
        // one.
        EXPECT_EQ(bad.exitCode, 1) << c.text;
        // Looks for the text anywhere in the error output, so the rows need only the part of the
        // message that matters. The source and the full output are printed on a mismatch.
        EXPECT_NE(bad.err.find(c.line), std::string::npos) << c.text << bad.err;
    }
}

TEST_F(SoundGenTool, RecipesWriteEachSoundIntoTheirFolder)
{
    // The seeds line follows the tone but still belongs to Two, which gets two numbered takes. One
    // has no seeds and keeps its plain name. The rate at the top holds for both.
    test::WriteFile(dir / "Set.sound", "rate 16000\nsound One once 0.1\n  tone 300\nsound Two loop 0.2\n  tone 500\n"
                                       "  seeds 1 2\n");
    ASSERT_EQ(Run({dir / "Set.sound", "-d", dir.Path()}).exitCode, 0);
    for (const char* name : {"One.wav", "Two_1.wav", "Two_2.wav"})
    {
        const test::Wave w = test::ReadWave(dir / name);
        EXPECT_TRUE(w.ok) << name;
        EXPECT_EQ(w.rate, 16000u) << name;
    }
    // A single wave is all that -o can write.
    const test::ProcessResult several = Run({dir / "Set.sound", "-o", dir / "x.wav"});
    // The same recipe that has just succeeded with -d, so the refusal comes from the choice of
    // output and not from the source.
    EXPECT_EQ(several.exitCode, 1);
    EXPECT_NE(several.err.find("holds several sounds"), std::string::npos);
}

// A 16-bit or 8-bit PCM wave file of the given frames.
std::string WaveBytes(const std::vector<double>& frames, uint32_t rate, uint16_t channels, uint16_t bits)
{
    std::string data;
    for (double v : frames)
        for (uint16_t c = 0; c < channels; ++c)
        {
            // 8-bit wave samples are unsigned with their middle at 128, so -1, 0 and 1 become 1,
            // 128 and 255.
            if (bits == 8)
                data.push_back(char(uint8_t(std::lround(128 + v * 127))));
            else
            {
                // 16-bit samples are signed and stored low byte first. The value is made unsigned
                // before the shift, so -2, or 0xFFFE, gives the bytes FE and FF.
                const int16_t s = int16_t(std::lround(v * 32767));
                data.push_back(char(s & 0xFF));
                data.push_back(char(uint16_t(s) >> 8));
            }
        }
    // Both helpers write the low byte first by hand, as the format asks, whatever the byte order
    // of the machine.
    auto u32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
    auto u16 = [](uint16_t v) { return std::string{char(v), char(v >> 8)}; };
    // Bytes in one frame over all channels: two channels of 16 bits make 4.
    const uint16_t align = uint16_t(channels * bits / 8);
    // The RIFF size leaves out its own first 8 bytes. Of the 44-byte header 36 remain: 4 for
    // "WAVE", 24 for the format chunk and 8 for the data chunk's name and size.
    return "RIFF" + u32(36 + uint32_t(data.size())) + "WAVEfmt " + u32(16) + u16(1) + u16(channels) + u32(rate) +
           u32(rate * align) + u16(align) + u16(bits) + "data" + u32(uint32_t(data.size())) + data;
}

TEST(SoundVoice, RecordingsAreTrimmedCleanedAndResampled)
{
    // 0.4 s of silence, half a second of a 300 Hz tone sitting on DC, silence.
    std::vector<double> frames(size_t(1.3 * 22050), 0.0);
    for (size_t i = size_t(0.4 * 22050); i < size_t(0.9 * 22050); ++i)
        frames[i] = 0.1 + 0.5 * std::sin(2 * M_PI * 300 * i / 22050.0);
    // Runs all four layouts. Both channels of the stereo waves hold the same samples, so each
    // layout should come out as the same mono sound.
    for (uint16_t channels : {1, 2})
        for (uint16_t bits : {8, 16})
        {
            const std::string bytes = WaveBytes(frames, 22050, channels, bits);
            VoiceOptions options;
            options.rate = 24000;
            SoundWave out;
            std::string error;
            ASSERT_TRUE(SoundVoice_Condition(bytes.data(), bytes.size(), options, &out, &error)) << error;
            EXPECT_EQ(out.rate, 24000u);
            EXPECT_EQ(out.channels, 1);
            // The tone and a little margin either side.
            EXPECT_NEAR(out.samples.size() / 24000.0, 0.5 + 0.015 + 0.06, 0.02) << channels << bits;
            EXPECT_NEAR(test::Peak(out.samples), 0.7, 1e-9);
            // At 24000 samples a second this is 0.1 s to 0.4 s, well inside the tone. It holds 90
            // whole cycles of 300 Hz, which average to nothing, so any mean left over is the
            // offset of the recording.
            const std::vector<double> middle(out.samples.begin() + 2400, out.samples.begin() + 9600);
            EXPECT_NEAR(test::Mean(middle), 0, 0.01) << channels << bits;
            EXPECT_NEAR(CrossingsPerSecond(out, 0.1, 0.4), 300, 5);
            // Both ends must be all but zero, so that the clip starts and stops without a click.
            EXPECT_LT(std::fabs(out.samples.front()) + std::fabs(out.samples.back()), 1e-3);
        }

    const std::string silent = WaveBytes(std::vector<double>(1000, 0.0), 22050, 1, 16);
    std::string wide = WaveBytes(frames, 22050, 1, 16);
    // Byte 34 is the low byte of the header's bits a sample, and its high byte is already 0.
    // Nothing else in the wave changes, so the sample width is the cause of the refusal.
    wide[34] = 24; // 24 bits a sample
    const struct
    {
        std::string bytes;
        const char* why;
    } refused[] = {{"RIFF", "not a wave file"},
                   {silent, "holds only silence"},
                   {WaveBytes({}, 22050, 1, 16), "holds only silence"},
                   {wide, "not a wave file"},
                   {WaveBytes(frames, 22050, 1, 16).substr(0, 2000), "not a wave file"}};
    // A wave with a sound header and no samples is answered like one of pure silence. The one cut
    // to 2000 bytes still states its full data size, more than the bytes that follow, and is
    // refused as no wave file.
    for (const auto& r : refused)
    {
        SoundWave out;
        std::string error;
        EXPECT_FALSE(SoundVoice_Condition(r.bytes.data(), r.bytes.size(), VoiceOptions{}, &out, &error)) << r.why;
        // The whole message is compared, since the conditioner is given bytes and has no file name
        // or line to put before it.
        EXPECT_EQ(error, r.why);
    }
}
} // namespace
